/*
 * Gives the client core its real message boxes, alerts and helper programs. BindClientServices
 * hands out pointers to file-scope objects, which therefore stay valid for the whole run. The
 * wizard and mixer starters build a quoted command line, pass it to whichever process starter is
 * bound, and show an error box when nothing could be started.
 */
#include "app/ClientServices.h"

#include <lmshell/MessageDlg.h>

#include <vector>

#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "ui/NotifyWnd.h"

namespace {

class CSystemProcessStarter : public IProcessStarter {
 public:
  bool Start(const std::string& commandLine, const std::string& folder) override {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcess takes a non-const command line, so the text is copied into a writable buffer
    // and terminated by hand.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    // With no application name, the first token of the command line names the program. An empty
    // folder becomes null, and the child then inherits the current one. Closing the two handles
    // afterwards does not end the child.
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process))
      return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
  }
};

CSystemProcessStarter g_systemStarter;
IProcessStarter* g_starter = nullptr;
CMessageDlgAnswerer g_answerer;
CAlertWindowPresenter g_presenter;

constexpr const char* kWebSection = "Connect3";

// The quotes keep a path with spaces, such as one under "Program Files", together as one token.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

void SetProcessStarter(IProcessStarter* starter) { g_starter = starter; }
IProcessStarter& GetProcessStarter() { return g_starter ? *g_starter : g_systemStarter; }

int CMessageDlgAnswerer::Ask(HWND owner, const char* text, const char* caption, UINT flags) {
  // Clears the "do not ask/show again" bits from the result, so callers can compare it with plain
  // IDOK or IDYES.
  return mfc::MessageDlg(owner, text, caption, flags) & ~(mfc::MB_DONOTASKAGAIN | mfc::MB_DONOTSHOWAGAIN);
}

void CAlertWindowPresenter::ShowAlert(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window,
                                      WPARAM value1, LPARAM value2) {
  CNotifyWnd::Show(text.c_str(), callback, window, value1, value2);
}

void BindClientServices() {
  SetMessageAnswerer(&g_answerer);
  SetAlertPresenter(&g_presenter);
}

bool RunTuningWizard(HWND owner) {
  const std::string folder = GetExeFolder();
  if (GetProcessStarter().Start(Quoted(folder + "\\TarvoTuning.exe"), folder))
    return true;
  ShowError(owner, "Cannot find the tuning module. Please repair the program installation.");
  return false;
}

bool StartMixer(HWND owner) {
  char folder[MAX_PATH] = {};
  for (bool system : {true, false}) {
    const UINT length = system ? ::GetSystemDirectoryA(folder, MAX_PATH) : ::GetWindowsDirectoryA(folder, MAX_PATH);
    // 0 means the call failed; a length of MAX_PATH or more means the buffer was too small and
    // holds no usable path.
    if (length == 0 || length >= MAX_PATH)
      continue;
    if (GetProcessStarter().Start(Quoted(std::string(folder) + "\\sndvol32.exe"), folder))
      return true;
  }
  ShowError(owner, "Cannot find the mixer module.");
  return false;
}

std::string GetSignUpPage() {
  // The site's page is the default for a missing setting; the temporary behind c_str() lives until
  // GetString returns.
  return GetAppProfile().GetString(kWebSection, "SignUpPage", GetWebSitePage("signup.aspx").c_str());
}

std::string GetPasswordPage() {
  return GetAppProfile().GetString(kWebSection, "PasswordPage", GetWebSitePage("password.aspx").c_str());
}
