#include "codec/ColourConversion.h"
#include "codec/CpuFeatures.h"
#include "codec/FrameCoder.h"
#include "codec/ImageCoder.h"
#include "codec/MotionUnit.h"
#include "codec/Wavelet.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace lmvideo;

namespace {

// A textured scene panning slowly, with a square moving across it.
class MovingScene {
public:
    MovingScene(int w, int h) : w_(w), h_(h), tw_(w + 160), th_(h + 120), texture_(static_cast<size_t>(tw_) * th_ * 3) {
        for (int y = 0; y < th_; ++y)
            for (int x = 0; x < tw_; ++x) {
                uint8_t* p = &texture_[(static_cast<size_t>(y) * tw_ + x) * 3];
                p[0] = static_cast<uint8_t>(128 + 90 * std::sin(x * 0.11) * std::cos(y * 0.09));
                p[1] = static_cast<uint8_t>(128 + 80 * std::sin((x + y) * 0.05));
                p[2] = static_cast<uint8_t>((x / 12 + y / 12) % 2 ? 190 : 70);
            }
    }
    std::vector<uint8_t> Frame(int t) const {
        std::vector<uint8_t> f(Stride(w_) * h_);
        const int ox = t % 150, oy = (t / 2) % 110;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                uint8_t* p = &f[Stride(w_) * y + 3 * x];
                const bool square = x >= 2 * t % w_ && x < 2 * t % w_ + 20 && y >= 30 && y < 50;
                const uint8_t* s = &texture_[(static_cast<size_t>(y + oy) * tw_ + x + ox) * 3];
                p[0] = square ? 20 : s[0];
                p[1] = square ? 220 : s[1];
                p[2] = square ? 240 : s[2];
            }
        return f;
    }

private:
    int w_, h_, tw_, th_;
    std::vector<uint8_t> texture_;
};

std::vector<uint8_t> Noise(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> f(Stride(w) * h);
    for (auto& b : f)
        b = static_cast<uint8_t>(rng());
    return f;
}

std::vector<uint8_t> Gray(int w, int h, uint8_t value) { return std::vector<uint8_t>(Stride(w) * h, value); }

// Gray pixels whose luma bytes are the given ones (a gray value v has luma v - 1).
std::vector<uint8_t> GrayWithLuma(int w, int h, const std::vector<uint8_t>& luma) {
    std::vector<uint8_t> f(Stride(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t gray = static_cast<uint8_t>(luma[static_cast<size_t>(y) * w + x] + 1);
            std::fill_n(&f[Stride(w) * y + 3 * x], 3, gray);
        }
    return f;
}

// Noise moved by at most 2 in every byte: the same scene.
std::vector<uint8_t> Jittered(std::vector<uint8_t> frame, unsigned seed) {
    std::mt19937 rng(seed);
    for (auto& v : frame)
        v = static_cast<uint8_t>(std::clamp<int>(v + static_cast<int>(rng() % 5) - 2, 0, 255));
    return frame;
}

double LumaPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    double se = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &a[Stride(w) * y + 3 * x];
            const uint8_t* q = &b[Stride(w) * y + 3 * x];
            const double d = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) - (0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2]);
            se += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 / std::max(se / (w * h), 1e-6));
}

// The largest over R, G and B of the periodic error of a decoded picture:
// the mean error at each position modulo 8 (rows and columns counted as the
// codec counts them), less the mean, as an RMS over the 64 positions.
// The periodic part of the error on a grid of n x n pixels (n at most 16)
// over the columns from fromX: per colour, the RMS of the mean error at each
// position less the mean over the positions; the largest of R, G and B.
double PeriodicError(const std::vector<uint8_t>& source, const std::vector<uint8_t>& picture, int w, int h, int n = 8,
                     int fromX = 0) {
    double largest = 0;
    for (int k = 0; k < 3; ++k) {
        double sums[16][16] = {}, counts[16][16] = {};
        for (int y = 0; y < h; ++y)
            for (int x = fromX; x < w; ++x) {
                const size_t at = Stride(w) * y + 3 * x + k;
                sums[y % n][x % n] += picture[at] - source[at];
                counts[y % n][x % n] += 1;
            }
        double mean = 0, square = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                mean += sums[y][x] / counts[y][x] / (n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                square += std::pow(sums[y][x] / counts[y][x] - mean, 2) / (n * n);
        largest = std::max(largest, std::sqrt(square));
    }
    return largest;
}

struct Preset {
    uint32_t keySize, diffSize;
    float frameRate;
    uint32_t sad, fluctuation;
    uint8_t kps;
};

// An encoder and a decoder of one configuration, driven as the filters do.
class Codec {
public:
    // hold: whether the encoder may hold back frames (off: every frame of a
    // scene is coded, as the tests of the basic sequence expect).
    Codec(CodecConfig config, int mode, int w, int h, Preset preset, bool version4 = false, bool hold = false)
        : encoder(config), decoder(config), w_(w), h_(h), preset_(preset) {
        encoder.SetCodecMode(mode);
        decoder.SetCodecMode(mode);
        encoder.SetVersion4(version4);
        decoder.SetVersion4(version4);
        FrameCoderSettings settings;
        settings.sadThreshold = preset.sad;
        settings.fluctuationThreshold = preset.fluctuation;
        settings.kps = preset.kps;
        settings.holdFrames = hold;
        encoder.SetSettings(settings);
        output.resize(64 * 1024);
        picture.resize(Stride(w) * h);
    }
    // Returns the EncodeFrame result; `coded` holds the frame.
    int32_t Encode(const std::vector<uint8_t>& frame) {
        float rate = preset_.frameRate;
        const int32_t configured = encoder.Configure(w_, h_, kPictureRgb24, 3000, preset_.keySize, preset_.diffSize,
                                                     &rate, true);
        if (configured != kCodecOk)
            return configured;
        size_t length = 0;
        const int32_t r = encoder.EncodeFrame(frame.data(), frame.size(), output.data(), output.size(), &key, &length);
        coded.assign(output.begin(), output.begin() + static_cast<ptrdiff_t>(length));
        return r;
    }
    int32_t Decode(bool postFilter = false, int kind = kPictureRgb24) {
        return decoder.DecodeFrame(coded.data(), coded.size(), picture.data(), picture.size(), w_, h_, postFilter,
                                   kind, &pictureSize);
    }
    // The encoder's reference equals the decoder's last picture.
    ::testing::AssertionResult ReferencesAgree() {
        std::vector<int16_t> reference;
        if (!encoder.ReconstructReference(reference))
            return ::testing::AssertionSuccess();  // nothing stored (every frame a key frame)
        std::vector<int16_t> decoded;
        if (!decoder.DecodedPicture(decoded))
            return ::testing::AssertionFailure() << "no decoded picture";
        if (reference != decoded)
            return ::testing::AssertionFailure() << "reference differs from the decoded picture";
        return ::testing::AssertionSuccess();
    }

    CFrameCoder encoder, decoder;
    std::vector<uint8_t> output, coded, picture;
    bool key = false;
    size_t pictureSize = 0;

private:
    int w_, h_;
    Preset preset_;
};

// Encoder presets by bandwidth class and preference (Channel aside).
constexpr Preset kClass1Balance{520, 260, 5.0f, 12, 7, 1};
constexpr Preset kClass2Rate{640, 320, 9.0f, 21, 7, 1};
constexpr Preset kClass3Rate{820, 410, 15.0f, 30, 14, 1};
constexpr Preset kDefaults{450, 250, 5.0f, 21, 7, 1};

// Coded length of a frame whose picture uses its whole budget: header,
// counts, words (the coefficient coder counts 12 bytes for its counts) and
// the six bytes after the words that a decoder never reads.
size_t FullLength(size_t budget) { return 1 + 6 + 4 * ((budget - 1 - 12) / 4) + 6; }

}  // namespace

