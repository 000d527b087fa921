#pragma once
// Shared by LmShell's window tests: the application object, message
// pumping with deadlines, real mouse input on the test display.

#include <afxwin.h>

#include "lmtest/AppPump.h"

#include <functional>
#include <vector>

namespace lmtest {

// Messages are pumped through the application's PreTranslateMessage:
// PumpAppUntil and PumpAppFor (lmtest/AppPump.h).

// Real input through SendInput: absolute moves to screen points, clicks,
// keys. Inside a TimerScript step, move without waiting (a wait pumps).
void MouseMoveTo(POINT screen, bool wait = true);
void MouseDown();
void MouseUp();
void ClickAt(POINT screen, bool wait = true);
void KeyPress(WORD vk);

// Posts a key press to a window (for modal loops of this thread).
void PostKey(HWND hWnd, WORD vk);

// Steps run one after the other from a thread timer, so that they run
// inside the modal loops of the code under test. A step returns true when
// it is done; the script stops after its last step or after timeoutMs.
class TimerScript {
public:
    explicit TimerScript(DWORD timeoutMs = 10000) : m_timeout(timeoutMs) {}
    ~TimerScript();
    TimerScript& Then(std::function<bool()> step);
    TimerScript& Do(std::function<void()> action);
    // Run when the script times out, to end the modal loop it was driving.
    TimerScript& OnTimeout(std::function<void()> action) {
        m_onTimeout = std::move(action);
        return *this;
    }
    void Start(UINT intervalMs = 30);
    bool Finished() const { return m_next >= m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Stop();

    std::vector<std::function<bool()>> m_steps;
    std::function<void()> m_onTimeout;
    size_t m_next = 0;
    UINT_PTR m_timer = 0;
    DWORD m_timeout;
    DWORD m_started = 0;
    bool m_timedOut = false;
    bool m_running = false;
};

// A top-level popup window of the tests that records the messages it gets.
class RecordingFrame : public CFrameWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    RecordingFrame();
    std::vector<Message> messages;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> answer;  // for WM_MENUCHAR and the like
    int Count(UINT message) const;
    const Message* Last(UINT message) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
};

}  // namespace lmtest
