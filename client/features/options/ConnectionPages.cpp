// The pages of how the client reaches the server and its peers and how its
// main window and presence behave: Connection, Firewalls, Address Book and
// Status Mode (Firewall video is in RelayPage.cpp).
#include <winsock2.h>

#include "options/OptionsPages.h"

#include "model/SessionRules.h"
#include "options/OptionsIds.h"
#include "options/OptionsRules.h"
#include "session/AppProfile.h"
#include "session/ClientHelpers.h"

namespace {

// Moves settings between the application profile and the controls of four options pages. On each
// page LoadSettings fills the controls, small handlers keep dependent controls enabled or
// disabled, and SaveSettings writes the values back; the Connection and Firewalls pages also have
// a Validate for what was typed. Some values pass through DDX members and need UpdateData in the
// right place, others are read from the controls directly. Autostart is the exception to the
// profile: it lives in the Run key of the registry.
constexpr const char* kConnect3 = "Connect3";
constexpr const char* kFirewall = "Firewall";
constexpr const char* kContactList = "ContactList";

// Opened under HKEY_CURRENT_USER, so autostart applies to the current user alone.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Tarvo Lumaro";

constexpr const char* kEmptyServerText = "Server Address cannot be empty.";
constexpr const char* kBadPortText = "The port must be a number from 1 to 65535.";
constexpr const char* kBadAddressText =
    "The external firewall IP must be an IP address such as 192.168.0.1, other than 0.0.0.0 and "
    "255.255.255.255.";

int ProfileInt(const char* section, const char* entry, int defaultValue) {
  return GetAppProfile().GetInt(section, entry, defaultValue);
}

void WriteProfileInt(const char* section, const char* entry, int value) {
  GetAppProfile().WriteInt(section, entry, value);
}

// A port edit's text names 1..65535; else the message and the edit.
bool CheckPort(HWND edit, CString& message, HWND& focusControl) {
  char text[16] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  unsigned port = 0;
  // The length check catches text that did not fit the buffer. Without it, a 20-character entry
  // would be judged by its first 15 characters.
  if (::GetWindowTextLengthA(edit) < static_cast<int>(sizeof text) && ParsePortText(text, port)) return true;
  message = kBadPortText;
  focusControl = edit;
  return false;
}

// The autostart value names this client (opened, a REG_SZ that fits 260
// bytes and names the client's path).
bool ReadAutostart() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  char data[260 + 1] = {};  // 260 bytes, and a zero after a value stored without one
  // One byte less than the buffer, so the last byte stays zero and data is terminated whatever was
  // stored. A longer value makes the query fail, which counts as no autostart.
  DWORD size = 260;
  DWORD type = 0;
  const LONG result = ::RegQueryValueExA(key, kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ && IsAutostartCommand(data, GetExeFolder());
}

// Sets or deletes the autostart value; silently nothing when the key can be
// neither opened nor created.
void WriteAutostart(bool on) {
  HKEY key = nullptr;
  // KEY_SET_VALUE is enough both for setting and for deleting the value.
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return;
  if (on) {
    // Held in a variable so that the pointer and the size below come from the same string; the
    // size includes the closing zero, as REG_SZ expects.
    const std::string command = AutostartCommand(GetExeFolder());
    ::RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>(command.size() + 1));
  } else {
    ::RegDeleteValueA(key, kRunValue);
  }
  ::RegCloseKey(key);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsConnectionSection

IMPLEMENT_DYNCREATE(COptionsConnectionSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsConnectionSection, COptionsSection)
  ON_BN_CLICKED(IDC_CONN_RESET, &COptionsConnectionSection::OnReset)
  ON_BN_CLICKED(IDC_CONN_RECONNECT, &COptionsConnectionSection::UpdateRetryControls)
END_MESSAGE_MAP()

COptionsConnectionSection::COptionsConnectionSection()
    : COptionsSection(IDD_OPTIONS_CONNECTION), m_portValue(kDefaultServerPort) {}

CString COptionsConnectionSection::GetName() { return "Connection"; }
CString COptionsConnectionSection::GetDescription() { return "Customize connection settings"; }

// The port is the one value that passes through a member here. The other controls are read and
// written directly.
void COptionsConnectionSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_CONN_HOST, m_host);
  DDX_Control(pDX, IDC_CONN_PORT, m_port);
  DDX_Control(pDX, IDC_CONN_RETRY_DELAY, m_retryDelay);
  DDX_Text(pDX, IDC_CONN_PORT, m_portValue);
}