TEST(FrameCoder, RoundTripsKeepEncoderAndDecoderInStep) {
    struct Case {
        CodecConfig config;
        int mode;
        bool version4;
        Preset preset;
        double floor;
        bool hold = false;
    };
    const Case cases[] = {
        {CodecConfig::Current, 1, true, kClass3Rate, 35.0},       {CodecConfig::Current, 0, true, kClass1Balance, 31.0},
        {CodecConfig::Current, 1, false, kClass2Rate, 33.5},      {CodecConfig::Older, 1, false, kClass2Rate, 33.5},
        {CodecConfig::Older, 0, false, kClass1Balance, 31.0},     {CodecConfig::Current, 1, true, kClass3Rate, 35.0, true},
        {CodecConfig::Older, 1, false, kClass1Balance, 31.0, true},
    };
    const int w = 160, h = 120;
    const MovingScene scene(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.config == CodecConfig::Older ? "older" : "current") << " mode "
                                        << c.mode << (c.version4 ? " v4" : "") << (c.hold ? " holding" : ""));
        ForceSearchLevel(c.mode == 1 ? 2 : -1);
        Codec codec(c.config, c.mode, w, h, c.preset, c.version4, c.hold);
        // A held frame's bytes go to the next coded one.
        const size_t deltaBound = (c.hold ? 3 : 2) * c.preset.diffSize;
        double psnr = 0;
        int coded = 0, keys = 0;
        for (int t = 0; t < 100; ++t) {
            const std::vector<uint8_t> frame = scene.Frame(t);
            const int32_t r = codec.Encode(frame);
            ASSERT_GE(r, 0) << t;
            if (r == kCodecSkipped)
                continue;
            ASSERT_LE(codec.coded.size(), (codec.key ? c.preset.keySize : deltaBound)) << t;
            ASSERT_EQ(codec.Decode(), kCodecOk) << t;
            ASSERT_EQ(codec.pictureSize, static_cast<size_t>(w) * h * 3);
            ASSERT_TRUE(codec.ReferencesAgree()) << t;
            psnr += LumaPsnr(frame, codec.picture, w, h);
            ++coded;
            keys += codec.key;
        }
        EXPECT_GE(coded, c.hold ? 34 : 90);
        EXPECT_LT(keys, 10);
        EXPECT_GE(psnr / coded, c.floor);
    }
    ForceSearchLevel(-1);
}

TEST(FrameCoder, FirstTwoFramesAreKeyFramesOfHalfTheKeyBudget) {
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        Codec codec(config, 1, 64, 48, kDefaults);
        for (int t = 0; t < 3; ++t) {
            ASSERT_EQ(codec.Encode(Noise(64, 48, 1 + t % 2 * 0)), kCodecOk);
            EXPECT_EQ(codec.key, t < 2);
            if (t < 2) {
                EXPECT_EQ(codec.coded.size(), FullLength(450 / 2)) << t;  // 217 bytes of picture at most
                EXPECT_EQ(codec.coded[0], 0x00);
            }
        }
    }
}

TEST(FrameCoder, SceneChangeSkipsToSaveForAKeyFrame) {
    // KeySize 450, DiffSize 250: a lasting new scene is skipped three times
    // (budget 500, 750, 1000 stays below the cap of 900... until it reaches
    // it) and then coded as a key frame of budget 900; a frame that matches
    // the old scene again is a delta frame with the accumulated 1000.
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (int mode : {0, 1})
            for (bool version4 : {false, true}) {
                SCOPED_TRACE(testing::Message() << (config == CodecConfig::Older ? "older" : "current") << " mode "
                                                << mode << (version4 ? " version 4" : ""));
                for (bool back : {false, true}) {
                    Codec codec(config, mode, 64, 48, kDefaults, version4);
                    const std::vector<uint8_t> a = Noise(64, 48, 1), b = Noise(64, 48, 2);
                    std::vector<uint8_t> again = a, nearB = b;
                    std::mt19937 rng(3);
                    for (auto* frame : {&again, &nearB})
                        for (auto& v : *frame)
                            v = static_cast<uint8_t>(std::clamp<int>(v + static_cast<int>(rng() % 5) - 2, 0, 255));
                    for (int t = 0; t < 3; ++t)
                        ASSERT_EQ(codec.Encode(a), kCodecOk);
                    for (int t = 0; t < 3; ++t) {
                        ASSERT_EQ(codec.Encode(b), kCodecSkipped) << t;
                        EXPECT_TRUE(codec.coded.empty());
                    }
                    if (back) {
                        ASSERT_EQ(codec.Encode(again), kCodecOk);
                        EXPECT_FALSE(codec.key);
                        EXPECT_GT(codec.coded.size(), FullLength(250));
                        EXPECT_LE(codec.coded.size(), 1000u);
                        EXPECT_EQ(codec.encoder.Budget(), 250u);
                        continue;
                    }
                    ASSERT_EQ(codec.Encode(b), kCodecOk);
                    EXPECT_TRUE(codec.key);
                    EXPECT_EQ(codec.coded.size(), FullLength(900));
                    EXPECT_EQ(codec.encoder.Budget(), 250u);
                    // The key frame and the delta after it are those of a coder
                    // that saw no scene change and was asked for a key frame of
                    // the same budget (the scene test's conversion is kept).
                    Preset keys900 = kDefaults;
                    keys900.keySize = 900;
                    Codec asked(config, mode, 64, 48, keys900, version4);
                    ASSERT_EQ(asked.Encode(a), kCodecOk);
                    ASSERT_EQ(asked.Encode(a), kCodecOk);
                    asked.encoder.RequestKeyFrame();
                    ASSERT_EQ(asked.Encode(b), kCodecOk);
                    EXPECT_EQ(asked.coded, codec.coded);
                    ASSERT_EQ(codec.Encode(nearB), kCodecOk);
                    ASSERT_EQ(asked.Encode(nearB), kCodecOk);
                    EXPECT_FALSE(codec.key);
                    EXPECT_EQ(asked.coded, codec.coded);
                }
            }
}

