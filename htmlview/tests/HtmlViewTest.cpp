// The HTML view over the fake browser control: creation and its failure,
// the "app:" protocol, the events, ambient properties, the font size,
// navigation, the property wrappers and the commands.
#include "HtmlViewTestSupport.h"

#include <idispids.h>
#include <mshtmdid.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace fakes;

// The command group of the browser's commands, {ED016940-BD5B-11CF-BA4E-00C04FD70816}.
const GUID kBrowserCommands = {0xed016940, 0xbd5b, 0x11cf, {0xba, 0x4e, 0x00, 0xc0, 0x4f, 0xd7, 0x08, 0x16}};

// Built from iterators, so a zero byte in the text does not end the copy.
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Follows a view through its whole life: the manager in force during creation, the browser's place
// after sizing, and what is left once the host window is destroyed.
TEST_F(HtmlViewTest, CreateHostsTheBrowserOverTheClientArea) {
    COccManager* managerAtCreation = nullptr;
    // The callback runs while the control is being created. That is the moment when the view's own
    // manager must be the framework's current one, since the manager makes the site.
    browser.onCreate = [&] { managerAtCreation = AfxGetOccManager(); };
    ASSERT_TRUE(CreateView());
    ASSERT_NE(Control(), nullptr);
    EXPECT_TRUE(Control()->HasEventSink());
    EXPECT_EQ(managerAtCreation, view->Manager());
    // Ties the two together: the site the view uses is the one its manager made last.
    EXPECT_EQ(view->BrowserSite(), view->Manager()->m_pLastSite);
    EXPECT_EQ(view->BrowserWindow(), browser.hWnd);
    EXPECT_EQ(::GetDlgCtrlID(browser.hWnd), AFX_IDW_PANE_FIRST);

    // Sizing puts the browser's frame outside the view's client area.
    view->MoveWindow(0, 0, 250, 150);
    // Starts as the view's client area and is grown by the border, so that the border falls
    // outside. With a client edge two pixels wide and no other border, it becomes -2, -2, 252,
    // 152.
    CRect expected(0, 0, 250, 150);
    ::AdjustWindowRectEx(&expected, static_cast<DWORD>(::GetWindowLongPtrA(browser.hWnd, GWL_STYLE)), FALSE,
                         WS_EX_CLIENTEDGE);
    CRect placed;
    ::GetWindowRect(browser.hWnd, &placed);
    // GetWindowRect answers in screen coordinates; the expected rectangle is in the view's.
    view->ScreenToClient(&placed);
    EXPECT_EQ(placed, expected);

    // The view's end releases the control, frees its manager and leaves the
    // framework's default manager.
    bool managerEnded = false;
    // The flag belongs to the test and outlives the view, so the manager's end can still be seen
    // afterwards.
    view->NoteManagerEnd(&managerEnded);
    // Must be read now: the view goes with its host. From then on the pointer is compared as an
    // address and not followed.
    COccManager* const noted = view->Manager();
    ASSERT_EQ(AfxGetOccManager(), noted);
    host.DestroyWindow();
    EXPECT_TRUE(browser.released);
    EXPECT_FALSE(::IsWindow(browser.hWnd));
    EXPECT_TRUE(managerEnded);
    // The framework needs some manager for other controls, so null would be as wrong as the freed
    // one.
    EXPECT_NE(AfxGetOccManager(), nullptr);
    EXPECT_NE(AfxGetOccManager(), noted);
    EXPECT_NE(AfxGetOccManager(), managerAtCreation);
}

// Creation gets as far as a living control and fails at the interface the view needs. Everything
// made until then must be undone: the control, its window, the view's window and the manager.
TEST_F(HtmlViewTest, CreateFailsWithBothWindowsGoneWithoutIWebBrowser2) {
    browser.giveWebBrowser = false;
    COccManager* managerAtCreation = nullptr;
    browser.onCreate = [&] { managerAtCreation = AfxGetOccManager(); };
    EXPECT_FALSE(CreateView());
    // Shows that the view's manager was in force before the failure; without this the last check
    // would prove little.
    EXPECT_NE(managerAtCreation, nullptr);
    // The host must have no child left, which covers the view's own window.
    EXPECT_EQ(::GetWindow(host.m_hWnd, GW_CHILD), nullptr);
    EXPECT_FALSE(::IsWindow(browser.hWnd));
    EXPECT_TRUE(browser.released);
    EXPECT_NE(AfxGetOccManager(), managerAtCreation);
}

