#pragma once
// A window's text as a Windows test reads it (up to 2047 characters).

#include <windows.h>

#include <string>

namespace lmtest {

inline std::string WindowText(HWND window) {
    char text[2048] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace lmtest
