/*
 * Runs the two camera tests, a plain mirror picture and a round trip through encoder and decoder.
 * Entering a page starts a short timer, whose handler builds a DirectShow graph from the stored
 * camera and runs it. A builder that fails leaves its reason in m_strLastError and returns false;
 * the caller shows it in the trouble dialog and tears the graph down. Leaving the page or
 * destroying it releases the graph too. Both pages refuse activation while the sheet's video skip
 * flag is set.
 */
#include "VideoTestPages.h"

#include <lmcore/DeviceRoutines.h>
#include <lmvideo/CodecFilters.h>

#include "DeviceSettings.h"
#include "EncoderPresets.h"
#include "MorvaneDlg.h"
#include "PageSupport.h"
#include "TroubleDlg.h"
#include "WizardRules.h"
#include "resource.h"

namespace {

// Both pages can use the same number, since a timer belongs to the window that set it.
constexpr UINT_PTR kBuildTimer = 777;

const char kContinueQuestion[] =
    "Your video capture if not capble of adjusting of output stream format.\n"
    "Working with camera default format can cause computer hangups or slowdowns when sending video.\n"
    "Continue test?";
const char kFormatRefused[] = "The camera's output format cannot be set.";

// Asks whether to go on with the camera's own format.
bool ContinueWithDefaultFormat(CWnd* page) {
    return ::MessageBoxA(page->GetSafeHwnd(), kContinueQuestion, "Warning", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// Leaving a camera page: no pending build, no graph, Next enabled again.
void LeaveCameraPage(CPropertyPage* page, CTestGraph& graph) {
    CWaitCursor wait;
    // Without this a page left before its timer fires would still build a graph and hold the
    // camera while hidden.
    page->KillTimer(kBuildTimer);
    graph.Release();
    if (CMorvaneDlg* sheet = WizardOf(page))
        sheet->EnableNext(TRUE);
}

// Blocks until the user has chosen. The dialog may switch the sheet to another page, so on return
// the calling page may no longer be the active one.
void ShowTrouble(CPropertyPage* page, const CString& description) {
    CTroubleDlg dialog(WizardOf(page), page);
    dialog.m_strError = description;
    dialog.DoModal();
}

// The stream configuration of the camera's capture pin, or null.
IAMStreamConfig* FindStreamConfig(ICaptureGraphBuilder2* builder, IBaseFilter* camera) {
    // The caller takes over the reference that a successful search returns. Null means the camera
    // offers no way to set its format.
    IAMStreamConfig* config = nullptr;
    if (SUCCEEDED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, IID_IAMStreamConfig,
                                         reinterpret_cast<void**>(&config))))
        return config;
    return nullptr;
}

}  // namespace

CString FormatHResult(HRESULT code) {
    CString text;
    // Eight upper-case hex digits with leading zeros; E_FAIL gives 80004005.
    text.Format("%08X", static_cast<unsigned>(code));
    return text;
}

// Sets the decoder's codec mode for the given class and preference and switches post-processing
// on. Every failure, a thrown exception included, comes back as E_FAIL, so callers don't see the
// decoder's own code.
HRESULT SetupDecoder(IBaseFilter* decoder, int bandwidthClass, int preference) {
    try {
        IDecoderPostProcessing* post = nullptr;
        if (!decoder ||
            FAILED(decoder->QueryInterface(IID_IDecoderPostProcessing, reinterpret_cast<void**>(&post))) || !post)
            return E_FAIL;
        HRESULT mode = post->SetCodecMode(core::PresetCodecMode(bandwidthClass, preference));
        HRESULT filters = post->SetPostProcessing(1, 1);
        // Both results are kept and judged after the release, so the interface is given back
        // whichever call failed.
        post->Release();
        return SUCCEEDED(mode) && SUCCEEDED(filters) ? S_OK : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

/////////////////////////////////////////////////////////////////////////////
// Step 7

BEGIN_MESSAGE_MAP(CWVideoAdjustCam, CPropertyPage)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_MIRROR_YES, &CWVideoAdjustCam::OnYes)
    ON_BN_CLICKED(IDC_MIRROR_NO, &CWVideoAdjustCam::OnNo)
    ON_BN_CLICKED(IDC_ADJUST, &CWVideoAdjustCam::OnAdjust)
END_MESSAGE_MAP()

CWVideoAdjustCam::CWVideoAdjustCam() : CPropertyPage(IDD_VIDEO_MIRROR) {}

void CWVideoAdjustCam::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MIRROR_FRAME, m_mirror);
}

