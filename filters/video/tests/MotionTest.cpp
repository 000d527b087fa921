#include "codec/CpuFeatures.h"
#include "codec/MotionUnit.h"
#include "codec/WeightedAdd.h"
#include "codec/SadKernels.h"

#include <gtest/gtest.h>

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
            if (level == 0) {
                // The partial order may give up on a better candidate, but
                // never accepts a worse one and never misreports one it keeps.
                if (got < best) {
                    ASSERT_EQ(got, exact);
                }
                if (exact >= best) {
                    ASSERT_GE(got, best);
                }
            } else {
                ASSERT_EQ(got < best, row < best) << kernel.name;
                if (row < best) {
                    ASSERT_EQ(got, row) << kernel.name;
                }
            }
        }
    }
}

TEST(WeightedAddKernels, EveryKernelGivesThePlainSums) {
    // Full 16-bit samples, so that products and sums wrap; every length of a
    // window row and the odd tails.
    std::mt19937 rng(21);
    EXPECT_STREQ(WeightedAddKernelFor(CodecConfig::Older).name, "plain");
    for (int k = 0; k < WeightedAddKernelCount(); ++k) {
        const WeightedAddKernel& kernel = WeightedAddKernelAt(k);
        for (int trial = 0; trial < 2000; ++trial) {
            const int count = 1 + static_cast<int>(rng() % 48);
            std::vector<int16_t> acc(count), samples(count), weights(count);
            for (int i = 0; i < count; ++i) {
                acc[i] = static_cast<int16_t>(rng());
                samples[i] = static_cast<int16_t>(trial % 2 ? rng() : rng() % 600);
                weights[i] = static_cast<int16_t>(rng() % 65);
            }
            std::vector<int16_t> expected = acc;
            WeightedAddPlain(expected.data(), samples.data(), weights.data(), count);
            kernel.add(acc.data(), samples.data(), weights.data(), count);
            ASSERT_EQ(acc, expected) << kernel.name << " count " << count;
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
    std::vector<int16_t> picture(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(2);
    for (auto& v : picture)
        v = static_cast<int16_t>(static_cast<int>(rng() % 512) - 128);
    unit.SetReference(picture.data());
    std::vector<int16_t> prediction(picture.size());
    unit.Predict(prediction.data());
    for (int i = 0; i < unit.Blocks(); ++i) {
        EXPECT_EQ(unit.Block(i).dx, 0);
        EXPECT_EQ(unit.Block(i).dy, 0);
    }
    EXPECT_EQ(prediction, picture);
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
        std::vector<int16_t> picture(static_cast<size_t>(w) * h * 3);
        for (size_t i = 0; i < picture.size(); i += 3) {
            picture[i] = 300;
            picture[i + 1] = -20;
            picture[i + 2] = 37;
        }
        unit.SetReference(picture.data());
        std::vector<int16_t> prediction(picture.size());
        unit.Predict(prediction.data());
        EXPECT_EQ(prediction, picture) << w << "x" << h;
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
