// The browser site's document-host callbacks, made by the fake control as a
// browser makes them, with the view's settings behind them.
#include "HtmlViewTestSupport.h"

#include <string>

namespace {

// A document with an automation interface of its own.
class AutomationDocument : public CDocument {
public:
    // The least IDispatch that can stand as a page's external object. The tests look at its
    // identity and its reference count, so no member can be called.
    BEGIN_INTERFACE_PART(Dispatch, IDispatch)
        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
            *pctinfo = 0;
            return S_OK;
        }
        STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
            return DISP_E_MEMBERNOTFOUND;
        }
    END_INTERFACE_PART(Dispatch)
    DECLARE_INTERFACE_MAP()
};

// The map ties IID_IDispatch to the nested part. GetIDispatch and QueryInterface both find the
// part through it.
BEGIN_INTERFACE_MAP(AutomationDocument, CDocument)
    INTERFACE_PART(AutomationDocument, IID_IDispatch, Dispatch)
END_INTERFACE_MAP()

STDMETHODIMP_(ULONG) AutomationDocument::XDispatch::AddRef() {
    // The part has no count of its own; it passes references to the document, where the test reads
    // them from m_dwRef.
    METHOD_PROLOGUE_EX(AutomationDocument, Dispatch)
    return pThis->ExternalAddRef();
}
STDMETHODIMP_(ULONG) AutomationDocument::XDispatch::Release() {
    METHOD_PROLOGUE_EX(AutomationDocument, Dispatch)
    return pThis->ExternalRelease();
}
STDMETHODIMP AutomationDocument::XDispatch::QueryInterface(REFIID iid, LPVOID* ppvObj) {
    METHOD_PROLOGUE_EX(AutomationDocument, Dispatch)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, ppvObj));
}

// The host-info flags: each setter sets its bit and its getter sees it.
struct FlagRow {
    // Written as a number and not taken from the setter, so a setter that touches the wrong bit
    // shows up.
    DWORD bit;
    void (CHtmlViewEx::*set)(BOOL);
    BOOL (CHtmlViewEx::*get)() const;
};

// Ten rows, each bit twice the one before, from 0x001 to 0x200.
const FlagRow kFlagRows[] = {
    {0x001, &CHtmlViewEx::SetUIFlag_Dialog, &CHtmlViewEx::GetUIFlag_Dialog},
    {0x002, &CHtmlViewEx::SetUIFlag_DisableHelpMenu, &CHtmlViewEx::GetUIFlag_DisableHelpMenu},
    {0x004, &CHtmlViewEx::SetUIFlag_No3dBorder, &CHtmlViewEx::GetUIFlag_No3dBorder},
    {0x008, &CHtmlViewEx::SetUIFlag_NoScrollbar, &CHtmlViewEx::GetUIFlag_NoScrollbar},
    {0x010, &CHtmlViewEx::SetUIFlag_DisableScriptInactive, &CHtmlViewEx::GetUIFlag_DisableScriptInactive},
    {0x020, &CHtmlViewEx::SetUIFlag_OpenNewWin, &CHtmlViewEx::GetUIFlag_OpenNewWin},
    {0x040, &CHtmlViewEx::SetUIFlag_DisableOffscreen, &CHtmlViewEx::GetUIFlag_DisableOffscreen},
    {0x080, &CHtmlViewEx::SetUIFlag_FlatScrollbar, &CHtmlViewEx::GetUIFlag_FlatScrollbar},
    {0x100, &CHtmlViewEx::SetUIFlag_DivBlockDefault, &CHtmlViewEx::GetUIFlag_DivBlockDefault},
    {0x200, &CHtmlViewEx::SetUIFlag_ActivateClientHitOnly, &CHtmlViewEx::GetUIFlag_ActivateClientHitOnly},
};

