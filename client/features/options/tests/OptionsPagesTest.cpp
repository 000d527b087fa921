// The options pages as real windows under Wine: what a fresh profile shows,
// the values that are converted, clamped and checked on their way to the
// profile, the autostart value, the Sounds page's commits, listing and play,
// the Ignore List page's removal and the tuning wizard's start.
#include "OptionsTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/ClientServices.h"
#include "model/MasterMessages.h"
#include "options/OptionsIds.h"
#include "options/OptionsPages.h"
#include "options/OptionsRules.h"
#include "session/ClientHelpers.h"

namespace optionstest {
namespace {

using sessiontest::PumpFor;
using sessiontest::PumpUntil;

// Opens the options window, works its controls by window messages and compares the controls, the
// stored profile values and the recorded message boxes with what is expected. The helpers up to
// SetRunValue stand in for the user's hand and eye; the tests follow, mostly as open, change,
// apply, read back. SoundsTest adds sound files on disk and IgnoreListTest an ignore list, while
// CRecordingStarter takes the place of starting a process. A test's steps share one window and one
// profile, so their order matters.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Picks a combo box item as the user does: the selection and its notice.
void Choose(CWnd* page, int id, int index) {
  // CB_SETCURSEL raises no CBN_SELCHANGE by itself, so without the second message the page's
  // handler would not run.
  HWND combo = ::GetDlgItem(page->m_hWnd, id);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// -1 (CB_ERR) when nothing is selected.
int Selection(CWnd* page, int id) { return static_cast<int>(page->SendDlgItemMessage(id, CB_GETCURSEL)); }

std::string ComboItem(CWnd* page, int id, int index) {
  // CB_GETLBTEXT takes no buffer size, so items must be shorter than MAX_PATH. The zeroed buffer
  // makes a bad index come back as an empty string.
  char text[MAX_PATH] = {};
  page->SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::string> ComboItems(CWnd* page, int id) {
  std::vector<std::string> items;
  // An id without a combo box gives 0 or a negative count, and so an empty list.
  const int count = static_cast<int>(page->SendDlgItemMessage(id, CB_GETCOUNT));
  for (int i = 0; i < count; ++i) items.push_back(ComboItem(page, id, i));
  return items;
}

// Focuses and selects a list row as a click does.
void PickRow(CWnd* page, int id, int row) {
  // The list answers the state change with LVN_ITEMCHANGED, which is what the Sounds page acts on.
  // Picking a row that already has both states changes nothing and so sends no notice.
  HWND list = ::GetDlgItem(page->m_hWnd, id);
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetRowChecked(CWnd* page, int id, int row, bool on) {
  LVITEMA item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  // A list with check boxes keeps the check as a state image: 2 is ticked, 1 is not. The macro
  // shifts the index by 12 bits, so ticked is 0x2000.
  item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  ::SendDlgItemMessageA(page->m_hWnd, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool RowChecked(CWnd* page, int id, int row) {
  // Undoes the shift of SetRowChecked: 0x2000 >> 12 is 2, a ticked row.
  return ((::SendDlgItemMessageA(page->m_hWnd, id, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >>
           12) == 2);
}

// Gives 0 for a Sounds row with the marker and I_IMAGENONE for one without.
int RowImage(CWnd* page, int id, int row) {
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  ::SendDlgItemMessageA(page->m_hWnd, id, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

std::string RowText(CWnd* page, int id, int row, int column) {
  // Longer texts are cut at 255 characters, so expected texts must stay below that.
  char text[256] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendDlgItemMessageA(page->m_hWnd, id, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int RowCount(CWnd* page, int id) { return static_cast<int>(page->SendDlgItemMessage(id, LVM_GETITEMCOUNT)); }

BOOL CALLBACK FindShownDialog(HWND window, LPARAM found) {
  char name[16] = {};
  ::GetClassNameA(window, name, sizeof name);
  // "#32770" is the system's class for dialog boxes. TRUE lets the enumeration go on; a dialog not
  // yet visible is passed over and met again at a later timer tick.
  if (std::string(name) != "#32770" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  // FALSE ends the enumeration at the first match.
  return FALSE;
}

void CALLBACK CancelShownDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&dialog));
  // No dialog yet: the timer stays alive and tries again 50 ms later.
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Cancels the next dialog box of this thread once it shows (from a thread
// timer, which runs inside the dialog's modal loop).
void CancelNextDialog() { ::SetTimer(nullptr, 0, 50, CancelShownDialog); }

// The autostart value: its text, "<missing>" without one.
std::string RunValue() {
  // Every failure reads as "<missing>", which includes a value that does not fit these 512 bytes.
  char data[512] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  // RRF_RT_ANY accepts any type, so a value of the wrong type is told apart from a missing one.
  // RegGetValue also makes sure that a string ends with a null.
  if (::RegGetValueA(HKEY_CURRENT_USER, kRunKey, "Tarvo Lumaro", RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
    return "<missing>";
  return type == REG_SZ ? std::string(data) : "<not REG_SZ>";
}

// The size passed on counts the terminating null, as REG_SZ data requires.
void SetRunValue(const std::string& text) {
  ::RegSetKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tarvo Lumaro", REG_SZ, text.c_str(),
                    static_cast<DWORD>(text.size() + 1));
}

// Walks through the pages in one window with nothing stored, so each value seen is a default.
// Changing a default in a page means changing it here.
TEST_F(OptionsTest, AFreshProfileShowsTheDefaults) {
  ASSERT_TRUE(Open());
  COptionsSection* page = Selected();
  EXPECT_EQ(ItemText(page, IDC_CONN_HOST), "server.tarvo.invalid");
  EXPECT_EQ(ItemText(page, IDC_CONN_PORT), "1972");
  EXPECT_TRUE(IsChecked(page, IDC_CONN_AUTO_LOGON));
  EXPECT_FALSE(IsChecked(page, IDC_CONN_RECONNECT));
  EXPECT_EQ(ItemText(page, IDC_CONN_RETRY_DELAY), "30");
  // The retry controls depend on the reconnect box, which is off by default.
  for (int id : {IDC_CONN_RETRY_LABEL, IDC_CONN_RETRY_DELAY, IDC_CONN_RETRY_SPIN, IDC_CONN_SECONDS})
    EXPECT_FALSE(IsEnabled(page, id)) << id;

  // Assigns and checks in one step: a page that cannot be shown ends the test before the null
  // pointer is used.
  ASSERT_TRUE(page = Show(IDD_OPTIONS_FIREWALL));
  EXPECT_EQ(ComboItems(page, IDC_FW_METHOD),
            (std::vector<std::string>{"Direct", "Generic NAT", "Generic NAT + Port mappings"}));
  EXPECT_EQ(Selection(page, IDC_FW_METHOD), 0);
  EXPECT_EQ(ItemText(page, IDC_FW_EXTERNAL_IP), "0.0.0.0");
  EXPECT_EQ(ItemText(page, IDC_FW_VIDEO_PORT), "1976");
  EXPECT_EQ(ItemText(page, IDC_FW_AUDIO_PORT), "1977");
  EXPECT_EQ(ItemText(page, IDC_FW_CC_PORT), "1972");
  // With "Direct" selected none of the port mapping fields can be edited.
  for (int id : {IDC_FW_EXTERNAL_IP, IDC_FW_VIDEO_PORT, IDC_FW_AUDIO_PORT, IDC_FW_CC_PORT, IDC_FW_RESET})
    EXPECT_FALSE(IsEnabled(page, id)) << id;

  ASSERT_TRUE(page = Show(IDD_OPTIONS_REPLICATED));
  EXPECT_FALSE(IsChecked(page, IDC_RELAY_USE));
  EXPECT_EQ(ItemText(page, IDC_RELAY_HOST), "replicator.tarvo.invalid");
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
  // While the status is automatic these boxes keep their ticks but cannot be changed.
  for (int id : {IDC_ST_AUTO_NA, IDC_ST_AUTO_C, IDC_ST_AUTO_T, IDC_ST_FROM_ONLINE}) {
    EXPECT_TRUE(IsChecked(page, id)) << id;
    EXPECT_FALSE(IsEnabled(page, id)) << id;
  }
  EXPECT_FALSE(IsEnabled(page, IDC_ST_NA_MINUTES));

  ASSERT_TRUE(page = Show(IDD_OPTIONS_NOTIFY));
  for (int id : {IDC_NT_SOUND_ENABLE, IDC_NT_SOUND_NA, IDC_NT_ALERT_ENABLE, IDC_NT_ALERT_NA, IDC_NT_IWANT_ENABLE}) {
    EXPECT_TRUE(IsChecked(page, id)) << id;
    EXPECT_TRUE(IsEnabled(page, id)) << id;
  }

  ASSERT_TRUE(page = Show(IDD_OPTIONS_ALERTS));
  EXPECT_EQ(Selection(page, IDC_AL_PLACE), 0);
  EXPECT_EQ(ComboItem(page, IDC_AL_PLACE, 1), "rigth-bottom display corner");
  EXPECT_EQ(ItemText(page, IDC_AL_DELAY), "10");
  ASSERT_EQ(RowCount(page, IDC_AL_EVENTS), 6);
  for (int row = 0; row < 6; ++row) EXPECT_TRUE(RowChecked(page, IDC_AL_EVENTS, row)) << row;
  // The trailing space belongs to the expected text.
  EXPECT_EQ(RowText(page, IDC_AL_EVENTS, 4, 0), "Failed to connect to TarvoConnection Server. Please try again. ");

  ASSERT_TRUE(page = Show(IDD_OPTIONS_VIDEO));
  EXPECT_EQ(page->SendDlgItemMessage(IDC_VID_COMPRESSION, TBM_GETPOS), 1);
  EXPECT_EQ(page->SendDlgItemMessage(IDC_VID_PROCESSING, TBM_GETPOS), 1);
  // Both sliders hold a position, but only the compression one is visible.
  // StoredValuesAreConvertedAndClamped relies on the hidden one being saved as well.
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, IDC_VID_COMPRESSION)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, IDC_VID_PROCESSING)));

  ASSERT_TRUE(page = Show(IDD_OPTIONS_CONFERENCE));
  EXPECT_EQ(ComboItems(page, IDC_CONF_BANDWIDTH),
            (std::vector<std::string>{"9.6 KBits Wireless", "28.8, 33.6 KBits Dialup", "56.6 KBits Dialup",
                                      "ISDN, Cable, DSL", "T1, LAN"}));
  // Index 1 is "28.8, 33.6 KBits Dialup".
  EXPECT_EQ(Selection(page, IDC_CONF_BANDWIDTH), 1);

  ASSERT_TRUE(page = Show(IDD_OPTIONS_FILE_TRANSFER));
  EXPECT_EQ(ItemText(page, IDC_OPT_FT_FOLDER), "C:");
  EXPECT_FALSE(IsChecked(page, IDC_FT_OVERWRITE));
  EXPECT_FALSE(IsChecked(page, IDC_FT_MINIMIZE));
  // The folder edit has its browse button beside it.
  EXPECT_NE(::FindWindowExA(page->m_hWnd, nullptr, "Button", "..."), nullptr);
}

// Checks that the retry delay is stored within its limits whatever was typed, and that Reset
// touches just the host and the port.
TEST_F(OptionsTest, SpinValuesAreTheirPositions) {
  ASSERT_TRUE(Open());
  COptionsSection* connection = Selected();
  Click(connection, IDC_CONN_RECONNECT);
  EXPECT_TRUE(IsEnabled(connection, IDC_CONN_RETRY_DELAY));
  struct Case {
    const char* typed;
    // The range accepted for the stored value. For "45" both ends are equal, so it must be exact;
    // for "700" and an empty text any value within the limits will do.
    int low, high;
  } cases[] = {{"45", 45, 45}, {"700", kRetryDelayMin, kRetryDelayMax}, {"", kRetryDelayMin, kRetryDelayMax}};
  for (const Case& c : cases) {
    Type(connection, IDC_CONN_RETRY_DELAY, c.typed);
    // Apply leaves the window open, so the next case types into the same page.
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
  // Reconnect was ticked above and is off by default, so this shows that Reset left it alone.
  EXPECT_TRUE(IsChecked(connection, IDC_CONN_RECONNECT));
}

// Stores values outside what the pages can show, then checks both what appears and what Apply
// writes back. The pages involved are all shown before Apply.
TEST_F(OptionsTest, StoredValuesAreConvertedAndClamped) {
  // Seconds: 359 / 60 gives 5 whole minutes, which go back as 5 * 60 = 300.
  StoreInt("ContactList", "NADelay", 359);
  // An unknown place falls back to the first one, unlike the slider and the bandwidth below, which
  // go to their last value.
  StoreInt("AlertWnd", "Place", 7);
  StoreInt("VideoOptions", "Processing", 9);
  // The list has five entries, 0 to 4, so 5 shows the last one and is stored as 4.
  StoreInt("VideoOptions", "Bandwidth", 5);
  // The method list ends at 2. Instead of being clamped, 3 leaves the combo box without a
  // selection, and its -1 is what gets stored.
  StoreInt("Firewall", "AccessMethod", 3);
  ASSERT_TRUE(Open());
  COptionsSection* page = Show(IDD_OPTIONS_STATUS);
  ASSERT_TRUE(page);
  EXPECT_EQ(ItemText(page, IDC_ST_NA_MINUTES), "5");
  ASSERT_TRUE(page = Show(IDD_OPTIONS_ALERTS));
  EXPECT_EQ(Selection(page, IDC_AL_PLACE), 0);
  ASSERT_TRUE(page = Show(IDD_OPTIONS_VIDEO));
  EXPECT_EQ(page->SendDlgItemMessage(IDC_VID_PROCESSING, TBM_GETPOS), 3);
  ASSERT_TRUE(page = Show(IDD_OPTIONS_CONFERENCE));
  EXPECT_EQ(ItemText(page, IDC_CONF_BANDWIDTH), "T1, LAN");
  ASSERT_TRUE(page = Show(IDD_OPTIONS_FIREWALL));
  EXPECT_EQ(Selection(page, IDC_FW_METHOD), -1);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredInt("ContactList", "NADelay"), 300);
  EXPECT_EQ(StoredInt("AlertWnd", "Place"), 0);
  EXPECT_EQ(StoredInt("VideoOptions", "Processing"), 3);  // the hidden slider is written
  // Never stored by this test, so this is the slider's default being written.
  EXPECT_EQ(StoredInt("VideoOptions", "CompressionQuality"), 1);
  EXPECT_EQ(StoredInt("VideoOptions", "Bandwidth"), 4);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), -1);
}

// Follows the status mode and the idle minutes through OK. The minutes are stored as seconds.
TEST_F(OptionsTest, ManualStatusAndNADelay) {
  struct Case {
    // LastStatus before the window opens; -1 stands for automatic, any other value here for
    // manual.
    int stored;
    int button;
    // Null leaves the minutes as loaded.
    const char* minutes;
    // Going from automatic to manual stores 8, a manual status already stored stays 16, and
    // automatic stores -1.
    int written;
    int delay;
  } cases[] = {
      {-1, IDC_ST_MANUAL, "10", 8, 600},
      {16, IDC_ST_MANUAL, "1", 16, 60},
      {16, IDC_ST_AUTOMATIC, nullptr, -1, 60},  // the minutes shown are written back
  };
  // The cases build on each other: the third expects 60 because the second stored it and nothing
  // is typed over it.
  for (const Case& c : cases) {
    StoreInt("ContactList", "LastStatus", c.stored);
    ASSERT_TRUE(Open(IDD_OPTIONS_STATUS));
    COptionsSection* page = Selected();
    EXPECT_EQ(IsChecked(page, IDC_ST_MANUAL), c.stored != -1);
    Click(page, c.button);
    // The minutes can be edited in manual mode only.
    EXPECT_EQ(IsEnabled(page, IDC_ST_NA_MINUTES), c.button == IDC_ST_MANUAL);
    if (c.minutes) Type(page, IDC_ST_NA_MINUTES, c.minutes);
    ClickView(IDC_OPTIONS_OK);
    // OK closes the window, and that has to be finished before the next round opens another.
    ASSERT_TRUE(PumpUntil([&] { return !IsOpen(); }));
    EXPECT_EQ(StoredInt("ContactList", "LastStatus"), c.written) << c.stored;
    EXPECT_EQ(StoredInt("ContactList", "NADelay"), c.delay) << c.stored;
  }
}

// Each wrong value must be refused with one message, on its own page and with the focus in its own
// field, and nothing may be stored until all values are right.
TEST_F(OptionsTest, PortsAndTheExternalAddressAreChecked) {
  ASSERT_TRUE(Open());
  COptionsSection* connection = Selected();
  COptionsSection* firewall = Show(IDD_OPTIONS_FIREWALL);
  ASSERT_TRUE(firewall);
  // The addresses and ports are only checked under this method; StoredAddressesShowAsTheyAre
  // covers the other side.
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
    // Kept so that the field can be put right again after the refusal.
    const std::string before = ItemText(c.page, c.id);
    Type(c.page, c.id, c.text);
    answerer.asked.clear();
    ClickView(IDC_OPTIONS_APPLY);
    ASSERT_EQ(answerer.asked.size(), 1u) << c.text;
    // rfind from position 0 matches only at the start, so the rest of the message is left open.
    EXPECT_EQ(answerer.asked[0].text.rfind(c.message, 0), 0u) << answerer.asked[0].text;
    // The firewall page was shown last, so for the connection cases the window must have switched
    // pages by itself.
    EXPECT_EQ(Selected(), c.page) << c.text;
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(c.page->m_hWnd, c.id)) << c.text;
    // Without this the next case would be refused for the previous one's value.
    Type(c.page, c.id, before.c_str());
  }
  // Eight refusals, and not one change was announced.
  EXPECT_EQ(SettingsChangedCount(), 0);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), kMissing);

  Type(firewall, IDC_FW_VIDEO_PORT, "5000");
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(SettingsChangedCount(), 1);
  EXPECT_EQ(StoredInt("Firewall", "AccessMethod"), 2);
  EXPECT_EQ(static_cast<uint32_t>(StoredInt("Firewall", "ExternalIP")), 0x04030201u);  // network byte order
  EXPECT_EQ(StoredInt("Firewall", "VideoInPort"), 5000);
  // Fields that were not touched are stored with their defaults.
  EXPECT_EQ(StoredInt("Firewall", "AudioInPort"), 1977);
  EXPECT_EQ(StoredInt("Firewall", "CCPort"), 1972);
}

// Odd stored values must survive an Apply as long as port mappings are off, and must be refused
// once they are on.
TEST_F(OptionsTest, StoredAddressesShowAsTheyAre) {
  // An address stored as the system's "no address" shows as such, and is
  // written back unchanged while port mappings are off.
  StoreInt("Firewall", "ExternalIP", -1);
  // Beyond the highest port, 65535, yet shown as it is.
  StoreInt("Firewall", "VideoInPort", 70000);
  ASSERT_TRUE(Open(IDD_OPTIONS_FIREWALL));
  COptionsSection* firewall = Selected();
  EXPECT_EQ(ItemText(firewall, IDC_FW_EXTERNAL_IP), "255.255.255.255");
  EXPECT_EQ(ItemText(firewall, IDC_FW_VIDEO_PORT), "70000");
  ClickView(IDC_OPTIONS_APPLY);
  // The access method is still the default "Direct", so neither value is checked.
  EXPECT_TRUE(answerer.asked.empty());
  EXPECT_EQ(StoredInt("Firewall", "ExternalIP"), -1);
  EXPECT_EQ(StoredInt("Firewall", "VideoInPort"), 70000);
  // With port mappings chosen they must be corrected first.
  Choose(firewall, IDC_FW_METHOD, kAccessMethodPortMappings);
  ClickView(IDC_OPTIONS_APPLY);
  // One message although both the address and the port are wrong: checking stops at the first
  // refusal.
  EXPECT_EQ(answerer.asked.size(), 1u);
  Click(firewall, IDC_FW_RESET);
  EXPECT_EQ(ItemText(firewall, IDC_FW_VIDEO_PORT), "1976");
  // Reset restores the ports but leaves the address as it was.
  EXPECT_EQ(ItemText(firewall, IDC_FW_EXTERNAL_IP), "255.255.255.255");
}

// First the writing of the autostart value, then the reading of values in several forms.
TEST_F(OptionsTest, TheAutostartValueIsQuoted) {
  // The quotes keep a folder with spaces from being split when Windows runs the command.
  const std::string quoted = "\"" + GetExeFolder() + "\\Lumaro.exe\"";
  ASSERT_TRUE(Open(IDD_OPTIONS_CONTACT_LIST));
  COptionsSection* page = Selected();
  EXPECT_FALSE(IsChecked(page, IDC_CL_AUTOSTART));
  Click(page, IDC_CL_AUTOSTART);
  EXPECT_EQ(RunValue(), "<missing>");  // nothing before Apply
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(RunValue(), quoted);
  // The second click clears the box again, and Apply must then delete the value, not empty it.
  Click(page, IDC_CL_AUTOSTART);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(RunValue(), "<missing>");
  ::DestroyWindow(frameWindow);

  // The same program counts as registered with or without quotes and in any letter case; the same
  // file name in another folder does not.
  struct Case {
    std::string stored;
    bool registered;
  } cases[] = {
      {quoted, true},
      {GetExeFolder() + "\\LUMARO.EXE", true},
      {"\"C:\\Elsewhere\\Lumaro.exe\"", false},
  };
  for (const Case& c : cases) {
    // Set before Open, since the page reads the value when it loads.
    SetRunValue(c.stored);
    ASSERT_TRUE(Open(IDD_OPTIONS_CONTACT_LIST));
    EXPECT_EQ(IsChecked(Selected(), IDC_CL_AUTOSTART), c.registered) << c.stored;
    ::DestroyWindow(frameWindow);
  }
}

// Checks that the sound and alert switches work independently, and that one unticked event row
// reaches its own key only.
TEST_F(OptionsTest, NotificationAndAlertSwitches) {
  ASSERT_TRUE(Open(IDD_OPTIONS_NOTIFY));
  COptionsSection* notify = Selected();
  // Ticked by default, so this click turns sounds off and disables the box that depends on it.
  Click(notify, IDC_NT_SOUND_ENABLE);
  EXPECT_FALSE(IsEnabled(notify, IDC_NT_SOUND_NA));
  EXPECT_TRUE(IsEnabled(notify, IDC_NT_ALERT_NA));
  // Also ticked by default: the click clears it, and the key is expected to be 0 below. The box
  // left ticked gives 1.
  Click(notify, IDC_NT_ALERT_NA);
  COptionsSection* alerts = Show(IDD_OPTIONS_ALERTS);
  ASSERT_TRUE(alerts);
  // Row 2 is stored under "ConfInv", the third of the keys below.
  SetRowChecked(alerts, IDC_AL_EVENTS, 2, false);
  Choose(alerts, IDC_AL_PLACE, 3);
  Type(alerts, IDC_AL_DELAY, "25");
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredInt("Sound", "Enable"), 0);
  EXPECT_EQ(StoredInt("Sound", "NADisable"), 1);  // written though disabled
  EXPECT_EQ(StoredInt("AlertWnd", "Enable"), 1);
  EXPECT_EQ(StoredInt("AlertWnd", "NADisable"), 0);
  EXPECT_EQ(StoredInt("IWantTo", "Enable"), 1);
  EXPECT_EQ(StoredInt("AlertWnd", "Place"), 3);
  EXPECT_EQ(StoredInt("AlertWnd", "Delay"), 25);
  const char* const keys[] = {"Online", "Message", "ConfInv", "ConfStart", "Error", "VMessage"};
  // The keys are in row order, so the index ties each key to its row.
  for (int row = 0; row < 6; ++row) EXPECT_EQ(StoredInt("AlertWnd", keys[row]), row == 2 ? 0 : 1) << keys[row];
}

TEST_F(OptionsTest, FileTransferStoresTheFolderAsTyped) {
  ASSERT_TRUE(Open(IDD_OPTIONS_FILE_TRANSFER));
  COptionsSection* page = Selected();
  // An emptied folder must be stored empty and not be replaced by the default "C:".
  Type(page, IDC_OPT_FT_FOLDER, "");
  Click(page, IDC_FT_MINIMIZE);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredText("FileTransfer", "FileTransferPath"), "");
  EXPECT_EQ(StoredInt("FileTransfer", "Minimize"), 1);
  EXPECT_EQ(StoredInt("FileTransfer", "Overwrite"), 0);
}

// The Sounds page over a program folder with the six default sound files and
// one sound file elsewhere.
class SoundsTest : public OptionsTest {
 protected:
  // The base set-up comes first, as the files go into its folder.
  void SetUp() override {
    OptionsTest::SetUp();
    // The file names equal the profile keys, which the tests use to build the expected default
    // paths.
    for (const char* key : {"Online", "Message", "ConfInv", "ConfStart", "Error", "VMessage"})
      sessiontest::WriteFileBytes(folder / "Sounds" / (std::string(key) + ".wav"), "RIFF");
    sessiontest::WriteFileBytes(folder / "Other" / "Bell.wav", "RIFF");
    // Must not appear in the selector, which lists sound files only.
    sessiontest::WriteFileBytes(folder / "Sounds" / "notes.txt", "not a sound");
  }
  std::string SoundsFolder() const { return folder.Path() + "\\Sounds"; }
  std::string Bell() const { return folder.Path() + "\\Other\\Bell.wav"; }
  // Null when the window does not open. The cast holds because the page asked for is the Sounds
  // page.
  COptionsSoundSection* OpenSounds() {
    return Open(IDD_OPTIONS_SOUNDS) ? static_cast<COptionsSoundSection*>(Selected()) : nullptr;
  }
};

// Checks the listing and the markers, then that an Apply without any edit stores the defaults as
// full paths.
TEST_F(SoundsTest, AFreshProfileListsTheFolderAndStoresFullDefaultPaths) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  std::vector<std::string> listed = ComboItems(page, IDC_SND_SELECTOR);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], "(None)");
  // "(None)" is checked apart, so the rest can be compared as a plain sorted list.
  listed.erase(listed.begin());
  // Lower case on both sides, so the test does not depend on how the listing spells the file
  // names.
  for (std::string& name : listed)
    for (char& c : name) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(listed, (std::vector<std::string>{"confinv.wav", "confstart.wav", "error.wav", "message.wav", "online.wav",
                                              "vmessage.wav"}));
  ASSERT_EQ(RowCount(page, IDC_SND_EVENTS), 6);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(RowImage(page, IDC_SND_EVENTS, row), 0) << row;
  // Row 0 is current after loading, and a file inside the listed folder shows by its name alone.
  EXPECT_EQ(ItemText(page, IDC_SND_SELECTOR), "Online.wav");

  ClickView(IDC_OPTIONS_APPLY);
  for (const char* key : {"Online", "Message", "ConfInv", "ConfStart", "Error", "VMessage"})
    EXPECT_EQ(StoredText("Sound", key), SoundsFolder() + "\\" + key + ".wav") << key;
  EXPECT_TRUE(answerer.asked.empty());
}

