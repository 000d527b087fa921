// The test server's rules (logon, presence, relay, user records, contact
// edits, video mail) and its control commands, with scripted clients. The
// server program runs as a child process in control-port mode, as the
// Windows tests use it; each test gets a server of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Json.h"
#include "ScriptedClient.h"
#include "lmtest/TestServer.h"

extern char** environ;

using testserver::JsonValue;

namespace {

// A program started with pipes on its standard input and output. Spawn comes first, then any
// number of ReadLine calls or writes to in, and Finish once to close the pipes and collect the
// exit status.
struct ChildProcess {
  pid_t pid = -1;
  FILE* out = nullptr;  // its stdout
  int in = -1;          // its stdin

  bool Spawn(const std::vector<std::string>& args) {
    // In each pair, index 0 is the end to read from and index 1 the end to write to. The child
    // gets toChild[0] and fromChild[1]; the test keeps the other two.
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The child must not keep the test's ends. Holding the write end of its own input pipe, it
    // would never see the end of stdin.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawn finds the end of the argument list by this null pointer. The other pointers lead
    // into args, which outlives the call.
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // Once the test has given up its copy of the write end, reading gives end of file when the
    // child exits, instead of blocking for ever.
    close(fromChild[1]);
    in = toChild[1];
    out = fdopen(fromChild[0], "r");
    return rc == 0;
  }
  std::string ReadLine() {
    char line[256] = {};
    // The line keeps its newline, so comparisons must include it. End of file gives an empty
    // string, which tells it apart from a blank line.
    return out && std::fgets(line, sizeof(line), out) ? std::string(line) : std::string();
  }
  // The exit status; stops it first with SIGTERM when asked.
  int Finish(bool terminate) {
    // Closing the input comes before the wait, because a standalone server ends at the end of
    // stdin; waitpid would otherwise block on a child that is itself waiting for commands.
    if (in >= 0) close(in);
    in = -1;
    // In control-port mode the program does not read stdin, so it needs the signal to leave its
    // loop.
    if (terminate) kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    if (out) fclose(out);
    out = nullptr;
    return status;
  }
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The server program in control-port mode, for the whole test program. It
// must end cleanly (sanitizers report at exit).
class ServerProgram : public testing::Environment {
 public:
  // Static, so that the fixtures and tests can read the port without a pointer to the environment
  // object.
  static uint16_t controlPort;

  void SetUp() override {
    // Port 0 lets the system choose a free port, and the program reports its choice in the line
    // "control N". Reading that line also ensures that it is listening before the first test
    // connects.
    ASSERT_TRUE(m_child.Spawn({Env("LM_TEST_SERVER_EXE"), "--control-port", "0", "--users", Env("LM_TEST_SERVER_USERS")}));
    unsigned port = 0;
    ASSERT_EQ(std::sscanf(m_child.ReadLine().c_str(), "control %u", &port), 1);
    controlPort = static_cast<uint16_t>(port);
  }
  void TearDown() override {
    const int status = m_child.Finish(true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server program status " << status;
  }

 private:
  ChildProcess m_child;
};

uint16_t ServerProgram::controlPort = 0;
// Registration has to happen before RUN_ALL_TESTS, and initialising a global does that without a
// main of its own. GoogleTest takes ownership of the object and deletes it.
const auto* const g_program = testing::AddGlobalTestEnvironment(new ServerProgram);

// Gives each test a control connection and thereby a fresh server. Changes to users, contacts or
// messages in one test do not reach the next, since the connection ends with the fixture object.
class ServerRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(ServerProgram::controlPort, &error)) << error;
  }

  std::unique_ptr<ScriptedClient> Client() {
    auto client = std::make_unique<ScriptedClient>();
    EXPECT_TRUE(client->Connect(server.Port()));
    return client;
  }
  // A signed-in client; the records that follow the reply are consumed.
  std::unique_ptr<ScriptedClient> SignedIn(const std::string& name) {
    auto client = Client();
    EXPECT_EQ(U32(client->Logon(name + "@example.test", name + "-pw"), "type"), 24u) << name;
    // Takes the second record out of the way, so that the next Receive in a test sees only what
    // the test itself caused. Presence records of users who sign in later still have to be
    // consumed by the test.
    EXPECT_EQ(U32(client->Receive(), "type"), 53u);  // the video mail address
    return client;
  }

  lmtest::CTestServer server;
};