TEST_F(HtmlViewTest, HostInfoCarriesTheViewsFlagsAndDoubleClickMode) {
    ASSERT_TRUE(CreateView());
    // The first member is the structure's size; the others start at zero.
    DOCHOSTUIINFO info = {sizeof info};
    ASSERT_EQ(Control()->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(info.dwDoubleClick, 0u);

    // Each round clears its bit again, so the next one can compare the whole value with a single
    // bit.
    for (const FlagRow& row : kFlagRows) {
        (view->*row.set)(TRUE);
        EXPECT_EQ(view->GetUI_Flags(), row.bit);
        EXPECT_TRUE((view->*row.get)()) << row.bit;
        ASSERT_EQ(Control()->GetHostInfo(&info), S_OK);
        // The same value must come back through the browser's callback, which reads the site's
        // copy and not the view's.
        EXPECT_EQ(info.dwFlags, row.bit);
        (view->*row.set)(FALSE);
        EXPECT_EQ(view->GetUI_Flags(), 0u);
        EXPECT_FALSE((view->*row.get)()) << row.bit;
    }

    // Setters keep the other bits; the site holds what the view set.
    view->SetUIFlag_NoScrollbar(TRUE);
    view->SetUIFlag_Dialog(TRUE);
    view->SetUI_DblClk(DOCHOSTUIDBLCLK_SHOWCODE);
    ASSERT_EQ(Control()->GetHostInfo(&info), S_OK);
    // 0x008 for the scroll bar and 0x001 for the dialog flag: the second setter must add to the
    // first.
    EXPECT_EQ(info.dwFlags, 0x009u);
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_SHOWCODE));
    EXPECT_EQ(view->GetUI_DblClk(), static_cast<DWORD>(DOCHOSTUIDBLCLK_SHOWCODE));
    EXPECT_EQ(view->BrowserSite()->GetHostInfo_Flags(), 0x009u);
}

TEST_F(HtmlViewTest, OptionKeyLiesUnderTheApplicationsProfile) {
    ASSERT_TRUE(CreateView());
    std::wstring key;
    EXPECT_EQ(Control()->GetOptionKeyPath(&key), S_OK);
    // "A" is the application's registry key and "B" its name, put between fixed parts.
    EXPECT_EQ(key, L"Software\\A\\B\\WebBrowser");
}

TEST_F(HtmlViewTest, ExternalIsTheViewDocumentsAutomation) {
    ASSERT_TRUE(CreateView());
    // A pointer that is not null beforehand shows that the failing call clears it.
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(Control()->GetExternal(&external), E_PENDING);
    EXPECT_EQ(external, nullptr);
    EXPECT_EQ(view->BrowserSite()->GetDispatch(), nullptr);
    // The first view was made without a document. The host goes and is made anew so that the
    // second view can get one through its creation context.
    host.DestroyWindow();

    AutomationDocument document;
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr));
    ASSERT_TRUE(CreateView(&context));
    EXPECT_EQ(view->GetDocument(), &document);
    EXPECT_EQ(view->BrowserSite()->GetView(), view);
    // The count is compared with its value just before the call, because the view's creation may
    // use the document too.
    const long refs = document.m_dwRef;
    ASSERT_EQ(Control()->GetExternal(&external), S_OK);
    // FALSE adds no reference, so this comparison does not disturb the count checked next.
    EXPECT_EQ(external, document.GetIDispatch(FALSE));
    EXPECT_EQ(document.m_dwRef, refs + 1);
    // Gives back the reference that GetExternal added for its caller.
    external->Release();
    host.DestroyWindow();  // before the document goes
}

struct ContextMenuCase {
    BOOL custom;
    BOOL advanced;
    HRESULT result;
    const char* logged;  // what the view received, or null
};

// The advanced switch without the custom one leaves the menu to the browser. With both, the view's
// own hook gets the menu id 5 and the point; with the custom one alone, the view gets an ordinary
// window message whose wParam is 0.
const ContextMenuCase kContextMenuCases[] = {
    {FALSE, FALSE, E_NOTIMPL, nullptr},
    {FALSE, TRUE, E_NOTIMPL, nullptr},
    {TRUE, TRUE, S_OK, "AdvancedContextMenu 5 40 30 1"},
    {TRUE, FALSE, S_OK, "WM_CONTEXTMENU 0 40 30"},
};