// The retry controls are updated after the Reconnect box is set, because their state is read from
// it. UpdateData(FALSE) comes last to show m_portValue.
void COptionsConnectionSection::LoadSettings() {
  SetDlgItemText(IDC_CONN_HOST, GetAppProfile().GetString(kConnect3, "Server", kDefaultServerHost).c_str());
  m_portValue = static_cast<UINT>(ProfileInt(kConnect3, "Port", kDefaultServerPort));
  SetChecked(IDC_CONN_AUTO_LOGON, ProfileInt(kConnect3, "AutoLogon", 1) != 0);
  SetSpin(IDC_CONN_RETRY_SPIN, kRetryDelayMin, kRetryDelayMax, ProfileInt(kConnect3, "RetryDelay", kDefaultRetryDelay));
  SetChecked(IDC_CONN_RECONNECT, ProfileInt(kConnect3, "Reconnect", 0) != 0);
  UpdateRetryControls();
  UpdateData(FALSE);
}

// Runs on a click on the Reconnect box and from LoadSettings, so the delay can be edited just
// while reconnecting is on.
void COptionsConnectionSection::UpdateRetryControls() {
  EnableControls({IDC_CONN_RETRY_LABEL, IDC_CONN_RETRY_DELAY, IDC_CONN_RETRY_SPIN, IDC_CONN_SECONDS},
                 IsChecked(IDC_CONN_RECONNECT));
}

// Changes the page alone; the profile keeps its old values until SaveSettings. The logon and retry
// settings are not reset.
void COptionsConnectionSection::OnReset() {
  SetDlgItemText(IDC_CONN_HOST, kDefaultServerHost);
  m_portValue = kDefaultServerPort;
  UpdateData(FALSE);
}

// The message and the control to focus are filled in on failure only. The host is checked first,
// so with both fields wrong the user is sent to the host.
BOOL COptionsConnectionSection::Validate(CString& message, HWND& focusControl) {
  if (ControlText(IDC_CONN_HOST).empty()) {
    message = kEmptyServerText;
    focusControl = Control(IDC_CONN_HOST);
    return FALSE;
  }
  return CheckPort(Control(IDC_CONN_PORT), message, focusControl);
}

