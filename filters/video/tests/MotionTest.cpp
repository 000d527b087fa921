#include "codec/CpuFeatures.h"
#include "codec/MotionUnit.h"
#include "codec/OverlapBlend.h"
#include "codec/SadKernels.h"
#include "codec/VectorCoder.h"
#include "Planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace lmvideo;

namespace {

std::vector<uint8_t> RandomLuma(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> luma(static_cast<size_t>(w) * h);
    for (auto& v : luma)
        v = static_cast<uint8_t>(rng());
    return luma;
}

// current(x, y) = previous(x - sx, y - sy), edges repeated.
std::vector<uint8_t> Shifted(const std::vector<uint8_t>& previous, int w, int h, int sx, int sy) {
    std::vector<uint8_t> out(previous.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y) * w + x] =
                previous[static_cast<size_t>(std::clamp(y - sy, 0, h - 1)) * w + std::clamp(x - sx, 0, w - 1)];
    return out;
}

// The partial SAD's rule: sixteen groups of four pixels, (x0, y0) to
// (x0 + 4, y0 + 4), in this order; the candidate is given up after group g
// once 16 x the partial sum reaches (g + 1) x best.
bool PartialSadKeeps(const std::function<int(int, int)>& difference, int64_t best) {
    static constexpr int kOrder[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                                          {1, 0}, {3, 2}, {0, 1}, {2, 3}, {3, 0}, {1, 2}, {2, 1}, {0, 3}};
    int64_t partial = 0;
    for (int g = 0; g < 16; ++g) {
        for (int p = 0; p < 4; ++p)
            partial += std::abs(difference(kOrder[g][0] + 4 * (p & 1), kOrder[g][1] + 4 * (p >> 1)));
        if (16 * partial >= (g + 1) * best)
            return false;
    }
    return true;
}

// Overlapped prediction straight from its description: every block's window
// (the block grown by 3 on each side that has a neighbour) accumulates
// weight x reference sample at the block's vector, in 16-bit sums; then >> 6.
// The reference repeats its edge samples beyond the picture.
Planes NaivePrediction(CMotionUnit& unit, const Planes& reference, int w, int h) {
    static const int kBoth[14] = {1, 2, 3, 5, 6, 7, 8, 8, 7, 6, 5, 3, 2, 1};
    static const int kFirst[11] = {8, 8, 8, 8, 8, 7, 6, 5, 3, 2, 1};
    static const int kLast[11] = {1, 2, 3, 5, 6, 7, 8, 8, 8, 8, 8};
    auto profile = [](int index, int count, int p) {  // p counted from the block's first pixel
        if (index == 0)
            return p >= 0 && p <= 10 ? kFirst[p] : 0;
        if (index == count - 1)
            return p >= -3 && p <= 7 ? kLast[p + 3] : 0;
        return p >= -3 && p <= 10 ? kBoth[p + 3] : 0;
    };
    const int columns = w / 8, rows = h / 8;
    Planes sums(static_cast<size_t>(w) * h);
    for (int i = 0; i < unit.Blocks(); ++i) {
        const CBlockRecord& b = unit.Block(i);
        for (int y = b.y - 3; y < b.y + 11; ++y)
            for (int x = b.x - 3; x < b.x + 11; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const int weight = profile(b.x / 8, columns, x - b.x) * profile(b.y / 8, rows, y - b.y);
                const int sx = std::clamp(x + b.dx, 0, w - 1), sy = std::clamp(y + b.dy, 0, h - 1);
                for (int c = 0; c < 3; ++c) {
                    int16_t& sum = sums.plane[c][static_cast<size_t>(y) * w + x];
                    sum = static_cast<int16_t>(sum + weight * reference.plane[c][static_cast<size_t>(sy) * w + sx]);
                }
            }
    }
    for (auto& p : sums.plane)
        for (auto& v : p)
            v = static_cast<int16_t>(v >> 6);
    return sums;
}

// Prediction of a motion unit from a reference picture, both as planes.
Planes Predicted(CMotionUnit& unit, const Planes& reference, int w, int h) {
    unit.SetReference(reference.At().data(), w);
    Planes prediction(static_cast<size_t>(w) * h);
    unit.Predict(prediction.At().data(), w);
    return prediction;
}

}  // namespace

