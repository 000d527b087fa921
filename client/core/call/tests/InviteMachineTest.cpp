// The invitation model as one table of scripts: what each side sends, which
// call it starts and which invitations it keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "call/InviteMachine.h"

namespace {

constexpr uint32_t kAlice = 12;  // this side
constexpr uint32_t kOwnPort = 2972;

// Copies the octets in memory order, so the value is in network byte order on any processor:
// Ip(192, 0, 2, 12) reads as 0x0C0200C0 on a little-endian one. Building it with shifts would tie
// it to the host's order.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t octets[4] = {a, b, c, d};
  uint32_t value;
  std::memcpy(&value, octets, 4);
  return value;
}

const uint32_t kOwnAddress = Ip(192, 0, 2, 12);
const uint32_t kPeerAddress = Ip(198, 51, 100, 57);

// Upper-case digits without leading zeros, as the expected lines spell the flags. The longest
// result, "0x" with eight digits and the terminator, takes 11 of the 16 characters.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

// Writes down as text what the machine asks of its host, in the order asked, so a whole script can
// be checked by comparing string lists. The public settings below steer its replies and may be
// changed while a machine is using it.
class FakeInviteHost : public IInviteHost {
 public:
  bool SendRecord(const MSG_INVITATION_RECORD& r) override {
    std::string line = std::to_string(r.from) + ">" + std::to_string(r.to) + " " + Hex(r.flags) + " " +
                       FormatNetworkAddress(r.address) + ":" + std::to_string(r.port) + " t" +
                       std::to_string(r.callType);
    if (r.reason && *r.reason) line += " r=" + std::string(r.reason);
    EXPECT_EQ(r.type, MSG_INVITATION);
    EXPECT_EQ(r.variant, 0u);
    sent.push_back(line);
    return true;
  }
  void StartCall(const CALL_START_INFO& info) override {
    calls.push_back(std::to_string(info.peerId) + " t" + std::to_string(info.callType) + " " +
                    FormatNetworkAddress(info.peerAddress) + ":" + std::to_string(info.peerPort) + " from " +
                    FormatNetworkAddress(info.announcedAddress));
  }
  // Only notes the request. The details do not arrive by themselves; a test hands them over with
  // OnUserDetails.
  void RequestUser(uint32_t user) override { requested.push_back(user); }
  void NotifyConfInv(const std::string& name) override { notified.push_back(name); }
  uint32_t CallControlPort() override { return kOwnPort; }
  bool IsReachable() override { return reachable; }
  // The reason is filled in even when the dialog counts as dismissed, so the caller has to go by
  // the return value and not by the text.
  bool AskCancelReason(std::string& reason) override {
    reason = cancelReason;
    return cancelOk;
  }
  // Without a set text the plain seconds are returned, which keeps the result independent of time
  // zone and locale.
  std::string FormatLocalTime(int64_t time) override { return timeText.empty() ? std::to_string(time) : timeText; }
  // A fixed clock: this is 22:13:20 UTC on 14 November 2023, the moment written out in the details
  // test.
  int64_t Now() override { return 1700000000; }

  bool reachable = true;
  bool cancelOk = true;
  std::string cancelReason = "I'll call you later";
  std::string timeText;
  std::vector<std::string> sent;
  std::vector<std::string> calls;
  std::vector<uint32_t> requested;
  std::vector<std::string> notified;
};

// One step of a script, with a flat set of fields of which each kind reads only some. The helpers
// below fill it by position, so reordering the fields would silently change their meaning.
struct Step {
  enum Kind { kOut, kServer, kNotice, kAct, kStatus, kOwnStatus, kClose } kind;
  uint32_t peer = 0;
  // For kStatus and kOwnStatus this holds the new status instead of invitation flags.
  uint32_t flags = 0;
  uint32_t address = 0;
  uint32_t port = 0;
  uint8_t callType = CALL_AUDIO_VIDEO;
  const char* reason = nullptr;
  InviteAction action = INVITE_ACTION_NONE;
};

