// The send window's rules: enabled controls by state, the estimate, the
// stored settings' limits, the remembered addresses and the message uid.
#include "videomail/SendRules.h"

#include <gtest/gtest.h>

namespace {

// A state with a recording and a contact chosen, ready to send.
SEND_STATE Ready() {
  // The fields not set here keep the defaults of SEND_STATE. `connected` has to be true among
  // them, or the "ready" row would show no enabled control.
  SEND_STATE s;
  s.nothingRecorded = false;
  s.byContact = true;
  s.contactSelected = true;
  return s;
}

TEST(SendRulesTest, ControlsFollowTheWindowsState) {
  struct Case {
    const char* name;
    // Each row changes a fresh Ready state, so a row shows the effect of its own change and
    // nothing carries over from the row before. The lambdas capture nothing, which lets them
    // convert to this plain function pointer.
    void (*change)(SEND_STATE&);
    // record send preview slider type radios contacts email
    const char* enabled;
  };
  const Case cases[] = {
      {"ready", [](SEND_STATE&) {}, "RSPLTOC-"},
      {"nothing recorded", [](SEND_STATE& s) { s.nothingRecorded = true; }, "R--LTOC-"},
      {"recording", [](SEND_STATE& s) { s.recording = true; }, "R----OC-"},
      {"file still closing", [](SEND_STATE& s) { s.fileClosing = true; }, "R--LTOC-"},
      {"previewing", [](SEND_STATE& s) { s.previewing = true; }, "--P--OC-"},
      {"sending", [](SEND_STATE& s) { s.sending = true; }, "--------"},
      {"forward", [](SEND_STATE& s) { s.forward = true; }, "-S---OC-"},
      {"audio only", [](SEND_STATE& s) { s.audioOnly = true; }, "RSP-TOC-"},
      {"no contact selected", [](SEND_STATE& s) { s.contactSelected = false; }, "R-PLTOC-"},
      {"by e-mail, empty", [](SEND_STATE& s) { s.byContact = false, s.byEmail = true; }, "R-PLTO-E"},
      {"by e-mail", [](SEND_STATE& s) { s.byContact = false, s.byEmail = true, s.emailEntered = true; }, "RSPLTO-E"},
      {"no recipient kind", [](SEND_STATE& s) { s.byContact = false; }, "R-PLTO--"},
      {"disconnected", [](SEND_STATE& s) { s.connected = false; }, "--------"},
  };
  for (const Case& c : cases) {
    SEND_STATE s = Ready();
    c.change(s);
    const SEND_CONTROLS e = SendControls(s);
    // The order of the letters has to match the strings in the table, with '-' in the place of a
    // disabled control.
    const std::string got = {e.record ? 'R' : '-', e.send ? 'S' : '-',     e.preview ? 'P' : '-',
                             e.slider ? 'L' : '-', e.type ? 'T' : '-',     e.radios ? 'O' : '-',
                             e.contacts ? 'C' : '-', e.email ? 'E' : '-'};
    EXPECT_EQ(got, c.enabled) << c.name;
    // Quality goes with the slider and the subject with the radio buttons, so eight letters cover
    // ten controls.
    EXPECT_EQ(e.quality, e.slider) << c.name;
    EXPECT_EQ(e.subject, e.radios) << c.name;
    EXPECT_EQ(e.showProgress, s.connected && s.sending) << c.name;
  }
  SEND_STATE s = Ready();
  // Both flags are set at once to check the two captions together.
  s.recording = s.previewing = true;
  EXPECT_TRUE(SendControls(s).recordShowsStop);
  EXPECT_TRUE(SendControls(s).previewShowsStop);
  // The recording flag is still set here: a lost connection outweighs it.
  s.connected = false;
  EXPECT_FALSE(SendControls(s).recordShowsStop);
}

TEST(SendRulesTest, EstimateByTypeAndSliderAndStoredSettingsClampedToTheirLimits) {
  const int expected[] = {60, 100, 200, 400, 900};
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(EstimatedKbPerMinute(false, p), expected[p]);
    // Audio only has a single rate, whatever the slider's position.
    EXPECT_EQ(EstimatedKbPerMinute(true, p), 15);
  }
  struct Case {
    int value, limit, read;
  };
  // A value outside 0 to the limit becomes the limit on either side, so -1 with a limit of 4 reads
  // as 4 and not as 0.
  const Case cases[] = {{7, 4, 4}, {-1, 4, 4}, {0, 4, 0}, {4, 4, 4}, {3, 2, 2}, {1, 1, 1}, {-5, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(ClampSetting(c.value, c.limit), c.read) << c.value;
}

TEST(SendRulesTest, TheAddressComesFirstWithoutRepeatsOrEmptyEntriesAndAtMostTenAreKept) {
  EXPECT_EQ(RememberAddress("bob@x.test", {"a@x.test", "", "BOB@X.test", "c@x.test"}),
            (std::vector<std::string>{"bob@x.test", "a@x.test", "c@x.test"}));
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("u" + std::to_string(i) + "@x.test");
  const auto kept = RememberAddress("new@x.test", many);
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept[0], "new@x.test");
  // The new address and u0 to u8 make ten, so the oldest three, u9 to u11, fall off the end.
  EXPECT_EQ(kept[9], "u8@x.test");
}

TEST(SendRulesTest, AFreshUidIsDueOnlyAfterARegistration) {
  CMessageUid uid;
  EXPECT_FALSE(uid.TakeFresh());  // a second recording before sending keeps it
  uid.Registered();
  // Taking the fresh uid uses up the registration, so asking again returns false until the next
  // one.
  EXPECT_TRUE(uid.TakeFresh());
  EXPECT_FALSE(uid.TakeFresh());
}

}  // namespace
