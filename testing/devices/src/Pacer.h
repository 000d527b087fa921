// Live sources: their filter state and the real-time pacing of their streams
// on the worker thread.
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

// A live source filter: it cannot cue data while paused.
class CLiveSource : public CSource {
public:
    using CSource::CSource;
    // VFW_S_CANT_CUE while paused.
    STDMETHODIMP GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
};
