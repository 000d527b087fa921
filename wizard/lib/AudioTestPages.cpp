/*
 * Runs the wizard's two sound tests, each on a DirectShow graph held in the page's m_graph. Step 3
 * plays a wave file to the chosen output device and polls the graph until the sound ends. Step 5
 * sends the microphone through an encoder and a decoder to a renderer, while a timer copies the
 * encoder's levels to the meter. Filters are added under fixed names, and later handlers find them
 * again by those names. Step 3 also sets m_bSpeakerTested on the sheet, which decides how Step 5
 * chooses its renderer.
 */
#include "AudioTestPages.h"

#include <QNaudio.h>
#include <SpeechFilterInterfaces.h>

#include "DeviceSettings.h"
#include "MorvaneApp.h"
#include "MorvaneDlg.h"
#include "PageSupport.h"
#include "WizardRules.h"
#include "resource.h"

namespace {

// kBuildTimer fires once to build the Step 5 loop; kPollTimer repeats and serves both pages, each
// on its own window.
constexpr UINT_PTR kBuildTimer = 777;
constexpr UINT_PTR kPollTimer = 778;

// The length -1 makes the size include the terminating null, so 1 means an empty text and 0 a
// failed conversion; both return an empty string. ReleaseBuffer then finds the length from the
// terminator that was written.
CStringW Wide(const CString& text) {
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    CStringW wide;
    if (size > 1) {
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide.GetBuffer(size), size);
        wide.ReleaseBuffer();
    }
    return wide;
}

// The interface of a filter, or null.
template <class T>
T* Query(IUnknown* object, REFIID iid) {
    // QueryInterface adds a reference that the caller must release; the callers here put the
    // result into a ComRef for that. A null object gives null, so the result of a failed search
    // can be passed straight in.
    T* result = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&result))))
        return result;
    return nullptr;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Step 3

BEGIN_MESSAGE_MAP(CWAudioTestPlayback, CPropertyPage)
    ON_BN_CLICKED(IDC_TEST_SPEAKERS, &CWAudioTestPlayback::OnTestSpeakers)
    ON_BN_CLICKED(IDC_STOP_TEST, &CWAudioTestPlayback::OnStopTest)
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CWAudioTestPlayback::CWAudioTestPlayback() : CPropertyPage(IDD_AUDIO_PLAYBACK) {}

void CWAudioTestPlayback::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STOP_TEST, m_stop);
    DDX_Control(pDX, IDC_TEST_SPEAKERS, m_test);
    DDX_Control(pDX, IDC_PLAYBACK_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_PLAYBACK_VOLUME, m_volume);
}

BOOL CWAudioTestPlayback::OnSetActive() {
    CWaitCursor wait;
    // Returning FALSE makes the property sheet pass over this page, so nothing else here may run
    // when the user has skipped audio output.
    CMorvaneDlg* sheet = WizardOf(this);
    if (sheet && sheet->m_bAudioOutSkipped)
        return FALSE;
    BOOL result = CPropertyPage::OnSetActive();
    // Next stays disabled until StartTest has once got the sound running. Coming back to the page
    // after that leaves it enabled.
    if (sheet && !sheet->m_bSpeakerTested)
        sheet->EnableNext(FALSE);
    SetBand(this, "Step 3", "Test your speaker and playback volume.");
    m_volume.SetRange(-100, 0, TRUE);
    m_volume.SetPos(CDeviceSettings::GetPlaybackLevel());
    m_volume.SetTicFreq(10);
    m_progress.SetPos(0);
    return result;
}

// The Next button belongs to the sheet, not the page. It is enabled again here so that a page left
// without a test does not leave it disabled for the others.
BOOL CWAudioTestPlayback::OnKillActive() {
    EndTest();
    if (CMorvaneDlg* sheet = WizardOf(this))
        sheet->EnableNext(TRUE);
    return CPropertyPage::OnKillActive();
}

