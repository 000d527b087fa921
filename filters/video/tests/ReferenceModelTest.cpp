// The reference model of oracle/codec_oracle.py, written from the format's
// description alone, run while the tests run: the committed goldens must be
// what it writes, and streams of this encoder must decode in it to the
// pictures this decoder shows. The native build finds Python 3 and names it
// here; a build without it (the Windows builds, whose tests run under Wine)
// skips these cases.
#include "codec/FrameCoder.h"
#include "Pictures.h"

#include <lmtest/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if defined(LM_PYTHON3)
#include <sys/wait.h>
#endif

using namespace lmvideo;
using Bytes = std::vector<uint8_t>;

namespace {

#if defined(LM_PYTHON3)

const std::string kPython = LM_PYTHON3;
const std::filesystem::path kTests = LM_VIDEO_TESTS_DIR;

// Runs the model with `arguments`; its standard output goes to *output, its
// errors to the test's. Returns its exit status (-1 when it did not exit).
int RunModel(const std::string& arguments, std::string* output) {
    const std::filesystem::path model = kTests / "oracle" / "codec_oracle.py";
    const std::string command = "'" + kPython + "' '" + model.string() + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[1 << 14];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#define SKIP_WITHOUT_PYTHON()                                                                        \
    if (!std::filesystem::exists(kPython))                                                         \
    GTEST_SKIP() << "Python 3 (" << kPython << ", found when the build was configured) is gone: " \
                 << "the reference model is not run"

#else

const std::filesystem::path kTests;
int RunModel(const std::string&, std::string*) { return -1; }

#define SKIP_WITHOUT_PYTHON() \
    GTEST_SKIP() << "Python 3 is not available to this build's tests: the reference model is not run"

#endif

// Frame t of a small sequence: a soft gradient with a square moving across
// it, replaced from frame 6 on by a striped scene that drifts slowly.
Bytes SceneFrame(int w, int h, int t) {
    Bytes f(Stride(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[Stride(w) * y + 3 * x];
            if (t < 6) {
                const bool square = x >= 3 * t + 4 && x < 3 * t + 12 && y >= 8 && y < 16;
                p[0] = static_cast<uint8_t>(square ? 230 : 60 + 2 * x + y);
                p[1] = static_cast<uint8_t>(square ? 40 : 90 + 3 * y);
                p[2] = static_cast<uint8_t>(square ? 30 : 180 - 2 * x);
            } else {
                const double u = x + 0.7 * (t - 6);
                p[0] = static_cast<uint8_t>(128 + 100 * std::sin(0.6 * u) * std::cos(0.35 * y));
                p[1] = static_cast<uint8_t>(200 - 4 * y);
                p[2] = static_cast<uint8_t>(((x + t) / 5 + y / 5) % 2 ? 220 : 20);
            }
        }
    return f;
}

}  // namespace

TEST(ReferenceModel, GoldensAreWhatTheModelWrites) {
    SKIP_WITHOUT_PYTHON();
    std::string written;
    ASSERT_EQ(RunModel("", &written), 0) << "the model failed";
    const std::string committed = lmtest::TempDir::read(kTests / "CodecGoldens.inc");
    ASSERT_FALSE(committed.empty());
    if (written == committed)
        return;
    const auto differs = std::mismatch(written.begin(), written.end(), committed.begin(), committed.end()).first;
    FAIL() << "CodecGoldens.inc differs from what the model writes from line "
           << 1 + std::count(written.begin(), differs, '\n')
           << " on: remake it with python3 oracle/codec_oracle.py > CodecGoldens.inc once the model is right";
}

TEST(ReferenceModel, DecodesTheEncodersStreamsAsTheDecoderShowsThem) {
    // 45 x 29 frames (coded at 40 x 24 in mode 1, 44 x 28 in mode 0 of the
    // current configuration, whole in that of the older one): two key frames,
    // deltas of a moving square, a scene change (skipped frames, then a key
    // frame) and deltas of the new scene, coded as the compressors code them,
    // with budgets that code some pictures to their finest bits and cut
    // others (KeySize 2000, DiffSize 1000). The model decodes the stream and
    // codes each vector block's vectors again; its pictures, samples and RGB
    // bytes, are the decoder's.
    SKIP_WITHOUT_PYTHON();
    const int w = 45, h = 29;
    struct Case {
        CodecConfig config;
        int mode;
        bool version4;
    };
    const Case cases[] = {{CodecConfig::Current, 0, true},
                          {CodecConfig::Current, 1, true},
                          {CodecConfig::Current, 1, false},
                          {CodecConfig::Older, 0, false},
                          {CodecConfig::Older, 1, false}};
    for (const Case& c : cases) {
        const bool older = c.config == CodecConfig::Older;
        SCOPED_TRACE(testing::Message() << (older ? "older" : "current") << " mode " << c.mode
                                        << (c.version4 ? " version 4" : ""));
        CFrameCoder encoder(c.config), decoder(c.config);
        encoder.SetCodecMode(c.mode);
        decoder.SetCodecMode(c.mode);
        encoder.SetVersion4(c.version4);
        decoder.SetVersion4(c.version4);

        std::string stream;
        std::vector<Bytes> samples, pictures;  // per frame; empty when nothing was shown
        int deltas = 0, keysAfterDeltas = 0, empty = 0;
        for (int t = 0; t < 13; ++t) {
            const Bytes frame = SceneFrame(w, h, t);
            float rate = 5.0f;
            ASSERT_EQ(encoder.Configure(w, h, kPictureRgb24, 3000, 2000, 1000, &rate, true), kCodecOk);
            Bytes coded(kReferenceStoreBytes);
            bool key = false;
            size_t length = 0;
            const int32_t r =
                encoder.EncodeFrame(frame.data(), frame.size(), coded.data(), coded.size(), &key, &length);
            ASSERT_TRUE(r == kCodecOk || r == kCodecSkipped) << r;
            coded.resize(length);
            for (int i = 0; i < 4; ++i)
                stream.push_back(static_cast<char>(length >> (8 * i)));
            stream.append(coded.begin(), coded.end());
            empty += length == 0;
            keysAfterDeltas += key && deltas > 0;
            deltas += length > 0 && !key;
            samples.emplace_back();
            pictures.emplace_back();
            if (length == 0)
                continue;  // an empty sample is passed on, not decoded
            Bytes picture(Stride(w) * h);
            size_t size = 0;
            ASSERT_EQ(decoder.DecodeFrame(coded.data(), coded.size(), picture.data(), picture.size(), w, h, false,
                                          kPictureRgb24, &size),
                      kCodecOk);
            ASSERT_EQ(size, 3u * w * h);
            std::vector<int16_t> decoded;
            ASSERT_TRUE(decoder.DecodedPicture(decoded));
            for (const int16_t v : decoded) {
                samples.back().push_back(static_cast<uint8_t>(v));
                samples.back().push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            }
            for (int y = 0; y < decoder.Height(); ++y)
                pictures.back().insert(pictures.back().end(), picture.begin() + static_cast<ptrdiff_t>(Stride(w) * y),
                                       picture.begin() + static_cast<ptrdiff_t>(Stride(w) * y + 3 * decoder.Width()));
        }
        EXPECT_GE(deltas, 4);
        EXPECT_GE(keysAfterDeltas, 1);
        EXPECT_GE(empty, 1);

        lmtest::TempDir dir("video-model");
        const std::filesystem::path in = dir.write("stream", stream), out = dir / "pictures";
        std::string messages;
        ASSERT_EQ(RunModel(std::string("encoder-stream --config ") + (older ? "older" : "current") + " --mode " +
                               std::to_string(c.mode) + (c.version4 ? " --version4" : "") + " --size " +
                               std::to_string(w) + "x" + std::to_string(h) + " '" + in.string() + "' '" +
                               out.string() + "'",
                           &messages),
                  0)
            << messages;
        const std::string model = lmtest::TempDir::read(out);
        size_t at = 0;
        for (size_t t = 0; t < samples.size(); ++t) {
            ASSERT_LT(at, model.size()) << "the model ends before frame " << t;
            const bool shown = model[at++] != 0;
            ASSERT_EQ(shown, !samples[t].empty()) << "frame " << t;
            if (!shown)
                continue;
            for (const Bytes* expected : {&samples[t], &pictures[t]}) {
                ASSERT_LE(at + expected->size(), model.size()) << "frame " << t;
                const Bytes got(model.begin() + static_cast<ptrdiff_t>(at),
                                model.begin() + static_cast<ptrdiff_t>(at + expected->size()));
                EXPECT_TRUE(got == *expected) << "frame " << t << (expected == &samples[t] ? ": samples" : ": RGB")
                                              << " differ from the model's";
                at += expected->size();
            }
        }
        EXPECT_EQ(at, model.size());
    }
}
