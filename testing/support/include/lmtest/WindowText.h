#pragma once
// Reading windows in Windows tests: a window's text (up to 2047
// characters); a top-level window of a process by its title.

#include <windows.h>

#include <string>

namespace lmtest {

inline std::string WindowText(HWND window) {
    char text[2048] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

namespace detail {

struct ProcessWindowSearch {
    DWORD process;
    const std::string& title;
    bool visibleOnly;
    HWND found;
};

inline BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || (search->visibleOnly && !::IsWindowVisible(window)) ||
        WindowText(window) != search->title)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace detail

// The first top-level window of the process with the title (only a visible
// one when visibleOnly), or null.
inline HWND FindProcessWindow(DWORD process, const std::string& title, bool visibleOnly = false) {
    detail::ProcessWindowSearch search{process, title, visibleOnly, nullptr};
    ::EnumWindows(&detail::MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace lmtest
