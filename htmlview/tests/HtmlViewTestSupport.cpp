/*
 * Records what reaches an HTML view that runs over a fake browser control. Each hook override
 * turns its arguments into one line of text through Log, which appends to a vector owned by the
 * fixture, so a test can compare the calls and their order. A few hooks also change an out
 * parameter after logging the value that came in. The fixture starts OLE, registers the fake
 * control and makes a host window, then CreateView puts the view into it; teardown undoes this in
 * the opposite order.
 */
#include "HtmlViewTestSupport.h"

#include <windowsx.h>

#include <cstdarg>

namespace {

// The application: registry key "A", name "B".
class HtmlViewTestApp : public CWinApp {
public:
    HtmlViewTestApp() : CWinApp("B") { SetRegistryKey("A"); }
};

// MFC expects one application object that exists before the tests run; the CWinApp constructor
// makes this the one AfxGetApp returns.
HtmlViewTestApp theApp;

}  // namespace

// The CString constructor converts from UTF-16 to the ANSI code page; characters without an
// equivalent there are not preserved.
std::string Narrow(const std::wstring& text) { return std::string(CString(text.c_str()).GetString()); }

/////////////////////////////////////////////////////////////////////////////
// RecordingView

BEGIN_MESSAGE_MAP(RecordingView, CHtmlViewEx)
    ON_MESSAGE(WM_CONTEXTMENU, &RecordingView::OnContextMenuMessage)
END_MESSAGE_MAP()

namespace {

// Reports its own deletion through a flag. The flag belongs to the caller and must outlive the
// manager, because the destructor writes to it.
class EndNotingManager : public CHtmlViewExOccManager {
public:
    EndNotingManager(const CHtmlViewExOccManager& made, bool* ended) : CHtmlViewExOccManager(made), m_ended(ended) {}
    ~EndNotingManager() override { *m_ended = true; }

private:
    bool* m_ended;
};

}  // namespace

// The copy has to be made first, since it reads from the manager that is deleted below.
void RecordingView::NoteManagerEnd(bool* ended) {
    auto* noting = new EndNotingManager(*m_pOccManager, ended);
    // MFC's module-wide pointer is moved only if it refers to the view's manager. This comes
    // before the delete, which would otherwise leave that pointer dangling.
    if (AfxGetOccManager() == m_pOccManager)
        AfxEnableControlContainer(noting);
    delete m_pOccManager;
    m_pOccManager = noting;
}

// The arguments must match the format exactly, as in printf; the compiler does not check them
// here. The text is copied into the log, so callers' strings need not live on.
void RecordingView::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString line;
    line.FormatV(format, args);
    va_end(args);
    m_log->push_back(line.GetString());
}

// The coordinate macros keep the sign: an lParam of -1, sent for a menu opened by keyboard, is
// logged as -1 -1. Returning 0 without calling the base ends the handling here.
LRESULT RecordingView::OnContextMenuMessage(WPARAM wParam, LPARAM lParam) {
    Log("WM_CONTEXTMENU %llu %d %d", static_cast<unsigned long long>(wParam), GET_X_LPARAM(lParam),
        GET_Y_LPARAM(lParam));
    return 0;
}

void RecordingView::OnNavigateComplete2(LPCTSTR url) { Log("NavigateComplete2 %s", url); }

void RecordingView::OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR target, CByteArray& postData,
                                      LPCTSTR headers, BOOL* cancel) {
    // Post data is logged by size alone, as a byte array need not end in a null and could not be
    // printed with %s.
    Log("BeforeNavigate2 bytes %s %lu [%s] %d bytes [%s] cancel %d", url, flags, target,
        static_cast<int>(postData.GetSize()), headers, *cancel);
}

void RecordingView::OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR target, LPCTSTR postData, LPCTSTR headers,
                                      BOOL* cancel) {
    Log("BeforeNavigate2 text %s %lu [%s] [%s] [%s] cancel %d", url, flags, target, postData, headers, *cancel);
}

