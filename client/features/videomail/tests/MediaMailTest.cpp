// Video mail with the real media library under Wine: one signed-in client
// against the test server and the HTTP stand-in, the stand-in camera,
// microphone and speakers and the stand-in file writer. A message is
// recorded and sent; another, announced by the server, is fetched, played to
// its end and reported read.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <lmcore/DShowHelper.h>
#include <lmcore/DeviceControl.h>

#include <string>

#include "MailStandIn.h"
#include "MasterTestSupport.h"
#include "session/ClientHelpers.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"
#include "videomail/VideoMessageFrame.h"
#include "videomail/VideoMessageRecvFrame.h"
#include "videomail/VideoMessageSendFrame.h"

using sessiontest::PumpFor;
using sessiontest::PumpUntil;

namespace {

// Upper limit for steps that wait for the media library or a transfer. PumpUntil returns as soon
// as its condition holds, so a fast run does not pay for it.
constexpr DWORD kMediaWaitMs = 60000;

// The GUID as the test server's JSON writes it.
std::string JsonUid(const GUID& guid) {
  // Skips the first character and takes 36, the length of a GUID in its dashed form without
  // braces.
  const std::string text = UidText(guid);
  std::string lower = text.substr(1, 36);
  // tolower is undefined for negative values, and a plain char can be negative, hence the cast to
  // unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Holds the media engine for the test and lends it to the video mail windows through a callback.
// SetUp builds from the servers up to the logged-on client, and TearDown takes this apart in
// reverse, so no window or stream outlives what it uses.
class MediaMailTest : public sessiontest::MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    ASSERT_TRUE(mailServer.Started());
    ASSERT_EQ(server.Command("vmail-url " + mailServer.Url()), "ok");
    std::string camera = "Lumaro Test Camera", microphone = "Lumaro Test Microphone",
                speakers = "Lumaro Test Speakers";
    // The devices are selected before the engine starts and before a window can ask for them.
    core::CVideoDeviceControl().SetSelectedDevice(camera);
    core::CAudioInDeviceControl().SetSelectedDevice(microphone);
    core::CAudioOutDeviceControl().SetSelectedDevice(speakers);
    engine = CreateCDShowHelper();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->Start(mainWindow->hwnd), 1);
    // The callback reads engine through this fixture each time it is called, so TearDown has to
    // withdraw it before the fixture goes away.
    RegisterVideoMailWindows(Master(), [this] { return engine; });
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  }
  // The order matters: windows first, as they use the streams, then a wait for both streams to
  // end, then the engine. The wait pumps messages because the windows and the media library need
  // them to finish. This also runs after a failed SetUp, when engine may still be null.
  void TearDown() override {
    Master().CloseAllChildWindows();
    PumpUntil([&] { return Master().GetChildWindows().empty(); }, 10000);
    if (engine) {
      PumpUntil([&] {
        return engine->GetStreamState(STREAM_MAIL_RECORD) == 0 && engine->GetStreamState(STREAM_MAIL_PLAYBACK) == 0;
      });
      engine->Stop();
    }
    SetVideoMailHelperSource(nullptr);
    MasterTest::TearDown();
  }

  template <class Frame>
  Frame* Window(int kind) {
    // The cast is not checked at run time, so kind must be the one that belongs to Frame. A window
    // that is not open gives null.
    HWND window = Master().FindChildWindow(kind, 0);
    return window ? static_cast<Frame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  // Goes straight to the view and returns when the click has been handled, whether or not the
  // button is enabled.
  void Click(CWnd* view, int id) {
    ::SendMessageA(view->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(view->GetDlgItem(id)->m_hWnd));
  }
  bool Enabled(CWnd* view, int id) { return ::IsWindowEnabled(view->GetDlgItem(id)->m_hWnd) != FALSE; }
  // True once both statistics show bytes, which proves that sound and picture are being captured
  // and not merely that the stream was started.
  bool StatisticsMove() {
    STREAM_STATISTICS audio{}, video{};
    engine->GetStatistics(audio, 5);
    engine->GetStatistics(video, 7);
    return audio.bytes > 0 && video.bytes > 0;
  }

  vmailtest::CMailStandIn mailServer;
  CDShowHelperAbstr* engine = nullptr;
};