std::vector<uint32_t> ContactIds(const JsonValue& reply) {
  std::vector<uint32_t> ids;
  // The reply must have a contacts member, since the result of Find is used without a check.
  for (const JsonValue& item : reply.Find("contacts")->items()) ids.push_back(U32(item, "userId"));
  return ids;
}

TEST_F(ServerRulesTest, LogonIsAnsweredWithTheUsersListsOrRefusedWithACloseText) {
  auto client = Client();
  // The address is in capitals here and in lower case elsewhere, so the logon has to match it
  // without regard to case.
  const JsonValue reply = client->Logon("ALICE@example.test", "alice-pw", 1);
  EXPECT_EQ(U32(reply, "type"), 24u);
  EXPECT_EQ(U32(reply, "variant"), 1u);
  EXPECT_EQ(U32(reply, "ownId"), 12u);
  EXPECT_EQ(U32(reply, "ownStatus"), 8u);
  EXPECT_EQ(ContactIds(reply), (std::vector<uint32_t>{1, 57, 90}));
  EXPECT_EQ(reply.Find("ignoreList")->Write(), "[33]");
  const JsonValue url = client->Receive();
  EXPECT_EQ(U32(url, "type"), 53u);
  EXPECT_EQ(Str(url, "url"), "http://127.0.0.1/vmail/handler.aspx");

  auto older = Client();
  const JsonValue plain = older->Logon("bob@example.test", "bob-pw", 0);
  // The reply carries the variant of the request: 0 here, 1 above.
  EXPECT_EQ(U32(plain, "variant"), 0u);
  EXPECT_EQ(plain.Find("ignoreList")->Write(), "[]");

  struct Refused {
    const char* email;
    const char* password;
  };
  // A wrong password, an unknown user and an empty logon must all end in the same way: a type 5
  // record with some text, then the close.
  for (const Refused& refused : {Refused{"alice@example.test", "wrong"}, Refused{"nobody@example.test", "x"},
                                 Refused{"", ""}}) {
    auto rejected = Client();
    const JsonValue notice = rejected->Logon(refused.email, refused.password);
    EXPECT_EQ(U32(notice, "type"), 5u) << refused.email;
    EXPECT_FALSE(Str(notice, "text").empty());
    // Quiet comes before Closed for a reason: the client notices the close only while it is trying
    // to receive.
    EXPECT_TRUE(rejected->Quiet());
    EXPECT_TRUE(rejected->Closed()) << refused.email;
  }
  // Records before a logon are only logged.
  auto anonymous = Client();
  ASSERT_TRUE(anonymous->Send(R"({"type":54})"));
  EXPECT_TRUE(anonymous->Quiet());
  // Silence alone would also fit a record that was lost; the log entry shows that the server did
  // get it.
  EXPECT_FALSE(server.Wait("type=54").empty());
}

TEST_F(ServerRulesTest, StatusIsEchoedAndSentToWhoListsTheSenderAndADroppedSessionGoesOffline) {
  auto bob = SignedIn("bob");
  auto dave = SignedIn("dave");
  auto alice = Client();
  const JsonValue reply = alice->Logon("alice@example.test", "alice-pw");
  ASSERT_EQ(U32(reply, "type"), 24u);
  // Alice's contacts are 1, 57 and 90 in that order, so index 1 is user 57, bob.
  EXPECT_EQ(U32(reply.Find("contacts")->items()[1], "status"), 8u);  // bob is online
  const JsonValue online = bob->Receive();
  EXPECT_EQ(U32(online, "type"), 26u);
  EXPECT_EQ(U32(online, "userId"), 12u);
  EXPECT_EQ(U32(online, "status"), 8u);
  alice->Receive();  // the video mail address

  // The record's user id is ignored: a status is always the sender's.
  ASSERT_TRUE(alice->Send(R"({"type":26,"userId":57,"status":72})"));
  // Both alice and bob must see user 12, although the record named 57. Alice gets her own status
  // back as an echo, and bob gets it because he lists her.
  for (ScriptedClient* watcher : {alice.get(), bob.get()}) {
    const JsonValue status = watcher->Receive();
    EXPECT_EQ(U32(status, "type"), 26u);
    EXPECT_EQ(U32(status, "userId"), 12u);
    EXPECT_EQ(U32(status, "status"), 72u);
  }
  EXPECT_TRUE(dave->Quiet());  // dave does not list alice

  EXPECT_EQ(server.Command("drop u12"), "ok");
  const JsonValue offline = bob->Receive();
  EXPECT_EQ(U32(offline, "userId"), 12u);
  // Nobody sent this status; the server makes it up for the session that it dropped, and 0 stands
  // for offline.
  EXPECT_EQ(U32(offline, "status"), 0u);
  EXPECT_TRUE(alice->Quiet());
  EXPECT_TRUE(alice->Closed());

  // A second logon of a user replaces the first session; bob closing goes offline too.
  auto bobAgain = SignedIn("bob");
  // The replaced session is told with the same type 5 record as a refused logon before it is
  // closed.
  EXPECT_EQ(U32(bob->Receive(), "type"), 5u);
  EXPECT_TRUE(bob->Quiet());
  EXPECT_TRUE(bob->Closed());
  auto aliceAgain = SignedIn("alice");
  // Without this, the presence record from alice's logon would still be waiting in bobAgain's
  // stream. It is read here to show that the stream is in step before the disconnect.
  bobAgain->Receive();  // alice is online
  bobAgain->Disconnect();
  const JsonValue gone = aliceAgain->Receive();
  EXPECT_EQ(U32(gone, "userId"), 57u);
  EXPECT_EQ(U32(gone, "status"), 0u);
}

