// Encodes and decodes a video sequence with the wavelet codec core and
// reports encoder and decoder frames per second (CPU time), the PSNR over
// every frame shown (a skipped frame repeats the last picture) in luma, in
// RGB (from the mean squared error of R, G and B) and in R, G and B apart,
// how far each falls between key frames, the periodic error (below) and the
// coded bytes per input frame.
//
//   bench_video [--input FILE --size WxH] [--frames N] [--config current|older]
//               [--mode 0|1] [--version 3|4] [--class 0-4] [--preference 0-2]
//               [--level 0|2|4] [--output FILE] [--frame-log FILE]
//               [Google Benchmark flags]
//   bench_video --input FILE --size WxH --score DECODED [--frame-log FILE]
//
// FILE holds raw RGB24 frames (red, green, blue, rows top-down), for example
// from ffmpeg -pix_fmt rgb24 -f rawvideo. Without it a synthetic 160 x 120
// scene serves. Every frame is handed to the encoder (no rate gate); the
// preset's budgets, frame rate and scene thresholds apply. --output writes
// the picture shown for every input frame in the same raw form; --frame-log
// one line per input frame: its number, what was sent (K key, D delta, -
// nothing), the bytes, the PSNR of the picture shown in luma, R, G and B and
// its periodic error in R, G and B (below).
// --score only measures the PSNRs and the periodic error of DECODED (raw
// frames of any codec) against FILE, so that one tool scores every codec.
//
// The fall between key frames: over each run of frames coded from one key
// frame up to the next, of at least kFallRun frames coded, the best mean
// PSNR of any window of a quarter of the run (at most kFallWindow frames)
// minus that of its last window, counting only frames coded (a repeated
// picture measures the frame held, not the coding); the largest over the
// runs, per plane. Drift in what delta frames leave behind shows here (the
// deltas after a key frame first build the picture up, so the best window
// is rarely the first); content that gets harder falls too, on all planes
// alike. The same fall is also given for R, G and B with their periodic
// error taken out (its square off each picture's mean squared error, which
// is what subtracting the mean error at each position leaves): a lattice
// that grows between key frames shows in the difference, content does not.
#include "codec/ColourConversion.h"
#include "codec/CpuFeatures.h"
#include "codec/FrameCoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace lmvideo;

