#include <winsock2.h>

#include "support/EngineTestSupport.h"

#include <support/MediaTestSupport.h>

namespace {

// The application whose profile holds the device settings, as in the client.
class EngineTestApp : public CWinApp {
public:
    EngineTestApp() : CWinApp("Tarvo Video Network Client") { SetRegistryKey("Tarvo Labs"); }
};

EngineTestApp theApp;

const char kNoteClass[] = "LmCoreTestNotes";

}  // namespace

NoteWindow::NoteWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kNoteClass;
    RegisterClassA(&wc);
    m_window = CreateWindowA(kNoteClass, "notes", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             wc.hInstance, nullptr);
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

NoteWindow::~NoteWindow()
{
    DestroyWindow(m_window);
}

LRESULT CALLBACK NoteWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<NoteWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (self && message >= CORE_NOTIFY_CONFERENCE_STATE && message <= CORE_NOTIFY_LEVEL_HINT) {
        Note note{message, wParam, {}};
        if (lParam)
            note.code = reinterpret_cast<const char*>(lParam);
        self->m_notes.push_back(note);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<unsigned> NoteWindow::States(core::StateSlot slot) const
{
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

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (condition())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

uint16_t FreeUdpPort()
{
    LoopbackSocket probe;
    return probe.Port();
}

void SetNetSourcePort(bool video, uint16_t port)
{
    WriteProfileStringA("LmTestNetSource", video ? "VideoPort" : "AudioPort", std::to_string(port).c_str());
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
    HMODULE handle = GetModuleHandleA(module);
    if (!handle)
        return true;
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    auto proc = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(handle, "DllCanUnloadNow")));
    return proc && proc() == S_OK;
}