// The graph must go while the window still exists, because EndTest also stops the timer and sets
// the buttons.
void CWAudioTestPlayback::OnDestroy() {
    EndTest();
    CPropertyPage::OnDestroy();
}

void CWAudioTestPlayback::OnTestSpeakers() { StartTest(); }
void CWAudioTestPlayback::OnStopTest() { EndTest(); }

// Builds the graph in the order source, renderer, connection, run. Each failure shows its message
// and returns before the buttons, the Next button or m_bSpeakerTested change, so the user can
// simply try again.
void CWAudioTestPlayback::StartTest() {
    CWaitCursor wait;
    // Stops the polling of an earlier test, so that no tick looks at a graph that is only half
    // built and ends it for not running.
    KillTimer(kPollTimer);
    if (FAILED(m_graph.Create())) {
        ShowError(this, "Failed to create or initialize core Direct Show components.");
        return;
    }
    const CStringW file = Wide(GetModuleFolder() + "\\test.wav");
    ComRef<IBaseFilter> source;
    if (FAILED(m_graph.Graph()->AddSourceFilter(file, L"filesrc", source.Out())) || !source) {
        ShowError(this, "Failed to open stream from test file");
        return;
    }
    ComRef<IBaseFilter> render;
    // A bind can report success and still yield no filter, hence the separate null test. The name
    // "render" is the one OnHScroll looks for when the volume slider moves.
    if (FAILED(CDeviceSettings::BindAudioOutDevice(CDeviceSettings::GetSelectedAudioOut(), render.Out())) ||
        !render || FAILED(m_graph.Add(render.Get(), L"render"))) {
        ShowError(this, "Failed open audio output device");
        return;
    }
    if (FAILED(m_graph.Builder()->RenderStream(nullptr, nullptr, source.Get(), nullptr, render.Get()))) {
        ShowError(this, "Failed to render audio stream");
        return;
    }
    if (FAILED(m_graph.Run())) {
        ShowError(this, "Failed to start streaming");
        return;
    }
    // Stays 0 when the graph offers no position interface or cannot tell the duration.
    REFTIME duration = 0;
    ComRef<IMediaPosition> position;
    if (SUCCEEDED(m_graph.Graph()->QueryInterface(IID_IMediaPosition, position.OutVoid())))
        position->get_Duration(&duration);
    // PBM_SETRANGE carries 16-bit bounds.
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(duration * 1000)));
    m_progress.SetPos(0);

    SetTimer(kPollTimer, 100, nullptr);
    m_test.EnableWindow(FALSE);
    m_stop.EnableWindow(TRUE);
    // Reached only when the graph runs. The flag lets the user move on and makes BuildLoop in Step
    // 5 use the selected output device.
    if (CMorvaneDlg* sheet = WizardOf(this)) {
        sheet->EnableNext(TRUE);
        sheet->m_bSpeakerTested = 1;
    }
}

// Brings the page back to its idle state from any point: Stop, the end of the sound, leaving the
// page or destroying it. It may run repeatedly, and before the controls are attached by
// DoDataExchange, so each window handle is tested first.
void CWAudioTestPlayback::EndTest() {
    if (m_hWnd)
        KillTimer(kPollTimer);
    m_graph.Release();
    if (m_test.m_hWnd)
        m_test.EnableWindow(TRUE);
    if (m_stop.m_hWnd)
        m_stop.EnableWindow(FALSE);
}

void CWAudioTestPlayback::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPollTimer)
        PollTest();
    else
        CPropertyPage::OnTimer(nIDEvent);
}

