// USER_DETAILS from an id and from a server reply; a local name survives
// later replies.
#include <gtest/gtest.h>

#include "model/UserDetails.h"

namespace {

// Builds a details object from an id or from a server record, then updates it from a second record
// and checks which fields follow the server and which stay local.
MSG_USER_DETAILS_RECORD Reply(const char* userName) {
  MSG_USER_DETAILS_RECORD r{};
  r.type = MSG_USER_DETAILS;
  r.userId = 57;
  // The record's string fields take a plain char pointer, so the const of these literals is cast
  // away; nothing may write through them.
  r.userName = const_cast<char*>(userName);
  r.lastName = const_cast<char*>("Baker");
  r.firstName = const_cast<char*>("Bob");
  r.email = const_cast<char*>("bob@example.test");
  r.country = const_cast<char*>("United States");
  r.city = const_cast<char*>("Boston");
  r.state = nullptr;
  r.countryCode = 0x5355;
  r.secondCode = 7;
  r.thirdCode = 200;
  r.status = 0x4A;
  return r;
}

TEST(UserDetails, FromAnIdAlone) {
  USER_DETAILS d(4711);
  EXPECT_EQ(d.userId, 4711u);
  EXPECT_EQ(d.displayName, "New User");
  EXPECT_TRUE(d.userName.empty());
  EXPECT_EQ(d.countryCode, 0);
  EXPECT_EQ(d.status, 0u);
  EXPECT_FALSE(d.renamed);
}

TEST(UserDetails, FromAReplyAndRenamed) {
  USER_DETAILS d(Reply("bob"));
  EXPECT_EQ(d.userId, 57u);
  EXPECT_EQ(d.displayName, "bob");
  EXPECT_EQ(d.firstName, "Bob");
  EXPECT_EQ(d.lastName, "Baker");
  EXPECT_EQ(d.email, "bob@example.test");
  EXPECT_EQ(d.country, "United States");
  EXPECT_EQ(d.city, "Boston");
  EXPECT_EQ(d.state, "");
  EXPECT_EQ(d.countryCode, 0x5355);
  EXPECT_EQ(d.secondCode, 7);
  EXPECT_EQ(d.thirdCode, 200);
  EXPECT_EQ(d.status, 0x4Au);

  d.displayName = "Bobby";
  d.renamed = true;
  d.userId = 99;  // not taken from the record
  // The record says id 57 and name robert. The user name follows it, but the id stays 99 and, with
  // renamed set, the display name stays Bobby.
  d.UpdateFromRecord(Reply("robert"));
  EXPECT_EQ(d.userName, "robert");
  EXPECT_EQ(d.displayName, "Bobby");
  EXPECT_EQ(d.userId, 99u);

  USER_DETAILS copy;
  copy = d;
  EXPECT_TRUE(copy.renamed);
  EXPECT_EQ(copy.displayName, "Bobby");
}

}  // namespace
