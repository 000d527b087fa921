// The options pages as real windows under Wine: what a fresh profile shows,
// the values that are converted, clamped and checked on their way to the
// profile, and the autostart value.
#include "OptionsTestSupport.h"

#include <string>
#include <vector>

#include "model/MasterMessages.h"
#include "options/OptionsIds.h"
#include "options/OptionsPages.h"
#include "options/OptionsRules.h"
#include "session/ClientHelpers.h"

namespace optionstest {
namespace {

using sessiontest::PumpFor;
using sessiontest::PumpUntil;

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Picks a combo box item as the user does: the selection and its notice.
void Choose(CWnd* page, int id, int index) {
  HWND combo = ::GetDlgItem(page->m_hWnd, id);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Selection(CWnd* page, int id) { return static_cast<int>(page->SendDlgItemMessage(id, CB_GETCURSEL)); }

std::string ComboItem(CWnd* page, int id, int index) {
  char text[MAX_PATH] = {};
  page->SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::string> ComboItems(CWnd* page, int id) {
  std::vector<std::string> items;
  const int count = static_cast<int>(page->SendDlgItemMessage(id, CB_GETCOUNT));
  for (int i = 0; i < count; ++i) items.push_back(ComboItem(page, id, i));
  return items;
}

// The autostart value: its text, "<missing>" without one.
std::string RunValue() {
  char data[512] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  if (::RegGetValueA(HKEY_CURRENT_USER, kRunKey, "Tarvo Lumaro", RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
    return "<missing>";
  return type == REG_SZ ? std::string(data) : "<not REG_SZ>";
}

void SetRunValue(const std::string& text) {
  ::RegSetKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tarvo Lumaro", REG_SZ, text.c_str(),
                    static_cast<DWORD>(text.size() + 1));
}

TEST_F(OptionsTest, AFreshProfileShowsTheDefaults) {
  ASSERT_TRUE(Open());
  COptionsSection* page = Selected();
  EXPECT_EQ(ItemText(page, IDC_CONN_HOST), "server.tarvo.invalid");
  EXPECT_EQ(ItemText(page, IDC_CONN_PORT), "1972");
  EXPECT_TRUE(IsChecked(page, IDC_CONN_AUTO_LOGON));
  EXPECT_FALSE(IsChecked(page, IDC_CONN_RECONNECT));
  EXPECT_EQ(ItemText(page, IDC_CONN_RETRY_DELAY), "30");
  for (int id : {IDC_CONN_RETRY_LABEL, IDC_CONN_RETRY_DELAY, IDC_CONN_RETRY_SPIN, IDC_CONN_SECONDS})
    EXPECT_FALSE(IsEnabled(page, id)) << id;

  ASSERT_TRUE(page = Show(IDD_OPTIONS_FIREWALL));
  EXPECT_EQ(ComboItems(page, IDC_FW_METHOD),
            (std::vector<std::string>{"Direct", "Generic NAT", "Generic NAT + Port mappings"}));
  EXPECT_EQ(Selection(page, IDC_FW_METHOD), 0);
  EXPECT_EQ(ItemText(page, IDC_FW_EXTERNAL_IP), "0.0.0.0");
  EXPECT_EQ(ItemText(page, IDC_FW_VIDEO_PORT), "1976");
  EXPECT_EQ(ItemText(page, IDC_FW_AUDIO_PORT), "1977");
  EXPECT_EQ(ItemText(page, IDC_FW_CC_PORT), "1972");
  for (int id : {IDC_FW_EXTERNAL_IP, IDC_FW_VIDEO_PORT, IDC_FW_AUDIO_PORT, IDC_FW_CC_PORT, IDC_FW_RESET})
    EXPECT_FALSE(IsEnabled(page, id)) << id;

  ASSERT_TRUE(page = Show(IDD_OPTIONS_REPLICATED));
  EXPECT_FALSE(IsChecked(page, IDC_RELAY_USE));
  EXPECT_EQ(ItemText(page, IDC_RELAY_HOST), "replicator.tarvo.net");
  for (int id : {IDC_RELAY_HOST, IDC_RELAY_HOST_LABEL, IDC_RELAY_RESET}) EXPECT_FALSE(IsEnabled(page, id)) << id;

  ASSERT_TRUE(page = Show(IDD_OPTIONS_CONTACT_LIST));
  EXPECT_TRUE(IsChecked(page, IDC_CL_HIDE_ON_CLOSE));
  EXPECT_FALSE(IsChecked(page, IDC_CL_HIDE_ON_MINIMIZE));
  EXPECT_TRUE(IsChecked(page, IDC_CL_SHOW_CAPS));
  EXPECT_FALSE(IsChecked(page, IDC_CL_AUTOSTART));
  EXPECT_TRUE(IsChecked(page, IDC_CL_AUTO_UPDATE));

  ASSERT_TRUE(page = Show(IDD_OPTIONS_STATUS));
  EXPECT_TRUE(IsChecked(page, IDC_ST_AUTOMATIC));
  EXPECT_FALSE(IsChecked(page, IDC_ST_MANUAL));
  EXPECT_EQ(ItemText(page, IDC_ST_NA_MINUTES), "5");
  for (int id : {IDC_ST_AUTO_NA, IDC_ST_AUTO_C, IDC_ST_AUTO_T, IDC_ST_FROM_ONLINE}) {
    EXPECT_TRUE(IsChecked(page, id)) << id;
    EXPECT_FALSE(IsEnabled(page, id)) << id;
  }
  EXPECT_FALSE(IsEnabled(page, IDC_ST_NA_MINUTES));
}

TEST_F(OptionsTest, SpinValuesAreTheirPositions) {
  ASSERT_TRUE(Open());
  COptionsSection* connection = Selected();
  Click(connection, IDC_CONN_RECONNECT);
  EXPECT_TRUE(IsEnabled(connection, IDC_CONN_RETRY_DELAY));
  struct Case {
    const char* typed;
    int low, high;
  } cases[] = {{"45", 45, 45}, {"700", kRetryDelayMin, kRetryDelayMax}, {"", kRetryDelayMin, kRetryDelayMax}};
  for (const Case& c : cases) {
    Type(connection, IDC_CONN_RETRY_DELAY, c.typed);
    ClickView(IDC_OPTIONS_APPLY);
    EXPECT_GE(StoredInt("Connect3", "RetryDelay"), c.low) << c.typed;
    EXPECT_LE(StoredInt("Connect3", "RetryDelay"), c.high) << c.typed;
  }
  EXPECT_EQ(StoredInt("Connect3", "Reconnect"), 1);
  // "Reset " puts the server and port back, nothing else.
  Type(connection, IDC_CONN_HOST, "elsewhere.example");
  Type(connection, IDC_CONN_PORT, "2000");
  Click(connection, IDC_CONN_RESET);
  EXPECT_EQ(ItemText(connection, IDC_CONN_HOST), "server.tarvo.invalid");
  EXPECT_EQ(ItemText(connection, IDC_CONN_PORT), "1972");
  EXPECT_TRUE(IsChecked(connection, IDC_CONN_RECONNECT));
}

TEST_F(OptionsTest, StoredValuesAreConvertedAndClamped) {
  StoreInt("ContactList", "NADelay", 359);
  StoreInt("Firewall", "AccessMethod", 3);
  ASSERT_TRUE(Open());
  COptionsSection* page = Show(IDD_OPTIONS_STATUS);
  ASSERT_TRUE(page);
  EXPECT_EQ(ItemText(page, IDC_ST_NA_MINUTES), "5");
  ASSERT_TRUE(page = Show(IDD_OPTIONS_FIREWALL));
  EXPECT_EQ(Selection(page, IDC_FW_METHOD), -1);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredInt("ContactList", "NADelay"), 300);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), -1);
}

TEST_F(OptionsTest, ManualStatusAndNADelay) {
  struct Case {
    int stored;
    int button;
    const char* minutes;
    int written;
    int delay;
  } cases[] = {
      {-1, IDC_ST_MANUAL, "10", 8, 600},
      {16, IDC_ST_MANUAL, "1", 16, 60},
      {16, IDC_ST_AUTOMATIC, nullptr, -1, 60},  // the minutes shown are written back
  };
  for (const Case& c : cases) {
    StoreInt("ContactList", "LastStatus", c.stored);
    ASSERT_TRUE(Open(IDD_OPTIONS_STATUS));
    COptionsSection* page = Selected();
    EXPECT_EQ(IsChecked(page, IDC_ST_MANUAL), c.stored != -1);
    Click(page, c.button);
    EXPECT_EQ(IsEnabled(page, IDC_ST_NA_MINUTES), c.button == IDC_ST_MANUAL);
    if (c.minutes) Type(page, IDC_ST_NA_MINUTES, c.minutes);
    ClickView(IDC_OPTIONS_OK);
    ASSERT_TRUE(PumpUntil([&] { return !IsOpen(); }));
    EXPECT_EQ(StoredInt("ContactList", "LastStatus"), c.written) << c.stored;
    EXPECT_EQ(StoredInt("ContactList", "NADelay"), c.delay) << c.stored;
  }
}

TEST_F(OptionsTest, PortsAndTheExternalAddressAreChecked) {
  ASSERT_TRUE(Open());
  COptionsSection* connection = Selected();
  COptionsSection* firewall = Show(IDD_OPTIONS_FIREWALL);
  ASSERT_TRUE(firewall);
  Choose(firewall, IDC_FW_METHOD, kAccessMethodPortMappings);
  EXPECT_TRUE(IsEnabled(firewall, IDC_FW_EXTERNAL_IP));
  Type(firewall, IDC_FW_EXTERNAL_IP, "1.2.3.4");

  struct Case {
    COptionsSection* page;
    int id;
    const char* text;
    const char* message;  // the start of the refusal
  } cases[] = {
      {connection, IDC_CONN_PORT, "70000", "The port must be a number from 1 to 65535."},
      {connection, IDC_CONN_PORT, "0", "The port must be a number from 1 to 65535."},
      {firewall, IDC_FW_EXTERNAL_IP, "abc", "The external firewall IP must be an IP address"},
      {firewall, IDC_FW_EXTERNAL_IP, "0.0.0.0", "The external firewall IP must be an IP address"},
      {firewall, IDC_FW_EXTERNAL_IP, "255.255.255.255", "The external firewall IP must be an IP address"},
      {firewall, IDC_FW_VIDEO_PORT, "70000", "The port must be a number from 1 to 65535."},
      {firewall, IDC_FW_AUDIO_PORT, "x", "The port must be a number from 1 to 65535."},
      {firewall, IDC_FW_CC_PORT, "", "The port must be a number from 1 to 65535."},
  };
  for (const Case& c : cases) {
    const std::string before = ItemText(c.page, c.id);
    Type(c.page, c.id, c.text);
    answerer.asked.clear();
    ClickView(IDC_OPTIONS_APPLY);
    ASSERT_EQ(answerer.asked.size(), 1u) << c.text;
    EXPECT_EQ(answerer.asked[0].text.rfind(c.message, 0), 0u) << answerer.asked[0].text;
    EXPECT_EQ(Selected(), c.page) << c.text;
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(c.page->m_hWnd, c.id)) << c.text;
    Type(c.page, c.id, before.c_str());
  }
  EXPECT_EQ(SettingsChangedCount(), 0);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), kMissing);

  Type(firewall, IDC_FW_VIDEO_PORT, "5000");
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(SettingsChangedCount(), 1);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), 2);
  EXPECT_EQ(static_cast<uint32_t>(StoredInt("Firewall", "ExternalIP")), 0x04030201u);  // network byte order
  EXPECT_EQ(StoredInt("Firewall", "VideoInPort"), 5000);
  EXPECT_EQ(StoredInt("Firewall", "AudioInPort"), 1977);
  EXPECT_EQ(StoredInt("Firewall", "CCPort"), 1972);
}

