// Scenario files: the format, its errors, and the player's timing and scaling.
#include "platform/input/scenario.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

using K = InputEvent::Kind;

TEST(Scenario, ReadsEveryKindOfLine) {
    // The screen line ends in a carriage return and a line feed, which must read like a plain line
    // end.
    const char* text =
        "# a comment, then a blank line\n"
        "\n"
        "screen 1080 1920\r\n"
        "at 0.5s key down left\n"
        "at 1.5 key up Left\n"
        "frame 120 touch 0 began 270 800.5\n"
        "frame 121 touch 0 moved 300 780\n"
        "frame 122 touch 0 cancelled 300 780\n"
        "frame 130   click   pause button  \n"
        "frame 140 axis Horizontal -0.5\n"
        "at 10s screenshot hud-1.png\n"
        "at 12s quit\n";
    std::string error;
    const auto s = ParseScenario(text, "demo.txt", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events.size(), 9u);
    const auto& e = s->events;
    // Times become frames at 60 a second: 0.5 s is frame 30, and 1.5, written without the s, is
    // frame 90.
    EXPECT_EQ(e[0].frame, 30);
    EXPECT_EQ(e[0].line, 4);
    EXPECT_EQ(e[0].input.kind, K::KeyDown);
    EXPECT_EQ(e[0].input.name, "Left") << "key names are matched ignoring case";
    EXPECT_EQ(e[1].frame, 90);
    EXPECT_EQ(e[1].input.kind, K::KeyUp);
    EXPECT_EQ(e[2].input.kind, K::Touch);
    EXPECT_EQ(e[2].input.position, (Vec2{270.0f, 800.5f}));
    // The event carries the size from the screen line above it, which the player later needs to
    // scale its position.
    EXPECT_EQ(e[2].screen, (Vec2{1080.0f, 1920.0f}));
    // Both spellings, canceled and cancelled, are accepted.
    EXPECT_EQ(e[4].input.phase, TouchPhase::Canceled);
    EXPECT_EQ(e[5].input.kind, K::Click);
    // Spaces around a click's name are dropped but the one inside it is kept, since object names
    // may hold spaces.
    EXPECT_EQ(e[5].input.name, "pause button");
    EXPECT_EQ(e[6].input.value, -0.5f);
    EXPECT_EQ(e[7].kind, ScenarioEvent::Kind::Screenshot);
    EXPECT_EQ(e[7].name, "hud-1.png");
    EXPECT_EQ(e[8].kind, ScenarioEvent::Kind::Quit);
    EXPECT_EQ(e[8].frame, 720);
}

TEST(Scenario, FocusChangesComeBeforeTheirFrame) {
    std::string error;
    auto s = ParseScenario("frame 5 focus lost\nframe 9 focus gained\nframe 9 key down Left\n", "f.txt", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events.size(), 3u);
    EXPECT_EQ(s->events[0].kind, ScenarioEvent::Kind::Focus);
    EXPECT_FALSE(s->events[0].hasFocus);
    ScenarioPlayer player(std::move(*s));
    // The answer is an optional bool: nothing means no change, while false means the focus was
    // lost. Compare it with a value; testing it for truth would only tell that there was a change.
    EXPECT_EQ(player.FocusBefore(4), std::nullopt);
    EXPECT_EQ(player.FocusBefore(5), false);
    EXPECT_EQ(player.FocusBefore(8), std::nullopt);  // given once
    // Asking for frame 20 still gives the change of frame 9, so a change whose frame was passed
    // over is not lost.
    EXPECT_EQ(player.FocusBefore(20), true);
    EXPECT_FALSE(ParseScenario("frame 5 focus maybe\n", "f.txt", &error));
    EXPECT_EQ(error, "f.txt:1: expected 'focus lost' or 'focus gained'");
}

