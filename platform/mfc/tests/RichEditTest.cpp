// The rich-edit view of the framework layer under Wine: every paste and
// every drop passes through the view's QueryAcceptData, which here turns
// rich text into plain text and refuses files, as the client's input does.
#include <afxrich.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lmtest/DataObject.h"

namespace {

// Feeds clipboard contents and dragged data to rich-edit views, then checks the text, its bold
// state and the queries the view received. The fixture starts OLE and builds a frame whose active
// view is a PlainTextView; that view's QueryAcceptData logs each query and picks the format or
// refuses. Two tests add a second view under the same frame, one with the default filter and one
// attached to an existing control. The clipboard is shared with the whole desktop, so tests that
// paste fill it first.
class RichTestApp : public CWinApp {
public:
    RichTestApp() : CWinApp("rich edit test") {}
};

RichTestApp theApp;

// Registering a name that is already known returns the same id, so these values match the ones the
// rich-edit control uses for its own formats.
const CLIPFORMAT cfRtf = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CF_RTF));
const CLIPFORMAT cfRto = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(CF_RETEXTOBJ));
const CLIPFORMAT cfFileName = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("FileName"));
const CLIPFORMAT cfEmbedded = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));

// Both constants hold the same words, so the text alone cannot tell which one was pasted; the bold
// first word can.
const char kRichText[] = "{\\rtf1\\ansi {\\b Bold} words}";
const char kPlainText[] = "Bold words";

bool Offers(IDataObject* pData, CLIPFORMAT cf) {
    FORMATETC format = {cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Only asks, without fetching data. The comparison is with S_OK because other success codes
    // would not mean that the format is available.
    return pData->QueryGetData(&format) == S_OK;
}

struct Query {
    DWORD reco;
    BOOL really;
};

// The client's input filter: only plain text enters the view.
class PlainTextView : public CRichEditView {
    DECLARE_DYNCREATE(PlainTextView)
public:
    std::vector<Query> queries;
    IDropTarget* DropTarget() const { return m_pDropTarget; }

    HRESULT QueryAcceptData(LPDATAOBJECT lpdataobj, CLIPFORMAT* lpcfFormat, DWORD dwReco, BOOL bReally,
                            HGLOBAL) override {
        // Logged before any decision, so refused data counts as well.
        queries.push_back({dwReco, bReally});
        // While dragging, the control only asks, and the answer is yes for whatever is offered.
        // The real decision comes with the drop.
        if (!bReally)
            return S_OK;
        // Has to come before the text check: a file may be offered together with its name as text,
        // and that text would otherwise be accepted.
        if (Offers(lpdataobj, cfEmbedded) || Offers(lpdataobj, cfFileName))
            return E_FAIL;
        // A format of 0 means that the caller asked for none in particular, and a paste type of 0
        // that no special paste is under way. Writing CF_TEXT and returning S_OK lets the control
        // go on with the paste, but as text.
        if (*lpcfFormat == 0 && m_nPasteType == 0 &&
            (Offers(lpdataobj, cfRto) || Offers(lpdataobj, cfRtf) || Offers(lpdataobj, CF_TEXT))) {
            *lpcfFormat = CF_TEXT;
            return S_OK;
        }
        return E_FAIL;
    }
};

IMPLEMENT_DYNCREATE(PlainTextView, CRichEditView)

void PutOnClipboard(HWND owner, const std::map<CLIPFORMAT, std::string>& formats) {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // Once SetClipboardData succeeds, the system owns the memory, so nothing is freed here.
    for (const auto& [cf, bytes] : formats)
        SetClipboardData(cf, lmtest::DataObject::Global(bytes));
    CloseClipboard();
}

// A key pressed while a modifier is down (in the thread's key state).
void KeyWith(CWnd* pWnd, int modifier, UINT key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[modifier] = 0x80;
    SetKeyboardState(keys);
    pWnd->SendMessage(WM_KEYDOWN, key, 1);
    // No message loop translates the key press, so the character that Ctrl+V would produce is sent
    // by hand. The tests expect a single query from the pair.
    if (key == 'V')
        pWnd->SendMessage(WM_CHAR, 0x16, 1);  // the control character that follows
    keys[modifier] = 0;
    SetKeyboardState(keys);
}

class RichEditViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // OLE must be running before the view exists, since registering a drop target depends on
        // it.
        ASSERT_TRUE(AfxOleInit());
        frame = new CFrameWnd;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(PlainTextView);
        ASSERT_TRUE(frame->Create(nullptr, "input", WS_POPUP, CRect(0, 0, 400, 200), nullptr, nullptr, 0, &context));
        frame->InitialUpdateFrame(nullptr, FALSE);
        view = dynamic_cast<PlainTextView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        // A regular font: the control's default (the system font) is bold.
        view->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    }
    void TearDown() override {
        // The windows go first, while OLE is still up, because the view holds OLE interfaces. The
        // frame is null when SetUp stopped before creating it.
        if (frame)
            frame->DestroyWindow();
        OleUninitialize();
    }

    CString Text() const {
        CString text;
        view->GetWindowText(text);
        return text;
    }
    bool StartsBold() {
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        // Selects the four letters of "Bold", so calling this helper moves the selection.
        ctrl.SetSel(0, 4);
        CHARFORMAT format = {};
        format.dwMask = CFM_BOLD;
        ctrl.GetSelectionCharFormat(format);
        return (format.dwEffects & CFE_BOLD) != 0;
    }

    CFrameWnd* frame = nullptr;
    PlainTextView* view = nullptr;
};