TEST_F(OptionsTest, StoredAddressesShowAsTheyAre) {
  // An address stored as the system's "no address" shows as such, and is
  // written back unchanged while port mappings are off.
  StoreInt("Firewall", "ExternalIP", -1);
  StoreInt("Firewall", "VideoInPort", 70000);
  ASSERT_TRUE(Open(IDD_OPTIONS_FIREWALL));
  COptionsSection* firewall = Selected();
  EXPECT_EQ(ItemText(firewall, IDC_FW_EXTERNAL_IP), "255.255.255.255");
  EXPECT_EQ(ItemText(firewall, IDC_FW_VIDEO_PORT), "70000");
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_TRUE(answerer.asked.empty());
  EXPECT_EQ(StoredInt("Firewall", "ExternalIP"), -1);
  EXPECT_EQ(StoredInt("Firewall", "VideoInPort"), 70000);
  // With port mappings chosen they must be corrected first.
  Choose(firewall, IDC_FW_METHOD, kAccessMethodPortMappings);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(answerer.asked.size(), 1u);
  Click(firewall, IDC_FW_RESET);
  EXPECT_EQ(ItemText(firewall, IDC_FW_VIDEO_PORT), "1976");
  EXPECT_EQ(ItemText(firewall, IDC_FW_EXTERNAL_IP), "255.255.255.255");
}

