// The master window's session against the test server: the logon sequence,
// remembered credentials and the login prompt, reconnecting, records pushed
// by the server, stale files, and the presence sent to the server.
#include "MasterTestSupport.h"
#include "lmtest/LoopbackPort.h"

#include "session/AppProfile.h"

using namespace sessiontest;
using testserver::JsonValue;

// Takes the master window through whole sessions against a test server and checks both ends: the
// records the server received and the states, alerts, files and settings on this side. A typical
// test sets the profile values, logs on, pushes records or breaks the connection, and then
// compares the list of states the main window was told. The server's log spans every session of a
// test, so a sequence number taken before a step separates its records from earlier ones. Values
// read at logon or for a reconnect have to be written before that step.
CTestApp theApp;

namespace {

// A missing field gives -1, so a check for 0 cannot pass just because the field was left out of
// the record. The text helper below does the same with a marker string.
double N(const JsonValue& record, const char* name) {
  const JsonValue* value = record.Find(name);
  return value ? value->number() : -1;
}
std::string S(const JsonValue& record, const char* name) {
  const JsonValue* value = record.Find(name);
  return value ? value->string() : "<none>";
}
// Keeps the order of the log, so comparing the result checks the sequence and not just which
// records were sent.
std::vector<int> Types(const std::vector<JsonValue>& records) {
  std::vector<int> types;
  for (const JsonValue& r : records) types.push_back(static_cast<int>(N(r, "type")));
  return types;
}

using SessionTest = MasterTest;

TEST_F(SessionTest, LogonSequenceAsTheServerSeesIt) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The ignore list's request is the last of the sequence.
  ASSERT_FALSE(WaitIn(MSG_USER_LIST, WaitIn(MSG_VIDEO_MAIL_COUNT).IsNull() ? 0 : 0).IsNull());
  // The result is not checked here. If fewer than five records arrive, the comparison below fails
  // and prints the types that did.
  PumpUntil([&] { return Types(ServerRecords("in")).size() >= 5; });
  const std::vector<JsonValue> in = ServerRecords("in");
  ASSERT_EQ(Types(in), (std::vector<int>{23, 51, 26, 54, 51}));

  const JsonValue& logon = in[0];
  EXPECT_EQ(N(logon, "variant"), 1);
  EXPECT_EQ(N(logon, "constant"), 9);
  EXPECT_EQ(S(logon, "email"), "alice@example.test");
  // The version words: this program's fixed version block (see SessionTest.rc).
  const double words[13] = {0xFEEF04BD, 0x00010000, 0x00020001, 0x00000025, 0x00020001, 0, 0x3F, 0,
                            0x00040004, 1,          0,          0,          0};
  const JsonValue* version = logon.Find("version");
  ASSERT_NE(version, nullptr);
  ASSERT_EQ(version->items().size(), 13u);
  // JSON numbers are doubles, and a 32-bit word fits into one exactly, so comparing for equality
  // is sound.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(version->items()[i].number(), words[i]) << i;

  // Every cache is missing: the contacts, then the own id, in one list.
  EXPECT_EQ(S(in[1], "list"), "1,57,90,12");
  EXPECT_EQ(N(in[1], "startId"), 0);
  EXPECT_EQ(N(in[1], "maxCount"), 0x7FFF);
  EXPECT_EQ(N(in[1], "tag"), 0);
  EXPECT_EQ(N(in[2], "userId"), 12);
  EXPECT_EQ(N(in[2], "status"), 8);  // automatic status, no devices
  EXPECT_EQ(N(in[3], "variant"), 0);
  EXPECT_EQ(S(in[4], "list"), "33");