BOOL CWVideoAdjustCam::OnInitDialog() {
    BOOL result = CPropertyPage::OnInitDialog();
    // Next and Adjust wait for the user to confirm the picture with Yes.
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(FALSE);
    GetDlgItem(IDC_ADJUST)->EnableWindow(FALSE);
    return result;
}

BOOL CWVideoAdjustCam::OnSetActive() {
    SetBand(this, "Step 7", "Test video mirror.");
    CMorvaneDlg* sheet = WizardOf(this);
    // Refusing activation makes the sheet move on in the direction of travel. After a skipped
    // camera, steps 7 and 8 both refuse, so Next leads from step 6 to step 9 and Back returns the
    // same way.
    if (sheet && sheet->m_bVideoSkipped)
        return FALSE;
    BOOL result = CPropertyPage::OnSetActive();
    // A mirror confirmed on an earlier visit leaves Next as it is, so the user need not answer
    // again.
    if (sheet && !sheet->m_bMirrorConfirmed)
        sheet->EnableNext(FALSE);
    // Building blocks the thread, so it is put off for 100 ms to let the page appear first.
    SetTimer(kBuildTimer, 100, nullptr);
    return result;
}

BOOL CWVideoAdjustCam::OnKillActive() {
    LeaveCameraPage(this, m_graph);
    return CPropertyPage::OnKillActive();
}

// Remembers the confirmation for later visits; OnSetActive reads it.
LRESULT CWVideoAdjustCam::OnWizardNext() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->m_bMirrorConfirmed = 1;
    return CPropertyPage::OnWizardNext();
}

void CWVideoAdjustCam::OnDestroy() {
    // Released while the frame window that holds the picture still exists.
    TearDown();
    CPropertyPage::OnDestroy();
}

void CWVideoAdjustCam::TearDown() { m_graph.Release(); }

// Builds camera to preview window in fixed order: graph, camera, format, rendering, window, start.
// On failure it leaves the partly built graph for the caller to tear down.
bool CWVideoAdjustCam::BuildMirror() {
    m_strLastError.Empty();
    if (FAILED(m_graph.Create())) {
        m_strLastError = "Failed to create or initialize core Direct Show components.";
        return false;
    }
    ComRef<IBaseFilter> camera;
    if (FAILED(CDeviceSettings::BindVideoDevice(CDeviceSettings::GetSelectedVideo(), camera.Out())) || !camera ||
        FAILED(m_graph.Add(camera.Get(), L"Capture"))) {
        m_strLastError = "Failed to initialize capture device";
        return false;
    }
    ComRef<IAMStreamConfig> config;
    *config.Out() = FindStreamConfig(m_graph.Builder(), camera.Get());
    // A camera without stream configuration and one that refuses the format are treated alike: the
    // user decides whether to go on with the camera's own format.
    if (!config || !CDeviceSettings::SetCaptureFormat(config.Get())) {
        if (!ContinueWithDefaultFormat(this)) {
            m_strLastError = kFormatRefused;
            return false;
        }
    }
    // With no target filter given, the graph builder picks the renderer itself.
    if (FAILED(m_graph.Builder()->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, camera.Get(), nullptr,
                                               nullptr))) {
        m_strLastError = "Failed to render stream from capture device.";
        return false;
    }
    // Rendering has to come first, as it creates the video window. Placing it before Run keeps the
    // picture from starting in a separate window of its own.
    if (FAILED(PlaceVideoWindow(m_graph.Graph(), m_mirror))) {
        m_strLastError = "Failed to setup video mirror window";
        return false;
    }
    if (FAILED(m_graph.Run())) {
        m_strLastError = "Failed to start streaming";
        return false;
    }
    return true;
}