// Fires BeforeNavigate2 with the url and post data; the cancel flag that comes back.
VARIANT_BOOL FireBeforeNavigate2(FakeControl* control, const wchar_t* url, const std::string* postData) {
    // The event hands over references, so these variants must live until Fire has returned. They
    // are released below.
    VARIANT urlValue = BstrArg(url);
    // Appears as 64 in the log texts.
    VARIANT flags = LongArg(0x40);
    VARIANT target = BstrArg(L"");
    VARIANT headers = BstrArg(L"Content-Type: x\r\n");
    VARIANT post;
    VariantInit(&post);
    VARIANT postArray;
    VariantInit(&postArray);
    if (postData) {
        postArray = BytesArg(*postData);
        // With RefArg(&post) in the call this makes two levels of reference, and the view has to
        // follow both to reach the bytes. Without post data the inner variant stays empty.
        post = RefArg(&postArray);  // as browsers pass it: a reference to the array
    }
    // Starts as false, so true can come only from the view.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(control->Fire(250, {DispatchArg(nullptr), RefArg(&urlValue), RefArg(&flags), RefArg(&target),
                                  RefArg(&post), RefArg(&headers), BoolRefArg(&cancel)}),
              S_OK);
    // Only variants that own something are cleared: the flags are a plain number, and post merely
    // refers to postArray, which is freed once on its own.
    VariantClear(&urlValue);
    VariantClear(&target);
    VariantClear(&headers);
    VariantClear(&postArray);
    return cancel;
}

struct AppCase {
    const wchar_t* url;
    const char* postData;  // null: none
    // The length is given separately because a body may contain a zero byte.
    size_t postSize;
    VARIANT_BOOL cancel;
    std::vector<std::string> logged;
};

// An "app:" URL is logged three times: by the application's hook, then by the byte form and the
// text form of the event, which both already see cancel as 1. The prefix must match exactly:
// capitals or a leading blank make it an ordinary navigation. The posted body has 23 characters, a
// zero byte and 4 more, 28 in all; the byte form gets the whole, the text forms stop at the zero.
const AppCase kAppCases[] = {
    {L"app:save?x=1",
     nullptr,
     0,
     VARIANT_TRUE,
     {"AppCmd [save?x=1] []",
      "BeforeNavigate2 bytes app:save?x=1 64 [] 0 bytes [Content-Type: x\r\n] cancel 1",
      "BeforeNavigate2 text app:save?x=1 64 [] [] [Content-Type: x\r\n] cancel 1"}},
    {L"APP:save?x=1",
     nullptr,
     0,
     VARIANT_FALSE,
     {"BeforeNavigate2 bytes APP:save?x=1 64 [] 0 bytes [Content-Type: x\r\n] cancel 0",
      "BeforeNavigate2 text APP:save?x=1 64 [] [] [Content-Type: x\r\n] cancel 0"}},
    {L" app:save?x=1",
     nullptr,
     0,
     VARIANT_FALSE,
     {"BeforeNavigate2 bytes  app:save?x=1 64 [] 0 bytes [Content-Type: x\r\n] cancel 0",
      "BeforeNavigate2 text  app:save?x=1 64 [] [] [Content-Type: x\r\n] cancel 0"}},
    // A form posted to "app:": its body undecoded, the text up to a zero byte.
    {L"app:send",
     "name=J%4Fe+Smith&age=30\0tail",
     28,
     VARIANT_TRUE,
     {"AppCmd [send] [name=J%4Fe+Smith&age=30]",
      "BeforeNavigate2 bytes app:send 64 [] 28 bytes [Content-Type: x\r\n] cancel 1",
      "BeforeNavigate2 text app:send 64 [] [name=J%4Fe+Smith&age=30] [Content-Type: x\r\n] cancel 1"}},
    {L"http://example.com/form",
     "a=1",
     3,
     VARIANT_FALSE,
     {"BeforeNavigate2 bytes http://example.com/form 64 [] 3 bytes [Content-Type: x\r\n] cancel 0",
      "BeforeNavigate2 text http://example.com/form 64 [] [a=1] [Content-Type: x\r\n] cancel 0"}},
};