void COptionsConnectionSection::SaveSettings() {
  // Brings the typed port into m_portValue before it is written. The result is not looked at, so
  // the text should have passed Validate first.
  UpdateData(TRUE);
  GetAppProfile().WriteString(kConnect3, "Server", ControlText(IDC_CONN_HOST).c_str());
  WriteProfileInt(kConnect3, "Port", static_cast<int>(m_portValue));
  WriteProfileInt(kConnect3, "AutoLogon", IsChecked(IDC_CONN_AUTO_LOGON) ? 1 : 0);
  WriteProfileInt(kConnect3, "RetryDelay", GetSpin(IDC_CONN_RETRY_SPIN));
  WriteProfileInt(kConnect3, "Reconnect", IsChecked(IDC_CONN_RECONNECT) ? 1 : 0);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsFirewallSection

IMPLEMENT_DYNCREATE(COptionsFirewallSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsFirewallSection, COptionsSection)
  ON_CBN_SELCHANGE(IDC_FW_METHOD, &COptionsFirewallSection::UpdatePortControls)
  ON_BN_CLICKED(IDC_FW_RESET, &COptionsFirewallSection::OnReset)
END_MESSAGE_MAP()

COptionsFirewallSection::COptionsFirewallSection()
    : COptionsSection(IDD_OPTIONS_FIREWALL), m_videoPortValue(kDefaultVideoInPort),
      m_audioPortValue(kDefaultAudioInPort), m_callControlPortValue(kDefaultCallControlPort) {}

CString COptionsFirewallSection::GetName() { return "Firewalls"; }
CString COptionsFirewallSection::GetDescription() { return "Customize internet access method settings"; }

// The combo box is attached to m_method in DoDataExchange, so the names are added after the base
// call. The early return keeps a repeated call from adding them twice. The position in the list is
// what SaveSettings stores, so the order of kAccessMethodNames matters.
void COptionsFirewallSection::OnInitialUpdate() {
  if (IsInitialized()) return;
  COptionsSection::OnInitialUpdate();
  for (const char* name : kAccessMethodNames) m_method.AddString(name);
}

void COptionsFirewallSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_FW_METHOD, m_method);
  DDX_Control(pDX, IDC_FW_EXTERNAL_IP, m_externalIp);
  DDX_Control(pDX, IDC_FW_VIDEO_PORT, m_videoPort);
  DDX_Control(pDX, IDC_FW_AUDIO_PORT, m_audioPort);
  DDX_Control(pDX, IDC_FW_CC_PORT, m_callControlPort);
  DDX_Text(pDX, IDC_FW_EXTERNAL_IP, m_externalIpText);
  DDX_Text(pDX, IDC_FW_VIDEO_PORT, m_videoPortValue);
  DDX_Text(pDX, IDC_FW_AUDIO_PORT, m_audioPortValue);
  DDX_Text(pDX, IDC_FW_CC_PORT, m_callControlPortValue);
}

void COptionsFirewallSection::LoadSettings() {
  m_videoPortValue = static_cast<UINT>(ProfileInt(kFirewall, "VideoInPort", kDefaultVideoInPort));
  m_audioPortValue = static_cast<UINT>(ProfileInt(kFirewall, "AudioInPort", kDefaultAudioInPort));
  m_callControlPortValue = static_cast<UINT>(ProfileInt(kFirewall, "CCPort", kDefaultCallControlPort));
  in_addr address;
  address.s_addr = static_cast<u_long>(static_cast<uint32_t>(ProfileInt(kFirewall, "ExternalIP", 0)));
  // inet_ntoa returns a buffer that its next call reuses, so the text is put into the member at
  // once.
  m_externalIpText = inet_ntoa(address);
  UpdateData(FALSE);
  // The selection has to be set before UpdatePortControls, which reads it.
  m_method.SetCurSel(AccessMethodIndex(ProfileInt(kFirewall, "AccessMethod", 0)));
  UpdatePortControls();
}

// The address, the ports and the reset button are enabled with port mappings and disabled with the
// other methods.
void COptionsFirewallSection::UpdatePortControls() {
  EnableControls({IDC_FW_EXTERNAL_IP, IDC_FW_VIDEO_PORT, IDC_FW_AUDIO_PORT, IDC_FW_CC_PORT, IDC_FW_RESET},
                 m_method.GetCurSel() == kAccessMethodPortMappings);
}

void COptionsFirewallSection::OnReset() {
  // The members shown, the address edit left as typed.
  m_audioPortValue = kDefaultAudioInPort;
  m_videoPortValue = kDefaultVideoInPort;
  m_callControlPortValue = kDefaultCallControlPort;
  // The three edits are set one by one because UpdateData(FALSE) would also put m_externalIpText
  // over an address typed since the last exchange.
  SetDlgItemInt(IDC_FW_AUDIO_PORT, m_audioPortValue, FALSE);
  SetDlgItemInt(IDC_FW_VIDEO_PORT, m_videoPortValue, FALSE);
  SetDlgItemInt(IDC_FW_CC_PORT, m_callControlPortValue, FALSE);
}