TEST_F(MediaMailTest, ARecordedMessageIsSentWholeAndAnAnnouncedOnePlaysAndIsReportedRead) {
  VMAIL_SEND_MODE mode{VMAIL_MODE_NEW, 57, nullptr};
  ASSERT_NE(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL_SEND, reinterpret_cast<LPARAM>(&mode)), 0);
  auto* sender = Window<CVideoMessageSendFrame>(CHILD_VMAIL_SEND);
  ASSERT_NE(sender, nullptr);
  CWnd* view = sender->View();
  ASSERT_TRUE(PumpUntil([&] { return engine->GetStreamState(STREAM_MAIL_RECORD) == CORE_STATE_RUNNING; },
                        kMediaWaitMs));  // the mirror

  Click(view, IDC_VMAIL_RECORD);
  ASSERT_TRUE(PumpUntil([&] { return StatisticsMove(); }, kMediaWaitMs));
  EXPECT_TRUE(PumpUntil([&] { return !sender->HasInitializingDialog(); }));
  PumpFor(2000);
  // Read while the window is open, since it closes itself after sending. The id later finds both
  // the local file and the uploaded copy.
  const GUID uid = sender->Uid();
  Click(view, IDC_VMAIL_RECORD);  // stop
  ::PostMessageA(view->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_SEND, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->GetDlgItem(IDC_VMAIL_SEND)->m_hWnd));
  // Send was pressed right after the stop, when the file may be unfinished. The press must have no
  // effect; the button becomes enabled when the file is complete.
  PumpFor(300);
  EXPECT_TRUE(mailServer.Requests().empty());  // the writer may still complete the file
  EXPECT_FALSE(sender->IsSending());
  ASSERT_TRUE(PumpUntil([&] { return Enabled(view, IDC_VMAIL_SEND); }, kMediaWaitMs));
  EXPECT_TRUE(mailServer.Requests().empty());

  // Taken before the upload, to compare it byte for byte with what the server stored.
  const std::string local = sessiontest::ReadFileBytes(GetVideoMessagePath(uid));
  ASSERT_GT(local.size(), 8u);
  Click(view, IDC_VMAIL_SEND);
  // The window closing by itself is the sign that the message was sent.
  ASSERT_TRUE(PumpUntil([&] { return !Master().FindChildWindow(CHILD_VMAIL_SEND, 0); }, kMediaWaitMs));
  EXPECT_EQ(mailServer.Stored(57, UidText(uid)), local);
  // The size the registration lists: the streams' bytes, less than the file.
  double listed = 0;
  // Searches what the client has sent to the server. A record may lack a subtype, so the pointer
  // is tested before it is read.
  for (const auto& record : ServerRecords("in")) {
    const auto* subtype = record.Find("subtype");
    if (static_cast<int>(record.Find("type")->number()) == MSG_VIDEO_MAIL && subtype &&
        static_cast<int>(subtype->number()) == VMAIL_REGISTER)
      listed = record.Find("messages")->items().at(0).Find("size")->number();
  }
  ASSERT_GT(listed, 0);

  // A new message for alice, whose file lies on the video mail server,
  // listed with the size of a real registration.
  GUID received;
  ::CoCreateGuid(&received);
  // The recording doubles as the incoming message: the same bytes under a new id for user 12, so
  // the download can be compared with local.
  mailServer.Store(12, UidText(received), local);
  ASSERT_NE(Send(WM_MASTER_OPEN_WINDOW, CHILD_VMAIL, 0), 0);
  auto* mailbox = Window<CVideoMessageFrame>(CHILD_VMAIL);
  ASSERT_NE(mailbox, nullptr);
  // The model ignores a new message while the Inbox is being listed, so the announcement has to
  // wait for the empty list.
  ASSERT_TRUE(PumpUntil([&] { return mailbox->Model().Busy() == MAILBOX_IDLE; }));
  // The attribute 5 must come back in the read notice. The size is cast to a whole number because
  // to_string would print a double with six decimals.
  ASSERT_TRUE(Push(12, R"({"type":52,"subtype":4,"messages":[{"from":57,"to":12,"uid":")" + JsonUid(received) +
                           R"(","attribute":5,"subject":"Hello","time":1700000000,"length":2,"size":)" +
                           std::to_string(static_cast<uint32_t>(listed)) + R"(,"info":47}]})"));
  ASSERT_TRUE(PumpUntil([&] { return mailbox->View()->m_list.GetItemCount() == 1; }));
  mailbox->View()->m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  mailbox->SendMessage(WM_COMMAND, ID_VMAIL_PLAY);
  ASSERT_NE(Window<CVideoMessageRecvFrame>(CHILD_VMAIL_RECV), nullptr);

  bool read = false;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The first flag change ends the wait, right or wrong, and read keeps the verdict. A wrong
        // notice thus fails at once instead of running into the time limit.
        for (const auto& record : ServerRecords("in")) {
          const auto* subtype = record.Find("subtype");
          const int type = static_cast<int>(record.Find("type")->number());
          if (type == MSG_VIDEO_MAIL && subtype && static_cast<int>(subtype->number()) == VMAIL_CHANGE_FLAGS) {
            const auto& item = record.Find("messages")->items().at(0);
            read = item.Find("uid")->string() == JsonUid(received) && static_cast<int>(item.Find("flags")->number()) == VMAIL_READ &&
                   item.Find("attribute")->number() == 5;
            return true;
          }
        }
        return false;
      },
      kMediaWaitMs));
  EXPECT_TRUE(read);
  const auto requests = mailServer.Requests();
  // One upload and one download; playing must not fetch the file a second time.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].line, "GET /vmail/handler.aspx?Get?uinTo=12&uid=" + UidText(received) + " HTTP/1.1");
  EXPECT_EQ(sessiontest::ReadFileBytes(GetVideoMessagePath(received)), local);
  // Other alerts may appear, but none that reports a failure.
  for (const auto& alert : presenter.alerts) EXPECT_EQ(alert.text.find(L"Failed"), std::wstring::npos);
}

}  // namespace