TEST(FrameCoder, RmsThresholdIs23CurrentAnd32Older) {
    // Flat gray frames: luma bytes 99 and 99 + (next - 100), so MAD = RMS.
    struct Case {
        CodecConfig config;
        uint8_t next;
        bool skipped;
    };
    const Case cases[] = {{CodecConfig::Current, 122, false}, {CodecConfig::Current, 123, true},
                          {CodecConfig::Older, 131, false},   {CodecConfig::Older, 132, true}};
    for (const Case& c : cases) {
        Codec codec(c.config, 0, 32, 32, {450, 250, 5.0f, 255, 65535, 1});
        codec.Encode(Gray(32, 32, 100));
        codec.Encode(Gray(32, 32, 100));
        EXPECT_EQ(codec.Encode(Gray(32, 32, c.next)), c.skipped ? kCodecSkipped : kCodecOk) << int(c.next);
    }
}

TEST(FrameCoder, SceneChangesWhenTheMeanDifferenceReachesTheSadThreshold) {
    // Flat gray frames: MAD = RMS = the step, so |RMS - MAD| = 0, and the RMS
    // stays below its threshold. With SAD 10 and Fluctuation 0 a step of 10
    // is a scene change (the frame is skipped) and 9 is not (a delta); with
    // Fluctuation 1 a step of 10 is not either.
    struct Case {
        uint32_t sad, fluctuation;
        uint8_t step;
        bool skipped;
    };
    const Case cases[] = {{10, 0, 10, true}, {10, 0, 9, false}, {10, 1, 10, false}};
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (const Case& c : cases) {
            Codec codec(config, 1, 32, 32, {450, 250, 5.0f, c.sad, c.fluctuation, 1});
            codec.Encode(Gray(32, 32, 100));
            codec.Encode(Gray(32, 32, 100));
            EXPECT_EQ(codec.Encode(Gray(32, 32, static_cast<uint8_t>(100 + c.step))),
                      c.skipped ? kCodecSkipped : kCodecOk)
                << "SAD " << c.sad << " fluctuation " << c.fluctuation << " step " << int(c.step);
        }
}

TEST(FrameCoder, SceneChangeCapIsDiffSizePlus16000BelowTwiceKeySize) {
    // A lasting new scene is skipped while the budget, growing by DiffSize, is
    // below min(2 x KeySize, DiffSize + 16000). DiffSize 4000: the budget
    // reaches the cap of 20000 exactly after four skips; DiffSize 5333: it is
    // 21332 after three, one short of 21333, so a fourth follows.
    struct Case {
        uint32_t keySize, diffSize;
        int skips;
    };
    const Case cases[] = {{10001, 4000, 4}, {10667, 5333, 4}};
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (config == CodecConfig::Older ? "older" : "current") << " DiffSize "
                                            << c.diffSize);
            Codec codec(config, 1, 32, 32, {c.keySize, c.diffSize, 5.0f, 21, 7, 1});
            const std::vector<uint8_t> a = Noise(32, 32, 1), b = Noise(32, 32, 2);
            ASSERT_EQ(codec.Encode(a), kCodecOk);
            ASSERT_EQ(codec.Encode(a), kCodecOk);
            int skips = 0;
            while (skips < 10 && codec.Encode(b) == kCodecSkipped)
                ++skips;
            EXPECT_EQ(skips, c.skips);
            EXPECT_TRUE(codec.key);
        }
}

TEST(FrameCoder, MotionResidualGetsAtLeast250Bytes) {
    // DiffSize 100 leaves nothing for the residual once the vectors are
    // written; the residual is coded within 250 bytes all the same: its
    // counts, (250 - 12) / 4 = 59 words and the six bytes after them.
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        Codec codec(config, 1, 64, 48, {450, 100, 5.0f, 21, 7, 1}, config == CodecConfig::Current);
        const std::vector<uint8_t> a = Noise(64, 48, 1);
        ASSERT_EQ(codec.Encode(a), kCodecOk);
        ASSERT_EQ(codec.Encode(a), kCodecOk);
        ASSERT_EQ(codec.Encode(Jittered(a, 3)), kCodecOk);
        ASSERT_FALSE(codec.key);
        const uint8_t* block = codec.coded.data() + 1;
        const size_t bits = block[0] | block[1] << 8 | block[2] << 16 | static_cast<size_t>(block[3]) << 24;
        const size_t vectors = 4 + (bits + 8) / 8;
        EXPECT_EQ(codec.coded.size(), 1 + vectors + 6 + 4 * ((250 - 12) / 4) + 6)
            << (config == CodecConfig::Older ? "older" : "current");
        ASSERT_EQ(codec.Decode(), kCodecOk);
    }
}

TEST(FrameCoder, OlderConfigurationSearchesAtThePlainLevel) {
    // Block 1 of a 24 x 16 gray picture: a bar of four pixels moves one pixel
    // to the right and the block's first pixel brightens by 100. The vector
    // (-1, 0) costs 100 against the zero vector's 580, but the plain level
    // gives every candidate up after its first group of four pixels, which
    // holds that pixel; the exact levels find it. With the level forced to 4
    // the current configuration takes (-1, 0), the older one keeps (0, 0).
    const int w = 24, h = 16;
    std::vector<uint8_t> previous(static_cast<size_t>(w) * h, 100), current = previous;
    for (int y = 2; y < 6; ++y) {
        previous[static_cast<size_t>(y) * w + 11] = 160;
        current[static_cast<size_t>(y) * w + 12] = 160;
    }
    current[8] = 200;
    ForceSearchLevel(4);
    const struct {
        CodecConfig config;
        int8_t dx;
    } cases[] = {{CodecConfig::Current, -1}, {CodecConfig::Older, 0}};
    for (const auto& c : cases) {
        Codec codec(c.config, 1, w, h, kDefaults);
        ASSERT_EQ(codec.Encode(GrayWithLuma(w, h, previous)), kCodecOk);
        ASSERT_EQ(codec.Encode(GrayWithLuma(w, h, previous)), kCodecOk);
        ASSERT_EQ(codec.Encode(GrayWithLuma(w, h, current)), kCodecOk);
        ASSERT_FALSE(codec.key);
        CMotionUnit vectors(w, h, 0, c.config);
        vectors.DecodeVectors(codec.coded.data() + 1, codec.coded.size() - 1);
        EXPECT_EQ(vectors.Block(1).dx, c.dx) << (c.config == CodecConfig::Older ? "older" : "current");
        EXPECT_EQ(vectors.Block(1).dy, 0) << (c.config == CodecConfig::Older ? "older" : "current");
    }
    ForceSearchLevel(-1);
}