TEST_F(ServerRulesTest, MessagesInvitationsAndFileTransfersAreRelayedWithTheSendersId) {
  auto alice = SignedIn("alice");
  auto bob = SignedIn("bob");
  alice->Receive();  // bob is online
  // The three from values, 999, 1 and 0, are all different from alice's id 12, so a server that
  // merely copied the member would fail.
  const char* records[] = {
      R"({"type":25,"variant":3,"from":999,"to":57,"time":1700000000,"text":"Grüße :-D"})",
      R"({"type":41,"from":1,"to":57,"address":16777343,"callType":4,"port":1972,"flags":1})",
      R"({"type":57,"from":0,"to":57,"state":1,"localCommand":2,"name":"a.txt","size":3,"transferId":77,"block":"616263"})",
  };
  for (const char* text : records) {
    ASSERT_TRUE(alice->Send(text));
    JsonValue sent;
    ASSERT_TRUE(JsonValue::Parse(text, sent));
    const JsonValue relayed = bob->Receive();
    EXPECT_EQ(U32(relayed, "type"), U32(sent, "type"));
    EXPECT_EQ(U32(relayed, "from"), 12u) << text;
    // Compares only the members that were sent; those left out of the JSON come back with default
    // values and are not looked at. The member from is checked above, and localCommand is not
    // expected to survive.
    for (const auto& [name, value] : sent.members()) {
      if (name != "from" && name != "localCommand") EXPECT_EQ(relayed.Find(name)->Write(), value.Write()) << name;
    }
  }
  // To a user who is not signed in: nothing goes out.
  ASSERT_TRUE(alice->Send(R"({"type":25,"to":90,"text":"anyone?"})"));
  // Waits until the log shows the record coming in, so that the count below is not taken before
  // the server has dealt with it. With after=0 the search covers the log from its start.
  const std::string in = server.Wait("type=25 user=12 after=0");
  EXPECT_FALSE(in.empty());
  EXPECT_TRUE(alice->Quiet());
  std::vector<std::string> log;
  ASSERT_TRUE(server.CommandLines("log", log));
  int relayedOut = 0;
  for (const std::string& line : log) relayedOut += line.find(R"("dir":"out")") != std::string::npos && line.find(R"("type":25)") != std::string::npos;
  // Two type 25 records came in, one for bob and one for user 90. Exactly one went out, which is
  // the one for bob.
  EXPECT_EQ(relayedOut, 1);
}