  // The states as these tests use them: 1 when an attempt starts, 0 once logged on, 2 when there
  // is no session, and 3 ahead of the 2 when the user disconnects.
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 0}));
  EXPECT_EQ(Master().GetOwnUserId(), 12u);
  ASSERT_NE(Master().GetContactList(), nullptr);
  EXPECT_NE(Master().GetContactList()->FindContact(90), nullptr);
  EXPECT_NE(Master().GetIgnoreList()->FindContact(33), nullptr);
  EXPECT_EQ(reinterpret_cast<CContactItem*>(Send(WM_MASTER_FIND_CONTACT, 0, 57)),
            Master().GetContactList()->FindContact(57));
  // The replies fill the caches: bob's file holds his details.
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder / "Data" / "12" / "57.dat"); }));
  EXPECT_EQ(Master().GetContactList()->FindContact(57)->details.displayName, "bob");
  // The explicit length keeps the embedded zero bytes, at which a plain C string would end. It
  // adds up as 4 + 1 + 4 + 4 + 16 + 5 = 34: the texts with their terminators, then the empty
  // fields.
  EXPECT_EQ(ReadFileBytes(folder / "Data" / "12" / "57.dat"),
            std::string("bob\0\0bob\0Bob\0bob@example.test\0\0\0\0\0", 34));
  // The own details went to the main window with the own reply.
  ASSERT_TRUE(PumpUntil([&] {
    for (const SEEN& s : mainWindow->Of(WM_SESSION_USER_DETAILS))
      if (s.value == 12) return true;
    return false;
  }));
  // The video-mail count arrives: alice has 2 unread messages.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetUnreadVideoMail() == 2; }));
  EXPECT_EQ(Master().GetTrayIcon().GetTip(), "You have 2 unread video message(s).");
  EXPECT_EQ(presenter.alerts.back().text, L"You have 2 unread video message(s)!");
}

TEST_F(SessionTest, CachedContactsAreNotAskedForAgain) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // All four files must be there before the session ends, the own one included. A single missing
  // one would make the second logon ask for a list again and add a record to the sequence.
  ASSERT_TRUE(PumpUntil([&] {
    for (const char* name : {"1.dat", "57.dat", "90.dat", "12.dat"})
      if (!std::filesystem::exists(folder / "Data" / "12" / name)) return false;
    return true;
  }));
  ASSERT_EQ(Send(WM_MASTER_DISCONNECT, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
  const long long after = LastSeq();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_FALSE(WaitIn(MSG_USER_LIST, after).IsNull());
  std::vector<JsonValue> in = ServerRecords("in");
  std::vector<JsonValue> second;
  // Each logon record found restarts the copy, so what remains is everything from the last logon
  // on, which is the second session.
  for (size_t i = 0; i < in.size(); ++i)
    if (N(in[i], "type") == 23) second.assign(in.begin() + static_cast<long>(i), in.end());
  // The first list request of a fresh logon is gone. The one that remains asks for the ignored
  // user 33, for whom this test waits for no file.
  ASSERT_EQ(Types(second), (std::vector<int>{23, 26, 54, 51}));
  EXPECT_EQ(S(second[3], "list"), "33");
  // The own details came from the cache.
  EXPECT_TRUE(Master().GetContactList()->OwnItem()->loaded);
}

TEST_F(SessionTest, RememberedCredentialsAndTheLoginPrompt) {
  CTestLoginPrompt prompt;
  Master().SetLoginPrompt(&prompt);
  // The legacy plain password logs on without a dialog and is stored
  // protected at once.
  theApp.WriteProfileString("Connect3", "Eml", "alice@example.test");
  theApp.WriteProfileString("Connect3", "Pwd", "alice-pw");
  // No credentials are passed and no dialog is forced, so the remembered values have to be enough.
  ASSERT_EQ(Send(WM_MASTER_LOGON, 0, 0), 1);
  ASSERT_FALSE(WaitIn(MSG_VIDEO_MAIL_COUNT).IsNull());
  EXPECT_TRUE(prompt.offered.empty());
  LPBYTE blob = nullptr;
  UINT size = 0;
  // Reading the value as binary succeeds only once the plain text has been replaced. MFC allocates
  // the buffer with new[] and leaves it to the caller, hence the delete[] below.
  EXPECT_TRUE(theApp.GetProfileBinary("Connect3", "Pwd", &blob, &size));
  delete[] blob;
  Send(WM_MASTER_DISCONNECT, 1);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));

  // Forced dialog, cancelled: nothing happens.
  const size_t states = MainStates().size();
  // The 1 forces the dialog. The prompt has no answer set yet, which stands for Cancel, and the
  // logon reports 0 without any change of state.
  EXPECT_EQ(Send(WM_MASTER_LOGON, 0, 1), 0);
  ASSERT_EQ(prompt.offered.size(), 1u);
  EXPECT_EQ(prompt.offered[0].email, "alice@example.test");
  // The protected value must turn back into the original password, since the dialog is filled from
  // it.
  EXPECT_EQ(prompt.offered[0].password, "alice-pw");
  EXPECT_TRUE(prompt.offered[0].remember);
  EXPECT_EQ(MainStates().size(), states);

  // Unchecked "remember": the remembered values go.
  prompt.answer = std::make_unique<LOGIN_CREDENTIALS>(LOGIN_CREDENTIALS{"bob@example.test", "bob-pw", false});
  EXPECT_EQ(Send(WM_MASTER_LOGON, 0, 1), 1);
  ASSERT_TRUE(PumpUntil([&] { return Master().GetOwnUserId() == 57; }));
  // The default differs from anything stored, so getting it back proves the entry was removed and
  // not just emptied. The 7 below works the other way round: reading 0 proves that a 0 was
  // written.
  EXPECT_EQ(theApp.GetProfileString("Connect3", "Eml", "gone"), "gone");
  std::string password;
  EXPECT_FALSE(ReadRememberedPassword(password));
  EXPECT_EQ(theApp.GetProfileInt("Connect3", "SaveSettings", 7), 0u);
}