// Flags, address and port stay zero and Play does not pass them on; what the expected lines show
// for them is filled in by the machine.
Step Out(uint32_t peer, uint8_t type = CALL_AUDIO_VIDEO) { return {Step::kOut, peer, 0, 0, 0, type}; }
// The port is derived from the peer, 3057 for peer 57, so an expected call line shows whose port
// was used. The address is given even with flags 0, which is how a caller who can't be reached
// still has an announced address.
Step Offer(uint32_t peer, uint32_t flags, uint8_t type = CALL_AUDIO_VIDEO) {
  return {Step::kServer, peer, flags, kPeerAddress, 3000 + peer, type};
}
// Only an acceptance carries an address and a port. The call type stays at audio and video even
// when the offer was audio only, so a script that then expects "t4" proves that the type is taken
// from the stored invitation and not from the answer.
Step Answer(uint32_t peer, uint32_t flags, const char* reason = nullptr) {
  Step s{Step::kServer, peer, flags, flags == kInviteAccepted ? kPeerAddress : 0u,
         flags == kInviteAccepted ? 3000 + peer : 0u};
  s.reason = reason;
  return s;
}
Step Notice(uint32_t peer) { return {Step::kNotice, peer, 0, kPeerAddress, 3000 + peer}; }
Step Act(uint32_t peer, InviteAction action) {
  Step s{Step::kAct, peer};
  s.action = action;
  return s;
}
Step Status(uint32_t peer, uint32_t status) { return {Step::kStatus, peer, status}; }
Step OwnStatus(uint32_t status) { return {Step::kOwnStatus, 0, status}; }
Step Close() { return {Step::kClose}; }

// Turns a step into the one machine call it stands for. It must return void because of the ASSERT
// inside, and a failed ASSERT leaves only this function: the caller goes on with the next step.
void Play(CInviteMachine& machine, const Step& step) {
  switch (step.kind) {
    case Step::kOut: {
      // Zeroed first, so that no stray value can pass for something the machine has set.
      MSG_INVITATION_RECORD r{};
      r.type = MSG_INVITATION;
      r.from = kAlice;
      r.to = step.peer;
      r.callType = step.callType;
      machine.OnOutgoing(r);
      break;
    }
    case Step::kServer: {
      MSG_INVITATION_RECORD r{};
      r.type = MSG_INVITATION;
      r.from = step.peer;
      r.to = kAlice;
      r.address = step.address;
      r.port = step.port;
      r.callType = step.callType;
      r.flags = step.flags;
      // The record wants a non-const pointer while the scripts use literals, so the text must not
      // be written to. It is null for a step without a reason.
      r.reason = const_cast<char*>(step.reason);
      machine.OnServerRecord(r);
      break;
    }
    case Step::kNotice: {
      MSG_INVITATION_NOTICE_RECORD r{};
      r.type = MSG_INVITATION_NOTICE;
      r.from = step.peer;
      r.to = kAlice;
      r.address = step.address;
      r.callType = step.callType;
      r.port = step.port;
      machine.OnNotice(r);
      break;
    }
    case Step::kAct: {
      // The id is looked up when the step runs, since it does not exist when the table is written
      // and changes when an entry is replaced.
      const CInviteInfo* info = machine.FindByPeer(step.peer);
      ASSERT_NE(info, nullptr) << "no invitation of " << step.peer;
      machine.OnAction(info->id, step.action);
      break;
    }
    case Step::kStatus: machine.OnContactStatus(step.peer, step.flags); break;
    case Step::kOwnStatus: machine.OnSessionState(step.flags); break;
    case Step::kClose: machine.CloseAll(); break;
  }
}

