/*
 * Sends images through the PNG encoder and decoder, first in memory and then through files, and
 * compares every pixel with the original. Failures come back as an empty result plus a message in
 * the error string, and the tests check both.
 */
#include "platform/render/png_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace zo {
namespace {

// Each channel follows its own formula, so swapped channels, or rows taken for columns, would
// show. The casts wrap at 256: x = 49 gives red 343 - 256 = 87. Alpha varies too, down to 10 at
// that x.
Image Pattern(std::int32_t w, std::int32_t h) {
    Image image(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            image.Set(x, y,
                      {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                       static_cast<std::uint8_t>((x + y) * 3), static_cast<std::uint8_t>(255 - x * 5)});
    return image;
}

TEST(Png, EncodeThenDecodeGivesTheSamePixels) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 19}, std::pair{50, 2}}) {
        const Image original = Pattern(w, h);
        std::string error;
        const std::vector<std::uint8_t> bytes = EncodePng(original, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::optional<Image> decoded = DecodePng(bytes, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(*decoded, original) << w << "x" << h;
    }
}

TEST(Png, RefusesEmptyImagesAndDamagedBytes) {
    std::string error;
    EXPECT_TRUE(EncodePng(Image(), &error).empty());
    EXPECT_FALSE(error.empty());

    EXPECT_FALSE(DecodePng(std::vector<std::uint8_t>{1, 2, 3}, &error));
    EXPECT_EQ(error, "not a PNG file");
    // Half the file still begins with the PNG signature, so it gets past the "not a PNG file"
    // answer and must fail later, as damaged.
    std::vector<std::uint8_t> cut = EncodePng(Pattern(20, 20));
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodePng(cut, &error));
    EXPECT_NE(error.find("damaged PNG"), std::string::npos) << error;
}

TEST(Png, WritesAndReadsFilesWithoutLeavingTemporaries) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "png_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    const Image image = Pattern(8, 8);
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    // A successful write must leave only the finished file, with no temporary beside it.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const std::optional<Image> back = ReadPng(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, image);

    EXPECT_FALSE(WritePng((dir / "no_such_folder" / "x.png").string(), image, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(ReadPng((dir / "missing.png").string(), &error));
    EXPECT_NE(error.find("missing.png: cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace zo
