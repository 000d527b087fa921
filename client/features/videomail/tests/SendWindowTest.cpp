// The send window under Wine with a stand-in master window and media helper,
// and the HTTP stand-in as the video mail server: the mirror and the stored
// settings, recording, the wait for the completed file, sending to an e-mail
// address and forwarding, the prompts, and the message uid.
#include "VideoMailFakes.h"

#include <gtest/gtest.h>

#include <lmcore/DeviceControl.h>

#include "MailStandIn.h"
#include "session/ClientHelpers.h"
#include "videomail/VideoMailIds.h"
#include "videomail/VideoMailUid.h"
#include "videomail/VideoMailWindows.h"
#include "videomail/VideoMessageSendFrame.h"

using sessiontest::PumpFor;
using sessiontest::PumpUntil;
using vmailtest::MAIL_RECORD;
using vmailtest::TestMessage;

namespace {

// SetUp selects these two devices, and the tests look for the same names in the calls that reach
// the media helper.
const std::string kCamera = "Test Camera";
const std::string kMicrophone = "Test Microphone";

// Drives the real send window through its controls and messages. A test calls Open, then SetMode,
// and clicks as a user would; `helper` notes the media calls and posts the graph's states back,
// `master` collects the mails sent, and `presenter` and `answerer` hold alerts and prompts.
// Nothing moves on by itself: a recording ends when the test reports CORE_STATE_OFF, and a sending
// ends when the test answers the registration.
class SendWindowTest : public vmailtest::VideoMailWindowTest {
 protected:
  void SetUp() override {
    VideoMailWindowTest::SetUp();
    std::string camera = kCamera, microphone = kMicrophone;
    core::CVideoDeviceControl().SetSelectedDevice(camera);
    core::CAudioInDeviceControl().SetSelectedDevice(microphone);
    // The order by name differs from the order by id, Alan being 99 and carol 90, so a contact
    // list sorted by id would be noticed.
    master.AddContact(90, "carol");
    master.AddContact(99, "Alan");
  }

