/*
 * Feeds window tests with synthetic mouse and keyboard input, drives them from a timer while a
 * modal loop runs, and records what a window receives. The mouse and key helpers go through
 * SendInput, while PostKey puts messages into one window's queue. A script is given its steps and
 * then started; the timer callback finds it through a shared pointer, tries the current step on
 * each tick and moves on once that step returns true. The frame keeps selected messages in order
 * of arrival, so that a test can count them or look up the latest.
 */
#include "TestSupport.h"

namespace {

class ShellTestApp : public CWinApp {
public:
    ShellTestApp() : CWinApp("LmShell test") {}
};

ShellTestApp theApp;

void Send(INPUT input) { ::SendInput(1, &input, sizeof input); }

}  // namespace

namespace lmtest {

void MouseMoveTo(POINT screen, bool wait) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    // Absolute input divides the primary screen into 65536 units per axis. The added 32 moves the
    // target off the pixel's edge so that rounding does not land one pixel short: at 1024 wide, x
    // = 100 gives 6400 + 32 = 6432, half-way into pixel 100.
    input.mi.dx = ::MulDiv(screen.x, 65536, cx) + 32;
    input.mi.dy = ::MulDiv(screen.y, 65536, cy) + 32;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(input);
    if (!wait)
        return;
    PumpAppUntil([&] {
        POINT pt;
        ::GetCursorPos(&pt);
        return pt.x == screen.x && pt.y == screen.y;
    }, 2000);
}

void MouseDown() {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Send(input);
}

void MouseUp() {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send(input);
}

void ClickAt(POINT screen, bool wait) {
    MouseMoveTo(screen, wait);
    MouseDown();
    MouseUp();
}

void KeyPress(WORD vk) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    Send(input);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    Send(input);
}

void PostKey(HWND hWnd, WORD vk) {
    ::PostMessageA(hWnd, WM_KEYDOWN, vk, 1);
    ::PostMessageA(hWnd, WM_KEYUP, vk, 0xC0000001);
}

namespace {
// A thread timer hands its callback no script, so Tick finds the current one here. Starting
// another script replaces it.
TimerScript* g_running = nullptr;
}

TimerScript::~TimerScript() { Stop(); }

TimerScript& TimerScript::Then(std::function<bool()> step) {
    m_steps.push_back(std::move(step));
    return *this;
}

TimerScript& TimerScript::Do(std::function<void()> action) {
    return Then([action] {
        action();
        return true;
    });
}

void TimerScript::Start(UINT intervalMs) {
    g_running = this;
    m_running = true;
    m_started = ::GetTickCount();
    m_timer = ::SetTimer(nullptr, 0, intervalMs, &TimerScript::Tick);
}

// May be called again once the timer is gone. The pointer is cleared only if it is this script's
// own, so destroying an older script does not unhook a newer one.
void TimerScript::Stop() {
    if (m_timer)
        ::KillTimer(nullptr, m_timer);
    m_timer = 0;
    m_running = false;
    if (g_running == this)
        g_running = nullptr;
}

void CALLBACK TimerScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    TimerScript* script = g_running;
    if (!script || !script->m_running)
        return;
    // The unsigned difference stays right when the tick count wraps to zero.
    if (::GetTickCount() - script->m_started > script->m_timeout) {
        script->m_timedOut = true;
        script->Stop();
        if (script->m_onTimeout)
            script->m_onTimeout();
        return;
    }
    // A step may run a modal loop of its own; it is not entered twice.
    script->m_running = false;
    const size_t index = script->m_next;
    const bool done = index < script->m_steps.size() && script->m_steps[index]();
    // The step may have destroyed this script or started another, so the pointer is compared
    // before any member is touched.
    if (g_running != script)
        return;
    script->m_running = true;
    if (done)
        ++script->m_next;
    if (script->Finished())
        script->Stop();
}

RecordingFrame::RecordingFrame() {
    Create(nullptr, "recording", WS_POPUP | WS_VISIBLE, CRect(50, 50, 450, 350));
}

int RecordingFrame::Count(UINT message) const {
    int count = 0;
    for (const Message& m : messages)
        count += m.message == message;
    return count;
}

// The result points into the vector and holds only until the next message is recorded.
const RecordingFrame::Message* RecordingFrame::Last(UINT message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->message == message)
            return &*it;
    }
    return nullptr;
}

LRESULT RecordingFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && lParam) {
        // A control's notification: recorded, and reflected as usual.
        messages.push_back({message, wParam, lParam});
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_MENUSELECT:
    case WM_MENUCHAR:
    case WM_HSCROLL:
    case WM_USER + 1001:
    case WM_USER + 1004:
    case WM_USER + 1005:
    case WM_USER + 1006:
    case WM_USER + 1009:
    case WM_USER + 1010:
    case 0x550:
        // Messages that get here do not go on to CFrameWnd; without an answer function their
        // result is 0.
        messages.push_back({message, wParam, lParam});
        if (answer)
            return answer(message, wParam, lParam);
        return 0;
    default:
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace lmtest