// "peer:state", "x" for a crossed offer, the reason in brackets.
std::vector<std::string> Entries(const CInviteMachine& machine) {
  // Entries come in the machine's own order, which the comparison therefore checks too. A crossed
  // offer of peer 57 reads "57:20x", a rejected one of ours "57:11(busy)".
  std::vector<std::string> entries;
  for (const CInviteInfo& info : machine.Items()) {
    std::string e = std::to_string(info.Peer()) + ":" + std::to_string(info.state) + (info.crossed ? "x" : "");
    if (!info.reason.empty()) e += "(" + info.reason + ")";
    entries.push_back(e);
  }
  return entries;
}

using Lines = std::vector<std::string>;

// The expectations describe the end of the script: the entries left after the last step, and
// everything sent and started on the way.
struct Case {
  const char* name;
  bool reachable;
  std::vector<Step> steps;
  Lines entries;
  Lines sent;
  Lines calls;
};

// The offer to peer 57 as sent by a reachable side for audio and video. When this side can't be
// reached the flags are 0x0, so those cases spell the line out.
const char kOffer57[] = "12>57 0x1 192.0.2.12:2972 t1";
const char kFirewalls[] = "(Unable to establish connection: both parties behind firewalls)";

// States in the expected entries: 10 is our offer waiting, 11 rejected, 12 failed; 20 is the
// peer's offer waiting, 21 cancelled, 22 failed.
TEST(InviteMachine, ScriptsOfBothSides) {
  // Who connects depends on who can be reached. Accepting an offer with flag 1 connects to the
  // caller; with flags 0 this side listens, or, if it can't be reached either, answers 0x402
  // without asking the user. When our own offer is accepted, a reachable side listens and an
  // unreachable one connects. An acceptance counts only if we made an offer: after Out and Offer
  // the entry is "57:20x" and the answer starts a call, while after Offer alone it is "57:20" and
  // the same answer is ignored.
  const Case cases[] = {
      {"offer from a reachable caller, accepted: this side connects",
       true,
       {Offer(57, kInviteReachable), Act(57, INVITE_ACTION_ACCEPT)},
       {},
       {"12>57 0x2 192.0.2.12:2972 t1"},
       {"57 t1 198.51.100.57:3057 from 198.51.100.57"}},
      {"both sides unreachable, the callee's view",
       false,
       {Offer(57, 0, CALL_AUDIO_ONLY)},
       {"57:22" + std::string(kFirewalls)},
       {"12>57 0x402 0.0.0.0:0 t4"},
       {}},
      {"offer with flags 0 to a reachable callee, accepted: listen",
       true,
       {Offer(57, 0, CALL_AUDIO_ONLY), Act(57, INVITE_ACTION_ACCEPT)},
       {},
       {"12>57 0x2 192.0.2.12:2972 t4"},
       {"57 t4 0.0.0.0:3057 from 198.51.100.57"}},
      {"own offer accepted, reachable: listen",
       true,
       {Out(57), Answer(57, kInviteAccepted)},
       {},
       {kOffer57},
       {"57 t1 0.0.0.0:3057 from 198.51.100.57"}},
      {"own offer accepted, unreachable: connect",
       false,
       {Out(57, CALL_AUDIO_ONLY), Answer(57, kInviteAccepted)},
       {},
       {"12>57 0x0 192.0.2.12:2972 t4"},
       {"57 t4 198.51.100.57:3057 from 198.51.100.57"}},
      {"crossing offers, the peer accepts first",
       true,
       {Out(57), Offer(57, kInviteReachable), Answer(57, kInviteAccepted)},
       {},
       {kOffer57},
       {"57 t1 0.0.0.0:3057 from 198.51.100.57"}},
      {"crossing offers, this side accepts first",
       true,
       {Out(57), Offer(57, kInviteReachable), Act(57, INVITE_ACTION_ACCEPT)},
       {},
       {kOffer57, "12>57 0x2 192.0.2.12:2972 t1"},
       {"57 t1 198.51.100.57:3057 from 198.51.100.57"}},
      {"crossing offers stay crossed until answered",
       true,
       {Out(57), Offer(57, kInviteReachable)},
       {"57:20x"},
       {kOffer57},
       {}},
      {"forged answers to a plain offer are ignored",
       true,
       {Offer(57, kInviteReachable), Answer(57, kInviteAccepted), Answer(57, kInviteRejected),
        Answer(57, kInviteBothFirewalled)},
       {"57:20"},
       {},
       {}},
      {"both sides unreachable, the caller's view",
       false,
       {Out(57), Answer(57, kInviteBothFirewalled)},
       {"57:12" + std::string(kFirewalls)},
       {"12>57 0x0 192.0.2.12:2972 t1"},
       {}},
      {"own offer rejected",
       true,
       {Out(57), Answer(57, kInviteRejected, "busy")},
       {"57:11(busy)"},
       {kOffer57},
       {}},
      {"an offer cancelled with a subject",
       true,
       {Offer(57, kInviteReachable), Answer(57, kInviteCanceledWithSubject, "Call me back ASAP")},
       {"57:21(Call me back ASAP)"},
       {},
       {}},
      {"a cancel aimed at our own offer is ignored",
       true,
       {Out(57), Answer(57, kInviteCanceled)},
       {"57:10"},
       {kOffer57},
       {}},
      {"answers without an invitation are ignored",
       true,
       {Answer(57, kInviteAccepted), Answer(58, kInviteRejected), Answer(59, kInviteCanceled)},
       {},
       {},
       {}},
      {"peers going offline",
       true,
       {Out(57), Offer(58, 1), Offer(59, 1), Answer(59, kInviteCanceled), Out(60), Answer(60, kInviteRejected),
        Status(57, 0x40), Status(58, 0x80), Status(59, 0), Status(60, 0), Status(61, 0), Status(57, 8)},
       {"57:12(User went off-line)", "58:22(User went off-line)", "59:22(User went off-line)", "60:11"},
       {kOffer57, "12>60 0x1 192.0.2.12:2972 t1"},
       {}},
      {"closing with pending invitations",
       true,
       {Offer(57, kInviteReachable), Out(58), Out(59), Answer(59, kInviteRejected), Close()},
       {},
       {"12>58 0x1 192.0.2.12:2972 t1", "12>59 0x1 192.0.2.12:2972 t1", "12>57 0x202 0.0.0.0:0 t1",
        "12>58 0x800 0.0.0.0:0 t1"},
       {}},
      {"a second request to a pending peer sends nothing",
       true,
       {Out(57), Out(57), Offer(58, 1), Out(58)},
       {"57:10", "58:20"},
       {kOffer57},
       {}},
      {"a request after a rejection replaces it",
       true,
       {Out(57), Answer(57, kInviteRejected), Out(57, CALL_AUDIO_ONLY)},
       {"57:10"},
       {kOffer57, "12>57 0x1 192.0.2.12:2972 t4"},
       {}},
      {"a new offer replaces the peer's old entry",
       true,
       {Offer(57, 1), Answer(57, kInviteCanceled), Offer(57, 1, CALL_AUDIO_ONLY)},
       {"57:20"},
       {},
       {}},
      {"reject",
       true,
       {Offer(57, kInviteReachable), Act(57, INVITE_ACTION_REJECT)},
       {},
       {"12>57 0x202 0.0.0.0:0 t1"},
       {}},
      {"cancel with a subject",
       true,
       {Out(57), Act(57, INVITE_ACTION_CANCEL)},
       {},
       {kOffer57, "12>57 0x802 0.0.0.0:0 t1 r=I'll call you later"},
       {}},
      {"dismissing and buttons that do not belong to the state",
       true,
       {Out(57), Answer(57, kInviteRejected), Act(57, INVITE_ACTION_DISMISS), Offer(58, 1),
        Act(58, INVITE_ACTION_CANCEL), Act(58, INVITE_ACTION_CALL_BACK), Act(58, INVITE_ACTION_NONE)},
       {"58:20"},
       {kOffer57},
       {}},
      {"call back after a cancel",
       true,
       {Offer(57, 1, CALL_AUDIO_ONLY), Answer(57, kInviteCanceled), Act(57, INVITE_ACTION_CALL_BACK)},
       {"57:10"},
       {"12>57 0x1 192.0.2.12:2972 t4"},
       {}},
      {"a server notice is an offer without flags",
       true,
       {Notice(57), Act(57, INVITE_ACTION_ACCEPT)},
       {},
       {"12>57 0x2 192.0.2.12:2972 t1"},
       {"57 t1 0.0.0.0:3057 from 198.51.100.57"}},
      {"going offline removes the first invitation",
       true,
       {OwnStatus(0), Offer(57, 1), Out(58), OwnStatus(8), OwnStatus(0x40)},
       {"58:10"},
       {"12>58 0x1 192.0.2.12:2972 t1"},
       {}},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure in this round, including those raised inside Play and the
    // fake host.
    SCOPED_TRACE(c.name);
    // A new host and machine for each case, so nothing carries over. The host comes first because
    // the machine refers to it and must be destroyed before it.
    FakeInviteHost host;
    host.reachable = c.reachable;
    CInviteMachine machine(host, kOwnAddress);
    for (const Step& step : c.steps) Play(machine, step);
    EXPECT_EQ(Entries(machine), c.entries);
    EXPECT_EQ(host.sent, c.sent);
    EXPECT_EQ(host.calls, c.calls);
  }
}