// Runs typed names through CommitSelection directly, then through a row change and a choice from
// the list.
TEST_F(SoundsTest, CommittingNames) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  PickRow(page, IDC_SND_EVENTS, 1);  // "Incoming Instant Message"
  EXPECT_EQ(ItemText(page, IDC_SND_SELECTOR), "Message.wav");
  // What is typed, whether messages are wanted, the path the row must get, and whether the name is
  // refused. An empty text is refused like a missing file, while "(None)" in any case is a valid
  // choice of no sound.
  struct Case {
    std::string typed;
    bool messages;
    std::string path;
    bool refused;
  } cases[] = {
      {"Online.wav", true, SoundsFolder() + "\\Online.wav", false},
      {Bell(), true, Bell(), false},
      {"Missing.wav", true, "", true},
      {"Missing.wav", false, "", true},
      {"", false, "", true},
      {"(None)", true, "", false},
      {"(none)", true, "", false},
  };
  for (const Case& c : cases) {
    answerer.asked.clear();
    Type(page, IDC_SND_SELECTOR, c.typed.c_str());
    // False as the first argument makes it read the edit text, as on a focus loss.
    EXPECT_EQ(page->CommitSelection(false, c.messages), !c.refused) << c.typed;
    // Row 1 is the current one; a refused name leaves its path empty instead of restoring the
    // former one.
    EXPECT_EQ(page->GetPaths()[1], c.path) << c.typed;
    EXPECT_EQ(RowImage(page, IDC_SND_EVENTS, 1), c.path.empty() ? I_IMAGENONE : 0) << c.typed;
    if (c.refused) {
      EXPECT_EQ(ItemText(page, IDC_SND_SELECTOR), "(None)") << c.typed;
    }
    // One box only if the name is refused and messages are wanted; otherwise none.
    ASSERT_EQ(answerer.asked.size(), c.refused && c.messages ? 1u : 0u) << c.typed;
    if (!answerer.asked.empty()) {
      EXPECT_EQ(answerer.asked[0].text, "File not found.");
      EXPECT_EQ(answerer.asked[0].caption, "Error");
    }
  }
  // A path outside the listed folder shows whole when its row comes back.
  Type(page, IDC_SND_SELECTOR, Bell().c_str());
  // Bell.wav exists, so this commit passes without a message.
  PickRow(page, IDC_SND_EVENTS, 2);  // the row change commits the typed path
  PickRow(page, IDC_SND_EVENTS, 1);
  // Bell.wav lies outside the Sounds folder, so its name alone would not lead back to it.
  EXPECT_EQ(ItemText(page, IDC_SND_SELECTOR), Bell());
  // Choosing "(None)" from the list.
  Choose(page, IDC_SND_SELECTOR, 0);
  ClickView(IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredText("Sound", "Message"), "");
  EXPECT_EQ(RowImage(page, IDC_SND_EVENTS, 1), I_IMAGENONE);
  // Row 0 kept its default through all the commits made for row 1.
  EXPECT_EQ(StoredText("Sound", "Online"), SoundsFolder() + "\\Online.wav");
}