void CWVideoAdjustCam::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kBuildTimer) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    CWaitCursor wait;
    // Makes the timer fire once. It must stop before the build, because a message box opened there
    // dispatches messages and a running timer would start a second build inside the first.
    KillTimer(kBuildTimer);
    // Yes stays disabled unless the build succeeds, so a picture that never appeared can't be
    // confirmed.
    GetDlgItem(IDC_MIRROR_YES)->EnableWindow(FALSE);
    if (BuildMirror()) {
        GetDlgItem(IDC_MIRROR_YES)->EnableWindow(TRUE);
        return;
    }
    ShowTrouble(this, m_strLastError);
    // After the dialog, so the failed graph stays until the user has answered. If the user jumped
    // to another step, leaving the page has already released it.
    TearDown();
}

void CWVideoAdjustCam::OnYes() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(TRUE);
    GetDlgItem(IDC_ADJUST)->EnableWindow(TRUE);
}

// Takes back an earlier Yes before offering help, so Next is closed again if the user stays here.
void CWVideoAdjustCam::OnNo() {
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(FALSE);
    GetDlgItem(IDC_ADJUST)->EnableWindow(FALSE);
    ShowTrouble(this, "Camera is not working");
}

// Opens the camera's own settings while the mirror runs. The camera is looked up by the name
// BuildMirror added it under, so the two names must match.
void CWVideoAdjustCam::OnAdjust() {
    ComRef<IBaseFilter> camera;
    *camera.Out() = m_graph.Find(L"Capture");
    ComRef<ISpecifyPropertyPages> specify;
    // The null check comes first: without a running graph there is no camera to query, and the
    // same message is shown.
    if (!camera || FAILED(camera->QueryInterface(IID_ISpecifyPropertyPages, specify.OutVoid()))) {
        ::MessageBoxA(m_hWnd, "There is no setting dialog for this camera available", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    CAUUID pages{};
    if (SUCCEEDED(specify->GetPages(&pages))) {
        if (pages.cElems > 0) {
            IUnknown* objects[] = {camera.Get()};
            OleCreatePropertyFrame(m_hWnd, 20, 20, nullptr, 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr);
        }
        // GetPages allocates the array and the caller owns it, so it is freed even when it lists
        // no pages.
        CoTaskMemFree(pages.pElems);
    }
}

/////////////////////////////////////////////////////////////////////////////
// Step 8

BEGIN_MESSAGE_MAP(CWVideoTestCoder, CPropertyPage)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CBN_SELCHANGE(IDC_BANDWIDTH, &CWVideoTestCoder::OnListChange)
    ON_CBN_SELCHANGE(IDC_PREFERENCE, &CWVideoTestCoder::OnListChange)
END_MESSAGE_MAP()

CWVideoTestCoder::CWVideoTestCoder() : CPropertyPage(IDD_VIDEO_CODER) {}

void CWVideoTestCoder::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREFERENCE, m_preference);
    DDX_Control(pDX, IDC_BANDWIDTH, m_bandwidth);
    DDX_Control(pDX, IDC_RESULT_FRAME, m_result);
    DDX_Control(pDX, IDC_SOURCE_FRAME, m_source);
}

BOOL CWVideoTestCoder::OnInitDialog() {
    BOOL result = CPropertyPage::OnInitDialog();
    // The position in each list is the number passed on as bandwidth class or preference, so the
    // order matters: as added, "9600 bps" is class 0 and "128000 bps" class 4, "Image quality" is
    // preference 0 and "Frame rate" 2.
    for (LPCTSTR text : {"9600 bps", "14400 bps", "28800 bps", "56000 bps", "128000 bps"})
        m_bandwidth.AddString(text);
    for (LPCTSTR text : {"Image quality", "Balance", "Frame rate"})
        m_preference.AddString(text);
    return result;
}

