/*
 * Checks the mapping of a Windows version word to a system family, the conversion of DOS date and
 * time words, and a few shared values.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "com/helpers.h"

namespace {

TEST(OSVersion, FamilyFromTheVersionWord) {
    // The low byte is the major version and the next byte the minor one; the top bit marks the
    // Windows 9x line. 0x0A280105 reads as 5.1 with build 0x0A28, which is 2600.
    struct Case {
        unsigned long word;
        com::OSVesion family;
    } cases[] = {
        {0x0A280105, com::OS_WINNT},       // XP 5.1, build 2600
        {0x05650004, com::OS_WINNT},       // NT 4.0
        {0x00000005, com::OS_WINNT},       // 2000
        {0x1DB00106, com::OS_UNKNOWN},     // 7 (6.1)
        {0xC0000A04, com::OS_WIN9X},       // 98 (4.10)
        {0x80000004, com::OS_WIN9X},       // 95
        {0x80000005, com::OS_UNKNOWN},
        {0x00000002, com::OS_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.family, com::OSVersionFromVersionWord(c.word)) << std::hex << c.word;
}

TEST(Time, FromDosDateAndTime) {
    // 0x3021 holds year 24 counted from 1980, month 1 and day 1, hence 2004, which tm_year gives
    // as 104.
    const com::Time t(0x3021, 0x0000, 0);
    std::tm local = *std::localtime(&t.value);
    EXPECT_EQ(104, local.tm_year);
    EXPECT_EQ(0, local.tm_mon);
    EXPECT_EQ(1, local.tm_mday);
    EXPECT_EQ(0, local.tm_hour);
    EXPECT_EQ(0, local.tm_min);

    // 2010-07-15 13:45:58
    const com::Time u(static_cast<unsigned short>((30 << 9) | (7 << 5) | 15),
                      static_cast<unsigned short>((13 << 11) | (45 << 5) | 29), -1);
    EXPECT_EQ(com::Time(2010, 7, 15, 13, 45, 58, -1).value, u.value);
}

TEST(Helpers, SharedValues) {
    EXPECT_STREQ("", EMPTY_STRING);
    EXPECT_EQ(1u, Checker);
    EXPECT_FALSE(com::g_underDebugger);
}

}  // namespace
