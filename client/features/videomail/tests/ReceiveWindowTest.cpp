// The receive window under Wine with a stand-in master window and media
// helper, and the HTTP stand-in as the video mail server: playing a stored
// message, downloading one, the read notice, failures and closing.
#include "VideoMailFakes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <lmcore/DeviceControl.h>

#include "MailStandIn.h"
#include "session/ClientHelpers.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"
#include "videomail/VideoMessageRecvFrame.h"

using sessiontest::PumpFor;
using sessiontest::PumpUntil;
using vmailtest::TestMessage;

namespace {

class ReceiveWindowTest : public vmailtest::VideoMailWindowTest {
 protected:
  // The message need not outlive this call; one test passes a temporary. A failed assertion leaves
  // just this helper, not the calling test.
  void Open(const VIDEOMSG_PROPS& message) {
    frame = static_cast<CVideoMessageRecvFrame*>(
        OpenWindow(&CreateReceiveWindow, CHILD_VMAIL_RECV, reinterpret_cast<LPARAM>(&message)));
    ASSERT_NE(frame, nullptr);
  }
  std::string PathOf(const VIDEOMSG_PROPS& message) { return GetVideoMessagePath(ToGuid(message.uid)); }
  std::string Field(int id) { return ItemText(frame->View(), id); }
  bool Enabled(int id) { return ItemEnabled(frame->View(), id); }
  void Click(int id) { ClickItem(frame->View(), id); }
  // The state is posted, not sent, so messages are pumped for a moment to let the window handle it
  // before the checks.
  void Playback(int state, const char* code = nullptr) {
    helper.PostPlaybackState(state, code);
    PumpFor(50);
  }
  // The pointers lead into master.sent and hold until that list grows or is cleared.
  std::vector<const vmailtest::SENT_MAIL*> ReadNotices() {
    std::vector<const vmailtest::SENT_MAIL*> notices;
    for (const auto& mail : master.sent)
      if (mail.subtype == VMAIL_CHANGE_FLAGS) notices.push_back(&mail);
    return notices;
  }
  // The window closes itself through later messages, so they are pumped for up to five seconds.
  bool WindowGone() {
    return PumpUntil([&] { return !::IsWindow(window); }, 5000);
  }

