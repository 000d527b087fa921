/*
 * Lets the user choose the playback device, the capture device with its input line, and the
 * camera, framed by a welcome and a closing page. On entry a selection page clears its skip flag
 * on the sheet, fills its list through FillDevices and preselects the stored name. On leaving it
 * writes the selected text to CDeviceSettings, or an empty name when the skip flag is set. The
 * buttons belong to the sheet, not to the page, so pages that change them put them back on
 * leaving.
 */
#include "SelectionPages.h"

#include <string>
#include <vector>

#include "DeviceSettings.h"
#include "MorvaneDlg.h"
#include "PageSupport.h"
#include "WizardLinks.h"
#include "WizardRules.h"
#include "resource.h"

namespace {

// Empties the list, lists the category and selects the stored name or, when
// none is stored, the default (the enumeration's last name when empty).
void FillDevices(CComboBox& list, HRESULT (*enumerate)(CStringArray&), const CString& stored,
                 LPCTSTR fallback) {
    CWaitCursor wait;
    // Emptied before the enumeration, so a failed one leaves an empty list instead of outdated
    // devices.
    list.ResetContent();
    CStringArray names;
    if (FAILED(enumerate(names)))
        return;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        list.AddString(names[i]);
    // A stored name wins, then the fallback, then the last name listed. With "A" and "B" listed,
    // nothing stored and a null fallback, "B" is wanted; with no devices the wanted name is empty.
    CString wanted = stored;
    if (wanted.IsEmpty())
        wanted = fallback ? CString(fallback) : (names.GetSize() ? names[names.GetSize() - 1] : CString());
    SelectByPrefix(list, wanted);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Step 1

BEGIN_MESSAGE_MAP(CWCommonStart, CPropertyPage)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CWCommonStart::CWCommonStart() : CPropertyPage(IDD_COMMON_START) {}

void CWCommonStart::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIRST_HINT, m_firstHint);
    DDX_Control(pDX, IDC_START_ICON, m_icon);
}

BOOL CWCommonStart::OnSetActive() {
    SetBand(this, "Step 1", "Welcome to the Tarvo Audio and Video Tuning Wizard.");
    // There is no earlier page, so Back is left out.
    SetButtons(this, PSWIZB_NEXT);
    // A system icon loaded with a null instance is shared and must not be destroyed.
    m_icon.SetIcon(::LoadIconA(nullptr, IDI_EXCLAMATION));
    return CPropertyPage::OnSetActive();
}

BOOL CWCommonStart::OnKillActive() {
    // Gives the following pages their Back button, which this page had removed.
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnKillActive();
}

HBRUSH CWCommonStart::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_FIRST_HINT) {
        pDC->SetTextColor(RGB(255, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        // The hollow stock brush lets the dialog's background show behind the red text. Stock
        // objects need no deleting, so returning one for each message leaks nothing.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

/////////////////////////////////////////////////////////////////////////////
// Step 2

BEGIN_MESSAGE_MAP(CWAudioSelDevOUT, CPropertyPage)
    ON_BN_CLICKED(IDC_REFRESH, &CWAudioSelDevOUT::OnRefresh)
    ON_BN_CLICKED(IDC_SKIP, &CWAudioSelDevOUT::OnSkip)
END_MESSAGE_MAP()

CWAudioSelDevOUT::CWAudioSelDevOUT() : CPropertyPage(IDD_AUDIO_OUT_SELECT) {}

void CWAudioSelDevOUT::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AUDIO_OUT_DEVICES, m_devices);
}

void CWAudioSelDevOUT::FillList() {
    FillDevices(m_devices, &CDeviceSettings::GetAudioOutDevices, CDeviceSettings::GetSelectedAudioOut(),
                "Default DirectSound Device");
}

BOOL CWAudioSelDevOUT::OnSetActive() {
    // Cleared on each entry, so a user who skipped and came back can still have a choice stored.
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bAudioOutSkipped = 0;
    SetBand(this, "Step 2", "Select audio playback device.");
    FillList();
    return CPropertyPage::OnSetActive();
}

BOOL CWAudioSelDevOUT::OnKillActive() {
    CMorvaneDlg* sheet = WizardOf(this);
    // Stored on every deactivation, so Back keeps the choice as well as Next. After a skip the
    // stored name is empty, and the next visit preselects the default again.
    CDeviceSettings::SetSelectedAudioOut(sheet && sheet->m_bAudioOutSkipped ? CString() : SelectedText(m_devices));
    return CPropertyPage::OnKillActive();
}

void CWAudioSelDevOUT::OnRefresh() { FillList(); }

// The flag must be set before Next is pressed, because OnKillActive reads it to decide what to
// store.
void CWAudioSelDevOUT::OnSkip() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bAudioOutSkipped = 1;
    PressNext(this);
}

