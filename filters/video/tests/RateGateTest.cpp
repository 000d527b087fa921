#include "codec/RateGate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lmvideo;

namespace {

// Input frames 40 ms apart (25 per second) through a gate on an injected
// clock; returns the verdict of each frame.
std::vector<CRateGate::Verdict> PaceFrames(float frameRate, int frames, bool& keyPending, float& inputRate) {
    uint32_t tick = 1000;
    CRateGate gate(tick, [&tick] { return tick; });
    std::vector<CRateGate::Verdict> verdicts;
    for (int i = 0; i < frames; ++i, tick += 40)
        verdicts.push_back(gate.Admit(tick, true, frameRate, inputRate, keyPending));
    return verdicts;
}

}  // namespace

TEST(RateGate, MeasuresThreeSecondsThenPassesEveryThirteenthFrameAtTwoPerSecond) {
    bool keyPending = false;
    float inputRate = 30.0f;
    const auto verdicts = PaceFrames(2.0f, 200, keyPending, inputRate);
    // Frames 0..74 fall inside the first 3000 ms: measured, not delivered.
    for (int i = 0; i < 75; ++i)
        ASSERT_EQ(verdicts[i], CRateGate::Verdict::MeasureOnly) << i;
    EXPECT_TRUE(keyPending);
    EXPECT_NEAR(inputRate, 76 * 1000.0f / 3000.0f, 0.01f);
    // Frame 75 ends the measurement and opens the gate; then a frame passes
    // once 520 ms have gone by (500 ms interval, 20 ms tolerance: the gap
    // must exceed 480 ms).
    std::vector<int> passed;
    for (int i = 75; i < 200; ++i)
        if (verdicts[i] == CRateGate::Verdict::Code)
            passed.push_back(i);
    ASSERT_GE(passed.size(), 5u);
    EXPECT_EQ(passed[0], 75);
    for (size_t k = 1; k < passed.size(); ++k)
        EXPECT_EQ(passed[k] - passed[k - 1], 13) << k;
}

TEST(RateGate, ZeroFrameRateRefusesAndRateControlOffCodesEverything) {
    bool keyPending = false;
    float inputRate = 25.0f;
    const auto verdicts = PaceFrames(0.0f, 120, keyPending, inputRate);
    EXPECT_EQ(verdicts[75], CRateGate::Verdict::Code);  // the gate opens
    for (int i = 76; i < 120; ++i)
        EXPECT_EQ(verdicts[i], CRateGate::Verdict::Refuse) << i;

    uint32_t tick = 0;
    CRateGate gate(tick, [&tick] { return tick; });
    float rate = 2.0f;
    for (int i = 0; i < 10; ++i, tick += 40)
        EXPECT_EQ(gate.Admit(tick, false, rate, inputRate, keyPending), CRateGate::Verdict::Code);
}

TEST(RateGate, EstimateBelowOneCountsAs25AndFrameRateBelowOneHundredthAsOneHundredth) {
    // Three frames measure the input: the third, 3000 or 3003 ms after the
    // first, ends the measurement (estimate 1.0 or 0.999 frames per second)
    // and opens the gate; one more frame follows `gap` ms later. An estimate
    // below 1 becomes 25 (tolerance 20 ms), 1.0 stays (tolerance 500 ms); a
    // FrameRate below 0.01 becomes 0.01 (interval 100000 ms, not 101011).
    struct Case {
        float frameRate;
        uint32_t measured;  // ms from the first frame to the third
        uint32_t gap;
        CRateGate::Verdict verdict;
        float frameRateAfter, inputRateAfter;
    };
    using V = CRateGate::Verdict;
    const Case cases[] = {
        {2.0f, 3003, 480, V::Refuse, 2.0f, 25.0f},          {2.0f, 3003, 481, V::Code, 2.0f, 25.0f},
        {2.0f, 3000, 1, V::Code, 2.0f, 1.0f},               {0.0099f, 3003, 99980, V::Refuse, 0.01f, 25.0f},
        {0.0099f, 3003, 99981, V::Code, 0.01f, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame rate " << c.frameRate << ", measured over " << c.measured
                                        << " ms, gap " << c.gap);
        uint32_t tick = 5000;
        CRateGate gate(tick, [&tick] { return tick; });
        float frameRate = c.frameRate, inputRate = 10.0f;
        bool keyPending = false;
        const uint32_t start = tick;
        for (const uint32_t at : {0u, 1000u, c.measured}) {
            tick = start + at;
            const V verdict = gate.Admit(tick, true, frameRate, inputRate, keyPending);
            ASSERT_EQ(verdict, at == c.measured ? V::Code : V::MeasureOnly) << at;
        }
        tick += c.gap;
        EXPECT_EQ(gate.Admit(tick, true, frameRate, inputRate, keyPending), c.verdict);
        EXPECT_EQ(frameRate, c.frameRateAfter);
        EXPECT_EQ(inputRate, c.inputRateAfter);
    }
}
