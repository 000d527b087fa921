// The pages of the notifier's switches: Notifications and Alert Windows.
#include "options/OptionsPages.h"

#include "options/OptionsIds.h"
#include "options/OptionsRules.h"
#include "session/AppProfile.h"

namespace {

constexpr const char* kSound = "Sound";
// Used by both pages: the Notifications page keeps "Enable" and "NADisable" here, the Alert
// Windows page "Place", "Delay" and one entry per event. An event name equal to one of those four
// would share its value.
constexpr const char* kAlertWnd = "AlertWnd";
constexpr const char* kIWantTo = "IWantTo";

// The switches of the Notifications page: box, section, value (default 1).
struct NOTIFY_SWITCH {
  int id;
  const char* section;
  const char* entry;
};
// LoadSettings and SaveSettings both walk this table, so a plain switch is added with one row here
// and a box in the dialog. A box that depends on another also needs a line in UpdateNaControls and
// a click entry in the message map.
constexpr NOTIFY_SWITCH kNotifySwitches[] = {
    {IDC_NT_SOUND_ENABLE, kSound, "Enable"},      {IDC_NT_SOUND_NA, kSound, "NADisable"},
    {IDC_NT_ALERT_ENABLE, kAlertWnd, "Enable"},   {IDC_NT_ALERT_NA, kAlertWnd, "NADisable"},
    {IDC_NT_IWANT_ENABLE, kIWantTo, "Enable"},
};

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsNotifySection

IMPLEMENT_DYNCREATE(COptionsNotifySection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsNotifySection, COptionsSection)
  ON_BN_CLICKED(IDC_NT_SOUND_ENABLE, &COptionsNotifySection::UpdateNaControls)
  ON_BN_CLICKED(IDC_NT_ALERT_ENABLE, &COptionsNotifySection::UpdateNaControls)
END_MESSAGE_MAP()

COptionsNotifySection::COptionsNotifySection() : COptionsSection(IDD_OPTIONS_NOTIFY) {}

CString COptionsNotifySection::GetName() { return "Notifications"; }
CString COptionsNotifySection::GetDescription() { return "Customize events notification settings"; }

void COptionsNotifySection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NT_SOUND_HEADING, m_soundHeading);
  DDX_Control(pDX, IDC_NT_ALERT_HEADING, m_alertHeading);
  DDX_Control(pDX, IDC_NT_IWANT_HEADING, m_iWantHeading);
}

void COptionsNotifySection::LoadSettings() {
  for (const NOTIFY_SWITCH& box : kNotifySwitches)
    SetChecked(box.id, GetAppProfile().GetInt(box.section, box.entry, 1) != 0);
  // Setting a check from code raises no BN_CLICKED, so the dependent boxes are brought into line
  // by hand after the load.
  UpdateNaControls();
}

// Handles clicks on both Enable boxes and ends the load. It changes only whether the NA boxes can
// be used, not their ticks: with sound switched off and its NA box ticked, SaveSettings still
// writes Enable 0 and NADisable 1.
void COptionsNotifySection::UpdateNaControls() {
  EnableControls({IDC_NT_SOUND_NA}, IsChecked(IDC_NT_SOUND_ENABLE));
  EnableControls({IDC_NT_ALERT_NA}, IsChecked(IDC_NT_ALERT_ENABLE));
}

void COptionsNotifySection::SaveSettings() {
  for (const NOTIFY_SWITCH& box : kNotifySwitches)
    GetAppProfile().WriteInt(box.section, box.entry, IsChecked(box.id) ? 1 : 0);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsAlertSection

IMPLEMENT_DYNCREATE(COptionsAlertSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsAlertSection, COptionsSection)
  ON_NOTIFY(UDN_DELTAPOS, IDC_AL_DELAY_SPIN, &COptionsAlertSection::OnDeltaPos)
END_MESSAGE_MAP()

COptionsAlertSection::COptionsAlertSection() : COptionsSection(IDD_OPTIONS_ALERTS) {}

CString COptionsAlertSection::GetName() { return "Alert Windows"; }
CString COptionsAlertSection::GetDescription() { return "Customize alert window events"; }

// One-time set-up that LoadSettings builds on: a second run would add another column and repeat
// the placement names, hence the guard. The check-box style has to be on before rows are filled,
// since it supplies the state images that show the ticks.
void COptionsAlertSection::OnInitialUpdate() {
  if (IsInitialized()) return;
  COptionsSection::OnInitialUpdate();
  m_events.InsertColumn(0, "");
  m_events.SetExtendedStyle(m_events.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  for (const char* name : kAlertPlacementNames) m_place.AddString(name);
}

void COptionsAlertSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_AL_PLACE, m_place);
  DDX_Control(pDX, IDC_AL_DELAY, m_delay);
  DDX_Control(pDX, IDC_AL_EVENTS, m_events);
}

void COptionsAlertSection::LoadSettings() {
  IProfileStore& profile = GetAppProfile();
  // The stored number goes through AlertPlacementIndex to become a row of the combo box.
  m_place.SetCurSel(AlertPlacementIndex(profile.GetInt(kAlertWnd, "Place", 0)));
  SetSpin(IDC_AL_DELAY_SPIN, kAlertDelayMin, kAlertDelayMax, profile.GetInt(kAlertWnd, "Delay", kDefaultAlertDelay));
  m_events.DeleteAllItems();
  // Row n stands for entry n of kSoundEventTable. The rows carry no other link to their event, and
  // SaveSettings relies on this order.
  for (int row = 0; row < static_cast<int>(std::size(kSoundEventTable)); ++row) {
    m_events.InsertItem(row, kSoundEventTable[row].displayText);
    const bool on = profile.GetInt(kAlertWnd, GetEventName(kSoundEventTable[row].event), 1) != 0;
    // In a check-box list state image 1 is clear and 2 is ticked; the macro moves the index to
    // bits 12 to 15, so a ticked row gets 0x2000.
    m_events.SetItemState(row, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  m_events.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  FitOnlyColumn(m_events);
}

void COptionsAlertSection::SaveSettings() {
  IProfileStore& profile = GetAppProfile();
  profile.WriteInt(kAlertWnd, "Place", m_place.GetCurSel());
  profile.WriteInt(kAlertWnd, "Delay", GetSpin(IDC_AL_DELAY_SPIN));
  // Bounded by the list as well as the table, so that neither is read past its end.
  for (int row = 0; row < m_events.GetItemCount() && row < static_cast<int>(std::size(kSoundEventTable)); ++row) {
    // The reverse of the shift in LoadSettings: 0x2000 >> 12 is 2, ticked; 0x1000 >> 12 is 1,
    // clear.
    const bool on = (m_events.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
    profile.WriteInt(kAlertWnd, GetEventName(kSoundEventTable[row].event), on ? 1 : 0);
  }
}

// Zero lets the spin control carry out the change; a nonzero result would refuse it.
void COptionsAlertSection::OnDeltaPos(NMHDR*, LRESULT* result) { *result = 0; }
