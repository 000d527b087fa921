// The search replies, tags, texts and criteria of the directory and White
// Pages windows.
#include <gtest/gtest.h>

#include "directory/UserSearch.h"

namespace {

// Both name fields get the same text, so a test can compare either one.
USER_DETAILS User(uint32_t id, const char* name) {
  USER_DETAILS user(id);
  user.userName = user.displayName = name;
  return user;
}

TEST(UserSearch, RepliesOfTheRunningRequest) {
  // The tag, user id and code are the input; the three flags are the outcome expected for that
  // reply.
  struct Reply {
    uint32_t tag;
    uint32_t user;
    uint8_t code;
    bool accepted, added, ends;
  };
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    size_t users;
  };
  // Code 0 adds its user and keeps the request running, codes 1 and 2 add theirs and end it, and
  // codes 3 and 4 end it with no user added. A repeated user is accepted without being added, so
  // the count stays at 1.
  const Case cases[] = {
      {"code 3 alone", {{0x10001, 0, 3, true, false, true}}, 0},
      {"code 4 alone", {{0x10001, 0, 4, true, false, true}}, 0},
      {"users, then the last",
       {{0x10001, 5, 0, true, true, false}, {0x10001, 6, 0, true, true, false}, {0x10001, 7, 1, true, true, true}},
       3},
      {"the same user twice", {{0x10001, 5, 0, true, true, false}, {0x10001, 5, 0, true, false, false}}, 1},
      {"the limit", {{0x10001, 5, 0, true, true, false}, {0x10001, 6, 2, true, true, true}}, 2},
      {"another request's tag", {{0x10000, 5, 0, false, false, false}, {0x20001, 6, 0, false, false, false}}, 0},
  };
  for (const Case& c : cases) {
    // A fresh search per row makes every first tag the same: 1 in the high half, counter 1 in the
    // low half, 0x10001.
    dir::CUserSearch search(dir::kDirectoryTagBase);
    EXPECT_EQ(search.NewRequest(), 0x10001u);
    search.SetRunning(true);
    for (const Reply& r : c.replies) {
      const dir::CUserSearch::OUTCOME o = search.OnReply(r.tag, User(r.user, "u"), r.code);
      EXPECT_EQ(o.accepted, r.accepted) << c.what;
      EXPECT_EQ(o.added, r.added) << c.what;
      EXPECT_EQ(o.ends, r.ends) << c.what;
    }
    EXPECT_EQ(search.Count(), c.users) << c.what;
  }
}

// A server that sends more users than the window keeps: the user past the
// limit ends the request as cut; a user already stored never does.
TEST(UserSearch, TheListIsCutAtItsLimit) {
  dir::CUserSearch search(dir::kDirectoryTagBase);
  const uint32_t tag = search.NewRequest();
  search.SetRunning(true);
  // The loop fills the list exactly to its limit without ending the request. The ids checked
  // below, 1000 as the last one kept and 1001 as the one refused, rely on kMaxResults being 1000.
  for (uint32_t id = 1; id <= dir::kMaxResults; ++id) {
    const dir::CUserSearch::OUTCOME o = search.OnReply(tag, User(id, "u"), 0);
    ASSERT_TRUE(o.added && !o.ends) << id;
  }
  dir::CUserSearch::OUTCOME o = search.OnReply(tag, User(7, "again"), 0);
  EXPECT_TRUE(o.accepted && !o.added && !o.ends);
  // The reply itself carries code 0; the full list is what turns the outcome's code into
  // REPLY_LIMIT.
  o = search.OnReply(tag, User(1001, "one too many"), 0);
  EXPECT_TRUE(o.accepted);
  EXPECT_FALSE(o.added);
  EXPECT_TRUE(o.ends);
  EXPECT_EQ(o.code, dir::REPLY_LIMIT);
  EXPECT_EQ(search.Count(), dir::kMaxResults);
  EXPECT_EQ(search.Find(1001), nullptr);
  EXPECT_EQ(search.Find(1000)->userId, 1000u);
  EXPECT_EQ(search.Users().back().userId, 1000u);

  // Users are found by id after a new request too.
  search.NewRequest();
  // The new request dropped the stored users, so id 7 can be neither found nor refreshed.
  EXPECT_EQ(search.Find(7), nullptr);
  EXPECT_FALSE(search.Refresh(User(7, "x"), 0));
}

