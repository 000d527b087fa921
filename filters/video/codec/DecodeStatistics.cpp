/*
 * Measures decoding speed and bit rate over periods of frames and can draw the figures into the
 * decoded picture with a bitmap font. BeginFrame stamps the start of a frame and EndFrame closes
 * it, adding to running totals that become published figures once a period is full. The overlay
 * text is built from those published figures, so it changes once per period. The font is loaded
 * once at construction, and without it the counting goes on but nothing is drawn.
 */
#include "codec/DecodeStatistics.h"

#include "codec/CodecTypes.h"
#include "codec/ColourConversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lmvideo {

namespace {

struct FileCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t Le32(const uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // overflow a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

CBitmapFont::CBitmapFont(const std::string& path) {
    try {
        loaded_ = Load(path);
    } catch (...) {
        // An exception, such as a failed allocation, counts as an unreadable font, so construction
        // goes on without one.
        loaded_ = false;
    }
    if (!loaded_) {
        // Load may stop halfway with some rows already stored; they are dropped here.
        pixels_.clear();
        width_ = height_ = 0;
    }
}

bool CBitmapFont::Load(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    uint8_t header[54];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
        return false;
    // Accepts only a 40-byte info header and uncompressed pixels.
    if (header[0] != 'B' || header[1] != 'M' || Le32(header + 14) != 40 || Le32(header + 30) != 0)
        return false;
    const uint32_t dataOffset = Le32(header + 10);
    const int32_t width = static_cast<int32_t>(Le32(header + 18));
    const int32_t height = static_cast<int32_t>(Le32(header + 22));
    const int bits = Le16(header + 28);
    const uint32_t coloursUsed = Le32(header + 46);
    constexpr int32_t kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;

    std::vector<uint8_t> palette;
    if (bits == 1 || bits == 4 || bits == 8) {
        const uint32_t entries = coloursUsed ? coloursUsed : 1u << bits;
        if (entries > 256)
            return false;
        palette.resize(entries * 4);
        if (std::fread(palette.data(), 1, palette.size(), file.get()) != palette.size())
            return false;
        // The palette read leaves the file at the first pixel row, so a gap before the pixels is
        // refused, not skipped.
        if (dataOffset > 54 + palette.size())
            return false;
    } else if (bits == 24) {
        // An offset that would point inside the headers or the colour table is ignored, and
        // reading goes on from byte 54.
        if (static_cast<uint64_t>(dataOffset) >= 54 + static_cast<uint64_t>(coloursUsed) * 4 &&
            std::fseek(file.get(), static_cast<long>(dataOffset), SEEK_SET) != 0)
            return false;
    } else {
        return false;
    }

    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // File rows are padded to four bytes: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
    // words, so 8 bytes.
    const size_t fileRow = ((w * static_cast<size_t>(bits) + 31) / 32) * 4;
    rowBytes_ = (3 * w + 3) & ~size_t{3};
    pixels_.assign(rowBytes_ * h, 0);
    std::vector<uint8_t> row(fileRow);
    for (size_t r = 0; r < h; ++r) {
        if (std::fread(row.data(), 1, fileRow, file.get()) != fileRow)
            return false;
        // The file stores the bottom row first; storing it last makes row 0 of pixels_ the top of
        // the glyphs.
        uint8_t* dst = pixels_.data() + rowBytes_ * (h - 1 - r);
        if (bits == 24) {
            std::memcpy(dst, row.data(), 3 * w);
            continue;
        }
        for (size_t x = 0; x < w; ++x) {
            const size_t bit = x * static_cast<size_t>(bits);
            // The leftmost pixel is in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // A palette may be shorter than the index range. With 2 entries (8 bytes), index 2
            // needs 11 bytes and the load fails.
            if (index * 4 + 3 > palette.size())
                return false;
            std::memcpy(dst + 3 * x, palette.data() + index * 4, 3);
        }
    }
    width_ = width;
    height_ = height;
    return true;
}

const uint8_t* CBitmapFont::Pixel(int x, int y) const {
    return pixels_.data() + rowBytes_ * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
}

// Draws one line of text, moved to fit inside the picture and cut to the whole glyphs that fit. A
// negative height means rows stored top first; otherwise y counts up from the bottom row.
void CBitmapFont::DrawText(uint8_t* picture, size_t pictureBytes, int width, int height, int x, int y,
                           const char* text, int kind) const {
    const int glyphWidth = GlyphWidth();
    if (!loaded_ || !picture || !text || glyphWidth <= 0 || width <= 0 || height == 0)
        return;
    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const size_t stride = OutputStride(kind, width);
    if (stride == 0 || pictureBytes < stride * static_cast<size_t>(rows))
        return;
    // A picture narrower than a glyph gives x = 0 and a fit of 0, so nothing is drawn; one lower
    // than the font gets only some of the glyph rows.
    x = std::max(0, std::min(x, width - glyphWidth));
    y = std::max(0, std::min(y, rows - height_));
    const int glyphRows = std::min(height_, rows - y);
    const int fit = (width - x) / glyphWidth;
    const int count = std::min(static_cast<int>(std::strlen(text)), fit);
    for (int i = 0; i < count; ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        // Characters outside the font's range take its first or last glyph, which keeps the column
        // within the bitmap.
        const int glyph = code < kFirstCharacter ? 0 : code > 'Z' ? kGlyphs - 1 : code - kFirstCharacter;
        for (int r = 0; r < glyphRows; ++r) {
            const int fontRow = topDown ? r : height_ - 1 - r;
            uint8_t* dst = picture + stride * static_cast<size_t>(y + r);
            for (int c = 0; c < glyphWidth; ++c) {
                const uint8_t* g = Pixel(glyph * glyphWidth + c, fontRow);
                const size_t px = static_cast<size_t>(x + i * glyphWidth + c);
                if (kind == kPictureRgb24) {
                    uint8_t* p = dst + 3 * px;
                    // The background is halved and the glyph ORed in: 200 under black becomes 100,
                    // under 255 it becomes 255.
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<uint8_t>((p[k] >> 1) | g[k]);
                } else {
                    uint8_t* p = dst + 2 * px;
                    const unsigned v = p[0] | p[1] << 8;
                    // Each field is halved by itself so that no bit slips into its neighbour.
                    const unsigned b = ((v & 0x1F) >> 1) | (g[0] >> 3);
                    const unsigned gr = (((v >> 5) & 0x3F) >> 1) | (g[1] >> 2);
                    const unsigned rd = ((v >> 11) >> 1) | (g[2] >> 3);
                    const unsigned out = b | gr << 5 | rd << 11;
                    p[0] = static_cast<uint8_t>(out);
                    p[1] = static_cast<uint8_t>(out >> 8);
                }
            }
        }
    }
}

std::string FontPathBesideModule(const std::string& modulePath) {
    // Keeps the separator: "dir/module" gives "dir/chars.bmp", a bare name just "chars.bmp".
    const size_t slash = modulePath.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1)) + "chars.bmp";
}