TEST_F(SessionTest, ALostSessionReconnectsAtOnce) {
  SetProfileInt("Connect3", "Reconnect", 1);
  // Much longer than the 15 seconds allowed below, so a logon seen in time cannot have come from
  // the retry timer.
  SetProfileInt("Connect3", "RetryDelay", 30);
  // Created before the logon, so that it sees the first session's helper being made.
  CTestMediaSource media;
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  const long long after = LastSeq();
  ASSERT_EQ(server.Command("drop u12").rfind("ok", 0), 0u);
  // Far sooner than the 30-s retry delay: the lost session came back.
  ASSERT_FALSE(WaitIn(MSG_LOGON, after, 15000).IsNull());
  ASSERT_TRUE(PumpUntil([&] { return MainStates().size() >= 5 && MainStates().back() == 0; }));
  // Losing the connection goes straight from 0 to 2. The 3 that a user's disconnect shows is
  // absent, and a new attempt follows.
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 0, 2, 1, 0}));
  // The helper of the lost session stopped before the new one was made.
  EXPECT_EQ(media.events, (std::vector<std::string>{"create", "stop", "create"}));
}

TEST_F(SessionTest, ARefusedAttemptWaitsTheRetryDelayAndAUserDisconnectNeverRetries) {
  // A port where nothing listens.
  SetProfileInt("Connect3", "Port", lmtest::UnusedLoopbackPort(SOCK_STREAM));
  SetProfileInt("Connect3", "Reconnect", 1);
  SetProfileInt("Connect3", "RetryDelay", 1);

  ASSERT_EQ(Send(WM_MASTER_LOGON, reinterpret_cast<WPARAM>("alice@example.test"),
                 reinterpret_cast<LPARAM>("alice-pw")),
            1);
  ASSERT_TRUE(PumpUntil([&] { return MainStates().size() >= 2; }));
  // Read when the test notices the failure, which may be a little after the wait began. The tick
  // count is coarse too, so the check asks for 900 ms of the 1000.
  const DWORD failed = GetTickCount();
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 2}));
  EXPECT_EQ(presenter.alerts.back().text, L"Error (1, local): Failed to connect to another peer");
  ASSERT_TRUE(PumpUntil([&] { return MainStates().size() >= 3; }, 15000));
  EXPECT_GE(GetTickCount() - failed, 900u);  // one second of RetryDelay
  EXPECT_EQ(MainStates()[2], 1);

  // The user disconnects while the next attempt waits: no attempt follows.
  ASSERT_TRUE(PumpUntil([&] { return MainStates().size() >= 4; }, 15000));
  EXPECT_EQ(Send(WM_MASTER_DISCONNECT, 0), 1);
  const size_t states = MainStates().size();
  // More than twice the retry delay, so a timer left running would have added a state by now.
  PumpFor(2500);
  EXPECT_EQ(MainStates().size(), states);
}

