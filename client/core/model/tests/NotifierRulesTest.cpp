// The notifier's truth table: sound and alert switches, the N/A rule per
// event, the sound file of an event and the alert texts.
#include <gtest/gtest.h>

#include "model/NotifierRules.h"

namespace {

// Checks when the notifier may play a sound or show an alert, and which file or text it then uses.
// The switches come from a profile store, under Sound and AlertWnd, so each table row fills a new
// in-memory store, leaves out the keys marked -1 and passes in the own status. The remaining tests
// cover default and stored sound files and the wide-character alert texts with their length cap.
WideString W(const char* text) { return ToWide(text); }

TEST(NotifierRules, EventNames) {
  EXPECT_STREQ(GetEventName(NOTIFY_ONLINE), "Online");
  EXPECT_STREQ(GetEventName(NOTIFY_MESSAGE), "Message");
  EXPECT_STREQ(GetEventName(NOTIFY_CONF_INV), "ConfInv");
  EXPECT_STREQ(GetEventName(NOTIFY_CONF_START), "ConfStart");
  EXPECT_STREQ(GetEventName(NOTIFY_ERROR), "Error");
  EXPECT_STREQ(GetEventName(NOTIFY_VMESSAGE), "VMessage");
}

struct SwitchCase {
  int enable, naDisable;  // -1: not written (default 1)
  uint32_t ownStatus;
  bool expected;
};

// The state is the status shifted right by 3: 16 and 0x12 both give 2, which is N/A, while 24
// gives 3 and keeps its sound even with NADisable on.
const SwitchCase kSoundCases[] = {
    {-1, -1, 8, true},   {-1, -1, 16, false}, {-1, -1, 0x12, false},  // N/A with the received bit
    {0, -1, 8, false},   {1, 0, 16, true},    {1, 1, 24, true},
    {0, 0, 16, false},   {-1, -1, 0, true},
};

TEST(NotifierRules, SoundNeedsEnableAndNotNAUnlessNADisableIsOff) {
  for (const SwitchCase& c : kSoundCases) {
    // A new store for each row, so that a key written by an earlier row cannot hide a default.
    CMemoryProfileStore profile;
    if (c.enable >= 0) profile.WriteInt("Sound", "Enable", c.enable);
    if (c.naDisable >= 0) profile.WriteInt("Sound", "NADisable", c.naDisable);
    EXPECT_EQ(IsSoundEnabled(profile, c.ownStatus), c.expected)
        << c.enable << " " << c.naDisable << " " << c.ownStatus;
  }
}

TEST(NotifierRules, AlertNeedsEnableTheEventAndNotNA) {
  struct AlertCase {
    int enable, event, naDisable;
    uint32_t ownStatus;
    bool expected;
  };
  const AlertCase cases[] = {
      {-1, -1, -1, 8, true}, {-1, -1, -1, 16, false}, {0, -1, -1, 8, false}, {-1, 0, -1, 8, false},
      {-1, -1, 0, 16, true}, {1, 1, 1, 16, false},    {0, 1, 0, 16, false},
  };
  // Each event has its own key under AlertWnd, named like the event, and the whole table must hold
  // for each of them. In the last row the other two switches favour the alert, yet Enable 0 still
  // wins.
  for (const char* event : {"Online", "Message", "ConfInv", "ConfStart", "Error", "VMessage"}) {
    for (const AlertCase& c : cases) {
      CMemoryProfileStore profile;
      if (c.enable >= 0) profile.WriteInt("AlertWnd", "Enable", c.enable);
      if (c.event >= 0) profile.WriteInt("AlertWnd", event, c.event);
      if (c.naDisable >= 0) profile.WriteInt("AlertWnd", "NADisable", c.naDisable);
      EXPECT_EQ(IsAlertEnabled(profile, event, c.ownStatus), c.expected)
          << event << " " << c.enable << " " << c.event << " " << c.naDisable << " " << c.ownStatus;
    }
  }
  // One event switched off leaves the others on.
  CMemoryProfileStore profile;
  profile.WriteInt("AlertWnd", "Message", 0);
  EXPECT_FALSE(IsAlertEnabled(profile, "Message", 8));
  EXPECT_TRUE(IsAlertEnabled(profile, "Online", 8));
}

TEST(NotifierRules, EventSoundFile) {
  CMemoryProfileStore profile;
  EXPECT_EQ(GetEventSound(profile, "Online", "C:\\App"), "C:\\App\\Sounds\\Online.wav");
  SetEventSound(profile, "Online", "");
  EXPECT_EQ(GetEventSound(profile, "Online", "C:\\App"), "");
  SetEventSound(profile, "Message", "D:\\ding.wav");
  EXPECT_EQ(GetEventSound(profile, "Message", "C:\\App"), "D:\\ding.wav");
  // A stored 1 selects the default file, just as having no stored value does.
  SetEventSound(profile, "Message", "1");
  EXPECT_EQ(GetEventSound(profile, "Message", "C:\\App"), "C:\\App\\Sounds\\Message.wav");
}

TEST(NotifierRules, AlertTexts) {
  EXPECT_EQ(FormatOnlineAlert("Bob", 0x12), W("Bob is N/A"));
  // 0xCA >> 3 is 25, whose low three bits are 1, Online; the higher bits do not count.
  EXPECT_EQ(FormatOnlineAlert("Bob", 0xCA), W("Bob is Online"));
  EXPECT_EQ(FormatOnlineAlert("Bob", 0x28), W("Bob is "));  // state 5 has no name
  EXPECT_EQ(FormatMessageAlert("Bob", W("hi").c_str()), W("Message from Bob:\r\nhi"));
  EXPECT_EQ(FormatConfInvAlert("Bob"), W("You are invited for a conference session by Bob"));
  EXPECT_EQ(FormatConfStartAlert("Bob"), W("Conference session with Bob has been started"));
  EXPECT_EQ(FormatVMessageAlert("New User", W("Hello").c_str()), W("New Video Message from New User:\r\nHello"));
  EXPECT_EQ(FormatUnreadVMessagesAlert(3), W("You have 3 unread video message(s)!"));
}

TEST(NotifierRules, MessageAlertStopsAt4351Units) {
  WideString text(10000, WideChar('x'));
  WideString alert = FormatMessageAlert("Bob", text.c_str());
  ASSERT_EQ(alert.size(), 4351u);
  EXPECT_EQ(alert.substr(0, 18), W("Message from Bob:\r"));
  // A cut through a surrogate pair drops its first half.
  const size_t prefix = W("Message from Bob:\r\n").size();
  WideString pairs(prefix, WideChar('y'));
  // The prefix takes 19 units and this filler 4331, so the first half of the pair is unit 4351,
  // the last that fits, and its second half is cut off. Dropping the lone half leaves 4350.
  pairs.resize(4350 - prefix, WideChar('y'));
  pairs += WideChar(0xD83D);
  pairs += WideChar(0xDE00);
  alert = FormatMessageAlert("Bob", pairs.c_str());
  EXPECT_EQ(alert.size(), 4350u);
  EXPECT_EQ(alert.back(), WideChar('y'));
}

}  // namespace