// The test ends when the graph reports completion, stops running, or
// reaches a duration above 0 (renderers without seeking report 0).
void CWAudioTestPlayback::PollTest() {
    // After EndTest has released the graph this pointer must not be used again, which is why each
    // call of it below returns at once or is the last step.
    IGraphBuilder* graph = m_graph.Graph();
    if (!graph) {
        EndTest();
        return;
    }
    ComRef<IMediaEvent> events;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEvent, events.OutVoid()))) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        bool complete = false;
        // The timeout 0 makes GetEvent return at once when the queue is empty. The loop drains the
        // queue even after EC_COMPLETE, because the parameters of every event fetched must be
        // freed.
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            if (code == EC_COMPLETE)
                complete = true;
            events->FreeEventParams(code, p1, p2);
        }
        if (complete) {
            EndTest();
            return;
        }
    }
    ComRef<IMediaControl> control;
    // Starts as stopped, so a state that cannot be read ends the test just as a stopped graph
    // does.
    OAFilterState state = State_Stopped;
    if (FAILED(graph->QueryInterface(IID_IMediaControl, control.OutVoid())) || FAILED(control->GetState(0, &state)) ||
        state != State_Running) {
        EndTest();
        return;
    }
    ComRef<IMediaPosition> position;
    REFTIME duration = 0, current = 0;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaPosition, position.OutVoid())) &&
        SUCCEEDED(position->get_Duration(&duration)) && SUCCEEDED(position->get_CurrentPosition(&current))) {
        if (duration > 0) {
            // Position in milliseconds, the unit of the range set in StartTest: 1.5 seconds gives
            // 1500.
            m_progress.SetPos(static_cast<int>(current * 1000));
            if (current >= duration)
                EndTest();
        }
    }
}

void CWAudioTestPlayback::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // All horizontal sliders and scroll bars of a page report through this one message, so the
    // sender's handle picks out the volume slider.
    if (pScrollBar && pScrollBar->m_hWnd == m_volume.m_hWnd) {
        ComRef<IBaseFilter> render;
        if (IBaseFilter* found = m_graph.Find(L"render"))
            *render.Out() = found;
        // Called with or without a test: when no renderer is found, render is empty and the new
        // level is still handed on.
        CDeviceSettings::SetPlaybackLevel(m_volume.GetPos(), render.Get());
        return;
    }
    CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

/////////////////////////////////////////////////////////////////////////////
// Step 5

BEGIN_MESSAGE_MAP(CWAudioTestCapture, CPropertyPage)
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
    ON_CBN_SELCHANGE(IDC_COMPRESSION, &CWAudioTestCapture::OnBitrateChange)
    ON_CBN_SELCHANGE(IDC_SPEECH_DETECTOR, &CWAudioTestCapture::OnDetectorChange)
    ON_BN_CLICKED(IDC_AUTO_VOLUME, &CWAudioTestCapture::OnAutoVolume)
    ON_MESSAGE(WM_LEVEL_HINT, &CWAudioTestCapture::OnLevelHint)
END_MESSAGE_MAP()

CWAudioTestCapture::CWAudioTestCapture() : CPropertyPage(IDD_AUDIO_CAPTURE) {}

void CWAudioTestCapture::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPEECH_DETECTOR, m_detector);
    DDX_Control(pDX, IDC_COMPRESSION, m_bitrate);
    DDX_Control(pDX, IDC_CAPTURE_VOLUME, m_volume);
    DDX_Control(pDX, IDC_LEVEL_METER, m_meter);
    DDX_Check(pDX, IDC_AUTO_VOLUME, m_bAutoVolume);
}

BOOL CWAudioTestCapture::OnInitDialog() {
    BOOL result = CPropertyPage::OnInitDialog();
    // The position in each list is the value stored in the profile, and the detector's is also
    // passed to SetNoiseSuppression. Reordering the texts would change the meaning of stored
    // settings.
    for (LPCTSTR text : {"Low (1200 bps)", "Medium (2400 bps)", "High (3600 bps)"})
        m_bitrate.AddString(text);
    for (LPCTSTR text : {"Off", "Aggresive", "Normal", "Soft"})
        m_detector.AddString(text);
    return result;
}

