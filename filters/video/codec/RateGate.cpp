/*
 * Sorts input frames through a state kept between calls: under rate control they are first counted
 * to measure the input rate, then one opens the gate, and later ones are paced against the last
 * one passed.
 */
#include "codec/RateGate.h"

#include <cmath>

namespace lmvideo {

namespace {

constexpr uint32_t kMeasureMilliseconds = 3000;

uint32_t MillisecondsPerFrame(float rate) { return static_cast<uint32_t>(std::ceil(1000.0f / rate)); }

}  // namespace

CRateGate::Verdict CRateGate::Admit(uint32_t now, bool rateControl, float& frameRate, float& inputRate,
                                    bool& keyPending) {
    if (!rateControl) {
        // Closing the gate lets the first frame after the measurement through at once when rate
        // control returns.
        open_ = false;
        return Verdict::Code;
    }
    if (measureCount_ == 0) {
        measureStart_ = now;
        measureCount_ = 1;
        return Verdict::MeasureOnly;
    }
    if (measureCount_ > 0) {
        ++measureCount_;
        // Unsigned subtraction stays right when the tick wraps past zero.
        const uint32_t elapsed = now - measureStart_;
        if (elapsed < kMeasureMilliseconds) {
            keyPending = true;
            return Verdict::MeasureOnly;
        }
        // Both end frames count: 76 frames over 3000 ms give 25.33.
        inputRate = static_cast<float>(measureCount_) * 1000.0f / static_cast<float>(elapsed);
        measureCount_ = -1;
    }
    now = clock_();
    if (!open_) {
        open_ = true;
        lastDelivered_ = now;
        return Verdict::Code;
    }
    if (frameRate == 0.0f)
        return Verdict::Refuse;
    if (frameRate < 0.01f)
        frameRate = 0.01f;
    const uint32_t interval = MillisecondsPerFrame(frameRate);
    if (inputRate < 1.0f)
        inputRate = 25.0f;
    // Input rate 25 gives 20 ms; with a target of 10 (interval 100), 81 ms since the last pass
    // suffices, 80 does not.
    const uint32_t tolerance = MillisecondsPerFrame(inputRate) / 2;
    // Passes when last delivered + interval < now + tolerance.
    if (static_cast<uint64_t>(now - lastDelivered_) + tolerance <= interval)
        return Verdict::Refuse;
    lastDelivered_ = now;
    return Verdict::Code;
}

}  // namespace lmvideo
