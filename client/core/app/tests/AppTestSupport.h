// The client's main window under test: a master window with a test server of
// its own (sessiontest::MasterTest) and the real main window over it, with
// recording stand-ins for the login prompt, the helper programs and the
// signed-in view's call half.
#pragma once

#include <winsock2.h>

#include <functional>
#include <vector>

#include "MasterTestSupport.h"
#include "UiTestSupport.h"
#include "app/ClientServices.h"
#include "app/ConnectedView.h"
#include "app/MainFrame.h"

namespace apptest {

class CRecordingStarter : public IProcessStarter {
 public:
  CRecordingStarter() { SetProcessStarter(this); }
  ~CRecordingStarter() override { SetProcessStarter(nullptr); }
  bool Start(const std::string& commandLine, const std::string& folder) override {
    started.push_back({commandLine, folder});
    return succeed;
  }
  std::vector<std::pair<std::string, std::string>> started;
  bool succeed = true;
};

// A call half that records what the signed-in view passes on.
class CRecordingCallHalf : public CConnectedViewCallHalf {
 public:
  struct PASSED {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  bool Start(KZConnectedView&) override { return startResult; }
  void Stop() override { ++stops; }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  static std::vector<PASSED> passed;
  static int stops;
  static bool startResult;
};

// Opens a bitmap popup menu with `open`, which returns when the menu has
// closed: meanwhile a timer of this thread reads the command of each item of
// the menu that shows (0 for separators and the disabled title) and types
// the mnemonic `key` in it. The items read; none when no menu showed.
std::vector<UINT> ChooseFromMenu(const std::function<void()>& open, char key);

// A signed-out client: the master window and the main window, the profile
// seeded so that nothing modal opens by itself.
class ClientTest : public sessiontest::MasterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs on as alice (id 12) and waits for the signed-in view and its rows.
  bool SignInAsAlice();
  KZConnectedView* View() const { return frame ? frame->GetConnectedView() : nullptr; }
  CContactListView* List() const;
  CContactItem* Contact(uint32_t userId) const;
  // The list's row of the user, -1 when not shown.
  int RowOf(uint32_t userId) const;
  // The status bar's text as another process would read it.
  std::string StatusBarText() const;
  std::string PhoneCommandText(UINT* id = nullptr) const;
  // Whether the command is enabled by the main window's command routing.
  bool IsCommandEnabled(UINT id) const;
  LRESULT Command(UINT id) { return frame->SendMessage(WM_COMMAND, id); }

  CMainFrame* frame = nullptr;
  HWND frameWindow = nullptr;
  sessiontest::CTestLoginPrompt login;
  sessiontest::CRecordingShell shell;
  CRecordingStarter starter;
};

}  // namespace apptest