// A user's action can arrive after the peer's answer has already removed the entry, so actions go
// by id and a stale id must do nothing.
TEST(InviteMachine, StaleIdsAndDismissedCancelDialog) {
  FakeInviteHost host;
  CInviteMachine machine(host, kOwnAddress);
  Play(machine, Out(57));
  // Copied out, because the entry itself is gone by the time the id is used again.
  const uint32_t id = machine.FindByPeer(57)->id;
  host.cancelOk = false;
  // True although nothing was cancelled: the id was found, and the user backed out of the dialog,
  // which leaves the offer waiting.
  EXPECT_TRUE(machine.OnAction(id, INVITE_ACTION_CANCEL));
  EXPECT_EQ(Entries(machine), Lines{"57:10"});
  // The answer removes the entry before the list's action is handled.
  Play(machine, Answer(57, kInviteAccepted));
  EXPECT_FALSE(machine.OnAction(id, INVITE_ACTION_CANCEL));
  // Still just the first offer; neither cancel attempt sent a record.
  EXPECT_EQ(host.sent.size(), 1u);
  // A new entry of the same peer gets a new id.
  Play(machine, Out(57));
  // With a reused id, a late action meant for the old entry would hit the new one.
  EXPECT_NE(machine.FindByPeer(57)->id, id);
}