TEST(FrameCoder, KeyFramesPerSecondAndBlockHeader) {
    Codec allKeys(CodecConfig::Current, 1, 32, 32, {450, 250, 5.0f, 21, 7, 5});
    for (int t = 0; t < 5; ++t) {
        ASSERT_EQ(allKeys.Encode(Gray(32, 32, static_cast<uint8_t>(100 + t))), kCodecOk);
        EXPECT_TRUE(allKeys.key);
        EXPECT_EQ(allKeys.coded[0], 0x00);
    }
    for (int block : {8, 16}) {
        Codec codec(CodecConfig::Older, 0, 32, 32, kDefaults);
        FrameCoderSettings settings;
        settings.block = block;
        settings.holdFrames = false;
        codec.encoder.SetSettings(settings);
        for (int t = 0; t < 3; ++t)
            codec.Encode(Gray(32, 32, static_cast<uint8_t>(100 + 4 * t)));
        EXPECT_FALSE(codec.key);
        EXPECT_EQ(codec.coded[0], block == 16 ? 0x11 : 0x01);
        EXPECT_EQ(codec.Decode(), kCodecOk);
    }
}

TEST(FrameCoder, UnalignedSizesAreAlignedAndTheOutputFilled) {
    struct Case {
        CodecConfig config;
        int mode, w, h, alignedW, alignedH;
    };
    const Case cases[] = {{CodecConfig::Current, 1, 162, 120, 160, 120},
                          {CodecConfig::Current, 0, 162, 122, 160, 120},
                          {CodecConfig::Older, 1, 90, 70, 88, 64},
                          {CodecConfig::Older, 0, 90, 70, 90, 70},
                          {CodecConfig::Older, 0, 161, 121, 161, 121}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.mode);
        const MovingScene scene(c.w, c.h);
        Codec codec(c.config, c.mode, c.w, c.h, kClass2Rate);
        for (int t = 0; t < 4; ++t) {
            ASSERT_EQ(codec.Encode(scene.Frame(t)), kCodecOk);
            ASSERT_EQ(codec.Decode(), kCodecOk);
            ASSERT_TRUE(codec.ReferencesAgree());
        }
        EXPECT_EQ(codec.encoder.Width(), c.alignedW);
        EXPECT_EQ(codec.encoder.Height(), c.alignedH);
        EXPECT_EQ(codec.pictureSize, static_cast<size_t>(c.w) * c.h * 3);
        const size_t stride = Stride(c.w);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int sx = std::min(x, c.alignedW - 1), sy = std::min(y, c.alignedH - 1);
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(codec.picture[stride * y + 3 * x + k], codec.picture[stride * sy + 3 * sx + k])
                        << x << "," << y;
            }
    }
}

TEST(FrameCoder, DecoderWaitsForTheFirstKeyFrame) {
    const MovingScene scene(48, 32);
    Codec codec(CodecConfig::Older, 1, 48, 32, kClass2Rate);
    std::vector<std::vector<uint8_t>> frames;
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(codec.Encode(scene.Frame(t)), kCodecOk);
        frames.push_back(codec.coded);
    }
    Codec late(CodecConfig::Older, 1, 48, 32, kClass2Rate);
    late.coded = frames[3];  // a delta frame
    late.picture.assign(late.picture.size(), 0xAB);
    EXPECT_EQ(late.Decode(), kCodecOk);
    EXPECT_EQ(late.pictureSize, 0u);
    EXPECT_EQ(late.picture[0], 0xAB);
    late.coded = frames[0];
    EXPECT_EQ(late.Decode(), kCodecOk);
    EXPECT_EQ(late.pictureSize, 48u * 32 * 3);
}

TEST(FrameCoder, CodecModeChangeTakesEffectAtTheNextKeyFrame) {
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        const MovingScene scene(64, 48);
        Codec codec(config, 1, 64, 48, kClass2Rate, config == CodecConfig::Current);
        int t = 0;
        auto step = [&](bool expectKey) {
            ASSERT_EQ(codec.Encode(scene.Frame(t++)), kCodecOk);
            EXPECT_EQ(codec.key, expectKey) << t;
            ASSERT_EQ(codec.Decode(), kCodecOk);
            ASSERT_TRUE(codec.ReferencesAgree()) << t;
        };
        for (int i = 0; i < 5; ++i)
            step(i < 2);
        // The decoder hears of mode 0 before the last mode 1 delta arrives.
        ASSERT_EQ(codec.Encode(scene.Frame(t++)), kCodecOk);
        EXPECT_FALSE(codec.key);
        codec.decoder.SetCodecMode(0);
        ASSERT_EQ(codec.Decode(), kCodecOk);
        ASSERT_TRUE(codec.ReferencesAgree());
        EXPECT_EQ(codec.decoder.CodecMode(), 1);
        codec.encoder.SetCodecMode(0);
        step(true);
        EXPECT_EQ(codec.decoder.CodecMode(), 0);
        for (int i = 0; i < 4; ++i)
            step(false);
        codec.encoder.SetCodecMode(1);
        codec.decoder.SetCodecMode(1);
        step(true);
        for (int i = 0; i < 4; ++i)
            step(false);
        EXPECT_EQ(codec.decoder.CodecMode(), 1);
    }
}

TEST(FrameCoder, PicturesTooSmallForTheModeAreRefused) {
    struct Case {
        int mode, w, h;
        int32_t result;
    };
    const Case cases[] = {{1, 8, 8, kCodecBadPictureSize},  {1, 15, 20, kCodecBadPictureSize},
                          {1, 16, 16, kCodecOk},            {0, 8, 8, kCodecOk},
                          {0, 3, 40, kCodecBadPictureSize}, {0, 4096, 16, kCodecBadPictureSize}};
    for (const Case& c : cases) {
        CFrameCoder coder(CodecConfig::Older);
        coder.SetCodecMode(c.mode);
        float rate = 5;
        EXPECT_EQ(coder.Configure(c.w, c.h, kPictureRgb24, 0, 450, 250, &rate, true), c.result)
            << c.mode << " " << c.w << "x" << c.h;
    }
}