/////////////////////////////////////////////////////////////////////////////
// Step 4

BEGIN_MESSAGE_MAP(CWAudioSelDevIN, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_AUDIO_IN_DEVICES, &CWAudioSelDevIN::OnDeviceChange)
    ON_BN_CLICKED(IDC_REFRESH, &CWAudioSelDevIN::OnRefresh)
    ON_BN_CLICKED(IDC_SKIP, &CWAudioSelDevIN::OnSkip)
END_MESSAGE_MAP()

CWAudioSelDevIN::CWAudioSelDevIN() : CPropertyPage(IDD_AUDIO_IN_SELECT) {}

void CWAudioSelDevIN::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AUDIO_IN_DEVICES, m_devices);
    DDX_Control(pDX, IDC_AUDIO_IN_LINES, m_lines);
}

void CWAudioSelDevIN::FillList() {
    FillDevices(m_devices, &CDeviceSettings::GetAudioInDevices, CDeviceSettings::GetSelectedAudioIn(), nullptr);
}

// Rebuilds the line list for the selected device. It binds the device's filter just long enough to
// read its lines; on a failure it shows an error and leaves the list empty but enabled.
void CWAudioSelDevIN::FillLines() {
    const CString device = SelectedText(m_devices);
    m_lines.EnableWindow(!device.IsEmpty());
    // Without a device no line of an earlier one stays behind.
    m_lines.ResetContent();
    if (device.IsEmpty())
        return;
    CWaitCursor wait;
    const CString stored = CDeviceSettings::GetSelectedLine();
    IBaseFilter* filter = nullptr;
    if (FAILED(CDeviceSettings::BindAudioInDevice(device, &filter)) || !filter) {
        ShowError(this, "Can not initialize selected device!");
        return;
    }
    CStringArray lines;
    HRESULT hr = CDeviceSettings::GetInputLines(filter, lines);
    // Released before the result is checked, so the failure path gives the filter back too.
    filter->Release();
    if (FAILED(hr)) {
        ShowError(this, "Can not retrieve lines list for selected device!");
        return;
    }
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        m_lines.AddString(lines[i]);
        names.emplace_back(lines[i].GetString());
    }
    // A stored line is preferred; without one MicrophoneLine chooses from the names just listed.
    SelectByPrefix(m_lines, stored.IsEmpty() ? CString(wizard::MicrophoneLine(names).c_str()) : stored);
}

BOOL CWAudioSelDevIN::OnSetActive() {
    SetBand(this, "Step 4", "Select audio capture device.");
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bAudioInSkipped = 0;
    FillList();
    // Must follow FillList, since the lines belong to the device selected there. Selecting an
    // entry in code sends no CBN_SELCHANGE, so OnDeviceChange would not do this.
    FillLines();
    return CPropertyPage::OnSetActive();
}

// Stores device and line on Next alone, so going Back leaves the earlier settings as they were. A
// skip empties both names.
LRESULT CWAudioSelDevIN::OnWizardNext() {
    CMorvaneDlg* sheet = WizardOf(this);
    const bool skipped = sheet && sheet->m_bAudioInSkipped;
    CDeviceSettings::SetSelectedAudioIn(skipped ? CString() : SelectedText(m_devices));
    CDeviceSettings::SetSelectedLine(skipped ? CString() : SelectedText(m_lines));
    return CPropertyPage::OnWizardNext();
}