// Compares two ways out of the selector with the same wrong name: losing the focus reports it,
// Browse drops it quietly.
TEST_F(SoundsTest, LeavingTheSelectorCommitsWithAMessage) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  Type(page, IDC_SND_SELECTOR, "Missing.wav");
  ::SetFocus(::GetDlgItem(page->m_hWnd, IDC_SND_EVENTS));
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "File not found.");
  // Row 0 is current, as no other row was picked.
  EXPECT_EQ(page->GetPaths()[0], "");
  // Browse... after the same typing says nothing (the dialog is cancelled).
  answerer.asked.clear();
  Type(page, IDC_SND_SELECTOR, "Missing.wav");
  // Has to be set before the click, because SendMessage does not return until the file dialog is
  // closed.
  CancelNextDialog();
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SND_BROWSE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_SND_BROWSE)));
  EXPECT_TRUE(answerer.asked.empty());
  // The wrong name is dropped before the dialog opens, so cancelling does not bring it back.
  EXPECT_EQ(ItemText(page, IDC_SND_SELECTOR), "(None)");
}

// Covers the path through Validate, where the name has not been committed by a focus loss.
TEST_F(SoundsTest, ApplyCommitsANameStillInTheSelector) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  // Apply without leaving the selector (the Enter key): a wrong name refuses.
  Type(page, IDC_SND_SELECTOR, "Missing.wav");
  // Sent straight to the frame, so the focus stays in the selector and no focus loss commits the
  // name first.
  frame->SendMessage(WM_COMMAND, IDC_OPTIONS_APPLY);
  // One box and not two: Validate commits without messages and leaves the report to the window.
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "File not found.");
  EXPECT_EQ(Selected(), page);
  // The focus is in the edit inside the combo box, so its parent is compared.
  EXPECT_EQ(::GetParent(::GetFocus()), ::GetDlgItem(page->m_hWnd, IDC_SND_SELECTOR));
  // The refusal stops the whole Apply, so not even the defaults are stored.
  EXPECT_EQ(StoredText("Sound", "Online"), "<missing>");
  EXPECT_EQ(SettingsChangedCount(), 0);
  // A right one is stored.
  Type(page, IDC_SND_SELECTOR, "Message.wav");
  frame->SendMessage(WM_COMMAND, IDC_OPTIONS_APPLY);
  EXPECT_EQ(StoredText("Sound", "Online"), SoundsFolder() + "\\Message.wav");
  EXPECT_EQ(SettingsChangedCount(), 1);
}

