/*
 * Checks how the folders for saved data and for assets are chosen. The data folder is worked out
 * from two environment values, first passed in as plain arguments and then read from the real
 * environment. The assets folder is searched for on disk starting from the program's folder, with
 * a given path as the last resort.
 */
#include "platform/storage/data_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/temp_dir.h"

namespace zo {
namespace {

TEST(DataDirectory, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;  // null: no directory
    };
    // An absolute XDG value wins and needs no home. An unset, empty or relative one falls back to
    // .local/share under the home, and without an absolute home either there is no directory, only
    // an error text.
    const Case cases[] = {
        {"/xdg/data", "/home/ann", "/xdg/data/zeltaorvo"},
        {nullptr, "/home/ann", "/home/ann/.local/share/zeltaorvo"},
        {"", "/home/ann", "/home/ann/.local/share/zeltaorvo"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/zeltaorvo"},  // relative values are ignored
        {"/xdg", nullptr, "/xdg/zeltaorvo"},
        {nullptr, nullptr, nullptr},
        {nullptr, "home-is-relative", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto dir = ResolveDataDirectory(c.xdg, c.home, &error);
        const std::string label = std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)");
        if (c.expected == nullptr) {
            EXPECT_FALSE(dir) << label;
            EXPECT_FALSE(error.empty()) << label;
        } else {
            ASSERT_TRUE(dir) << label;
            EXPECT_EQ(*dir, std::filesystem::path(c.expected)) << label;
        }
    }
}

TEST(DataDirectory, DefaultReadsTheEnvironment) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(DefaultDataDirectory(), std::filesystem::path("/somewhere/data/zeltaorvo"));
    unsetenv("XDG_DATA_HOME");
    const auto fallback = DefaultDataDirectory();
    ASSERT_TRUE(fallback);
    // The home folder differs between machines, so only the end of the fallback path is compared.
    EXPECT_EQ(fallback->filename(), "zeltaorvo");
    EXPECT_EQ(fallback->parent_path().filename(), "share");
    if (savedXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// An install keeps its data in <prefix>/share/zeltaorvo beside <prefix>/bin, wherever the prefix
// was moved to; a build keeps it beside the program or in the source tree.
TEST(AssetsDirectory, FoundFromTheProgramsFolder) {
    test::TempDir dir("assets_dir");
    // A folder counts as holding assets through the layers.json written here; the bare share
    // folder made below must be passed over.
    auto makeData = [](const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "layers.json") << "{}";
    };
    makeData(dir / "moved/prefix/share/zeltaorvo");
    std::filesystem::create_directories(dir / "moved/prefix/bin");
    makeData(dir / "build/assets");
    std::filesystem::create_directories(dir / "empty/bin");
    std::filesystem::create_directories(dir / "empty/share/zeltaorvo");  // no data in it

    EXPECT_EQ(ResolveAssetsDirectory(dir / "moved/prefix/bin", "/src/assets"),
              (dir / "moved/prefix/share/zeltaorvo").string());
    EXPECT_EQ(ResolveAssetsDirectory(dir / "build", "/src/assets"), (dir / "build/assets").string());
    // Nothing usable lies near the program, so the second argument comes back as given. In the two
    // cases above, the folder found on disk takes precedence over it.
    EXPECT_EQ(ResolveAssetsDirectory(dir / "empty/bin", "/src/assets"), "/src/assets");
}

}  // namespace
}  // namespace zo