  void Open() {
    frame = static_cast<CVideoMessageSendFrame*>(OpenWindow(&CreateSendWindow, CHILD_VMAIL_SEND));
    ASSERT_NE(frame, nullptr);
  }
  void SetMode(uint32_t mode, uint32_t recipient = 0, const VIDEOMSG_PROPS* message = nullptr) {
    // The request lives on the stack, so its address has to be sent and not posted: SendMessage
    // returns only after the window has handled it.
    VMAIL_SEND_MODE request{mode, recipient, message};
    ::SendMessageA(window, WM_VMAIL_SET_SEND_MODE, reinterpret_cast<WPARAM>(&request), 0);
  }
  CVideoMessageSendView* View() { return frame->View(); }
  std::string Field(int id) { return ItemText(View(), id); }
  bool Enabled(int id) { return ItemEnabled(View(), id); }
  LPARAM Control(int id) { return reinterpret_cast<LPARAM>(View()->GetDlgItem(id)->m_hWnd); }
  void Click(int id) { ClickItem(View(), id); }
  void TypeEmail(const char* text) {
    View()->m_email.SetWindowText(text);
    ::SendMessageA(View()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_EMAIL, CBN_EDITCHANGE), Control(IDC_VMAIL_EMAIL));
  }
  void ChooseType(int type) {
    // Selecting an entry from code sends no CBN_SELCHANGE, so the notice a user's choice would
    // cause is sent by hand.
    View()->m_type.SetCurSel(type);
    ::SendMessageA(View()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_TYPE, CBN_SELCHANGE), Control(IDC_VMAIL_TYPE));
  }
  void MoveSlider(int position) {
    // Setting the position from code sends no WM_HSCROLL either. TB_ENDTRACK is what the window
    // gets when the user lets go of the slider.
    View()->m_slider.SetPos(position);
    ::SendMessageA(View()->m_hWnd, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), Control(IDC_VMAIL_SLIDER));
  }
  void Record(int state, const char* code = nullptr) {
    // The state is posted, so the messages have to be pumped before the window has seen it.
    helper.PostRecordState(state, code);
    PumpFor(30);
  }
  std::string MessagePath() { return GetVideoMessagePath(frame->Uid()); }
  // Records a message and stops: the file is written, the graph reports off.
  void RecordAndStop(const std::string& bytes = "recorded bytes") {
    Click(IDC_VMAIL_RECORD);
    Record(CORE_STATE_STARTING);
    // The larger time, 75000 ms, gives a length of 75 seconds, and the last figures add up to a
    // size of 1000 + 1560 = 2560 bytes.
    helper.statistics[5] = {75000, 8, 10, 1000};
    helper.statistics[7] = {74000, 15, 20, 1560};
    // The path is asked for after the click on Record, because that click may give the message a
    // fresh uid and with it another file name. The file has to be there before the graph reports
    // off, when the window starts to treat it as complete.
    sessiontest::WriteFileBytes(MessagePath(), bytes);
    Click(IDC_VMAIL_RECORD);
    Record(CORE_STATE_STOPPING);
    Record(CORE_STATE_OFF);
  }
  // Finds the first registration in master.sent, so a test that sends twice has to clear the list
  // in between. The pointer leads into that list and is good only while the list stays as it is.
  const vmailtest::SENT_MAIL* Registration() {
    for (const auto& mail : master.sent)
      if (mail.subtype == VMAIL_REGISTER) return &mail;
    return nullptr;
  }
  // A registration, unless a failure is shown first.
  bool WaitRegistration() {
    // Alerts already shown don't count, so a test can wait for a retry after an earlier failure. A
    // new alert ends the wait at once instead of letting it run for 20 seconds, and the last check
    // then returns false.
    const size_t alerts = presenter.alerts.size();
    return PumpUntil([&] { return Registration() != nullptr || presenter.alerts.size() > alerts; }, 20000) &&
           Registration() != nullptr;
  }
  void ReplyToRegistration(uint16_t bits) {
    const vmailtest::SENT_MAIL* request = Registration();
    // The reply carries the number and items of the request, with `bits` added to the subtype: 0
    // for plain success, VMAIL_CLOSE_WINDOW or VMAIL_FAILED_BIT. A registration must have been
    // sent before, since `request` is used without a check.
    MAIL_RECORD reply(static_cast<uint16_t>(VMAIL_REGISTER | bits), request->requestNumber, request->items);
    ::SendMessageA(window, WM_SESSION_RECORD, reply.Param(), 0);
  }

  CVideoMessageSendFrame* frame = nullptr;
};

