/*
 * Checks that SetupCrashHandler installs a filter and keeps it on a second call, and that
 * RemoveCrashHandler restores the previous one and changes nothing when repeated.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "com/crash.h"

namespace {

LONG WINAPI SomeFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    // Setting a filter returns the old one, so reading means swapping in null and putting the
    // answer back.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    return current;
}

// Setting up installs the library's filter; removing puts back whatever was
// there before, also when there was none.
TEST(CrashSetup, RemovePutsBackThePreviousFilter) {
    const LPTOP_LEVEL_EXCEPTION_FILTER harness = CurrentFilter();
    for (LPTOP_LEVEL_EXCEPTION_FILTER previous : {&SomeFilter, LPTOP_LEVEL_EXCEPTION_FILTER(nullptr)}) {
        SetUnhandledExceptionFilter(previous);
        EXPECT_TRUE(com::SetupCrashHandler());
        const LPTOP_LEVEL_EXCEPTION_FILTER installed = CurrentFilter();
        EXPECT_NE(previous, installed);
        EXPECT_NE(nullptr, installed);
        EXPECT_TRUE(com::SetupCrashHandler());
        EXPECT_EQ(installed, CurrentFilter());
        com::RemoveCrashHandler();
        EXPECT_EQ(previous, CurrentFilter());
        com::RemoveCrashHandler();
        EXPECT_EQ(previous, CurrentFilter());
    }
    // The filter belongs to the whole process, so the one found at the start is restored for later
    // tests.
    SetUnhandledExceptionFilter(harness);
}

}  // namespace