TEST_F(OptionsTest, TheAutostartValueIsQuoted) {
  const std::string quoted = "\"" + GetExeFolder() + "\\Lumaro.exe\"";
  ASSERT_TRUE(Open(IDD_OPTIONS_CONTACT_LIST));
  COptionsSection* page = Selected();
  EXPECT_FALSE(IsChecked(page, IDC_CL_AUTOSTART));
  Click(page, IDC_CL_AUTOSTART);
  EXPECT_EQ(RunValue(), "<missing>");  // nothing before Apply
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(RunValue(), quoted);
  Click(page, IDC_CL_AUTOSTART);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(RunValue(), "<missing>");
  ::DestroyWindow(frameWindow);

  struct Case {
    std::string stored;
    bool registered;
  } cases[] = {
      {quoted, true},
      {GetExeFolder() + "\\LUMARO.EXE", true},
      {"\"C:\\Elsewhere\\Lumaro.exe\"", false},
  };
  for (const Case& c : cases) {
    SetRunValue(c.stored);
    ASSERT_TRUE(Open(IDD_OPTIONS_CONTACT_LIST));
    EXPECT_EQ(IsChecked(Selected(), IDC_CL_AUTOSTART), c.registered) << c.stored;
    ::DestroyWindow(frameWindow);
  }
}

}  // namespace
}  // namespace optionstest