TEST_F(SendWindowTest, OpeningTurnsTheSelfViewIntoTheMirrorAndReadsTheStoredSettings) {
  struct Case {
    int bandwidth, quality, type;
    int slider, qualityShown, typeShown;
  };
  // The highest settings are 4, 2 and 1. Values above them and the -1 of the second row both come
  // out as these, while 2, 0, 0 is taken as stored.
  const Case cases[] = {{7, 5, 3, 4, 2, 1}, {-1, -1, -1, 4, 2, 1}, {2, 0, 0, 2, 0, 0}};
  for (const Case& c : cases) {
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt("VideoMail", "Bandwidth", c.bandwidth);
    app->WriteProfileInt("VideoMail", "CompressionQuality", c.quality);
    app->WriteProfileInt("VideoMail", "Type", c.type);
    app->WriteProfileString("VideoMail", "MRU0", "a@x.test");
    // MRU1 is left out on purpose: the gap must not end the list or leave an empty entry, so the
    // combo holds two addresses.
    app->WriteProfileString("VideoMail", "MRU2", "c@x.test");
    // A new helper for each round lets the calls be counted from zero.
    helper = vmailtest::CFakeHelper();
    helper.previewOnly = true;
    Open();
    EXPECT_EQ(Title(), "Send Video Message");
    EXPECT_TRUE(HasClassIcon(IDR_VMAIL_SEND));
    EXPECT_EQ(View()->m_slider.GetPos(), c.slider) << c.bandwidth;
    EXPECT_EQ(View()->m_quality.GetCurSel(), c.qualityShown);
    EXPECT_EQ(View()->m_type.GetCurSel(), c.typeShown);
    EXPECT_EQ(View()->m_email.GetCount(), 2);
    ASSERT_EQ(helper.videoSendCalls.size(), 1u);
    // The second value switches: 0 when the window opens and 1 again when it closes, so the self
    // view is given back.
    EXPECT_EQ(helper.videoSendCalls[0], std::make_pair(0x01, 0));
    ASSERT_EQ(helper.recordCalls.size(), 1u);
    const vmailtest::MAIL_RECORD_CALL& mirror = helper.recordCalls[0];
    EXPECT_EQ(mirror.mask, 0x1F);
    EXPECT_EQ(mirror.enable, 1);
    // An empty path and microphone mark the mirror: the camera is shown in the window, but nothing
    // is written to a file.
    EXPECT_EQ(mirror.path, "");
    EXPECT_EQ(mirror.window, View()->m_video.m_hWnd);
    EXPECT_EQ(mirror.microphone, "");
    EXPECT_EQ(mirror.camera, kCamera);
    EXPECT_EQ(helper.recordWindow, window);
    EXPECT_EQ(helper.playbackWindow, window);
    ::DestroyWindow(window);
    EXPECT_EQ(helper.videoSendCalls.back(), std::make_pair(0x01, 1));
    EXPECT_EQ(helper.recordCalls.back().enable, 0);
    EXPECT_EQ(helper.playbackCalls.back().enable, 0);
    EXPECT_EQ(helper.recordWindow, nullptr);
    // The default of 99 would show a value that wasn't stored. What is stored is the corrected
    // setting, so a bandwidth of 7 comes back as 4.
    EXPECT_EQ(static_cast<int>(app->GetProfileInt("VideoMail", "Bandwidth", 99)), c.slider);
    EXPECT_EQ(static_cast<int>(app->GetProfileInt("VideoMail", "Type", 99)), c.typeShown);
  }
  // Three rounds with two notices each.
  EXPECT_EQ(master.Seen(WM_SETTINGS_CHANGED).size(), 6u);  // opening and closing each

  // During a conference the mirror stays off.
  helper = vmailtest::CFakeHelper();
  helper.states[STREAM_VIDEO_SEND] = CORE_STATE_RUNNING;
  Open();
  ASSERT_EQ(presenter.alerts.size(), 1u);
  EXPECT_EQ(presenter.alerts[0].text, L"Unable to display mirror while conference is in progress");
  EXPECT_TRUE(helper.videoSendCalls.empty());
  // The helper is still called once, but with the mirror switched off.
  EXPECT_EQ(helper.recordCalls.at(0).enable, 0);
  SetMode(VMAIL_MODE_NEW);
  // A running audio stream is enough to refuse a recording. The refusal shows as a second alert
  // and as no further call to the helper.
  helper.states[STREAM_AUDIO_SEND] = CORE_STATE_RUNNING;
  Click(IDC_VMAIL_RECORD);
  ASSERT_EQ(presenter.alerts.size(), 2u);
  EXPECT_EQ(presenter.alerts[1].text, L"Unable to start message recording while conference is in progress");
  EXPECT_EQ(helper.recordCalls.size(), 1u);
}

