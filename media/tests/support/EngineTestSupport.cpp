/*
 * Gives the engine's tests their surroundings: an MFC application object, windows that record
 * notifications or host a picture, waits that pump messages, and probes of filters, coded frames
 * and speakers. EngineTest ties them together: SetUp starts COM and clears stored settings before
 * it makes the engine, Settles waits for a stream's state, and TearDown stops the engine before
 * COM goes. Posted notifications reach NoteWindow::Proc only while the test's thread dispatches
 * messages, so a test must pump before it reads its notes. winsock2.h comes first because
 * windows.h can otherwise pull in the older winsock.h, whose declarations clash with it.
 */
#include <winsock2.h>

#include "support/EngineTestSupport.h"

#include "FilterInterfaces.h"

#include <lmtest/LoopbackPort.h>
#include <lmtest/MessagePump.h>
#include <lmtest/TestDevices.h>
#include <support/MediaTestSupport.h>

namespace {

// The application whose profile holds the device settings, as in the client.
class EngineTestApp : public CWinApp {
public:
    // SetRegistryKey makes the profile methods of CWinApp use the registry instead of an INI file.
    EngineTestApp() : CWinApp("Tarvo Video Network Client") { SetRegistryKey("Tarvo Labs"); }
};

// MFC expects the one application object to be constructed before any code asks for it; SetUp
// reaches it through AfxGetApp.
EngineTestApp theApp;

const char kNoteClass[] = "LmCoreTestNotes";

}  // namespace

NoteWindow::NoteWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kNoteClass;
    // Each NoteWindow registers the class again. Later attempts fail because the name is taken,
    // and the first registration then serves CreateWindowA, so the result is not checked.
    RegisterClassA(&wc);
    m_window = CreateWindowA(kNoteClass, "notes", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             wc.hInstance, nullptr);
    // Set after creation, so messages sent during CreateWindowA find no object and take the
    // default path in Proc.
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

NoteWindow::~NoteWindow()
{
    // Must run on the thread that made the window. Messages sent by the destruction still find a
    // live m_notes, since members go after this body.
    DestroyWindow(m_window);
}

LRESULT CALLBACK NoteWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<NoteWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
    // The test is an inclusive range, so any message numbered between the two constants is
    // recorded and not passed on.
    if (self && message >= CORE_NOTIFY_CONFERENCE_STATE && message <= CORE_NOTIFY_LEVEL_HINT) {
        Note note{message, wParam, {}};
        // A non-zero lParam is read as null-terminated narrow text, so messages in the range must
        // carry zero or such a pointer. The text is copied, and the note does not depend on the
        // pointer afterwards.
        if (lParam)
            note.code = reinterpret_cast<const char*>(lParam);
        self->m_notes.push_back(note);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<unsigned> NoteWindow::States(core::StateSlot slot) const
{
    // Any slot other than Preview and Playback counts as the record stream here; conference
    // streams are read through Conference instead.
    const UINT message = slot == core::StateSlot::Preview    ? CORE_NOTIFY_PREVIEW_STATE
                         : slot == core::StateSlot::Playback ? CORE_NOTIFY_PLAYBACK_STATE
                                                             : CORE_NOTIFY_RECORD_STATE;
    std::vector<unsigned> states;
    for (const Note& n : m_notes) {
        if (n.message == message)
            states.push_back(unsigned(n.wParam));
    }
    return states;
}

std::vector<WPARAM> NoteWindow::Conference() const
{
    std::vector<WPARAM> values;
    for (const Note& n : m_notes) {
        if (n.message == CORE_NOTIFY_CONFERENCE_STATE)
            values.push_back(n.wParam);
    }
    return values;
}

std::string NoteWindow::FailureCode(core::StateSlot slot) const
{
    std::string code;
    const UINT message = core::IsConference(slot)               ? CORE_NOTIFY_CONFERENCE_STATE
                         : slot == core::StateSlot::Preview     ? CORE_NOTIFY_PREVIEW_STATE
                         : slot == core::StateSlot::Playback    ? CORE_NOTIFY_PLAYBACK_STATE
                                                                : CORE_NOTIFY_RECORD_STATE;
    // State 4 is the failed state. Conference streams share one message, so theirs is compared in
    // shifted form: with a shift of 8, 4 << 8 = 0x400. A later match overwrites an earlier one in
    // the loop below.
    const WPARAM failed = core::IsConference(slot) ? WPARAM(4) << core::ConferenceShift(slot) : 4;
    for (const Note& n : m_notes) {
        if (n.message == message && n.wParam == failed)
            code = n.code;
    }
    return code;
}

int NoteWindow::Count(UINT message) const
{
    int count = 0;
    for (const Note& n : m_notes)
        count += n.message == message;
    return count;
}

VideoHost::VideoHost(int clientWidth, int clientHeight)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "LmCoreTestVideoHost";
    RegisterClassA(&wc);
    RECT rect = {0, 0, clientWidth, clientHeight};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // Grows the rectangle by the frame and caption so that the client area gets the requested
    // size. Left and top become negative, hence the subtractions below: left -4 and right 324 give
    // a width of 328 for a 320 client.
    AdjustWindowRect(&rect, style, FALSE);
    m_window = CreateWindowA(wc.lpszClassName, "video", style | WS_VISIBLE, 10, 10, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
}

VideoHost::~VideoHost()
{
    DestroyWindow(m_window);
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    return lmtest::PumpUntil(condition, timeoutMs);
}

void PumpFor(DWORD ms)
{
    lmtest::PumpFor(ms);
}

uint16_t FreeUdpPort()
{
    return lmtest::UnusedLoopbackPort(SOCK_DGRAM);
}

void SetNetSourcePort(bool video, uint16_t port)
{
    // This is the Win32 profile call, not the application object's method, so the value does not
    // go under the registry key set above.
    WriteProfileStringA("LmTestNetSource", video ? "VideoPort" : "AudioPort", std::to_string(port).c_str());
}

bool SwitchModeByteOn(IBaseFilter* compressor)
{
    ICompressorOption* option = nullptr;
    if (!compressor ||
        FAILED(compressor->QueryInterface(IID_ICompressorOption, reinterpret_cast<void**>(&option))) || !option)
        return false;
    const HRESULT on = option->SetModeByte(TRUE);
    option->Release();
    ICompressorSettingsPtr settings = core::QueryOptional<ICompressorSettingsPtr>(compressor);
    // The key frame is requested only once the mode byte is on, so that FramesShowMode can find a
    // key frame that starts with the mode.
    return SUCCEEDED(on) && settings && SUCCEEDED(settings->RequestKeyFrame());
}

bool FramesShowMode(const std::vector<CodedFrame>& stream, int mode)
{
    // Skipped frames have no bytes. A frame made before the switch starts
    // with its header byte (0x00 key, 0x01 or 0x11 delta); one made after it
    // with the mode, then the header.
    std::vector<CodedFrame> frames;
    for (const CodedFrame& f : stream) {
        if (!f.bytes.empty())
            frames.push_back(f);
    }
    // More than two bytes are required: the mode, the key header 0x00 and at least one byte of
    // content.
    auto modeKey = [&](const CodedFrame& f) {
        return f.key && f.bytes.size() > 2 && f.bytes[0] == mode && f.bytes[1] == 0x00;
    };
    size_t i = 0;
    while (i < frames.size() && !modeKey(frames[i]))
        ++i;
    // Covers a missing key frame too, since i then equals the size. With mode 5 and frames
    // starting 00, 01, 05 00, 05 01, 05 01, 05 01, i is 2 and the six frames just suffice.
    if (frames.size() < i + 4)
        return false;
    for (size_t k = i; k < frames.size(); ++k) {
        if (frames[k].bytes.size() < 2 || frames[k].bytes[0] != mode)
            return false;
    }
    return true;
}

IBaseFilterPtr EngineFilter(core::CDShowHelper* engine, core::GraphSlot slot, LPCWSTR name)
{
    IFilterGraphPtr graph = engine->LiveGraphOf(slot);
    IBaseFilterPtr filter;
    if (graph)
        graph->FindFilterByName(name, &filter);
    return filter;
}

bool ModuleIdle(const char* module)
{
    // Takes no reference, so asking does not itself keep the module loaded. A loaded module
    // without the export counts as busy.
    HMODULE handle = GetModuleHandleA(module);
    if (!handle)
        return true;
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    auto proc = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(handle, "DllCanUnloadNow")));
    return proc && proc() == S_OK;
}