TEST(UserSearch, StoppedSearchesTakeNothingAndANewOneStartsEmpty) {
  dir::CUserSearch search(dir::kWhitePagesTagBase);
  const uint32_t tag = search.NewRequest();
  EXPECT_EQ(tag, 0x20001u);
  EXPECT_FALSE(search.OnReply(tag, User(5, "a"), 0).accepted);  // not yet running
  search.SetRunning(true);
  EXPECT_TRUE(search.OnReply(tag, User(5, "a"), 0).added);
  search.SetRunning(false);
  // The tag still matches here, so it is the cleared running state that turns the reply away.
  EXPECT_FALSE(search.OnReply(tag, User(6, "b"), 0).accepted);
  EXPECT_EQ(search.Count(), 1u);
  // A record of a stored user refreshes it; codes 3 and 4 carry none.
  USER_DETAILS renamed = User(5, "a2");
  // Refreshing works on a stopped search too, unlike OnReply.
  EXPECT_TRUE(search.Refresh(renamed, 1));
  EXPECT_EQ(search.Find(5)->userName, "a2");
  EXPECT_FALSE(search.Refresh(User(5, "x"), 3));
  // User 9 was never stored, and a refresh does not add users.
  EXPECT_FALSE(search.Refresh(User(9, "x"), 0));
  EXPECT_EQ(search.NewRequest(), 0x20002u);
  EXPECT_EQ(search.Count(), 0u);
}

TEST(UserSearch, TheCounterWrapsAtSixteenBits) {
  dir::CUserSearch search(dir::kDirectoryTagBase);
  // 65535 requests take the counter to 0xFFFF. The next one wraps the low half to 0 without a
  // carry: 0x1FFFF is followed by 0x10000, not by 0x20000, which would run into the White Pages
  // tags.
  for (int i = 0; i < 0xFFFF; ++i) search.NewRequest();
  EXPECT_EQ(search.CurrentTag(), 0x1FFFFu);
  EXPECT_EQ(search.NewRequest(), 0x10000u);
  EXPECT_EQ(search.NewRequest(), 0x10001u);
}

TEST(UserSearch, EndTexts) {
  EXPECT_EQ(dir::SearchEndText(dir::SEARCH_STOPPED, 2), "Search stopped. 2 user(s) found.");
  EXPECT_EQ(dir::SearchEndText(dir::SEARCH_COMPLETED, 0), "Search completed. 0 user(s) found.");
  EXPECT_EQ(dir::SearchEndText(dir::SEARCH_LIMIT, 50),
            "Search completed. 50 user(s) found. Search limit reached, be more specific.");
}

TEST(UserSearch, Criteria) {
  struct Case {
    int field;
    const char* text;
    bool enabled;
    const char* kept;
  };
  // User name, first name and e-mail lose their blanks, so a blank-only text there does not enable
  // the search. Last name and state keep a single space, and it counts as a criterion.
  const Case cases[] = {
      {dir::CITY, "Bos", true, "Bos"},          {dir::USER_NAME, "   ", false, ""},
      {dir::FIRST_NAME, "  ", false, ""},       {dir::EMAIL, " ", false, ""},
      {dir::LAST_NAME, " ", true, " "},         {dir::STATE, " ", true, " "},
      {dir::USER_NAME, "bob  ", true, "bob"},   {dir::COUNTRY, "Canada", true, "Canada"},
  };
  for (const Case& c : cases) {
    dir::CRITERIA criteria;
    // The other fields stay empty, so the result depends on this one field.
    criteria[static_cast<size_t>(c.field)] = c.text;
    EXPECT_EQ(dir::TrimAndCheckCriteria(criteria), c.enabled) << c.field << " '" << c.text << "'";
    EXPECT_EQ(criteria[static_cast<size_t>(c.field)], c.kept);
  }
  dir::CRITERIA none;
  EXPECT_FALSE(dir::TrimAndCheckCriteria(none));
}

TEST(UserSearch, StatusImages) {
  // The image is the flags' value in bits 8, 16 and 32 divided by 8 and capped at 5: 40 gives 5,
  // and so do 48 and 56. The last entry shows that the bits 2, 0x40 and 0x80 have no influence.
  const uint32_t flags[] = {0, 8, 16, 24, 32, 40, 48, 56, 8 | 0x40 | 0x80 | 2};
  const int images[] = {0, 1, 2, 3, 4, 5, 5, 5, 1};
  for (size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(dir::StatusImage(flags[i]), images[i]) << flags[i];
}

}  // namespace
