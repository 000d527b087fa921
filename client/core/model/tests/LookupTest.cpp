// Status names and icons, the country table, version texts and titles.
#include <gtest/gtest.h>

#include "model/Lookup.h"

namespace {

// Compares the model's lookup tables and text formatters with fixed expected values, including
// numbers and country keys that have no entry.
TEST(Lookup, StatusNamesAndIcons) {
  const char* names[] = {"Offline", "Online", "N/A", "Conferencing", "Translating", "", "", ""};
  const int icons[] = {21015, 21014, 21005, 21007, 21009, 21077, 21077, 21077};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_STREQ(GetStatusName(i), names[i]) << i;
    // The state sits in bits 3 to 5, and 0xC2 sets only bits outside them, which must not matter:
    // 3 << 3 | 0xC2 is 0xDA and still gives 21007.
    EXPECT_EQ(GetStatusIconId(i << 3 | 0xC2), icons[i]) << i;
  }
  EXPECT_STREQ(GetStatusName(8), "");
  EXPECT_STREQ(GetStatusName(0xFFFFFFFF), "");
}

TEST(Lookup, CountryTable) {
  EXPECT_EQ(GetCountryCount(), 239);
  // The first letter is the low byte: U is 0x55 and S is 0x53.
  EXPECT_EQ(CountryKey('U', 'S'), 0x5355);
  EXPECT_STREQ(GetCountryName(0x5355), "United States");
  EXPECT_STREQ(GetCountryName(CountryKey('A', 'F')), "Afghanistan");
  EXPECT_STREQ(GetCountryName(CountryKey('Z', 'W')), "Zimbabwe");
  EXPECT_STREQ(GetCountryName(CountryKey('F', 'K')), "Falkland Isl.(Malvinas)");
  EXPECT_STREQ(GetCountryName(CountryKey('H', 'M')), "Heard & McDonald Isl.");
  EXPECT_STREQ(GetCountryName(CountryKey('U', 'K')), "United Kingdom");
  EXPECT_EQ(GetCountryName(CountryKey('X', 'X')), nullptr);
  EXPECT_EQ(GetCountryName(CountryKey('S', 'U') ^ 0xFFFF), nullptr);
  EXPECT_EQ(GetCountryName(0), nullptr);
}

TEST(Lookup, VersionText) {
  EXPECT_EQ(FormatVersionText("Client", 0x00020001, 0x00000000), "Client version: 2.1.0");
  // The second number holds the third version part in its high half and the build in its low half:
  // 0x25 is 37, and build 0 drops the suffix.
  EXPECT_EQ(FormatVersionText("Client", 0x00020001, 0x00000025), "Client version: 2.1.0 (Build 37)");
  EXPECT_EQ(FormatVersionText("X", 0xFFFF0010, 0x00030002), "X version: 65535.16.3 (Build 2)");
}

TEST(Lookup, WindowTitlePutsTheNameFirst) {
  EXPECT_EQ(FormatWindowTitle("History", "Mary"), "Mary - History");
}

}  // namespace