TEST_F(HtmlViewTest, AppLinksReachTheApplicationAndCancelTheNavigation) {
    ASSERT_TRUE(CreateView());
    for (const AppCase& c : kAppCases) {
        log.clear();
        // The explicit size keeps what follows the zero byte.
        const std::string postData = c.postData ? std::string(c.postData, c.postSize) : std::string();
        // A null pointer, not an empty string, stands for a navigation without post data.
        EXPECT_EQ(FireBeforeNavigate2(Control(), c.url, c.postData ? &postData : nullptr), c.cancel)
            << Narrow(c.url);
        // The lists are compared whole, so the order of the hooks counts as well.
        EXPECT_EQ(log, c.logged) << Narrow(c.url);
    }
}

TEST_F(HtmlViewTest, PageInputArrivesWithoutLoss) {
    ASSERT_TRUE(CreateView());
    // A null url and a missing post-data variant count as empty.
    VARIANT url = BstrArg(nullptr);
    // One empty variant serves as flags, target, post data and headers; the flags then read as 0.
    VARIANT none;
    VariantInit(&none);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(Control()->Fire(250, {DispatchArg(nullptr), RefArg(&url), RefArg(&none), RefArg(&none),
                                    RefArg(&none), RefArg(&none), BoolRefArg(&cancel)}),
              S_OK);
    ASSERT_EQ(log.size(), 2u);
    // The two blanks after "text" enclose the empty URL.
    EXPECT_EQ(log[1], "BeforeNavigate2 text  0 [] [] [] cancel 0");

    // Texts arrive in the ANSI code page.
    log.clear();
    VARIANT title = BstrArg(L"Caf\u00e9");
    EXPECT_EQ(Control()->Fire(113, {title}), S_OK);
    VariantClear(&title);
    ASSERT_EQ(log.size(), 1u);
    // U+00E9 arrives as the single byte E9, which holds for a code page such as 1252.
    EXPECT_EQ(log[0], "TitleChange Caf\xe9");
}

// Each browser event reaches its hook, with its arguments and results.
struct EventCase {
    DISPID dispid;
    // A function and not a ready list: the strings are allocated when the case runs, and the loop
    // frees them afterwards.
    std::function<std::vector<VARIANT>()> args;
    const char* logged;
};

