// The wizard's pages in the test's process: the application object with the
// client's profile, a fresh profile per test, message pumping with a
// deadline, and thread timers that drive modal loops (sheet, dialogs, boxes,
// property frames), which keep dispatching thread timers.
#pragma once

#include <afxwin.h>

#include <functional>
#include <memory>
#include <string>

#include "MorvaneApp.h"
#include "lmtest/WindowText.h"

namespace wiztest {

// Runs the thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);
// Runs the thread's messages for a while (for "nothing happens" checks that
// need the page's own timers to have had their chance).
void PumpFor(DWORD ms);

// A thread timer that calls `step` every 50 ms while it lives, also inside
// modal loops of this thread; the step returns false once it is done.
class ModalDriver {
public:
    explicit ModalDriver(std::function<bool()> step);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    bool Done() const { return m_done; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    std::function<bool()> m_step;
    UINT_PTR m_timer = 0;
    bool m_done = false;
};

// A driver step that presses `button` in the first dialog with that caption
// and keeps the text it showed (a message box's text, or the text of
// control `textId`).
std::function<bool()> PressIn(const char* caption, int button, std::string& text, int textId = 0xFFFF);

// A visible dialog window of this thread with that caption, or null.
HWND FindDialog(const char* caption);
// Any visible top-level dialog window of this thread but `except`, or null.
HWND FindOtherDialog(HWND except);
// The text of a message box.
std::string MessageBoxText(HWND box);
// Presses a button of a dialog as a click would.
void Click(HWND dialog, int id);
// Window text.
inline std::string TextOf(HWND window) { return lmtest::WindowText(window); }

// Profile values of the client, read straight from the registry.
std::string ProfileString(const char* section, const char* value, const char* fallback = "<absent>");
int ProfileInt(const char* section, const char* value, int fallback = -12345);
void WriteProfile(const char* section, const char* value, const char* text);
void WriteProfile(const char* section, const char* value, int number);

// A wizard sheet shown modeless with its nine pages, on a clean profile.
class WizardFixture {
public:
    WizardFixture();
    ~WizardFixture();
    CTuningWizard& wizard() { return *m_wizard; }
    CMorvaneDlg& sheet() { return m_wizard->sheet; }
    // Shows the sheet (at step 1).
    void Show();
    int Step() { return sheet().GetActiveIndex() + 1; }
    void Next() { sheet().PressButton(PSBTN_NEXT); }
    void Back() { sheet().PressButton(PSBTN_BACK); }
    bool NextEnabled();
    bool BackEnabled();

private:
    std::unique_ptr<CTuningWizard> m_wizard;
};

// Clears the client's profile and the stand-in camera's switch.
void ResetSettings();

}  // namespace wiztest
