// TarvoTuning.exe as processes in one prefix: a second start brings the
// first wizard forward and ends; with an argument the wizard starts the
// client ("Lumaro.exe -foreground") after Finish and after Cancel, without
// one it starts nothing; a missing client gives the error box.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <lmtest/MessagePump.h>
#include <lmtest/ProgramFolder.h>
#include <lmtest/TempDir.h>
#include <lmtest/WindowText.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Windows gives every process that registers the same string the same message number, so the test
// can ask windows of another process whether they belong to the wizard.
const UINT kProbe = RegisterWindowMessageA("TarvoWizard-92ECF6A7-E318-41aa-A4CA-9C25BB59F3E8");

fs::path TestFolder() { return lmtest::TestProgramFolder(); }

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 30000) {
    return lmtest::WaitUntil(condition, timeoutMs);
}

// Asks one top-level window and takes it for the wizard when it answers with the message's own
// number. The 200 ms limit and the hung check keep an unresponsive window from holding up the
// search. FALSE ends the enumeration at the first match.
BOOL CALLBACK Probe(HWND hWnd, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(hWnd, kProbe, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, &answer) && answer == kProbe) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Looks at all top-level windows of the desktop, so a wizard started outside the test would be
// found too. The result of EnumWindows is ignored because it is also FALSE when Probe stops early
// on a match.
HWND RunningWizard() {
    HWND found = nullptr;
    EnumWindows(&Probe, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Matches by file name in any case and over the whole system, so a client started from another
// folder counts as well.
bool ClientRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is filled in first.
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL ok = Process32First(snapshot, &entry); ok && !found; ok = Process32Next(snapshot, &entry))
        found = _stricmp(entry.szExeFile, "Lumaro.exe") == 0;
    CloseHandle(snapshot);
    return found;
}

// Gives each test a folder with its own copy of the wizard. Without AddClientStub there is no
// client beside it.
class WizardProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The wizard runs from a folder of its own and finds the framework's
        // modules through PATH.
        std::string path = TestFolder().string();
        char current[8192] = {};
        GetEnvironmentVariableA("PATH", current, sizeof current);
        // Changes the test process's own environment, which the wizards inherit because Start
        // passes no environment block.
        SetEnvironmentVariableA("PATH", (path + ";" + current).c_str());
        fs::copy_file(TestFolder() / "TarvoTuning.exe", dir / "TarvoTuning.exe");
    }
    // Ends wizards that a failed check left running. Both records start zeroed, so a process that
    // was never started is skipped.
    void TearDown() override {
        for (PROCESS_INFORMATION* p : {&first, &second}) {
            if (p->hProcess) {
                TerminateProcess(p->hProcess, 1);
                CloseHandle(p->hProcess);
                CloseHandle(p->hThread);
            }
        }
    }

    void AddClientStub() { fs::copy_file(TestFolder() / "wizard_client_stub.exe", dir / "Lumaro.exe"); }

    // The arguments follow the closing quote directly, so a caller must supply the leading space,
    // as in " /tune".
    void Start(PROCESS_INFORMATION& process, const std::string& arguments) {
        std::string command = "\"" + (dir / "TarvoTuning.exe").string() + "\"" + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir.path().string().c_str(), &startup, &process));
    }

    // Only a process that has really ended gives true; a timeout and a failed wait both give
    // false.
    bool Exited(PROCESS_INFORMATION& process, DWORD timeoutMs = 30000) {
        return WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    }

    std::string ClientArguments() { return lmtest::TempDir::read(dir / "lumaro-args.txt"); }

    lmtest::TempDir dir{"wizard"};
    PROCESS_INFORMATION first{}, second{};
};

TEST_F(WizardProgram, SecondStartBringsTheFirstForwardAndEnds) {
    Start(first, "");
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (sheet = RunningWizard()) != nullptr; }));
    // Minimising the first wizard makes it visible later whether the second start restored it.
    ShowWindow(sheet, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(sheet) != FALSE; }));

    Start(second, "");
    // The second process must end by itself, with code 0, while the first keeps running.
    ASSERT_TRUE(Exited(second));
    DWORD code = 1;
    GetExitCodeProcess(second.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(sheet) && IsWindowVisible(sheet); }));
    EXPECT_EQ(RunningWizard(), sheet);  // still the first one

    // Posted rather than sent, so the test does not wait inside the other process while its sheet
    // closes.
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(Exited(first));
}

// Runs the wizard twice with an argument and closes it once by each button; both ways must lead to
// the same client command line.
TEST_F(WizardProgram, WithAnArgumentTheClientStartsAfterFinishAndAfterCancel) {
    AddClientStub();
    struct Case {
        const char* how;
        int button;
    } cases[] = {{"Finish", PSBTN_FINISH}, {"Cancel", PSBTN_CANCEL}};
    for (const Case& c : cases) {
        // Removes the record of the previous case, which would otherwise satisfy the wait below. A
        // file that does not exist is no error here.
        fs::remove(dir / "lumaro-args.txt");
        PROCESS_INFORMATION process{};
        Start(process, " /tune");
        HWND sheet = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (sheet = RunningWizard()) != nullptr; })) << c.how;
        // The message counts pages from 0, so 8 selects step 9.
        if (c.button == PSBTN_FINISH)
            PostMessageA(sheet, PSM_SETCURSEL, 8, 0);  // the last step shows Finish
        PostMessageA(sheet, PSM_PRESSBUTTON, c.button, 0);
        EXPECT_TRUE(Exited(process)) << c.how;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        // Waits for the text and not just for the file, since the client creates the file before
        // it writes the line.
        ASSERT_TRUE(WaitFor([&] { return ClientArguments().find("-foreground") != std::string::npos; })) << c.how;
        EXPECT_NE(ClientArguments().find("Lumaro.exe\" -foreground"), std::string::npos) << ClientArguments();
    }
}

// The client is present here, so only the lack of an argument can keep it from starting.
TEST_F(WizardProgram, WithoutAnArgumentNothingStarts) {
    AddClientStub();
    Start(first, "");
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (sheet = RunningWizard()) != nullptr; }));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(Exited(first));
    // A client started before the wizard ended is running now or has
    // written its file already.
    EXPECT_FALSE(ClientRunning());
    // Looked at after the process list: a client that ended before that look has left its file by
    // now.
    EXPECT_FALSE(fs::exists(dir / "lumaro-args.txt"));
}

// The argument asks for a client that is not in the folder, so the wizard process stays alive
// behind its error box until the box is answered.
TEST_F(WizardProgram, AMissingClientGivesTheErrorBox) {
    Start(first, " /tune");
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (sheet = RunningWizard()) != nullptr; }));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = lmtest::FindProcessWindow(first.dwProcessId, "Error", true)) != nullptr; }));
    char text[256] = {};
    // 0xFFFF is the identifier of the text control in a message box.
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_STREQ(text, "Cannot find the main module. Please repair the program installation.");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(Exited(first));
}

}  // namespace