TEST_F(RichEditViewTest, TheViewIsTheRichEditControl) {
    EXPECT_EQ(view->GetRichEditCtrl().m_hWnd, view->m_hWnd);
    char className[32] = "";
    GetClassNameA(view->m_hWnd, className, sizeof className);
    EXPECT_STREQ(className, "RichEdit20A");
    EXPECT_EQ(view->GetRichEditCtrl().GetLimitText(), static_cast<long>(CRichEditView::lMaxSize));
    EXPECT_NE(view->m_lpRichEditOle, nullptr);
    EXPECT_EQ(view->GetDocument(), nullptr);
}

TEST_F(RichEditViewTest, EveryWayOfPastingTurnsRichTextIntoPlainText) {
    // The lambdas capture nothing and so convert to plain function pointers. The first three act
    // on the view itself; the last sends the command to the frame, which routes it to the active
    // view.
    const struct {
        const char* how;
        void (*paste)(CFrameWnd* frame, CWnd* view);
    } ways[] = {
        {"WM_PASTE", [](CFrameWnd*, CWnd* v) { v->SendMessage(WM_PASTE); }},
        {"Ctrl+V", [](CFrameWnd*, CWnd* v) { KeyWith(v, VK_CONTROL, 'V'); }},
        {"Shift+Insert", [](CFrameWnd*, CWnd* v) { KeyWith(v, VK_SHIFT, VK_INSERT); }},
        {"Edit/Paste", [](CFrameWnd* f, CWnd*) { f->SendMessage(WM_COMMAND, ID_EDIT_PASTE); }},
    };
    for (const auto& way : ways) {
        view->SetWindowText("");
        view->queries.clear();
        PutOnClipboard(view->m_hWnd, {{cfRtf, kRichText}, {CF_TEXT, kPlainText}});
        way.paste(frame, view);
        EXPECT_EQ(Text(), kPlainText) << way.how;
        EXPECT_FALSE(StartsBold()) << way.how;
        // Exactly one: none would mean that this way of pasting goes around the filter, and two
        // that it pastes or asks twice.
        ASSERT_EQ(view->queries.size(), 1u) << way.how;
        EXPECT_EQ(view->queries[0].reco, static_cast<DWORD>(RECO_PASTE)) << way.how;
        EXPECT_TRUE(view->queries[0].really) << way.how;
    }
}

TEST_F(RichEditViewTest, RefusedDataIsNotPasted) {
    view->SetWindowText("kept");
    // Text is offered next to the file name, so the paste fails only because the filter looks for
    // files first.
    PutOnClipboard(view->m_hWnd, {{cfFileName, "C:\\file.txt"}, {CF_TEXT, "C:\\file.txt"}});
    view->SendMessage(WM_PASTE);
    EXPECT_EQ(Text(), "kept");
    EXPECT_EQ(view->queries.size(), 1u);
}

