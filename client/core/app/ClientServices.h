// The application's bindings of the client core's process-wide services:
// message boxes through the control library's message box, alerts as alert
// popups, and the starting of the helper programs (the tuning wizard, the
// system mixer), which tests replace.
#pragma once

#include <windows.h>

#include <string>

#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"

// Starts a program and does not wait for it.
class IProcessStarter {
 public:
  virtual ~IProcessStarter() = default;
  // The whole command line (the program's quoted path first) and the current
  // folder; false when the process cannot be created.
  virtual bool Start(const std::string& commandLine, const std::string& folder) = 0;
};

// Binding (null restores the system's CreateProcess).
void SetProcessStarter(IProcessStarter* starter);
IProcessStarter& GetProcessStarter();

// The client's boxes: mfc::MessageDlg with the system's MB_ flags.
class CMessageDlgAnswerer : public IMessageAnswerer {
 public:
  int Ask(HWND owner, const char* text, const char* caption, UINT flags) override;
};

// Alerts as alert popups (CNotifyWnd).
class CAlertWindowPresenter : public IAlertPresenter {
 public:
  void ShowAlert(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                 LPARAM value2) override;
};

// Binds the answerer and the alert presenter for the whole run.
void BindClientServices();

// The wizard: "TarvoTuning.exe" of the program's folder, its quoted path as
// the command line and that folder as the current one; "Cannot find the
// tuning module..." when it cannot be started.
bool RunTuningWizard(HWND owner);
// The system mixer: "sndvol32.exe" of the system folder, else of the Windows
// folder; "Cannot find the mixer module." when neither starts.
bool StartMixer(HWND owner);

// The maker's web pages, settings of the installation (section "Connect3":
// "SignUpPage", "PasswordPage"; the site root and "HomePage" in
// session/ClientHelpers.h).
std::string GetSignUpPage();
std::string GetPasswordPage();