TEST_F(ServerRulesTest, HeldRecordsOfOneTypeGoOutTogetherOnRelease) {
  auto alice = SignedIn("alice");
  auto bob = SignedIn("bob");
  alice->Receive();  // bob is online
  // A type that cannot be held is refused with the list of those that can, and nothing is held as
  // a result.
  EXPECT_EQ(server.Command("hold 26"), "error hold <type>: 25, 41 or 57");
  ASSERT_EQ(server.Command("hold 41"), "ok");
  // Two offers that cross, and a message, which is not held.
  ASSERT_TRUE(alice->Send(R"({"type":41,"to":57,"address":16777343,"callType":1,"port":1972,"flags":1})"));
  ASSERT_TRUE(bob->Send(R"({"type":41,"to":12,"address":16777343,"callType":1,"port":1972,"flags":1})"));
  ASSERT_TRUE(alice->Send(R"({"type":25,"to":57,"text":"not held"})"));
  // Alice's message was sent after her offer but arrives first, which shows that only type 41 is
  // being kept back.
  EXPECT_EQ(U32(bob->Receive(), "type"), 25u);
  EXPECT_TRUE(alice->Quiet());
  EXPECT_TRUE(bob->Quiet());
  // The reply counts the records let go: one offer from each side makes 2.
  EXPECT_EQ(server.Command("release"), "ok 2");
  const JsonValue toBob = bob->Receive();
  const JsonValue toAlice = alice->Receive();
  EXPECT_EQ(U32(toBob, "type"), 41u);
  EXPECT_EQ(U32(toBob, "from"), 12u);
  EXPECT_EQ(U32(toAlice, "type"), 41u);
  EXPECT_EQ(U32(toAlice, "from"), 57u);
  // Released: relayed at once again.
  ASSERT_TRUE(alice->Send(R"({"type":41,"to":57,"address":16777343,"callType":4,"port":1972,"flags":1})"));
  // The held offers had callType 1, so the 4 shows that this is the new record and not a late
  // copy.
  EXPECT_EQ(U32(bob->Receive(), "callType"), 4u);
  EXPECT_EQ(server.Command("release"), "ok 0");
}

// The two requests differ in their tags, 9 and 10. Reading tag 10 first after "silent off" proves
// that the silenced request was dropped and not merely answered late.
TEST_F(ServerRulesTest, SilentRequestsAreLoggedAndNotAnswered) {
  auto alice = SignedIn("alice");
  ASSERT_EQ(server.Command("silent 29"), "ok");
  ASSERT_TRUE(alice->Send(R"({"type":29,"userId":57,"tag":9})"));
  EXPECT_NE(server.Wait("type=29 dir=in"), "");
  EXPECT_TRUE(alice->Quiet(100));
  ASSERT_EQ(server.Command("silent off"), "ok");
  ASSERT_TRUE(alice->Send(R"({"type":29,"userId":57,"tag":10})"));
  EXPECT_EQ(U32(alice->Receive(), "tag"), 10u);
}

TEST_F(ServerRulesTest, UserRecordsByIdListDetailsAndSearchEchoTheTagWithTheirReplyCodes) {
  auto alice = SignedIn("alice");
  // One request with every reply it must bring, in order. The type and the tag are the same for
  // all replies to one request.
  struct Case {
    const char* request;
    std::vector<std::pair<uint32_t, uint32_t>> replies;  // user id, reply code
    uint32_t type;
    uint32_t tag;
  };
  // In these rows, code 1 marks the last reply of a complete result and 0 those before it; 3 means
  // nothing was found and 4 that a search gave no criteria. The last two rows show paging: list
  // "T" with maxCount 1 gives user 2 with code 2, as more follow, and asking again with startId 1
  // gives user 1 with code 1. Tags are decimal in the JSON and hexadecimal in the last column:
  // 196613 is 0x30005.
  const Case cases[] = {
      {R"({"type":51,"list":"12,57,4242,90","maxCount":32767})", {{12, 0}, {57, 0}, {90, 1}}, 51, 0},
      {R"({"type":51,"list":"4242"})", {{0, 3}}, 51, 0},
      {R"({"type":29,"userId":57})", {{57, 1}}, 29, 0},
      {R"({"type":29,"userId":4242,"tag":7})", {{4242, 3}}, 29, 7},
      {R"({"type":29,"email":"BOB@example.test","tag":196613})", {{57, 1}}, 29, 0x30005},
      {R"({"type":29,"email":"nobody@example.test","tag":196614})", {{0, 3}}, 29, 0x30006},
      {R"({"type":29,"country":"ca","tag":65537})", {{1, 0}, {2, 0}, {12, 1}}, 29, 0x10001},
      {R"({"type":29,"country":"ca","status":1,"tag":65538})", {{12, 1}}, 29, 0x10002},
      {R"({"type":29,"tag":65539})", {{0, 4}}, 29, 0x10003},
      {R"({"type":51,"userName":"c","startId":0,"maxCount":25,"tag":131073})", {{90, 1}}, 51, 0x20001},
      {R"({"type":51,"list":"T","maxCount":1,"tag":131074})", {{2, 2}}, 51, 0x20002},
      {R"({"type":51,"list":"T","startId":1,"maxCount":1,"tag":131075})", {{1, 1}}, 51, 0x20003},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(alice->Send(c.request));
    for (const auto& [id, code] : c.replies) {
      const JsonValue reply = alice->Receive();
      EXPECT_EQ(U32(reply, "type"), c.type) << c.request;
      EXPECT_EQ(U32(reply, "userId"), id) << c.request;
      EXPECT_EQ(U32(reply, "replyCode"), code) << c.request;
      EXPECT_EQ(U32(reply, "tag"), c.tag) << c.request;
    }
    // Catches surplus replies, and also keeps them from being taken for the answer to the next
    // request.
    EXPECT_TRUE(alice->Quiet(100)) << c.request;
  }
  ASSERT_TRUE(alice->Send(R"({"type":29,"userId":57})"));
  const JsonValue bob = alice->Receive();
  EXPECT_EQ(Str(bob, "userName"), "bob");
  EXPECT_EQ(Str(bob, "firstName"), "Bob");
  EXPECT_EQ(Str(bob, "country"), "United States");
  // The two letters are packed with the first in the low byte: 'U' is 0x55 and 'S' is 0x53, which
  // gives 0x5355.
  EXPECT_EQ(U32(bob, "countryCode"), 'U' | ('S' << 8));
  EXPECT_EQ(U32(bob, "status"), 0u);
}