STREAM_STATISTICS Statistics(CDShowHelperAbstr* engine, int kind)
{
    // Zeroed first, so numbers the engine leaves unset read as 0 and Moving reports false.
    STREAM_STATISTICS s{};
    engine->GetStatistics(s, kind);
    return s;
}

bool Moving(const STREAM_STATISTICS& s)
{
    return s.bytes > 0 && s.frameRate > 0.0f && s.bitRate > 0.0f && s.elapsed > 0;
}

long long SpeakersPlayed()
{
    LmTestSpeakersState state{};
    return LmReadTestSpeakersState(&state) ? state.bytesPlayed : 0;
}

long SpeakersVolume()
{
    LmTestSpeakersState state{};
    // An unreadable state gives 1 rather than 0, which keeps it apart from a volume of 0.
    return LmReadTestSpeakersState(&state) ? state.volume : 1;
}

IBaseFilterPtr PeerOf(IBaseFilter* filter, LPCWSTR pinName)
{
    IPinPtr pin, peer;
    if (!filter || FAILED(filter->FindPin(pinName, &pin)) || !pin || FAILED(pin->ConnectedTo(&peer)) || !peer)
        return nullptr;
    PIN_INFO info{};
    peer->QueryPinInfo(&info);
    IBaseFilterPtr owner;
    // QueryPinInfo hands over a reference to the filter. Attach takes it without adding another,
    // so the count stays balanced.
    owner.Attach(info.pFilter);
    return owner;
}

HWND RendererWindow(HWND host)
{
    return GetWindow(host, GW_CHILD);
}

RECT PlaceInHost(HWND host)
{
    RECT r{-1, -1, -1, -1};
    HWND child = RendererWindow(host);
    if (child && IsWindowVisible(child)) {
        GetWindowRect(child, &r);
        // Converts from screen to host client coordinates, treating the RECT as its two corner
        // points.
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

void EngineTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // A null entry name deletes the whole section, while the null value in the next call deletes
    // just that key. Both come before the engine is made, so settings of an earlier test are gone
    // by then.
    AfxGetApp()->WriteProfileString("Devices", nullptr, nullptr);
    WriteProfileStringA("KVNetwork", "AddressTo", nullptr);
    engine = static_cast<core::CDShowHelper*>(CreateCDShowHelper());
    ASSERT_NE(engine, nullptr);
}

void EngineTest::TearDown()
{
    // GoogleTest runs TearDown even after a failed ASSERT in SetUp, when engine may still be null.
    if (engine) {
        EXPECT_EQ(engine->Stop(), 1);
    }
    CoUninitialize();
}

bool EngineTest::Settles(int kind)
{
    // Waiting for 4 (failed) as well as 2 (running) ends the wait at once on a failure instead of
    // using up the timeout. The state is then read again to tell the two apart.
    return PumpUntil([&] { return engine->GetStreamState(kind) == 2 || engine->GetStreamState(kind) == 4; }) &&
           engine->GetStreamState(kind) == 2;
}
