#include "ui/ContactRows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Key = CContactRows::Key;

TEST(CompareNamesNoCase, IgnoresCaseAndSortsPrefixesFirst) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"Anna", "bob", -1}, {"bob", "Anna", 1}, {"ALICE", "alice", 0}, {"Al", "alice", -1},
      {"alice", "Al", 1},  {"", "a", -1},      {"", "", 0},           {"Zed", "zeta", -1},
  };
  for (const auto& c : cases) {
    const int result = CompareNamesNoCase(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
  }
}

// Contacts by key: key 100 + n.
class ContactRowsTest : public ::testing::Test {
 protected:
  Key Add(uint32_t id, const char* name, bool online) {
    const Key key = 100 + contacts.size();
    contacts[key] = {id, name, online};
    return key;
  }
  std::vector<Key> Rows() const {
    std::vector<Key> keys;
    for (int i = 0; i < rows.Count(); ++i)
      keys.push_back(rows.KeyAt(i));
    return keys;
  }

  std::map<Key, CContactRows::CONTACT> contacts;
  CContactRows rows{[this](Key key) { return contacts.at(key); }};
};

constexpr Key On = CContactRows::kOnlineCaption;
constexpr Key Off = CContactRows::kOfflineCaption;

TEST_F(ContactRowsTest, ServiceAccountsFirstThenNamesNewestFirstAmongEquals) {
  const Key bob = Add(10, "bob", true);
  const Key alice = Add(11, "Alice", true);
  const Key support = Add(2, "Support", true);
  const Key welcome = Add(1, "Welcome", true);
  const Key carol = Add(12, "carol", false);
  const Key alice2 = Add(13, "alice", true);
  for (Key key : {bob, alice, support, welcome, carol, alice2})
    rows.Place(key, -1);
  EXPECT_EQ(Rows(), (std::vector<Key>{On, welcome, support, alice2, alice, bob, Off, carol}));
  EXPECT_EQ(rows.OfflineCaptionIndex(), 6);

  // Support without the welcome account goes first.
  contacts[welcome].online = false;
  rows.Place(welcome, -1);
  EXPECT_EQ(Rows(), (std::vector<Key>{On, support, alice2, alice, bob, Off, welcome, carol}));
  EXPECT_EQ(rows.OfflineCaptionIndex(), 5);
}

TEST_F(ContactRowsTest, CollapsedSectionsInsertNothing) {
  const Key bob = Add(10, "bob", true);
  const Key dan = Add(14, "dan", false);
  rows.SetShown(false, false);
  CContactRows::CHANGE change = rows.Place(dan, -1);
  EXPECT_EQ(change.insertedAt, -1);
  rows.Place(bob, -1);
  EXPECT_EQ(Rows(), (std::vector<Key>{On, bob, Off}));

  // Going offline while the Offline section is collapsed: the row goes.
  contacts[bob].online = false;
  change = rows.Place(bob, 1);
  EXPECT_EQ(change.removedAt, 1);
  EXPECT_EQ(change.insertedAt, -1);
  EXPECT_EQ(Rows(), (std::vector<Key>{On, Off}));
  EXPECT_EQ(change.selection, 1);  // the old index, now the caption row
  // Expanding shows both.
  rows.SetShown(false, true);
  rows.Place(bob, -1);
  rows.Place(dan, -1);
  EXPECT_EQ(Rows(), (std::vector<Key>{On, Off, bob, dan}));
}

TEST_F(ContactRowsTest, SelectionFollowsItsRow) {
  const Key anna = Add(20, "anna", true);
  const Key bob = Add(21, "bob", true);
  const Key carl = Add(22, "carl", true);
  for (Key key : {anna, bob, carl})
    rows.Place(key, -1);  // On anna bob carl Off

  // The selected row moves: the selection goes with it.
  contacts[carl].name = "aaron";
  CContactRows::CHANGE change = rows.Place(carl, 3);
  EXPECT_EQ(change.removedAt, 3);
  EXPECT_EQ(change.insertedAt, 1);
  EXPECT_EQ(change.selection, 1);

  // Another row moves from below the selection to above it.
  contacts[bob].name = "a";  // On aaron anna bob Off, then On a(bob) aaron anna Off
  change = rows.Place(bob, 2);  // anna selected
  EXPECT_EQ(change.selection, 3);
  EXPECT_EQ(rows.KeyAt(3), anna);

  // A row leaves from above the selection.
  change = rows.Remove(bob, 3);
  EXPECT_EQ(change.selection, 2);
  EXPECT_EQ(rows.KeyAt(2), anna);
  // The selected row leaves: no selection.
  EXPECT_EQ(rows.Remove(anna, 2).selection, -1);
  // Nothing selected stays so.
  EXPECT_EQ(rows.Place(carl, -1).selection, -1);
}

TEST(ContactRowLayout, IconsAndTextByStatus) {
  const struct {
    uint32_t status;
    bool caps;
    CONTACT_ROW_LAYOUT layout;
  } cases[] = {
      {0xFFFFFFFF, true, {-1, -1, -1, -1, 16}},
      {0x02, true, {-1, -1, -1, 16, 34}},          // offline
      {0x0A, false, {-1, -1, -1, 16, 34}},         // online, no capability icons
      {0xCA, true, {-1, 7, 19, 32, 50}},           // online with video and audio
      {0x4A, true, {-1, 7, -1, 32, 50}},           // video only
      {0x12 | 0x80, true, {-1, -1, 19, 32, 50}},   // N/A with audio
  };
  for (const auto& c : cases)
    EXPECT_EQ(LayOutContactRow(c.status, c.caps), c.layout) << std::hex << c.status;
  EXPECT_EQ(LayOutCaptionRow(), (CONTACT_ROW_LAYOUT{2, -1, -1, -1, 14}));
}

}  // namespace