TEST_F(SendWindowTest, TypeAndSliderSetTheEstimateAndWhatCanBeChosen) {
  Open();
  SetMode(VMAIL_MODE_NEW);
  ChooseType(1);
  EXPECT_FALSE(Enabled(IDC_VMAIL_SLIDER));
  EXPECT_FALSE(Enabled(IDC_VMAIL_QUALITY));
  EXPECT_EQ(Field(IDC_VMAIL_ESTIMATE), "15 kb/min");
  ChooseType(0);
  MoveSlider(0);
  EXPECT_TRUE(Enabled(IDC_VMAIL_SLIDER));
  // The two ends of the slider give the first and last figures of the estimate, 60 and 900.
  EXPECT_EQ(Field(IDC_VMAIL_ESTIMATE), "60 kb/min");
  MoveSlider(4);
  EXPECT_EQ(Field(IDC_VMAIL_ESTIMATE), "900 kb/min");
  // Contacts by name, whatever their ids; the combo follows the contact list.
  auto ids = [&] {
    std::vector<uint32_t> list;
    for (int i = 0; i < View()->m_contacts.GetCount(); ++i)
      list.push_back(static_cast<uint32_t>(View()->m_contacts.GetItemData(i)));
    return list;
  };
  EXPECT_EQ(ids(), (std::vector<uint32_t>{99, 57, 90}));
  ::SendMessageA(window, WM_SESSION_CONTACTS_CHANGED, 0, 57);
  // A WPARAM of 0 takes the contact out, and 1 puts it back at its place by name and not at the
  // end.
  EXPECT_EQ(ids(), (std::vector<uint32_t>{99, 90}));
  ::SendMessageA(window, WM_SESSION_CONTACTS_CHANGED, 1, 57);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{99, 57, 90}));
  // Without a recipient nothing can be sent.
  EXPECT_TRUE(View()->IsDlgButtonChecked(IDC_VMAIL_BY_EMAIL));
  EXPECT_TRUE(Enabled(IDC_VMAIL_EMAIL));
  EXPECT_FALSE(Enabled(IDC_VMAIL_CONTACTS));
  EXPECT_FALSE(Enabled(IDC_VMAIL_PREVIEW));
  RecordAndStop();
  // The recording is complete, so the missing address alone keeps Send disabled.
  EXPECT_FALSE(Enabled(IDC_VMAIL_SEND));
  View()->m_email.AddString("a@x.test");
  View()->m_email.SetCurSel(0);
  // When CBN_SELCHANGE arrives, a combo box doesn't yet show the chosen entry in its edit field.
  // Emptying the text imitates that: the window has to take the address from the selected entry,
  // or Send would stay disabled.
  View()->m_email.SetWindowText("");
  ::SendMessageA(View()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_EMAIL, CBN_SELCHANGE), Control(IDC_VMAIL_EMAIL));
  EXPECT_TRUE(Enabled(IDC_VMAIL_SEND));
}