TEST(SadKernels, EachLevelAgreesWithThePlainRowSad) {
    std::mt19937 rng(9);
    std::vector<uint8_t> a(24 * 16), b(24 * 16);
    for (int level : {0, 2, 4}) {
        const SadKernel& kernel = SadKernelForLevel(level);
        EXPECT_EQ(kernel.level, level);
        for (int trial = 0; trial < 5000; ++trial) {
            const int spread = 1 + static_cast<int>(rng() % 255);
            for (size_t i = 0; i < a.size(); ++i) {
                a[i] = static_cast<uint8_t>(rng() % 256);
                b[i] = static_cast<uint8_t>(std::clamp<int>(a[i] + static_cast<int>(rng() % (2 * spread + 1)) - spread, 0, 255));
            }
            const int x = static_cast<int>(rng() % 16), y = static_cast<int>(rng() % 8);
            const uint8_t* cur = a.data() + y * 24 + x;
            const uint8_t* ref = b.data() + (7 - y) * 24 + (15 - x);
            const uint32_t exact = Sad8x8(cur, 24, ref, 24);
            const uint32_t best = static_cast<uint32_t>(rng() % (exact * 2 + 2));
            const uint32_t row = RowSad8x8(cur, 24, ref, 24, best);
            const uint32_t got = kernel.sad(cur, 24, ref, 24, best);
            ASSERT_EQ(row < best, exact < best);
            ASSERT_EQ(kernel.sad(cur, 24, ref, 24, UINT32_MAX), exact) << kernel.name;  // nothing to beat: exact
            if (level == 0) {
                // The partial order may give up on a better candidate, but
                // never accepts a worse one and never misreports one it keeps.
                if (got < best) {
                    ASSERT_EQ(got, exact);
                }
                if (exact >= best) {
                    ASSERT_GE(got, best);
                }
                // The search's screen: the first group's four pixels, and
                // the candidate given up at once exactly when 16 x their sum
                // reaches the best.
                const uint8_t firstGroup[4] = {cur[0], cur[4], cur[4 * 24], cur[4 * 24 + 4]};
                const uint32_t first = static_cast<uint32_t>(std::abs(cur[0] - ref[0]) + std::abs(cur[4] - ref[4]) +
                                                             std::abs(cur[96] - ref[96]) + std::abs(cur[100] - ref[100]));
                for (const uint32_t bound : {best, 16 * first, 16 * first + 1})
                    ASSERT_EQ(PartialSadGivesUpAtOnce(firstGroup, ref, 24, bound), 16 * first >= bound);
                if (16 * first >= best) {
                    ASSERT_GE(got, best);
                }
                // It gives up exactly where the groups in their order say so.
                const bool kept =
                    PartialSadKeeps([&](int px, int py) { return cur[py * 24 + px] - ref[py * 24 + px]; }, best);
                ASSERT_EQ(got < best, kept);
            } else {
                ASSERT_EQ(got < best, row < best) << kernel.name;
                if (row < best) {
                    ASSERT_EQ(got, row) << kernel.name;
                }
            }
        }
    }
}

TEST(SceneKernels, EveryKernelGivesTheSumsOfTheDifferences) {
    // Short runs with and without a tail, and runs long enough that 32-bit
    // square sums would overflow, of random bytes and of the extremes.
    std::mt19937 rng(41);
    EXPECT_STREQ(SceneKernelFor(CodecConfig::Older).name, "plain");
    for (int k = 0; k < SceneKernelCount(); ++k) {
        const SceneKernel& kernel = SceneKernelAt(k);
        for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u, 4097u, 70001u, 300000u}) {
            for (bool extremes : {false, true}) {
                std::vector<uint8_t> a(n), b(n);
                for (size_t i = 0; i < n; ++i) {
                    a[i] = static_cast<uint8_t>(extremes ? (rng() % 2) * 255 : rng());
                    b[i] = static_cast<uint8_t>(extremes ? 255 - a[i] : rng());
                }
                uint64_t absolute = 0, squares = 0;
                for (size_t i = 0; i < n; ++i) {
                    const int64_t d = int64_t{a[i]} - b[i];
                    absolute += static_cast<uint64_t>(d < 0 ? -d : d);
                    squares += static_cast<uint64_t>(d * d);
                }
                const SceneSums sums = kernel.sums(a.data(), b.data(), n);
                ASSERT_EQ(sums.absolute, absolute) << kernel.name << " n " << n;
                ASSERT_EQ(sums.squares, squares) << kernel.name << " n " << n;
            }
        }
    }
}

