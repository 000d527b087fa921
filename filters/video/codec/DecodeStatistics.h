#pragma once
// The decoders' statistics (frame rate, decode time and bit rate over periods
// of 10 frames) and their overlay, drawn with a bitmap font of 44 glyphs for
// the characters "/" to "Z" read from "chars.bmp" beside the decoder module.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lmvideo {

class CBitmapFont {
public:
    static constexpr int kGlyphs = 44;
    static constexpr char kFirstCharacter = '/';

    CBitmapFont() = default;
    // Loads a BMP file (1, 4, 8 or 24 bits per pixel, uncompressed); any
    // failure leaves the font not loaded.
    explicit CBitmapFont(const std::string& path);

    bool Loaded() const { return loaded_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int GlyphWidth() const { return width_ / kGlyphs; }
    // Pixel (x, y) of the loaded picture, top row first: blue, green, red.
    const uint8_t* Pixel(int x, int y) const;

    // Draws text into an RGB24 or RGB 5-6-5 picture of `pictureBytes` bytes;
    // a negative height means a top-down picture. Text is kept inside the
    // picture; characters past its right edge are not drawn.
    void DrawText(uint8_t* picture, size_t pictureBytes, int width, int height, int x, int y, const char* text,
                  int kind) const;

private:
    bool Load(const std::string& path);

    bool loaded_ = false;
    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> pixels_;
};

// "chars.bmp" in the folder of the given module file.
std::string FontPathBesideModule(const std::string& modulePath);

class CDecodeStatistics {
public:
    using Clock = uint32_t (*)();  // milliseconds

    // Loads the overlay font from `fontPath`; a missing or unreadable font
    // leaves the overlay off. Without a clock a steady millisecond clock serves.
    explicit CDecodeStatistics(const std::string& fontPath, Clock clock = nullptr);

    void BeginFrame();
    // Counts a decoded frame, draws the overlay and closes the period after
    // 10 frames.
    void EndFrame(size_t inputBytes, uint8_t* picture, size_t pictureBytes, int width, int height, int kind);
    // Clears the counters and the period (not the bit rate).
    void Reset();

    int32_t GetFrameRate() const { return framesPerSecond1000_; }  // frames per second x 1000
    uint32_t AverageDecodeMilliseconds() const { return averageMilliseconds_; }
    uint32_t BitsPerSecond() const { return bitsPerSecond_; }
    void SetOverlay(bool on) { overlay_ = on; }
    const CBitmapFont& Font() const { return font_; }
    // The overlay text of the last closed period, "." drawn as "@".
    std::string OverlayText() const;

private:
    static constexpr int kPeriod = 10;

    CBitmapFont font_;
    Clock clock_;
    bool overlay_ = true;
    uint32_t frameStart_ = 0;
    uint32_t periodStart_ = 0;
    bool periodRunning_ = false;
    int32_t framesPerSecond1000_ = 0;
    uint32_t averageMilliseconds_ = 0;
    uint32_t bitsPerSecond_ = 0;
    uint32_t accumulatedMilliseconds_ = 0;
    uint64_t accumulatedBytes_ = 0;
    uint16_t frames_ = 0;
};

}  // namespace lmvideo