TEST_F(SendWindowTest, ARecordingIsSentOnceItsFileIsCompleteAndRegisteredForTheAddress) {
  vmailtest::CMailStandIn server;
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  AfxGetApp()->WriteProfileString("VideoMail", "MRU0", "a@x.test");
  // Differs only in case from the address typed below, so it has to vanish from the stored list
  // once the message is sent.
  AfxGetApp()->WriteProfileString("VideoMail", "MRU1", "BOB@example.test");
  Open();
  SetMode(VMAIL_MODE_NEW);
  TypeEmail("bob@example.test");
  MoveSlider(2);
  EXPECT_FALSE(Enabled(IDC_VMAIL_SEND));

  Click(IDC_VMAIL_RECORD);
  // From the click until the first statistics arrive, a dialog is up and the frame is disabled.
  EXPECT_TRUE(frame->HasInitializingDialog());
  EXPECT_FALSE(frame->IsWindowEnabled());
  const vmailtest::MAIL_RECORD_CALL& start = helper.recordCalls.back();
  EXPECT_EQ(start.mask, 0xFF);
  // Unlike the mirror, a recording names a file and a microphone. The bandwidth class below is the
  // slider position set before.
  EXPECT_EQ(start.path, MessagePath());
  EXPECT_EQ(start.microphone, kMicrophone);
  EXPECT_EQ(start.camera, kCamera);
  EXPECT_EQ(start.audioRate, 2400);
  EXPECT_EQ(start.bandwidthClass, 2);
  EXPECT_EQ(Field(IDC_VMAIL_RECORD), "Stop");
  helper.statistics[5] = {75000, 8, 10, 1000};
  helper.statistics[7] = {74000, 15, 20, 1560};
  ::SendMessageA(window, CORE_NOTIFY_STATISTICS, 0, 0);
  EXPECT_FALSE(frame->HasInitializingDialog());
  // A kilobyte counts 1000 bytes here: 2560 / 1000 = 2.56, shown as 2.6. With 1024 it would be
  // 2.5.
  EXPECT_EQ(Field(IDC_VMAIL_SIZE), "2.6 Kbytes");
  EXPECT_EQ(Field(IDC_VMAIL_LENGTH), "1 min 15 sec");
  EXPECT_GE(helper.refits, 1);
  // The file gets 5000 bytes while the statistics speak of 2560, so the two sources can be told
  // apart in the registration.
  const std::string bytes = vmailtest::Pattern(5000, 12);
  sessiontest::WriteFileBytes(MessagePath(), bytes);

  Click(IDC_VMAIL_RECORD);  // stop
  const vmailtest::MAIL_RECORD_CALL& stop = helper.recordCalls.back();
  EXPECT_EQ(stop.mask, 0x1B);
  // Stopping doesn't switch the camera off. The call stays enabled with an empty path, which ends
  // the file and brings back the mirror.
  EXPECT_EQ(stop.enable, 1);
  EXPECT_EQ(stop.path, "");
  EXPECT_EQ(stop.camera, kCamera);
  // Until the file graph has ended, nothing is previewed or sent.
  Record(CORE_STATE_STOPPING);
  EXPECT_FALSE(Enabled(IDC_VMAIL_SEND));
  EXPECT_FALSE(Enabled(IDC_VMAIL_PREVIEW));
  ::PostMessageA(View()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_SEND, BN_CLICKED), Control(IDC_VMAIL_SEND));
  ::PostMessageA(View()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VMAIL_PREVIEW, BN_CLICKED), Control(IDC_VMAIL_PREVIEW));
  // The two commands were posted straight to the view, past the disabled buttons, so the window
  // itself has to turn them down. Half a second gives an upload started too early the time to
  // reach the server.
  PumpFor(500);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(frame->IsSending());
  EXPECT_TRUE(helper.playbackCalls.empty());
  EXPECT_TRUE(presenter.alerts.empty());
  Record(CORE_STATE_OFF);
  EXPECT_TRUE(Enabled(IDC_VMAIL_SEND));
  EXPECT_TRUE(Enabled(IDC_VMAIL_PREVIEW));

  Click(IDC_VMAIL_SEND);
  ASSERT_TRUE(WaitRegistration());
  EXPECT_TRUE(presenter.alerts.empty());
  // A message to an e-mail address is stored under user 0, while one to a contact is stored under
  // the contact's id.
  EXPECT_EQ(server.Stored(0, UidText(frame->Uid())), bytes);
  const vmailtest::SENT_MAIL& registration = *Registration();
  ASSERT_EQ(registration.items.size(), 1u);
  const VIDEOMSG_PROPS& item = registration.items[0];
  EXPECT_EQ(item.from, 12u);
  EXPECT_EQ(item.to, 0u);
  EXPECT_EQ(item.address, "bob@example.test");
  EXPECT_TRUE(SameUid(item.uid, ToWireGuid(frame->Uid())));
  EXPECT_EQ(item.length, 75u);
  // The size comes from the statistics, 1000 + 1560, and not from the 5000 bytes of the file.
  EXPECT_EQ(item.size, 2560u);
  EXPECT_EQ(item.info, RecordingInfo(2, true));
  EXPECT_EQ(item.attribute, 0u);
  EXPECT_NEAR(static_cast<double>(item.time), static_cast<double>(GetUnixTime()), 60);
  // The upload is done, but the window counts as sending until the registration is answered.
  EXPECT_TRUE(frame->IsSending());
  EXPECT_EQ(static_cast<LPCTSTR>(frame->GetStatusText()), std::string("Sending..."));
  CWinApp* app = AfxGetApp();
  EXPECT_EQ(std::string(app->GetProfileString("VideoMail", "MRU0", "")), "bob@example.test");
  EXPECT_EQ(std::string(app->GetProfileString("VideoMail", "MRU1", "")), "a@x.test");
  EXPECT_EQ(std::string(app->GetProfileString("VideoMail", "MRU2", "")), "");

  ReplyToRegistration(VMAIL_CLOSE_WINDOW);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 5000));
  // The uid is taken from the registration, as the window is gone by now and the frame can't be
  // asked.
  EXPECT_TRUE(std::filesystem::exists(GetVideoMessagePath(ToGuid(item.uid))));  // the local file stays
}