TEST(OverlapKernels, EveryKernelGivesTheSumsOfTheNineWindows) {
    // Against the nine windows' products summed one by one in 16 bits: full
    // 16-bit samples and weights, so that products and sums wrap; rows that
    // weigh nothing; and window rows sharing one source, marked as such where
    // the column weights add up to 8 as the prediction's do. Then the
    // one-vector runs; every fourth trial's samples are the 16-bit extremes
    // and their neighbours.
    std::mt19937 rng(21);
    const int16_t extremes[] = {INT16_MIN, INT16_MIN + 1, -1, 0, 1, INT16_MAX - 1, INT16_MAX};
    EXPECT_STREQ(OverlapKernelFor(CodecConfig::Older).name, "plain");
    const ptrdiff_t stride = 40;
    std::vector<int16_t> reference(static_cast<size_t>(stride) * 24);
    for (int k = 0; k < OverlapKernelCount(); ++k) {
        const OverlapKernel& kernel = OverlapKernelAt(k);
        for (int trial = 0; trial < 3000; ++trial) {
            for (auto& v : reference)
                v = trial % 4 == 3 ? extremes[rng() % 7] : static_cast<int16_t>(trial % 2 ? rng() : rng() % 600);
            const bool eights = trial % 3 != 0;
            int16_t rowWeights[24], rowSplats[192], columnWeights[24];
            for (int n = 0; n < 24; ++n)
                rowWeights[n] = static_cast<int16_t>(eights ? (rng() % 3 == 0 ? 0 : rng() % 9) : rng());
            for (int n = 0; n < 192; ++n)
                rowSplats[n] = rowWeights[n / 8];
            for (int u = 0; u < 8; ++u) {
                // The left window reaches positions 0...3 at most, the right one 4...7.
                const int side = static_cast<int>(eights ? rng() % 9 : rng());
                columnWeights[u] = static_cast<int16_t>(u < 4 ? side : 0);
                columnWeights[8 + u] = static_cast<int16_t>(eights ? 8 - side : rng());
                columnWeights[16 + u] = static_cast<int16_t>(u < 4 ? 0 : side);
            }
            OverlapBlock block;
            block.rowWeights = rowWeights;
            block.rowSplats = rowSplats;
            block.columnWeights = columnWeights;
            for (int j = 0; j < 3; ++j) {
                block.uniform[j] = eights && rng() % 2 == 0;
                for (int i = 0; i < 3; ++i)
                    block.offset[j][i] = block.uniform[j] && i > 0
                                             ? block.offset[j][0]
                                             : stride * (static_cast<int>(rng() % 15) - 7) + static_cast<int>(rng() % 15) - 7;
            }
            // Three planes: blocks at three places of the reference.
            const int16_t* const planeOrigin[3] = {reference.data() + stride * 8 + 12, reference.data() + stride * 8 + 13,
                                                   reference.data() + stride * 9 + 12};
            std::vector<int16_t> expected(3 * 8 * 10, 7), got(3 * 8 * 10, 7);
            for (int k = 0; k < 3; ++k)
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        int16_t sum = 0;
                        for (int j = 0; j < 3; ++j)
                            for (int i = 0; i < 3; ++i)
                                sum = static_cast<int16_t>(sum + static_cast<int16_t>(rowWeights[8 * j + v] * columnWeights[8 * i + u]) *
                                                                     planeOrigin[k][block.offset[j][i] + stride * v + u]);
                        expected[static_cast<size_t>(80 * k + 10 * v + u)] = static_cast<int16_t>(sum >> 6);
                    }
            int16_t* const planeOut[3] = {got.data(), got.data() + 80, got.data() + 160};
            kernel.blend(planeOut, 10, planeOrigin, stride, block);
            ASSERT_EQ(got, expected) << kernel.name << " trial " << trial;
            const int16_t* origin = planeOrigin[0];
            const int width = 8 * (1 + trial % 5);  // runs of one to five blocks
            const int outStride = width + 2;
            expected.assign(static_cast<size_t>(8 * outStride), 7);
            got.assign(static_cast<size_t>(8 * outStride), 7);
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < width; ++u)
                    expected[static_cast<size_t>(outStride * v + u)] =
                        static_cast<int16_t>(static_cast<int16_t>(64 * origin[stride * v + u]) >> 6);
            kernel.whole(got.data(), outStride, origin, stride, width);
            ASSERT_EQ(got, expected) << kernel.name << " width " << width;
        }
    }
}