CDecodeStatistics::CDecodeStatistics(const std::string& fontPath, Clock clock)
    : font_(fontPath), clock_(clock ? clock : TraceMilliseconds) {}

void CDecodeStatistics::BeginFrame() {
    frameStart_ = clock_();
    if (!periodRunning_) {
        periodStart_ = frameStart_;
        periodRunning_ = true;
    }
}

std::string CDecodeStatistics::OverlayText() const {
    char text[96];
    // Rates are held in thousandths: 25000, 7 and 1500000 give "F:25@00P:007B:1500@00" after the
    // replacement below.
    std::snprintf(text, sizeof text, "F:%0.2fP:%03iB:%0.2f", framesPerSecond1000_ * 0.001,
                  static_cast<int>(averageMilliseconds_), bitsPerSecond_ * 0.001);
    std::string s(text);
    std::replace(s.begin(), s.end(), '.', '@');
    return s;
}

void CDecodeStatistics::EndFrame(size_t inputBytes, uint8_t* picture, size_t pictureBytes, int width, int height,
                                 int kind) {
    // Taken before the overlay is drawn, so drawing does not count towards the frame's decoding
    // time.
    const uint32_t now = clock_();
    // A call without input adds nothing to the totals, but its picture still gets the overlay.
    if (inputBytes > 0) {
        ++frames_;
        accumulatedMilliseconds_ += now - frameStart_;
        accumulatedBytes_ += inputBytes;
    }
    if (overlay_ && font_.Loaded())
        font_.DrawText(picture, pictureBytes, width, height, 0, 0, OverlayText().c_str(), kind);
    if (frames_ >= kPeriod) {
        // At least 1, as a period within one clock tick would divide by zero.
        const uint32_t elapsed = std::max<uint32_t>(now - periodStart_, 1);
        // 15 frames in 500 ms give 30000, shown as 30.00; the product is formed in 64 bits because
        // 32 would overflow from 4295 frames on.
        framesPerSecond1000_ = static_cast<int32_t>(static_cast<uint64_t>(frames_) * 1000000 / elapsed);
        averageMilliseconds_ = accumulatedMilliseconds_ / kPeriod;
        bitsPerSecond_ = static_cast<uint32_t>(accumulatedBytes_ * 8000 / elapsed);
        // The next period starts where this one ended, so the wait between frames counts in the
        // rates.
        periodStart_ = now;
        periodRunning_ = true;
        frames_ = 0;
        accumulatedMilliseconds_ = 0;
        accumulatedBytes_ = 0;
    }
}

void CDecodeStatistics::Reset() {
    frames_ = 0;
    accumulatedMilliseconds_ = 0;
    accumulatedBytes_ = 0;
    // The next BeginFrame then starts a new period, leaving the idle time before it out.
    periodRunning_ = false;
    framesPerSecond1000_ = 0;
    averageMilliseconds_ = 0;
}

}  // namespace lmvideo
