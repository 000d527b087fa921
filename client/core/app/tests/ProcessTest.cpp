// The client program in processes of its own, run from a hard-linked copy of
// the install folder: a second start brings the first forward and ends
// without a window; a fault in the message loop gives the crash report and
// the exit code -1.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "lmtest/MessagePump.h"
#include "lmtest/TempDir.h"
#include "lmtest/WindowText.h"

namespace {

const char kProfile[] = "Software\\Tarvo Labs\\Tarvo Video Network Client";
const char kTitle[] = "Tarvo Lumaro";
constexpr int kStatusBarId = 59393;

void SetProfileInt(const char* section, const char* entry, DWORD value) {
  HKEY key = nullptr;
  const std::string path = std::string(kProfile) + "\\" + section;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 20000) {
  return lmtest::WaitUntil(condition, timeoutMs);
}

class ClientProcess : public testing::Test {
 protected:
  // The install folder's programs and libraries, hard-linked (or copied).
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarvo Labs");
    SetProfileInt("Connect3", "AutoLogon", 0);
    SetProfileInt("Answers", "Hide", IDOK);
    const std::filesystem::path bin = lmcomtest::ProgramFolder();
    for (const auto& entry : std::filesystem::directory_iterator(bin)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".dll" && entry.path().filename() != "Lumaro.exe" &&
          entry.path().filename() != "lumaro_crashing_client.exe")
        continue;
      const std::filesystem::path target = dir / entry.path().filename().string();
      if (!CreateHardLinkA(target.string().c_str(), entry.path().string().c_str(), nullptr))
        CopyFileA(entry.path().string().c_str(), target.string().c_str(), TRUE);
    }
  }

  std::string Folder() const { return dir.path().string(); }
  std::string Program(const char* name = "Lumaro.exe") const { return (dir / name).string(); }

  bool Start(PROCESS_INFORMATION& process) {
    std::string command = "\"" + Program() + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder().c_str(), &startup,
                          &process) != FALSE;
  }

  static HWND MainWindowOf(DWORD process) { return lmtest::FindProcessWindow(process, kTitle); }

  lmtest::TempDir dir{"lumaro-install"};
};

TEST_F(ClientProcess, SecondStartBringsTheFirstForward) {
  PROCESS_INFORMATION first = {};
  ASSERT_TRUE(Start(first));
  HWND main = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(first.dwProcessId)) && IsWindowVisible(main); }));

  // Another process reads the status the main window shows.
  HWND bar = GetDlgItem(main, kStatusBarId);
  ASSERT_NE(bar, nullptr);
  char status[64] = {};
  SendMessageA(bar, WM_GETTEXT, sizeof status, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, "Disconnected");
  EXPECT_EQ(SendMessageA(bar, WM_GETTEXTLENGTH, 0, 0), 12);

  // Hidden in the tray: a second start shows it and ends without a window.
  PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }));
  lmcomtest::ChildRun second = lmcomtest::RunChild(Program(), "", Folder(), IDOK, 30000);
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.exitCode, 0u);
  EXPECT_TRUE(second.boxes.empty());
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }));

  // Minimised: a third start restores it.
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; }));
  lmcomtest::ChildRun third = lmcomtest::RunChild(Program(), "", Folder(), IDOK, 30000);
  ASSERT_TRUE(third.ended);
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(main) && IsWindowVisible(main); }));

  // Exit ends the first.
  PostMessageA(main, WM_COMMAND, 57665, 0);
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(first.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(first.hThread);
  CloseHandle(first.hProcess);
}

TEST_F(ClientProcess, FaultInTheMessageLoopGivesTheCrashReport) {
  lmcomtest::ChildRun run = lmcomtest::RunChild(Program("lumaro_crashing_client.exe"), "", Folder(), IDNO, 60000);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(-1));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_NE(run.boxes[0].text.find("error report"), std::string::npos) << run.boxes[0].text;
  const std::string report = lmtest::TempDir::read(dir / "Lumoro bug report.txt");
  EXPECT_NE(report.find("lumaro_crashing_client.exe caused an EXCEPTION_ACCESS_VIOLATION"), std::string::npos)
      << report.substr(0, 400);
}

// The program's file holds its own resources and those of the windows whose
// scripts join its script: the shell's icon and title, the call window's,
// the video mail windows' titles, class and row icons and templates.
TEST(ProgramResources, ShellCallAndVideoMailResourcesAreInTheProgram) {
  const std::string program = lmcomtest::ProgramFolder() + "\\Lumaro.exe";
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << program;
  struct Resource {
    LPCSTR type;
    int id;
  };
  const Resource resources[] = {
      {RT_GROUP_ICON, 128},   {RT_GROUP_ICON, 274},   {RT_GROUP_ICON, 153},   {RT_GROUP_ICON, 271},
      {RT_GROUP_ICON, 272},   {RT_GROUP_ICON, 273},   {RT_GROUP_ICON, 26012}, {RT_GROUP_ICON, 26013},
      {RT_DIALOG, 21102},     {RT_DIALOG, 21104},     {RT_DIALOG, 268},       {RT_DIALOG, 269},
      {RT_DIALOG, 279},
  };
  for (const Resource& resource : resources)
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(resource.id), resource.type), nullptr)
        << "resource " << resource.id << " of type " << reinterpret_cast<uintptr_t>(resource.type);
  const std::pair<int, std::string> strings[] = {
      {128, "Tarvo Lumaro"},
      {274, "Conference"},
      {271, "View Video Message"},
      {272, "Send Video Message"},
      {273, "Your Video Messages"},
  };
  for (const auto& [id, text] : strings) {
    char loaded[256] = {};
    LoadStringA(module, id, loaded, sizeof loaded);
    EXPECT_EQ(loaded, text) << "string " << id;
  }
  FreeLibrary(module);
}

}  // namespace