TEST_F(SessionTest, ServerNamesThatDoNotResolve) {
  SetProfileInt("Connect3", "Reconnect", 1);
  theApp.WriteProfileString("Connect3", "Server", "");
  ASSERT_EQ(Send(WM_MASTER_LOGON, reinterpret_cast<WPARAM>("alice@example.test"),
                 reinterpret_cast<LPARAM>("alice-pw")),
            1);
  // Checked straight after Send without pumping: this lookup fails inside the logon call itself.
  // The call still returns 1, so its result says that an attempt was made and not that it worked.
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 2}));
  EXPECT_EQ(presenter.alerts.back().text, L"Could not resolve server host name.");
  PumpFor(300);
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 2}));  // no attempt follows

  // The broadcast address is looked up again, asynchronously; its connection
  // fails like any other.
  theApp.WriteProfileString("Connect3", "Server", "255.255.255.255");
  // Turned off so the list of states ends after this failure. A retry would append another 1 and
  // spoil the exact comparison.
  SetProfileInt("Connect3", "Reconnect", 0);
  Send(WM_MASTER_LOGON, reinterpret_cast<WPARAM>("alice@example.test"), reinterpret_cast<LPARAM>("alice-pw"));
  ASSERT_TRUE(PumpUntil([&] { return MainStates().size() == 4; }, 20000));
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_FALSE(Master().HasConnection());
}