TEST(Scenario, TimesStandForTheFrameWhoseClockFirstReachesThem) {
    EXPECT_EQ(FrameOfTime(0.0), 0);
    // A time between two frames goes up to the later one: 0.01 s is 0.6 of a frame and gives 1. A
    // time that falls on a frame, such as 0.1 s or 1/60 s, must not be pushed to the next by
    // rounding.
    EXPECT_EQ(FrameOfTime(0.1), 6);
    EXPECT_EQ(FrameOfTime(1.5), 90);
    EXPECT_EQ(FrameOfTime(0.01), 1);
    EXPECT_EQ(FrameOfTime(1.0 / 60.0), 1);
}

TEST(Scenario, ABadLineGivesOneLineNamingIt) {
    struct Case {
        std::string_view text;
        const char* error;
    };
    using namespace std::string_view_literals;
    // The second row needs its sv suffix, because a plain literal would end at the null byte
    // inside it. Bytes such as 0xff are quoted as they are, and only control characters are
    // spelled out. The rows nans and inf matter because common number parsers accept nan and inf.
    // The touch rows show that the parser follows each finger from line to line: it may not begin
    // twice, nor move or end while up.
    const Case cases[] = {
        // What the file holds is quoted with its control characters spelled out.
        {"frame 5 key down \x1b[2J"sv, "s.txt:1: unknown key '\\x1b[2J'"},
        {"\xff\xfe\0garbage\t5"sv,
         "s.txt:1: unknown line '\xff\xfe\\x00garbage' (expected 'frame N', 'at Ts' or 'screen W H')"},
        {"jump 5", "s.txt:1: unknown line 'jump' (expected 'frame N', 'at Ts' or 'screen W H')"},
        {"frame -3 quit", "s.txt:1: expected a frame number (0 or more) after 'frame'"},
        {"frame 1.5 quit", "s.txt:1: expected a frame number (0 or more) after 'frame'"},
        {"at soon quit", "s.txt:1: bad time 'soon' (expected seconds such as 1.5s)"},
        {"at nans quit", "s.txt:1: bad time 'nans' (expected seconds such as 1.5s)"},
        {"frame 5", "s.txt:1: missing the event after the time"},
        {"frame 5 dance",
         "s.txt:1: unknown event 'dance' (expected key, axis, touch, click, focus, screenshot or quit)"},
        {"frame 5 key press Left", "s.txt:1: expected 'key down NAME' or 'key up NAME'"},
        {"frame 5 key down Lft", "s.txt:1: unknown key 'Lft'"},
        {"frame 5 axis Fire 1", "s.txt:1: unknown axis 'Fire' (expected Horizontal, Vertical or Jump)"},
        {"frame 5 axis Jump 2", "s.txt:1: an axis value is a number from -1 to 1"},
        {"frame 5 touch 0 began 10", "s.txt:1: expected 'touch FINGER began|moved|ended|canceled X Y'"},
        {"frame 5 touch x began 10 10", "s.txt:1: bad finger 'x' (expected a whole number 0 or more)"},
        {"frame 5 touch 0 tapped 10 10",
         "s.txt:1: unknown touch phase 'tapped' (expected began, moved, ended or canceled)"},
        {"frame 5 touch 0 began 10 inf", "s.txt:1: bad y 'inf' (expected a pixel position)"},
        {"frame 5 touch 0 moved 10 10", "s.txt:1: finger 0 is not down"},
        {"frame 5 touch 2 began 1 1\nframe 6 touch 2 began 1 1", "s.txt:2: finger 2 is already down"},
        {"frame 5 touch 2 began 1 1\nframe 6 touch 2 ended 1 1\nframe 7 touch 2 ended 1 1",
         "s.txt:3: finger 2 is not down"},
        {"frame 5 click", "s.txt:1: expected 'click NAME'"},
        {"frame 5 screenshot ../../etc/x",
         "s.txt:1: a screenshot name uses only letters, digits, '_', '-' and '.', and does not start with '.'"},
        {"frame 5 screenshot .hidden",
         "s.txt:1: a screenshot name uses only letters, digits, '_', '-' and '.', and does not start with '.'"},
        {"frame 5 quit now", "s.txt:1: unexpected 'now' at the end of the line"},
        {"screen 0 960", "s.txt:1: expected 'screen WIDTH HEIGHT' in whole pixels"},
        {"frame 10 quit\n# fine\nframe 9 quit", "s.txt:3: events must be in time order: frame 9 comes after frame 10"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row keeps a message left by the row before from passing as this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, "s.txt", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Scenario, AMissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(LoadScenario("/nonexistent/zo/scenario.txt", &error));
    // The message joins the path with the system's own reason for the failure.
    EXPECT_EQ(error, "the scenario file /nonexistent/zo/scenario.txt: cannot be read (No such file or directory)");
    // A folder is not an empty scenario, and an endless file is read only up to the bound.
    EXPECT_FALSE(LoadScenario("/tmp", &error));
    // On Linux a folder can be opened for reading and fails only when read, so it has its own
    // message.
    EXPECT_EQ(error, "the scenario file /tmp: is a folder, not a file");
    // This device never ends and reports no useful size, so the bound has to hold while reading.
    EXPECT_FALSE(LoadScenario("/dev/zero", &error));
    EXPECT_EQ(error, "the scenario file /dev/zero: larger than 16 MiB, the most it may hold");
}

TEST(ScenarioPlayer, FeedsInputOnItsFrameAndActsAfterTheFrame) {
    std::string error;
    auto s = ParseScenario(
        "frame 0 key down Space\nframe 3 key up Space\nframe 3 screenshot a\nframe 3 screenshot b\n"
        "frame 4 quit\nframe 9 key down Left\n",
        "p.txt", &error);
    ASSERT_TRUE(s) << error;
    ScenarioPlayer player(std::move(*s));
    ScreenInfo screen;
    std::vector<std::string> log;
    // The first callback takes a screenshot under the given name, the second quits.
    const ScenarioPlayer::Actions actions{[&](const std::string& n) { log.push_back("shot " + n); },
                                          [&] { log.push_back("quit"); }};
    // The order within a frame matters: input is fed first, then ScreenshotDue is asked, and
    // AfterFrame comes last because it carries out the screenshots and the quit. Frame 3 has two
    // screenshots but logs due once. The loop runs past frame 9 to show that its key down is not
    // played after the quit in frame 4.
    for (std::int64_t frame = 1; frame <= 10; ++frame) {
        std::vector<InputEvent> events;
        player.EventsForFrame(frame, screen, events);
        for (const InputEvent& e : events) log.push_back(std::to_string(frame) + " " + e.name);
        if (player.ScreenshotDue(frame)) log.push_back("due");
        player.AfterFrame(frame, actions);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"1 Space", "3 Space", "due", "shot a", "shot b", "quit"}))
        << "frame 0 plays in the first frame; nothing plays after the quit";
    // The player is done once it has quit, even though the event of frame 9 was not given out.
    EXPECT_TRUE(player.Done());
}

TEST(ScenarioPlayer, ScalesPositionsToThePlayingScreen) {
    std::string error;
    // A screen line holds only for the lines after it, so the first touch has no size of its own
    // and the second is written for 1080 x 1920.
    auto s = ParseScenario("frame 1 touch 0 began 540 960\nscreen 1080 1920\nframe 2 touch 0 moved 540 960\n", "p.txt",
                           &error);
    ASSERT_TRUE(s) << error;
    ScenarioPlayer player(std::move(*s));
    ScreenInfo screen;  // 540 x 960
    std::vector<InputEvent> events;
    // One call for frame 2 also gives the event of frame 1, which was not asked for before.
    player.EventsForFrame(2, screen, events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].position, (Vec2{540.0f, 960.0f})) << "no screen line: pixels of the playing screen";
    // Each coordinate is scaled by the playing size over the written size: 540 * 540 / 1080 = 270
    // and 960 * 960 / 1920 = 480.
    EXPECT_EQ(events[1].position, (Vec2{270.0f, 480.0f}));
}

}  // namespace
}  // namespace zo
