// The HTML view over the system's own web browser control, as this test
// machine's Wine has it: the control comes up and takes navigations, but
// its HTML engine is switched off, so no page ever becomes a document. The
// test pins what the view then sees: its events, no document, no element,
// no command, no hang and no dialog.
#include "HtmlViewEx.h"

#include <gtest/gtest.h>
#include <lmtest/MessagePump.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace {

class RealBrowserTestApp : public CWinApp {
public:
    RealBrowserTestApp() : CWinApp("real browser test") {}
};

RealBrowserTestApp theApp;

// A view that logs what the control tells it into a log the test owns.
class ObservedView : public CHtmlViewEx {
public:
    explicit ObservedView(std::vector<std::string>* log) : m_log(log) {}

    void OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR, CByteArray& postData, LPCTSTR, BOOL* cancel) override {
        Log("BeforeNavigate2 %s %d %d", url, static_cast<int>(postData.GetSize()), *cancel);
    }
    void OnAppCmd(LPCTSTR what, LPCTSTR) override { Log("AppCmd %s", what); }
    void OnNavigateComplete2(LPCTSTR url) override { Log("NavigateComplete2 %s", url); }
    void OnDocumentComplete(LPCTSTR url) override { Log("DocumentComplete %s", url); }
    void OnDownloadComplete() override { Log("DownloadComplete"); }

private:
    void Log(const char* format, ...) {
        va_list args;
        va_start(args, format);
        CString line;
        line.FormatV(format, args);
        va_end(args);
        m_log->push_back(line.GetString());
    }

    std::vector<std::string>* m_log;
};

bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

using lmtest::PumpUntil;

BOOL CALLBACK AddVisibleWindowOfThisProcess(HWND hWnd, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(hWnd))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hWnd);
    return TRUE;
}

// Visible top-level windows of this process.
std::vector<HWND> VisibleTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(AddVisibleWindowOfThisProcess, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

TEST(RealBrowser, ViewOverTheSystemControlWithoutHtmlEngine) {
    ASSERT_TRUE(AfxOleInit());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
    std::vector<std::string> log;
    auto* view = new ObservedView(&log);
    ASSERT_TRUE(view->Create(nullptr, "page", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host,
                             AFX_IDW_PANE_FIRST));
    IDispatch* pApplication = view->GetApplication();  // the control's IWebBrowser2 answers
    EXPECT_NE(pApplication, nullptr);
    if (pApplication)
        pApplication->Release();

    // The control takes the navigation and finishes its download, but no
    // document follows, not even after a further while.
    view->Navigate("about:blank");
    EXPECT_TRUE(PumpUntil([&] { return Logged(log, "DownloadComplete"); }, 10000));
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(Logged(log, "BeforeNavigate2 about:blank 0 0"));
    EXPECT_FALSE(Logged(log, "NavigateComplete2 about:blank"));
    EXPECT_FALSE(Logged(log, "DocumentComplete about:blank"));
    EXPECT_EQ(view->GetLocationURL(), "about:blank");
    EXPECT_EQ(view->GetReadyState(), READYSTATE_LOADING);

    EXPECT_EQ(view->GetHtmlDocument(), nullptr);
    EXPECT_EQ(view->GetInputElementByName("user"), nullptr);
    EXPECT_EQ(view->GetSelectElementByName("country"), nullptr);
    EXPECT_EQ(view->GetTextAreaElementByName("notes"), nullptr);
    EXPECT_FALSE(view->SetInputTextValue("user", "x"));
    EXPECT_FALSE(view->AddOptionElement("country", "x", "x", FALSE, FALSE, 0));
    view->ExecCmdTarget(2);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);

    // An "app:" link reaches the application and goes nowhere.
    log.clear();
    char postData[] = "a=1&b=2";
    view->Navigate("app:save?x=1", 0, nullptr, nullptr, postData, 0);
    EXPECT_TRUE(PumpUntil([&] { return Logged(log, "AppCmd save?x=1"); }, 10000));
    EXPECT_TRUE(Logged(log, "BeforeNavigate2 app:save?x=1 7 1"));
    EXPECT_EQ(view->GetLocationURL(), "about:blank");

    EXPECT_EQ(VisibleTopLevelWindows(), std::vector<HWND>{host.m_hWnd});
    host.DestroyWindow();  // the view goes with it
    OleUninitialize();
}

}  // namespace