BOOL CWAudioTestCapture::OnSetActive() {
    SetBand(this, "Step 5", "Test your microphone.");
    m_meter.SetBarColors(RGB(0, 0, 160), RGB(0, 160, 0), RGB(160, 0, 0));
    m_meter.SetBackColors(RGB(192, 192, 208), RGB(192, 208, 192), RGB(208, 192, 192));
    CMorvaneDlg* sheet = WizardOf(this);
    if (sheet && sheet->m_bAudioInSkipped)
        return FALSE;
    BOOL result = CPropertyPage::OnSetActive();
    // The box starts clear on each activation; UpdateData(FALSE) carries that to the control
    // before anything reads it back.
    m_bAutoVolume = FALSE;
    UpdateData(FALSE);
    // OnTimer raises lower readings to 10, the bottom of this range, so that the bar never gets a
    // negative height.
    m_meter.SetRange(10, 78);
    m_meter.SetThresholds(CDeviceSettings::GetSilenceLevel(), 70);
    m_volume.SetRange(0, 1000, TRUE);
    // The slider counts thousandths: a level of 0.25 puts it at 250, and OnHScroll multiplies by
    // 0.001 to get back.
    m_volume.SetPos(wizard::CaptureLevelValue(CDeviceSettings::GetCaptureLevel()));
    m_volume.SetTicFreq(100);
    CWinApp* app = AfxGetApp();
    // Without a stored value the choices are index 1, Medium, and index 2, Normal.
    m_bitrate.SetCurSel(static_cast<int>(app->GetProfileInt("AudioOptions", "Compression", 1)));
    m_detector.SetCurSel(static_cast<int>(app->GetProfileInt("AudioOptions", "SpeechDetector", 2)));
    SetTimer(kPollTimer, 50, nullptr);
    // The loop is built from OnTimer, so activation finishes before any device is opened or an
    // error message appears.
    SetTimer(kBuildTimer, 100, nullptr);
    return result;
}

BOOL CWAudioTestCapture::OnKillActive() {
    // A build still pending would otherwise open the microphone after the page has been left.
    KillTimer(kBuildTimer);
    // Fetches the check box into m_bAutoVolume before it is stored.
    UpdateData(TRUE);
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt("Devices", "AudioAutoVolume", m_bAutoVolume ? 1 : 0);
    app->WriteProfileInt("AudioOptions", "Compression", m_bitrate.GetCurSel());
    app->WriteProfileInt("AudioOptions", "SpeechDetector", m_detector.GetCurSel());
    m_graph.Release();
    return CPropertyPage::OnKillActive();
}

void CWAudioTestCapture::OnDestroy() {
    m_graph.Release();
    CPropertyPage::OnDestroy();
}