TEST_F(SessionTest, AUserDisconnectDoesNotReconnect) {
  SetProfileInt("Connect3", "Reconnect", 1);
  SetProfileInt("Connect3", "RetryDelay", 1);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  EXPECT_EQ(Send(WM_MASTER_DISCONNECT, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
  PumpFor(2500);
  // With Reconnect on and a delay of one second, the pumping above left time for an attempt. The
  // list ending in 2 shows that a disconnect by the user is treated differently from a lost
  // session.
  EXPECT_EQ(MainStates(), (std::vector<int>{1, 0, 3, 2}));
  // The contact list goes with the session, so a pointer taken from it must not be used after a
  // disconnect.
  EXPECT_EQ(Master().GetContactList(), nullptr);
}

TEST_F(SessionTest, RecordsOnTheirWayAtAUserDisconnectChangeNothing) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PumpUntil([&] { return Master().GetUnreadVideoMail() == 2; }));
  const size_t before = MainStates().size();
  // An own status change and a message wait in the master's queue while the
  // user disconnects.
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":12,"status":1})"));
  ASSERT_TRUE(Push(12, R"({"type":25,"from":57,"to":12,"time":1,"text":"late"})"));
  MSG queued;
  const DWORD start = GetTickCount();
  // Looks for the record without removing it or running any handler. PumpUntil would deliver it
  // and end the very situation this test needs.
  while (!PeekMessageA(&queued, MasterWnd(), WM_TRANSPORT_RECORD, WM_TRANSPORT_RECORD, PM_NOREMOVE) &&
         GetTickCount() - start < 10000)
    Sleep(5);
  ASSERT_EQ(queued.message, WM_TRANSPORT_RECORD);
  // A sent message goes to the window procedure ahead of what is posted, so the disconnect
  // overtakes the records in the queue. They are delivered by the pumping below, when the session
  // is already ending.
  EXPECT_EQ(Send(WM_MASTER_DISCONNECT, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
  const std::vector<int> states = MainStates();
  // Compares only the states added since the disconnect. The pushed status must not add one
  // between the 3 and the 2.
  EXPECT_EQ(std::vector<int>(states.begin() + static_cast<long>(before), states.end()), (std::vector<int>{3, 2}));
  EXPECT_EQ(Master().GetUnreadVideoMail(), 0);
  // The late message would otherwise have opened a window for bob after the user had left.
  EXPECT_TRUE(frames.empty());
}

TEST_F(SessionTest, PushedRecordsThatMustChangeNothing) {
  RegisterFrameFactories();
  Master().SetFileTransferFactory(&transfers);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(PumpUntil([&] { return Master().GetUnreadVideoMail() == 2; }));
  // Kept to compare the address later. A second logon reply that was accepted would put a new list
  // in its place and leave the views with items that no longer exist.
  CContactList* contacts = Master().GetContactList();
  const size_t alerts = presenter.alerts.size();

  // A second logon reply is dropped: the lists behind the views stay.
  ASSERT_TRUE(Push(12, R"({"type":24,"variant":1,"ownId":12,"ownStatus":8,"contacts":[{"userId":33,"status":8}],"ignoreList":[]})"));
  // A video-mail notice with no item announces nothing.
  ASSERT_TRUE(Push(12, R"({"type":52,"subtype":4,"messages":[]})"));
  // A message or an invitation from an ignored user opens nothing.
  ASSERT_TRUE(Push(12, R"({"type":25,"from":33,"to":12,"time":5,"text":"spam"})"));
  ASSERT_TRUE(Push(12, R"({"type":41,"from":33,"to":12,"callType":1,"port":1972,"reason":"","flags":1})"));
  // Data for an offer that nobody offered opens no dialog.
  ASSERT_TRUE(Push(12, R"({"type":57,"from":57,"to":12,"state":1,"transferId":500,"name":"x"})"));
  // A marker: the echo of an own message reaches the recipient's window.
  ASSERT_TRUE(Push(12, R"({"type":25,"from":12,"to":57,"time":6,"text":"my echo"})"));
  ASSERT_TRUE(PumpUntil([&] { return Master().FindChildWindow(CHILD_MESSAGE, 57) != nullptr; }));

  EXPECT_EQ(Master().GetContactList(), contacts);
  EXPECT_EQ(contacts->FindContact(33), nullptr);
  EXPECT_NE(contacts->FindContact(90), nullptr);
  EXPECT_EQ(Master().GetUnreadVideoMail(), 2);
  // None of the records above may have raised an alert, not even the notice with an empty list.
  EXPECT_EQ(presenter.alerts.size(), alerts);
  EXPECT_EQ(Master().FindChildWindow(CHILD_MESSAGE, 33), nullptr);
  EXPECT_EQ(Master().FindChildWindow(CHILD_INVITATIONS, 0), nullptr);
  EXPECT_TRUE(transfers.made.empty());
  CRecorderWindow* bob = FrameOf(Master().FindChildWindow(CHILD_MESSAGE, 57));
  ASSERT_NE(bob, nullptr);
  ASSERT_EQ(bob->Of(WM_SESSION_RECORD).size(), 1u);
  EXPECT_EQ(bob->Of(WM_SESSION_RECORD)[0].text, "25 from=12 to=57 my echo");
  // Opened in the background: minimised.
  EXPECT_TRUE(IsIconic(bob->hwnd));

  // A real notice of one added message is announced with the sender's name.
  ASSERT_TRUE(Push(12, R"({"type":52,"subtype":132,"messages":[{"from":57,"to":12,"subject":"Hello"}]})"));
  // The one message listed raises the count from 2 to 3. The alert takes the name from the contact
  // with id 57, as the record holds just the number.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetUnreadVideoMail() == 3; }));
  EXPECT_EQ(presenter.alerts.back().text, L"New Video Message from bob:\r\nHello");
  EXPECT_EQ(Master().GetTrayIcon().GetTip(), "You have 3 unread video message(s).");
}

TEST_F(SessionTest, ServerErrorsAndDisconnectNoticesAreShown) {
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_TRUE(Push(12, R"({"type":13,"code":5,"local":0,"text":"Busy"})"));
  // With local set to 0 the text has the code alone. An error raised on this side reads "Error (1,
  // local)", as in the refused attempt above.
  ASSERT_TRUE(PumpUntil([&] { return !presenter.alerts.empty() && presenter.alerts.back().text == L"Error (5): Busy"; }));
  ASSERT_EQ(server.Command("close u12 Bye now").rfind("ok", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
  // Other alerts may come before or after the notice, so the whole list is searched instead of its
  // last entry.
  bool shown = false;
  for (const ALERT& alert : presenter.alerts) shown = shown || alert.text == L"Disconnect: Bye now";
  EXPECT_TRUE(shown);
  EXPECT_EQ(presenter.alerts.back().window, mainWindow->hwnd);
  EXPECT_EQ(MainStates().back(), 2);
}

TEST_F(SessionTest, StaleFilesGoUnlessTheReplyListsNoContact) {
  for (const char* name : {"4711.dat", "4711.hst", "4711.idx", "57.dat", "notes.txt", "4711.txt"})
    WriteFileBytes(folder / "Data" / "12" / name, "x");
  for (const char* name : {"4711.dat", "57.hst"}) WriteFileBytes(folder / "Data" / "33" / name, "x");
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // Checked as soon as the logon is through: files of a user who is not a contact go when the
  // reply is handled. Both the user number and the extension count, so 4711.txt stays.
  for (const char* gone : {"4711.dat", "4711.hst", "4711.idx"})
    EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / gone)) << gone;
  for (const char* kept : {"notes.txt", "4711.txt"})
    EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "12" / kept)) << kept;
  Send(WM_MASTER_DISCONNECT, 1);
  ASSERT_TRUE(PumpUntil([&] { return !Master().HasConnection(); }));
  // Dave has no contacts: his reply lists none, and nothing of his goes.
  ASSERT_TRUE(LogOn("dave@example.test", "dave-pw"));
  // The same file name was deleted from alice's folder a moment ago. An empty contact list would
  // make every file look stale, so it is taken as a reason to delete nothing.
  EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "33" / "4711.dat"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "33" / "57.hst"));
}