// Alice starts with contacts 1, 57, 90 and ignores 33. Action 0 takes 57 out, and actions 3 and 1
// together move 33 from the ignore list to the contacts, which leaves 1, 90, 33 and an empty
// ignore list.
TEST_F(ServerRulesTest, ContactEditsChangeTheStoredListsAndVideoMailIsCounted) {
  auto dave = SignedIn("dave");
  auto alice = SignedIn("alice");
  ASSERT_TRUE(alice->Send(R"({"type":27,"ownId":12,"userId":57,"action":0})"));
  ASSERT_TRUE(alice->Send(R"({"type":27,"ownId":12,"userId":33,"action":3})"));
  ASSERT_TRUE(alice->Send(R"({"type":27,"ownId":12,"userId":33,"action":1})"));
  // The edits themselves have no reply, so the first record after them is dave's presence, sent
  // because he is signed in when he becomes a contact.
  const JsonValue daveOnline = alice->Receive();  // the new contact's presence
  EXPECT_EQ(U32(daveOnline, "type"), 26u);
  EXPECT_EQ(U32(daveOnline, "userId"), 33u);
  ASSERT_TRUE(alice->Send(R"({"type":54})"));
  const JsonValue count = alice->Receive();
  EXPECT_EQ(U32(count, "type"), 54u);
  // The number of messages travels in the variant of the reply, not in a member of its own.
  EXPECT_EQ(U32(count, "variant"), 2u);

  // Signing in again shows that the edits were stored with the user and did not live only in the
  // session.
  alice->Disconnect();
  auto again = Client();
  const JsonValue reply = again->Logon("alice@example.test", "alice-pw");
  EXPECT_EQ(ContactIds(reply), (std::vector<uint32_t>{1, 90, 33}));
  EXPECT_EQ(U32(reply.Find("contacts")->items()[2], "status"), 8u);
  EXPECT_EQ(reply.Find("ignoreList")->Write(), "[]");
  EXPECT_TRUE(dave->Quiet());  // dave does not list alice
}

// The uids of the messages of a video-mail reply, in order.
std::vector<std::string> Uids(const JsonValue& reply) {
  std::vector<std::string> uids;
  // A reply without a messages member gives an empty list, so it can be compared like any other.
  if (const JsonValue* messages = reply.Find("messages"))
    for (const JsonValue& item : messages->items()) uids.push_back(Str(item, "uid"));
  return uids;
}

constexpr const char* kFirstUid = "0a1b2c3d-0000-4000-8000-000000000001";
constexpr const char* kDraftUid = "0a1b2c3d-0000-4000-8000-000000000002";

