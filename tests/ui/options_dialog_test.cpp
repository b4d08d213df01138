// The options dialog: volumes heard while the sliders move, saving and cancelling, and the pair
// of control-mode toggles that behave as radio buttons.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "dialog_frames.h"
#include "platform/audio/audio_source.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/toggle.h"
#include "screens_fixture.h"
#include "ui/dialog_controller.h"
#include "ui/options_controller.h"

namespace zo {
namespace {

using test::ScreensFixture;

/// A widget's call of an operation of OptionsController on `target`, given the widget's value.
OperationBinding OptionsCall(GameObject& target, std::string_view operation) {
    // The binding names an object, a component type and an operation, not a component instance.
    // This lets Build wire the widgets before the dialog has its OptionsController.
    OperationBinding call;
    call.target = &target;
    call.component = &OptionsController::StaticType();
    call.operation = OptionsController::StaticType().FindOperation(operation);
    return call;
}

// All pointers are null until Build runs, and the world owns what they point to. A test calls
// Build once and may then open the dialog repeatedly.
struct OptionsDialog : ScreensFixture {
    AudioSource* music = nullptr;
    AudioSource* fx = nullptr;
    GameObject* dialog = nullptr;
    OptionsController* options = nullptr;
    Slider* musicSlider = nullptr;
    Slider* fxSlider = nullptr;
    Toggle* joystick = nullptr;
    Toggle* touch = nullptr;