TEST_F(RichEditViewTest, ADropGoesThroughTheSameFilter) {
    IDropTarget* target = view->DropTarget();
    ASSERT_NE(target, nullptr);
    view->SetWindowText("");
    lmtest::DataObject data;
    data.formats = {{cfRtf, kRichText}, {CF_TEXT, kPlainText}};
    CRect rect;
    view->GetWindowRect(&rect);
    // Drop targets take screen coordinates; this point is 10 pixels inside the view.
    POINTL pt = {rect.left + 10, rect.top + 10};
    // Both effects are allowed on entry, so the check below shows that the target narrows them to
    // copying.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(&data, MK_LBUTTON, pt, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // The effect is passed in and out, so it is set again before the drop.
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(&data, 0, pt, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(Text(), kPlainText);
    EXPECT_FALSE(StartsBold());
    // One query came from DragEnter and one from Drop.
    ASSERT_EQ(view->queries.size(), 2u);
    EXPECT_EQ(view->queries[0].reco, static_cast<DWORD>(RECO_DROP));
    EXPECT_FALSE(view->queries[0].really);  // asked while dragging
    EXPECT_TRUE(view->queries[1].really);

    // A dropped file is refused.
    lmtest::DataObject file;
    file.formats = {{cfFileName, "C:\\file.txt"}};
    // Starts as a copy so that the change to DROPEFFECT_NONE is the target's doing.
    effect = DROPEFFECT_COPY;
    target->Drop(&file, 0, pt, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(Text(), kPlainText);
}

// Ends a drag at once with a drop where the mouse is.
class DropAtOnce : public IDropSource {
public:
    virtual ~DropAtOnce() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the counts are constants and Release does not
    // delete. For the same reason QueryInterface hands out the pointer without counting it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The drop is ordered at the first question, whatever the buttons do, so DoDragDrop ends
    // without real mouse input.
    STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override { return DRAGDROP_S_DROP; }
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

TEST_F(RichEditViewTest, ADragAndDropReachesTheViewsOwnDropTarget) {
    // DoDragDrop looks for the target under the cursor. The frame must therefore be visible and
    // above other windows, and the cursor is then placed in the middle of the view.
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    frame->UpdateWindow();
    CRect rect;
    view->GetWindowRect(&rect);
    SetCursorPos(rect.CenterPoint().x, rect.CenterPoint().y);
    view->SetWindowText("");
    lmtest::DataObject data;
    data.formats = {{cfRtf, kRichText}, {CF_TEXT, kPlainText}};
    DropAtOnce source;
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(Text(), kPlainText);
    EXPECT_FALSE(StartsBold());
    // The number of queries asked while dragging is left open; only the last one, the real drop,
    // is checked.
    ASSERT_FALSE(view->queries.empty());
    EXPECT_EQ(view->queries.back().reco, static_cast<DWORD>(RECO_DROP));
    EXPECT_TRUE(view->queries.back().really);
}

TEST_F(RichEditViewTest, TheDefaultFilterKeepsRichText) {
    auto* plain = new CRichEditView;  // deleted with its window
    ASSERT_TRUE(plain->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame, 1));
    plain->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    PutOnClipboard(plain->m_hWnd, {{cfRtf, kRichText}, {CF_TEXT, kPlainText}});
    plain->SendMessage(WM_PASTE);
    CString text;
    plain->GetWindowText(text);
    // Equal for rich and plain pastes, so it is the bold check below that shows the formatting
    // survived.
    EXPECT_EQ(text, kPlainText);
    CRichEditCtrl& ctrl = plain->GetRichEditCtrl();
    ctrl.SetSel(0, 4);
    CHARFORMAT format = {};
    format.dwMask = CFM_BOLD;
    ctrl.GetSelectionCharFormat(format);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    plain->DestroyWindow();
}

TEST_F(RichEditViewTest, AControlTakenOverBySubclassingIsSetUpAlike) {
    // Created through Win32 alone, so the view class has no part in the control's creation and
    // must do its setup when it attaches.
    HWND hWnd = ::CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 100,
                                  frame->m_hWnd, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    auto* taken = new PlainTextView;  // deleted with its window
    ASSERT_TRUE(taken->SubclassWindow(hWnd));
    // The OLE interface and the drop target must both be there after attaching; without them the
    // paste and drop below could not reach the filter.
    EXPECT_NE(taken->m_lpRichEditOle, nullptr);
    ASSERT_NE(taken->DropTarget(), nullptr);

    PutOnClipboard(hWnd, {{cfRtf, kRichText}, {CF_TEXT, kPlainText}});
    taken->SendMessage(WM_PASTE);
    CString text;
    taken->GetWindowText(text);
    EXPECT_EQ(text, kPlainText);
    ASSERT_EQ(taken->queries.size(), 1u);
    EXPECT_EQ(taken->queries[0].reco, static_cast<DWORD>(RECO_PASTE));

    lmtest::DataObject file;
    file.formats = {{cfFileName, "C:\\file.txt"}};
    CRect rect;
    taken->GetWindowRect(&rect);
    POINTL pt = {rect.left + 5, rect.top + 5};
    DWORD effect = DROPEFFECT_COPY;
    taken->DropTarget()->Drop(&file, 0, pt, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // The paste left one query and the drop adds the second. No DragEnter came before this drop,
    // so no question from dragging is logged.
    ASSERT_EQ(taken->queries.size(), 2u);
    EXPECT_EQ(taken->queries[1].reco, static_cast<DWORD>(RECO_DROP));
    ::DestroyWindow(hWnd);
}

}  // namespace
