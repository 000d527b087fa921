// The notifier's wiring to the profile, the sound player and the alert
// presenter; the tray icon; the remembered password in the registry; and
// links through the prefix's real shell, which records them.
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"
#include "session/Notifier.h"
#include "session/TrayIcon.h"

using namespace sessiontest;

// The profile calls in these tests go through this global object and end up in the registry, where
// PasswordType looks at the stored value directly.
CTestApp theApp;

namespace {

// The notifier is a global that outlives each test, so the fixture resets its owner, status and
// profile sections every time. The presenter and sound members record alerts and file names for
// the tests to compare.
class NotifierTest : public testing::Test {
 protected:
  void SetUp() override {
    // A null entry name deletes the whole section, so each test starts from the built-in defaults.
    theApp.WriteProfileString("Sound", nullptr, nullptr);
    theApp.WriteProfileString("AlertWnd", nullptr, nullptr);
    g_notifier.SetOwner(master);
    g_notifier.SetStatus(0x0A);
  }
  void TearDown() override { g_notifier.SetOwner(nullptr); }

  ScratchProgramFolder folder;
  CRecordingPresenter presenter;
  CRecordingSound sound;
  // An invented handle that is compared and never used as a real window.
  HWND master = reinterpret_cast<HWND>(0x5150);
};

// No click is simulated: the test checks the callback and the arguments stored with the alert,
// which would ask the master to open a message window for user 57.
TEST_F(NotifierTest, OnlinePlaysItsSoundAndOpensTheMessageWindowOnClick) {
  g_notifier.NotifyOnline(57, "bob", 0x4A);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0], folder.Path() + "\\Sounds\\Online.wav");
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(presenter.alerts[0].text, L"bob is Online");
  EXPECT_EQ(presenter.alerts[0].callback, &OpenChildWindowCallback);
  EXPECT_EQ(presenter.alerts[0].window, master);
  EXPECT_EQ(presenter.alerts[0].value1, static_cast<WPARAM>(CHILD_MESSAGE));
  EXPECT_EQ(presenter.alerts[0].value2, 57);
}

TEST_F(NotifierTest, NAStatusSilencesEveryEvent) {
  g_notifier.SetStatus(0x12);
  HWND window = reinterpret_cast<HWND>(1);
  g_notifier.NotifyOnline(57, "bob", 8);
  g_notifier.NotifyMessage(57, "bob", ToWide("hi").c_str(), false);
  g_notifier.NotifyConfInv(window, "bob");
  g_notifier.NotifyConfStart(window, "bob");
  g_notifier.NotifyError(window, "bad");
  g_notifier.NotifyVMessage("bob", ToWide("s").c_str());
  g_notifier.NotifyUnreadVMessages(2);
  EXPECT_TRUE(sound.played.empty());
  EXPECT_TRUE(presenter.alerts.empty());
  // With both N/A rules off, everything plays and shows.
  theApp.WriteProfileInt("Sound", "NADisable", 0);
  // Sound and alert each have their own rule, so both must be turned off. The seven silenced calls
  // left nothing behind, so the single error below brings both counts to exactly 1.
  theApp.WriteProfileInt("AlertWnd", "NADisable", 0);
  g_notifier.NotifyError(window, "bad");
  EXPECT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(presenter.alerts.size(), 1u);
}

TEST_F(NotifierTest, ProfileChoosesSoundsAndAlertsPerEvent) {
  g_notifier.SetEventSound("Message", "");
  theApp.WriteProfileString("Sound", "Error", "D:\\err.wav");
  theApp.WriteProfileInt("AlertWnd", "VMessage", 0);
  g_notifier.NotifyMessage(57, "bob", ToWide("hi").c_str(), false);
  g_notifier.NotifyMessage(57, "bob", ToWide("again").c_str(), true);  // suppressed alert
  g_notifier.NotifyError(reinterpret_cast<HWND>(7), "Could not resolve server host name.");
  g_notifier.NotifyUnreadVMessages(3);
  // Four events give two sounds: both messages are silent, the error plays the file from the
  // profile, and the unread mail falls back to the default file in the program folder.
  EXPECT_EQ(sound.played, (std::vector<std::string>{"D:\\err.wav", folder.Path() + "\\Sounds\\VMessage.wav"}));
  // The alerts come from the first message and the error. The second message is held back by its
  // last argument, and the unread mail by the VMessage entry set to 0.
  ASSERT_EQ(presenter.alerts.size(), 2u);
  EXPECT_EQ(presenter.alerts[0].text, L"Message from bob:\r\nhi");
  EXPECT_EQ(presenter.alerts[1].text, L"Could not resolve server host name.");
  EXPECT_EQ(presenter.alerts[1].callback, &ActivateWindowCallback);
  EXPECT_EQ(presenter.alerts[1].window, reinterpret_cast<HWND>(7));
  // "AlertWnd"\"Enable" switches every alert off.
  theApp.WriteProfileInt("AlertWnd", "Enable", 0);
  g_notifier.NotifyError(nullptr, "x");
  // Still the two alerts from before, so the last error added none.
  EXPECT_EQ(presenter.alerts.size(), 2u);
}