namespace {

// Encoder presets by bandwidth class (rows) and preference (columns): image
// quality, balance, frame rate.
struct Preset {
    int channel;
    uint32_t keySize, diffSize;
    float frameRate;
    uint32_t sad, fluctuation;
    uint8_t kps;
};
constexpr Preset kPresets[5][3] = {
    {{1100, 880, 0, 1.0f, 0, 0, 1}, {1100, 500, 250, 3.0f, 12, 7, 1}, {1100, 440, 220, 5.0f, 21, 7, 1}},
    {{1500, 1300, 650, 2.0f, 25, 7, 1}, {1500, 520, 260, 5.0f, 12, 7, 1}, {1500, 460, 230, 6.0f, 21, 7, 1}},
    {{3000, 1500, 0, 2.0f, 0, 0, 2}, {3000, 1300, 650, 5.0f, 12, 7, 1}, {3000, 640, 320, 9.0f, 21, 7, 1}},
    {{6000, 1500, 0, 4.0f, 0, 0, 4}, {6000, 1380, 690, 9.0f, 21, 7, 1}, {6000, 820, 410, 15.0f, 30, 14, 1}},
    {{11000, 2900, 0, 5.0f, 0, 0, 5}, {11000, 3000, 1500, 9.0f, 21, 7, 1}, {11000, 2050, 1025, 15.0f, 30, 14, 1}},
};

struct Options {
    std::string input;
    int width = 160;
    int height = 120;
    int frames = 150;
    CodecConfig config = CodecConfig::Current;
    int mode = 1;
    int version = 4;
    int bandwidthClass = 2;
    int preference = 2;
    int level = -1;
    std::string output;
    std::string score;
    std::string frameLog;
};

size_t Stride(int width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

// Frames as the compressor receives them: bottom-up rows padded to four
// bytes, blue, green, red.
using Sequence = std::vector<std::vector<uint8_t>>;

bool LoadRaw(const Options& o, Sequence& frames) {
    std::ifstream in(o.input, std::ios::binary);
    if (!in)
        return false;
    const size_t rowBytes = 3 * static_cast<size_t>(o.width);
    std::vector<uint8_t> raw(rowBytes * o.height);
    while (static_cast<int>(frames.size()) < o.frames &&
           in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) {
        std::vector<uint8_t> frame(Stride(o.width) * o.height);
        for (int y = 0; y < o.height; ++y) {
            const uint8_t* src = raw.data() + rowBytes * (o.height - 1 - y);
            uint8_t* dst = frame.data() + Stride(o.width) * y;
            for (int x = 0; x < o.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
        frames.push_back(std::move(frame));
    }
    return !frames.empty();
}

// A lit, textured wall panning slowly behind a disc that crosses the picture.
Sequence Synthetic(const Options& o) {
    Sequence frames;
    for (int t = 0; t < o.frames; ++t) {
        std::vector<uint8_t> frame(Stride(o.width) * o.height);
        const double cx = o.width * (0.2 + 0.6 * (t % 100) / 100.0), cy = o.height * 0.55, r = o.height * 0.22;
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x) {
                const double u = x + 0.8 * t, v = y + 0.3 * t;
                const double light = 0.6 + 0.4 * std::sin(u * 0.02) * std::cos(v * 0.03);
                const double brick = (static_cast<int>(u / 16) + static_cast<int>(v / 8)) % 2 ? 1.0 : 0.85;
                double red = 170 * light * brick, green = 120 * light * brick, blue = 90 * light;
                const double d = std::hypot(x - cx, y - cy);
                if (d < r) {
                    const double shade = 1.0 - 0.5 * d / r;
                    red = 230 * shade;
                    green = 180 * shade;
                    blue = 150 * shade;
                }
                uint8_t* p = frame.data() + Stride(o.width) * y + 3 * x;
                p[0] = static_cast<uint8_t>(blue);
                p[1] = static_cast<uint8_t>(green);
                p[2] = static_cast<uint8_t>(red);
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Mean squared errors of one picture against its source: luma (BT.601
// weights), the three colour bytes together, and red, green and blue; and
// the periodic error of red, green and blue: the mean error at each position
// modulo kPeriod in both directions, less the mean over the picture, as an
// RMS over those positions. A coding fault on the transform's or the
// blocks' grid (a lattice over flat areas) shows there; noise and content
// do not.
constexpr int kPeriod = 8;

struct Errors {
    double luma = 0, rgb = 0, red = 0, green = 0, blue = 0;
    double periodic[3] = {};
};

Errors PictureErrors(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    Errors e;
    // Signed error sums per colour (red, green, blue) and position modulo kPeriod.
    double sums[3][kPeriod][kPeriod] = {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = a.data() + Stride(w) * y + 3 * x;
            const uint8_t* q = b.data() + Stride(w) * y + 3 * x;
            const double d = 0.114 * (p[0] - q[0]) + 0.587 * (p[1] - q[1]) + 0.299 * (p[2] - q[2]);
            e.luma += d * d;
            e.blue += static_cast<double>((p[0] - q[0]) * (p[0] - q[0]));
            e.green += static_cast<double>((p[1] - q[1]) * (p[1] - q[1]));
            e.red += static_cast<double>((p[2] - q[2]) * (p[2] - q[2]));
            for (int k = 0; k < 3; ++k)
                sums[k][y % kPeriod][x % kPeriod] += q[2 - k] - p[2 - k];
        }
    // Rows are counted from the bottom of the frame, as the codec counts them,
    // so that the positions modulo kPeriod are the same for every height.
    for (int k = 0; k < 3; ++k) {
        double mean = 0, square = 0;
        double m[kPeriod][kPeriod];
        for (int y = 0; y < kPeriod; ++y)
            for (int x = 0; x < kPeriod; ++x) {
                const double count = static_cast<double>(((w - x + kPeriod - 1) / kPeriod) * ((h - y + kPeriod - 1) / kPeriod));
                m[y][x] = count > 0 ? sums[k][y][x] / count : 0;
                mean += m[y][x] / (kPeriod * kPeriod);
            }
        for (int y = 0; y < kPeriod; ++y)
            for (int x = 0; x < kPeriod; ++x)
                square += (m[y][x] - mean) * (m[y][x] - mean) / (kPeriod * kPeriod);
        e.periodic[k] = std::sqrt(square);
    }
    const double n = static_cast<double>(w) * h;
    e.luma /= n;
    e.red /= n;
    e.green /= n;
    e.blue /= n;
    e.rgb = (e.red + e.green + e.blue) / 3;
    return e;
}

double Psnr(double mse) { return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0; }

// Scores of one picture shown: the PSNR of luma, RGB, red, green and blue
// (the first kPlanes), then the periodic error of red, green and blue.
constexpr int kPlanes = 5;
using Scores = std::array<double, kPlanes + 3>;

Scores PictureScores(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    const Errors e = PictureErrors(a, b, w, h);
    return {Psnr(e.luma), Psnr(e.rgb), Psnr(e.red), Psnr(e.green), Psnr(e.blue),
            e.periodic[0], e.periodic[1], e.periodic[2]};
}

// The PSNRs averaged over the frames shown, the tenth percentile of the luma
// PSNR (what the worst frames look like: a ghost or a lost key frame), and
// the largest periodic error of any frame coded in each colour (a picture
// shown again for another frame, before a scene change's key frame say, has
// errors that say nothing of a grid).
struct Summary {
    Scores mean{};
    double lumaLow = 0;
    double periodic[3] = {};
};

// coded: whether each frame shown was coded (all of them when null).
Summary Summarise(const std::vector<Scores>& frames, const std::vector<bool>* coded = nullptr) {
    Summary s;
    std::vector<double> luma;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Scores& f = frames[i];
        for (int k = 0; k < kPlanes; ++k)
            s.mean[k] += f[k] / static_cast<double>(frames.size());
        for (int k = 0; k < 3 && (!coded || (*coded)[i]); ++k)
            s.periodic[k] = std::max(s.periodic[k], f[kPlanes + k]);
        luma.push_back(f[0]);
    }
    std::sort(luma.begin(), luma.end());
    s.lumaLow = luma.empty() ? 0 : luma[luma.size() / 10];
    return s;
}

// The fall between key frames (see the head of the file).
constexpr size_t kFallRun = 8;
constexpr size_t kFallWindow = 10;

struct Fall {
    Scores largest{};
    int runs = 0;
};

// coded: the PSNRs of the frames coded, each with whether it is a key frame.
Fall FallBetweenKeys(const std::vector<std::pair<bool, Scores>>& coded) {
    Fall fall;
    size_t start = 0;
    for (size_t i = 1; i <= coded.size(); ++i) {
        if (i < coded.size() && !coded[i].first)
            continue;
        const size_t n = i - start;
        if (n >= kFallRun) {
            const size_t window = std::min(kFallWindow, n / 4);
            for (int k = 0; k < kPlanes; ++k) {
                auto mean = [&](size_t from) {
                    double sum = 0;
                    for (size_t j = from; j < from + window; ++j)
                        sum += coded[j].second[k];
                    return sum / static_cast<double>(window);
                };
                double best = 0;
                for (size_t from = start; from + window <= i; ++from)
                    best = std::max(best, mean(from));
                fall.largest[k] = std::max(fall.largest[k], best - mean(i - window));
            }
            ++fall.runs;
        }
        start = i;
    }
    return fall;
}

// The scores of a picture with the periodic error of R, G and B taken out
// of their PSNRs (luma and RGB as they are).
Scores WithoutPeriodic(Scores s) {
    for (int k = 0; k < 3; ++k) {
        const double mse = 255.0 * 255.0 / std::pow(10.0, s[2 + k] / 10);
        s[2 + k] = Psnr(std::max(mse - s[kPlanes + k] * s[kPlanes + k], 1e-9));
    }
    return s;
}

void WriteFrameLog(std::FILE* log, size_t index, char kind, size_t bytes, const Scores& s) {
    std::fprintf(log, "%zu %c %zu %.3f %.3f %.3f %.3f %.2f %.2f %.2f\n", index, kind, bytes, s[0], s[2], s[3], s[4],
                 s[5], s[6], s[7]);
}

class Bench {
public:
    Bench(const Options& o, Sequence frames) : o_(o), preset_(kPresets[o.bandwidthClass][o.preference]), frames_(std::move(frames)) {}

    void Configure(CFrameCoder& coder, bool encoder) const {
        coder.SetCodecMode(o_.mode);
        coder.SetVersion4(o_.version == 4);
        if (!encoder)
            return;
        FrameCoderSettings settings;
        settings.sadThreshold = preset_.sad;
        settings.fluctuationThreshold = preset_.fluctuation;
        settings.kps = preset_.kps;
        coder.SetSettings(settings);
    }

    // Codes the sequence; keeps the coded frames when asked.
    bool Encode(std::vector<std::vector<uint8_t>>* coded) const {
        CFrameCoder encoder(o_.config);
        Configure(encoder, true);
        return EncodeWith(encoder, coded);
    }

    // The same with a coder that may have coded passes before (the sequence
    // then continues its stream).
    bool EncodeWith(CFrameCoder& encoder, std::vector<std::vector<uint8_t>>* coded) const {
        std::vector<uint8_t> output(64 * 1024);
        for (const auto& frame : frames_) {
            float rate = preset_.frameRate;
            if (encoder.Configure(o_.width, o_.height, kPictureRgb24, preset_.channel, preset_.keySize,
                                  preset_.diffSize, &rate, true) != kCodecOk)
                return false;
            bool key = false;
            size_t length = 0;
            const int32_t r =
                encoder.EncodeFrame(frame.data(), frame.size(), output.data(), output.size(), &key, &length);
            if (r < 0)
                return false;
            if (coded)
                coded->emplace_back(output.begin(), output.begin() + static_cast<ptrdiff_t>(length));
        }
        return true;
    }

    // Decodes the coded frames (skipped ones are empty); calls `check` per picture.
    template <typename Check>
    void Decode(const std::vector<std::vector<uint8_t>>& coded, Check check) const {
        CFrameCoder decoder(o_.config);
        Configure(decoder, false);
        DecodeWith(decoder, coded, check);
    }

    template <typename Check>
    void DecodeWith(CFrameCoder& decoder, const std::vector<std::vector<uint8_t>>& coded, Check check) const {
        std::vector<uint8_t> picture(Stride(o_.width) * o_.height);
        for (size_t i = 0; i < coded.size(); ++i) {
            if (coded[i].empty())
                continue;
            size_t size = 0;
            decoder.DecodeFrame(coded[i].data(), coded[i].size(), picture.data(), picture.size(), o_.width,
                                o_.height, false, kPictureRgb24, &size);
            check(i, picture);
        }
    }

    const Sequence& Frames() const { return frames_; }
    const Options& Opts() const { return o_; }

private:
    Options o_;
    Preset preset_;
    Sequence frames_;
};

bool ParseOptions(int argc, char** argv, Options& o, std::vector<char*>& rest) {
    rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        const size_t eq = arg.find('=');
        auto takes = [&](const char* name) {
            if (arg.rfind(name, 0) != 0)
                return false;
            if (eq != std::string::npos && eq == std::strlen(name)) {
                value = arg.substr(eq + 1);
                return true;
            }
            if (arg == name && i + 1 < argc) {
                value = argv[++i];
                return true;
            }
            return false;
        };
        if (takes("--input")) {
            o.input = value;
        } else if (takes("--size")) {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2)
                return false;
        } else if (takes("--frames")) {
            o.frames = std::atoi(value.c_str());
        } else if (takes("--config")) {
            if (value != "current" && value != "older")
                return false;
            o.config = value == "older" ? CodecConfig::Older : CodecConfig::Current;
        } else if (takes("--mode")) {
            o.mode = std::atoi(value.c_str());
        } else if (takes("--version")) {
            o.version = std::atoi(value.c_str());
        } else if (takes("--class")) {
            o.bandwidthClass = std::atoi(value.c_str());
        } else if (takes("--preference")) {
            o.preference = std::atoi(value.c_str());
        } else if (takes("--level")) {
            o.level = std::atoi(value.c_str());
        } else if (takes("--output")) {
            o.output = value;
        } else if (takes("--score")) {
            o.score = value;
        } else if (takes("--frame-log")) {
            o.frameLog = value;
        } else {
            rest.push_back(argv[i]);
        }
    }
    return o.width >= 16 && o.height >= 16 && o.frames > 0 && (o.mode == 0 || o.mode == 1) &&
           o.bandwidthClass >= 0 && o.bandwidthClass <= 4 && o.preference >= 0 && o.preference <= 2 &&
           (o.level == -1 || o.level == 0 || o.level == 2 || o.level == 4);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<char*> rest;
    if (!ParseOptions(argc, argv, o, rest)) {
        std::fprintf(stderr, "bench_video: bad options (see the head of bench_video.cpp)\n");
        return 2;
    }
    ForceSearchLevel(o.level);
    if (!o.score.empty()) {
        Options other = o;
        other.input = o.score;
        Sequence source, decoded;
        if (!LoadRaw(o, source) || !LoadRaw(other, decoded) || decoded.size() < source.size()) {
            std::fprintf(stderr, "bench_video: cannot read %dx%d frames to score\n", o.width, o.height);
            return 2;
        }
        std::FILE* log = o.frameLog.empty() ? nullptr : std::fopen(o.frameLog.c_str(), "w");
        std::vector<Scores> scores;
        for (size_t i = 0; i < source.size(); ++i) {
            scores.push_back(PictureScores(source[i], decoded[i], o.width, o.height));
            if (log)
                WriteFrameLog(log, i, 'D', 0, scores.back());
        }
        if (log)
            std::fclose(log);
        const Summary s = Summarise(scores);
        std::printf("%zu frames, PSNR luma %.3f dB, RGB %.3f dB, R %.3f dB, G %.3f dB, B %.3f dB, "
                    "luma tenth percentile %.3f dB; largest periodic error R %.2f, G %.2f, B %.2f\n",
                    source.size(), s.mean[0], s.mean[1], s.mean[2], s.mean[3], s.mean[4], s.lumaLow, s.periodic[0],
                    s.periodic[1], s.periodic[2]);
        return 0;
    }
    Sequence frames;
    if (!o.input.empty()) {
        if (!LoadRaw(o, frames)) {
            std::fprintf(stderr, "bench_video: cannot read %dx%d frames from %s\n", o.width, o.height, o.input.c_str());
            return 2;
        }
    } else {
        frames = Synthetic(o);
    }
    const Bench bench(o, std::move(frames));

    // Quality and size, outside the timed runs: every input frame shows the
    // last picture decoded (a skipped frame repeats it).
    std::vector<std::vector<uint8_t>> coded;
    if (!bench.Encode(&coded)) {
        std::fprintf(stderr, "bench_video: encoding failed\n");
        return 1;
    }
    double bytes = 0;
    int decoded = 0, keys = 0;
    for (const auto& c : coded) {
        bytes += static_cast<double>(c.size());
        keys += !c.empty() && (c[0] & 1) == 0;
    }
    std::vector<std::vector<uint8_t>> shown(coded.size());
    bench.Decode(coded, [&](size_t i, const std::vector<uint8_t>& picture) {
        shown[i] = picture;
        ++decoded;
    });
    std::FILE* out = o.output.empty() ? nullptr : std::fopen(o.output.c_str(), "wb");
    std::FILE* log = o.frameLog.empty() ? nullptr : std::fopen(o.frameLog.c_str(), "w");
    if ((!o.output.empty() && !out) || (!o.frameLog.empty() && !log)) {
        std::fprintf(stderr, "bench_video: cannot write %s\n", (out ? o.frameLog : o.output).c_str());
        return 2;
    }
    std::vector<Scores> scores;
    std::vector<bool> isCoded;
    std::vector<std::pair<bool, Scores>> codedScores;
    std::vector<uint8_t> last(Stride(o.width) * o.height, 0), row(3 * static_cast<size_t>(o.width));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i].empty())
            last = shown[i];
        scores.push_back(PictureScores(bench.Frames()[i], last, o.width, o.height));
        const bool key = !coded[i].empty() && (coded[i][0] & 1) == 0;
        isCoded.push_back(!shown[i].empty());
        if (!shown[i].empty())
            codedScores.emplace_back(key, scores.back());
        if (log)
            WriteFrameLog(log, i, shown[i].empty() ? '-' : key ? 'K' : 'D', coded[i].size(), scores.back());
        for (int y = 0; out && y < o.height; ++y) {
            const uint8_t* src = last.data() + Stride(o.width) * (o.height - 1 - y);
            for (int x = 0; x < o.width; ++x) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
    }
    if (out)
        std::fclose(out);
    if (log)
        std::fclose(log);
    const double shownCount = static_cast<double>(shown.size());
    const Summary summary = Summarise(scores, &isCoded);
    const Fall fall = FallBetweenKeys(codedScores);
    for (auto& c : codedScores)
        c.second = WithoutPeriodic(c.second);
    const Fall fallWithout = FallBetweenKeys(codedScores);
    const double lumaPsnr = summary.mean[0];
    const int level = o.config == CodecConfig::Older ? 0 : SelectSearchLevel();
    std::printf("%s configuration, version %d, mode %d, class %d preference %d, search level %d, %dx%d, %zu frames%s\n",
                o.config == CodecConfig::Older ? "older" : "current", o.config == CodecConfig::Older ? 3 : o.version,
                o.mode, o.bandwidthClass, o.preference, level, o.width, o.height, bench.Frames().size(),
                o.input.empty() ? " (synthetic)" : "");
    std::printf("coded %d (key %d, skipped %zu), %.1f bytes per input frame, PSNR over every frame shown: "
                "luma %.2f dB, RGB %.2f dB, R %.2f dB, G %.2f dB, B %.2f dB, luma tenth percentile %.2f dB\n",
                decoded, keys, coded.size() - static_cast<size_t>(decoded), bytes / shownCount, summary.mean[0],
                summary.mean[1], summary.mean[2], summary.mean[3], summary.mean[4], summary.lumaLow);
    std::printf("fall between key frames (largest over %d runs): luma %.2f dB, R %.2f dB, G %.2f dB, B %.2f dB; "
                "largest periodic error R %.2f, G %.2f, B %.2f\n",
                fall.runs, fall.largest[0], fall.largest[2], fall.largest[3], fall.largest[4], summary.periodic[0],
                summary.periodic[1], summary.periodic[2]);
    std::printf("fall with the periodic error taken out: R %.2f dB, G %.2f dB, B %.2f dB\n", fallWithout.largest[2],
                fallWithout.largest[3], fallWithout.largest[4]);
    std::fflush(stdout);

    const double frameCount = static_cast<double>(bench.Frames().size());
    // Each benchmark keeps one coder for all its passes, which then form one
    // long stream (as the peers are timed, looping their input): building
    // the coder is set-up, not per-frame work.
    benchmark::RegisterBenchmark("encode", [&](benchmark::State& state) {
        CFrameCoder encoder(o.config);
        bench.Configure(encoder, true);
        for (auto _ : state)
            benchmark::DoNotOptimize(bench.EncodeWith(encoder, nullptr));
        state.counters["fps"] = benchmark::Counter(frameCount, benchmark::Counter::kIsIterationInvariantRate);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decode", [&](benchmark::State& state) {
        CFrameCoder decoder(o.config);
        bench.Configure(decoder, false);
        for (auto _ : state)
            bench.DecodeWith(decoder, coded,
                             [](size_t, const std::vector<uint8_t>& picture) { benchmark::DoNotOptimize(picture.data()); });
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsIterationInvariantRate);
        state.counters["PSNR"] = lumaPsnr;
        state.counters["bytes/frame"] = bytes / shownCount;
    })->Unit(benchmark::kMillisecond);

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