TEST_F(HtmlViewTest, EventsReachTheirHooks) {
    ASSERT_TRUE(CreateView());
    VARIANT url = BstrArg(L"http://example.com/");
    // These locals stand before the table because its functions refer to them, and the view writes
    // its answers into them.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* newWindow = nullptr;
    long cx = 100;
    long cy = 50;
    // Keyed by the events' dispatch ids. The logged text shows the arguments as they came in, so
    // cancel reads 0 even where the hook then answers TRUE.
    const EventCase cases[] = {
        {102, [] { return std::vector<VARIANT>{BstrArg(L"Loading")}; }, "StatusTextChange Loading"},
        {104, [] { return std::vector<VARIANT>{}; }, "DownloadComplete"},
        {105, [] { return std::vector<VARIANT>{LongArg(1), BoolArg(true)}; }, "CommandStateChange 1 1"},
        {106, [] { return std::vector<VARIANT>{}; }, "DownloadBegin"},
        {108, [] { return std::vector<VARIANT>{LongArg(5), LongArg(10)}; }, "ProgressChange 5 10"},
        {112, [] { return std::vector<VARIANT>{BstrArg(L"prop")}; }, "PropertyChange prop"},
        {113, [] { return std::vector<VARIANT>{BstrArg(L"Title")}; }, "TitleChange Title"},
        {251, [&] { return std::vector<VARIANT>{DispatchRefArg(&newWindow), BoolRefArg(&cancel)}; }, "NewWindow2 0 0"},
        {252, [&] { return std::vector<VARIANT>{DispatchArg(nullptr), RefArg(&url)}; },
         "NavigateComplete2 http://example.com/"},
        {253, [] { return std::vector<VARIANT>{}; }, "Quit"},
        {254, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "Visible 1"},
        {255, [] { return std::vector<VARIANT>{BoolArg(false)}; }, "ToolBar 0"},
        {256, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "MenuBar 1"},
        {257, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "StatusBar 1"},
        {258, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "FullScreen 1"},
        {259, [&] { return std::vector<VARIANT>{DispatchArg(nullptr), RefArg(&url)}; },
         "DocumentComplete http://example.com/"},
        {260, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "TheaterMode 1"},
        {261, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "AddressBar 1"},
        {262, [] { return std::vector<VARIANT>{BoolArg(true)}; }, "WindowSetResizable 1"},
        {263, [&] { return std::vector<VARIANT>{BoolArg(true), BoolRefArg(&cancel)}; }, "WindowClosing 1 0"},
        {264, [] { return std::vector<VARIANT>{LongArg(11)}; }, "WindowSetLeft 11"},
        {265, [] { return std::vector<VARIANT>{LongArg(12)}; }, "WindowSetTop 12"},
        {266, [] { return std::vector<VARIANT>{LongArg(13)}; }, "WindowSetWidth 13"},
        {267, [] { return std::vector<VARIANT>{LongArg(14)}; }, "WindowSetHeight 14"},
        {268, [&] { return std::vector<VARIANT>{LongRefArg(&cx), LongRefArg(&cy)}; }, "ClientToHostWindow 100 50"},
        {269, [] { return std::vector<VARIANT>{LongArg(2)}; }, "SetSecureLockIcon 2"},
        {270, [&] { return std::vector<VARIANT>{BoolRefArg(&cancel)}; }, "FileDownload 0"},
    };
    for (const EventCase& c : cases) {
        log.clear();
        // Set back for each case, or one hook's TRUE would show up in the next.
        cancel = VARIANT_FALSE;
        std::vector<VARIANT> args = c.args();
        EXPECT_EQ(Control()->Fire(c.dispid, args), S_OK) << c.dispid;
        // One entry and no more: an event must not reach a second hook.
        EXPECT_EQ(log, std::vector<std::string>{c.logged}) << c.dispid;
        // Clearing a reference leaves its target alone, so the shared URL lasts through the loop
        // and is freed once at the end.
        for (VARIANT& arg : args)
            VariantClear(&arg);
        // The hooks that answer cancel say TRUE; it comes back to the browser.
        if (c.dispid == 251 || c.dispid == 263 || c.dispid == 270) {
            EXPECT_EQ(cancel, VARIANT_TRUE) << c.dispid;
        }
    }
    // The hook adds one to each coordinate after logging 100 and 50; the new values must reach the
    // browser's own variables.
    EXPECT_EQ(cx, 101);
    EXPECT_EQ(cy, 51);
    VariantClear(&url);
}