// Follows one message from bob to alice through its life: registered, delivered, listed, marked as
// deleted on each side and finally removed. A draft of bob's lies beside it throughout, to show
// that the steps touch only the message they name.
TEST_F(ServerRulesTest, VideoMailIsRegisteredDeliveredListedByFolderFlaggedAndCounted) {
  auto alice = SignedIn("alice");
  auto bob = SignedIn("bob");
  alice->Receive();  // bob is online
  EXPECT_EQ(server.Command(std::string(R"(vmail-add draft {"from":57,"to":12,"uid":")") + kDraftUid + R"(","subject":"Later"})"),
            "ok 1");

  ASSERT_TRUE(bob->Send(std::string(R"({"type":52,"requestNumber":7,"subtype":3,"messages":[{"from":999,"to":12,"uid":")") +
                        kFirstUid + R"(","subject":"Hello","time":1700000000,"length":75,"size":2560,"flags":4,"info":47}]})"));
  const JsonValue registered = bob->Receive();
  // A successful registration answers with the request's subtype plus the bit 0x40: 3 becomes
  // 0x43.
  EXPECT_EQ(U32(registered, "subtype"), 0x43u);
  EXPECT_EQ(U32(registered, "requestNumber"), 7u);
  ASSERT_EQ(Uids(registered), std::vector<std::string>{kFirstUid});
  const JsonValue& stored = registered.Find("messages")->items()[0];
  EXPECT_EQ(U32(stored, "from"), 57u);  // the sender is who signed in
  // Bob sent flags 4, but the server starts a new message with none.
  EXPECT_EQ(U32(stored, "flags"), 0u);
  EXPECT_EQ(U32(stored, "attribute"), 2u);
  // Alice is signed in, so she hears of the message without asking. It must be identical to the
  // stored form that bob received, with the sender already corrected.
  const JsonValue added = alice->Receive();
  EXPECT_EQ(U32(added, "subtype"), 4u);
  EXPECT_EQ(added.Find("messages")->Write(), registered.Find("messages")->Write());

  // Folder lists: subtype, user, the uids listed.
  struct Listing {
    ScriptedClient* client;
    int subtype;
    std::vector<std::string> uids;
  };
  // Asks for each folder in turn and compares the uids. A failed ASSERT leaves only this lambda,
  // not the test, so the text in when tells which round went wrong.
  auto check = [&](const std::vector<Listing>& listings, const char* when) {
    for (const Listing& listing : listings) {
      ASSERT_TRUE(listing.client->Send(R"({"type":52,"requestNumber":9,"subtype":)" + std::to_string(listing.subtype) + "}"));
      const JsonValue reply = listing.client->Receive();
      EXPECT_EQ(U32(reply, "subtype"), static_cast<uint32_t>(listing.subtype)) << when;
      EXPECT_EQ(U32(reply, "requestNumber"), 9u) << when;
      EXPECT_EQ(Uids(reply), listing.uids) << when << " subtype " << listing.subtype;
    }
  };
  const std::vector<std::string> none, first{kFirstUid}, draft{kDraftUid};
  // The same message appears under subtype 1 for its recipient and under 2 for its sender. Subtype
  // 6 lists the draft, and 7 stays empty until somebody deletes something.
  check({{alice.get(), 1, first}, {alice.get(), 2, none}, {alice.get(), 7, none}, {bob.get(), 1, none},
         {bob.get(), 2, first}, {bob.get(), 6, draft}, {bob.get(), 7, none}},
        "registered");
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
  auto count = [&] {
    EXPECT_TRUE(alice->Send(R"({"type":54})"));
    return U32(alice->Receive(), "variant");
  };
  EXPECT_EQ(count(), 3u);  // the fixture's 2 and the new message

  // Sends a change of flags for the first message and returns the flags the server then holds,
  // which can include bits set by earlier calls.
  auto flag = [&](ScriptedClient& client, int flags) {
    EXPECT_TRUE(client.Send(std::string(R"({"type":52,"requestNumber":11,"subtype":5,"messages":[{"uid":")") +
                            kFirstUid + R"(","attribute":2,"flags":)" + std::to_string(flags) + "}]}"));
    const JsonValue reply = client.Receive();
    EXPECT_EQ(U32(reply, "subtype"), 5u);
    EXPECT_EQ(U32(reply, "requestNumber"), 11u);
    EXPECT_EQ(Uids(reply), first);
    return U32(reply.Find("messages")->items()[0], "flags");
  };
  // Flags add up instead of replacing each other: 0x10, then 0x10 | 0x04 = 0x14, then 0x14 | 0x01
  // = 0x15. Setting 0x10 takes the message out of alice's count, which falls from 3 to 2.
  EXPECT_EQ(flag(*alice, 0x10), 0x10u);
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(flag(*alice, 0x04), 0x14u);
  EXPECT_EQ(flag(*bob, 0x01), 0x15u);
  // Each side has its own bit for deletion, 0x04 for alice and 0x01 for bob, and each moves the
  // message to folder 7 of that user only.
  check({{alice.get(), 1, none}, {alice.get(), 7, first}, {bob.get(), 2, none}, {bob.get(), 7, first}}, "deleted");
  // A second bit for each side, 0x08 for alice and 0x02 for bob, takes the message out of folder 7
  // as well. The draft must still be there.
  flag(*alice, 0x08);
  flag(*bob, 0x02);
  check({{alice.get(), 7, none}, {bob.get(), 7, none}, {bob.get(), 6, draft}}, "removed");
}

