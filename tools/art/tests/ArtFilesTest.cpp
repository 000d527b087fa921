// The picture files against bytes laid out by hand from the file formats.
#include "ArtFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(ArtFilesTest, IconHasAlphaImageAndMaskOfTheClearPixels) {
  art::Image image(2, 1);
  image.Set(0, 0, {1, 2, 3, 255});
  const std::string expected = Bytes({
      0, 0, 1, 0, 1, 0,                                    // an icon directory of one image
      2, 1, 0, 0, 1, 0, 32, 0, 52, 0, 0, 0, 22, 0, 0, 0,  // 2 x 1, 32 bits, 52 bytes at 22
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0,   // the height counts the mask rows
      0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      3, 2, 1, 255, 0, 0, 0, 0,  // blue, green, red, alpha
      0x40, 0, 0, 0});           // the mask: the second pixel is clear
  EXPECT_EQ(art::Ico({image}), expected);
}

TEST(ArtFilesTest, TrueColourBitmapIsBottomUpWithPaddedRows) {
  art::Image image(1, 2);
  image.Set(0, 0, art::Opaque(255, 0, 0));
  image.Set(0, 1, art::Opaque(0, 0, 255));
  const std::string expected =
      Bytes({'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
             40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             255, 0, 0, 0,    // the bottom row first: blue, padded to four bytes
             0, 0, 255, 0});  // then the top row: red
  EXPECT_EQ(art::Bmp(image), expected);
}

TEST(ArtFilesTest, SixteenColourBitmapPacksTwoPixelsInAByte) {
  const std::string bmp = art::Bmp(3, 1, 4, {{0, 0, 0, 0}, {255, 0, 255, 0}}, {1, 0, 1});
  const std::string header =
      Bytes({'B', 'M', 122, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0,
             40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 4, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(bmp.size(), 122u);
  EXPECT_EQ(bmp.substr(0, 54), header);
  EXPECT_EQ(bmp.substr(54, 8), Bytes({0, 0, 0, 0, 255, 0, 255, 0}));  // black, magenta
  EXPECT_EQ(bmp.substr(62, 56), std::string(56, '\0'));              // the unused entries
  EXPECT_EQ(bmp.substr(118), Bytes({0x10, 0x10, 0, 0}));
}

}  // namespace