TEST(MotionUnit, PredictionFollowsTheWindowsOfEveryBlock) {
    // Random vectors (some neighbours sharing one) and full 16-bit samples,
    // so that the sums wrap, against the windows accumulated one by one; in
    // both configurations' kernels and with corner, edge and inner blocks.
    std::mt19937 rng(23);
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (const auto& size : {std::pair{16, 16}, std::pair{40, 24}, std::pair{24, 48}, std::pair{64, 40}, std::pair{96, 64}}) {
            const int w = size.first, h = size.second;
            CMotionUnit unit(w, h, 4, config);
            for (int trial = 0; trial < 8; ++trial) {
                // Odd trials: regions of 3 x 2 blocks move alike, so that
                // blocks inside them and runs of such blocks share one vector.
                int8_t region[64][2];
                for (auto& v : region) {
                    v[0] = static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
                    v[1] = static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
                }
                for (int i = 0; i < unit.Blocks(); ++i) {
                    CBlockRecord& b = unit.Block(i);
                    const bool same = trial % 2 ? true : rng() % 3 == 0 && i > 0;
                    const int8_t* v = region[(b.y / 16) * 8 + b.x / 24];
                    b.dx = trial % 2 ? v[0] : same ? unit.Block(i - 1).dx : static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
                    b.dy = trial % 2 ? v[1] : same ? unit.Block(i - 1).dy : static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
                }
                Planes reference(static_cast<size_t>(w) * h);
                for (auto& p : reference.plane)
                    for (auto& v : p)
                        v = static_cast<int16_t>(trial % 4 < 2 ? rng() : rng() % 700 - 100);
                ASSERT_EQ(Predicted(unit, reference, w, h).plane, NaivePrediction(unit, reference, w, h).plane)
                    << w << "x" << h << " trial " << trial;
            }
        }
}

TEST(SadKernels, ForcedLevelOverridesTheProcessor) {
    ForceSearchLevel(2);
    EXPECT_EQ(SelectSearchLevel(), 2);
    ForceSearchLevel(0);
    EXPECT_EQ(SelectSearchLevel(), 0);
    ForceSearchLevel(-1);
    const CpuFeatures& cpu = DetectCpuFeatures();
    EXPECT_EQ(SelectSearchLevel(), cpu.sse ? 4 : cpu.mmx ? 2 : 0);
}

TEST(MotionUnit, StillPictureGivesZeroVectorsAndTheReferenceAsPrediction) {
    const int w = 40, h = 24;
    const std::vector<uint8_t> luma = RandomLuma(w, h, 1);
    CMotionUnit unit(w, h, 4, CodecConfig::Current);
    unit.SetSearchFrames(luma.data(), luma.data());
    unit.Search();
    Planes picture(static_cast<size_t>(w) * h);
    std::mt19937 rng(2);
    for (auto& p : picture.plane)
        for (auto& v : p)
            v = static_cast<int16_t>(static_cast<int>(rng() % 512) - 128);
    for (int i = 0; i < unit.Blocks(); ++i) {
        EXPECT_EQ(unit.Block(i).dx, 0);
        EXPECT_EQ(unit.Block(i).dy, 0);
    }
    EXPECT_EQ(Predicted(unit, picture, w, h).plane, picture.plane);
}

TEST(MotionUnit, OverlappedWeightsAddUpTo64AtEveryPixel) {
    // A constant reference predicts itself whatever the vectors, also when
    // every block is a corner block (16 x 16).
    for (const auto& size : {std::pair{16, 16}, std::pair{40, 24}, std::pair{24, 40}}) {
        const int w = size.first, h = size.second;
        CMotionUnit unit(w, h, 4, CodecConfig::Current);
        std::mt19937 rng(3);
        for (int i = 0; i < unit.Blocks(); ++i) {
            unit.Block(i).dx = static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
            unit.Block(i).dy = static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
        }
        Planes picture(static_cast<size_t>(w) * h);
        const int16_t values[3] = {300, -20, 37};
        for (int c = 0; c < 3; ++c)
            std::fill(picture.plane[c].begin(), picture.plane[c].end(), values[c]);
        EXPECT_EQ(Predicted(unit, picture, w, h).plane, picture.plane) << w << "x" << h;
    }
}