// Play must commit the typed name first and then play the current row's path.
TEST_F(SoundsTest, PlayGoesToTheSoundPlayer) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  // Plays row 0's default; its event is "Online".
  Click(page, IDC_SND_PLAY);
  PickRow(page, IDC_SND_EVENTS, 5);
  // Not committed yet: the Play click has to do that for the new path to be heard.
  Type(page, IDC_SND_SELECTOR, Bell().c_str());
  Click(page, IDC_SND_PLAY);
  Choose(page, IDC_SND_SELECTOR, 0);
  Click(page, IDC_SND_PLAY);  // no sound: nothing plays
  // Three clicks but two entries, in the order played.
  EXPECT_EQ(sound.played, (std::vector<std::string>{SoundsFolder() + "\\Online.wav", Bell()}));
}

// Builds one folder just inside the path limit and one beyond it, each with a sound file. Only the
// first may list its file, and the page must go on working after the second.
TEST_F(SoundsTest, AFolderBeyondThePathLimitListsNothing) {
  COptionsSoundSection* page = OpenSounds();
  ASSERT_TRUE(page);
  // Folders of 8-letter names (their short form is the same) with a sound
  // file: one whose pattern fits and one whose pattern does not.
  char shortBase[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameA(folder.Path().c_str(), shortBase, MAX_PATH), 0u);
  // The rule counts the short form: the suffixes are measured on it.
  std::string fits;
  while (std::strlen(shortBase) + fits.size() + 9 + 6 < kPathLimit) fits += "\\abcdefgh";
  // Starts from the folder that fits and grows by two characters at a time, so it ends only just
  // past the limit. The 9 in the loop above is the length of one "\abcdefgh" step.
  std::string beyond = fits;
  while (std::strlen(shortBase) + beyond.size() + 6 < kPathLimit) beyond += "\\b";
  // Made with the wide functions: the long forms pass the ANSI path limit.
  const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
  for (const std::string& suffix : {fits, beyond}) {
    // The "\\?\" prefix lets the wide functions go past MAX_PATH.
    const std::string dir = "\\\\?\\" + folder.Path() + suffix;
    // Creates the parent folders one by one, as CreateDirectoryW makes a single level only. The
    // search starts behind the 4-character prefix, the existing base folder and its backslash, so
    // the first one created is the first new level.
    for (size_t slash = dir.find('\\', 4 + folder.Path().size() + 1); slash != std::string::npos;
         slash = dir.find('\\', slash + 1))
      ::CreateDirectoryW(wide(dir.substr(0, slash)).c_str(), nullptr);
    ::CreateDirectoryW(wide(dir).c_str(), nullptr);
    // Empty, since the page only lists the name here.
    HANDLE file = ::CreateFileW(wide(dir + "\\tone.wav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the file an empty listing would prove nothing.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << dir;
    ::CloseHandle(file);
  }
  // Named through the short base, so that the names given are their own short
  // forms and stay within the ANSI path limit.
  fits = shortBase + fits;
  // Replaces the suffix by the full path; the loop above needed the suffix alone.
  beyond = shortBase + beyond;
  page->FillSoundFolder(fits);
  EXPECT_EQ(ComboItems(page, IDC_SND_SELECTOR), (std::vector<std::string>{"(None)", "tone.wav"}));
  page->FillSoundFolder(beyond);
  EXPECT_EQ(ComboItems(page, IDC_SND_SELECTOR), (std::vector<std::string>{"(None)"}));
  // The page stays usable.
  Choose(page, IDC_SND_SELECTOR, 0);
  // Choosing "(None)" still reaches row 0 although the folder listed nothing.
  EXPECT_EQ(page->GetPaths()[0], "");
  Type(page, IDC_SND_SELECTOR, Bell().c_str());
  // A full path does not depend on the listed folder, so it commits even now.
  EXPECT_TRUE(page->CommitSelection(false, true));
  EXPECT_EQ(page->GetPaths()[0], Bell());
}

// An ignore list of the owner 12 with dave (33) and bob (57).
class IgnoreListTest : public OptionsTest {
 protected:
  // The list must be in place before a test opens the page, which reads it then.
  void SetUp() override {
    OptionsTest::SetUp();
    ignoreList = MakeList({{33, "dave", "Dave", "Dalton"}, {57, "bob", "Bob", "Baker"}});
  }
  struct USER {
    uint32_t id;
    const char* userName;
    const char* firstName;
    const char* lastName;
  };
  // Builds a list owned by user 12 with the given users in the given order, which is also the row
  // order the tests expect.
  static std::unique_ptr<CContactList> MakeList(std::initializer_list<USER> users) {
    auto list = std::make_unique<CContactList>(12);
    list->OwnItem()->details.userName = "alice";
    for (const USER& user : users) {
      // The contact has to be added first; FindContact returns null for an unknown id.
      list->AddContact(user.id, 0);
      USER_DETAILS& details = list->FindContact(user.id)->details;
      details.userName = user.userName;
      details.firstName = user.firstName;
      details.lastName = user.lastName;
    }
    return list;
  }
  // Joins the three columns of each row with slashes, as in "dave/Dave/Dalton", so whole tables
  // can be compared at once.
  std::vector<std::string> Rows(CWnd* page) {
    std::vector<std::string> rows;
    for (int row = 0; row < RowCount(page, IDC_IGN_USERS); ++row)
      rows.push_back(RowText(page, IDC_IGN_USERS, row, 0) + "/" + RowText(page, IDC_IGN_USERS, row, 1) + "/" +
                     RowText(page, IDC_IGN_USERS, row, 2));
    return rows;
  }
  // The list view has no count message for columns, so its header control is asked.
  int ColumnCount(CWnd* page) {
    HWND header = reinterpret_cast<HWND>(page->SendDlgItemMessage(IDC_IGN_USERS, LVM_GETHEADER));
    return static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  }
  // The contact edits the master window has received so far, in order, each as the action and the
  // user id.
  std::vector<std::pair<WPARAM, LPARAM>> Edits() {
    std::vector<std::pair<WPARAM, LPARAM>> edits;
    for (const sessiontest::SEEN& seen : master->Of(WM_MASTER_EDIT_CONTACT)) edits.emplace_back(seen.wParam, seen.lParam);
    return edits;
  }
};

// Declining must change nothing; accepting must take the user off the list at once, send both
// edits and keep the user's files.
TEST_F(IgnoreListTest, RemovalSendsBothEditsAndRefillsTheRows) {
  ASSERT_TRUE(Open(IDD_OPTIONS_IGNORE_LIST));
  COptionsSection* page = Selected();
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"dave/Dave/Dalton", "bob/Bob/Baker"}));
  EXPECT_EQ(ColumnCount(page), 3);
  // Remove needs a selected row.
  EXPECT_FALSE(IsEnabled(page, IDC_IGN_REMOVE));
  PickRow(page, IDC_IGN_USERS, 0);
  EXPECT_TRUE(IsEnabled(page, IDC_IGN_REMOVE));

  // No: nothing happens.
  answerer.answers = {IDNO};
  // Returns after the question has been answered, so the results can be checked directly.
  Click(page, IDC_IGN_REMOVE);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Are you sure you want to remove from Ignore List?");
  EXPECT_EQ(answerer.asked[0].caption, "Confirmation");
  EXPECT_TRUE(Edits().empty());
  EXPECT_EQ(RowCount(page, IDC_IGN_USERS), 2);

  // The user becomes a contact again: the files kept for them stay.
  ASSERT_TRUE(EnsureFolder(GetUserDataFolder(12)));
  const std::string history = GetHistoryDataPath(12, 33);
  // An empty file will do, as only its existence is checked later.
  FILE* file = fopen(history.c_str(), "wb");
  ASSERT_TRUE(file);
  fclose(file);
  answerer.answers = {IDYES};
  Click(page, IDC_IGN_REMOVE);
  // Both edits, in this order: first off the ignore list, then back among the contacts.
  EXPECT_EQ(Edits(), (std::vector<std::pair<WPARAM, LPARAM>>{{CONTACT_UNIGNORE, 33}, {CONTACT_ADD, 33}}));
  EXPECT_EQ(ignoreList->FindContact(33), nullptr);
  EXPECT_NE(GetFileAttributesA(history.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"bob/Bob/Baker"}));
  // Refilling the rows must not insert the columns a second time.
  EXPECT_EQ(ColumnCount(page), 3);
  // The selected row is gone, so there is nothing left to remove.
  EXPECT_FALSE(IsEnabled(page, IDC_IGN_REMOVE));
  // Nothing of it waits for Apply.
  EXPECT_EQ(SettingsChangedCount(), 0);
}

