// The Firewall video page: the media relay ("replicated server") of calls.
#include "options/OptionsPages.h"

#include "call/CallSession.h"
#include "options/OptionsIds.h"
#include "session/AppProfile.h"

namespace {

// Lets the user choose whether calls go through a relay host and which host that is. LoadSettings
// copies two Firewall profile values into the controls, UpdateHostControls follows the check box,
// and SaveSettings writes both values back. Reset changes only the edit's text, so the profile
// keeps the old host until the page is saved.
constexpr const char* kFirewall = "Firewall";

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsReplicatedSection

IMPLEMENT_DYNCREATE(COptionsReplicatedSection, COptionsSection)

BEGIN_MESSAGE_MAP(COptionsReplicatedSection, COptionsSection)
  ON_BN_CLICKED(IDC_RELAY_USE, &COptionsReplicatedSection::UpdateHostControls)
  ON_BN_CLICKED(IDC_RELAY_RESET, &COptionsReplicatedSection::OnReset)
END_MESSAGE_MAP()

COptionsReplicatedSection::COptionsReplicatedSection() : COptionsSection(IDD_OPTIONS_REPLICATED) {}

CString COptionsReplicatedSection::GetName() { return "Firewall video"; }
CString COptionsReplicatedSection::GetDescription() { return "Customize video access method settings"; }

void COptionsReplicatedSection::DoDataExchange(CDataExchange* pDX) {
  COptionsSection::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPT_HEADING, m_heading);
}

void COptionsReplicatedSection::LoadSettings() {
  SetDlgItemText(IDC_RELAY_HOST, GetAppProfile().GetString(kFirewall, "ReplicatedIP", kDefaultRelayHost).c_str());
  SetChecked(IDC_RELAY_USE, GetAppProfile().GetInt(kFirewall, "UseReplicatedIP1", 0) != 0);
  // Setting the check from code raises no BN_CLICKED, so the host controls must be brought in line
  // by hand.
  UpdateHostControls();
}

void COptionsReplicatedSection::UpdateHostControls() {
  EnableControls({IDC_RELAY_HOST, IDC_RELAY_HOST_LABEL, IDC_RELAY_RESET}, IsChecked(IDC_RELAY_USE));
}

void COptionsReplicatedSection::OnReset() { SetDlgItemText(IDC_RELAY_HOST, kDefaultRelayHost); }

void COptionsReplicatedSection::SaveSettings() {
  // The host is written even while the box is off, so a typed name survives switching the relay
  // off and on.
  GetAppProfile().WriteString(kFirewall, "ReplicatedIP", ControlText(IDC_RELAY_HOST).c_str());
  GetAppProfile().WriteInt(kFirewall, "UseReplicatedIP1", IsChecked(IDC_RELAY_USE) ? 1 : 0);
}