TEST(MotionUnit, SearchFindsAShiftAtEveryLevel) {
    const int w = 48, h = 40;
    const std::vector<uint8_t> previous = RandomLuma(w, h, 4);
    const std::vector<uint8_t> current = Shifted(previous, w, h, 3, -2);
    for (int level : {0, 2, 4}) {
        CMotionUnit unit(w, h, level, CodecConfig::Current);
        unit.SetSearchFrames(current.data(), previous.data());
        unit.Search();
        for (int i = 0; i < unit.Blocks(); ++i) {
            const CBlockRecord& b = unit.Block(i);
            if (b.x >= 8 && b.y < h - 16) {
                EXPECT_EQ(b.dx, -3) << "level " << level << " block " << i;
                EXPECT_EQ(b.dy, 2) << "level " << level << " block " << i;
            }
        }
    }
}

TEST(MotionUnit, VectorRateFollowsThePreviousVectorAmongEqualMatches) {
    // Texture on the left, a horizontal ramp on the right, all moved 3 to the
    // right: on the ramp every vector (-3, dy) matches exactly. The plain
    // search takes the first in spiral order, (-3, -3); with a vector rate
    // the block takes the vector of the block before it, (-3, 0), which the
    // vector model codes cheapest. True motion is found either way.
    const int w = 48, h = 40;
    std::vector<uint8_t> previous = RandomLuma(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 16; x < w; ++x)
            previous[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(60 + 4 * x);
    const std::vector<uint8_t> current = Shifted(previous, w, h, 3, 0);
    for (int rate : {0, 32}) {
        CMotionUnit unit(w, h, 4, CodecConfig::Current);
        unit.SetVectorRate(rate);
        unit.SetSearchFrames(current.data(), previous.data());
        unit.Search();
        for (int i = 0; i < unit.Blocks(); ++i) {
            const CBlockRecord& b = unit.Block(i);
            if (b.x < 8)
                continue;
            EXPECT_EQ(b.dx, -3) << "rate " << rate << " block " << i;
            EXPECT_EQ(b.dy, b.x >= 24 && rate == 0 ? -3 : 0) << "rate " << rate << " block " << i;
        }
    }
}

TEST(MotionUnit, SearchAtAnyRateTakesTheFirstCheapestInSpiralOrder) {
    // The exact search worked out here: the zero vector unless its SAD is
    // at most 127, else the first position in spiral order (rings 1...7,
    // each from (-r, -r) right, down, left, up) whose SAD plus the rate
    // times its distance from the previous block's vector is lowest. Rates
    // up to 2340 keep the penalties in 16 bits; larger ones do not. Level 0
    // takes a position only where its partial SAD keeps it against the best
    // cost less the position's penalty.
    // Random pictures, and faint noise whose candidates cost nearly alike.
    const int w = 40, h = 32;
    for (bool faint : {false, true}) {
    std::vector<uint8_t> previous = RandomLuma(w, h, 3);
    if (faint)
        for (auto& v : previous)
            v = static_cast<uint8_t>(128 + v % 8);
    std::vector<uint8_t> current = Shifted(previous, w, h, 2, 1);
    for (size_t i = 0; i < current.size(); i += 7)
        current[i] = static_cast<uint8_t>(faint ? current[i] + 3 : current[i] ^ 0x5A);
    auto difference = [&](int bx, int by, int vx, int vy, int x, int y) {
        const int sx = std::clamp(bx + x + vx, 0, w - 1), sy = std::clamp(by + y + vy, 0, h - 1);
        return current[static_cast<size_t>(by + y) * w + bx + x] - previous[static_cast<size_t>(sy) * w + sx];
    };
    auto sad = [&](int bx, int by, int vx, int vy) {
        int sum = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                sum += std::abs(difference(bx, by, vx, vy, x, y));
        return sum;
    };
    for (int level : {4, 2, 0})
    for (int rate : {0, 32, 2340, 2341, 100000}) {
        CMotionUnit unit(w, h, level, CodecConfig::Current);
        unit.SetVectorRate(rate);
        unit.SetSearchFrames(current.data(), previous.data());
        unit.Search();
        int px = 0, py = 0;
        for (int i = 0; i < unit.Blocks(); ++i) {
            const CBlockRecord& b = unit.Block(i);
            int dx = 0, dy = 0;
            const int zero = sad(b.x, b.y, 0, 0);
            if (zero > 127) {
                int64_t best = zero + int64_t{rate} * (std::abs(px) + std::abs(py));
                for (int r = 1; r <= 7; ++r) {
                    int x = -r, y = -r;
                    const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
                    for (const auto& step : steps)
                        for (int n = 0; n < 2 * r; ++n, x += step[0], y += step[1]) {
                            const int64_t penalty = int64_t{rate} * (std::abs(x - px) + std::abs(y - py));
                            const int64_t cost = sad(b.x, b.y, x, y) + penalty;
                            const bool kept = level != 0 || PartialSadKeeps([&](int u, int v) { return difference(b.x, b.y, x, y, u, v); },
                                                                            best - penalty);
                            if (cost < best && kept) {
                                best = cost;
                                dx = x;
                                dy = y;
                            }
                        }
                }
            }
            ASSERT_EQ(b.dx, dx) << "level " << level << " rate " << rate << " block " << i;
            ASSERT_EQ(b.dy, dy) << "level " << level << " rate " << rate << " block " << i;
            px = b.dx;
            py = b.dy;
        }
    }
    }
}

TEST(MotionUnit, ZeroVectorSadOf127OrLessEndsTheSearch) {
    // A flat picture whose one bright pixel moves from the last column of
    // block 0 to the first of block 1: block 1's zero vector costs the
    // brightness step, the vector (-1, 0) nothing. Up to 127 the zero vector
    // is kept unsearched; from 128 on the search finds (-1, 0).
    const int w = 24, h = 16;
    struct Case {
        int step;
        int8_t dx;
    };
    const Case cases[] = {{127, 0}, {128, -1}};
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older})
        for (int level : {0, 2, 4})
            for (int rate : {0, 32})
                for (const Case& c : cases) {
                    std::vector<uint8_t> previous(static_cast<size_t>(w) * h, 100), current = previous;
                    previous[3 * w + 7] = static_cast<uint8_t>(100 + c.step);
                    current[3 * w + 8] = static_cast<uint8_t>(100 + c.step);
                    CMotionUnit unit(w, h, level, config);
                    unit.SetVectorRate(rate);
                    unit.SetSearchFrames(current.data(), previous.data());
                    unit.Search();
                    EXPECT_EQ(unit.Block(1).dx, c.dx) << "step " << c.step << " level " << level << " rate " << rate;
                    EXPECT_EQ(unit.Block(1).dy, 0) << "step " << c.step << " level " << level << " rate " << rate;
                }
}

