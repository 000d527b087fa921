#pragma once
// The compressor's pacing of its output: over its first three seconds it
// measures the input frame rate (those frames are coded, so that the
// reference keeps up, but not delivered); then a frame passes once the
// target frame interval has gone by since the last one passed, with half an
// input frame interval of tolerance. The measurement runs once per gate.

#include <cstdint>
#include <functional>

namespace lmvideo {

class CRateGate {
public:
    enum class Verdict { Code, MeasureOnly, Refuse };

    // now: the tick (milliseconds) at construction; clock: the tick source,
    // read again when a frame reaches the gate.
    CRateGate(uint32_t now, std::function<uint32_t()> clock) : lastDelivered_(now), clock_(std::move(clock)) {}

    // One input frame at tick `now`. frameRate and inputRate are the
    // FrameRate and MaxFrameRate settings, which the gate may change (the
    // measurement sets inputRate); keyPending is set while measuring.
    Verdict Admit(uint32_t now, bool rateControl, float& frameRate, float& inputRate, bool& keyPending);

private:
    int32_t measureCount_ = 0;  // 0 not started, > 0 measuring, -1 done
    uint32_t measureStart_ = 0;
    bool open_ = false;
    uint32_t lastDelivered_;
    std::function<uint32_t()> clock_;
};

}  // namespace lmvideo