TEST(FrameCoder, BudgetsAndBuffersAreBounded) {
    // A key budget beyond the reference store still gives a frame that fits it.
    Codec large(CodecConfig::Current, 0, 160, 120, {100000, 0, 5.0f, 21, 7, 1});
    ASSERT_EQ(large.Encode(Noise(160, 120, 1)), kCodecOk);
    EXPECT_EQ(large.coded.size(), 1 + 6 + 4 * ((kReferenceStoreBytes - 7 - 12) / 4) + 6);
    // DiffSize 0 still gives decodable delta frames that agree on both sides,
    // or none once a delta would change nothing.
    int deltas = 0;
    for (int t = 0; t < 4; ++t) {
        std::vector<uint8_t> frame = Noise(160, 120, 1);
        for (auto& v : frame)
            v = static_cast<uint8_t>(std::min(v + 3 * t, 255));
        const int32_t r = large.Encode(frame);
        ASSERT_TRUE(r == kCodecOk || (r == kCodecSkipped && t > 0)) << r;
        if (r == kCodecSkipped)
            continue;
        ASSERT_EQ(large.Decode(), kCodecOk);
        ASSERT_TRUE(large.ReferencesAgree());
        if (!large.key) {
            ++deltas;
            EXPECT_LE(large.coded.size(), 1 + 16u + 6);
        }
    }
    EXPECT_GE(deltas, 1);

    // Output and input that are too small are refused, not overrun.
    CFrameCoder coder(CodecConfig::Current);
    float rate = 5;
    ASSERT_EQ(coder.Configure(32, 32, kPictureRgb24, 0, 450, 250, &rate, true), kCodecOk);
    const std::vector<uint8_t> frame = Noise(32, 32, 2);
    std::vector<uint8_t> small(12);
    bool key = false;
    size_t length = 0;
    EXPECT_EQ(coder.EncodeFrame(frame.data(), frame.size(), small.data(), small.size(), &key, &length),
              kCodecBadArgument);
    std::vector<uint8_t> out(1000);
    EXPECT_EQ(coder.EncodeFrame(frame.data(), frame.size() - 1, out.data(), out.size(), &key, &length),
              kCodecBadArgument);
    std::vector<uint8_t> tight(100);
    EXPECT_EQ(coder.EncodeFrame(frame.data(), frame.size(), tight.data(), tight.size(), &key, &length), kCodecOk);
    EXPECT_LE(length, tight.size());
}

TEST(FrameCoder, OlderConfigureKeepsBudgetsUntilARebuild) {
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        CFrameCoder coder(config);
        float rate = 5;
        coder.Configure(32, 32, kPictureRgb24, 0, 450, 250, &rate, true);
        coder.Configure(32, 32, kPictureRgb24, 0, 900, 500, &rate, true);
        EXPECT_EQ(coder.KeySize(), config == CodecConfig::Older ? 450u : 900u);
        coder.Configure(40, 32, kPictureRgb24, 0, 900, 500, &rate, true);
        EXPECT_EQ(coder.KeySize(), 900u);
        EXPECT_EQ(coder.DiffSize(), 500u);
    }
}

TEST(FrameCoder, WaveletDeltaThatChangesNothingIsNotSent) {
    // A still scene: once the reference holds it, a mode 0 delta would decode
    // to nothing; it is skipped, and the next change is coded as a delta.
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        Codec codec(config, 0, 64, 48, kDefaults);
        const std::vector<uint8_t> still = Gray(64, 48, 90);
        int skipped = 0;
        for (int t = 0; t < 6; ++t) {
            const int32_t r = codec.Encode(still);
            ASSERT_TRUE(r == kCodecOk || r == kCodecSkipped);
            if (r == kCodecOk) {
                ASSERT_EQ(codec.Decode(), kCodecOk);
                ASSERT_TRUE(codec.ReferencesAgree());
            } else {
                ++skipped;
                EXPECT_TRUE(codec.coded.empty());
            }
        }
        EXPECT_GE(skipped, 3);
        EXPECT_EQ(codec.encoder.Budget(), 250u);
        ASSERT_EQ(codec.Encode(Gray(64, 48, 100)), kCodecOk);
        EXPECT_FALSE(codec.key);
        ASSERT_EQ(codec.Decode(), kCodecOk);
        EXPECT_TRUE(codec.ReferencesAgree());
    }
}

TEST(FrameCoder, FramesThePictureShownMatchesAreHeldBack) {
    // Noise coded far below its needs, then shown again: the picture shown is
    // as close to it as a coded delta would leave it, so two frames in a row
    // are held back and the third is coded with their bytes. Mode 0 holds
    // such frames only below 0.11 bits per pixel (250 bytes: 160 x 120, not
    // 64 x 48), but holds them at any budget in its start-up build (the
    // first 20 frames of a still scene, the same pattern up to the cap of
    // 900); without holding every frame is coded.
    struct Case {
        int mode, w, h;
        bool holds;
    };
    const Case cases[] = {{1, 64, 48, true}, {0, 160, 120, true}, {0, 64, 48, true}};
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (const Case& c : cases)
            for (bool hold : {true, false}) {
                SCOPED_TRACE(testing::Message() << (config == CodecConfig::Older ? "older" : "current") << " mode "
                                                << c.mode << " " << c.w << "x" << c.h << (hold ? " holding" : ""));
                Codec codec(config, c.mode, c.w, c.h, kDefaults, config == CodecConfig::Current, hold);
                const bool holds = hold && c.holds;
                const std::vector<uint8_t> a = Noise(c.w, c.h, 1);
                for (int t = 0; t < 2; ++t) {
                    ASSERT_EQ(codec.Encode(a), kCodecOk);
                    ASSERT_EQ(codec.Decode(), kCodecOk);
                }
                for (int t = 0; t < 9; ++t) {
                    const int32_t r = codec.Encode(a);
                    if (holds && t % 3 < 2) {
                        ASSERT_EQ(r, kCodecSkipped) << t;
                        EXPECT_TRUE(codec.coded.empty());
                        EXPECT_EQ(codec.encoder.Budget(), 250u * (2 + t % 3)) << t;
                        continue;
                    }
                    ASSERT_EQ(r, kCodecOk) << t;
                    EXPECT_FALSE(codec.key);
                    // Mode 1: the residual takes the budget less the vectors,
                    // at least 250 bytes.
                    const size_t budget = holds ? 750 : 250, vectors = c.mode == 1 ? 40 : 0;
                    EXPECT_GE(codec.coded.size(), FullLength(budget) - vectors) << t;
                    EXPECT_LE(codec.coded.size(), budget + (holds ? 0 : vectors)) << t;
                    EXPECT_EQ(codec.encoder.Budget(), 250u);
                    ASSERT_EQ(codec.Decode(), kCodecOk);
                    ASSERT_TRUE(codec.ReferencesAgree()) << t;
                }
            }
}

