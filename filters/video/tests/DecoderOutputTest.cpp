/*
 * Checks the output side of the video decoder: the smoothing filter, the bitmap font, the
 * statistics text drawn with it, and whole frames passed from an encoder to several decoders. Font
 * files are built in memory and written to a temporary directory, with colours that encode
 * position, so a wrong row, column or channel shows up as a wrong number. The statistics run on a
 * fake clock that the test moves by hand. The last test feeds the same coded frames, in order, to
 * decoders that differ only in filter flag or pixel format, then compares both their outputs and
 * the pictures they keep.
 */
#include "codec/BlurFilter.h"
#include "codec/ColourConversion.h"
#include "codec/DecodeStatistics.h"
#include "codec/FrameCoder.h"
#include "lmtest/TempDir.h"

#include "Planes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace lmvideo;

namespace {

// Appends the value low byte first, the byte order of BMP fields; the cast keeps just the lowest
// eight bits of each shifted value.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}

// A BMP file of `bits` per pixel; pixel(x, y) (y = 0 the top row) gives the
// palette index or, at 24 bits, blue | green << 8 | red << 16.
std::string Bitmap(int width, int height, int bits, const std::function<uint32_t(int, int)>& pixel,
                   int paletteEntries = 0, uint32_t compression = 0) {
    // Bytes per row, rounded up to a multiple of 4 as BMP requires. For 45 pixels at 8 bits: (360
    // + 31) / 32 = 12 words, so 48 bytes.
    const size_t row = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    std::string s = "BM";
    Put32(s, static_cast<uint32_t>(54 + paletteEntries * 4 + row * height));
    Put32(s, 0);
    // Pixel data starts after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry.
    Put32(s, static_cast<uint32_t>(54 + paletteEntries * 4));
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom first, which is why the loop below counts
    // y down.
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(bits));
    Put32(s, compression);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(paletteEntries));
    Put32(s, 0);
    // Entry i is blue i, green 255 - i, red 7, so a loaded pixel reveals both its palette index
    // and whether the channels were swapped.
    for (int i = 0; i < paletteEntries; ++i)
        Put32(s, static_cast<uint32_t>(i) | static_cast<uint32_t>(255 - i) << 8 | 7u << 16);
    for (int y = height - 1; y >= 0; --y) {
        // The zero fill supplies the row padding and is needed by the OR below. It is also the
        // whole content at 16 and 32 bits, where neither branch writes anything.
        std::string line(row, '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            if (bits == 24) {
                line[3 * x] = static_cast<char>(v);
                line[3 * x + 1] = static_cast<char>(v >> 8);
                line[3 * x + 2] = static_cast<char>(v >> 16);
            } else if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Within a byte the leftmost pixel takes the highest bits. At 1 bit per pixel, x =
                // 3 is shifted by 8 - 1 - 3 = 4 and sets 0x10.
                line[bit / 8] = static_cast<char>(line[bit / 8] | (v << (8 - bits - bit % 8)));
            }
        }
        s += line;
    }
    return s;
}

// 44 glyphs of 10 x 6 pixels: blue = glyph number, green = row * 10, red = column.
uint32_t GlyphPixel(int x, int y) {
    return static_cast<uint32_t>(x / 10) | static_cast<uint32_t>(y * 10) << 8 | static_cast<uint32_t>(x % 10) << 16;
}

}  // namespace

TEST(BlurFilter, WeightTables) {
    CBlurFilter blur(8, 8);
    // Pairs of value difference and expected weight. The weights equal 128 * exp(-d * d / 1024)
    // rounded down: 16 gives 99.69, so 99, while 70 gives 1.07 and 71 gives 0.93, which puts the
    // cutoff between them.
    const int range[][2] = {{0, 128}, {1, 127}, {-1, 127}, {8, 120}, {16, 99}, {-32, 47}, {70, 1}, {71, 0}, {256, 0}};
    for (const auto& r : range)
        EXPECT_EQ(blur.RangeWeight(r[0]), r[1]) << r[0];
    // These equal 128 * exp(-(dx * dx + dy * dy) / 64) rounded down; a corner has 8 / 64 and gives
    // 112.96, so 112.
    const int spatial[5][5] = {{112, 118, 120, 118, 112},
                               {118, 124, 126, 124, 118},
                               {120, 126, 128, 126, 120},
                               {118, 124, 126, 124, 118},
                               {112, 118, 120, 118, 112}};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(blur.SpatialWeight(dx, dy), spatial[dy + 2][dx + 2]);
}