  CVideoMessageRecvFrame* frame = nullptr;
};

TEST_F(ReceiveWindowTest, AStoredMessagePlaysAtOnceWithItsDetailsShown) {
  vmailtest::CMailStandIn server;
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  VIDEOMSG_PROPS message = TestMessage(1, 57, 90, "Holiday");
  // 2560 bytes are 2560 / 1024 = 2.5 KB, and the 75 seconds below are 1 min 15 sec.
  message.size = 2560;
  message.length = 75;
  message.info = 0x2F;
  // With the file in place before the window opens there is nothing to download. The check for no
  // requests at the end confirms it.
  sessiontest::WriteFileBytes(PathOf(message), "stored");
  Open(message);
  EXPECT_EQ(Title(), "View Video Message");
  EXPECT_TRUE(HasClassIcon(IDR_VMAIL_RECV));
  ASSERT_EQ(helper.playbackWindows.size(), 1u);
  EXPECT_EQ(helper.playbackWindows[0], window);
  ASSERT_EQ(helper.playbackCalls.size(), 1u);
  const vmailtest::MAIL_PLAYBACK_CALL& call = helper.playbackCalls[0];
  EXPECT_EQ(call.mask, 0xFF);
  EXPECT_EQ(call.enable, 1);
  EXPECT_EQ(call.path, PathOf(message));
  EXPECT_EQ(call.window, frame->View()->m_video.m_hWnd);
  EXPECT_EQ(call.device, core::CAudioOutDeviceControl().GetSelectedDevice());
  EXPECT_EQ(Field(IDC_VMAIL_SIZE), "2.5 KB");
  EXPECT_EQ(Field(IDC_VMAIL_LENGTH), "1 min 15 sec");
  EXPECT_EQ(Field(IDC_VMAIL_BITRATE), "ISDN, Cable, DSL");
  EXPECT_EQ(Field(IDC_VMAIL_FROM), "bob");
  EXPECT_EQ(Field(IDC_VMAIL_TO), "New User");
  // The unknown recipient is asked for, and the sender, whose name is known, is not. The user
  // record below then replaces "New User".
  EXPECT_EQ(master.requestedUsers, std::vector<uint32_t>{90});
  USER_DETAILS carol(90);
  carol.displayName = "carol";
  ::SendMessageA(window, WM_SESSION_USER_DETAILS, reinterpret_cast<WPARAM>(&carol), 1);
  EXPECT_EQ(Field(IDC_VMAIL_TO), "carol");

  // Another message while this one plays: the first stops, the second is shown.
  Playback(CORE_STATE_STARTING);
  EXPECT_EQ(Field(IDC_VMAIL_PLAY), "Stop");
  VIDEOMSG_PROPS other = TestMessage(2, 57, 0, "Other");
  other.address = "x@y.test";
  other.info = 0x1C;  // a bandwidth class above 4
  sessiontest::WriteFileBytes(PathOf(other), "other");
  ::SendMessageA(window, WM_VMAIL_OPEN_MESSAGE, reinterpret_cast<WPARAM>(&other), 0);
  // The first start, its stop and the second start. The stop has to come before the new file is
  // opened.
  ASSERT_EQ(helper.playbackCalls.size(), 3u);
  EXPECT_EQ(helper.playbackCalls[1].mask, 0x01);
  EXPECT_EQ(helper.playbackCalls[1].enable, 0);
  EXPECT_EQ(helper.playbackCalls[2].path, PathOf(other));
  EXPECT_EQ(Field(IDC_VMAIL_BITRATE), "");
  EXPECT_EQ(Field(IDC_VMAIL_TO), "x@y.test");
  // Neither message was fetched, as both files were stored beforehand.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ReceiveWindowTest, APlayedMessageIsReportedReadOnceAndNeverTheOwnUsers) {
  struct Case {
    uint32_t from;
    uint8_t flags;
    bool notice;
  };
  // Of these the first alone is due a notice: the second message was read already, and the third
  // was sent by the user, who is number 12.
  const Case cases[] = {{57, 0, true}, {57, VMAIL_READ, false}, {12, 0, false}};
  for (const Case& c : cases) {
    // Drops the previous case's mail, so the notices counted below belong to this window.
    master.sent.clear();
    VIDEOMSG_PROPS message = TestMessage(3, c.from, c.from == 12 ? 57 : 12, "Read me");
    message.flags = c.flags;
    sessiontest::WriteFileBytes(PathOf(message), "stored");
    Open(message);
    Playback(CORE_STATE_STARTING);
    EXPECT_FALSE(Enabled(IDC_VMAIL_REPLY));  // not while playing
    // The click bypasses the disabled button, which shows that the command is refused as well.
    Click(IDC_VMAIL_REPLY);
    EXPECT_TRUE(master.opened.empty());
    Playback(CORE_STATE_OFF);
    // Played a second time to its end; the count must still be 1.
    Click(IDC_VMAIL_PLAY);  // again
    Playback(CORE_STATE_STARTING);
    Playback(CORE_STATE_OFF);
    const auto notices = ReadNotices();
    ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.from << " " << int(c.flags);
    if (c.notice) {
      ASSERT_EQ(notices[0]->items.size(), 1u);
      const VIDEOMSG_PROPS& item = notices[0]->items[0];
      EXPECT_TRUE(SameUid(item.uid, message.uid));
      // Uid and attribute identify the message to the server. The notice sends the read flag and
      // leaves out the subject, which the server does not need to change a flag.
      EXPECT_EQ(item.attribute, message.attribute);
      EXPECT_EQ(item.from, 57u);
      EXPECT_EQ(item.to, 12u);
      EXPECT_EQ(item.flags, VMAIL_READ);
      EXPECT_EQ(SubjectLength(item), 0u);
    }
    ::DestroyWindow(window);
  }
}

TEST_F(ReceiveWindowTest, AMissingFileIsDownloadedFirstAndTheWindowWaitsForIt) {
  vmailtest::CMailStandIn server("slow");
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  const VIDEOMSG_PROPS message = TestMessage(4, 57, 12, "Far away");
  const std::string bytes = vmailtest::Pattern(1500, 9);
  server.Store(12, UidText(message.uid), bytes);
  Open(message);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsDownloading(); }));
  EXPECT_EQ(static_cast<LPCTSTR>(frame->GetStatusText()), std::string("Downloading..."));
  EXPECT_FALSE(Enabled(IDC_VMAIL_CLOSE));
  EXPECT_FALSE(Enabled(IDC_VMAIL_FORWARD));
  EXPECT_TRUE(frame->View()->GetDlgItem(IDC_VMAIL_PROGRESS)->GetStyle() & WS_VISIBLE);
  // Must do nothing during the download. That the window is still there afterwards is checked once
  // playback has begun.
  Click(IDC_VMAIL_CLOSE);
  const VIDEOMSG_PROPS other = TestMessage(5, 57, 12, "Ignored");
  ::SendMessageA(window, WM_VMAIL_OPEN_MESSAGE, reinterpret_cast<WPARAM>(&other), 0);
  // A message offered during a download is dropped, not queued; the window keeps the one it is
  // fetching.
  EXPECT_TRUE(SameUid(frame->Message().uid, message.uid));
  // Playback starts by itself when the file is complete, without a press of Play.
  ASSERT_TRUE(PumpUntil([&] { return !helper.playbackCalls.empty(); }));
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_EQ(helper.playbackCalls[0].path, PathOf(message));
  EXPECT_EQ(lmtest::TempDir::read(PathOf(message)), bytes);
  EXPECT_FALSE(frame->IsDownloading());
  EXPECT_TRUE(Enabled(IDC_VMAIL_CLOSE));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].line, "GET /vmail/handler.aspx?Get?uinTo=12&uid=" + UidText(message.uid) + " HTTP/1.1");
}