TEST_F(HtmlViewTest, ContextMenuModes) {
    ASSERT_TRUE(CreateView());
    for (const ContextMenuCase& c : kContextMenuCases) {
        // The view and its log live through all the cases, so each starts with an empty log and
        // sets both switches.
        log.clear();
        view->UseCustomContextMenu(c.custom);
        view->UseAdvancedContextMenu(c.advanced);
        EXPECT_EQ(Control()->ShowContextMenu(5, POINT{40, 30}), c.result) << c.custom << c.advanced;
        if (c.logged) {
            // Exactly one entry: a custom menu must not reach the view by both ways.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], c.logged);
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(HtmlViewTest, CustomMessagesAndHelpReachTheView) {
    ASSERT_TRUE(CreateView());
    // 404 characters with a mark at the end, so a cut at some buffer size would lose " end" and
    // show.
    const std::wstring text = std::wstring(400, L'x') + L" end";
    LRESULT result = 0;
    // Both hooks are off at first: S_FALSE sends the browser to its own box, and the view hears
    // nothing.
    EXPECT_EQ(Control()->ShowMessage(text.c_str(), L"Caption", MB_ICONWARNING, L"help.chm", 7, &result), S_FALSE);
    EXPECT_EQ(Control()->ShowHelp(L"page.hlp", HELP_CONTEXT, 9, POINT{11, 12}), S_FALSE);
    EXPECT_TRUE(log.empty());

    // Text, caption and help file each arrive whole.
    view->UseCustomMessage(TRUE);
    view->UseCustomHelp(TRUE);
    EXPECT_EQ(Control()->ShowMessage(text.c_str(), L"Caption", MB_ICONWARNING, L"help.chm", 7, &result), S_OK);
    // The recording view's answer has passed from the handler's long into the browser's LRESULT.
    EXPECT_EQ(result, IDRETRY);
    EXPECT_EQ(Control()->ShowHelp(L"page.hlp", HELP_CONTEXT, 9, POINT{11, 12}), S_OK);
    ASSERT_EQ(log.size(), 2u);
    // 48 is the value of MB_ICONWARNING; in the help entry, 1 is HELP_CONTEXT, followed by its
    // data and the mouse position.
    EXPECT_EQ(log[0], "ShowMessage [" + std::string(400, 'x') + " end] [Caption] 48 [help.chm] 7");
    EXPECT_EQ(log[1], "ShowHelp [page.hlp] 1 9 11 12");
}

TEST_F(HtmlViewTest, FixedAnswersOfTheDocumentHostHandler) {
    ASSERT_TRUE(CreateView());
    // GetInterface looks in the site's map and adds no reference, so there is nothing to release
    // at the end.
    auto* handler = reinterpret_cast<IDocHostUIHandler*>(view->BrowserSite()->GetInterface(&IID_IDocHostUIHandler));
    ASSERT_NE(handler, nullptr);
    MSG msg = {};
    RECT border = {};
    IDropTarget* dropTarget = nullptr;
    LPWSTR translated = nullptr;
    IDataObject* filtered = nullptr;
    // These methods do not use their arguments beyond clearing outputs, so null ones will do. S_OK
    // and S_FALSE are real answers to the browser, while E_NOTIMPL leaves it to its default.
    EXPECT_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(handler->HideUI(), S_OK);
    EXPECT_EQ(handler->UpdateUI(), S_OK);
    EXPECT_EQ(handler->EnableModeless(TRUE), E_NOTIMPL);
    EXPECT_EQ(handler->OnDocWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(handler->OnFrameWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(handler->ResizeBorder(&border, nullptr, TRUE), E_NOTIMPL);
    EXPECT_EQ(handler->TranslateAccelerator(&msg, nullptr, 0), S_FALSE);
    EXPECT_EQ(handler->GetDropTarget(nullptr, &dropTarget), E_NOTIMPL);
    EXPECT_EQ(handler->TranslateUrl(0, const_cast<LPWSTR>(L"http://a/"), &translated), E_NOTIMPL);
    EXPECT_EQ(handler->FilterDataObject(nullptr, &filtered), E_NOTIMPL);
    EXPECT_EQ(dropTarget, nullptr);
    EXPECT_EQ(translated, nullptr);
    EXPECT_EQ(filtered, nullptr);
}

}  // namespace
