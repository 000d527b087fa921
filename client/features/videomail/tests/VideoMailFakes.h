// Stand-ins for the video mail windows' neighbours under Wine: a master
// window that answers the windows' messages from a few tables, and a media
// helper that records the calls it gets and posts the states a test asks for.
#pragma once

#include <winsock2.h>

#include <lmcore/DShowHelper.h>
#include <lmtest/NullMediaHelper.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MasterTestSupport.h"
#include "session/ContactList.h"
#include "videomail/VideoMailModel.h"

namespace vmailtest {

// A video-mail record the window sent, copied.
struct SENT_MAIL {
  uint32_t requestNumber = 0;
  uint16_t subtype = 0;
  std::vector<VIDEOMSG_PROPS> items;
};

// A window the master was asked to open, with its key copied.
struct OPENED {
  int kind = 0;
  uint32_t mode = 0;  // of a send window
  bool hasMessage = false;
  VIDEOMSG_PROPS message;
};

class CFakeMaster {
 public:
  explicit CFakeMaster(uint32_t ownUserId);
  HWND Handle() const { return m_window.hwnd; }
  // A contact of the owner (its display name).
  void AddContact(uint32_t userId, const std::string& name, uint32_t status = 8);
  std::vector<const sessiontest::SEEN*> Seen(UINT message) const;

  std::string url;
  bool queue = true;  // WM_MASTER_SEND_RECORD answers "queued"
  std::vector<SENT_MAIL> sent;
  std::vector<OPENED> opened;
  std::vector<int> unread;
  std::vector<uint32_t> requestedUsers;
  std::vector<HWND> closed;

 private:
  bool Answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  uint32_t m_ownUserId;
  std::map<uint32_t, std::unique_ptr<CContactItem>> m_contacts;
  sessiontest::CRecorderWindow m_window{nullptr};
};

struct MAIL_RECORD_CALL {
  int mask, enable;
  std::string path;
  HWND window;
  std::string microphone, camera;
  int audioRate, preference, bandwidthClass;
};

struct MAIL_PLAYBACK_CALL {
  int mask, enable;
  std::string path;
  HWND window;
  std::string device;
};

class CFakeHelper : public lmtest::CNullMediaHelper {
 public:
  // Posts a state of the record or playback stream to its notify window.
  void PostRecordState(int state, const char* code = nullptr);
  void PostPlaybackState(int state, const char* code = nullptr);

  std::vector<MAIL_RECORD_CALL> recordCalls;
  std::vector<MAIL_PLAYBACK_CALL> playbackCalls;
  std::vector<std::pair<int, int>> videoSendCalls;  // mask, enable
  std::vector<HWND> recordWindows, playbackWindows;
  HWND recordWindow = nullptr, playbackWindow = nullptr;
  int states[6] = {};
  bool previewOnly = false;
  int refits = 0;

  int GetStreamState(int kind) override { return kind >= 0 && kind < 6 ? states[kind] : 0; }
  int IsPreviewOnly() override { return previewOnly ? 1 : 0; }
  void SetPlaybackNotifyWindow(HWND window) override {
    playbackWindow = window;
    playbackWindows.push_back(window);
  }
  void SetRecordNotifyWindow(HWND window) override {
    recordWindow = window;
    recordWindows.push_back(window);
  }
  int UpdateRecordPreviewWindow() override { return ++refits, 1; }
  int SetVideoSendParams(int mask, int enable, const std::string&, HWND, int, int, WORD, DWORD, int, DWORD) override {
    videoSendCalls.emplace_back(mask, enable);
    return 1;
  }
  int SetMailPlaybackParams(int mask, int enable, const std::string& path, HWND window,
                            const std::string& device) override {
    playbackCalls.push_back({mask, enable, path, window, device});
    return 1;
  }
  int SetMailRecordParams(int mask, int enable, const std::string& path, HWND window, const std::string& microphone,
                          const std::string& camera, int audioRate, int preference, int bandwidthClass) override {
    recordCalls.push_back({mask, enable, path, window, microphone, camera, audioRate, preference, bandwidthClass});
    return 1;
  }
};

// A video-mail record of the server with the messages given.
struct MAIL_RECORD {
  MAIL_RECORD(uint16_t subtype, uint32_t requestNumber, const std::vector<VIDEOMSG_PROPS>& messages);
  std::vector<VIDEOMSG_PROPS> props;
  std::vector<VIDEO_MAIL_ITEM> items;
  MSG_VIDEO_MAIL_RECORD record{};
  WPARAM Param() { return reinterpret_cast<WPARAM>(&record); }
};

// The windows' tests: a scratch program folder, recording services, the
// stand-in master window (user 12 with the contact 57 "bob") and media
// helper, and the window under test, destroyed at the end.
class VideoMailWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The window of the factory for a request of the kind with the key.
  CWnd* OpenWindow(HWND (*factory)(const CHILD_WINDOW_REQUEST&), int kind, LPARAM key = 0);
  static std::string ItemText(CWnd* view, int id);
  // The window's title, and whether its class has the program's icon of the id.
  std::string Title() const;
  bool HasClassIcon(UINT id) const;
  static bool ItemEnabled(CWnd* view, int id);
  // A click as the button reports it to its view.
  static void ClickItem(CWnd* view, int id);

  sessiontest::ScratchProgramFolder folder;
  sessiontest::CRecordingAnswerer answerer;
  sessiontest::CRecordingPresenter presenter;
  sessiontest::CRecordingSound sound;
  CFakeMaster master{12};
  CFakeHelper helper;
  HWND window = nullptr;
};

// A frame's subject control takes pastes as plain text only: rich text
// pasted with the frame's Paste command (the context menu's) enters without
// its formatting, data that names a file does not enter, and the control
// accepts no dropped files.
void ExpectPlainTextPastesOnly(HWND frame, HWND subject);
// The font a view's control draws with.
HFONT ItemFont(CWnd* view, int id);

// The uid of a number, for test messages.
WIRE_GUID TestUid(uint32_t n);
// A message of the test: from, to, uid of n, subject.
VIDEOMSG_PROPS TestMessage(uint32_t n, uint32_t from, uint32_t to, const std::string& subject);
std::basic_string<WideChar> Wide(const std::string& text);

}  // namespace vmailtest