TEST_F(HtmlViewTest, AmbientProperties) {
    ASSERT_TRUE(CreateView());
    // A case uses either the number or the text, depending on its type.
    struct AmbientCase {
        DISPID dispid;
        VARTYPE type;
        long value;           // numbers and BOOLs
        const wchar_t* text;  // BSTRs
    };
    // What a new view answers before any setter is called. The user mode and locale entries check
    // that the other standard ambient properties still get their answers.
    const AmbientCase before[] = {
        {DISPID_AMBIENT_USERAGENT, VT_BSTR, 0, L"CHtmlViewEx 1.0"},
        {DISPID_AMBIENT_DLCONTROL, VT_I4, 0x10, nullptr},
        {DISPID_AMBIENT_SILENT, VT_BOOL, VARIANT_FALSE, nullptr},
        {DISPID_AMBIENT_OFFLINEIFNOTCONNECTED, VT_BOOL, VARIANT_FALSE, nullptr},
        {DISPID_AMBIENT_USERMODE, VT_BOOL, VARIANT_TRUE, nullptr},
        {DISPID_AMBIENT_LOCALEID, VT_I4, static_cast<long>(GetThreadLocale()), nullptr},
    };
    const AmbientCase after[] = {
        {DISPID_AMBIENT_USERAGENT, VT_BSTR, 0, L"Agent/2"},
        {DISPID_AMBIENT_SILENT, VT_BOOL, VARIANT_TRUE, nullptr},
        {DISPID_AMBIENT_OFFLINEIFNOTCONNECTED, VT_BOOL, VARIANT_TRUE, nullptr},
    };
    // The fatal checks end this lambda, not the test, so the remaining cases still run.
    auto check = [&](const AmbientCase& c) {
        VARIANT value;
        ASSERT_EQ(Control()->Ambient(c.dispid, &value), S_OK) << c.dispid;
        // The type must be right before a member of the variant's union may be read.
        ASSERT_EQ(value.vt, c.type) << c.dispid;
        if (c.type == VT_BSTR) {
            EXPECT_STREQ(value.bstrVal, c.text);
        } else if (c.type == VT_BOOL) {
            // VARIANT_TRUE is -1, so a plain 1 would fail here.
            EXPECT_EQ(value.boolVal, c.value) << c.dispid;
        } else {
            EXPECT_EQ(value.lVal, c.value) << c.dispid;
        }
        VariantClear(&value);
    };
    for (const AmbientCase& c : before)
        check(c);
    // The user agent is offered to the browser just as an ambient property, while silent and
    // offline are also set on the browser directly.
    view->SetUserAgent("Agent/2");
    view->SetSilent(TRUE);
    view->SetOffline(TRUE);
    EXPECT_EQ(view->GetUserAgent(), "Agent/2");
    for (const AmbientCase& c : after)
        check(c);
    // The two -1 values are VARIANT_TRUE. The exact list shows that SetUserAgent made no recorded
    // call.
    EXPECT_EQ(browser.calls, (std::vector<std::string>{"put_Silent -1", "put_Offline -1"}));
}

// The view keeps the font size it was given and sends it again after each document; until a size
// is set, it leaves the browser's zoom alone.
TEST_F(HtmlViewTest, FontSizeIsSentAndReappliedAfterEveryDocument) {
    ASSERT_TRUE(CreateView());
    VARIANT url = BstrArg(L"http://example.com/");
    // No zoom before the first SetFontSize.
    EXPECT_EQ(Control()->Fire(259, {DispatchArg(nullptr), RefArg(&url)}), S_OK);
    // A document has completed, but there is no size yet to apply.
    EXPECT_TRUE(browser.execs.empty());
    EXPECT_EQ(view->GetFontSize(), 2);
    ASSERT_EQ(browser.execs.size(), 1u);
    EXPECT_EQ(browser.execs[0].command, OLECMDID_ZOOM);
    // An empty input with an output wanted makes the zoom command a question: the size comes from
    // the browser and not from the view.
    EXPECT_EQ(browser.execs[0].inType, VT_EMPTY);
    EXPECT_TRUE(browser.execs[0].wantsOut);
    browser.execs.clear();

    // Sizes are held to 0 through 4: 9 is sent as 4, and -3 further down as 0.
    view->SetFontSize(9);
    log.clear();
    EXPECT_EQ(Control()->Fire(259, {DispatchArg(nullptr), RefArg(&url)}), S_OK);
    view->SetFontSize(-3);
    // The first setter, the completed document and the second setter, in this order.
    ASSERT_EQ(browser.execs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(browser.execs[i].command, OLECMDID_ZOOM);
        EXPECT_EQ(browser.execs[i].option, OLECMDEXECOPT_DONTPROMPTUSER);
        EXPECT_EQ(browser.execs[i].inType, VT_I4);
        // Setting asks for no output, unlike the question above.
        EXPECT_FALSE(browser.execs[i].wantsOut);
    }
    EXPECT_EQ(browser.execs[0].in, 4);
    EXPECT_EQ(browser.execs[1].in, 4);  // re-applied on DocumentComplete
    EXPECT_EQ(browser.execs[2].in, 0);
    // Applying the size again must not take the event away from its hook.
    EXPECT_EQ(log, std::vector<std::string>{"DocumentComplete http://example.com/"});
    EXPECT_EQ(view->GetFontSize(), 0);
    VariantClear(&url);
}

