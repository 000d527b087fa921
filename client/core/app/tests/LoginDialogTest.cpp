// The login dialog as the master window's login prompt: filled from the
// profile, its password link, OK signing in, Cancel ending the logon.
#include "AppTestSupport.h"

#include "app/ConnectDlg.h"
#include "app/resource.h"

using namespace apptest;

namespace {

// Drives the dialog from a thread timer, inside its modal loop.
struct DIALOG_SCRIPT {
  bool cancel = false;
  std::string seenEmail;
  bool seenRemember = false;
  bool done = false;
};
// A timer callback has no argument for caller data, so the running test's script reaches it
// through this pointer, which is null outside a test.
DIALOG_SCRIPT* g_script = nullptr;

// Ticks that find no dialog return with the timer still running, so the search repeats every 50
// ms. The closing command is posted rather than sent, so this callback returns before the dialog
// handles it.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Connect to the Tarvo Video Network");
  if (!dialog || !g_script || g_script->done)
    return;
  ::KillTimer(nullptr, timer);
  // Set before the link click is sent, so a tick arriving during that call does nothing.
  g_script->done = true;
  char text[128] = {};
  ::GetDlgItemTextA(dialog, IDC_CONNECT_EMAIL, text, sizeof text);
  g_script->seenEmail = text;
  g_script->seenRemember = ::IsDlgButtonChecked(dialog, IDC_CONNECT_REMEMBER) == BST_CHECKED;
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONNECT_FORGOT, STN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_CONNECT_FORGOT)));
  if (g_script->cancel) {
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  ::SetDlgItemTextA(dialog, IDC_CONNECT_PASSWORD, "alice-pw");
  ::CheckDlgButton(dialog, IDC_CONNECT_REMEMBER, BST_UNCHECKED);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

class LoginDialogTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it must be checked before
    // master is used.
    if (HasFatalFailure())
      return;
    master->SetLoginPrompt(&prompt);
    App()->WriteProfileString("Connect3", "Eml", "alice@example.test");
    g_script = &script;
  }
  void TearDown() override {
    g_script = nullptr;
    ClientTest::TearDown();
  }
  // The timer must be armed first: Send does not return until the modal dialog has closed. The
  // result is 1 after OK and 0 after Cancel.
  LRESULT LogOnWithDialog() {
    ::SetTimer(nullptr, 0, 50, &DriveDialog);
    return Send(WM_MASTER_LOGON, 0, 1);
  }
  CLoginPrompt prompt;
  DIALOG_SCRIPT script;
};

TEST_F(LoginDialogTest, OkSignsInWithWhatTheUserTyped) {
  ASSERT_EQ(LogOnWithDialog(), 1);
  EXPECT_TRUE(script.done);
  EXPECT_EQ(script.seenEmail, "alice@example.test");
  EXPECT_TRUE(script.seenRemember);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], "http://www.tarvo.invalid/password.aspx?email=alice@example.test");
  // The contact view may appear only after the logon call has returned, so messages are pumped for
  // up to 10 seconds.
  EXPECT_TRUE(uitest::PumpUntil([&] { return View() != nullptr; }, 10000));
  // Unticked: the remembered e-mail is removed.
  EXPECT_EQ(App()->GetProfileString("Connect3", "Eml", "<none>"), CString("<none>"));
  // The default of -1 tells a stored 0 from a missing entry.
  EXPECT_EQ(App()->GetProfileInt("Connect3", "SaveSettings", -1), 0u);
}

TEST_F(LoginDialogTest, CancelEndsTheLogon) {
  script.cancel = true;
  EXPECT_EQ(LogOnWithDialog(), 0);
  EXPECT_TRUE(script.done);
  EXPECT_EQ(frame->GetConnectionState(), SESSION_DISCONNECTED);
  EXPECT_FALSE(master->HasConnection());
}

}  // namespace
