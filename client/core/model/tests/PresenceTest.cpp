// The presence rules: manual status, the four rules, idle time, the call peer
// and the second busy flag, and the idle clock over a wrapping tick count.
#include <gtest/gtest.h>

#include <climits>

#include "model/Presence.h"

namespace {

struct Case {
  int manual;
  bool fromOnline, autoNA, autoC, autoT;
  bool idle, peer, busy;
  uint32_t expected;
};

// Expectations written from the rules: automatic status: T > C > idle N/A >
// Online; manual: rules apply only when FromOnline is off or the manual
// status is Online, in the order T, C, N/A; otherwise the manual status.
const Case kCases[] = {
    // automatic status ignores the rule switches
    {-1, true, false, false, false, false, false, false, STATUS_ONLINE},
    {-1, true, false, false, false, true, false, false, STATUS_NA},
    {-1, true, false, false, false, true, true, false, STATUS_CONFERENCING},
    {-1, true, false, false, false, true, true, true, STATUS_TRANSLATING},
    // manual Online with every rule
    {8, true, true, true, true, false, false, false, STATUS_ONLINE},
    {8, true, true, true, true, true, false, false, STATUS_NA},
    {8, true, true, true, true, true, true, false, STATUS_CONFERENCING},
    {8, true, true, true, true, true, true, true, STATUS_TRANSLATING},
    // manual Online, rules off one by one
    {8, true, false, true, true, true, false, false, STATUS_ONLINE},
    {8, true, true, false, true, true, true, false, STATUS_NA},
    {8, true, true, true, false, false, true, true, STATUS_CONFERENCING},
    // FromOnline: a manual N/A or Offline keeps its value through a call
    {16, true, true, true, true, false, true, false, STATUS_NA},
    {0, true, true, true, true, true, true, true, STATUS_OFFLINE},
    // FromOnline off: the rules apply to any manual status
    {16, false, true, true, true, false, true, false, STATUS_CONFERENCING},
    {0, false, true, true, true, true, false, false, STATUS_NA},
    {0, false, true, true, true, false, false, true, STATUS_TRANSLATING},
    {0, false, false, false, false, true, true, true, STATUS_OFFLINE},
};

TEST(Presence, ComputesTheStatusFromChoiceRulesIdleAndCall) {
  for (const Case& c : kCases) {
    CMemoryProfileStore profile;
    profile.WriteInt("ContactList", "LastStatus", c.manual);
    profile.WriteInt("ContactList", "FromOnline", c.fromOnline);
    profile.WriteInt("ContactList", "AutoNA", c.autoNA);
    profile.WriteInt("ContactList", "AutoC", c.autoC);
    profile.WriteInt("ContactList", "AutoT", c.autoT);
    profile.WriteInt("ContactList", "NADelay", 60);
    CPresence presence;
    presence.ReadSettings(profile);
    const uint32_t limit = c.manual == -1 ? 300 : 60;
    presence.SetIdleSeconds(c.idle ? limit : limit - 1);
    presence.SetConferencePeer(c.peer ? 57 : 0);
    presence.SetSecondBusy(c.busy);
    EXPECT_EQ(presence.Compute(), c.expected)
        << "manual " << c.manual << " fromOnline " << c.fromOnline << " NA " << c.autoNA << " C " << c.autoC
        << " T " << c.autoT << " idle " << c.idle << " peer " << c.peer << " busy " << c.busy;
  }
}

TEST(Presence, ReadSettingsKeepsAChosenStatusAndWritesItBack) {
  CMemoryProfileStore profile;
  CPresence presence;
  presence.ReadSettings(profile);
  EXPECT_EQ(presence.ManualStatus(), -1);
  EXPECT_EQ(presence.IdleLimit(), 300u);

  EXPECT_TRUE(presence.ChooseStatus(16, profile));
  EXPECT_EQ(profile.GetInt("ContactList", "LastStatus", 99), 16);
  EXPECT_FALSE(presence.ChooseStatus(16, profile));
  EXPECT_FALSE(presence.ChooseStatus(24, profile));
  EXPECT_FALSE(presence.ChooseStatus(-1, profile));
  EXPECT_EQ(presence.ManualStatus(), 16);
  // Another writer changed the stored value: the current choice wins and is
  // written back.
  profile.WriteInt("ContactList", "LastStatus", 8);
  presence.ReadSettings(profile);
  EXPECT_EQ(presence.ManualStatus(), 16);
  EXPECT_EQ(profile.GetInt("ContactList", "LastStatus", 99), 16);
  // A stored -1 returns to the automatic status.
  profile.WriteInt("ContactList", "LastStatus", -1);
  presence.ReadSettings(profile);
  EXPECT_EQ(presence.ManualStatus(), -1);
}

TEST(Presence, StoredStatusOutsideTheChoicesCountsAsAutomatic) {
  for (int stored : {5, 24, 32, 12345, -7}) {
    CMemoryProfileStore profile;
    profile.WriteInt("ContactList", "LastStatus", stored);
    CPresence presence;
    presence.ReadSettings(profile);
    EXPECT_EQ(presence.ManualStatus(), -1) << stored;
  }
}

TEST(Presence, IdleLimitFollowsTheManualStatus) {
  CMemoryProfileStore profile;
  profile.WriteInt("ContactList", "NADelay", 120);
  CPresence presence;
  presence.ReadSettings(profile);
  EXPECT_EQ(presence.IdleLimit(), 300u);
  presence.ChooseStatus(8, profile);
  EXPECT_EQ(presence.IdleLimit(), 120u);
  presence.SetIdleSeconds(119);
  EXPECT_EQ(presence.Compute(), STATUS_ONLINE);
  presence.SetIdleSeconds(120);
  EXPECT_EQ(presence.Compute(), STATUS_NA);
  presence.SetIdleSeconds(0x7FFFFFFF);
  EXPECT_EQ(presence.IdleSeconds(), kMaxIdleSeconds);
}

TEST(Presence, ANegativeIdleLimitCountsAsTheDefault) {
  for (int stored : {-1, -600, INT_MIN}) {
    CMemoryProfileStore profile;
    profile.WriteInt("ContactList", "NADelay", stored);
    CPresence presence;
    presence.ReadSettings(profile);
    presence.ChooseStatus(8, profile);
    EXPECT_EQ(presence.IdleLimit(), 300u) << stored;
    presence.SetIdleSeconds(0);
    EXPECT_EQ(presence.Compute(), STATUS_ONLINE) << stored;
    presence.SetIdleSeconds(300);
    EXPECT_EQ(presence.Compute(), STATUS_NA) << stored;
  }
}

TEST(IdleClock, CountsFromTheLaterOfStartAndLastInput) {
  CIdleClock clock;
  clock.Start(10000);
  // No input seen yet (the system reports 0): the start counts.
  EXPECT_FALSE(clock.Poll(11000, 0));
  EXPECT_EQ(clock.IdleSeconds(), 1u);
  EXPECT_FALSE(clock.Poll(310500, 0));
  EXPECT_EQ(clock.IdleSeconds(), 300u);
  // The last input moved: activity, the idle time is left for the reset.
  EXPECT_TRUE(clock.Poll(311000, 310900));
  EXPECT_EQ(clock.IdleSeconds(), 300u);
  clock.Reset(311000);
  EXPECT_EQ(clock.IdleSeconds(), 0u);
  EXPECT_FALSE(clock.Poll(314000, 310900));
  EXPECT_EQ(clock.IdleSeconds(), 3u);
}

TEST(IdleClock, SurvivesTheTickCountWrapping) {
  CIdleClock clock;
  clock.Start(0xFFFFF000u);
  // Still no input (0) while the clock is far past 2^31: the start counts.
  EXPECT_FALSE(clock.Poll(0xFFFFF000u + 5000, 0));
  EXPECT_EQ(clock.IdleSeconds(), 5u);
  EXPECT_FALSE(clock.Poll(0x00001000u, 0));  // wrapped: 8192 ms after the start
  EXPECT_EQ(clock.IdleSeconds(), 8u);
  EXPECT_TRUE(clock.Poll(0x00002000u, 0x00001800u));
  clock.Reset(0x00002000u);
  EXPECT_FALSE(clock.Poll(0x00002000u + 2000, 0x00001800u));
  EXPECT_EQ(clock.IdleSeconds(), 2u);
}

}  // namespace
