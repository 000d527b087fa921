#include "StandIn.h"

#include <cstdlib>

#include "ChildProcess.h"

namespace lmcomtest {

StandIn::StandIn(int status, const std::string& reply, const std::string& recordFile, int requests) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return;
    // The pipe is created with both ends inheritable; the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const std::string program = ProgramFolder() + "\\http_standin.exe";
    std::string command = "\"" + program + "\" --status " + std::to_string(status) + " --reply \"" + reply +
                          "\" --record \"" + recordFile + "\" --requests " + std::to_string(requests);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const bool started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &m_process);
    // Must come before the read: with a write end still open here, ReadFile would wait forever on
    // a child that exits without printing.
    CloseHandle(writeEnd);
    if (started) {
        // "port <n>\n"
        std::string line;
        char c;
        DWORD got = 0;
        while (line.size() < 64 && ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n')
            line += c;
        if (line.rfind("port ", 0) == 0)
            m_port = std::atoi(line.c_str() + 5);
    }
    CloseHandle(readEnd);
}

StandIn::~StandIn() {
    if (!m_process.hProcess)
        return;
    // A zero timeout only asks whether the process has already ended.
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

std::string StandIn::Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

DWORD StandIn::Wait(DWORD limitMs) {
    // Also the result when the child never started or the limit ran out.
    DWORD code = STILL_ACTIVE;
    if (m_process.hProcess && WaitForSingleObject(m_process.hProcess, limitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

}  // namespace lmcomtest
