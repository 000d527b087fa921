#pragma once
// The folder of the running test program, where the build puts every program
// and library (stand-ins, children, stubs).

#include <windows.h>

#include <string>

namespace lmtest {

inline std::string TestProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length);
    return file.substr(0, file.find_last_of("\\/"));
}

}  // namespace lmtest