TEST_F(SessionTest, PresenceSentToTheServer) {
  CTestMediaSource media;
  // Set before the logon because the first status already carries the device bits: 8 + 0x40 + 0x80
  // = 0xC8.
  media.camera = media.microphone = true;
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  ASSERT_EQ(N(WaitIn(MSG_STATUS), "status"), 8 | 0x40 | 0x80);
  // The flags held here are the status sent, 0xC8, with 0x02 added, which gives 0xCA. Offline
  // sends 0 and is held as 0x02.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetOwnStatusFlags() == (0xCA); }));
  Master().SetContactListView(&view);

  // Offline carries no device bits.
  long long after = LastSeq();
  Send(WM_MASTER_SET_STATUS, 1, STATUS_OFFLINE);
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0);
  EXPECT_EQ(theApp.GetProfileInt("ContactList", "LastStatus", 99), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Master().GetOwnStatusFlags() == 0x02; }));
  // The same status again sends nothing.
  after = LastSeq();
  Send(WM_MASTER_SET_STATUS, 1, STATUS_OFFLINE);
  Send(WM_MASTER_SET_STATUS, 0, 0);

  // Online, then idle past NADelay: N/A; the next input: Online.
  SetProfileInt("ContactList", "NADelay", 60);
  // The new delay takes effect through this message, which also makes the view refill once.
  Send(WM_SETTINGS_CHANGED);
  EXPECT_EQ(view.refills, 1);
  Send(WM_MASTER_SET_STATUS, 1, STATUS_ONLINE);
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0xC8);
  ASSERT_TRUE(PumpUntil([&] { return OnlineState(Master().GetOwnStatusFlags()) == STATUS_ONLINE; }));
  after = LastSeq();
  // 61 seconds on the test clock against a delay of 60, so no real time has to pass. The state
  // bits change from 0x08 to 0x10 and the device bits stay: 0xD0.
  ticks.now += 61000;
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0xD0);
  ASSERT_TRUE(PumpUntil([&] { return OnlineState(Master().GetOwnStatusFlags()) == STATUS_NA; }));
  after = LastSeq();
  // Order matters: the input is placed 10 ms after the old time and the clock is then moved 20 ms
  // on, so the input lies 10 ms back and not in the future.
  ticks.lastInput = ticks.now + 10;
  ticks.now += 20;
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0xC8);
  ASSERT_TRUE(PumpUntil([&] { return OnlineState(Master().GetOwnStatusFlags()) == STATUS_ONLINE; }));

  // A call: Conferencing; its end: Online.
  after = LastSeq();
  EXPECT_EQ(Send(WM_MASTER_SET_BUSY, 1, 57), 1);
  // Conferencing uses the state bits 0x18, and with the devices' 0xC0 this gives 0xD8.
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0xD8);
  ASSERT_TRUE(PumpUntil([&] { return OnlineState(Master().GetOwnStatusFlags()) == STATUS_CONFERENCING; }));
  after = LastSeq();
  Send(WM_MASTER_SET_BUSY, 0, 1);
  EXPECT_EQ(N(WaitIn(MSG_STATUS, after), "status"), 0xC8);
  Master().SetContactListView(nullptr);
}