// Follows one entry from unknown user to known details and then to a cancel, checking that its
// text lines are rebuilt at each change.
TEST(InviteMachine, DetailsNotifyOnceAndFillTheTexts) {
  FakeInviteHost host;
  host.timeText = "Tue Nov 14 22:13:20 2023";
  CInviteMachine machine(host, kOwnAddress);
  Play(machine, Offer(57, 1));
  // The pointer is kept while this entry is updated in place. It is not read again once a second
  // entry has been added further down.
  const CInviteInfo* info = machine.FindByPeer(57);
  EXPECT_EQ(machine.TakeSelection(), info->id);
  EXPECT_EQ(host.requested, std::vector<uint32_t>{57});
  EXPECT_EQ(info->lines[0], "Unknown user invite you to video conference");
  EXPECT_EQ(info->lines[1], "Retrieving user details...");
  EXPECT_EQ(info->lines[2], "[Tue Nov 14 22:13:20 2023]");

  USER_DETAILS bob(57);
  bob.userName = "bob";
  // The outer spaces must be trimmed before the names are joined, giving "Bob Builder".
  bob.firstName = "  Bob";
  bob.lastName = "Builder  ";
  // The two letters of the country code with the first in the low byte: 0x55 is 'U', 0x53 is 'S'.
  bob.countryCode = 0x5355;
  machine.OnUserDetails(bob);
  // The same details again refresh the texts but must not notify a second time.
  machine.OnUserDetails(bob);
  EXPECT_EQ(host.notified, std::vector<std::string>{"bob"});
  EXPECT_EQ(info->lines[0], "bob invite you to video conference");
  EXPECT_EQ(info->lines[1], "From: Bob Builder, United States");

  USER_DETAILS anonymous(57);
  // Longer than a fixed buffer would likely hold: the name has to appear in full, unlike the time
  // line below, which is cut.
  anonymous.userName = std::string(600, 'n');
  // "AA" matches no known country, and with both names empty each half of the line falls back to
  // its own wording.
  anonymous.countryCode = 0x4141;
  machine.OnUserDetails(anonymous);
  EXPECT_EQ(info->lines[0], std::string(600, 'n') + " invite you to video conference");
  EXPECT_EQ(info->lines[1], "From: Real name unknown, unknown location");

  Play(machine, Answer(57, kInviteCanceled));
  EXPECT_EQ(info->lines[0], std::string(600, 'n') + " canceled invitation to video conference");
  EXPECT_EQ(info->lines[1], "Subject: (None)");

  // Outgoing texts; the time line stays within 127 characters.
  host.timeText = std::string(300, 't');
  Play(machine, Out(58, CALL_AUDIO_ONLY));
  const CInviteInfo* out = machine.FindByPeer(58);
  EXPECT_EQ(out->lines[0], "Sending invitation request to Unknown user to audio conference");
  EXPECT_EQ(out->lines[1], "Waiting for user response...");
  // Both brackets survive the cut, so of the 300 characters 125 remain between them.
  EXPECT_EQ(out->lines[2].size(), 127u);
  EXPECT_EQ(out->lines[2].front(), '[');
  EXPECT_EQ(out->lines[2].back(), ']');
  Play(machine, Status(58, 0));
  EXPECT_EQ(out->lines[0], "Unable to invite Unknown user to audio conference");
  EXPECT_EQ(out->lines[1], "User went off-line");
}