// The rows can outlive the list they were made from. Remove must look the user up in the present
// list and leave the old one alone.
TEST_F(IgnoreListTest, ARowOfAReplacedListActsOnTheListOfNow) {
  ASSERT_TRUE(Open(IDD_OPTIONS_IGNORE_LIST));
  COptionsSection* page = Selected();
  // A logon replaces the list: dave is in the new one, bob is not.
  std::unique_ptr<CContactList> old = std::move(ignoreList);
  // The page is not told, so it still shows both rows of the old list.
  ignoreList = MakeList({{33, "dave", "Dave", "Dalton"}});
  PickRow(page, IDC_IGN_USERS, 1);  // bob
  Click(page, IDC_IGN_REMOVE);
  // bob is not in the new list, so there is no question and no edit, just a refill from that list.
  EXPECT_TRUE(answerer.asked.empty());
  EXPECT_TRUE(Edits().empty());
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"dave/Dave/Dalton"}));
  // dave is in the present list, so this removal goes through as usual.
  PickRow(page, IDC_IGN_USERS, 0);
  // The user becomes a contact again: the files kept for them stay.
  ASSERT_TRUE(EnsureFolder(GetUserDataFolder(12)));
  const std::string history = GetHistoryDataPath(12, 33);
  FILE* file = fopen(history.c_str(), "wb");
  ASSERT_TRUE(file);
  fclose(file);
  answerer.answers = {IDYES};
  Click(page, IDC_IGN_REMOVE);
  EXPECT_EQ(Edits(), (std::vector<std::pair<WPARAM, LPARAM>>{{CONTACT_UNIGNORE, 33}, {CONTACT_ADD, 33}}));
  EXPECT_EQ(ignoreList->FindContact(33), nullptr);
  EXPECT_NE(GetFileAttributesA(history.c_str()), INVALID_FILE_ATTRIBUTES);
  // The old list still has dave, so the removal worked on the new one.
  EXPECT_NE(old->FindContact(33), nullptr);
  EXPECT_TRUE(Rows(page).empty());
}