TEST_F(HtmlViewTest, LoadFromResourceNavigatesToTheResourceModule) {
    ASSERT_TRUE(CreateView());
    char module[MAX_PATH];
    // The expected URL is built from the module that MFC takes its resources from, so the test
    // does not depend on the file's name or folder.
    ASSERT_GT(GetModuleFileNameA(AfxGetResourceHandle(), module, MAX_PATH), 0u);
    // A numeric id ends up as decimal digits and a named resource as its name, both behind the
    // module's path.
    EXPECT_TRUE(view->LoadFromResource(101));
    EXPECT_TRUE(view->LoadFromResource("help.htm"));
    ASSERT_EQ(browser.navigations.size(), 2u);
    EXPECT_EQ(Narrow(browser.navigations[0].url), std::string("res://") + module + "/101");
    EXPECT_EQ(Narrow(browser.navigations[1].url), std::string("res://") + module + "/help.htm");
    EXPECT_EQ(browser.navigations[0].method, "Navigate");
}

TEST_F(HtmlViewTest, NavigationFormsPassTheirArguments) {
    ASSERT_TRUE(CreateView());
    char postData[] = "a=1&b=2";
    // A post size of 0 means up to the terminator, here 7 bytes; the next call's 3 cuts the same
    // text to "a=1".
    view->Navigate("http://a/", 2, "frame", "X-A: 1\r\n", postData, 0);
    view->Navigate("http://b/", 0, nullptr, nullptr, postData, 3);
    // The optional arguments are left out: the post data must then arrive as an empty variant and
    // not as an empty array.
    view->Navigate("http://c/");
    CByteArray bytes;
    bytes.Add('x');
    // A zero in the middle shows that the array's count decides and not a terminator.
    bytes.Add(0);
    bytes.Add('y');
    view->Navigate2("http://d/", 4, bytes, "top", "X-D: 1\r\n");
    view->Navigate2("http://e/", 0, nullptr, nullptr, postData, 0);
    LPITEMIDLIST pidl = nullptr;
    // A shell item list in place of a URL. The shell allocates it and the test has to free it.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl), S_OK);
    view->Navigate2(pidl, 8, "side");
    // The size includes the list's terminator, which must be sent as well.
    const UINT pidlSize = ILGetSize(pidl);
    const std::vector<unsigned char> pidlBytes(reinterpret_cast<unsigned char*>(pidl),
                                               reinterpret_cast<unsigned char*>(pidl) + pidlSize);
    // The list is freed before the recorded calls are checked, so its expected bytes had to be
    // copied first.
    CoTaskMemFree(pidl);

    const std::vector<Navigation>& n = browser.navigations;
    // The records stand in the order of the calls: 0 to 2 are the Navigate calls, 3 and 4
    // Navigate2 with a URL, 5 the item list.
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0].method, "Navigate");
    EXPECT_EQ(n[0].url, L"http://a/");
    EXPECT_EQ(n[0].flagsType, VT_I4);
    EXPECT_EQ(n[0].flags, 2);
    EXPECT_EQ(n[0].targetType, VT_BSTR);
    EXPECT_EQ(n[0].target, L"frame");
    EXPECT_EQ(n[0].headersType, VT_BSTR);
    EXPECT_EQ(n[0].headers, L"X-A: 1\r\n");
    EXPECT_EQ(n[0].postDataType, VT_ARRAY | VT_UI1);
    EXPECT_EQ(n[0].postData, Bytes("a=1&b=2"));
    EXPECT_EQ(n[1].postData, Bytes("a=1"));
    EXPECT_EQ(n[2].postDataType, VT_EMPTY);
    EXPECT_EQ(n[2].target, L"");
    EXPECT_EQ(n[3].method, "Navigate2");
    EXPECT_EQ(n[3].urlType, VT_BSTR);
    EXPECT_EQ(n[3].url, L"http://d/");
    EXPECT_EQ(n[3].flags, 4);
    EXPECT_EQ(n[3].target, L"top");
    EXPECT_EQ(n[3].headers, L"X-D: 1\r\n");
    EXPECT_EQ(n[3].postData, (std::vector<unsigned char>{'x', 0, 'y'}));
    EXPECT_EQ(n[4].postData, Bytes("a=1&b=2"));
    // The item list travels as a byte array where the other calls carry a string.
    EXPECT_EQ(n[5].urlType, VT_ARRAY | VT_UI1);
    EXPECT_EQ(n[5].urlBytes, pidlBytes);
    EXPECT_EQ(n[5].flags, 8);
    EXPECT_EQ(n[5].target, L"side");
}