// The whole caption has to match, in any letter case: "Call" is only the start of "Call back" and
// "Accepted" runs past "Accept", so both give no action.
TEST(InviteMachine, ActionsFromButtonCaptions) {
  const std::pair<const char*, InviteAction> cases[] = {
      {"Accept", INVITE_ACTION_ACCEPT}, {"reject", INVITE_ACTION_REJECT},     {"CANCEL", INVITE_ACTION_CANCEL},
      {"Dismiss", INVITE_ACTION_DISMISS}, {"call BACK", INVITE_ACTION_CALL_BACK}, {"Call", INVITE_ACTION_NONE},
      {"", INVITE_ACTION_NONE},          {"Accepted", INVITE_ACTION_NONE}};
  for (const auto& [caption, action] : cases) EXPECT_EQ(InviteActionFromCaption(caption), action) << caption;
}

TEST(InviteMachine, TimeLineInTheLocalesFullForm) {
  // The C locale and a zone pinned to UTC.
#ifdef _WIN32
  _putenv("TZ=UTC0");
  // The C library keeps the zone it read earlier; without this call the new TZ value might not
  // take effect. The setting stays in force for the rest of the process.
  _tzset();
  const char* expected = "01/01/70 01:02:03";
#else
  setenv("TZ", "UTC0", 1);
  tzset();
  const char* expected = "Thu Jan  1 01:02:03 1970";
#endif
  // 3723 seconds are 3600 + 120 + 3, so 01:02:03 on the first day of 1970.
  EXPECT_EQ(FormatLocalDateTime(3723), expected);
}

}  // namespace
