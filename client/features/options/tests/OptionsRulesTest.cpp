// The options pages' rules without windows: conversions and clamps, the
// checks of typed ports and addresses, the autostart value and the Sounds
// page's selector decisions.
#include "options/OptionsRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Minutes come from whole division of the seconds, so 359 gives 5 just as 300 does, and a partial
// minute is dropped.
TEST(OptionsRulesTest, ConversionsAndClamps) {
  EXPECT_EQ(NADelaySeconds(10), 600);
  EXPECT_EQ(NADelayMinutes(359), 5);
  EXPECT_EQ(NADelayMinutes(300), 5);
  EXPECT_EQ(NADelayMinutes(60), 1);

  // The automatic flag wins over whatever was kept and gives -1. In manual mode a kept -1 becomes
  // 8, while a kept 0 is a real value and is written as it is.
  struct StatusCase {
    bool automatic;
    int kept;
    int written;
  } statusCases[] = {{true, 16, -1}, {true, -1, -1}, {false, -1, 8}, {false, 16, 16}, {false, 0, 0}};
  for (const StatusCase& c : statusCases)
    EXPECT_EQ(ManualStatusToWrite(c.automatic, c.kept), c.written) << c.automatic << " " << c.kept;

  // The same stored number goes through both functions. 3 and 4 are valid placements but give -1
  // as a method; out of range, as with 7 or -1, the placement falls back to 0 and the method to
  // -1.
  struct IndexCase {
    int stored;
    int placement;
    int method;
  } indexCases[] = {{0, 0, 0}, {2, 2, 2}, {3, 3, -1}, {4, 4, -1}, {7, 0, -1}, {-1, 0, -1}};
  for (const IndexCase& c : indexCases) {
    EXPECT_EQ(AlertPlacementIndex(c.stored), c.placement) << c.stored;
    EXPECT_EQ(AccessMethodIndex(c.stored), c.method) << c.stored;
  }

  EXPECT_EQ(ClampToRange(9, 0, kProcessingMax), 3);
  EXPECT_EQ(ClampToRange(-2, 0, kCompressionMax), 0);
  // The clamp comes before the lookup, so a stored number beyond the table cannot index past its
  // end.
  EXPECT_STREQ(kBandwidthNames[ClampToRange(5, 0, kBandwidthMax)], "T1, LAN");
  EXPECT_STREQ(kBandwidthNames[ClampToRange(1, 0, kBandwidthMax)], "28.8, 33.6 KBits Dialup");
}