// Builds and starts the chain capture, encoder, decoder, renderer. Errors are shown here, so the
// callers ignore the result. The filter names matter: "capture" and "encoder" are looked up later
// by the slider, timer and hint handlers.
bool CWAudioTestCapture::BuildLoop() {
    CWaitCursor wait;
    if (FAILED(m_graph.Create())) {
        ShowError(this, "Failed to create or initialize core Direct Show components.");
        return false;
    }
    ComRef<IBaseFilter> capture;
    if (FAILED(CDeviceSettings::BindAudioInDevice(CDeviceSettings::GetSelectedAudioIn(), capture.Out())) ||
        !capture || FAILED(m_graph.Add(capture.Get(), L"capture"))) {
        ShowError(this, "Failed to open capture device");
        return false;
    }
    ComRef<IBaseFilter> encoder;
    if (FAILED(m_graph.CreateAndAdd(CLSID_VorbisCompressor, L"encoder", encoder.Out()))) {
        ShowError(this, "Failed to initailize audio encoder");
        return false;
    }
    ComRef<IBaseFilter> decoder;
    if (FAILED(m_graph.CreateAndAdd(CLSID_VorbisDecompressor, L"decoder", decoder.Out()))) {
        ShowError(this, "Failed to initailize audio decoder");
        return false;
    }

    // Speech-codec framing; the Vorbis filters answer none of these.
    ComRef<IPin> pin;
    // Looks for an unconnected capture pin. This block has to stay ahead of the RenderStream
    // calls, because buffer sizes can only be suggested before the pin is connected.
    if (SUCCEEDED(m_graph.Builder()->FindPin(capture.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio,
                                             TRUE, 0, pin.Out())) &&
        pin) {
        ComRef<IAMBufferNegotiation> negotiation;
        ComRef<ISpeechFraming> encoderFraming, decoderFraming;
        *negotiation.Out() = Query<IAMBufferNegotiation>(pin.Get(), IID_IAMBufferNegotiation);
        *encoderFraming.Out() = Query<ISpeechFraming>(encoder.Get(), IID_ISpeechFraming);
        *decoderFraming.Out() = Query<ISpeechFraming>(decoder.Get(), IID_ISpeechFraming);
        // The framing is set only when all three interfaces answer, so encoder and decoder get the
        // same number of frames per packet or neither is touched.
        if (negotiation && encoderFraming && decoderFraming) {
            // Used when the encoder gives no positive frame size; the buffers are then 160 * 40 =
            // 6400 bytes.
            int frame = 160;
            int asked = 0;
            if (SUCCEEDED(encoderFraming->GetFrameSize(&asked)) && asked > 0)
                frame = asked;
            ALLOCATOR_PROPERTIES props{};
            negotiation->GetAllocatorProperties(&props);
            props.cBuffers = 2;
            props.cbBuffer = frame * 40;
            props.cbAlign = 2;
            props.cbPrefix = 0;
            negotiation->SuggestAllocatorProperties(&props);
            encoderFraming->SetFramesPerPacket(20);
            decoderFraming->SetFramesPerPacket(20);
        }
        ComRef<ISpeechNoiseSuppression> suppression;
        *suppression.Out() = Query<ISpeechNoiseSuppression>(encoder.Get(), IID_ISpeechNoiseSuppression);
        if (suppression)
            suppression->SetNoiseSuppression(m_detector.GetCurSel());
    }

    ComRef<IBaseFilter> render;
    CMorvaneDlg* sheet = WizardOf(this);
    // Without a speaker test render stays empty, and the last RenderStream call, given no sink,
    // falls back to the default renderer.
    if (sheet && sheet->m_bSpeakerTested) {
        if (FAILED(CDeviceSettings::BindAudioOutDevice(CDeviceSettings::GetSelectedAudioOut(), render.Out())) ||
            !render || FAILED(m_graph.Add(render.Get(), L"render"))) {
            ShowError(this, "Failed to open audio render device");
            return false;
        }
    }
    ICaptureGraphBuilder2* builder = m_graph.Builder();
    // The calls go down the chain, each starting at the filter the one before ended at, and the
    // first failure stops the rest. The capture category applies only to the capture device's
    // pins.
    if (FAILED(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, capture.Get(), nullptr, encoder.Get())) ||
        FAILED(builder->RenderStream(nullptr, &MEDIATYPE_Audio, encoder.Get(), nullptr, decoder.Get())) ||
        FAILED(builder->RenderStream(nullptr, &MEDIATYPE_Audio, decoder.Get(), nullptr, render.Get()))) {
        ShowError(this, "Failed to render audio stream");
        return false;
    }
    if (FAILED(m_graph.Run())) {
        ShowError(this, "Failed to start streaming");
        return false;
    }
    // Each build creates a new encoder that knows nothing of earlier settings, so the silence
    // level and the hint window are given to it again.
    CDeviceSettings::SetSilenceLevel(CDeviceSettings::GetSilenceLevel(), encoder.Get());
    ApplyAutoVolume();
    return true;
}

// Reads the check box and brings slider and encoder into line with it. It runs on a click and
// after each build; with no loop running, only the slider changes.
void CWAudioTestCapture::ApplyAutoVolume() {
    UpdateData(TRUE);
    m_volume.EnableWindow(!m_bAutoVolume);
    ComRef<IBaseFilter> encoder;
    *encoder.Out() = m_graph.Find(L"encoder");
    ComRef<ILevelHintWindow> hints;
    *hints.Out() = Query<ILevelHintWindow>(encoder.Get(), IID_ILevelHintWindow);
    // A null window tells the encoder to stop sending hints; otherwise they arrive at this page as
    // WM_LEVEL_HINT.
    if (hints)
        hints->SetLevelWindow(m_bAutoVolume ? m_hWnd : nullptr, WM_LEVEL_HINT);
}