TEST_F(SendWindowTest, AForwardIsCopiedOnTheServerAndRegisteredWithItsOwnFigures) {
  vmailtest::CMailStandIn server;
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  VIDEOMSG_PROPS original = TestMessage(9, 90, 12, "Original");
  original.length = 90;
  original.size = 5000;
  original.info = 0x2B;
  // The original lies under user 12, who received it. The copy has to appear under 57, the new
  // recipient.
  server.Store(12, UidText(original.uid), "stored message");
  Open();
  SetMode(VMAIL_MODE_FORWARD, 57, &original);
  EXPECT_TRUE(View()->IsDlgButtonChecked(IDC_VMAIL_BY_CONTACT));
  ASSERT_GE(View()->m_contacts.GetCurSel(), 0);
  EXPECT_EQ(View()->m_contacts.GetItemData(View()->m_contacts.GetCurSel()), 57u);
  EXPECT_EQ(Field(IDC_VMAIL_LENGTH), "1 min 30 sec");
  EXPECT_EQ(Field(IDC_VMAIL_SIZE), "5.0 Kbytes");
  EXPECT_FALSE(Enabled(IDC_VMAIL_RECORD));
  EXPECT_FALSE(Enabled(IDC_VMAIL_PREVIEW));
  // Send is enabled though nothing was recorded here, because the message to be sent is already on
  // the server.
  EXPECT_TRUE(Enabled(IDC_VMAIL_SEND));

  Click(IDC_VMAIL_SEND);
  ASSERT_TRUE(WaitRegistration());
  const auto requests = server.Requests();
  // One request is all: the server copies the message itself, and nothing is downloaded or
  // uploaded.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].line, "GET /vmail/handler.aspx?Copy?uinToSrc=12&uidSrc=" + UidText(original.uid) +
                                  "&uinToDst=57&uidDst=" + UidText(frame->Uid()) + " HTTP/1.1");
  EXPECT_EQ(server.Stored(57, UidText(frame->Uid())), "stored message");
  const VIDEOMSG_PROPS& item = Registration()->items.at(0);
  EXPECT_EQ(item.to, 57u);
  EXPECT_EQ(item.address, "");
  // Length, size and info are those of the original, since no recording took place that could
  // supply figures.
  EXPECT_EQ(item.length, 90u);
  EXPECT_EQ(item.size, 5000u);
  EXPECT_EQ(item.info, 0x2B);
  EXPECT_EQ(std::basic_string<WideChar>(item.subject, SubjectLength(item)), vmailtest::Wide("Fwd: Original"));

  // Registered without 0x40: the window stays, ready to send again.
  ReplyToRegistration(0);
  PumpFor(100);
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_FALSE(frame->IsSending());
  EXPECT_TRUE(Enabled(IDC_VMAIL_SEND));
}

TEST_F(SendWindowTest, PromptsAnsweredNoKeepTheRecordingAndItsSettings) {
  Open();
  SetMode(VMAIL_MODE_NEW, 57);
  MoveSlider(3);
  RecordAndStop();
  ASSERT_TRUE(frame->IsRecorded());

  answerer.answers = {IDNO};
  MoveSlider(1);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text,
            "Recorded message will be lost because you have changed message settings. Do you want to continue?");
  EXPECT_EQ(answerer.asked[0].caption, "Video Message");
  // A refused change is undone: the slider goes back from 1 to 3, in step with the recording that
  // is kept.
  EXPECT_EQ(View()->m_slider.GetPos(), 3);
  EXPECT_TRUE(frame->IsRecorded());

  answerer.answers = {IDNO};
  VIDEOMSG_PROPS received = TestMessage(10, 90, 12, "Question");
  SetMode(VMAIL_MODE_REPLY, 0, &received);
  ASSERT_EQ(answerer.asked.size(), 2u);
  EXPECT_EQ(answerer.asked[1].text, "Current message was not sent and will be lost. Would you like to continue?");
  // Refusing the prompt drops the whole request, so the mode stays as it was too.
  EXPECT_EQ(frame->Mode(), static_cast<uint32_t>(VMAIL_MODE_NEW));
  EXPECT_TRUE(frame->IsRecorded());

  answerer.answers = {IDYES};
  SetMode(VMAIL_MODE_REPLY, 0, &received);
  EXPECT_EQ(frame->Mode(), static_cast<uint32_t>(VMAIL_MODE_REPLY));
  EXPECT_FALSE(frame->IsRecorded());
  // No recipient was passed with the request: a reply goes to contact 90, taken from the received
  // message.
  EXPECT_EQ(View()->m_contacts.GetItemData(View()->m_contacts.GetCurSel()), 90u);
  EXPECT_FALSE(Enabled(IDC_VMAIL_SEND));

  RecordAndStop();
  answerer.answers = {IDYES};
  MoveSlider(0);
  // After a yes the recording is dropped, and with it the means to send or preview, until
  // something new is recorded.
  EXPECT_FALSE(frame->IsRecorded());
  EXPECT_FALSE(Enabled(IDC_VMAIL_SEND));
  EXPECT_FALSE(Enabled(IDC_VMAIL_PREVIEW));
}

