#pragma once
// Crash reports. Whoever runs a message loop guards it with
// SetUnhandledExceptionFilter(com::DefaultCrashHandlerFilter) (after
// com::RemoveCrashHandler), and std::set_terminate(com::CrashTerminateHandler)
// so that a C++ exception nobody catches gives the same report. The filter
// appends a report (fault, call stack, registers) to "Lumoro bug report.txt"
// beside the executable, asks the user whether to send it, posts it on
// consent to the error-report service and ends the process with exit code -1.
//
// The service's address (scheme, host and port) is the string value "Address"
// of HKEY_CURRENT_USER\Software\Tarvo Labs\Tarvo Video Network Client\ErrorReport;
// without it, "http://" and the value "Server" of the key's sibling "Connect3";
// the service's path follows it.

#include <windows.h>

#include "com/LmComApi.h"

namespace com {

// 0 under a debugger or while a report is under way; otherwise does not return.
LMCOM_API LONG WINAPI DefaultCrashHandlerFilter(EXCEPTION_POINTERS* info);
// Installs the library's own unhandled-exception filter, which calls
// DefaultCrashHandlerFilter.
LMCOM_API bool SetupCrashHandler();
// Puts back the filter that SetupCrashHandler replaced.
LMCOM_API void RemoveCrashHandler();
// Writes to address 0.
LMCOM_API void CrashTest();
// A std::terminate handler that writes the report for the code of an uncaught
// C++ exception, then aborts when the filter returns.
[[noreturn]] LMCOM_API void CrashTerminateHandler();

}  // namespace com
