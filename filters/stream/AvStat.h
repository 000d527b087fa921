#pragma once
// Statistics of one stream: samples, payload bytes and failures since the
// counters started, read from other threads while the stream runs.

#include <windows.h>

#include <atomic>

class CAVStat {
public:
    CAVStat() { ResetStat(); }
    virtual ~CAVStat() = default;

    // Counters to zero; the time counts from now.
    void ResetStat()
    {
        m_samples = 0;
        m_bytes = 0;
        m_failures = 0;
        m_start = GetTickCount();
    }
    void CountSample(DWORD bytes)
    {
        m_samples.fetch_add(1);
        m_bytes.fetch_add(bytes);
    }
    void CountFailure() { m_failures.fetch_add(1); }

    void ReadStat(DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs) const
    {
        *samples = m_samples;
        *bytes = m_bytes;
        *failures = m_failures;
        *elapsedMs = GetTickCount() - m_start;
    }

private:
    std::atomic<DWORD> m_samples{0};
    std::atomic<DWORD> m_bytes{0};
    std::atomic<DWORD> m_failures{0};
    std::atomic<DWORD> m_start{0};
};
