// A program of the framework layer: no main of its own, the library's
// WinMain runs the application object, whose InitInstance runs the tests.
// Covers the application's name and profile, the resource chain through an
// extension library, and the message loop with idle processing.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AppTestIds.h"

// Runs the googletest suite from inside InitInstance of one global CWinApp, so the tests work on a
// live application object, and hands the result to the process through ExitInstance. The two
// profile tests share the registry section Connect3, and both remove it at the end. The resource
// test compares module handles to tell where a resource was found. The last test starts Run on the
// same object while InitInstance is still on the stack, feeds it posted messages, and uses the
// onIdle hook to close the main window, which ends that inner loop.
extern "C" HMODULE ExtensionModuleHandle();

namespace {

class AppUnderTest : public CWinApp {
public:
    std::function<void(LONG)> onIdle;
    // True while RUN_ALL_TESTS is on the stack. ExitInstance uses it to tell the end of a Run
    // started by a test from the end of the program.
    bool runningTests = false;

    BOOL InitInstance() override {
        // Must come before the tests: it moves the profile functions from an .ini file to the
        // registry and supplies the company part of the key path that the profile tests spell out.
        SetRegistryKey(IDS_COMPANY);
        testing::InitGoogleTest(&__argc, __argv);
        runningTests = true;
        testResult_ = RUN_ALL_TESTS();
        runningTests = false;
        return FALSE;  // the program ends without a loop of its own
    }

    // Reached at the end of a Run too, hence also when the message loop test calls Run itself. In
    // that case the framework's own code goes back to the test, which expects 0; later the
    // googletest result becomes the exit code.
    int ExitInstance() override {
        int code = CWinApp::ExitInstance();
        return runningTests ? code : testResult_;
    }