TEST_F(IgnoreListTest, WithoutAnIgnoreListThePageIsEmpty) {
  // Before Open, so the page loads with no list at all; it must still set up its columns.
  ignoreList.reset();
  ASSERT_TRUE(Open(IDD_OPTIONS_IGNORE_LIST));
  EXPECT_EQ(RowCount(Selected(), IDC_IGN_USERS), 0);
  EXPECT_EQ(ColumnCount(Selected()), 3);
}

// Records start requests instead of running programs. It installs itself when created and removes
// itself when destroyed, so it must live as long as something may be started, and no two should
// overlap.
class CRecordingStarter : public IProcessStarter {
 public:
  CRecordingStarter() { SetProcessStarter(this); }
  ~CRecordingStarter() override { SetProcessStarter(nullptr); }
  // Records the request even when it is told to fail, so both outcomes can be checked.
  bool Start(const std::string& commandLine, const std::string& folder) override {
    started.emplace_back(commandLine, folder);
    return succeed;
  }
  std::vector<std::pair<std::string, std::string>> started;
  bool succeed = true;
};

// Clicks the wizard button twice: once with a start that succeeds, once with one that fails and
// must be reported.
TEST_F(OptionsTest, RunWizardStartsTheTuningProgram) {
  CRecordingStarter starter;
  // Connects the page's button to the real start function, which then ends in the starter above.
  COptionsFrame::SetTuningWizardLauncher(&RunTuningWizard);
  ASSERT_TRUE(Open(IDD_OPTIONS_DEVICES));
  Click(Selected(), IDC_DEV_RUN_WIZARD);
  ASSERT_EQ(starter.started.size(), 1u);
  // The command is quoted because the program folder may contain spaces, while the working folder
  // on the next line is passed without quotes.
  EXPECT_EQ(starter.started[0].first, "\"" + GetExeFolder() + "\\TarvoTuning.exe\"");
  EXPECT_EQ(starter.started[0].second, GetExeFolder());
  EXPECT_TRUE(answerer.asked.empty());

  // Only the result changes; the same click must now bring up the error box.
  starter.succeed = false;
  Click(Selected(), IDC_DEV_RUN_WIZARD);
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].text, "Cannot find the tuning module. Please repair the program installation.");
  EXPECT_EQ(answerer.asked[0].caption, "Error");
  // The mask leaves just the icon bits, so the box's buttons do not matter here.
  EXPECT_EQ(answerer.asked[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

}  // namespace
}  // namespace optionstest
