// The Place a Call dialog's order of contacts, its buttons and its reading of
// search replies, as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "call/CallDlgRules.h"

namespace {

USER_DETAILS Contact(uint32_t id, const char* name, uint32_t status) {
  USER_DETAILS details(id);
  details.displayName = name;
  details.status = status;
  return details;
}

// The statuses 0x12 and 0x22 lack the 0x08 bit and still sort with the online contacts, while 0x02
// and 0x00 sort behind them.
TEST(CallDlgRules, OnlineFirstThenNamesWithoutCaseUnknownLast) {
  const std::vector<USER_DETAILS> contacts = {
      Contact(1, "zed", 0x0A),         Contact(2, "Bob", 0x02),   Contact(3, "alice", 0x12),
      Contact(4, "Al", 0xCA),          Contact(5, "carol", 0x00), Contact(6, "ALICE", 0x22),
      Contact(7, "dave", 0x38 | 0x02)};
  std::vector<const USER_DETAILS*> items;
  for (const USER_DETAILS& contact : contacts) items.push_back(&contact);
  items.push_back(nullptr);  // an id the master does not know
  // alice and ALICE compare equal, so the sort has to be stable for the expected order to be
  // fixed: id 3 stays before id 6 because it was put in first.
  std::stable_sort(items.begin(), items.end(),
                   [](const USER_DETAILS* a, const USER_DETAILS* b) { return CompareCallContacts(a, b) < 0; });
  std::vector<std::string> order;
  for (const USER_DETAILS* item : items) order.push_back(item ? item->displayName : "?");
  EXPECT_EQ(order, (std::vector<std::string>{"Al", "alice", "ALICE", "dave", "zed", "Bob", "carol", "?"}));
  // Two unknown contacts must tie; were one less than the other both ways round, the comparison
  // would be no valid order for sorting.
  EXPECT_EQ(CompareCallContacts(nullptr, nullptr), 0);
}

// Place Call needs a connection and either a selected contact who is online or, with nothing
// selected, a typed e-mail. Message needs a connection and a selected contact that is known,
// online or not.
TEST(CallDlgRules, Buttons) {
  const USER_DETAILS online = Contact(57, "bob", 0x0A);
  const USER_DETAILS offline = Contact(90, "carol", 0x02);
  const struct {
    bool connected, selected;
    const USER_DETAILS* contact;
    bool emailEmpty;
    bool place, message;
  } cases[] = {
      {true, true, &online, true, true, true},    {true, true, &offline, true, false, true},
      {true, true, nullptr, true, false, false},  {false, true, &online, true, false, false},
      {true, false, nullptr, false, true, false}, {true, false, nullptr, true, false, false},
      {false, false, nullptr, false, false, false}};
  for (const auto& c : cases) {
    const CALL_DLG_BUTTONS buttons = CallDlgButtons(c.connected, c.selected, c.contact, c.emailEmpty);
    EXPECT_EQ(buttons.placeCall, c.place) << c.connected << c.selected << (c.contact != nullptr) << c.emailEmpty;
    EXPECT_EQ(buttons.message, c.message) << c.connected << c.selected << (c.contact != nullptr) << c.emailEmpty;
  }
}

// A reply counts when its tag is 0x30000 plus the current counter: with counter 2 the tag 0x30002
// fits and 0x30001 does not. Codes 3 and 4 mean not found; for 0, 1 and 2 the status decides,
// unless the user is the searcher.
TEST(CallDlgRules, SearchReplies) {
  constexpr uint32_t kOwn = 12;
  const struct {
    uint32_t tag;
    uint16_t counter;
    uint8_t replyCode;
    uint32_t user, status;
    CallSearchResult result;
  } cases[] = {
      {0x30002, 2, 1, 57, 0x0A, CallSearchResult::Online},
      {0x30001, 2, 1, 57, 0x0A, CallSearchResult::Ignored},   // an earlier search
      {0x10002, 2, 1, 57, 0x0A, CallSearchResult::Ignored},   // the directory's
      {0x30000, 0, 2, 57, 0x20, CallSearchResult::Online},
      {0x3FFFF, 0xFFFF, 0, 57, 0x02, CallSearchResult::Offline},
      {0x30002, 2, 3, 0, 0, CallSearchResult::NotFound},
      {0x30002, 2, 4, 0, 0, CallSearchResult::NotFound},
      {0x30002, 2, 1, kOwn, 0x0A, CallSearchResult::Yourself},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifySearchReply(c.tag, c.counter, c.replyCode, c.user, c.status, kOwn), c.result)
        << std::hex << c.tag;
  }
  EXPECT_STREQ(CallSearchResultText(CallSearchResult::Yourself), "Sorry, but you can not place calls to yourself.");
  // Online has no text to show and gives a null pointer.
  EXPECT_EQ(CallSearchResultText(CallSearchResult::Online), nullptr);
}

}  // namespace