TEST(MotionUnit, MatchSevenPixelsOutsideReadsTheRepeatedEdge) {
    const int w = 32, h = 16;
    const std::vector<uint8_t> previous = RandomLuma(w, h, 5);
    const std::vector<uint8_t> current = Shifted(previous, w, h, 7, 0);
    CMotionUnit unit(w, h, 4, CodecConfig::Current);
    unit.SetSearchFrames(current.data(), previous.data());
    unit.Search();
    EXPECT_EQ(unit.Block(0).dx, -7);
    EXPECT_EQ(unit.Block(0).dy, 0);
}

TEST(MotionUnit, VectorsTravelThroughTheByteArrayForm) {
    for (CodecConfig config : {CodecConfig::Current, CodecConfig::Older}) {
        const int w = 64, h = 48;
        CMotionUnit encoder(w, h, 4, config), decoder(w, h, 0, config);
        const std::vector<uint8_t> previous = RandomLuma(w, h, 6);
        const std::vector<uint8_t> current = Shifted(previous, w, h, -2, 1);
        encoder.SetSearchFrames(current.data(), previous.data());
        encoder.Search();
        std::vector<uint8_t> block(4096);
        const size_t size = encoder.EncodeVectors(block.data(), block.size());
        ASSERT_GT(size, 4u);
        EXPECT_EQ(decoder.DecodeVectors(block.data(), size), size);
        for (int i = 0; i < encoder.Blocks(); ++i) {
            EXPECT_EQ(decoder.Block(i).dx, encoder.Block(i).dx) << i;
            EXPECT_EQ(decoder.Block(i).dy, encoder.Block(i).dy) << i;
        }
        EXPECT_EQ(encoder.EncodeVectors(block.data(), size - 1), 0u);  // does not fit: refused
    }
}

TEST(MotionUnit, OlderNeighbourLists) {
    CMotionUnit unit(32, 24, 0, CodecConfig::Older);  // 4 x 3 blocks
    struct Case {
        int block;
        std::vector<int> neighbours;
    };
    const Case cases[] = {{0, {}}, {1, {0}}, {4, {0, 1}}, {5, {4, 1, 2, 0}}, {7, {6, 3, 2}}, {11, {10, 7, 6}}};
    for (const Case& c : cases) {
        const CBlockRecord& b = unit.Block(c.block);
        EXPECT_EQ(std::vector<int>(b.neighbours.begin(), b.neighbours.begin() + b.neighbourCount), c.neighbours)
            << c.block;
    }
}