TEST(FrameCoder, WaveletModeBuildsTheBackgroundInHeldFramesAtTheStart) {
    // Mode 0 at 64 x 48 (above the budget that holds frames otherwise): over
    // the first 20 frames, while at most 3 % of the luma moves by more than
    // 4, frames are held until the budget reaches the scene-change cap
    // (min(2 x 450, 250 + 16000) = 900): hold, hold, code with 750 bytes.
    // Then, or with more moving, every frame is coded with 250 bytes.
    auto frame = [](int t, int side) {
        std::vector<uint8_t> f = Noise(64, 48, 1);
        for (int y = 8; y < 8 + side; ++y)  // a brighter square moving by 4 pixels a frame
            for (int x = 0; x < 3 * side; ++x) {
                uint8_t& v = f[Stride(64) * y + 3 * 4 * (t % 8) + x];
                v = static_cast<uint8_t>(std::min(v + 40, 255));
            }
        return f;
    };
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (int side : {6, 20}) {  // 48 and 160 pixels change a frame: 1.6 % and 5.2 % of 3072
            SCOPED_TRACE(testing::Message() << (config == CodecConfig::Older ? "older" : "current") << " side " << side);
            const bool builds = side == 6;
            Codec codec(config, 0, 64, 48, kDefaults, false, true);
            for (int t = 0; t < 2; ++t) {
                ASSERT_EQ(codec.Encode(frame(t, side)), kCodecOk);
                ASSERT_EQ(codec.Decode(), kCodecOk);
            }
            for (int t = 2; t < 30; ++t) {
                const int32_t r = codec.Encode(frame(t, side));
                if (builds && t < 20 && t % 3 != 1) {
                    ASSERT_EQ(r, kCodecSkipped) << t;
                    EXPECT_EQ(codec.encoder.Budget(), t % 3 == 2 ? 500u : 750u) << t;
                    continue;
                }
                ASSERT_EQ(r, kCodecOk) << t;
                const size_t budget = builds && t < 20 ? 750 : 250;
                EXPECT_GE(codec.coded.size(), FullLength(budget)) << t;
                EXPECT_LE(codec.coded.size(), budget) << t;
                ASSERT_EQ(codec.Decode(), kCodecOk);
                ASSERT_TRUE(codec.ReferencesAgree()) << t;
            }
        }
}

TEST(FrameCoder, MotionModeSendsAKeyFrameWhenTheReconstructionDrifts) {
    // A detailed picture panning by a pixel a frame at a small budget (no
    // scene change): the reconstruction error grows between key frames, and
    // key frames follow without a request; both sides stay in step.
    auto frame = [](int t) {
        std::vector<uint8_t> f(Stride(64) * 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const double u = x + t;
                const double v = 128 + 40 * std::sin(0.2 * u) * std::cos(0.15 * y) + 12 * std::sin(1.3 * u + 0.9 * y);
                uint8_t* p = &f[Stride(64) * y + 3 * x];
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(255 - v);
                p[2] = static_cast<uint8_t>(v / 2 + 40);
            }
        return f;
    };
    // (The older configuration's lifting rounding drifts faster on this
    // picture; both configurations share the rule.)
    for (CodecConfig config : {CodecConfig::Older}) {
        Codec codec(config, 1, 64, 48, {400, 100, 5.0f, 200, 200, 1});
        int keys = 0;
        for (int t = 0; t < 80; ++t) {
            ASSERT_EQ(codec.Encode(frame(t)), kCodecOk) << t;
            keys += codec.key;
            ASSERT_EQ(codec.Decode(), kCodecOk);
            ASSERT_TRUE(codec.ReferencesAgree()) << t;
        }
        EXPECT_GT(keys, 2) << (config == CodecConfig::Older ? "older" : "current");
    }
}

// 150 frames of `frame(t)` coded in motion mode and decoded: the largest
// periodic error of a picture shown (PeriodicError with n and fromX) and the
// key frames sent.
struct LatticeRun {
    double largest = 0;
    int keys = 0;
};

template <typename Frame>
LatticeRun RunForLattice(CodecConfig config, int w, int h, const Frame& frame, int n, int fromX) {
    Codec codec(config, 1, w, h, kDefaults, config == CodecConfig::Current);
    LatticeRun run;
    for (int t = 0; t < 150; ++t) {
        const std::vector<uint8_t> f = frame(t);
        EXPECT_EQ(codec.Encode(f), kCodecOk) << t;
        run.keys += codec.key;
        EXPECT_EQ(codec.Decode(), kCodecOk) << t;
        EXPECT_TRUE(codec.ReferencesAgree()) << t;
        if (::testing::Test::HasFailure())
            break;
        run.largest = std::max(run.largest, PeriodicError(f, codec.picture, w, h, n, fromX));
    }
    return run;
}

TEST(FrameCoder, MotionModeKeepsALatticeOffFlatPictures) {
    // A still grey texture under a colour that changes slowly: each delta
    // codes the change, and the integer lifting of each decoded residual
    // rounds odd positions down on the levels the residual does not reach,
    // the same pattern every frame. The luma error, mostly the texture's,
    // hardly grows; a key frame follows before the pattern's periodic error
    // passes 3 levels (without the lattice test it reaches 13 to 16).
    const int w = 128, h = 96;
    std::vector<int> texture(static_cast<size_t>(w) * h);
    std::mt19937 rng(5);
    for (int& v : texture)
        v = static_cast<int>(rng() % 41) - 20;
    auto frame = [&](int t) {
        std::vector<uint8_t> f(Stride(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int n = texture[static_cast<size_t>(y) * w + x];  // still grey texture
                const double tint = 16 * std::sin(x / 40.0 + y / 50.0 + t / 12.0);  // a slow change of colour
                uint8_t* p = &f[Stride(w) * y + 3 * x];
                p[0] = static_cast<uint8_t>(std::lround(110 + n - tint));
                p[1] = static_cast<uint8_t>(120 + n);
                p[2] = static_cast<uint8_t>(std::lround(130 + n + tint));
            }
        return f;
    };
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        SCOPED_TRACE(config == CodecConfig::Older ? "older" : "current");
        const LatticeRun run = RunForLattice(config, w, h, frame, 8, 0);
        EXPECT_LT(run.largest, 3.5);
        EXPECT_LE(run.keys, 15);
    }
}