TEST_F(SendWindowTest, ALostConnectionStopsTheMediaAndDisablesEveryControl) {
  Open();
  SetMode(VMAIL_MODE_NEW, 57);
  // No state is reported after the click, so the connection is lost while the initializing dialog
  // is still up and the frame disabled. Both have to be undone, or the window would stay locked.
  Click(IDC_VMAIL_RECORD);
  ::SendMessageA(window, WM_SESSION_STATE, 0, SESSION_DISCONNECTED);
  EXPECT_FALSE(frame->HasInitializingDialog());
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_EQ(frame->Media(), CVideoMessageSendFrame::MEDIA_NONE);
  EXPECT_EQ(helper.recordCalls.back().enable, 0);
  EXPECT_EQ(helper.playbackCalls.back().enable, 0);
  // The helper must let go of the window for both recording and playback. Reconnecting registers
  // it again below.
  EXPECT_EQ(helper.recordWindow, nullptr);
  EXPECT_EQ(helper.playbackWindow, nullptr);
  for (int id : {IDC_VMAIL_RECORD, IDC_VMAIL_PREVIEW, IDC_VMAIL_SEND, IDC_VMAIL_SLIDER, IDC_VMAIL_TYPE,
                 IDC_VMAIL_QUALITY, IDC_VMAIL_BY_CONTACT, IDC_VMAIL_BY_EMAIL, IDC_VMAIL_SUBJECT, IDC_VMAIL_CONTACTS,
                 IDC_VMAIL_EMAIL})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Field(IDC_VMAIL_RECORD), "Record");
  EXPECT_EQ(View()->m_contacts.GetCount(), 0);
  ::SendMessageA(window, WM_SESSION_STATE, 8, SESSION_CONNECTED);
  EXPECT_EQ(helper.recordWindow, window);
  EXPECT_EQ(helper.playbackWindow, window);
  // The list was emptied with the connection and is filled anew from the contacts: 57, 90 and 99.
  EXPECT_EQ(View()->m_contacts.GetCount(), 3);
  EXPECT_TRUE(Enabled(IDC_VMAIL_RECORD));
}

TEST_F(SendWindowTest, TheUidIsKeptForARetryAndFreshAfterARegistration) {
  Open();
  SetMode(VMAIL_MODE_NEW, 57);
  RecordAndStop();
  const GUID first = frame->Uid();
  master.url = "http://127.0.0.1:1/vmail/handler.aspx";  // nothing answers there
  Click(IDC_VMAIL_SEND);
  ASSERT_TRUE(PumpUntil([&] { return !presenter.alerts.empty(); }, 60000));
  EXPECT_EQ(presenter.alerts[0].text, L"Failed to post data!");
  // A failed upload ends the sending state, which allows the second click on Send below.
  EXPECT_FALSE(frame->IsSending());

  vmailtest::CMailStandIn server;
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  Click(IDC_VMAIL_SEND);
  ASSERT_TRUE(WaitRegistration());
  // The retry uses the uid of the failed attempt, because no registration has succeeded in
  // between.
  EXPECT_TRUE(SameUid(Registration()->items.at(0).uid, ToWireGuid(first)));
  ReplyToRegistration(VMAIL_FAILED_BIT);
  Click(IDC_VMAIL_RECORD);
  EXPECT_EQ(helper.recordCalls.back().path, GetVideoMessagePath(first));  // not registered: the same message
  Click(IDC_VMAIL_RECORD);
  // The file has to be reported complete once more before Send works again.
  Record(CORE_STATE_OFF);

  // Without this the failed registration would be found again, and the wait would end before the
  // new one arrives.
  master.sent.clear();
  Click(IDC_VMAIL_SEND);
  ASSERT_TRUE(WaitRegistration());
  ReplyToRegistration(0);
  EXPECT_TRUE(::IsWindow(window));
  Click(IDC_VMAIL_RECORD);
  // The fresh uid is taken when the next recording starts, so the new file doesn't overwrite the
  // one of the message just registered.
  EXPECT_NE(helper.recordCalls.back().path, GetVideoMessagePath(first));
  EXPECT_FALSE(IsEqualGUID(frame->Uid(), first));
}

