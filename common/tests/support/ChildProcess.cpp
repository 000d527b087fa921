/*
 * Runs a child program to its end or to a time limit and answers the message boxes it shows.
 * RunChild alternates a 50 ms wait on the process with a scan of the top-level windows, in which
 * FindBoxes picks the child's visible dialogs and FindMessage reads their text. What was seen, the
 * exit code and the timing come back in a ChildRun, whose started stays false if the process could
 * not be created.
 */
#include "ChildProcess.h"

#include <set>

#include "lmtest/ProgramFolder.h"
#include "lmtest/WindowText.h"

namespace lmcomtest {

std::string ProgramFolder() { return lmtest::TestProgramFolder(); }

namespace {

using lmtest::WindowText;

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct BoxSearch {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK FindBoxes(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<BoxSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // #32770 is the Windows class name of dialogs, which message boxes share.
    if (owner == search->process && IsWindowVisible(window) && ClassName(window) == "#32770")
        search->found.push_back(window);
    return TRUE;
}

// The longest static text of a dialog: a message box's message.
BOOL CALLBACK FindMessage(HWND child, LPARAM context) {
    auto* text = reinterpret_cast<std::string*>(context);
    if (ClassName(child) == "Static") {
        std::string t = WindowText(child);
        if (t.size() > text->size())
            *text = t;
    }
    return TRUE;
}

}  // namespace

ChildRun RunChild(const std::string& program, const std::string& arguments, const std::string& folder, int answer,
                  DWORD limitMs) {
    ChildRun run;
    std::string command = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return run;
    run.started = true;
    std::set<HWND> answered;
    // Zero means that no box has been answered yet, and the time from answer to end is then left
    // at 0.
    DWORD answeredAt = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
            run.ended = true;
            GetExitCodeProcess(process.hProcess, &run.exitCode);
            if (answeredAt)
                run.endedAfterAnswerMs = GetTickCount() - answeredAt;
            break;
        }
        // The unsigned difference stays right even when the tick count wraps around to zero.
        if (GetTickCount() - start > limitMs) {
            // A killed child leaves ended false and exitCode 0; the 99 is not copied into the
            // result.
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        BoxSearch search = {process.dwProcessId, {}};
        EnumWindows(FindBoxes, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.found) {
            // A box can still be visible on the next scan after its answer was posted; the set
            // keeps it from being recorded and answered twice.
            if (!answered.insert(box).second)
                continue;
            MessageBoxSeen seen;
            seen.caption = WindowText(box);
            EnumChildWindows(box, FindMessage, reinterpret_cast<LPARAM>(&seen.text));
            run.boxes.push_back(seen);
            answeredAt = GetTickCount();
            // This is the message a click on the button sends. Posting it returns at once, so a
            // child that does not respond cannot block the time limit.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

}  // namespace lmcomtest
