/*
 * Runs the wizard inside the test process and stands in for its user. The fixture clears the
 * stored settings, creates the wizard and shows its sheet without a modal loop, so the test pumps
 * the messages itself. Boxes that do block are handled by a ModalDriver, whose thread timer keeps
 * firing inside their loops and calls a step that finds the box, reads it and answers it. Settings
 * are written through MFC but read straight from the registry, which checks what was really
 * stored.
 */
#include "WizardTestSupport.h"

#include <map>

#include "lmtest/MessagePump.h"

namespace wiztest {

namespace {

// MFC keeps profile settings under the application's name, so the name given here decides where
// they are stored.
class WizardTestApp : public CWinApp {
public:
    WizardTestApp() : CWinApp("Tarvo Video Network Client") {}
};

WizardTestApp theApp;

// Has to match the key passed to SetRegistryKey followed by the application's name, or the readers
// below would look in the wrong place.
const char kProfileKey[] = "Software\\Tarvo Labs\\Tarvo Video Network Client";

// A timer callback receives only the timer's id, so this map leads from the id back to its driver.
std::map<UINT_PTR, ModalDriver*>& Drivers() {
    static std::map<UINT_PTR, ModalDriver*> drivers;
    return drivers;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return lmtest::PumpUntil(condition, timeoutMs);
}

void PumpFor(DWORD ms) { lmtest::PumpFor(ms); }

ModalDriver::ModalDriver(std::function<bool()> step) : m_step(std::move(step)) {
    // A timer without a window belongs to the thread, so any message loop of the thread dispatches
    // it, including that of a modal box.
    m_timer = ::SetTimer(nullptr, 0, 50, &ModalDriver::Tick);
    Drivers()[m_timer] = this;
}

ModalDriver::~ModalDriver() {
    ::KillTimer(nullptr, m_timer);
    // A tick that is still queued after this finds no entry and does nothing.
    Drivers().erase(m_timer);
}

void CALLBACK ModalDriver::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = Drivers().find(id);
    if (found == Drivers().end() || found->second->m_done)
        return;
    ModalDriver* driver = found->second;
    driver->m_done = true;  // a step that opens a modal loop is not re-entered
    // A step returns true to be called again and false when its work is done.
    driver->m_done = !driver->m_step();
}

namespace {

struct DialogSearch {
    const char* caption;
    HWND found;
};

// The class #32770 covers message boxes as well as dialogs. Returning FALSE ends the enumeration
// at the first match.
BOOL CALLBACK MatchDialog(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    char className[32] = {};
    ::GetClassNameA(hWnd, className, sizeof className);
    if (std::string(className) == "#32770" && ::IsWindowVisible(hWnd) && TextOf(hWnd) == search->caption) {
        search->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindDialog(const char* caption) {
    DialogSearch search{caption, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

struct OtherSearch {
    HWND except;
    HWND found;
};

BOOL CALLBACK MatchOther(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<OtherSearch*>(lParam);
    char className[32] = {};
    ::GetClassNameA(hWnd, className, sizeof className);
    if (hWnd != search->except && std::string(className) == "#32770" && ::IsWindowVisible(hWnd)) {
        search->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindOtherDialog(HWND except) {
    OtherSearch search{except, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchOther, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::function<bool()> PressIn(const char* caption, int button, std::string& text, int textId) {
    // The lambda writes to text by reference, so the caller's string has to outlive the driver.
    // The text is read before the click, which may close the box.
    return [caption, button, &text, textId] {
        HWND box = FindDialog(caption);
        if (!box)
            return true;
        text = TextOf(::GetDlgItem(box, textId));
        Click(box, button);
        return false;
    };
}

// A message box gives its text control the id -1, which is 0xFFFF in 16 bits.
std::string MessageBoxText(HWND box) { return TextOf(::GetDlgItem(box, 0xFFFF)); }

void Click(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::string ProfileString(const char* section, const char* value, const char* fallback) {
    std::string key = std::string(kProfileKey) + "\\" + section;
    char data[1024] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    // Only string values are accepted. A missing value, another type or a text too long for the
    // buffer gives the fallback.
    if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, &type, data, &size) != ERROR_SUCCESS)
        return fallback;
    return data;
}

int ProfileInt(const char* section, const char* value, int fallback) {
    std::string key = std::string(kProfileKey) + "\\" + section;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS)
        return fallback;
    // The cast brings negative numbers back: a stored -7 is read as 0xFFFFFFF9 and becomes -7
    // again.
    return static_cast<int>(data);
}

void WriteProfile(const char* section, const char* value, const char* text) {
    AfxGetApp()->WriteProfileString(section, value, text);
}

void WriteProfile(const char* section, const char* value, int number) {
    AfxGetApp()->WriteProfileInt(section, value, number);
}

void ResetSettings() {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarvo Labs");
    ::WriteProfileStringA("LmTestCamera", nullptr, nullptr);
}

WizardFixture::WizardFixture() {
    // The registry key and COM are set up once for the process, by the first fixture, before any
    // profile access.
    static bool once = [] {
        AfxGetApp()->SetRegistryKey("Tarvo Labs");
        ::CoInitialize(nullptr);
        return true;
    }();
    (void)once;
    // The old settings go before the wizard is constructed, so nothing left by an earlier test can
    // reach it.
    ResetSettings();
    m_wizard = std::make_unique<CTuningWizard>();
}

WizardFixture::~WizardFixture() {
    // The window is destroyed while its C++ object still exists. The short pump afterwards lets
    // messages still in the queue run before the next test.
    if (sheet().m_hWnd)
        sheet().DestroyWindow();
    m_wizard.reset();
    PumpFor(50);
}

void WizardFixture::Show() {
    sheet().Create();
    sheet().ShowWindow(SW_SHOW);
    PumpFor(50);
}

bool WizardFixture::NextEnabled() { return ::IsWindowEnabled(::GetDlgItem(sheet().m_hWnd, ID_WIZNEXT)) != FALSE; }
bool WizardFixture::BackEnabled() { return ::IsWindowEnabled(::GetDlgItem(sheet().m_hWnd, ID_WIZBACK)) != FALSE; }

}  // namespace wiztest