    // The base class runs first, so the hook sees the state after the framework's idle work for
    // this count. The hook does not affect the return value.
    BOOL OnIdle(LONG lCount) override {
        BOOL more = CWinApp::OnIdle(lCount);
        if (onIdle)
            onIdle(lCount);
        return more;
    }

private:
    // Starts as failure, so a program that ends before RUN_ALL_TESTS has returned does not report
    // success.
    int testResult_ = 1;
};

AppUnderTest theApp;

TEST(Application, NamedFromItsTitleString) {
    ASSERT_EQ(AfxGetApp(), &theApp);
    EXPECT_STREQ(theApp.m_pszAppName, "Lumaro Framework Test");
    EXPECT_STREQ(AfxGetAppName(), "Lumaro Framework Test");
    EXPECT_STREQ(theApp.m_pszExeName, "mfc_app_test");
    EXPECT_STREQ(theApp.m_pszRegistryKey, "Test Labs");
    EXPECT_STREQ(theApp.m_pszProfileName, "Lumaro Framework Test");
    EXPECT_EQ(theApp.m_hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
    EXPECT_EQ(AfxGetModuleState()->m_hCurrentInstanceHandle, GetModuleHandleA(nullptr));
    EXPECT_NE(theApp.m_lpCmdLine, nullptr);
}

// Opens the key instead of creating it, so asking about a section cannot bring it into being. Any
// failure counts as absent.
bool SectionKeyExists(const char* section) {
    CString path;
    path.Format("Software\\Test Labs\\Lumaro Framework Test\\%s", section);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(Profile, RoundTripsAndDeletes) {
    EXPECT_TRUE(theApp.WriteProfileInt("Connect3", "Port", 1972));
    EXPECT_TRUE(theApp.WriteProfileString("Connect3", "Server", "server.example"));
    EXPECT_TRUE(theApp.WriteProfileInt("Options", "Page", 3));
    EXPECT_EQ(theApp.GetProfileInt("Connect3", "Port", 0), 1972u);
    EXPECT_EQ(theApp.GetProfileString("Connect3", "Server"), "server.example");
    // Missing values, and values of the other kind, give the reader's default.
    EXPECT_EQ(theApp.GetProfileInt("Connect3", "Missing", 0x80000000), 0x80000000u);
    EXPECT_EQ(theApp.GetProfileInt("Connect3", "Server", 7), 7u);
    EXPECT_EQ(theApp.GetProfileString("Connect3", "Port", "none"), "none");
    EXPECT_EQ(theApp.GetProfileString("Connect3", "Missing"), "");

    // The values are where the other programs of the system look for them.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test Labs\\Lumaro Framework Test\\Connect3", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD port = 0;
    DWORD size = sizeof port;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Port", nullptr, &type, reinterpret_cast<BYTE*>(&port), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(port, 1972u);
    RegCloseKey(key);

    // A null value removes the entry, a null entry the whole section.
    EXPECT_TRUE(theApp.WriteProfileString("Connect3", "Server", nullptr));
    EXPECT_EQ(theApp.GetProfileString("Connect3", "Server", "gone"), "gone");
    EXPECT_TRUE(theApp.WriteProfileString("Connect3", "Server", nullptr));  // already gone
    EXPECT_TRUE(theApp.WriteProfileString("Connect3", nullptr, nullptr));
    EXPECT_FALSE(SectionKeyExists("Connect3"));
    EXPECT_TRUE(SectionKeyExists("Options"));
    EXPECT_EQ(theApp.GetProfileInt("Options", "Page", 0), 3u);
}

TEST(Profile, BinaryValuesAreRegBinaryAndOnlyThat) {
    // The zero at the front would end a C string at once, and 0xFF and 0x80 have the high bit set,
    // so a detour through text could lose or change these bytes.
    BYTE blob[] = {0x00, 0xFF, 0x10, 0x80, 0x7F};
    ASSERT_TRUE(theApp.WriteProfileBinary("Connect3", "Blob", blob, sizeof blob));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(theApp.GetProfileBinary("Connect3", "Blob", &data, &size));
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(memcmp(data, blob, sizeof blob), 0);
    // GetProfileBinary allocates the buffer with new[] and the caller owns it.
    delete[] data;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test Labs\\Lumaro Framework Test\\Connect3", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    RegCloseKey(key);

    // A text value, an integer and a missing entry are no binary values; a
    // binary value is no text.
    ASSERT_TRUE(theApp.WriteProfileString("Connect3", "Text", "plain"));
    ASSERT_TRUE(theApp.WriteProfileInt("Connect3", "Number", 5));
    for (const char* entry : {"Text", "Number", "Missing"}) {
        // A non-null start value shows that a failed read clears the pointer itself; on the first
        // pass size still holds 5 from the read above.
        data = reinterpret_cast<LPBYTE>(1);
        EXPECT_FALSE(theApp.GetProfileBinary("Connect3", entry, &data, &size)) << entry;
        EXPECT_EQ(data, nullptr) << entry;
        EXPECT_EQ(size, 0u) << entry;
    }
    EXPECT_EQ(theApp.GetProfileString("Connect3", "Blob", "none"), "none");
    EXPECT_TRUE(theApp.WriteProfileString("Connect3", nullptr, nullptr));
}

class ExtensionDialog : public CDialog {
public:
    ExtensionDialog() : CDialog(IDD_EXTENSION) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Posted, not sent: the command waits in the queue until DoModal's loop runs, then ends
        // the dialog with IDOK without a user.
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST(ResourceChain, FindsTheExtensionLibrarysResources) {
    const HMODULE extension = ExtensionModuleHandle();
    const HMODULE exe = GetModuleHandleA(nullptr);
    ASSERT_NE(extension, nullptr);
    ASSERT_NE(extension, exe);
    ASSERT_NE(AfxGetModuleState()->m_pFirstLibrary, nullptr);
    EXPECT_EQ(AfxGetModuleState()->m_pFirstLibrary->m_hModule, extension);

    // Strings: the executable first, then the library; CString asks the chain.
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_EXTENSION_ONLY), extension);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_IN_BOTH), exe);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_NOWHERE), nullptr);
    CString text;
    EXPECT_TRUE(text.LoadString(IDS_EXTENSION_ONLY));
    EXPECT_EQ(text, "from the extension");
    EXPECT_EQ(CString(MAKEINTRESOURCEA(IDS_IN_BOTH)), "executable copy");
    char buffer[64];
    // 18 is the length of "from the extension" without the terminating zero.
    EXPECT_EQ(AfxLoadString(IDS_EXTENSION_ONLY, buffer, sizeof buffer), 18);
    EXPECT_FALSE(text.LoadString(IDS_NOWHERE));

    // Other resources: menus, dialog templates.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDM_EXTENSION), RT_MENU), extension);
    // Menu id 7350 is in neither module. Unlike the string search, which gives null for 7999, this
    // one falls back to the default resource module, so a handle is no proof that the resource
    // exists.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDM_EXTENSION + 50), RT_MENU), AfxGetResourceHandle());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_EXTENSION));
    CString item;
    menu.GetSubMenu(0)->GetMenuString(IDM_EXTENSION_OPEN, item, MF_BYCOMMAND);
    EXPECT_EQ(item, "Open");
    ExtensionDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

