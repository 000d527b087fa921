// Real-time pacing of a live stream on its worker thread.
#pragma once

#include <lmdshow/BaseClasses.h>

class LivePacer {
public:
    // Restarts the clock at zero.
    void Start();
    // Time since Start, in 100 ns units.
    REFERENCE_TIME Elapsed() const;
    // Sleeps until `due` on the pacer's clock; returns early when the worker
    // has a command waiting (so a stop is never held up by a frame).
    void WaitUntil(REFERENCE_TIME due, CAMThread& worker) const;

private:
    LARGE_INTEGER m_start{};
    LARGE_INTEGER m_frequency{};
};

// Stream time stamps of a live capture: now on the filter's clock while the
// filter runs, none otherwise.
void StampLiveSample(CBaseFilter* filter, IMediaSample* sample, REFERENCE_TIME duration);