BOOL COptionsFirewallSection::Validate(CString& message, HWND& focusControl) {
  // The address and the ports count only with port mappings; their edits are
  // disabled otherwise.
  if (m_method.GetCurSel() != kAccessMethodPortMappings) return TRUE;
  if (!IsAnnounceableAddress(ControlText(IDC_FW_EXTERNAL_IP))) {
    message = kBadAddressText;
    focusControl = Control(IDC_FW_EXTERNAL_IP);
    return FALSE;
  }
  // Checked in this order, and the first bad port gets the message and the focus.
  for (int id : {IDC_FW_VIDEO_PORT, IDC_FW_AUDIO_PORT, IDC_FW_CC_PORT}) {
    if (!CheckPort(Control(id), message, focusControl)) return FALSE;
  }
  return TRUE;
}

// The address and ports are written whatever the method is, so they are still there when the user
// returns to port mappings. inet_addr yields the same network-order number that LoadSettings turns
// back into text.
void COptionsFirewallSection::SaveSettings() {
  UpdateData(TRUE);
  WriteProfileInt(kFirewall, "AccessMethod", m_method.GetCurSel());
  WriteProfileInt(kFirewall, "ExternalIP", static_cast<int>(inet_addr(m_externalIpText.GetString())));
  WriteProfileInt(kFirewall, "AudioInPort", static_cast<int>(m_audioPortValue));
  WriteProfileInt(kFirewall, "VideoInPort", static_cast<int>(m_videoPortValue));
  WriteProfileInt(kFirewall, "CCPort", static_cast<int>(m_callControlPortValue));
}

/////////////////////////////////////////////////////////////////////////////
// COptionsContactListSection

IMPLEMENT_DYNCREATE(COptionsContactListSection, COptionsSection)

COptionsContactListSection::COptionsContactListSection()
    : COptionsSection(IDD_OPTIONS_CONTACT_LIST), m_hideOnClose(TRUE), m_hideOnMinimize(FALSE), m_showCaps(TRUE),
      m_autostart(FALSE), m_autoUpdate(TRUE) {}

CString COptionsContactListSection::GetName() { return "Address Book"; }
CString COptionsContactListSection::GetDescription() { return "Customize Address Book settings"; }

// All five check boxes go through members, so LoadSettings ends with UpdateData(FALSE) and
// SaveSettings starts with UpdateData(TRUE).
void COptionsContactListSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_interfaceHeading);
  DDX_Control(pDX, IDC_CL_BEHAVIOUR, m_behaviourHeading);
  DDX_Check(pDX, IDC_CL_HIDE_ON_CLOSE, m_hideOnClose);
  DDX_Check(pDX, IDC_CL_HIDE_ON_MINIMIZE, m_hideOnMinimize);
  DDX_Check(pDX, IDC_CL_SHOW_CAPS, m_showCaps);
  DDX_Check(pDX, IDC_CL_AUTOSTART, m_autostart);
  DDX_Check(pDX, IDC_CL_AUTO_UPDATE, m_autoUpdate);
}

void COptionsContactListSection::LoadSettings() {
  // The comparison with 0 reduces a stored number to 0 or 1, the values a two-state box takes; a
  // stored 5 counts as checked.
  m_hideOnClose = ProfileInt(kContactList, "HideOnClose", 1) != 0;
  m_hideOnMinimize = ProfileInt(kContactList, "HideOnMinimize", 0) != 0;
  m_showCaps = ProfileInt(kContactList, "ShowCaps", 1) != 0;
  m_autoUpdate = ProfileInt(kContactList, "AutoUpdate", 1) != 0;
  // Read from the registry, so the box shows what is really set there. A Run value that names
  // another path leaves it unchecked.
  m_autostart = ReadAutostart();
  UpdateData(FALSE);
}