// A window procedure has no place for test context, so it leaves the message's parameters here.
std::pair<WPARAM, LPARAM> g_opened;

LRESULT CALLBACK OpenRecorderProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Other messages need default handling: returning 0 for WM_NCCREATE would make CreateWindowExA
  // fail.
  if (m != WM_MASTER_OPEN_WINDOW) return DefWindowProcA(w, m, wp, lp);
  g_opened = {wp, lp};
  return 0;
}

TEST(NotifierCallbacks, OpenAsksTheMasterAndActivateSkipsHiddenWindows) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OpenRecorderProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LmNotifierMaster";
  RegisterClassA(&wc);
  HWND master = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  OpenChildWindowCallback(master, CHILD_VMAIL, 0);
  // Checked with no message pumping in between, so the callback has to deliver its request before
  // it returns.
  EXPECT_EQ(g_opened, (std::pair<WPARAM, LPARAM>{CHILD_VMAIL, 0}));
  // Created minimized but without WS_VISIBLE. Had the callback restored it, IsIconic would turn
  // false.
  HWND hidden = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_MINIMIZE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ActivateWindowCallback(hidden, 0, 0);
  EXPECT_TRUE(IsIconic(hidden));  // not visible: left alone
  DestroyWindow(hidden);
  DestroyWindow(master);
}

TEST(TrayIcon, SizedForThisArchitectureAndTipCut) {
  CTrayIcon tray;
  EXPECT_EQ(tray.Data().cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
#ifdef _WIN64
  // The 64-bit layout up to the GUID: 40 bytes before the tip, 128 for the tip, 8 for the state,
  // 256 for the info text, 4 for the time-out, 64 for the title and 4 for the flags, together 504.
  EXPECT_EQ(tray.Data().cbSize, 504u);
#endif
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  tray.Create(window, WM_MASTER_TRAY_NOTIFY, 1);
  tray.SetTip(std::string(300, 'x').c_str());
  // The tip field holds 128 characters including the terminating zero, so 300 characters are cut
  // to 127.
  EXPECT_EQ(tray.GetTip(), std::string(127, 'x'));
  tray.SetTip("You have 2 unread video message(s).");
  EXPECT_EQ(tray.GetTip(), "You have 2 unread video message(s).");
  EXPECT_FALSE(tray.IsShown());
  EXPECT_TRUE(tray.Show(false));  // nothing to do
  const UINT sequence[] = {21011, 21013};
  // Setting a sequence starts at index 0; with two icons, stepping goes to 1 and wraps back to 0.
  tray.SetIconSequence(sequence, 2);
  EXPECT_EQ(tray.CurrentIndex(), 0);
  tray.NextIcon();
  EXPECT_EQ(tray.CurrentIndex(), 1);
  tray.NextIcon();
  EXPECT_EQ(tray.CurrentIndex(), 0);
  // The result of Show is not asserted, so the test does not depend on a tray accepting the icon.
  // What counts is that Remove leaves it hidden with index -1.
  tray.Show(true);
  tray.Remove();
  EXPECT_FALSE(tray.IsShown());
  EXPECT_EQ(tray.CurrentIndex(), -1);
  DestroyWindow(window);
}

// Looks at the registry itself, because ReadRememberedPassword can change the stored form while
// reading. A missing key and a missing value both give REG_NONE.
DWORD PasswordType() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarvo Labs\\Tarvo Video Network Client\\Connect3", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return REG_NONE;
  DWORD type = REG_NONE;
  RegQueryValueExA(key, "Pwd", nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return type;
}

TEST(RememberedPassword, StoredProtectedAndLegacyTextRewritten) {
  std::string password;
  // A null value deletes the entry, so the first read finds nothing.
  theApp.WriteProfileString("Connect3", "Pwd", nullptr);
  EXPECT_FALSE(ReadRememberedPassword(password));

  ASSERT_TRUE(WriteRememberedPassword("alice-pw"));
  EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_BINARY));
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(theApp.GetProfileBinary("Connect3", "Pwd", &data, &size));
  // The string is built with an explicit size, so zero bytes inside the blob do not end the search
  // early.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size).find("alice-pw"), std::string::npos);
  // GetProfileBinary allocates the buffer with new[], and the caller must free it.
  delete[] data;
  ASSERT_TRUE(ReadRememberedPassword(password));
  EXPECT_EQ(password, "alice-pw");

  // The legacy plain form is used and at once stored protected.
  theApp.WriteProfileString("Connect3", "Pwd", "plain-pw");
  EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_SZ));
  ASSERT_TRUE(ReadRememberedPassword(password));
  EXPECT_EQ(password, "plain-pw");
  // The read above changed the type from text to binary. The second read then takes the protected
  // path and must give the same password.
  EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_BINARY));
  ASSERT_TRUE(ReadRememberedPassword(password));
  EXPECT_EQ(password, "plain-pw");

  // A blob that does not unprotect counts as none.
  BYTE junk[] = {1, 2, 3, 4, 5};
  // Binary data, so the read treats it as a protected blob and not as the plain form.
  theApp.WriteProfileBinary("Connect3", "Pwd", junk, sizeof junk);
  EXPECT_FALSE(ReadRememberedPassword(password));
  EXPECT_EQ(password, "");
  // Deletes the whole section, so no password is left for later tests.
  theApp.WriteProfileString("Connect3", nullptr, nullptr);
}