TEST_F(ServerRulesTest, VideoMailRepliesCanFailKeepTheWindowOpenOrCarryAnotherNumber) {
  auto bob = SignedIn("bob");
  const std::string registration = std::string(R"({"type":52,"requestNumber":21,"subtype":3,"messages":[{"to":0,"address":"x@y.test","uid":")") +
                                   kFirstUid + R"("}]})";
  // A reply mode to set, a request to send in that mode and what must come back. A null request
  // stands for the registration above, which has number 21.
  struct Case {
    const char* mode;
    const char* request;
    uint32_t subtype, requestNumber;
    size_t items;
  };
  // "failed" adds 0x80 to the subtype and returns no items, so 1 becomes 0x81 and 3 becomes 0x83.
  // "keep-open" answers a registration with plain 0x03, without the bit 0x40. "wrong-number"
  // answers with the number plus one: 21 gives 22 and 20 gives 21. The order of the rows matters,
  // since the lists with subtype 2 expect the message that earlier rows registered.
  const Case cases[] = {
      {"failed", R"({"type":52,"requestNumber":20,"subtype":1})", 0x81, 20, 0},
      {"failed", nullptr, 0x83, 21, 0},
      {"keep-open", nullptr, 0x03, 21, 1},
      {"wrong-number", nullptr, 0x43, 22, 1},
      {"wrong-number", R"({"type":52,"requestNumber":20,"subtype":2})", 0x02, 21, 1},
      {"normal", R"({"type":52,"requestNumber":65535,"subtype":2})", 0x02, 65535, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server.Command(std::string("vmail-replies ") + c.mode), "ok");
    ASSERT_TRUE(bob->Send(c.request ? c.request : registration));
    const JsonValue reply = bob->Receive();
    EXPECT_EQ(U32(reply, "subtype"), c.subtype) << c.mode;
    EXPECT_EQ(U32(reply, "requestNumber"), c.requestNumber) << c.mode;
    EXPECT_EQ(Uids(reply).size(), c.items) << c.mode;
  }
  std::vector<std::string> stored;
  ASSERT_TRUE(server.CommandLines("vmail-messages", stored));
  ASSERT_EQ(stored.size(), 1u);  // registered twice, stored once
  EXPECT_NE(stored[0].find(R"("address":"x@y.test")"), std::string::npos);
  // rfind with position 0 tests only the start of the reply, so the wording after "error" is free
  // to change.
  EXPECT_EQ(server.Command("vmail-replies sometimes").rfind("error", 0), 0u);
  EXPECT_EQ(server.Command(R"(vmail-add {"uid":"not a guid"})").rfind("error", 0), 0u);
}

