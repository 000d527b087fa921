#pragma once
// Waiting on a Windows test's own thread while its windows work: the thread's
// messages are dispatched until a condition holds or the time is up; polling
// without dispatching; a message-only window that hands the test its messages.

#include <windows.h>

#include <functional>

namespace lmtest {

// Dispatches this thread's messages until done() holds (checked first) or
// timeoutMs have passed; whether done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);
// Polls done() without dispatching messages (for what other threads or
// processes do) until it holds or timeoutMs have passed; done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A message-only window of the creating thread that hands its messages to a
// handler; those the handler does not take (returns false for) go on to
// DefWindowProc.
class MessageWindow {
public:
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
    explicit MessageWindow(Handler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace lmtest