TEST_F(SessionTest, ContactOnlineAndStatusesReachTheViewAndTheWindows) {
  RegisterFrameFactories();
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  Master().SetContactListView(&view);
  HWND about = Master().OpenChildWindow(CHILD_ABOUT, 0);
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":8})"));
  ASSERT_TRUE(PumpUntil([&] { return !FrameOf(about)->Of(WM_SESSION_CONTACT_STATUS).empty(); }));
  const SEEN status = FrameOf(about)->Of(WM_SESSION_CONTACT_STATUS)[0];
  // The pushed 8 arrives with 0x02 added, the same way as the own flags. The user's id travels in
  // lParam.
  EXPECT_EQ(status.wParam, 0x0Au);
  EXPECT_EQ(status.lParam, 57);
  EXPECT_EQ(view.placed.back(), 57u);
  // Bob was offline before: announced.
  EXPECT_EQ(presenter.alerts.back().text, L"bob is Online");
  // From Online to N/A: no announcement.
  const size_t alerts = presenter.alerts.size();
  ASSERT_TRUE(Push(12, R"({"type":26,"userId":57,"status":16})"));
  ASSERT_TRUE(PumpUntil([&] { return FrameOf(about)->Of(WM_SESSION_CONTACT_STATUS).size() == 2; }));
  EXPECT_EQ(presenter.alerts.size(), alerts);
  Master().SetContactListView(nullptr);
}

TEST_F(SessionTest, LoggingOnAsAnotherUserAsksFirst) {
  RegisterFrameFactories();
  CTestLoginPrompt prompt;
  Master().SetLoginPrompt(&prompt);
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // An open message window is what makes the switch worth a question, since it would be closed.
  HWND message = Master().OpenChildWindow(CHILD_MESSAGE, 57);
  ASSERT_NE(message, nullptr);
  prompt.answer = std::make_unique<LOGIN_CREDENTIALS>(LOGIN_CREDENTIALS{"bob@example.test", "bob-pw", true});
  answerer.answers = {IDNO};
  const size_t states = MainStates().size();
  EXPECT_EQ(Send(WM_MASTER_LOGON, 0, 1), 0);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text,
            "You are connecting to Tarvo Video Network as different user.\n"
            "All instant message, conference, WebCam, etc. windows will be closed.");
  EXPECT_EQ(answerer.asked[0].caption, "Confirmation");
  // No leaves everything as it was: no new state, the window still open, and the call answered
  // with 0.
  EXPECT_EQ(MainStates().size(), states);
  EXPECT_TRUE(IsWindow(message));

  // A normal disconnect asks as well; No keeps the session.
  answerer.answers = {IDNO};
  EXPECT_EQ(Send(WM_MASTER_DISCONNECT, 0), 0);
  EXPECT_TRUE(Master().HasConnection());
  answerer.answers = {IDYES};
  EXPECT_EQ(Send(WM_MASTER_DISCONNECT, 0), 1);
  // Yes closes the user's windows as well as the connection. Both take the message loop to
  // complete, so they are awaited together.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(message) && !Master().HasConnection(); }));
  EXPECT_EQ(MainStates().back(), 2);
}

}  // namespace