    /// The scene's sound manager and the dialog, wired as the main scene authors them.
    void Build() {
        GameObject& sound = world.CreateObject("sound_manager");
        // The sound object is activated after both sources are assigned, so the manager never
        // starts without them.
        sound.SetActive(false);
        music = &world.CreateObject("music", &sound).AddComponent<AudioSource>();
        fx = &world.CreateObject("fx", &sound).AddComponent<AudioSource>();
        SoundManager& manager = sound.AddComponent<SoundManager>();
        manager.MusicSource = music;
        manager.FxSource = fx;
        sound.SetActive(true);

        dialog = &world.CreateObject("options_dialog");
        // The dialog stays inactive after Build; Open is what shows it.
        dialog->SetActive(false);
        GameObject& content = world.CreateObject("content", dialog);
        musicSlider = &world.CreateObject("music_slider", &content).AddComponent<Slider>();
        fxSlider = &world.CreateObject("fx_slider", &content).AddComponent<Slider>();
        joystick = &world.CreateObject("joystick_toggle", &content).AddComponent<Toggle>();
        touch = &world.CreateObject("touch_toggle", &content).AddComponent<Toggle>();
        // From here on a slider's SetValue or a toggle's click reaches the controller, as in the
        // real scene. The "WithoutNotify" setters bypass these bindings.
        musicSlider->onValueChanged = {OptionsCall(*dialog, "OnMusicVolumeChange")};
        fxSlider->onValueChanged = {OptionsCall(*dialog, "OnFxVolumeChange")};
        joystick->onValueChanged = {OptionsCall(*dialog, "OnJoystickToggle")};
        touch->onValueChanged = {OptionsCall(*dialog, "OnTouchToggle")};
        dialog->AddComponent<DialogController>();
        options = &dialog->AddComponent<OptionsController>();
        options->MusicSlider = musicSlider;
        options->FxSlider = fxSlider;
        options->JoystickToggle = joystick;
        options->TouchToggle = touch;
    }
    void Open() {
        // The dialog opens over several frames, so the helper returns after they have run.
        options->Show();
        Frames(kDialogFrames);
    }
    void Click(Toggle& toggle) {
        std::string error;
        // A scripted click can be refused, and the reason then appears in the failure message.
        ASSERT_TRUE(toggle.ScriptedClick(&error)) << error;
    }
    // Loads a fresh copy from the store, while gm().GameSettings() is the one in memory. Comparing
    // both tells a saved value from one that was merely applied.
    GameSettings Stored() { return GameSettings::LoadFromDisk(*store); }
    bool StoredAnything() { return !store->GetString(GameSettings::STORE_KEY).empty(); }
};

TEST_F(OptionsDialog, CancelPutsTheVolumesBackAndStoresNothing) {
    Build();
    Open();
    // The slider's callback passes the value on to the audio source, but the settings keep 0.5.
    // That untouched value is what cancelling returns to.
    musicSlider->SetValue(0.2f);
    EXPECT_FLOAT_EQ(music->volume, 0.2f) << "heard at once";
    EXPECT_FLOAT_EQ(gm().GameSettings().MusicVolume(), 0.5f);
    fxSlider->SetValue(0.7f);
    EXPECT_FLOAT_EQ(fx->volume, 0.7f);

    options->OnCancel();
    // The volumes are checked before any frame runs: the sound is restored by OnCancel itself, not
    // by the dialog finishing its closing.
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_FLOAT_EQ(fx->volume, 0.5f);
    EXPECT_FLOAT_EQ(options->MusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.2f) << "cancelling does not reset the widgets";
    EXPECT_FLOAT_EQ(gm().GameSettings().MusicVolume(), 0.5f);
    EXPECT_FALSE(StoredAnything());
    Frames(kDialogFrames);
    EXPECT_FALSE(dialog->activeSelf());
}

// One slider and one toggle are changed and the music slider is left alone. Its 0.5 must still be
// in the stored record, so saving one value does not lose another.
TEST_F(OptionsDialog, SaveStoresTheValuesAndTheNextOpeningShowsThem) {
    Build();
    Open();
    fxSlider->SetValue(0.9f);
    Click(*joystick);
    options->OnSave();
    EXPECT_FLOAT_EQ(gm().GameSettings().FxVolume(), 0.9f);
    const GameSettings stored = Stored();
    EXPECT_FLOAT_EQ(stored.FxVolume(), 0.9f);
    EXPECT_FLOAT_EQ(stored.MusicVolume(), 0.5f);
    EXPECT_EQ(stored.ControlMode(), ControlModeType::joystick);
    Frames(kDialogFrames);
    EXPECT_FALSE(dialog->activeSelf());

    // The widgets are put out of step without telling the controller: the slider shows 0.1 and
    // both toggles are on. The next opening must load all of them from the saved settings, giving
    // 0.9 with joystick on and touch off.
    fxSlider->SetValueWithoutNotify(0.1f);
    touch->SetIsOnWithoutNotify(true);
    Open();
    EXPECT_FLOAT_EQ(fxSlider->value(), 0.9f);
    EXPECT_TRUE(joystick->isOn());
    EXPECT_FALSE(touch->isOn());
}

// The edited mode lives in the controller, apart from the settings. Cancelling leaves the settings
// at touch, and opening again copies that over the abandoned joystick choice.
TEST_F(OptionsDialog, ACancelledControlModeIsForgottenAtTheNextOpening) {
    Build();
    Open();
    Click(*joystick);
    EXPECT_EQ(options->EditedControlMode(), ControlModeType::joystick);
    options->OnCancel();
    Frames(kDialogFrames);
    EXPECT_EQ(gm().GameSettings().ControlMode(), ControlModeType::touch);
    Open();
    EXPECT_EQ(options->EditedControlMode(), ControlModeType::touch);
    EXPECT_TRUE(touch->isOn());
    EXPECT_FALSE(joystick->isOn());
}

TEST_F(OptionsDialog, TheTwoTogglesBehaveAsRadioButtons) {
    struct Case {
        ControlModeType stored;
        bool clickJoystick;  // else the touch toggle
        ControlModeType selected;
    };
    // Clicking the toggle that is already on switches it off and thereby selects the other one.
    // With touch stored, a click on either toggle ends in joystick, so exactly one is on after
    // every click.
    const Case cases[] = {
        {ControlModeType::touch, true, ControlModeType::joystick},   // joystick on
        {ControlModeType::touch, false, ControlModeType::joystick},  // touch off
        {ControlModeType::joystick, false, ControlModeType::touch},  // touch on
        {ControlModeType::joystick, true, ControlModeType::touch},   // joystick off
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << EnumName(c.stored)
                                        << (c.clickJoystick ? " click joystick" : " click touch"));
        // The mode is set before opening because opening is when the controller reads it. The one
        // dialog serves all four cases.
        gm().GameSettings().SetControlMode(c.stored);
        Open();
        Click(c.clickJoystick ? *joystick : *touch);
        EXPECT_EQ(options->EditedControlMode(), c.selected);
        EXPECT_EQ(joystick->isOn(), c.selected == ControlModeType::joystick);
        EXPECT_EQ(touch->isOn(), c.selected == ControlModeType::touch);
        // Cancelling leaves the mode set above untouched, and the frames let the dialog close, so
        // the next case begins with a real opening.
        options->OnCancel();
        Frames(kDialogFrames);
    }
}

TEST_F(OptionsDialog, AControlModeOtherThanJoystickLoadsAsTouch) {
    // The value 7 is neither of the two modes. It is put into the settings in memory before the
    // dialog exists, and opening must still end with exactly one toggle on, the touch one.
    gm().GameSettings().SetControlMode(static_cast<ControlModeType>(7));
    Build();
    Open();
    EXPECT_EQ(options->EditedControlMode(), ControlModeType::touch);
    EXPECT_TRUE(touch->isOn());
    EXPECT_FALSE(joystick->isOn());
}

}  // namespace
}  // namespace zo
