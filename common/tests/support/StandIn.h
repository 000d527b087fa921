#pragma once
// The HTTP stand-in server (testing/http) as a child process of a test.

#include <windows.h>

#include <string>

namespace lmcomtest {

class StandIn {
public:
    // Answers every request with the status and reply; records the requests
    // in the file.
    StandIn(int status, const std::string& reply, const std::string& recordFile, int requests = 1);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool Started() const { return m_port != 0; }
    // "http://127.0.0.1:<port>"
    std::string Address() const;
    // Waits until the stand-in has served its requests; its exit code.
    DWORD Wait(DWORD limitMs = 20000);

private:
    PROCESS_INFORMATION m_process = {};
    int m_port = 0;
};

}  // namespace lmcomtest