TEST_F(HtmlViewTest, PropertyWrappersForwardToTheBrowser) {
    ASSERT_TRUE(CreateView());
    struct WrapperCase {
        // A function may hold its own check, so getters can verify their value while the loop
        // verifies the call.
        std::function<void()> call;
        const char* recorded;
    };
    // The number after "PutProperty" is the variant type each overload picks: 3 for long, 2 for
    // short, 5 for double, 8 for a string. The 12 after "QueryStatusWB" is OLECMDID_COPY.
    const WrapperCase cases[] = {
        {[&] { view->GoBack(); }, "GoBack"},
        {[&] { view->GoForward(); }, "GoForward"},
        {[&] { view->Stop(); }, "Stop"},
        {[&] { view->Refresh2(3); }, "Refresh2 3:3"},
        {[&] { view->SetLeft(7); }, "put_Left 7"},
        {[&] { view->SetToolBar(1); }, "put_ToolBar 1"},
        {[&] { EXPECT_TRUE(view->GetTheaterMode()); }, "get_TheaterMode"},
        {[&] { view->PutProperty("n", 5L); }, "PutProperty 3"},
        {[&] { view->PutProperty("s", static_cast<short>(2)); }, "PutProperty 2"},
        {[&] { view->PutProperty("d", 1.5); }, "PutProperty 5"},
        {[&] { view->PutProperty("k", "value"); }, "PutProperty 8"},
        {[&] { EXPECT_EQ(view->QueryStatusWB(OLECMDID_COPY), OLECMDF_SUPPORTED | OLECMDF_ENABLED); },
         "QueryStatusWB 12"},
    };
    for (const WrapperCase& c : cases) {
        browser.calls.clear();
        c.call();
        // Each wrapper makes exactly one call on the browser.
        EXPECT_EQ(browser.calls, std::vector<std::string>{c.recorded});
    }

    EXPECT_EQ(view->GetLocationURL(), "about:blank");
    CString value;
    // This overload reports success and fills the string; for an unknown name it returns FALSE.
    EXPECT_TRUE(view->GetProperty("k", value));
    EXPECT_EQ(value, "value");
    EXPECT_FALSE(view->GetProperty("missing", value));
    browser.calls.clear();
    // The overload that returns a variant takes another way, calling by dispatch id 303, but must
    // find the same value.
    COleVariant byDispatch = view->GetProperty("k");
    EXPECT_EQ(browser.calls, std::vector<std::string>{"Invoke 303"});
    ASSERT_EQ(byDispatch.vt, VT_BSTR);
    EXPECT_STREQ(byDispatch.bstrVal, L"value");
}