BOOL CWVideoTestCoder::OnSetActive() {
    CMorvaneDlg* sheet = WizardOf(this);
    if (sheet && sheet->m_bVideoSkipped)
        return FALSE;
    BOOL result = CPropertyPage::OnSetActive();
    if (sheet)
        sheet->EnableNext(TRUE);
    SetBand(this, "Step 8", "Test your computer for maximum video throughput.");
    // Entry 2, "Frame rate", matches the preference OnTimer uses for the first test. When no
    // bandwidth is stored, class 1, "14400 bps", is selected below.
    m_preference.SetCurSel(2);
    // The stored bandwidth is only read.
    m_bandwidth.SetCurSel(static_cast<int>(AfxGetApp()->GetProfileInt("VideoOptions", "Bandwidth", 1)));
    SetTimer(kBuildTimer, 100, nullptr);
    return result;
}

BOOL CWVideoTestCoder::OnKillActive() {
    LeaveCameraPage(this, m_graph);
    return CPropertyPage::OnKillActive();
}

void CWVideoTestCoder::OnDestroy() {
    TearDown();
    CPropertyPage::OnDestroy();
}

void CWVideoTestCoder::TearDown() { m_graph.Release(); }

// Builds and starts one test. On failure it shows the reason and then releases what was built.
void CWVideoTestCoder::RunTest(int bandwidthClass, int preference) {
    if (BuildTest(bandwidthClass, preference))
        return;
    ShowTrouble(this, m_strLastError);
    TearDown();
}

void CWVideoTestCoder::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kBuildTimer) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    CWaitCursor wait;
    // Stopped before the build for the same reason as on the mirror page: BuildTest can open a
    // message box.
    KillTimer(kBuildTimer);
    RunTest(m_bandwidth.GetCurSel(), 2);
}

void CWVideoTestCoder::OnListChange() {
    CWaitCursor wait;
    // The running graph holds the camera, so it is released before another is built with the new
    // settings.
    TearDown();
    const int bandwidthClass = m_bandwidth.GetCurSel();
    const int preference = m_preference.GetCurSel();
    // An empty selection gives -1, and no test is started until both lists have one.
    if (bandwidthClass >= 0 && preference >= 0)
        RunTest(bandwidthClass, preference);
}

