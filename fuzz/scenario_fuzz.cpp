// The scenario reader: any text is either refused with one line naming the file and the line, or
// read into events that, written out the way --record writes them, read back the same. The player
// then plays the events to the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_quiet.h"
#include "platform/input/input_recorder.h"
#include "platform/input/scenario.h"

namespace {

using zo::ScenarioEvent;

// Turns the events back into scenario text. The screen size is kept as running state, so a
// "screen" line is written only when an event's size differs from the last one written: sizes 0x0,
// 800x600, 800x600 give one line, before the second event.
std::string Written(const zo::Scenario& scenario) {
    std::string text;
    zo::Vec2 screen{};
    for (const ScenarioEvent& e : scenario.events) {
        if (e.screen.x != screen.x || e.screen.y != screen.y) {
            screen = e.screen;
            // The cast drops any fraction, so a size that is not whole would come back different
            // and fail the comparison in Same.
            text += "screen " + std::to_string(static_cast<std::int64_t>(screen.x)) + " " +
                    std::to_string(static_cast<std::int64_t>(screen.y)) + "\n";
        }
        const std::string at = "frame " + std::to_string(e.frame) + " ";
        switch (e.kind) {
            case ScenarioEvent::Kind::Input:
                // ScenarioLine is given the frame itself, so the "frame N " prefix is not added
                // here; the line break after the switch ends this line like the others.
                text += zo::ScenarioLine(e.frame, e.input);
                break;
            case ScenarioEvent::Kind::Screenshot:
                text += at + "screenshot " + e.name;
                break;
            case ScenarioEvent::Kind::Quit:
                text += at + "quit";
                break;
            case ScenarioEvent::Kind::Focus:
                text += at + (e.hasFocus ? "focus gained" : "focus lost");
                break;
        }
        text += "\n";
    }
    return text;
}

// Compares the fields of all kinds whatever the event's kind, so a field the kind does not use
// must also come back the same. Numbers are compared exactly, with no tolerance for rounding in
// the text.
bool Same(const ScenarioEvent& a, const ScenarioEvent& b) {
    return a.kind == b.kind && a.frame == b.frame && a.name == b.name && a.hasFocus == b.hasFocus &&
           a.screen.x == b.screen.x && a.screen.y == b.screen.y && a.input.kind == b.input.kind &&
           a.input.name == b.input.name && a.input.value == b.input.value && a.input.fingerId == b.input.fingerId &&
           a.input.phase == b.input.phase && a.input.position.x == b.input.position.x &&
           a.input.position.y == b.input.position.y;
}

// Steps from event to event rather than through each frame, so events at frames 5 and 1000000 take
// two steps. Events sharing a frame make the player see that frame again.
void Play(const zo::Scenario& scenario) {
    zo::ScenarioPlayer player(scenario);
    const zo::ScreenInfo screen{};
    std::vector<zo::InputEvent> played;
    bool quit = false;
    const zo::ScenarioPlayer::Actions actions{[](const std::string&) {}, [&quit] { quit = true; }};
    for (const ScenarioEvent& e : scenario.events) {
        player.EventsForFrame(e.frame, screen, played);
        (void)player.ScreenshotDue(e.frame);
        player.AfterFrame(e.frame, actions);
        // Done() is still checked after this early exit, so a quit has to leave the player at its
        // end.
        if (quit) break;
    }
    if (!player.Done()) zo::fuzz::Fail("the player did not reach the end of the scenario");
    if (played.size() > scenario.events.size()) zo::fuzz::Fail("the player played more input than the scenario holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<Scenario> scenario = ParseScenario(text, "fuzz.txt", &error);
    if (!scenario) {
        // An empty message fails the prefix test too, so a refusal without a reason is caught
        // here.
        if (!error.starts_with("fuzz.txt:") || error.find('\n') != std::string::npos)
            fuzz::Fail("a refused scenario's message is not one line naming the file");
        return 0;
    }

    const std::string written = Written(*scenario);
    const std::optional<Scenario> back = ParseScenario(written, "written.txt", &error);
    // Fail never returns, so back holds a scenario from here on.
    if (!back) {
        std::fprintf(stderr, "%s\n", error.c_str());
        fuzz::Fail("a written scenario does not read back");
    }
    // The counts must match before the loop below, which uses one index for both lists.
    if (back->events.size() != scenario->events.size())
        fuzz::Fail("a written scenario reads back with another number of events");
    for (std::size_t i = 0; i < back->events.size(); ++i)
        if (!Same(back->events[i], scenario->events[i])) fuzz::Fail("a written scenario event reads back as another");
    Play(*scenario);
    return 0;
}