TEST_F(ReceiveWindowTest, ClosingTheFrameDuringADownloadCancelsIt) {
  vmailtest::CMailStandIn server("slow");
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  const VIDEOMSG_PROPS message = TestMessage(6, 57, 12, "Long");
  // Ten times the size of the previous test's message, so the window is closed well before the
  // reply could end.
  server.Store(12, UidText(message.uid), vmailtest::Pattern(30 * 500, 10));
  Open(message);
  // Closing earlier would test a window with no download to cancel.
  ASSERT_TRUE(PumpUntil([&] { return frame->IsDownloading(); }));
  ::SendMessageA(window, WM_CLOSE, 0, 0);  // the title bar's close
  EXPECT_FALSE(::IsWindow(window));
  // The worker stops reading and lets go of its connection: the stand-in's
  // reply ends before its last piece (nine seconds of them), and nothing is
  // stored.
  ASSERT_TRUE(PumpUntil([&] { return !server.SlowReplies().empty(); }, 30000));
  const std::pair<size_t, size_t> reply = server.SlowReplies()[0];
  EXPECT_LT(reply.first, reply.second);
  std::error_code error;
  // The overload with an error code returns false instead of throwing, so a missing folder fails
  // the check too.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "Messages", error));
  // Stop calls are allowed, but the last call must not have started playback of a file that was
  // cut off.
  EXPECT_TRUE(helper.playbackCalls.empty() || helper.playbackCalls.back().enable == 0);
  // The helper must let go of the window before its handle becomes invalid.
  EXPECT_EQ(helper.playbackWindow, nullptr);
}

