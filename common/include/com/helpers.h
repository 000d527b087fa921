#pragma once
// Small helpers of LmCom: the system family, a time value from broken-down or
// DOS date and time, and exported values that callers share.

#include <ctime>

#include "com/LmComApi.h"

namespace com {

enum OSVesion : int {
    OS_UNKNOWN = -1,
    OS_WIN9X = 4,  // Windows 95, 98, Me
    OS_WINNT = 5,  // Windows NT 3 to 5
};

// The system family; a known answer is remembered, -1 is asked again.
LMCOM_API OSVesion GetOSVer();
// The family that a GetVersion() word names.
LMCOM_API OSVesion OSVersionFromVersionWord(unsigned long version);

// Seconds since 1970-01-01 00:00 UTC of a local time.
struct LMCOM_API Time {
    Time(int year, int month, int day, int hour, int minute, int second, int daylight);
    // DOS date: day bits 0-4, month 5-8, year - 1980 9-15; DOS time: seconds / 2
    // bits 0-4, minute 5-10, hour 11-15.
    Time(unsigned short dosDate, unsigned short dosTime, int daylight);

    std::time_t value;
};

extern LMCOM_API bool g_underDebugger;

}  // namespace com

// The empty text, a default that callers share.
extern LMCOM_API const char* const EMPTY_STRING;
extern LMCOM_API unsigned int Checker;
