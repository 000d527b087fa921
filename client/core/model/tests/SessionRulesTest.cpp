// The session controller's window-free decisions.
#include <gtest/gtest.h>

#include "model/SessionRules.h"

namespace {

// Exercises the decisions a session takes from plain values: writing user id lists, reading ids
// from file names, sorting reply codes, choosing reconnect actions, looking up child window rules
// and routing file transfers. The larger tests are tables whose rows each go through one function
// call. The transfer tests pass in the list of open dialogs and get back a route and, where a
// dialog is concerned, its index in that list. No state carries over between tests.
TEST(SessionRules, UserIdList) {
  EXPECT_EQ(FormatUserIdList({12, 57, 90}), "12,57,90");
  EXPECT_EQ(FormatUserIdList({4294967295u}), "4294967295");
  EXPECT_EQ(FormatUserIdList({}), "");
}

TEST(SessionRules, UserDataFileNames) {
  struct Case {
    const char* name;
    bool ok;
    uint32_t id;
  };
  // A valid name is decimal digits followed by exactly .dat, .hst or .idx in lower case.
  // 4294967295 is the largest id that fits 32 bits; the 20-digit number would overflow 64 bits as
  // well. The sign and blank rows matter because C number parsers such as strtoul accept these in
  // front of digits.
  const Case cases[] = {
      {"57.dat", true, 57},       {"57.hst", true, 57},        {"57.idx", true, 57},
      {"0012.dat", true, 12},     {"4294967295.idx", true, 4294967295u},
      {"4294967296.dat", false, 0}, {"99999999999999999999.dat", false, 0},
      {"57.txt", false, 0},       {"57.dat.bak", false, 0},    {"57.DAT", false, 0},
      {"57dat", false, 0},        {".dat", false, 0},          {"-5.dat", false, 0},
      {"+5.dat", false, 0},       {" 5.dat", false, 0},        {"5x.dat", false, 0},
      {".", false, 0},            {"..", false, 0},            {"", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t id = 0;
    EXPECT_EQ(ParseUserDataFileName(c.name, id), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.name;
    }
  }
}

TEST(SessionRules, ReplyCodesAndTags) {
  for (uint32_t code : {0u, 1u, 2u, 5u}) EXPECT_TRUE(IsUserDataReply(code)) << code;
  EXPECT_FALSE(IsUserDataReply(3));
  EXPECT_FALSE(IsUserDataReply(4));
  // The upper 16 bits pick the window and the lower ones are ignored: 0x10005 gives 1 and 0x2FFFF
  // gives 2.
  EXPECT_EQ(SearchReplyWindowKind(0x10005), CHILD_DIRECTORY);
  EXPECT_EQ(SearchReplyWindowKind(0x2FFFF), CHILD_WHITE_PAGES);
  EXPECT_EQ(SearchReplyWindowKind(0x30000), CHILD_CALL_RELAY);
  EXPECT_EQ(SearchReplyWindowKind(0), 0);
  EXPECT_EQ(SearchReplyWindowKind(0x40001), 0);
}

TEST(SessionRules, VideoMailTargetsBySubtype) {
  for (uint32_t subtype = 0; subtype < 256; ++subtype) {
    VIDEO_MAIL_TARGETS t = VideoMailTargets(subtype);
    // Only the low six bits choose the targets, so 3, 0x43, 0x83 and 0xC3 all reach the first
    // case.
    switch (subtype & 0x3F) {
      case 3:
        // A wrong count ends the test here, before entries beyond that count are read.
        ASSERT_EQ(t.count, 2) << subtype;
        EXPECT_EQ(t.kinds[0], CHILD_VMAIL_SEND);
        EXPECT_EQ(t.kinds[1], CHILD_VMAIL);
        break;
      case 1: case 2: case 4: case 5: case 6: case 7:
        ASSERT_EQ(t.count, 1) << subtype;
        EXPECT_EQ(t.kinds[0], CHILD_VMAIL);
        break;
      default:
        EXPECT_EQ(t.count, 0) << subtype;
    }
  }
  EXPECT_EQ(VideoMailTargets(0x84).count, 1);  // the failure bit with subtype 4
}

TEST(SessionRules, ReconnectRule) {
  struct Case {
    int attempts;
    bool reconnect;
    RECONNECT_ACTION action;
    int after;
  };
  // With -1 the count is reset to 0 and nothing else happens, even when a reconnect is wanted.
  // From 0 a wanted reconnect is immediate; from 3 it is put off and the count stays.
  const Case cases[] = {
      {-1, true, RECONNECT_NONE, 0}, {-1, false, RECONNECT_NONE, 0}, {0, true, RECONNECT_NOW, 0},
      {0, false, RECONNECT_NONE, 0}, {3, true, RECONNECT_LATER, 3},  {1, false, RECONNECT_NONE, 1},
  };
  for (const Case& c : cases) {
    // The call changes its argument, so the constant row is copied first.
    int attempts = c.attempts;
    EXPECT_EQ(OnServerConnectionClosed(attempts, c.reconnect), c.action) << c.attempts << " " << c.reconnect;
    EXPECT_EQ(attempts, c.after);
  }
}

TEST(SessionRules, ChildKinds) {
  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 15, 16, 17, 18, 19, 20, 21, 22};
  for (int kind : kinds) EXPECT_NE(FindChildKindRule(kind), nullptr) << kind;
  for (int kind : {0, 10, 11, 12, 14, 23, -1}) EXPECT_EQ(FindChildKindRule(kind), nullptr) << kind;
  // The background and by-id variants share the registration of the plain kind instead of having
  // their own.
  EXPECT_EQ(FindChildKindRule(CHILD_MESSAGE_BACKGROUND)->registeredAs, CHILD_MESSAGE);
  EXPECT_EQ(FindChildKindRule(CHILD_VMAIL_BACKGROUND)->registeredAs, CHILD_VMAIL);
  EXPECT_EQ(FindChildKindRule(CHILD_USER_PROFILE_BY_ID)->registeredAs, CHILD_USER_PROFILE);
  for (int kind : {2, 3, 4, 5, 6}) EXPECT_TRUE(FindChildKindRule(kind)->keyedByUser) << kind;
  for (int kind : {1, 7, 8, 9, 13, 22}) EXPECT_FALSE(FindChildKindRule(kind)->keyedByUser) << kind;
  for (int kind : {1, 16, 18}) EXPECT_EQ(FindChildKindRule(kind)->show, CHILD_SHOW_SELF) << kind;
  for (int kind : {2, 21}) EXPECT_EQ(FindChildKindRule(kind)->show, CHILD_SHOW_BACKGROUND) << kind;
  for (int kind : {7, 9, 13, 17}) EXPECT_TRUE(IsSessionIndependentKind(kind)) << kind;
  for (int kind : {1, 3, 4, 5, 8, 15, 16, 18, 19, 20, 22}) EXPECT_FALSE(IsSessionIndependentKind(kind)) << kind;
}

TEST(SessionRules, FileTransferRouting) {
  // Bob (57) offered transfer 500; Carol (90) runs transfer 500 too; we send
  // 700 to Bob; Bob's offer 600 was accepted.
  const std::vector<FT_DIALOG_STATE> dialogs = {
      {FT_SEND_FILE, 57, 0, false},        // composing for Bob
      {FT_INCOME_FILE, 57, 500, false},    // Bob's offer, unanswered
      {FT_TRANSFER_FILE, 90, 500, false},  // Carol's running transfer
      {FT_TRANSFER_FILE, 57, 700, false},  // our transfer to Bob
      {FT_INCOME_FILE, 57, 600, true},     // Bob's accepted offer
  };
  struct Case {
    const char* what;
    uint32_t from, transferId, state;
    FT_ROUTE route;
    size_t index;
  };
  // A dialog matches only when sender and transfer id both agree: transfer 700 is with Bob, so the
  // same id from Carol (90) is dropped. State 0 means an offer, and as Carol has no transfer 600
  // of her own, hers opens a new one. Bob's repeated offer 500 opens no second dialog. His
  // accepted offer 600 gives way to a receiver on its first block.
  const Case cases[] = {
      {"data for an unanswered offer", 57, 500, 1, FT_DROP, 0},
      {"Carol's block", 90, 500, 1, FT_DELIVER, 2},
      {"Bob's acknowledgement of our transfer", 57, 700, 1, FT_DELIVER, 3},
      {"first block of the accepted offer", 57, 600, 1, FT_REPLACE_WITH_RECEIVER, 4},
      {"Carol forging Bob's transfer", 90, 700, 1, FT_DROP, 0},
      {"Carol forging Bob's accepted offer", 90, 600, 1, FT_DROP, 0},
      {"a forged state-0 record opens a new offer", 90, 600, 0, FT_NEW_OFFER, 0},
      {"a new offer", 33, 800, 0, FT_NEW_OFFER, 0},
      {"unmatched data", 33, 800, 1, FT_DROP, 0},
      {"the composing dialog takes nothing", 57, 0, 1, FT_DROP, 0},
      {"a repeated offer of an unanswered one", 57, 500, 0, FT_DROP, 0},
  };
  for (const Case& c : cases) {
    FT_DECISION d = RouteServerFileTransfer(dialogs, c.from, c.transferId, c.state);
    EXPECT_EQ(d.route, c.route) << c.what;
    // The other routes point to no dialog, so their index is not compared.
    if (c.route == FT_DELIVER || c.route == FT_REPLACE_WITH_RECEIVER) {
      EXPECT_EQ(d.index, c.index) << c.what;
    }
  }
}

TEST(SessionRules, PendingFileOffersAreLimited) {
  // Open offers, the first ones from bob (57), the others from one sender
  // each; beside them a running transfer with bob and a send to him, which
  // are no offers.
  auto Offers = [](size_t fromBob, size_t total) {
    std::vector<FT_DIALOG_STATE> dialogs = {{FT_TRANSFER_FILE, 57, 1, false}, {FT_SEND_FILE, 57, 0, false}};
    // The other senders start at 100, clear of 57 and 33, and offers are numbered from 10, clear
    // of the running transfer 1.
    for (size_t i = 0; i < total; ++i)
      dialogs.push_back({FT_INCOME_FILE, i < fromBob ? 57u : static_cast<uint32_t>(100 + i),
                         static_cast<uint32_t>(10 + i), false});
    return dialogs;
  };
  struct Case {
    const char* what;
    size_t fromBob, total;
    uint32_t from, transferId, state;
    FT_ROUTE route;
  };
  // Each limit is tried one below and exactly at it; at the limit, one more offer is declined. The
  // limits concern offers alone, so records with state 1 still end in a drop or a delivery.
  const Case cases[] = {
      {"bob below his limit", kMaxPendingOffersPerPeer - 1, kMaxPendingOffersPerPeer, 57, 900, 0, FT_NEW_OFFER},
      {"bob at his limit", kMaxPendingOffersPerPeer, kMaxPendingOffersPerPeer, 57, 900, 0, FT_DECLINE_OFFER},
      {"another sender while bob is at his", kMaxPendingOffersPerPeer, kMaxPendingOffersPerPeer, 33, 900, 0,
       FT_NEW_OFFER},
      {"below the total limit", 0, kMaxPendingOffers - 1, 33, 900, 0, FT_NEW_OFFER},
      {"at the total limit", 0, kMaxPendingOffers, 33, 900, 0, FT_DECLINE_OFFER},
      {"data beyond the limits is still dropped", kMaxPendingOffersPerPeer, kMaxPendingOffers, 57, 900, 1, FT_DROP},
      {"a block of a running transfer still arrives", kMaxPendingOffersPerPeer, kMaxPendingOffers, 57, 1, 1,
       FT_DELIVER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteServerFileTransfer(Offers(c.fromBob, c.total), c.from, c.transferId, c.state).route, c.route)
        << c.what;
  }
  // Accepted offers that wait for their first block are pending too.
  const std::vector<FT_DIALOG_STATE> accepted(kMaxPendingOffersPerPeer, {FT_INCOME_FILE, 90, 5, true});
  // The dialogs are copies with the same transfer id 5, yet each one counts towards the limit of
  // sender 90.
  EXPECT_EQ(RouteServerFileTransfer(accepted, 90, 900, 0).route, FT_DECLINE_OFFER);
}

}  // namespace