TEST(MotionUnit, OlderPredictionTruncatesTheMean) {
    CMotionUnit unit(32, 24, 0, CodecConfig::Older);
    unit.Block(4).dx = -3;  // left of block 5
    unit.Block(1).dx = -2;  // top
    unit.Block(2).dx = 0;
    unit.Block(0).dx = 0;
    int8_t pdx = 0, pdy = 0;
    unit.PredictBlockVector(5, pdx, pdy);
    EXPECT_EQ(pdx, -1);  // -5 / 4
    CMotionUnit pair(16, 16, 0, CodecConfig::Older);  // block 2 has neighbours 0 (top) and 1 (top-right)
    pair.Block(0).dx = -3;
    pair.Block(1).dx = -2;
    pair.PredictBlockVector(2, pdx, pdy);
    EXPECT_EQ(pdx, -2);  // -5 / 2 truncates towards zero
    EXPECT_EQ(pdy, 0);
}

TEST(MotionUnit, OlderDecodedVectorsAddTheResidualsToTheNeighbourMeans) {
    // Random residuals, so that means of every sign truncate, on grids with
    // blocks of every kind (corners, edges, inside), one column, one row.
    const struct {
        int w, h;
    } sizes[] = {{48, 40}, {8, 24}, {40, 8}};
    std::mt19937 rng(21);
    for (const auto& size : sizes) {
        CMotionUnit unit(size.w, size.h, 0, CodecConfig::Older);
        std::vector<uint8_t> residuals(2 * static_cast<size_t>(unit.Blocks()));
        for (auto& r : residuals)
            r = static_cast<uint8_t>(static_cast<int>(rng() % 15) - 7);
        CBitWriter writer(1 << 16);
        CContextModel model;
        model.EncodeBytes(residuals.data(), residuals.size(), writer);
        std::vector<uint8_t> form(writer.OutputSize());
        ASSERT_EQ(writer.Output(form.data(), form.size()), form.size());
        EXPECT_EQ(unit.DecodeVectors(form.data(), form.size()), form.size());
        for (int i = 0; i < unit.Blocks(); ++i) {
            const CBlockRecord& b = unit.Block(i);
            int8_t pdx = 0, pdy = 0;
            unit.PredictBlockVector(i, pdx, pdy);
            EXPECT_EQ(b.rdx, static_cast<int8_t>(residuals[static_cast<size_t>(i)])) << size.w << " " << i;
            EXPECT_EQ(b.pdx, pdx) << size.w << " " << i;
            EXPECT_EQ(b.pdy, pdy) << size.w << " " << i;
            EXPECT_EQ(b.dx, std::clamp(b.pdx + b.rdx, -7, 7)) << size.w << " " << i;
            EXPECT_EQ(b.dy, std::clamp(b.pdy + b.rdy, -7, 7)) << size.w << " " << i;
        }
    }
}

TEST(MotionUnit, OlderUniformMotionCodesOnlyTheFirstResidual) {
    const int w = 64, h = 48;
    const std::vector<uint8_t> previous = RandomLuma(w, h, 8);
    const std::vector<uint8_t> current = Shifted(previous, w, h, -3, 0);  // every block's vector is (3, 0)
    CMotionUnit unit(w, h, 0, CodecConfig::Older);
    unit.SetSearchFrames(current.data(), previous.data());
    unit.Search();
    for (int i = 0; i < unit.Blocks(); ++i) {
        const CBlockRecord& b = unit.Block(i);
        if (b.x + 8 >= w)
            continue;  // the last column repeats the edge and may differ
        EXPECT_EQ(b.dx, 3) << i;
        EXPECT_EQ(b.rdx, i == 0 ? 3 : 0) << i;
        EXPECT_EQ(b.rdy, 0) << i;
    }

    // A static scene: all residuals zero, a few bytes in all.
    CMotionUnit still(w, h, 0, CodecConfig::Older);
    still.SetSearchFrames(previous.data(), previous.data());
    still.Search();
    std::vector<uint8_t> block(1024);
    EXPECT_LT(still.EncodeVectors(block.data(), block.size()), 24u);
}