void COptionsContactListSection::SaveSettings() {
  UpdateData(TRUE);
  WriteProfileInt(kContactList, "HideOnClose", m_hideOnClose ? 1 : 0);
  WriteProfileInt(kContactList, "HideOnMinimize", m_hideOnMinimize ? 1 : 0);
  WriteProfileInt(kContactList, "ShowCaps", m_showCaps ? 1 : 0);
  WriteProfileInt(kContactList, "AutoUpdate", m_autoUpdate ? 1 : 0);
  // An unchecked box deletes the Run value. This includes a value naming another path, which
  // LoadSettings had shown as unchecked.
  WriteAutostart(m_autostart != FALSE);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsStatusSection

IMPLEMENT_DYNCREATE(COptionsStatusSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsStatusSection, COptionsSection)
  ON_BN_CLICKED(IDC_ST_AUTOMATIC, &COptionsStatusSection::UpdateAutoControls)
  ON_BN_CLICKED(IDC_ST_MANUAL, &COptionsStatusSection::UpdateAutoControls)
END_MESSAGE_MAP()

COptionsStatusSection::COptionsStatusSection() : COptionsSection(IDD_OPTIONS_STATUS), m_keptStatus(kAutomaticStatus) {}

CString COptionsStatusSection::GetName() { return "Status Mode"; }
CString COptionsStatusSection::GetDescription() { return "Customize my status settings"; }

void COptionsStatusSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ST_NA_MINUTES, m_minutes);
}

void COptionsStatusSection::LoadSettings() {
  // Kept as read, because the page shows just automatic or manual and SaveSettings needs the exact
  // earlier status for ManualStatusToWrite.
  m_keptStatus = ProfileInt(kContactList, "LastStatus", kAutomaticStatus);
  CheckRadioButton(IDC_ST_AUTOMATIC, IDC_ST_MANUAL,
                   m_keptStatus == kAutomaticStatus ? IDC_ST_AUTOMATIC : IDC_ST_MANUAL);
  SetChecked(IDC_ST_AUTO_NA, ProfileInt(kContactList, "AutoNA", 1) != 0);
  SetChecked(IDC_ST_AUTO_C, ProfileInt(kContactList, "AutoC", 1) != 0);
  SetChecked(IDC_ST_AUTO_T, ProfileInt(kContactList, "AutoT", 1) != 0);
  SetChecked(IDC_ST_FROM_ONLINE, ProfileInt(kContactList, "FromOnline", 1) != 0);
  // The delay is converted by NADelayMinutes here and by NADelaySeconds when saved, so the number
  // in the profile is not the one on the page.
  SetSpin(IDC_ST_NA_SPIN, kNADelayMin, kNADelayMax, NADelayMinutes(ProfileInt(kContactList, "NADelay", kDefaultNADelay)));
  // Called explicitly, since setting the radio buttons from code sends no click.
  UpdateAutoControls();
}

// The controls are enabled while the manual button is checked. Both radio buttons lead here, as a
// click on either can change that.
void COptionsStatusSection::UpdateAutoControls() {
  EnableControls({IDC_ST_AUTO_NA, IDC_ST_AUTO_C, IDC_ST_AUTO_T, IDC_ST_FROM_ONLINE, IDC_ST_NA_MINUTES, IDC_ST_NA_SPIN,
                  IDC_ST_NA_LABEL},
                 IsChecked(IDC_ST_MANUAL));
}

// Needs no UpdateData, as the values come straight from the controls. Disabled ones are saved too,
// so the choices outlast a time in automatic mode.
void COptionsStatusSection::SaveSettings() {
  WriteProfileInt(kContactList, "LastStatus", ManualStatusToWrite(IsChecked(IDC_ST_AUTOMATIC), m_keptStatus));
  WriteProfileInt(kContactList, "AutoNA", IsChecked(IDC_ST_AUTO_NA) ? 1 : 0);
  WriteProfileInt(kContactList, "AutoC", IsChecked(IDC_ST_AUTO_C) ? 1 : 0);
  WriteProfileInt(kContactList, "AutoT", IsChecked(IDC_ST_AUTO_T) ? 1 : 0);
  WriteProfileInt(kContactList, "FromOnline", IsChecked(IDC_ST_FROM_ONLINE) ? 1 : 0);
  WriteProfileInt(kContactList, "NADelay", NADelaySeconds(GetSpin(IDC_ST_NA_SPIN)));
}
