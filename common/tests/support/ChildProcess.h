#pragma once
// Runs a program of the build as a child process and answers its message
// boxes as a user would, recording what they said.

#include <windows.h>

#include <string>
#include <vector>

namespace lmcomtest {

// The folder of the running test program, where the build puts every program.
std::string ProgramFolder();

struct MessageBoxSeen {
    std::string caption;
    std::string text;
};

struct ChildRun {
    bool started = false;
    bool ended = false;  // false: not started, or killed after the time limit
    DWORD exitCode = 0;
    DWORD endedAfterAnswerMs = 0;  // from the last answered box to the end
    std::vector<MessageBoxSeen> boxes;
};

// Starts "program arguments" in the folder and presses the button `answer`
// (IDOK, IDYES, IDNO ...) of every message box that the child shows.
ChildRun RunChild(const std::string& program, const std::string& arguments, const std::string& folder, int answer,
                  DWORD limitMs = 60000);

}  // namespace lmcomtest
