// Proves that a test executable under the harness gets a working window
// system, COM with Wine's DirectShow runtime, a registry and WIN.INI, links
// that end at the recorder, and the pinned time zone.
#include <windows.h>
#include <dshow.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Numbers from WM_APP upwards are left to applications, so no system message can be mistaken for a
// ping and add its WPARAM to the counter.
constexpr UINT kPing = WM_APP + 1;

// The counter's address comes from the window's user data, which the test fills in after
// CreateWindowExA returns. Messages sent during creation are not kPing, so they go to
// DefWindowProcA and the still empty pointer is never followed.
LRESULT CALLBACK PingWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPing) {
        auto* counter = reinterpret_cast<int*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        *counter += static_cast<int>(wp);
        // Three pings of WPARAM 1 take the counter through 1 and 2 to 3, and the third queues the
        // WM_QUIT that ends the test's loop.
        if (*counter >= 3)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST(WineHarness, WindowReceivesPostedMessagesThroughItsLoop) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PingWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LmHarnessPing";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "LmHarnessPing", "ping", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                10, 10, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    int counter = 0;
    // Must come before the first kPing is dispatched, because PingWndProc writes through this
    // pointer. The counter is a local that outlives the loop.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&counter));

    // A real display: the window has a device context with pixels.
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_GE(GetDeviceCaps(dc, BITSPIXEL), 16);
    ReleaseDC(hwnd, dc);

    for (int i = 0; i < 3; ++i)
        PostMessageA(hwnd, kPing, 1, 0);
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 for an error, so comparing with 0 ends the loop in
    // both cases.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    EXPECT_EQ(counter, 3);
    DestroyWindow(hwnd);
}

TEST(WineHarness, FilterGraphManagerCreatesByClassId) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IGraphBuilder* graph = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    ASSERT_EQ(hr, S_OK);
    IMediaControl* control = nullptr;
    EXPECT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    // EXPECT_EQ lets the test go on after a failure, so the pointer may still be null here.
    if (control)
        control->Release();
    // Interface pointers must be released before CoUninitialize, which may unload the DLL that
    // implements them.
    graph->Release();
    CoUninitialize();
}

TEST(WineHarness, RegistryValueUnderCurrentUserRoundTrips) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\LumaroHarness\\Section", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char value[] = "kept";
    // The size of a REG_SZ value includes its terminating null: sizeof value is 5 for "kept".
    ASSERT_EQ(RegSetValueExA(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    char read[32] = {};
    // On entry size is the buffer's capacity, 32 bytes; the query replaces it with the number of
    // bytes stored.
    DWORD size = sizeof read, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Value", nullptr, &type, reinterpret_cast<BYTE*>(read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(read, "kept");
    RegCloseKey(key);
    // Deletes the parent key together with Section below it, so a later run starts without either.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\LumaroHarness"), ERROR_SUCCESS);
}

TEST(WineHarness, WinIniValueRoundTrips) {
    ASSERT_TRUE(WriteProfileStringA("LumaroHarness", "Key", "42"));
    char read[32] = {};
    GetProfileStringA("LumaroHarness", "Key", "", read, sizeof read);
    EXPECT_STREQ(read, "42");
    EXPECT_EQ(GetProfileIntA("LumaroHarness", "Key", 0), 42u);
    // A null key name removes the whole section, which is why the next read falls back to its
    // default, 7, and not to 42.
    WriteProfileStringA("LumaroHarness", nullptr, nullptr);
    EXPECT_EQ(GetProfileIntA("LumaroHarness", "Key", 7), 7u);
}

// The recorder's log of the links the shell opened.
static std::string ShellLog() {
    char unixPath[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("LM_SHELL_LOG", unixPath, MAX_PATH))
        return {};
    // Wine's drive Z: stands for the Unix root, so /tmp/log becomes Z:\tmp\log.
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    std::string text;
    // Sharing for writing lets the open succeed while another process still has the log open to
    // append to it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

TEST(WineHarness, ShellLinksReachTheRecorderNotTheHost) {
    char name[MAX_PATH];
    ASSERT_TRUE(GetEnvironmentVariableA("LM_SHELL_LOG", name, MAX_PATH));
    for (const char* link : {"http://example.test/harness", "mailto:harness@example.test"})
        EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", link, nullptr, nullptr, SW_SHOWNORMAL)), 32);
    const std::string expected = "http://example.test/harness\n--\nmailto:harness@example.test\n--\n";
    const DWORD start = GetTickCount();
    // The links are recorded by other processes after ShellExecuteA returns, so the log is polled
    // for up to 20 seconds. The unsigned subtraction stays right when the tick count wraps round
    // to 0.
    while (ShellLog().size() < expected.size() && GetTickCount() - start < 20000)
        Sleep(50);
    // The two launches may finish in either order.
    const std::string log = ShellLog();
    EXPECT_NE(log.find("http://example.test/harness\n--\n"), std::string::npos) << log;
    EXPECT_NE(log.find("mailto:harness@example.test\n--\n"), std::string::npos) << log;
    // The two searches accept either order; the equal length, 62 bytes, rules out any further
    // record.
    EXPECT_EQ(log.size(), expected.size()) << log;
}

TEST(WineHarness, TimeZoneIsUtc) {
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is the number of minutes to add to local time to get UTC.
    EXPECT_EQ(zone.Bias, 0);
}
