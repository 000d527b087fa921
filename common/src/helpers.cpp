/*
 * Holds a few shared globals, sorts a packed Windows version word into a system family and turns
 * calendar or DOS date fields into a time_t by way of mktime.
 */
#include "com/helpers.h"

#include "com/Resource.h"

fictive_null nil;
const char* const EMPTY_STRING = "";
unsigned int Checker = 1;

namespace com {

bool g_underDebugger = false;

OSVesion OSVersionFromVersionWord(unsigned long version) {
    // The low byte is the major version and a clear top bit marks the NT family: 0xC0000004 has
    // the bit set and major 4, giving OS_WIN9X.
    const unsigned major = version & 0xFF;
    const bool ntFamily = (version & 0x80000000UL) == 0;
    if (ntFamily && major >= 3 && major <= 5)
        return OS_WINNT;
    if (!ntFamily && (major == 3 || major == 4))
        return OS_WIN9X;
    return OS_UNKNOWN;
}

namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second, int daylight) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = daylight;
    return std::mktime(&t);
}

}  // namespace

Time::Time(int year, int month, int day, int hour, int minute, int second, int daylight)
    : value(LocalTime(year, month, day, hour, minute, second, daylight)) {}

// DOS time packs hour, minute and two-second units in 5, 6 and 5 bits: 0x6BC5 is 13:30:10.
Time::Time(unsigned short dosDate, unsigned short dosTime, int daylight)
    : value(LocalTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                      (dosTime >> 5) & 0x3F, 2 * (dosTime & 0x1F), daylight)) {}

}  // namespace com