TEST(BlurFilter, KeepsFlatAreasAndEdgesAndTakesTheMedianForIsolatedPixels) {
    const int w = 12, h = 9;
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(x < 6 ? 30 + c : 200);
    // Copied before the stray value is planted, so the filter has to restore 200 there and leave
    // every other byte alone.
    std::vector<uint8_t> expected = picture;
    // It differs from its neighbours by 110, so their range weights are all 0 and a weighted mean
    // alone would keep it. Column 9 is also three columns from the edge, so a reach of two sees
    // only the right half.
    picture[(4 * w + 9) * 3 + 1] = 90;  // an isolated value in the flat right half
    CBlurFilter blur(w, h);
    blur.Apply(picture.data());
    EXPECT_EQ(picture, expected);
}

TEST(BitmapFont, LoadsPalettedAndTrueColourFiles) {
    lmtest::TempDir dir("font");
    const CBitmapFont font24(dir.write("24.bmp", Bitmap(440, 6, 24, GlyphPixel)).string());
    ASSERT_TRUE(font24.Loaded());
    // The 440 columns are shared among 44 glyphs.
    EXPECT_EQ(font24.GlyphWidth(), 10);
    EXPECT_EQ(font24.Pixel(123, 0)[0], 12);  // top row first
    EXPECT_EQ(font24.Pixel(123, 5)[1], 50);
    EXPECT_EQ(font24.Pixel(123, 5)[2], 3);

    auto index = [](int x, int y) { return static_cast<uint32_t>((x + 7 * y) % 256); };
    // The width of 45 is no multiple of 44 or of 4, so this covers both the row padding and a
    // glyph width that is rounded down to 1.
    const CBitmapFont font8(dir.write("8.bmp", Bitmap(45, 3, 8, index, 256)).string());
    ASSERT_TRUE(font8.Loaded());
    // Index 10 + 7 * 2 = 24, looked up in the palette.
    EXPECT_EQ(font8.Pixel(10, 2)[0], 24);
    EXPECT_EQ(font8.Pixel(10, 2)[1], 255 - 24);
    EXPECT_EQ(font8.Pixel(10, 2)[2], 7);
    EXPECT_EQ(font8.GlyphWidth(), 1);

    auto bit = [](int x, int y) { return static_cast<uint32_t>((x + y) % 3 == 0); };
    const CBitmapFont font1(dir.write("1.bmp", Bitmap(44, 2, 1, bit, 2)).string());
    ASSERT_TRUE(font1.Loaded());
    // Blue equals the palette index, so it shows the bit itself: 3 + 0 and 5 + 1 divide by 3, 4 +
    // 0 and 4 + 1 do not.
    EXPECT_EQ(font1.Pixel(3, 0)[0], 1);
    EXPECT_EQ(font1.Pixel(4, 0)[0], 0);
    EXPECT_EQ(font1.Pixel(4, 1)[0], 0);
    EXPECT_EQ(font1.Pixel(5, 1)[0], 1);

    auto zero = [](int, int) { return 0u; };
    // Files that must be refused: unsupported depths, a compressed one, and one cut after five of
    // its six rows of 1320 bytes.
    for (const auto& [name, content] :
         {std::pair{"16.bmp", Bitmap(44, 2, 16, zero)}, std::pair{"32.bmp", Bitmap(44, 2, 32, zero)},
          std::pair{"rle.bmp", Bitmap(44, 2, 8, zero, 256, 1)},
          std::pair{"cut.bmp", Bitmap(440, 6, 24, GlyphPixel).substr(0, 54 + 1320 * 5)}}) {
        EXPECT_FALSE(CBitmapFont(dir.write(name, content).string()).Loaded()) << name;
    }
    EXPECT_FALSE(CBitmapFont((dir / "missing.bmp").string()).Loaded());
    // The part after the last separator is replaced, for backslashes as well as slashes.
    EXPECT_EQ(FontPathBesideModule("C:\\Program Files\\Lumaro\\xkddec.ax"), "C:\\Program Files\\Lumaro\\chars.bmp");
    EXPECT_EQ(FontPathBesideModule("/opt/lm/xkd40.ax"), "/opt/lm/chars.bmp");
}

