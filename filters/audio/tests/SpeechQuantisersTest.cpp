/*
 * Checks the quantisers and their inverses without the filters around them. The tests feed in
 * values whose nearest code is known, then compare the chosen index, the value written back in
 * place and what the decoding side makes of that index. The gain quantiser and decoder carry state
 * from frame to frame, so their frames form a sequence whose order matters. The voicing, spectrum
 * and codebook searches are tested one call at a time.
 */
#include "SpeechQuantisers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SpeechTables.h"

namespace speech {
namespace {

TEST(SpeechQuantisers, UniformQuantiserPicksTheFirstLevelWhoseUpperHalfStepExceedsTheValue) {
    struct Case {
        float value, low, high;
        int levels, index;
        float quantised;
    };
    // 32 levels leave 31 steps of about 1.677. The first boundary is half a step above 25, at
    // 25.839, so 25.8 keeps index 0 and 26.0 gets index 1. Values outside the range go to the
    // nearest end.
    const float step = 52.0f / 31;
    const Case cases[] = {
        {24.0f, 25, 77, 32, 0, 25.0f},
        {25.8f, 25, 77, 32, 0, 25.0f},
        {26.0f, 25, 77, 32, 1, 25.0f + step},
        {80.0f, 25, 77, 32, 31, 77.0f},
        {0.1f, 0, 0.25f, 2, 0, 0.0f},
        {0.125f, 0, 0.25f, 2, 1, 0.25f},  // on the boundary: not exceeded
        {std::log10(50.0f), kLogPitchLow, kLogPitchHigh, kPitchLevels, 55,
         kLogPitchLow + 55 * (kLogPitchHigh - kLogPitchLow) / 125},
    };
    for (const Case& c : cases) {
        float v = c.value;
        EXPECT_EQ(QuantiseUniform(&v, c.low, c.high, c.levels), c.index) << c.value;
        EXPECT_NEAR(v, c.quantised, 1e-5) << c.value;
        EXPECT_NEAR(DequantiseUniform(c.index, c.low, c.high, c.levels), v, 1e-5) << c.value;
    }
}

TEST(SpeechQuantisers, GainsSurviveQuantiserAndDecoder) {
    GainQuantiser quantiser;
    GainDecoder decoder;
    // The order matters: {60, 61} can take the midpoint code, index 0, only because a similar
    // frame came before it. Later frames force large jumps and values beyond both ends of the
    // range.
    const float frames[][2] = {{60, 60}, {60, 61}, {40, 70}, {77, 30}, {31, 30}, {10, 90}};
    int midpointFrames = 0;
    for (const auto& frame : frames) {
        float gain[2] = {frame[0], frame[1]};
        int index[2];
        quantiser.Quantise(gain, index);
        ASSERT_GE(index[0], 0);
        ASSERT_LE(index[0], 7);
        ASSERT_GE(index[1], 0);
        ASSERT_LE(index[1], 31);
        midpointFrames += index[0] == 0;
        float decoded[2];
        decoder.Decode(index, decoded);
        // Quantise overwrites gain with the quantised values, so this compares the two sides with
        // each other and not with the input.
        EXPECT_NEAR(decoded[0], gain[0], 1e-4) << frame[0];
        EXPECT_NEAR(decoded[1], gain[1], 1e-4) << frame[1];
        EXPECT_GE(gain[0], kGainLow);
        EXPECT_LE(gain[0], kGainHigh);
    }
    EXPECT_GE(midpointFrames, 1);  // {60, 61} after {60, 60}
}

TEST(SpeechQuantisers, GainJumpWithMidpointCodeIsUndoneOnlyOnTheFirstFrameInARow) {
    GainDecoder decoder;
    float gain[2];
    // Index 21 stands for 25 + 21 * 52 / 31, about 60.2 dB.
    const int start[2] = {3, 21};  // gain 2 about 60 dB
    decoder.Decode(start, gain);
    const float level60 = gain[1];
    const int jump[2] = {0, 31};  // 77 dB with the midpoint code
    decoder.Decode(jump, gain);
    EXPECT_EQ(gain[1], level60);  // taken for an error
    decoder.Decode(jump, gain);
    EXPECT_EQ(gain[1], 77.0f);  // a second jump in a row stands
    // The midpoint is taken from the last accepted gain, about 60.2, and the new 77, which gives
    // about 68.6.
    EXPECT_NEAR(gain[0], 0.5f * (77.0f + level60), 1e-4);
    decoder.Decode(jump, gain);
    EXPECT_EQ(gain[1], 77.0f);
    // Index 0 would be 25 dB. The steady frame before it cleared the memory of the earlier error,
    // so this drop counts as a first one.
    const int drop[2] = {0, 0};
    decoder.Decode(drop, gain);
    EXPECT_EQ(gain[1], 77.0f);  // a new jump after a steady frame is undone again
}

TEST(SpeechQuantisers, RemapKeepsTheTopAndNeverDividesByZero) {
    EXPECT_NEAR(RemapGain(30.0f, 30.0f), 26.0f, 1e-5);  // floor to 25 + 0.2 (30 - 25)
    EXPECT_NEAR(RemapGain(77.0f, 30.0f), 77.0f, 1e-4);
    // Floors just below, at and above the top level of 77, where the distance from floor to top
    // shrinks to nothing or turns negative. The result must stay finite and keep rising with the
    // gain.
    for (float floor : {76.5f, 77.0f, 90.0f}) {
        float previous = -1e30f;
        for (float g = 0.0f; g <= 95.0f; g += 5.0f) {
            const float r = RemapGain(g, floor);
            ASSERT_TRUE(std::isfinite(r)) << floor << " " << g;
            ASSERT_GT(r, previous) << floor << " " << g;
            previous = r;
        }
    }
}

TEST(SpeechQuantisers, VoicingCodeWithOnlyTheTopBandIsAllUnvoiced) {
    // Only the last band exceeds 0.6 besides the first, which would give code 0b0001; that code is
    // replaced by 0, and the band values are rewritten to match.
    float bpvc[5] = {0.9f, 0.1f, 0.2f, 0.3f, 0.9f};
    int index;
    EXPECT_EQ(QuantiseVoicing(bpvc, 0.6f, &index), 0);
    EXPECT_EQ(index, 0);
    const float voicedOnly[5] = {1, 0, 0, 0, 0};
    for (int b = 0; b < 5; ++b) EXPECT_EQ(bpvc[b], voicedOnly[b]);

    float mixed[5] = {0.9f, 0.9f, 0.1f, 0.7f, 0.1f};
    EXPECT_EQ(QuantiseVoicing(mixed, 0.6f, &index), 0);
    // The second band is the highest bit and the fifth the lowest. The first band has no bit; it
    // decides the return value.
    EXPECT_EQ(index, 0b1010);
    // A first band equal to the threshold does not exceed it, so the frame is unvoiced and the
    // other bands are ignored.
    float unvoiced[5] = {0.6f, 1, 1, 1, 1};
    EXPECT_EQ(QuantiseVoicing(unvoiced, 0.6f, &index), 1);
    EXPECT_EQ(index, 0);

    float decoded[5];
    DequantiseVoicing(true, 0b0001, decoded);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(decoded[b], voicedOnly[b]) << b;
    DequantiseVoicing(true, 0b1010, decoded);
    const float expected[5] = {1, 1, 0, 1, 0};
    for (int b = 0; b < 5; ++b) EXPECT_EQ(decoded[b], expected[b]) << b;
    DequantiseVoicing(false, 0b1111, decoded);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(decoded[b], 0.0f) << b;
}

TEST(SpeechQuantisers, LsfSearchFindsAPathOfTheCodebook) {
    const int path[4] = {5, 10, 20, 30};
    float target[10], quantised[10];
    // The target is decoded from a known path, so an exact match exists and the search must not
    // lose it between its four stages.
    LsfDecode(path, target);
    float weights[10];
    std::fill(weights, weights + 10, 1.0f);
    int indices[4];
    LsfSearch(target, weights, indices, quantised);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(indices[s], path[s]) << s;
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(quantised[i], target[i], 1e-6) << i;

    // Off the codebook the search still lands close.
    float flat[10];
    for (int i = 0; i < 10; ++i) flat[i] = (i + 1) / 11.0f;
    LsfSearch(flat, weights, indices, quantised);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(quantised[i], flat[i], 0.02f) << i;
}

TEST(SpeechQuantisers, FullSearchFindsTheNearestEntry) {
    const float* codebook = &Prepared().fourierCodebook[0][0];
    float target[10];
    // The small offset keeps the target from matching entry 37 exactly, so the search has to find
    // the smallest distance and not a distance of zero.
    for (int j = 0; j < 10; ++j) target[j] = codebook[37 * 10 + j] + 0.001f;
    EXPECT_EQ(FullSearch(target, codebook, kFourierCodebookSize, kHarmonics), 37);
}

}  // namespace
}  // namespace speech
