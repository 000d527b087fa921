// The peer's key-frame requests: at most one key frame a second, a request
// that comes sooner carried out once the second is over.
#include <gtest/gtest.h>

#include "call/KeyFrameRequests.h"

namespace {

TEST(KeyFrameRequests, AtMostOneASecondAndNoneLost) {
  const struct {
    bool request;  // a request, or a look whether one is due
    int64_t ms;
    bool made;
  } steps[] = {
      {false, 0, false},    // nothing waits
      {true, 100, true},    // the first at once
      {true, 101, false},   // too soon: waits
      {true, 600, false},   // adds nothing
      {false, 1099, false},
      {false, 1100, true},  // the second is over
      {false, 1300, false}, // it was the only one waiting
      {true, 2100, true},   // a second after the last
      {true, 2150, false},
      {true, 3100, true},   // the waiting one goes with a new request
      {false, 4200, false},
  };
  CKeyFrameRequests requests;
  for (const auto& step : steps) {
    EXPECT_EQ(step.request ? requests.Request(step.ms) : requests.Due(step.ms), step.made) << step.ms;
  }
  // A new call starts afresh.
  requests.Request(5000);
  requests.Request(5001);
  requests.Reset();
  EXPECT_FALSE(requests.Due(5002));
  EXPECT_TRUE(requests.Request(5003));
}

}  // namespace
