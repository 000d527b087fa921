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
