// A program that loads LmCom and then logs, warns, fails or crashes as its
// arguments ask. The crash modes guard their message loop as a client does.
//
//   lmcom_child log                  nothing more (the log file's banners)
//   lmcom_child warn|error TEXT      the warning or error tracer
//   lmcom_child warn-format|error-format TEXT
//                                    the same with a com::format result
//   lmcom_child crash-wndproc        an access violation in a window procedure
//   lmcom_child crash-divzero        an integer division by zero in the loop
//   lmcom_child crash-deep N         an access violation N calls deep
//   lmcom_child crash-throw          a C++ exception that nobody catches
//   lmcom_child crash-terminate      std::terminate
//   lmcom_child crash-entry          the library's own filter and test fault
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "com/crash.h"
#include "com/format.h"
#include "com/trace.h"

namespace {

const UINT kFault = WM_APP + 1;
std::string g_mode;
int g_depth = 0;
volatile int g_zero = 0;
volatile int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void FaultInWindowProcedure() { *g_nowhere = 1; }

__attribute__((noinline)) int Recurse(int depth) {
    if (depth == 0) {
        *g_nowhere = 2;
        return 0;
    }
    return Recurse(depth - 1) + g_zero;
}

__attribute__((noinline)) int DivideInLoop() { return 100 / g_zero; }

__attribute__((noinline)) void ThrowInLoop() { throw std::runtime_error("nobody catches this"); }

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFault && g_mode == "crash-wndproc")
        FaultInWindowProcedure();
    if (message == kFault && g_mode == "crash-deep")
        Recurse(g_depth);
    return DefWindowProcA(window, message, wParam, lParam);
}

__attribute__((noinline)) int RunGuardedLoop() {
    if (g_mode == "crash-entry") {
        com::SetupCrashHandler();
    } else {
        com::RemoveCrashHandler();
        SetUnhandledExceptionFilter(com::DefaultCrashHandlerFilter);
        std::set_terminate(com::CrashTerminateHandler);
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LmComChildWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, "LmCom child", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    PostMessageA(window, kFault, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == kFault) {
            if (g_mode == "crash-divzero")
                return DivideInLoop();
            if (g_mode == "crash-throw")
                ThrowInLoop();
            if (g_mode == "crash-terminate")
                std::terminate();
            if (g_mode == "crash-entry")
                com::CrashTest();
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_mode = argc > 1 ? argv[1] : "";
    const char* text = argc > 2 ? argv[2] : "";
    if (g_mode == "log")
        return 0;
    if (g_mode == "warn") {
        *g_pWrnTracer << text;
        return 0;
    }
    if (g_mode == "error") {
        *g_pErrTracer << text;
        return 0;
    }
    if (g_mode == "warn-format") {
        *g_pWrnTracer << com::format("%s", text);
        return 0;
    }
    if (g_mode == "error-format") {
        *g_pErrTracer << com::format("%s", text);
        return 0;
    }
    if (g_mode.rfind("crash-", 0) == 0) {
        g_depth = std::atoi(text);
        RunGuardedLoop();
        return 4;  // not reached: the crash filter ends the process
    }
    return 2;
}
