#include "platform/render/star_field.h"

#include <gtest/gtest.h>

#include <fstream>

#include "render_fixture.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

Image DrawSky(Display& display, std::uint64_t seed, int steps, const BackdropCache& cache = {},
              const std::string& build = "build-a") {
    StarFieldSettings settings;
    settings.seed = seed;
    StarField stars(settings);
    stars.KeepBackdrops(cache, build);
    for (int i = 0; i < steps; ++i) stars.Step(1.0f / 60.0f);
    display.BeginFrame();
    stars.Draw(display.Draw(), display.PlayFieldViewport());
    return display.Capture();
}

TEST(StarField, SameSeedSameSkyAndItScrolls) {
    auto display = test::MakeHeadless(108, 192);
    ASSERT_TRUE(display);
    const Image a = DrawSky(*display, 5, 10);
    const Image b = DrawSky(*display, 5, 10);
    const Image other = DrawSky(*display, 6, 10);
    const Image later = DrawSky(*display, 5, 70);
    EXPECT_TRUE(test::SameImage(a, b));
    EXPECT_NE(a, other);
    EXPECT_NE(a, later);
    // A dark sky with some bright stars in it.
    int bright = 0;
    long long sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba8 p = a.At(x, y);
            sum += p.r + p.g + p.b;
            if (p.r + p.g + p.b > 300) ++bright;
        }
    EXPECT_LT(sum / (a.width * a.height), 90);
    EXPECT_GT(bright, 5);
}

std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

TEST(StarField, KeptBackdropIsReadBackAndNeverAnotherSkys) {
    test::TempDir dir("backdrops");
    const BackdropCache cache(dir / "cache");
    auto display = test::MakeHeadless(108, 192);
    ASSERT_TRUE(display);
    const Image fresh = DrawSky(*display, 5, 10);
    // The first sky is kept, and drawn from the file the same to the byte.
    EXPECT_TRUE(test::SameImage(DrawSky(*display, 5, 10, cache), fresh));
    ASSERT_EQ(FilesIn(cache.Folder()), 1u);
    EXPECT_TRUE(test::SameImage(DrawSky(*display, 5, 10, cache), fresh));

    // It really is read: a kept picture of the same key is what shows.
    StarFieldSettings settings;
    settings.seed = 5;
    const std::uint64_t key = [&] {
        StarField keyed(settings);
        keyed.KeepBackdrops(cache, "build-a");
        return keyed.BackdropKey(108, 192);
    }();
    const std::filesystem::path file = cache.FileOf(key);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(cache.Write(key, 108, 192, std::vector<std::uint32_t>(108 * 192, 0xFF800000u)));
    EXPECT_EQ(DrawSky(*display, 5, 10, cache).At(0, 0), (Rgba8{128, 0, 0, 255}));

    // Another build, seed or size has its own key, so the planted picture is not shown.
    EXPECT_TRUE(test::SameImage(DrawSky(*display, 5, 10, cache, "build-b"), fresh));
    EXPECT_TRUE(test::SameImage(DrawSky(*display, 6, 10, cache), DrawSky(*display, 6, 10)));

    // A damaged or cut file is made again rather than shown.
    const auto size = std::filesystem::file_size(file);
    for (const auto damage : {0, 1}) {
        ASSERT_TRUE(cache.Write(key, 108, 192, std::vector<std::uint32_t>(108 * 192, 0xFF800000u)));
        if (damage == 0) {
            std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
            bytes.seekp(static_cast<std::streamoff>(size / 2));
            bytes.put('\x55');
        } else {
            std::filesystem::resize_file(file, size - 4);
        }
        const Image shown = DrawSky(*display, 5, 10, cache);
        EXPECT_NE(shown.At(0, 0), (Rgba8{128, 0, 0, 255})) << "damage " << damage;
    }
}

TEST(StarField, BackdropFolderHoldsAFewPicturesAndNoScratch) {
    test::TempDir dir("backdrops");
    const BackdropCache cache(dir / "cache");
    const std::vector<std::uint32_t> pixels(4 * 4, 0xFF000000u);
    std::filesystem::create_directories(cache.Folder());
    std::ofstream(cache.FileOf(99).string() + ".part-1") << "half a picture";
    for (std::uint64_t key = 1; key <= BackdropCache::kMaxFiles + 2; ++key) ASSERT_TRUE(cache.Write(key, 4, 4, pixels));
    EXPECT_EQ(FilesIn(cache.Folder()), BackdropCache::kMaxFiles);
    EXPECT_TRUE(cache.Read(BackdropCache::kMaxFiles + 2, 4, 4));
    EXPECT_FALSE(cache.Read(BackdropCache::kMaxFiles + 2, 4, 5));  // a size the file does not hold
    // A folder that cannot be made keeps nothing and says so.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(BackdropCache(dir / "file" / "cache").Write(1, 4, 4, pixels));
}

}  // namespace
}  // namespace zo
