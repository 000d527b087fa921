// The options pages' rules without windows: conversions and clamps, the
// checks of typed ports and addresses, and the autostart value.
#include "options/OptionsRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OptionsRulesTest, ConversionsAndClamps) {
  EXPECT_EQ(NADelaySeconds(10), 600);
  EXPECT_EQ(NADelayMinutes(359), 5);
  EXPECT_EQ(NADelayMinutes(300), 5);
  EXPECT_EQ(NADelayMinutes(60), 1);

  struct StatusCase {
    bool automatic;
    int kept;
    int written;
  } statusCases[] = {{true, 16, -1}, {true, -1, -1}, {false, -1, 8}, {false, 16, 16}, {false, 0, 0}};
  for (const StatusCase& c : statusCases)
    EXPECT_EQ(ManualStatusToWrite(c.automatic, c.kept), c.written) << c.automatic << " " << c.kept;

  struct IndexCase {
    int stored;
    int method;
  } indexCases[] = {{0, 0}, {2, 2}, {3, -1}, {7, -1}, {-1, -1}};
  for (const IndexCase& c : indexCases) EXPECT_EQ(AccessMethodIndex(c.stored), c.method) << c.stored;

  EXPECT_EQ(ClampToRange(700, kRetryDelayMin, kRetryDelayMax), 600);
  EXPECT_EQ(ClampToRange(0, kNADelayMin, kNADelayMax), 1);
}

TEST(OptionsRulesTest, PortTexts) {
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
    if (c.valid) EXPECT_EQ(port, c.port) << c.text;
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
    if (c.dotted) EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(IsAnnounceableAddress(c.text), c.announceable) << c.text;
  }
}

TEST(OptionsRulesTest, AutostartValue) {
  const std::string folder = "C:\\Program Files\\Tarvo";
  EXPECT_EQ(AutostartCommand(folder), "\"C:\\Program Files\\Tarvo\\Lumaro.exe\"");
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

}  // namespace
