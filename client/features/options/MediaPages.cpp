// The pages of calls and transfers: Video, Audio/Video Tuning, Conference
// and File Transfer.
#include "options/OptionsPages.h"

#include "options/OptionsFrame.h"
#include "options/OptionsIds.h"
#include "options/OptionsRules.h"
#include "session/AppProfile.h"

namespace {

// Shared by two pages of this file: the Video sliders and the Conference page's "Bandwidth" live
// in the same profile section, so an entry name added for one must not clash with the other's.
constexpr const char* kVideoOptions = "VideoOptions";
constexpr const char* kFileTransfer = "FileTransfer";

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsVideoSection

IMPLEMENT_DYNCREATE(COptionsVideoSection, COptionsSection)

COptionsVideoSection::COptionsVideoSection() : COptionsSection(IDD_OPTIONS_VIDEO) {}

// The frame copies this name and the description into its header each time the page is selected.
CString COptionsVideoSection::GetName() { return "Video"; }
CString COptionsVideoSection::GetDescription() { return "Customize video settings"; }

// The sliders get their ranges here, once, ahead of any LoadSettings: a slider holds a position
// only within its range, so the limits must stand before SetPos. The base update comes first
// because SetRange needs the members attached to their controls. A repeated initial update returns
// at the guard.
void COptionsVideoSection::OnInitialUpdate() {
  if (IsInitialized()) return;
  COptionsSection::OnInitialUpdate();
  m_processing.SetRange(0, kProcessingMax);
  m_compression.SetRange(0, kCompressionMax);
}

void COptionsVideoSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_VID_COMPRESSION, m_compression);
  DDX_Control(pDX, IDC_VID_PROCESSING, m_processing);
}

// An entry that was never written reads as 1. Each stored number is clamped to the limits its
// slider was given in OnInitialUpdate, so a stored -3 shows as 0 instead of reaching the slider as
// it is.
void COptionsVideoSection::LoadSettings() {
  IProfileStore& profile = GetAppProfile();
  m_processing.SetPos(ClampToRange(profile.GetInt(kVideoOptions, "Processing", 1), 0, kProcessingMax));
  m_compression.SetPos(ClampToRange(profile.GetInt(kVideoOptions, "CompressionQuality", 1), 0, kCompressionMax));
}

// The positions go back under the entry names LoadSettings reads, so the two methods must change
// together. No clamp is needed on this side, as a slider reports only positions within its range.
void COptionsVideoSection::SaveSettings() {
  IProfileStore& profile = GetAppProfile();
  profile.WriteInt(kVideoOptions, "Processing", m_processing.GetPos());
  profile.WriteInt(kVideoOptions, "CompressionQuality", m_compression.GetPos());
}

/////////////////////////////////////////////////////////////////////////////
// COptionsDevicesSection

IMPLEMENT_DYNCREATE(COptionsDevicesSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsDevicesSection, COptionsSection)
  ON_BN_CLICKED(IDC_DEV_RUN_WIZARD, &COptionsDevicesSection::OnRunWizard)
END_MESSAGE_MAP()

COptionsDevicesSection::COptionsDevicesSection() : COptionsSection(IDD_OPTIONS_DEVICES) {}

CString COptionsDevicesSection::GetName() { return "Audio/Video Tuning"; }
CString COptionsDevicesSection::GetDescription() { return "Setup capture devices"; }

void COptionsDevicesSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
}

// The launcher is a plain function pointer held by COptionsFrame and is null until somebody sets
// it; the button then does nothing.
void COptionsDevicesSection::OnRunWizard() {
  // The wizard writes the device, audio and video settings itself.
  if (TuningWizardLauncher launch = COptionsFrame::GetTuningWizardLauncher()) launch(m_hWnd);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsConferenceSection

IMPLEMENT_DYNCREATE(COptionsConferenceSection, COptionsSection)

COptionsConferenceSection::COptionsConferenceSection() : COptionsSection(IDD_OPTIONS_CONFERENCE) {}

CString COptionsConferenceSection::GetName() { return "Conference"; }
CString COptionsConferenceSection::GetDescription() { return "Customize conference settings"; }

void COptionsConferenceSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_CONF_BANDWIDTH, m_bandwidth);
}

void COptionsConferenceSection::LoadSettings() {
  // Emptied first, so that a second load does not append the names again.
  m_bandwidth.ResetContent();
  // The row index is itself the stored bandwidth class, so the names must be added in the order of
  // kBandwidthNames.
  for (const char* name : kBandwidthNames) m_bandwidth.AddString(name);
  // The client's bandwidth menus can store 5: it shows as the highest class.
  m_bandwidth.SetCurSel(ClampToRange(GetAppProfile().GetInt(kVideoOptions, "Bandwidth", kDefaultBandwidth), 0,
                                     kBandwidthMax));
}

void COptionsConferenceSection::SaveSettings() {
  const int selected = m_bandwidth.GetCurSel();
  // GetCurSel gives -1 when no row is selected, and the default is stored in its place. A stored 5
  // that was shown as the highest class is written back as that class, kBandwidthMax.
  GetAppProfile().WriteInt(kVideoOptions, "Bandwidth", selected >= 0 ? selected : kDefaultBandwidth);
}

/////////////////////////////////////////////////////////////////////////////
// COptionsFileTransfer

IMPLEMENT_DYNCREATE(COptionsFileTransfer, COptionsSection)

COptionsFileTransfer::COptionsFileTransfer() : COptionsSection(IDD_OPTIONS_FILE_TRANSFER) {}

CString COptionsFileTransfer::GetName() { return "File Transfer"; }
CString COptionsFileTransfer::GetDescription() { return "File Transfer options"; }

void COptionsFileTransfer::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
  DDX_Control(pDX, IDC_OPT_FT_FOLDER, m_folder);
}

// With nothing stored the folder shows "C:" and both boxes are clear. Any number but 0 ticks a
// box, so a stored 2 shows as ticked and is saved as 1.
void COptionsFileTransfer::LoadSettings() {
  IProfileStore& profile = GetAppProfile();
  SetDlgItemText(IDC_OPT_FT_FOLDER, profile.GetString(kFileTransfer, "FileTransferPath", "C:").c_str());
  SetChecked(IDC_FT_OVERWRITE, profile.GetInt(kFileTransfer, "Overwrite", 0) != 0);
  SetChecked(IDC_FT_MINIMIZE, profile.GetInt(kFileTransfer, "Minimize", 0) != 0);
}

// Runs from the frame's SaveSections, thus only after this page has been loaded and the loaded
// pages have passed Validate.
void COptionsFileTransfer::SaveSettings() {
  IProfileStore& profile = GetAppProfile();
  profile.WriteString(kFileTransfer, "FileTransferPath", ControlText(IDC_OPT_FT_FOLDER).c_str());
  profile.WriteInt(kFileTransfer, "Minimize", IsChecked(IDC_FT_MINIMIZE) ? 1 : 0);
  profile.WriteInt(kFileTransfer, "Overwrite", IsChecked(IDC_FT_OVERWRITE) ? 1 : 0);
}