// Editing commands go to the browser control; printing and the browser's private commands go to
// the document inside it. The test runs the second kind without a document, with one and after it
// has gone.
TEST_F(HtmlViewTest, CommandsGoToTheBrowserAndTheDocument) {
    ASSERT_TRUE(CreateView());
    DomState dom;
    // Without a document the document's commands reach nothing, not the browser either.
    auto documentCommands = [&] {
        view->SendMessage(WM_COMMAND, 2139);
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        // Calls directly what command 2139 leads to: number 2 of the private group, as the table
        // below shows.
        view->ExecCmdTarget(2);
    };
    // Drops what creation recorded, so the empty checks cover just these commands.
    browser.execs.clear();
    browser.calls.clear();
    documentCommands();
    EXPECT_TRUE(browser.execs.empty());
    EXPECT_TRUE(browser.calls.empty());

    browser.document = CreateDocument(&dom);
    struct CommandCase {
        UINT id;
        // Tells which of the two records must get the command; the other must stay empty.
        bool toDocument;
        // True for the browser's private command group, false for a standard command sent without
        // a group.
        bool browserGroup;
        DWORD command;
        DWORD option;
    };
    // Print is the one standard command here that goes to the document, and it uses the default
    // option where the editing commands suppress the prompt.
    const CommandCase cases[] = {
        {ID_EDIT_CUT, false, false, OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER},
        {ID_EDIT_COPY, false, false, OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER},
        {ID_EDIT_PASTE, false, false, OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER},
        {ID_EDIT_SELECT_ALL, false, false, OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER},
        {ID_FILE_PRINT, true, false, OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT},
        {2139, true, true, 2, 0},
        {2135, true, true, 3, 0},
        {67, true, true, 1, 0},
    };
    for (const CommandCase& c : cases) {
        browser.execs.clear();
        dom.commands.clear();
        // The id alone, with a zero high word and no control handle, is what a menu choice sends.
        view->SendMessage(WM_COMMAND, c.id);
        if (!c.toDocument) {
            ASSERT_EQ(browser.execs.size(), 1u) << c.id;
            EXPECT_EQ(browser.execs[0].command, static_cast<long>(c.command));
            EXPECT_EQ(browser.execs[0].option, static_cast<long>(c.option));
            // Checked as well, so a command sent to both places would fail.
            EXPECT_TRUE(dom.commands.empty());
            continue;
        }
        EXPECT_TRUE(browser.execs.empty()) << c.id;
        ASSERT_EQ(dom.commands.size(), 1u) << c.id;
        EXPECT_EQ(dom.commands[0].hasGroup, c.browserGroup);
        if (c.browserGroup) {
            // Without the group the same number would mean a different standard command, so it has
            // to match exactly.
            EXPECT_TRUE(IsEqualGUID(dom.commands[0].group, kBrowserCommands));
        }
        EXPECT_EQ(dom.commands[0].command, c.command);
        EXPECT_EQ(dom.commands[0].option, c.option);
    }
    // Nor once the document has gone again.
    static_cast<IDispatch*>(browser.document)->Release();
    // Cleared right after its release, so the view finds no document instead of a dead pointer.
    browser.document = nullptr;
    dom.commands.clear();
    browser.execs.clear();
    // The document was there a moment ago: if the view had kept a pointer to it, this is where it
    // would show.
    documentCommands();
    EXPECT_TRUE(dom.commands.empty());
    EXPECT_TRUE(browser.execs.empty());
}

TEST_F(HtmlViewTest, StatusTextGoesToTheFramesMessageBarUnlessTurnedOff) {
    // The fixture's host is replaced by a real frame window, because the status text needs a frame
    // with a message bar.
    host.DestroyWindow();
    // Allocated with new because a CFrameWnd deletes itself when its window is destroyed.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CStatusBar statusBar;
    // The single separator makes pane 0 the one that shows messages.
    const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(statusBar.Create(frame) && statusBar.SetIndicators(indicators, 1));
    // Stored in the fixture's pointer so that Control() finds this view's browser.
    view = new RecordingView(&log);
    ASSERT_TRUE(view->Create(nullptr, "page", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame,
                             AFX_IDW_PANE_FIRST, nullptr));
    VARIANT text = BstrArg(L"Loading page");
    EXPECT_EQ(Control()->Fire(102, {text}), S_OK);
    // The text reaches the bar through the view's handling of the event; the test sets nothing on
    // the bar itself.
    EXPECT_EQ(statusBar.GetPaneText(0), "Loading page");

    // Turning the text off stops later updates but does not clear the bar, so the old text must
    // still stand after the second event.
    view->SetNoStatusText(TRUE);
    VARIANT other = BstrArg(L"Done");
    EXPECT_EQ(Control()->Fire(102, {other}), S_OK);
    EXPECT_EQ(statusBar.GetPaneText(0), "Loading page");
    VariantClear(&text);
    VariantClear(&other);
    // Ends the frame with its child windows while the status bar object, a local here, still
    // exists.
    frame->DestroyWindow();
}

}  // namespace