TEST(BitmapFont, DrawsUprightInsideThePicture) {
    lmtest::TempDir dir("font");
    const CBitmapFont font(dir.write("chars.bmp", Bitmap(440, 6, 24, GlyphPixel)).string());
    const int w = 25, h = 8;
    const size_t stride = OutputStride(kPictureRgb24, w);
    for (bool topDown : {false, true}) {
        // Drawing halves the background before adding the glyph, so 0x80 becomes the 0x40 expected
        // below, and untouched pixels stay recognisable.
        std::vector<uint8_t> picture(stride * h, 0x80);
        font.DrawText(picture.data(), picture.size(), w, topDown ? -h : h, 0, 0, "09Z", kPictureRgb24);
        // Two glyphs fit in 25 pixels; "0" is glyph 1, "9" glyph 10.
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &picture[stride * r + 3 * x];
                // The third character would need columns 20 to 29 of 25, so it is left out whole,
                // not clipped.
                if (r >= 6 || x >= 20) {
                    ASSERT_EQ(p[0], 0x80) << x << "," << r;
                    continue;
                }
                // In a bottom-up buffer the first row is the lowest of the picture, so buffer row
                // 0 must show glyph row 5. In both layouts the text occupies the first six buffer
                // rows.
                const int glyphRow = topDown ? r : 5 - r;
                EXPECT_EQ(p[0], 0x40 | (x < 10 ? 1 : 10)) << x << "," << r;
                EXPECT_EQ(p[1], 0x40 | (glyphRow * 10)) << x << "," << r;
                EXPECT_EQ(p[2], 0x40 | (x % 10)) << x << "," << r;
            }
    }
    // RGB 5-6-5: each field halved and ORed with the glyph's reduced byte.
    const size_t stride565 = OutputStride(kPictureRgb565, 11);
    std::vector<uint8_t> picture(stride565 * 6, 0xFF);
    font.DrawText(picture.data(), picture.size(), 11, 6, 0, 0, "?", kPictureRgb565);  // glyph 16
    const unsigned v = picture[2 * 3] | picture[2 * 3 + 1] << 8;  // column 3 of the bottom row
    // The full fields 31, 63 and 31 halve to 15, 31 and 15; the glyph's blue 16, green 50 and red
    // 3 reduce to 2, 12 and 0.
    EXPECT_EQ(v & 0x1F, 0x0Fu | (16 >> 3));
    EXPECT_EQ((v >> 5) & 0x3F, 0x1Fu | (50 >> 2));
    EXPECT_EQ(v >> 11, 0x0Fu | (3 >> 3));
    // A font narrower than 44 glyphs draws nothing.
    const CBitmapFont narrow(dir.write("narrow.bmp", Bitmap(40, 6, 24, GlyphPixel)).string());
    std::vector<uint8_t> untouched(stride * h, 0x80);
    narrow.DrawText(untouched.data(), untouched.size(), w, h, 0, 0, "1", kPictureRgb24);
    EXPECT_EQ(untouched, std::vector<uint8_t>(stride * h, 0x80));
}

TEST(DecodeStatistics, ClosesPeriodsOfTenFramesAndDrawsTheLastOne) {
    lmtest::TempDir dir("font");
    const std::string path = dir.write("chars.bmp", Bitmap(440, 6, 24, GlyphPixel)).string();
    // Static, so the clock lambdas can read it without a capture; the separate assignment restarts
    // the clock each time the test runs.
    static uint32_t now;
    now = 1000;
    CDecodeStatistics stats(path, [] { return now; });
    const int w = 200, h = 8;
    std::vector<uint8_t> picture(OutputStride(kPictureRgb24, w) * h, 0);
    EXPECT_EQ(stats.OverlayText(), "F:0@00P:000B:0@00");
    for (int i = 0; i < 10; ++i) {
        stats.BeginFrame();
        now += 35;  // decoding takes 35 ms
        stats.EndFrame(500, picture.data(), picture.size(), w, h, kPictureRgb24);
        now += 50;
    }
    // The tenth frame ends 800 ms after the period started; 5000 bytes.
    EXPECT_EQ(stats.GetFrameRate(), 12500);
    EXPECT_EQ(stats.AverageDecodeMilliseconds(), 35u);
    EXPECT_EQ(stats.BitsPerSecond(), 50000u);
    // The text shows the rate as 12.50 and the bits in thousands as 50.00, with @ in place of the
    // point. Its 19 characters take 190 of the 200 columns.
    EXPECT_EQ(stats.OverlayText(), "F:12@50P:035B:50@00");
    EXPECT_NE(picture, std::vector<uint8_t>(picture.size(), 0));

    stats.Reset();
    // A reset clears the frame rate but keeps the last bit rate.
    EXPECT_EQ(stats.GetFrameRate(), 0);
    EXPECT_EQ(stats.BitsPerSecond(), 50000u);

    // Without a loaded font the frame is still accepted, but the picture must stay as it was.
    CDecodeStatistics noFont((dir / "missing.bmp").string(), [] { return now; });
    std::vector<uint8_t> clean(picture.size(), 0);
    noFont.BeginFrame();
    noFont.EndFrame(500, clean.data(), clean.size(), w, h, kPictureRgb24);
    EXPECT_EQ(clean, std::vector<uint8_t>(clean.size(), 0));
}

