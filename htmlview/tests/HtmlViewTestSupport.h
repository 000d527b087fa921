#pragma once
// The HTML view over the fake browser control: a view that logs its hooks,
// and a fixture that creates it through the real Create in a host window.

#include "HtmlViewEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeBrowser.h"

// A view that writes every hook it receives into a log the test owns (the
// view deletes itself with its window).
class RecordingView : public CHtmlViewEx {
public:
    explicit RecordingView(std::vector<std::string>* log) : m_log(log) {}

    void OnNavigateComplete2(LPCTSTR url) override;
    void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR target, CByteArray& postData, LPCTSTR headers,
                           BOOL* cancel) override;
    void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR target, LPCTSTR postData, LPCTSTR headers,
                           BOOL* cancel) override;
    void OnStatusTextChange(LPCTSTR text) override;
    void OnProgressChange(long progress, long progressMax) override;
    void OnCommandStateChange(long command, BOOL enable) override;
    void OnDownloadBegin() override;
    void OnDownloadComplete() override;
    void OnTitleChange(LPCTSTR text) override;
    void OnPropertyChange(LPCTSTR property) override;
    void OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) override;
    void OnDocumentComplete(LPCTSTR url) override;
    void OnQuit() override;
    void OnVisible(BOOL visible) override;
    void OnToolBar(BOOL toolBar) override;
    void OnMenuBar(BOOL menuBar) override;
    void OnStatusBar(BOOL statusBar) override;
    void OnFullScreen(BOOL fullScreen) override;
    void OnTheaterMode(BOOL theaterMode) override;
    void OnAddressBar(BOOL addressBar) override;
    void OnAppCmd(LPCTSTR what, LPCTSTR postData) override;
    void OnAdvancedContextMenu(DWORD id, CPoint point, IUnknown* commandTarget, IDispatch* object) override;
    void OnShowHelp(HWND window, LPCTSTR helpFile, UINT command, DWORD data, POINT mouse,
                    IDispatch* object) override;
    void OnShowMessage(HWND window, LPCTSTR text, LPCTSTR caption, DWORD type, LPCTSTR helpFile, DWORD helpContext,
                       long* result) override;
    void OnWindowSetResizable(BOOL resizable) override;
    void OnWindowClosing(BOOL isChildWindow, BOOL* cancel) override;
    void OnWindowSetLeft(long left) override;
    void OnWindowSetTop(long top) override;
    void OnWindowSetWidth(long width) override;
    void OnWindowSetHeight(long height) override;
    void OnClientToHostWindow(long* cx, long* cy) override;
    void OnSetSecureLockIcon(long secureLockIcon) override;
    void OnFileDownload(BOOL* cancel) override;

    // What a test reads of the view's own state.
    CHtmlViewExOccManager* Manager() const { return m_pOccManager; }
    // Puts a copy of the view's manager in its place that sets *ended when
    // it is deleted.
    void NoteManagerEnd(bool* ended);
    CHtmlViewExSite* BrowserSite() const { return static_cast<CHtmlViewExSite*>(m_wndBrowser.m_pCtrlSite); }
    HWND BrowserWindow() const { return m_wndBrowser.m_hWnd; }

protected:
    afx_msg LRESULT OnContextMenuMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Log(const char* format, ...);

    std::vector<std::string>* m_log;
};

// A host window with a RecordingView made by the real Create over the fake
// control, registered for CLSID_WebBrowser.
class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the view; false when Create failed.
    bool CreateView(CCreateContext* pContext = nullptr);
    fakes::FakeControl* Control() const { return registration->Control(); }

    fakes::BrowserState browser;
    fakes::FakeBrowserRegistration* registration = nullptr;
    CWnd host;
    RecordingView* view = nullptr;
    std::vector<std::string> log;
};

// The text of a wide string in the ANSI code page.
std::string Narrow(const std::wstring& text);
