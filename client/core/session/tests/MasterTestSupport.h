// The master window under test: a test server of its own, the master with a
// recording main window, test frames made by the child-window factories, and
// test dialogs for the file-transfer routing.
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Json.h"
#include "SessionTestSupport.h"
#include "lmtest/TestServer.h"
#include "session/MasterWindow.h"

namespace sessiontest {

// One message a recording window received; text and value carry what the
// message pointed to (a display name, a record's type and fields).
struct SEEN {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;
  uint32_t value = 0;
};

// A plain top-level window that records the session messages it gets, and
// reports its destruction to the master like every child window.
class CRecorderWindow {
 public:
  explicit CRecorderWindow(HWND master, DWORD style = WS_POPUP);
  ~CRecorderWindow();
  CRecorderWindow(const CRecorderWindow&) = delete;
  CRecorderWindow& operator=(const CRecorderWindow&) = delete;

  std::vector<SEEN> Of(UINT message) const;
  // Answers a message instead of recording only (return true when handled).
  std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)> answer;

  HWND hwnd = nullptr;
  HWND master = nullptr;
  std::vector<SEEN> seen;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// A file-transfer dialog of the test: a recording window and the routing's
// view of it.
class CTestTransferDialog final : public IFileTransferDialog {
 public:
  CTestTransferDialog(HWND master, FT_DIALOG_KIND kind, uint32_t peer, uint32_t transferId);
  FT_DIALOG_KIND GetTransferKind() const override { return kind; }
  HWND GetDialogWindow() const override { return window ? window->hwnd : nullptr; }
  uint32_t GetTransferId() const override { return transferId; }
  uint32_t GetPeerId() const override { return peer; }
  bool IsAccepted() const override { return accepted; }
  std::string GetTransferFileName() const override { return fileName; }
  uint32_t GetTransferFileSize() const override { return 0; }
  std::string GetTransferPath() const override { return path; }
  void DestroyDialog() override;

  FT_DIALOG_KIND kind;
  uint32_t peer;
  uint32_t transferId;
  bool accepted = false;
  int direction = -1;
  std::string fileName, path;
  std::unique_ptr<CRecorderWindow> window;
  bool* destroyed = nullptr;  // set when DestroyDialog runs

 private:
  ~CTestTransferDialog() = default;
};

// Makes test dialogs and keeps a list of what it made.
class CTestTransferFactory : public IFileTransferFactory {
 public:
  IFileTransferDialog* CreateSendFile(CMasterWindow& master, const USER_DETAILS& contact) override;
  IFileTransferDialog* CreateIncomeFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& offer) override;
  IFileTransferDialog* CreateTransferFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& record,
                                          int direction, const IFileTransferDialog& replaced) override;
  std::vector<CTestTransferDialog*> made;
  std::vector<bool*> flags;  // destruction flags, owned
  ~CTestTransferFactory() override;

 private:
  CTestTransferDialog* Make(FT_DIALOG_KIND kind, uint32_t peer, uint32_t transferId, const std::string& fileName,
                            const std::string& path);
};

// A contact list view that records what the master tells it.
class CTestContactListView : public IContactListView {
 public:
  void PlaceContact(CContactItem* item) override { placed.push_back(item ? item->details.userId : 0); }
  void PlaceContactById(uint32_t userId) override { placed.push_back(userId); }
  void RemoveRow(CContactItem* item) override { removed.push_back(item->details.userId); }
  void Refill() override { ++refills; }
  ULONG_PTR GetSelectedKey() const override { return selected; }
  std::vector<uint32_t> placed, removed;
  int refills = 0;
  ULONG_PTR selected = 0;
};

class CTestCallHook : public ICallHook {
 public:
  void BringCallWindowForward() override { ++broughtForward; }
  void HangUpAndHide() override { ++hungUp; }
  void SetAudioOnly(bool audioOnly) override { this->audioOnly = audioOnly ? 1 : 0; }
  bool IsSessionStarted() override { return started; }
  int broughtForward = 0, hungUp = 0, audioOnly = -1;
  bool started = true;
};

class CTestLoginPrompt : public ILoginPrompt {
 public:
  bool AskCredentials(HWND, LOGIN_CREDENTIALS& credentials) override {
    offered.push_back(credentials);
    if (!answer) return false;
    credentials = *answer;
    return true;
  }
  std::unique_ptr<LOGIN_CREDENTIALS> answer;
  std::vector<LOGIN_CREDENTIALS> offered;
};

class CTestTicks : public ITickSource {
 public:
  uint32_t Now() override { return now; }
  uint32_t LastInput() override { return lastInput; }
  uint32_t now = 1000000, lastInput = 0;
};

class CTestMediaSource : public IMediaSource {
 public:
  CTestMediaSource() { SetMediaSource(this); }
  ~CTestMediaSource() override { SetMediaSource(nullptr); }
  void CreateHelper() override { events.push_back("create"); }
  void StopHelper() override { events.push_back("stop"); }
  bool HasSelectedCamera() override { return camera; }
  bool HasSelectedMicrophone() override { return microphone; }
  std::vector<std::string> events;
  bool camera = false, microphone = false;
};

// A signed-out master window with a test server, ready to log on.
class MasterTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CMasterWindow& Master() { return *master; }
  HWND MasterWnd() { return master->m_hWnd; }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(master->m_hWnd, message, wParam, lParam);
  }
  // Logs on with the credentials in the message and waits for the first
  // MSG_STATUS of the session at the server.
  bool LogOn(const char* email, const char* password);
  // A test frame for every kind (the factories keep them in frames).
  void RegisterFrameFactories();
  CRecorderWindow* FrameOf(HWND window);
  // The states that the main window was told, in order, repeats merged
  // (every own status change repeats "connected").
  std::vector<int> MainStates() const;
  // Records of the server's log: dir "in" (from the client) or "out".
  std::vector<testserver::JsonValue> ServerRecords(const char* dir);
  // The first record of the type from the client after the log sequence,
  // waited for; null JSON on time-out.
  testserver::JsonValue WaitIn(int type, long long after = 0, int timeoutMs = 10000);
  long long LastSeq();
  // "push u<user> <json>".
  bool Push(uint32_t user, const std::string& json);
  void SetProfileInt(const char* section, const char* entry, int value) {
    App()->WriteProfileInt(section, entry, value);
  }
  static CWinApp* App() { return AfxGetApp(); }

  ScratchProgramFolder folder;
  lmtest::CTestServer server;
  // Seams that the master may still use while it is destroyed.
  CTestTransferFactory transfers;
  CTestContactListView view;
  CTestCallHook callHook;
  CRecordingAnswerer answerer;
  CRecordingPresenter presenter;
  CRecordingSound sound;
  CTestTicks ticks;
  std::unique_ptr<CMasterWindow> master;
  std::unique_ptr<CRecorderWindow> mainWindow;
  std::deque<std::unique_ptr<CRecorderWindow>> frames;
  std::vector<CHILD_WINDOW_REQUEST> requests;
};

}  // namespace sessiontest