TEST(FrameCoder, MotionModeKeepsALatticeOffLargeFlatAreas) {
    // A textured strip pans at the left; the rest is a smooth gradient whose
    // colour changes slowly. Over the flat part the residuals reach only the
    // coarse levels and a lattice grows on the 16-pixel grid, where nothing
    // hides it, while the picture's lattice as a whole stays under the limit
    // for textured scenes. A key frame follows before the flat part's passes
    // 2.5 levels.
    const int w = 176, h = 144, strip = 48;
    std::vector<int> texture(static_cast<size_t>(w + 200) * h);
    std::mt19937 rng(7);
    for (int& v : texture)
        v = static_cast<int>(rng() % 61) - 30;
    auto frame = [&](int t) {
        std::vector<uint8_t> f(Stride(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &f[Stride(w) * y + 3 * x];
                if (x < strip) {
                    const int n = texture[static_cast<size_t>(y) * (w + 200) + x + t];
                    p[0] = static_cast<uint8_t>(120 + n);
                    p[1] = static_cast<uint8_t>(110 + n);
                    p[2] = static_cast<uint8_t>(100 + n);
                    continue;
                }
                const double base = 90 + (x - strip) / 6.0 + y / 8.0;
                const double tint = 12 * std::sin(t / 15.0);
                p[0] = static_cast<uint8_t>(std::lround(base + 40 + tint));
                p[1] = static_cast<uint8_t>(std::lround(base));
                p[2] = static_cast<uint8_t>(std::lround(base + 60 - tint));
            }
        return f;
    };
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        SCOPED_TRACE(config == CodecConfig::Older ? "older" : "current");
        const LatticeRun run = RunForLattice(config, w, h, frame, 16, strip);
        EXPECT_LT(run.largest, 2.5);  // without the flat blocks' watch: 3.0 to 3.1
        EXPECT_LE(run.keys, 20);
    }
}

TEST(FrameCoder, WaveletModeSendsAKeyFrameWhenADeltaLeavesAGhost) {
    // A dark square with a light centre stands on a textured background,
    // then moves 6 pixels a frame. A wavelet delta of 250 bytes removes the
    // old position only in part; the frame is coded as a key frame instead,
    // and the one after it is held (its bytes pay for the key frame's). No
    // picture decoded keeps the square where it stood before.
    const int w = 128, h = 96, side = 24;
    std::vector<uint8_t> background(Stride(w) * h);
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            background[Stride(w) * y + x] = static_cast<uint8_t>(90 + x / 6 + y / 2 + rng() % 3);
    auto frame = [&](int x0) {
        std::vector<uint8_t> f = background;
        for (int y = 36; y < 36 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) {
                const bool centre = x >= x0 + 8 && x < x0 + 16 && y >= 44 && y < 52;
                for (int k = 0; k < 3; ++k)
                    f[Stride(w) * y + 3 * x + k] = centre ? 235 : 20;
            }
        return f;
    };
    // Mean luma error where the square stood in the last picture sent, but
    // stands no more.
    auto ghost = [&](const std::vector<uint8_t>& picture, int before, int now) {
        double sum = 0;
        int n = 0;
        for (int y = 36; y < 36 + side; ++y)
            for (int x = before; x < before + side; ++x) {
                if (x >= now)
                    continue;
                const size_t at = Stride(w) * y + 3 * x;
                sum += std::abs(int{picture[at + 1]} - int{background[at + 1]});
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        SCOPED_TRACE(config == CodecConfig::Older ? "older" : "current");
        Codec codec(config, 0, w, h, kDefaults, false, true);
        int shown = 20;  // where the square stands in the picture shown
        size_t bytes = 0;
        bool held = false;  // the last frame was held after a key frame in place of a delta
        for (int t = 0; t < 40; ++t) {
            const int x0 = t < 20 ? 20 : 20 + 6 * (t - 19);
            const int32_t r = codec.Encode(frame(x0));
            ASSERT_GE(r, 0) << t;
            if (t > 20)  // (frame 20 still takes the start-up build's bytes)
                bytes += codec.coded.size();
            if (r == kCodecSkipped) {
                held = false;
                continue;
            }
            EXPECT_FALSE(held) << t;
            // (The current configuration's scene test sees a change in each
            // step of 6 pixels: skips, then a key frame of the scene-change
            // cap, 900 bytes. The older one's codes a delta or, where that
            // leaves the square behind, a key frame of 450 bytes.)
            held = codec.key && codec.coded.size() <= kDefaults.keySize && t >= 20;
            ASSERT_EQ(codec.Decode(), kCodecOk);
            ASSERT_TRUE(codec.ReferencesAgree()) << t;
            EXPECT_LT(ghost(codec.picture, shown, x0), 4.0) << t;
            shown = x0;
        }
        EXPECT_LE(bytes, 19 * size_t{kDefaults.diffSize});
    }
}

TEST(FrameCoder, WaveletModeSendsKeyFramesAgainstGhostsWhereTheyPay) {
    // A textured square on a noisy background, still for 20 frames, then
    // moving a few pixels a frame. Where the deltas remove the old position
    // themselves (the larger budgets), no key frame is sent in place of one:
    // key frames and the frames held after them would show the square less
    // well and in jumps. Where a ghost builds up over several deltas (a
    // noisier background, smaller budgets), key frames remove it: no two
    // frames in a row show the square where it stood before.
    struct Case {
        int w, h, side, step;
        uint32_t keySize, diffSize;
        int noise;
        bool deltasFollow;
    };
    for (const Case& c : {Case{128, 96, 24, 3, 1300, 650, 3, true}, Case{160, 120, 40, 2, 900, 450, 16, false}}) {
        SCOPED_TRACE(c.deltasFollow ? "deltas follow" : "ghost builds up");
        std::vector<uint8_t> background(Stride(c.w) * c.h);
        std::mt19937 rng(3);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < 3 * c.w; ++x)
                background[Stride(c.w) * y + x] = static_cast<uint8_t>(90 + x / 6 + y / 2 + rng() % c.noise);
        const int top = c.h / 2 - c.side / 2;
        auto frame = [&](int x0) {
            std::vector<uint8_t> f = background;
            for (int y = top; y < top + c.side; ++y)
                for (int x = x0; x < x0 + c.side; ++x) {
                    const bool centre = x >= x0 + c.side / 3 && x < x0 + 2 * c.side / 3 && y >= top + c.side / 3 &&
                                        y < top + 2 * c.side / 3;
                    for (int k = 0; k < 3; ++k)
                        f[Stride(c.w) * y + 3 * x + k] =
                            static_cast<uint8_t>(centre ? 235 : 20 + ((x - x0) * 7 + y * 13) % 40);
                }
            return f;
        };
        // Mean green error against the background over the six steps the
        // square took last, which it no longer covers.
        auto ghost = [&](const std::vector<uint8_t>& picture, int x0) {
            double sum = 0;
            int n = 0;
            for (int y = top; y < top + c.side; ++y)
                for (int x = std::max(0, x0 - 6 * c.step); x < x0; ++x, ++n)
                    sum += std::abs(int{picture[Stride(c.w) * y + 3 * x + 1]} - int{background[Stride(c.w) * y + 3 * x + 1]});
            return n ? sum / n : 0.0;
        };
        for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
            SCOPED_TRACE(config == CodecConfig::Older ? "older" : "current");
            Codec codec(config, 0, c.w, c.h, Preset{c.keySize, c.diffSize, 5.0f, 21, 7, 1}, false, true);
            int keys = 0, run = 0, longest = 0;
            for (int t = 0; t < 40; ++t) {
                const int x0 = t < 20 ? 10 : 10 + c.step * (t - 19);
                const int32_t r = codec.Encode(frame(x0));
                ASSERT_GE(r, 0) << t;
                if (r == kCodecOk) {
                    ASSERT_EQ(codec.Decode(), kCodecOk);
                    ASSERT_TRUE(codec.ReferencesAgree()) << t;
                    keys += codec.key && t >= 2;
                }
                run = t > 20 && ghost(codec.picture, x0) > 6.0 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (c.deltasFollow) {
                EXPECT_EQ(keys, 0);
                EXPECT_EQ(longest, 0);
            } else {
                EXPECT_LE(longest, 2);
            }
        }
    }
}

