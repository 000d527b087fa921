/*
 * Keeps a live source in step with real time: the performance counter measures the time since
 * Start, a worker thread sleeps until a sample is due, and samples are stamped with the filter's
 * stream time. Start must come before Elapsed or WaitUntil, which need its frequency and start
 * count.
 */
#include "Pacer.h"

void LivePacer::Start() {
    QueryPerformanceFrequency(&m_frequency);
    QueryPerformanceCounter(&m_start);
}

REFERENCE_TIME LivePacer::Elapsed() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    LONGLONG ticks = now.QuadPart - m_start.QuadPart;
    // Whole seconds and the remainder are scaled separately, because ticks * UNITS could overflow
    // in a long run.
    return static_cast<REFERENCE_TIME>((ticks / m_frequency.QuadPart) * UNITS +
                                       (ticks % m_frequency.QuadPart) * UNITS / m_frequency.QuadPart);
}

void LivePacer::WaitUntil(REFERENCE_TIME due, CAMThread& worker) const {
    for (;;) {
        REFERENCE_TIME left = due - Elapsed();
        if (left <= 0)
            return;
        // One wait for the whole time: a command ends it early.
        DWORD ms = static_cast<DWORD>((left + 9999) / 10000);
        // The wait is rounded up, so 1 unit left gives 1 ms and not a busy loop of zero waits.
        if (WaitForSingleObject(worker.GetRequestHandle(), ms) == WAIT_OBJECT_0)
            return;
    }
}

void StampLiveSample(CBaseFilter* filter, IMediaSample* sample, REFERENCE_TIME duration) {
    FILTER_STATE state = State_Stopped;
    filter->GetState(0, &state);
    CRefTime now;
    // Stream time has a meaning only while running; otherwise the sample goes out without times.
    if (state == State_Running && SUCCEEDED(filter->StreamTime(now))) {
        REFERENCE_TIME start = now.GetUnits(), stop = start + duration;
        sample->SetTime(&start, &stop);
    } else {
        sample->SetTime(nullptr, nullptr);
    }
}

STDMETHODIMP CLiveSource::GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) {
    HRESULT hr = CSource::GetState(dwMilliSecsTimeout, State);
    // Tells the graph not to wait for a first sample when pausing.
    if (hr == S_OK && *State == State_Paused)
        return VFW_S_CANT_CUE;
    return hr;
}