TEST(DecodeFrame, PostFilterAndOutputKindsOnlyChangeTheOutput) {
    const int w = 64, h = 48;
    std::mt19937 rng(1);
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> base(((3 * w + 3) & ~3) * static_cast<size_t>(h));
    for (auto& b : base)
        b = static_cast<uint8_t>(96 + rng() % 64);
    for (int t = 0; t < 4; ++t) {
        frames.push_back(base);
        // Frame t is the base with t added to every seventh byte. As 7 and 3 share no factor, the
        // changes rotate through the three channels.
        for (size_t i = 0; i < base.size(); i += 7)
            base[i] = static_cast<uint8_t>(base[i] + 1);
    }
    struct Case {
        CodecConfig config;
        int mode;
        // Whether the filter flag is expected to alter the RGB24 output of key frames and of the
        // frames between them.
        bool blursKeys, blursDeltas;
    };
    const Case cases[] = {{CodecConfig::Current, 0, false, true},
                          {CodecConfig::Current, 1, true, true},
                          {CodecConfig::Older, 0, false, true},
                          {CodecConfig::Older, 1, false, false}};
    for (const Case& c : cases) {
        // Each decoder has its own state and must receive every coded frame in order, since later
        // frames build on earlier pictures. All four coders need the same configuration and mode.
        CFrameCoder encoder(c.config), plain(c.config), filtered(c.config), rgb565(c.config);
        for (CFrameCoder* coder : {&encoder, &plain, &filtered, &rgb565})
            coder->SetCodecMode(c.mode);
        FrameCoderSettings everyFrame;  // the frames differ too little to be coded otherwise
        everyFrame.holdFrames = false;
        encoder.SetSettings(everyFrame);
        std::vector<uint8_t> out(16384), a(base.size()), b(base.size()), p565(((2 * w + 3) & ~3) * static_cast<size_t>(h));
        for (int t = 0; t < 4; ++t) {
            // Passed by address, so it is set afresh for each frame.
            float rate = 5;
            ASSERT_EQ(encoder.Configure(w, h, kPictureRgb24, 0, 2000, 1000, &rate, true), kCodecOk);
            bool key = false;
            size_t length = 0, sa = 0, sb = 0, s565 = 0;
            ASSERT_EQ(encoder.EncodeFrame(frames[t].data(), frames[t].size(), out.data(), out.size(), &key, &length),
                      kCodecOk);
            ASSERT_EQ(plain.DecodeFrame(out.data(), length, a.data(), a.size(), w, h, false, kPictureRgb24, &sa), 0);
            ASSERT_EQ(filtered.DecodeFrame(out.data(), length, b.data(), b.size(), w, h, true, kPictureRgb24, &sb), 0);
            ASSERT_EQ(rgb565.DecodeFrame(out.data(), length, p565.data(), p565.size(), w, h, true, kPictureRgb565, &s565),
                      0);
            EXPECT_EQ(sa, sb);
            EXPECT_EQ(s565, static_cast<size_t>(w) * h * 2);
            EXPECT_EQ(a != b, key ? c.blursKeys : c.blursDeltas) << t;
            std::vector<int16_t> plainPicture, filteredPicture, picture565;
            ASSERT_TRUE(plain.DecodedPicture(plainPicture));
            ASSERT_TRUE(filtered.DecodedPicture(filteredPicture));
            ASSERT_TRUE(rgb565.DecodedPicture(picture565));
            // The filter may touch the output only. If it reached the kept picture, later frames
            // would be predicted from something the encoder never had.
            ASSERT_EQ(plainPicture, filteredPicture);
            std::vector<uint8_t> expected565(static_cast<size_t>(w) * h * 2);
            const Planes planes565 = Planes::From(picture565.data(), static_cast<size_t>(w) * h);
            // The expected pixels come straight from the kept, unfiltered picture although this
            // decoder was called with the filter on, so the flag must have no effect on 5-6-5
            // output.
            ConvertYCbCrToRgb565(planes565.At().data(), expected565.data(), static_cast<size_t>(w) * h);
            // The flat comparison works because a row of 64 pixels is 128 bytes, already a
            // multiple of 4, and so has no padding.
            EXPECT_TRUE(std::equal(expected565.begin(), expected565.end(), p565.begin()));
        }
    }
}