// A protector that always fails, installed through SetPasswordProtector to reach the paths where
// nothing may be stored.
bool FailToProtect(const std::string&, std::string&) { return false; }

TEST(RememberedPassword, APasswordThatCannotBeProtectedIsNotKept) {
  std::string password;
  SetPasswordProtector(FailToProtect);
  // The legacy plain form serves this once and goes: the next logon asks.
  theApp.WriteProfileString("Connect3", "Pwd", "plain-pw");
  ASSERT_TRUE(ReadRememberedPassword(password));
  EXPECT_EQ(password, "plain-pw");
  // The entry is gone and not left as plain text, which is why the second read fails.
  EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_NONE));
  EXPECT_FALSE(ReadRememberedPassword(password));

  // A new password that cannot be protected leaves none, not the earlier one.
  SetPasswordProtector(nullptr);
  // A null protector brings back the normal one, so this write succeeds and leaves an earlier
  // password that the failing write must remove.
  ASSERT_TRUE(WriteRememberedPassword("old-pw"));
  SetPasswordProtector(FailToProtect);
  EXPECT_FALSE(WriteRememberedPassword("new-pw"));
  EXPECT_EQ(PasswordType(), static_cast<DWORD>(REG_NONE));
  // The protector applies to the whole process, so it is put back before other tests run.
  SetPasswordProtector(nullptr);
  EXPECT_FALSE(ReadRememberedPassword(password));
}

// The recorder's log (LM_SHELL_LOG) as a Windows path.
std::filesystem::path ShellLog() {
  char unixPath[MAX_PATH] = {};
  GetEnvironmentVariableA("LM_SHELL_LOG", unixPath, MAX_PATH);
  // Wine maps drive Z: to the Unix root, so /tmp/log becomes Z:\tmp\log. An unset variable leaves
  // just "Z:", which the link test rejects at its start.
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(ShellLinks, ALinkThroughTheRealShellArrivesChecked) {
  ASSERT_NE(ShellLog(), "Z:");
  EXPECT_TRUE(OpenExternalLink("www.example.test/a b\"c", LINK_FROM_TEXT));
  EXPECT_FALSE(OpenExternalLink("file:///C:/windows/notepad.exe", LINK_FROM_TEXT));
  // The missing scheme is added, the space becomes %20 and the quote %22. There is one entry, so
  // the refused file link must leave no trace.
  const std::string expected = "http://www.example.test/a%20b%22c\n--\n";
  // The shell's recorder may write after OpenExternalLink returns, so the test waits up to 20
  // seconds for enough bytes. The whole file is then compared, so the log must have been empty
  // before.
  PumpUntil([&] { return ReadFileBytes(ShellLog()).size() >= expected.size(); }, 20000);
  EXPECT_EQ(ReadFileBytes(ShellLog()), expected);
}

}  // namespace