TEST_F(ReceiveWindowTest, FailuresAreShownAndEndTheWindowOrThePlayback) {
  vmailtest::CMailStandIn server("errcode5");
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  Open(TestMessage(7, 57, 12, "Missing"));
  // A failed download leaves nothing to show, so the window closes itself after the alert. It has
  // to be gone before Open is used again.
  ASSERT_TRUE(WindowGone());
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(presenter.alerts[0].text, L"Failed to download message data!");

  const VIDEOMSG_PROPS stored = TestMessage(8, 57, 12, "Broken");
  sessiontest::WriteFileBytes(PathOf(stored), "stored");
  Open(stored);
  Playback(CORE_STATE_STARTING);
  // Unlike a failed download, a failed playback keeps the window: the stream is switched off, the
  // button returns to "Play" and the message can still be answered.
  Playback(CORE_STATE_FAILED, "MC_RUN");
  ASSERT_EQ(presenter.alerts.size(), 2u);
  EXPECT_EQ(presenter.alerts[1].text, L"Failed to playback with code:\nMC_RUN");
  EXPECT_EQ(helper.playbackCalls.back().enable, 0);
  EXPECT_EQ(Field(IDC_VMAIL_PLAY), "Play");
  EXPECT_TRUE(Enabled(IDC_VMAIL_REPLY));

  Click(IDC_VMAIL_FORWARD);
  ASSERT_EQ(master.opened.size(), 1u);
  EXPECT_EQ(master.opened[0].kind, CHILD_VMAIL_SEND);
  EXPECT_EQ(master.opened[0].mode, VMAIL_MODE_FORWARD);
  EXPECT_TRUE(SameUid(master.opened[0].message.uid, stored.uid));
  // Forwarding hands the message to the send window and closes this one.
  ASSERT_TRUE(WindowGone());

  Open(stored);
  ::SendMessageA(window, WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
  // The helper is released while the disconnect message is being handled; the window itself may go
  // a little later.
  EXPECT_EQ(helper.playbackWindow, nullptr);
  EXPECT_TRUE(WindowGone());
}

// A system font change gives every control the new normal font: the labels
// take the new bold one again.
TEST_F(ReceiveWindowTest, TheLabelsStayBoldAfterAFontChange) {
  const VIDEOMSG_PROPS message = TestMessage(9, 57, 12, "Fonts");
  sessiontest::WriteFileBytes(PathOf(message), "stored");
  Open(message);
  const int labels[] = {IDC_VMAIL_LABEL_SIZE, IDC_VMAIL_LABEL_LENGTH, IDC_VMAIL_LABEL_1239,
                        IDC_VMAIL_LABEL_1240, IDC_VMAIL_LABEL_1259, IDC_VMAIL_LABEL_1260};
  // A reference, so the second loop compares with the fonts as they are after UpdateFonts and not
  // with the old handles.
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  for (int id : labels) EXPECT_EQ(vmailtest::ItemFont(frame->View(), id), look.hFontBold) << id;
  // The shared fonts are renewed before the notice is sent; in the reverse order the window would
  // pick up the old ones.
  GetCustomUIData().UpdateFonts();  // the main frame's answer to a system change, then its notice
  ::SendMessageA(window, WM_CUSTOMUI_FONT, 0, 0);
  for (int id : labels) EXPECT_EQ(vmailtest::ItemFont(frame->View(), id), look.hFontBold) << id;
  // The value next to the label takes the normal font, which shows that the bold one went to the
  // labels and not to every control.
  EXPECT_EQ(vmailtest::ItemFont(frame->View(), IDC_VMAIL_SIZE), look.hFont);
}

TEST_F(ReceiveWindowTest, TheSubjectTakesPlainTextOnly) {
  const VIDEOMSG_PROPS message = TestMessage(10, 57, 12, "Pastes");
  sessiontest::WriteFileBytes(PathOf(message), "stored");
  Open(message);
  // The control's handle is read next, so a missing one must end the test here.
  ASSERT_NE(frame->View()->m_subject, nullptr);
  vmailtest::ExpectPlainTextPastesOnly(window, frame->View()->m_subject->m_hWnd);
}

}  // namespace