// Joins the camera to a tee with two branches: one through encoder and decoder to the result
// window, the other straight to the mirror window, so the user can compare them. All filters are
// added and set up before they are connected. On failure the partly built graph is left for
// RunTest to release.
bool CWVideoTestCoder::BuildTest(int bandwidthClass, int preference) {
    m_strLastError.Empty();
    // Stores the text with the code in hex and returns false, so each step can report and leave in
    // one statement. The text ends just before the digits, as in "Failed to start streaming:
    // 80004005".
    auto fail = [this](const char* text, HRESULT hr) {
        m_strLastError = CString(text) + FormatHResult(hr);
        return false;
    };
    if (FAILED(m_graph.Create()))
        return fail("Failed to create or initialize core Direct Show components: ", E_FAIL);

    ComRef<IBaseFilter> camera;
    if (FAILED(CDeviceSettings::BindVideoDevice(CDeviceSettings::GetSelectedVideo(), camera.Out())) || !camera)
        return fail("Failed to initialize capture device: ", E_FAIL);
    if (FAILED(m_graph.Add(camera.Get(), L"Capture"))) {
        m_strLastError = "Failed to initialize capture device";
        return false;
    }
    ICaptureGraphBuilder2* builder = m_graph.Builder();
    ComRef<IAMStreamConfig> config;
    *config.Out() = FindStreamConfig(builder, camera.Get());
    // Unlike on the mirror page, a camera without stream configuration goes on with its own format
    // and no question.
    if (config) {
        if (CDeviceSettings::IsDVFormat(config.Get())) {
            // Two DV decoders at the smallest picture, in place before the connections.
            for (LPCWSTR name : {L"DVDec1", L"DVDec2"}) {
                ComRef<IBaseFilter> dv;
                // A missing DV decoder is no failure here; the connections below then decide
                // whether the test can run.
                if (FAILED(m_graph.CreateAndAdd(CLSID_DVVideoCodec, name, dv.Out())))
                    break;
                ComRef<IIPDVDec> display;
                if (SUCCEEDED(dv->QueryInterface(IID_IIPDVDec, display.OutVoid())))
                    display->put_IPDisplay(DVRESOLUTION_DC);
            }
        } else if (!CDeviceSettings::SetCaptureFormat(config.Get()) && !ContinueWithDefaultFormat(this)) {
            m_strLastError = kFormatRefused;
            return false;
        }
    }

    HRESULT hr = S_OK;
    ComRef<IBaseFilter> result, mirror;
    // The renderers are created by hand instead of being left to the graph builder, so each branch
    // ends in a known filter whose window can be placed later.
    if (FAILED(hr = m_graph.CreateAndAdd(CLSID_VideoRenderer, L"Result", result.Out())) ||
        FAILED(hr = m_graph.CreateAndAdd(CLSID_VideoRenderer, L"Mirror", mirror.Out())))
        return fail("Failed to create or initialize video render: ", hr);

    ComRef<IBaseFilter> encoder;
    // The preset is applied just when the filter was created, and hr keeps the code of whichever
    // step failed for the message.
    if (FAILED(hr = m_graph.CreateAndAdd(CLSID_YqjCompressorFilter, L"Encoder", encoder.Out())) ||
        // The wizard's build of the preset also sets the compressor's codec mode.
        FAILED(hr = ApplyEncoderPreset(encoder.Get(), bandwidthClass, preference, true)))
        return fail("Failed to create or initialize video encoder: ", hr);

    ComRef<IBaseFilter> decoder;
    // Class and preference are the same as for the encoder, so both ends are set up for one
    // choice.
    if (FAILED(hr = m_graph.CreateAndAdd(CLSID_YqjDecoderFilter, L"Decoder", decoder.Out())) ||
        FAILED(hr = SetupDecoder(decoder.Get(), bandwidthClass, preference)))
        return fail("Failed to create or initialize video decoder: ", hr);

    ComRef<IBaseFilter> tee;
    if (FAILED(hr = m_graph.CreateAndAdd(CLSID_SmartTee, L"Tee", tee.Out())))
        return fail("Failed to create Smart Tee: ", hr);

    // The first link uses the camera's capture pin. From the tee on, the null category accepts an
    // unconnected output, so the encoder takes one pin here.
    if (FAILED(hr = builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.Get(), nullptr, tee.Get())) ||
        FAILED(hr = builder->RenderStream(nullptr, &MEDIATYPE_Video, tee.Get(), nullptr, encoder.Get())))
        return fail("Failed to render stream from video capture: ", hr);
    if (FAILED(hr = builder->RenderStream(nullptr, &MEDIATYPE_Video, encoder.Get(), nullptr, decoder.Get())))
        return fail("Failed to render stream from video encoder: ", hr);
    if (FAILED(hr = builder->RenderStream(nullptr, &MEDIATYPE_Video, decoder.Get(), nullptr, result.Get())))
        return fail("Failed to render stream from video decoder:", hr);
    // Takes the tee output that the encoder left over, so it has to follow the encoder's link.
    if (FAILED(hr = builder->RenderStream(nullptr, &MEDIATYPE_Video, tee.Get(), nullptr, mirror.Get())))
        return fail("Failed to render preview stream from capture device: ", hr);

    // The mirror branch goes into the source frame and the decoded branch into the result frame.
    // Both are placed before Run, so neither starts in a window of its own.
    if (FAILED(hr = PlaceVideoWindow(mirror.Get(), m_source)))
        return fail("Failed to initialize video window(1): ", hr);
    if (FAILED(hr = PlaceVideoWindow(result.Get(), m_result)))
        return fail("Failed to initialize video window(2): ", hr);
    if (FAILED(hr = m_graph.Run()))
        return fail("Failed to start streaming: ", hr);
    return true;
}
