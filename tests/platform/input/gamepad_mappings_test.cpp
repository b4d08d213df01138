// The data folder's gamepad mappings: the lines of this platform kept by pad, found for a pad's
// GUID as SDL matches it, and a file past the bound refused in one line.
#include "platform/input/gamepad_mappings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/world.h"
#include "platform/input/sdl_input.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

constexpr const char* kPad = "030000005e0400008e02000014010000";

TEST(GamepadMappings, KeepsThisPlatformsLinesByPadAndSkipsTheRest) {
    const std::string text = std::string("# a comment\r\n\n") +
                             "030000005e0400008e02000014010000,Old,a:b0,platform:Linux,\n" +
                             "030000005e0400008e02000014010000,Pad,a:b1,b:b0,platform:Linux,\r\n" +
                             "030000005E040000DD02000000000000,Upper,a:b0,\n" +  // no platform: every platform
                             "03000000aaaa00008e02000014010000,Win,a:b0,platform:Windows,\n" +
                             "not a guid,Bad,a:b0,\n" + "030000005e0400001111000014010000,No bindings\n" +
                             "030000005e0400002222000014010000,Other platform first,platform:Linuxy,\n";
    const GamepadMappings mappings = GamepadMappings::Parse(text, "Linux");
    EXPECT_EQ(mappings.Count(), 2u);
    EXPECT_EQ(mappings.For(kPad),
              (std::vector<std::string>{"030000005e0400008e02000014010000,Pad,a:b1,b:b0,platform:Linux,"}))
        << "the later line for a GUID replaces the earlier";
    EXPECT_EQ(mappings.For("030000005e040000dd02000000000000").size(), 1u) << "GUIDs are hex in any case";
    EXPECT_TRUE(mappings.For("03000000aaaa00008e02000014010000").empty());
    EXPECT_TRUE(mappings.For("short").empty());
}

TEST(GamepadMappings, APadFindsTheLinesSDLMatchesWithoutTheChecksumOrTheVersion) {
    // SDL 2.26's GUIDs carry the name's checksum (bytes 2-3) and a version (bytes 12-13), and a
    // mapping without them matches a pad that has them.
    const GamepadMappings mappings =
        GamepadMappings::Parse("030000005e0400008e02000000000000,Any version,a:b0,\n", "Linux");
    EXPECT_EQ(mappings.For("0300abcd5e0400008e02000014010000").size(), 1u);
    EXPECT_TRUE(mappings.For("030000005e0400008f02000014010000").empty()) << "another product";

    // However many lines share a pad, it gets at most a handful: the last ones read.
    std::string many;
    for (int crc = 0; crc < 1000; ++crc) {
        char line[80];
        std::snprintf(line, sizeof line, "0300%04x5e0400008e02000014010000,P%d,a:b0,\n", crc, crc);
        many += line;
    }
    const std::vector<std::string> kept = GamepadMappings::Parse(many, "Linux").For(kPad);
    ASSERT_EQ(kept.size(), GamepadMappings::kMaxLinesPerPad);
    EXPECT_NE(kept.back().find(",P999,"), std::string::npos);
}

TEST(GamepadMappings, AFileLargerThanTheBoundIsOneLineAndAddsNothing) {
    test::TempDir dir("gamepad_mappings");
    const auto path = (dir / "gamecontrollerdb.txt").string();
    std::ofstream(path) << std::string(kMaxGamepadMappingsBytes + 1, '#');
    World world;
    SdlInput devices(nullptr, world);
    std::string error;
    EXPECT_EQ(devices.AddMappings(path, &error), -1);
    EXPECT_EQ(error, "cannot read the gamepad mappings " + path + ": larger than 4 MiB, the most it may hold");
    std::ofstream(path, std::ios::trunc) << "# fine\n" << kPad << ",Pad,a:b0,\n";
    EXPECT_EQ(devices.AddMappings(path, &error), 1) << error;
}

}  // namespace
}  // namespace zo
