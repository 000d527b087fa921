// Writes the seed inputs of the video decoder fuzz targets: short sequences
// coded by the project's own encoder, in the harness's input form (options
// byte, picture size index, then frames behind two-byte lengths).
//
//   make_video_seeds OUTPUT_DIR_CURRENT OUTPUT_DIR_OLDER
#include "codec/ColourConversion.h"
#include "codec/FrameCoder.h"
#include "tests/FuzzDecodeSequence.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace lmvideo;

namespace {

// A soft picture panning by a pixel a frame, with a small bright spot that
// moves twice as fast: every frame after the two key frames is a delta.
std::vector<uint8_t> Frame(int w, int h, int t) {
    const size_t stride = (3 * static_cast<size_t>(w) + 3) & ~size_t{3};
    std::vector<uint8_t> f(stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[stride * y + 3 * x];
            const bool spot = std::abs(x - (4 + 2 * t)) < 3 && std::abs(y - h / 2) < 3;
            const double u = x + t;
            p[0] = static_cast<uint8_t>(spot ? 150 : 100 + 30 * std::sin(u * 0.4));
            p[1] = static_cast<uint8_t>(spot ? 170 : 120 + 25 * std::cos(y * 0.3 + u * 0.1));
            p[2] = static_cast<uint8_t>(spot ? 160 : 110 + 20 * std::sin((u + y) * 0.2));
        }
    return f;
}

bool Write(const std::string& path, CodecConfig config, int mode, bool version4, int sizeIndex) {
    const int w = kFuzzPictureSizes[sizeIndex][0], h = kFuzzPictureSizes[sizeIndex][1];
    CFrameCoder encoder(config);
    encoder.SetCodecMode(mode);
    encoder.SetVersion4(version4);
    FrameCoderSettings everyFrame;  // seeds of consecutive deltas
    everyFrame.holdFrames = false;
    encoder.SetSettings(everyFrame);
    std::vector<uint8_t> input = {static_cast<uint8_t>(mode | (version4 ? 8 : 0)), static_cast<uint8_t>(sizeIndex)};
    std::vector<uint8_t> out(kReferenceStoreBytes);
    int deltas = 0;
    for (int t = 0; t < 6; ++t) {
        float rate = 5.0f;
        if (encoder.Configure(w, h, kPictureRgb24, 0, 400, 150, &rate, true) != kCodecOk)
            return false;
        const std::vector<uint8_t> frame = Frame(w, h, t);
        bool key = false;
        size_t length = 0;
        if (encoder.EncodeFrame(frame.data(), frame.size(), out.data(), out.size(), &key, &length) < 0)
            return false;
        if (length == 0)
            continue;
        deltas += !key;
        input.push_back(static_cast<uint8_t>(length));
        input.push_back(static_cast<uint8_t>(length >> 8));
        input.insert(input.end(), out.begin(), out.begin() + static_cast<ptrdiff_t>(length));
    }
    if (deltas < 3)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(input.data(), 1, input.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_video_seeds OUTPUT_DIR_CURRENT OUTPUT_DIR_OLDER\n");
        return 2;
    }
    struct Seed {
        CodecConfig config;
        int mode;
        bool version4;
        int size;
        const char* name;
    } seeds[] = {
        {CodecConfig::Current, 1, true, 1, "v4-mode1-24x16"},   {CodecConfig::Current, 1, false, 2, "v3-mode1-32x24"},
        {CodecConfig::Current, 0, true, 2, "v4-mode0-32x24"},   {CodecConfig::Older, 1, false, 1, "mode1-24x16"},
        {CodecConfig::Older, 0, false, 5, "mode0-18x14"},
    };
    for (const Seed& s : seeds) {
        const std::string path = std::string(argv[s.config == CodecConfig::Older ? 2 : 1]) + "/" + s.name;
        if (!Write(path, s.config, s.mode, s.version4, s.size)) {
            std::fprintf(stderr, "make_video_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