TEST(ImageCoder, SumOfDecodedPicturesInvertsLikeAnyPlanes) {
    // Wavelet-difference references built by key and delta pictures (one
    // damped): the inverse that skips the rows nothing was added to equals
    // the one that reads every row, over a picture holding other samples.
    std::mt19937 rng(7);
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (auto [w, h] : {std::pair{64, 48}, {35, 29}}) {
            CImageCoder coder(w, h, config);
            const size_t pixels = static_cast<size_t>(w) * h;
            std::vector<int16_t> reference[3], scanned[3], skipped[3];
            int16_t* sums[3];
            int16_t *a[3], *b[3];
            for (int c = 0; c < 3; ++c) {
                reference[c].assign(pixels, 0);
                scanned[c].assign(pixels, 0);
                skipped[c].assign(pixels, 0);
                sums[c] = reference[c].data();
                a[c] = scanned[c].data();
                b[c] = skipped[c].data();
            }
            for (int t = 0; t < 6; ++t) {
                std::vector<uint8_t> frame(pixels * 3), coded(8192);
                for (size_t i = 0; i < frame.size(); ++i)
                    frame[i] = static_cast<uint8_t>((i / 3 % w) * 3 + (i / 3 / w) * 2 + t * 9 + rng() % 8);
                const int16_t* const planes[3] = {sums[0], sums[1], sums[2]};
                const int n = coder.EncodeImage(frame.data(), coded.data(), coded.size() - 6, 120 + 60 * t,
                                                t == 0 ? nullptr : planes);
                ASSERT_GT(n, 0);
                std::fill_n(coded.begin() + n, 6, uint8_t{0});
                ASSERT_TRUE(coder.DecodeCoefficients(coded.data(), static_cast<size_t>(n) + 6));
                if (t == 3) {
                    const int flags[3] = {0, 1, 1};
                    DampChroma(sums, coder.PlaneWidths(), coder.PlaneHeights(), flags);
                }
                coder.AddCoefficients(sums, t == 0);
                for (int c = 0; c < 3; ++c)
                    for (size_t i = 0; i < pixels; ++i)
                        skipped[c][i] = static_cast<int16_t>(rng());
                coder.Inverse(planes, a, w);
                coder.InverseSum(planes, b, w);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(skipped[c], scanned[c]) << w << "x" << h << " picture " << t << " plane " << c;
            }
        }
}

TEST(ImageCoder, PreparedCoefficientsStayWithinPlusMinus32767) {
    // The transform less the reference (as DampChroma leaves it, when damped),
    // in full integers limited to +-32767, and the luma sum of squares;
    // without a reference a coefficient of -32768 (the low band of a plane
    // of -32768) is raised to -32767.
    std::mt19937 rng(11);
    const int w = 24, h = 20;
    const size_t pixels = static_cast<size_t>(w) * h;
    const int flags[3] = {0, 1, 2};
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (const int* damp : {static_cast<const int*>(nullptr), flags}) {
            CImageCoder coder(w, h, config);
            CWaveletTransform transform(w, h, RoundingOf(config));
            std::vector<int16_t> reference[3], damped[3], expected[3];
            const int16_t* references[3];
            int16_t* dampedPointers[3];
            for (int c = 0; c < 3; ++c) {
                for (size_t i = 0; i < pixels; ++i)
                    coder.Plane(c)[i] = static_cast<int16_t>(rng() % 512 - 256);
                expected[c].assign(coder.Plane(c), coder.Plane(c) + pixels);
                transform.ForwardPlane(expected[c].data(), w);
                const int16_t extremes[] = {32767, -32768, -32767, 0};
                for (size_t i = 0; i < pixels; ++i)
                    reference[c].push_back(i % 3 ? extremes[rng() % 4] : static_cast<int16_t>(rng()));
                damped[c] = reference[c];
                references[c] = reference[c].data();
                dampedPointers[c] = damped[c].data();
            }
            if (damp)
                DampChroma(dampedPointers, coder.PlaneWidths(), coder.PlaneHeights(), damp);
            uint64_t energy = 0;
            for (int c = 0; c < 3; ++c)
                for (size_t i = 0; i < pixels; ++i) {
                    expected[c][i] = static_cast<int16_t>(std::clamp(expected[c][i] - damped[c][i], -32767, 32767));
                    energy += c == 0 ? static_cast<uint64_t>(expected[c][i] * expected[c][i]) : 0;
                }
            const std::vector<int16_t> given = reference[1];
            EXPECT_EQ(coder.Prepare(references, damp), energy);
            EXPECT_EQ(reference[1], given);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(std::vector<int16_t>(coder.Plane(c), coder.Plane(c) + pixels), expected[c]) << c;
            for (int c = 0; c < 3; ++c)
                std::fill_n(coder.Plane(c), pixels, int16_t{-32768});
            coder.Prepare(nullptr);
            EXPECT_EQ(coder.Plane(0)[0], -32767);
            EXPECT_EQ(*std::min_element(coder.Plane(2), coder.Plane(2) + pixels), -32767);
        }
}
