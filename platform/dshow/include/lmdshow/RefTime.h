// Reference time in 100 ns units, with millisecond conversions.
#pragma once

#include <windows.h>
#include <strmif.h>

constexpr LONGLONG UNITS = 10000000;       // reference-time units per second
constexpr LONGLONG MILLISECONDS = 1000;    // milliseconds per second
constexpr LONGLONG MAX_TIME = 0x7FFFFFFFFFFFFFFFLL;  // the end of any stream

class CRefTime {
public:
    REFERENCE_TIME m_time = 0;

    CRefTime() = default;
    CRefTime(LONG msecs) : m_time(static_cast<REFERENCE_TIME>(msecs) * (UNITS / MILLISECONDS)) {}
    CRefTime(REFERENCE_TIME rt) : m_time(rt) {}

    operator REFERENCE_TIME() const { return m_time; }
    CRefTime& operator=(REFERENCE_TIME rt) { m_time = rt; return *this; }
    CRefTime& operator+=(const CRefTime& rt) { m_time += rt.m_time; return *this; }
    CRefTime& operator-=(const CRefTime& rt) { m_time -= rt.m_time; return *this; }

    LONG Millisecs() const { return static_cast<LONG>(m_time / (UNITS / MILLISECONDS)); }
    LONGLONG GetUnits() const { return m_time; }
};