void CWAudioSelDevIN::OnDeviceChange() { FillLines(); }
void CWAudioSelDevIN::OnRefresh() { FillList(); }

// OnWizardNext reads this flag, so it is set before the press.
void CWAudioSelDevIN::OnSkip() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bAudioInSkipped = 1;
    PressNext(this);
}

/////////////////////////////////////////////////////////////////////////////
// Step 6

BEGIN_MESSAGE_MAP(CWVideoSelDevice, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_VIDEO_DEVICES, &CWVideoSelDevice::OnSelection)
    ON_CBN_CLOSEUP(IDC_VIDEO_DEVICES, &CWVideoSelDevice::OnSelection)
    ON_BN_CLICKED(IDC_REFRESH, &CWVideoSelDevice::OnRefresh)
    ON_BN_CLICKED(IDC_SKIP, &CWVideoSelDevice::OnSkip)
END_MESSAGE_MAP()

CWVideoSelDevice::CWVideoSelDevice() : CPropertyPage(IDD_VIDEO_SELECT) {}

void CWVideoSelDevice::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIDEO_DEVICES, m_devices);
}

void CWVideoSelDevice::FillList() {
    FillDevices(m_devices, &CDeviceSettings::GetVideoDevices, CDeviceSettings::GetSelectedVideo(), nullptr);
}

// Allows Next just while a camera is selected; Skip is the way on without one.
void CWVideoSelDevice::UpdateNext() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(!SelectedText(m_devices).IsEmpty());
}

BOOL CWVideoSelDevice::OnSetActive() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bVideoSkipped = 0;
    SetBand(this, "Step 6", "Select video capture device.");
    FillList();
    BOOL result = CPropertyPage::OnSetActive();
    // Comes after the list is filled, as the button's state depends on the entry selected there.
    UpdateNext();
    return result;
}

BOOL CWVideoSelDevice::OnKillActive() {
    // The button is shared by all pages, so one disabled here for want of a camera must not stay
    // disabled after Back.
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(TRUE);
    return CPropertyPage::OnKillActive();
}

// Stores the camera on Next alone. After a skip the name is empty, and the flag, which stays set,
// makes the two camera test pages refuse activation.
LRESULT CWVideoSelDevice::OnWizardNext() {
    CMorvaneDlg* sheet = WizardOf(this);
    CDeviceSettings::SetSelectedVideo(sheet && sheet->m_bVideoSkipped ? CString() : SelectedText(m_devices));
    return CPropertyPage::OnWizardNext();
}

// Handles both a changed selection and the closing of the list. Running twice for one choice does
// no more than compute the same state again.
void CWVideoSelDevice::OnSelection() { UpdateNext(); }

void CWVideoSelDevice::OnRefresh() {
    FillList();
    // Refilling may change or lose the selection without a notification, so Next is updated by
    // hand.
    UpdateNext();
}

// PressNext enables the button itself, so skipping works with an empty list; the flag is set first
// for OnWizardNext.
void CWVideoSelDevice::OnSkip() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bVideoSkipped = 1;
    PressNext(this);
}

/////////////////////////////////////////////////////////////////////////////
// Step 9

BEGIN_MESSAGE_MAP(CWCommonEnd, CPropertyPage)
    ON_BN_CLICKED(IDC_GO_SUPPORT, &CWCommonEnd::OnSupport)
END_MESSAGE_MAP()

CWCommonEnd::CWCommonEnd() : CPropertyPage(IDD_COMMON_END) {}

BOOL CWCommonEnd::OnSetActive() {
    // Finish takes the place of Next on the last page.
    SetButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
    SetBand(this, "Step 9", "Finished.");
    return CPropertyPage::OnSetActive();
}

BOOL CWCommonEnd::OnKillActive() {
    // Turns Finish back into Next for a user who goes Back.
    SetButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnKillActive();
}

void CWCommonEnd::OnSupport() { OpenPage(LM_SUPPORT_URL); }