void CWAudioTestCapture::OnAutoVolume() { ApplyAutoVolume(); }

LRESULT CWAudioTestCapture::OnLevelHint(WPARAM, LPARAM lParam) {
    // A hint can still arrive after the box was cleared or the loop released, and must not move
    // the level then.
    if (!m_bAutoVolume || !m_graph.Exists())
        return 0;
    const float stored = CDeviceSettings::GetCaptureLevel();
    // The hint is in hundredths: from 0.5, a hint of -5 gives 0.45 and slider position 450.
    const float level = static_cast<float>(wizard::HintedCaptureLevel(stored, static_cast<long>(lParam)));
    // Comparing floats exactly works here, since a step of 0 converts back to the same value. At
    // the limit 1.0 a further upward hint changes nothing and the device is left alone.
    if (level != stored) {
        ComRef<IBaseFilter> capture;
        *capture.Out() = m_graph.Find(L"capture");
        CDeviceSettings::SetCaptureLevel(level, capture.Get());
        m_volume.SetPos(wizard::CaptureLevelValue(level));
    }
    return 0;
}

void CWAudioTestCapture::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kBuildTimer) {
        // Killed before the build, so that it happens once; a timer left running would build the
        // loop anew every 100 ms.
        KillTimer(kBuildTimer);
        BuildLoop();
        return;
    }
    if (nIDEvent != kPollTimer) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    // Polling starts before the loop is built, so the first ticks find no graph.
    if (!m_graph.Exists())
        return;
    ComRef<IBaseFilter> encoder;
    *encoder.Out() = m_graph.Find(L"encoder");
    ComRef<ISpeechLevel> level;
    *level.Out() = Query<ISpeechLevel>(encoder.Get(), IID_ISpeechLevel);
    // An encoder without this interface leaves the meter as it is.
    if (!level)
        return;
    float silence = 0, current = 0;
    // Clamped, then truncated: 4.6 becomes 10 and 42.7 becomes 42. The upper threshold stays at
    // 70.
    if (SUCCEEDED(level->GetSilenceLevel(&silence)))
        m_meter.SetThresholds(static_cast<int>(silence < 10 ? 10 : silence), 70);
    if (SUCCEEDED(level->GetLevel(&current)))
        m_meter.SetPos(static_cast<int>(current < 10 ? 10 : current));
}

void CWAudioTestCapture::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar && pScrollBar->m_hWnd == m_volume.m_hWnd) {
        ComRef<IBaseFilter> capture;
        *capture.Out() = m_graph.Find(L"capture");
        CDeviceSettings::SetCaptureLevel(static_cast<float>(m_volume.GetPos() * 0.001), capture.Get());
        return;
    }
    CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CWAudioTestCapture::OnBitrateChange() {
    // With no selection GetCurSel gives -1, and the running loop is kept.
    if (m_bitrate.GetCurSel() < 0)
        return;
    // The old loop lets go of its filters before BuildLoop binds the capture device again.
    m_graph.Release();
    BuildLoop();
}

// Passes the new choice to the running encoder without a rebuild. When no encoder is found or it
// lacks the interface, the choice just stays in the list, where OnKillActive reads it.
void CWAudioTestCapture::OnDetectorChange() {
    ComRef<IBaseFilter> encoder;
    *encoder.Out() = m_graph.Find(L"encoder");
    ComRef<ISpeechNoiseSuppression> suppression;
    *suppression.Out() = Query<ISpeechNoiseSuppression>(encoder.Get(), IID_ISpeechNoiseSuppression);
    if (suppression)
        suppression->SetNoiseSuppression(m_detector.GetCurSel());
}