constexpr UINT ID_BAR_BUTTON = 2001;

class IdleBar : public CWnd {
public:
    CButton button;
    int updates = 0;

protected:
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
        ++updates;
        CCmdUI state;
        state.m_nID = ID_BAR_BUTTON;
        state.m_pOther = &button;
        state.DoUpdate(GetParent(), TRUE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IdleBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &IdleBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

// The main window: swallows key presses in its tree and sees, last, those
// of other top-level windows.
class MainFrame : public CWnd {
public:
    std::vector<std::pair<UINT, HWND>> preTranslated;

    // A key-down is recorded and, with TRUE, not dispatched. A key-up is recorded too but returns
    // FALSE and goes on to its window, so the test can tell seeing a message from swallowing it.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
            preTranslated.emplace_back(pMsg->message, pMsg->hwnd);
            return pMsg->message == WM_KEYDOWN;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
};

class KeyCounter : public CWnd {
public:
    int keys = 0;

protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
    afx_msg void OnKeyUp(UINT, UINT, UINT) { ++keys; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyCounter, CWnd)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

TEST(MessageLoop, UpdatesAtIdleAndEndsWithTheMainWindow) {
    MainFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    frame.ShowWindow(SW_SHOWNA);
    IdleBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_VISIBLE, CRect(0, 0, 300, 30), &frame, AFX_IDW_CONTROLBAR_FIRST));
    ASSERT_TRUE(bar.button.Create("go", WS_VISIBLE, CRect(0, 0, 40, 20), &bar, ID_BAR_BUTTON));
    KeyCounter inside;
    ASSERT_TRUE(inside.Create(nullptr, "inside", WS_VISIBLE, CRect(50, 0, 90, 20), &bar, 1));
    KeyCounter outside;
    // A popup without an owner stands outside the frame's tree, so closing the frame leaves it
    // alone.
    ASSERT_TRUE(outside.CreateEx(0, nullptr, "outside", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Saved now because the CWnd objects lose their handles when the windows are destroyed, and
    // the checks after Run still need the values.
    const HWND hFrame = frame.m_hWnd;
    const HWND hInside = inside.m_hWnd;
    const HWND hOutside = outside.m_hWnd;

    // Run ends because destroying the window in m_pMainWnd posts the quit message; with no main
    // window set, WM_CLOSE would not stop the loop.
    theApp.m_pMainWnd = &frame;
    inside.PostMessage(WM_KEYDOWN, 'A', 1);
    outside.PostMessage(WM_KEYUP, 'B', 1);
    int idleUpdates = -1;
    theApp.onIdle = [&](LONG lCount) {
        // Count 0 does the command updates, so by count 1 the bar has been reached. The test for a
        // negative value posts WM_CLOSE a single time, even if idle starts again.
        if (lCount == 1 && idleUpdates < 0) {
            idleUpdates = bar.updates;
            frame.PostMessage(WM_CLOSE);
        }
    };
    EXPECT_EQ(theApp.Run(), 0);
    // The hook refers to locals of this test and must not outlive it.
    theApp.onIdle = nullptr;

    EXPECT_GE(idleUpdates, 1);
    EXPECT_FALSE(bar.button.m_hWnd);  // gone with the main window
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(inside.keys, 0);  // swallowed by the main window's PreTranslateMessage
    EXPECT_EQ(outside.keys, 1);
    using Seen = std::vector<std::pair<UINT, HWND>>;
    EXPECT_EQ(frame.preTranslated, (Seen{{WM_KEYDOWN, hInside}, {WM_KEYUP, hOutside}}));
}

}  // namespace