TEST_F(ServerRulesTest, ControlPushesRecordsLogsThemAndInjectsFaults) {
  auto alice = SignedIn("alice");
  EXPECT_EQ(server.Command(R"(push u12 {"type":40,"time":5,"message":"Maintenance at 9","subtitle":"News","link":"http://x.test/"})"), "ok");
  const JsonValue message = alice->Receive();
  // The pushed JSON left out variant and word; they come back as 0, so the whole text can be
  // compared.
  EXPECT_EQ(message.Write(), R"({"type":40,"variant":0,"word":0,"time":5,"message":"Maintenance at 9","subtitle":"News","link":"http://x.test/"})");
  EXPECT_EQ(server.Command(R"(push last {"type":60,"variant":9})"), "ok");
  EXPECT_EQ(alice->Receive().Write(), R"({"type":60,"variant":9})");
  // An unknown member and a user without a session are both refused, and neither may put a record
  // into alice's stream.
  EXPECT_EQ(server.Command(R"(push u12 {"type":40,"bogus":1})").rfind("error", 0), 0u);
  EXPECT_EQ(server.Command(R"(push u4242 {"type":40})").rfind("error", 0), 0u);

  // The log: every record in and out, passwords hidden.
  std::vector<std::string> log;
  ASSERT_TRUE(server.CommandLines("log", log));
  ASSERT_GE(log.size(), 4u);
  JsonValue first;
  // Alice's logon was the first record on this server, so it is the first entry of the log.
  ASSERT_TRUE(JsonValue::Parse(log[0], first));
  EXPECT_EQ(Str(first, "dir"), "in");
  EXPECT_EQ(Str(*first.Find("record"), "password"), "***");
  EXPECT_EQ(log[0].find("alice-pw"), std::string::npos);
  // The only logon is not newer than entry 1, so the wait has to run out. The short time-out keeps
  // the test quick.
  EXPECT_TRUE(server.Wait("type=23 dir=in after=1", 100).empty());  // nothing newer

  // Byte by byte, the records still arrive whole.
  EXPECT_EQ(server.Command("split u12 on"), "ok");
  EXPECT_EQ(server.Command(R"(push u12 {"type":5,"text":"one byte at a time"})"), "ok");
  EXPECT_EQ(Str(alice->Receive(), "text"), "one byte at a time");

  // Ends the splitting first, so that the next fault is tested by itself.
  EXPECT_EQ(server.Command("split u12 off"), "ok");
  EXPECT_EQ(server.Command("badmagic u12"), "ok");
  EXPECT_TRUE(alice->Receive().IsNull());
  // Receive returns null for a time-out too; this flag shows that the stream was really rejected.
  EXPECT_TRUE(alice->ProtocolError());

  auto bob = SignedIn("bob");
  // Taken after the logon records have been read, so any growth comes from the broken frame.
  const size_t before = bob->Bytes().size();
  EXPECT_EQ(server.Command("midframe u57"), "ok");
  EXPECT_TRUE(bob->Receive().IsNull());
  EXPECT_TRUE(bob->Closed());
  // A frame that is cut off counts as a plain close and not as a protocol error, unlike the bad
  // magic above.
  EXPECT_FALSE(bob->ProtocolError());
  EXPECT_GT(bob->Bytes().size(), before);  // half a frame came before the close
}

TEST_F(ServerRulesTest, EveryControlConnectionHasAServerOfItsOwn) {
  lmtest::CTestServer other;
  std::string error;
  ASSERT_TRUE(other.Start(ServerProgram::controlPort, &error)) << error;
  EXPECT_NE(other.Port(), server.Port());
  auto alice = SignedIn("alice");
  std::vector<std::string> sessions;
  // Alice signed in on the fixture's server, so the other server must list no session while the
  // fixture's lists exactly one, with user 12.
  ASSERT_TRUE(other.CommandLines("sessions", sessions));
  EXPECT_TRUE(sessions.empty());
  ASSERT_TRUE(server.CommandLines("sessions", sessions));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(sessions[0].find(R"("user":12)"), std::string::npos);
}

TEST(ServerProgramTest, StandaloneServerTakesCommandsOnStandardInput) {
  ChildProcess child;
  ASSERT_TRUE(child.Spawn({Env("LM_TEST_SERVER_EXE"), "--users", Env("LM_TEST_SERVER_USERS")}));
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(child.ReadLine().c_str(), "port %u", &port), 1);
  ScriptedClient client;
  ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
  EXPECT_EQ(U32(client.Logon("carol@example.test", "carol-pw"), "ownId"), 90u);
  const std::string command = "port\nquit\n";
  // Both commands go out in one write, so the server has to split the input into lines and answer
  // them in order.
  ASSERT_EQ(write(child.in, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_EQ(child.ReadLine(), "ok " + std::to_string(port) + "\n");
  EXPECT_EQ(child.ReadLine(), "ok\n");
  // The program should already be ending because of "quit"; no signal is sent, so status 0 comes
  // from its normal way out.
  const int status = child.Finish(false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ServerProgramTest, ThePortOfTheClientsCallsIsRefused) {
  ChildProcess child;
  ASSERT_TRUE(child.Spawn({Env("LM_TEST_SERVER_EXE"), "--port", "1972"}));
  // When the start fails, the reason goes to stderr and nothing to stdout. The read therefore
  // meets end of file and gives an empty string, and main returns 1.
  EXPECT_EQ(child.ReadLine(), "");
  const int status = child.Finish(false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