TEST(OptionsRulesTest, PortTexts) {
  // A leading zero alone is accepted, as in "01972", but "000001" is refused although its value
  // would be 1: it has six characters, one more than the longest port needs.
  struct Case {
    const char* text;
    bool valid;
    unsigned port;
  } cases[] = {
      {"1972", true, 1972}, {"1", true, 1},      {"65535", true, 65535}, {"01972", true, 1972},
      {"0", false, 0},      {"65536", false, 0}, {"70000", false, 0},    {"", false, 0},
      {"abc", false, 0},    {"-1", false, 0},    {"19 72", false, 0},    {"000001", false, 0},
  };
  for (const Case& c : cases) {
    unsigned port = 0;
    EXPECT_EQ(ParsePortText(c.text, port), c.valid) << c.text;
    // The port is compared for accepted texts alone; what a refused text leaves in it is not part
    // of the rule.
    if (c.valid) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(OptionsRulesTest, ExternalAddresses) {
  struct Case {
    const char* text;
    bool dotted;
    uint32_t value;  // network byte order: the first part in the low byte
    bool announceable;
  } cases[] = {
      {"1.2.3.4", true, 0x04030201u, true},
      {"192.168.0.10", true, 0x0A00A8C0u, true},
      {"10.0.0.1", true, 0x0100000Au, true},
      {"0.0.0.0", true, 0, false},
      {"255.255.255.255", true, 0xFFFFFFFFu, false},
      {"abc", false, 0, false},
      {"", false, 0, false},
      {"1.2.3", false, 0, false},
      {"1.2.3.4.5", false, 0, false},
      {"256.1.1.1", false, 0, false},
      {"1..3.4", false, 0, false},
      {"1.2.3.4.", false, 0, false},
      {" 1.2.3.4", false, 0, false},
      {"010.0.0.1", false, 0, false},
      {"0x7f.0.0.1", false, 0, false},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(ParseDottedAddress(c.text, value), c.dotted) << c.text;
    if (c.dotted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(IsAnnounceableAddress(c.text), c.announceable) << c.text;
  }
}

TEST(OptionsRulesTest, AutostartValue) {
  const std::string folder = "C:\\Program Files\\Tarvo";
  EXPECT_EQ(AutostartCommand(folder), "\"C:\\Program Files\\Tarvo\\Lumaro.exe\"");
  // The command is written with quotes, but reading accepts it with or without them and in any
  // letter case. An opening quote without its partner, an added argument or another folder makes
  // it count as not registered.
  struct Case {
    const char* stored;
    bool registered;
  } cases[] = {
      {"\"C:\\Program Files\\Tarvo\\Lumaro.exe\"", true},
      {"C:\\Program Files\\Tarvo\\Lumaro.exe", true},
      {"\"c:\\PROGRAM FILES\\tarvo\\LUMARO.EXE\"", true},
      {"c:\\program files\\tarvo\\lumaro.exe", true},
      {"\"C:\\Program Files\\Tarvo\\Lumaro.exe", false},
      {"\"C:\\Program Files\\Tarvo\\Lumaro.exe\" -x", false},
      {"C:\\Program Files\\Other\\Lumaro.exe", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAutostartCommand(c.stored, folder), c.registered) << c.stored;
}

TEST(OptionsRulesTest, SoundFolderPatternFitsThePathLimit) {
  EXPECT_EQ(SoundFolderPattern("C:\\TARVO\\SOUNDS"), "C:\\TARVO\\SOUNDS\\*.wav");
  // "\*.wav" is 6 characters: the pattern and its terminating zero in 260.
  EXPECT_EQ(SoundFolderPattern(std::string(253, 'a')).size(), 259u);
  // 254 + 6 + 1 makes 261, one over the limit, and the result is an empty string instead of a
  // shortened pattern.
  EXPECT_EQ(SoundFolderPattern(std::string(254, 'a')), "");
}

TEST(OptionsRulesTest, SelectorTextOfAPath) {
  // The folder is cut off for files directly inside it; a file in a subfolder keeps its full path,
  // since the bare name would point to the wrong place.
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\App\\Sounds\\Online.wav", "Online.wav"},
      {"C:\\Other\\Online.wav", "C:\\Other\\Online.wav"},
      {"c:\\app\\sounds\\Online.wav", "c:\\app\\sounds\\Online.wav"},  // the comparison is exact
      {"C:\\App\\Sounds\\Deeper\\Online.wav", "C:\\App\\Sounds\\Deeper\\Online.wav"},
      {"Online.wav", "Online.wav"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundSelectorText(c.path, "C:\\App\\Sounds"), c.shown) << c.path;
}

TEST(OptionsRulesTest, CommittingASoundName) {
  const std::set<std::string> files = {"C:\\App\\Sounds\\Online.wav", "D:\\Mine\\Bell.wav"};
  // The file check is passed in, so a set of two paths stands in for the disk.
  const auto exists = [&](const std::string& path) { return files.count(path) != 0; };
  struct Case {
    const char* text;
    const char* path;
    bool refused;
  } cases[] = {
      {"Online.wav", "C:\\App\\Sounds\\Online.wav", false},
      {"D:\\Mine\\Bell.wav", "D:\\Mine\\Bell.wav", false},
      {"C:\\App\\Sounds\\Online.wav", "C:\\App\\Sounds\\Online.wav", false},
      {"Missing.wav", "", true},
      {"", "", true},
      {"(None)", "", false},
      {"(none)", "", false},
  };
  // An empty path has two meanings that the refused flag tells apart: "(None)" in either case is a
  // valid choice of no sound, while an empty text or a missing file is refused. A bare name is
  // looked up in the sounds folder, a full path as typed.
  for (const Case& c : cases) {
    const SOUND_COMMIT commit = CommitSoundName("C:\\App\\Sounds", c.text, exists);
    EXPECT_EQ(commit.path, c.path) << c.text;
    EXPECT_EQ(commit.refused, c.refused) << c.text;
  }
}

}  // namespace