// Unlike the other hooks, this one passes the call on, so the base class behaviour still runs
// after the entry is logged.
void RecordingView::OnStatusTextChange(LPCTSTR text) {
    Log("StatusTextChange %s", text);
    CHtmlViewEx::OnStatusTextChange(text);
}
void RecordingView::OnProgressChange(long progress, long progressMax) {
    Log("ProgressChange %ld %ld", progress, progressMax);
}
void RecordingView::OnCommandStateChange(long command, BOOL enable) {
    Log("CommandStateChange %ld %d", command, enable);
}
void RecordingView::OnDownloadBegin() { Log("DownloadBegin"); }
void RecordingView::OnDownloadComplete() { Log("DownloadComplete"); }
void RecordingView::OnTitleChange(LPCTSTR text) { Log("TitleChange %s", text); }
void RecordingView::OnPropertyChange(LPCTSTR property) { Log("PropertyChange %s", property); }
void RecordingView::OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) {
    // The pointer is logged as 0 or 1 because its address would differ between runs.
    Log("NewWindow2 %d %d", *dispatch != nullptr, *cancel);
    *cancel = TRUE;
}
void RecordingView::OnDocumentComplete(LPCTSTR url) { Log("DocumentComplete %s", url); }
void RecordingView::OnQuit() { Log("Quit"); }
void RecordingView::OnVisible(BOOL visible) { Log("Visible %d", visible); }
void RecordingView::OnToolBar(BOOL toolBar) { Log("ToolBar %d", toolBar); }
void RecordingView::OnMenuBar(BOOL menuBar) { Log("MenuBar %d", menuBar); }
void RecordingView::OnStatusBar(BOOL statusBar) { Log("StatusBar %d", statusBar); }
void RecordingView::OnFullScreen(BOOL fullScreen) { Log("FullScreen %d", fullScreen); }
void RecordingView::OnTheaterMode(BOOL theaterMode) { Log("TheaterMode %d", theaterMode); }
void RecordingView::OnAddressBar(BOOL addressBar) { Log("AddressBar %d", addressBar); }
void RecordingView::OnAppCmd(LPCTSTR what, LPCTSTR postData) { Log("AppCmd [%s] [%s]", what, postData); }
void RecordingView::OnAdvancedContextMenu(DWORD id, CPoint point, IUnknown* commandTarget, IDispatch*) {
    Log("AdvancedContextMenu %lu %ld %ld %d", id, point.x, point.y, commandTarget != nullptr);
}
void RecordingView::OnShowHelp(HWND, LPCTSTR helpFile, UINT command, DWORD data, POINT mouse, IDispatch*) {
    Log("ShowHelp [%s] %u %lu %ld %ld", helpFile, command, data, mouse.x, mouse.y);
}
void RecordingView::OnShowMessage(HWND, LPCTSTR text, LPCTSTR caption, DWORD type, LPCTSTR helpFile,
                                  DWORD helpContext, long* result) {
    // The IDRETRY stored below is 4, so a test can tell this answer from 0 or IDOK.
    Log("ShowMessage [%s] [%s] %lu [%s] %lu", text, caption, type, helpFile, helpContext);
    *result = IDRETRY;
}
void RecordingView::OnWindowSetResizable(BOOL resizable) { Log("WindowSetResizable %d", resizable); }
void RecordingView::OnWindowClosing(BOOL isChildWindow, BOOL* cancel) {
    Log("WindowClosing %d %d", isChildWindow, *cancel);
    *cancel = TRUE;
}
void RecordingView::OnWindowSetLeft(long left) { Log("WindowSetLeft %ld", left); }
void RecordingView::OnWindowSetTop(long top) { Log("WindowSetTop %ld", top); }
void RecordingView::OnWindowSetWidth(long width) { Log("WindowSetWidth %ld", width); }
void RecordingView::OnWindowSetHeight(long height) { Log("WindowSetHeight %ld", height); }
void RecordingView::OnClientToHostWindow(long* cx, long* cy) {
    // A size of 300 by 200 is logged as such and goes back as 301 by 201, which shows whether the
    // caller uses the result.
    Log("ClientToHostWindow %ld %ld", *cx, *cy);
    *cx += 1;
    *cy += 1;
}
void RecordingView::OnSetSecureLockIcon(long secureLockIcon) { Log("SetSecureLockIcon %ld", secureLockIcon); }
void RecordingView::OnFileDownload(BOOL* cancel) {
    Log("FileDownload %d", *cancel);
    *cancel = TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// HtmlViewTest

void HtmlViewTest::SetUp() {
    ASSERT_TRUE(AfxOleInit());
    registration = new fakes::FakeBrowserRegistration(&browser);
    ASSERT_EQ(registration->Result(), S_OK);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
}

void HtmlViewTest::TearDown() {
    // GoogleTest calls TearDown even when an assertion in SetUp has failed, so the window may not
    // exist.
    if (host.m_hWnd)
        host.DestroyWindow();  // the view goes with it
    view = nullptr;
    // The registration goes after the view that uses the control and before OLE closes; deleting
    // null is harmless.
    delete registration;
    registration = nullptr;
    OleUninitialize();
}

// On return, view is non-null exactly when the result is true. The view is never deleted here, as
// it ends with its window.
bool HtmlViewTest::CreateView(CCreateContext* pContext) {
    view = new RecordingView(&log);
    if (!view->Create(nullptr, "page", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, AFX_IDW_PANE_FIRST,
                      pContext)) {
        view = nullptr;  // it deleted itself
        return false;
    }
    return true;
}