// The recipient and address are those of the moment "Send" was clicked: a
// contact removed while the file uploads still gets the message.
TEST_F(SendWindowTest, TheRecipientTakenAtSendIsKeptWhileTheMessageUploads) {
  vmailtest::CMailStandIn server;
  ASSERT_TRUE(server.Started());
  master.url = server.Url();
  VIDEOMSG_PROPS original = TestMessage(11, 90, 12, "Original");
  server.Store(12, UidText(original.uid), "stored message");
  for (const uint32_t mode : {VMAIL_MODE_NEW, VMAIL_MODE_FORWARD}) {
    SCOPED_TRACE(mode);
    // Removes the registration of the first round, which would otherwise be taken for that of the
    // second.
    master.sent.clear();
    Open();
    if (mode == VMAIL_MODE_FORWARD) {
      SetMode(VMAIL_MODE_FORWARD, 57, &original);
    } else {
      SetMode(VMAIL_MODE_NEW, 57);
      RecordAndStop();
    }
    Click(IDC_VMAIL_SEND);
    ::SendMessageA(window, WM_SESSION_CONTACTS_CHANGED, 0, 57);  // before the worker reports
    // The contact is gone from the combo, so a window that looked up the recipient only after the
    // upload would no longer find 57.
    ASSERT_EQ(View()->m_contacts.FindUser(57), -1);
    ASSERT_TRUE(WaitRegistration());
    const VIDEOMSG_PROPS& item = Registration()->items.at(0);
    EXPECT_EQ(item.to, 57u);
    EXPECT_EQ(item.address, "");
    EXPECT_FALSE(server.Stored(57, UidText(frame->Uid())).empty());
    ::DestroyWindow(window);
  }
}

// A system font change gives every control the new normal font: the labels
// take the new bold one again.
TEST_F(SendWindowTest, TheLabelsStayBoldAfterAFontChange) {
  Open();
  SetMode(VMAIL_MODE_NEW);
  const int labels[] = {IDC_VMAIL_LABEL_SIZE, IDC_VMAIL_LABEL_LENGTH, IDC_VMAIL_LABEL_1239,
                        IDC_VMAIL_LABEL_1243, IDC_VMAIL_LABEL_1245, IDC_VMAIL_LABEL_1259};
  // Refers to the shared data and not to a copy, so the handles compared below are those made by
  // UpdateFonts.
  const mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  GetCustomUIData().UpdateFonts();  // the main frame's answer to a system change, then its notice
  ::SendMessageA(window, WM_CUSTOMUI_FONT, 0, 0);
  for (int id : labels) EXPECT_EQ(vmailtest::ItemFont(View(), id), look.hFontBold) << id;
  // An ordinary control has to take the normal font, which shows that the bold one is given to the
  // labels alone.
  EXPECT_EQ(vmailtest::ItemFont(View(), IDC_VMAIL_ESTIMATE), look.hFont);
}

TEST_F(SendWindowTest, TheSubjectTakesPlainTextOnly) {
  Open();
  SetMode(VMAIL_MODE_NEW);
  // Checked first because the next line goes through the pointer.
  ASSERT_NE(View()->m_subject, nullptr);
  vmailtest::ExpectPlainTextPastesOnly(window, View()->m_subject->m_hWnd);
}

}  // namespace
