// The rich-edit view with smileys under Wine: smileys in and out, UTF-16
// text, the typing format, and a view that took over a dialog's control.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "lmtest/DataObject.h"

namespace {

// A view that counts what its paste and drop filter is asked.
class InputView : public mfc::CRichEditViewEx {
    DECLARE_DYNCREATE(InputView)
public:
    std::vector<DWORD> queries;
    // Opens the protected drop target to the tests, which call it directly.
    IDropTarget* DropTarget() const { return m_pDropTarget; }
    // Calls with bReally unset merely ask whether data would be accepted and are not counted.
    // Naming CF_TEXT makes the control take the plain text, and S_OK leaves the insertion to it.
    HRESULT QueryAcceptData(LPDATAOBJECT, CLIPFORMAT* lpcfFormat, DWORD dwReco, BOOL bReally, HGLOBAL) override {
        if (bReally)
            queries.push_back(dwReco);
        *lpcfFormat = CF_TEXT;
        return S_OK;
    }
};
using mfc::CRichEditViewEx;
// The macro pastes the base class name into an identifier, which a qualified name would break;
// hence the using declaration before it.
IMPLEMENT_DYNCREATE(InputView, CRichEditViewEx)

HBITMAP Smiley(int index) {
    mfc::CSmileyPopup images;  // no window: only for its images
    COLORREF white = RGB(255, 255, 255);
    // The bitmap belongs to the caller, who has to delete it.
    return images.GetImage(index, white);
}

// The capacity is in bytes, and so is the count GetTextW returns; the string is cut to half that
// count. The buffer is a little larger and filled with '#', so a count that is too high shows up
// as stray signs in the result.
std::wstring ReadOut(mfc::CRichEditViewEx* view, int capacity, int* bytes = nullptr) {
    std::vector<wchar_t> buffer(static_cast<size_t>(capacity / 2 + 2), L'#');
    const int written = view->GetTextW(buffer.data(), capacity);
    if (bytes)
        *bytes = written;
    return std::wstring(buffer.data(), static_cast<size_t>(written / 2));
}

class RichEditViewExTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        ASSERT_TRUE(mfc::AfxInitRichEditEx());
        // Frame and view live on the heap and are never deleted here, because MFC deletes both
        // when their windows are destroyed.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200)));
        view = new InputView;
        view->SetCustomUIData(&look);
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 380, 180),
                                 frame, AFX_IDW_PANE_FIRST));
        // There is no document template to send the initial update, so the test does it.
        view->SendMessage(WM_INITIALUPDATE);
    }
    void TearDown() override {
        // The windows go first, since the view holds OLE objects that must be released before OLE
        // is shut down.
        frame->DestroyWindow();
        ::OleUninitialize();
    }
    CString WindowText() {
        CString text;
        view->GetWindowText(text);
        return text;
    }

    mfc::CUSTOM_UI_DATA look{141};
    CFrameWnd* frame = nullptr;
    InputView* view = nullptr;
};

TEST_F(RichEditViewExTest, CreationSetsTheLookAndTheControl) {
    char cls[32] = "";
    ::GetClassNameA(view->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "RichEdit20A");
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    view->SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_STREQ(format.szFaceName, "Tahoma");  // the look's normal font
    EXPECT_TRUE(view->GetStyle() & WS_CLIPSIBLINGS);
    EXPECT_TRUE(view->GetExStyle() & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(view->SendMessage(EM_GETOPTIONS) & ECO_AUTOWORDSELECTION);
    EXPECT_EQ(view->SendMessage(EM_GETEVENTMASK), static_cast<LRESULT>(ENM_SELCHANGE | ENM_SCROLL | ENM_CHANGE));
}

TEST_F(RichEditViewExTest, ASmileyBetweenTwoLettersReadsOutAsItsCode) {
    view->SetTextW(L"ab");
    view->GetRichEditCtrl().SetSel(1, 1);
    HBITMAP smiley = Smiley(7);
    ASSERT_NE(smiley, nullptr);
    view->InsertBitmap(smiley, 7);
    ::DeleteObject(smiley);  // the view keeps its own copy
    EXPECT_EQ(view->m_lpRichEditOle->GetObjectCount(), 1);
    // The length already counts the code: a, the two characters of ":p", the place of the picture
    // and b make 5. In the text the picture reads as a space.
    EXPECT_EQ(view->GetWindowTextLengthA(), 5);
    int bytes = 0;
    EXPECT_EQ(ReadOut(view, 12, &bytes), L"a:p b");
    // Five UTF-16 units are 10 bytes; the capacity of 12 is not used up.
    EXPECT_EQ(bytes, 10);
    EXPECT_EQ(WindowText(), "a:p b");  // the code now stands in front of the picture
    EXPECT_EQ(view->m_lpRichEditOle->GetObjectCount(), 1);
}

TEST_F(RichEditViewExTest, ReadingStopsAtTheCapacityOnWholeUnits) {
    view->SetTextW(L"hello");
    int bytes = 0;
    // Five bytes hold two whole units, so the odd byte stays unused. One byte holds none.
    EXPECT_EQ(ReadOut(view, 5, &bytes), L"he");
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(ReadOut(view, 1, &bytes), L"");
    EXPECT_EQ(bytes, 0);
}

TEST_F(RichEditViewExTest, AnEmptyViewReadsNothing) {
    EXPECT_EQ(view->GetWindowTextLengthA(), 0);
    // Starting from -1 shows that the 0 comes from the call.
    int bytes = -1;
    EXPECT_EQ(ReadOut(view, 100, &bytes), L"");
    EXPECT_EQ(bytes, 0);
}

TEST_F(RichEditViewExTest, TextRoundTripsAsUtf16AndPutAppendsAtTheEnd) {
    const std::wstring text = L"Gr\u00fc\u00dfe \u4f60\u597d";
    view->SetTextW(text.c_str());
    long start = -1;
    long end = -1;
    view->GetRichEditCtrl().GetSel(start, end);
    // After setting a text the caret stands at its start, not behind it.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(ReadOut(view, 100), text);

    view->SetTextW(L"ab");
    view->GetRichEditCtrl().SetSel(1, 1);
    HBITMAP smiley = Smiley(0);
    view->InsertBitmap(smiley, 0);
    ::DeleteObject(smiley);
    // The result is the new length: a, picture and b are 3, the code ":)" adds 2 and "cd" another
    // 2. The new text lands at the end although the caret was in the middle.
    EXPECT_EQ(view->PutTextW(L"cd"), 3 + 2 + 2);
    EXPECT_EQ(ReadOut(view, 100), L"a:) bcd");
}

TEST_F(RichEditViewExTest, TheTypingFormatIsOnlyKept) {
    // This value means automatic: the view then answers with the system's window text colour and
    // does not count it as custom.
    view->SetColor(0xFF000000);
    EXPECT_EQ(view->GetColor(), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_FALSE(view->IsCustomColor());
    view->SetColor(RGB(255, 0, 0));
    EXPECT_EQ(view->GetColor(), RGB(255, 0, 0));
    EXPECT_TRUE(view->IsCustomColor());
    view->SetBold(TRUE);
    view->SetUnderline(TRUE);
    EXPECT_TRUE(view->IsBold());
    EXPECT_FALSE(view->IsItalic());
    EXPECT_TRUE(view->IsUnderline());
}

TEST_F(RichEditViewExTest, ScrollDownWithoutAScrollPageDoesNothing) {
    view->SetTextW(L"one line");
    // A single line fits in the view, so there is no page to scroll and the first line stays at
    // the top.
    view->ScrollDown(5);
    EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), 0);
}

TEST_F(RichEditViewExTest, AViewThatTookOverADialogsControl) {
    HWND hWnd = ::CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 100,
                                  frame->m_hWnd, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    auto* taken = new InputView;  // deleted with its window
    // The control exists before the view does, so the view's own creation never runs. Its set-up
    // has to happen at the initial update instead.
    ASSERT_TRUE(taken->SubclassDlgItem(7, frame));
    taken->SendMessage(WM_INITIALUPDATE, 1);
    EXPECT_EQ(taken->GetRichEditCtrl().GetLimitText(), static_cast<long>(CRichEditView::lMaxSize));
    EXPECT_TRUE(taken->SendMessage(EM_GETOPTIONS) & ECO_AUTOWORDSELECTION);
    EXPECT_EQ(taken->SendMessage(EM_GETEVENTMASK), static_cast<LRESULT>(ENM_SELCHANGE | ENM_SCROLL | ENM_CHANGE));
    // A second initial update does not apply the set-up again.
    taken->GetRichEditCtrl().LimitText(10);
    // The limit of 10 would be back at the maximum if the set-up ran twice.
    taken->SendMessage(WM_INITIALUPDATE, 1);
    EXPECT_EQ(taken->GetRichEditCtrl().GetLimitText(), 10);

    taken->SetTextW(L"xy");
    taken->GetRichEditCtrl().SetSel(2, 2);
    HBITMAP smiley = Smiley(2);
    taken->InsertBitmap(smiley, 2);
    ::DeleteObject(smiley);
    EXPECT_EQ(ReadOut(taken, 100), L"xy;) ");

    ASSERT_TRUE(::OpenClipboard(hWnd));
    ::EmptyClipboard();
    // Six bytes are the five letters and the closing zero. Once SetClipboardData succeeds the
    // memory belongs to the system, so it is not freed here.
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, 6);
    memcpy(::GlobalLock(global), "paste", 6);
    ::GlobalUnlock(global);
    ::SetClipboardData(CF_TEXT, global);
    ::CloseClipboard();
    taken->SetTextW(L"");
    taken->SendMessage(WM_PASTE);
    EXPECT_EQ(ReadOut(taken, 100), L"paste");
    // One paste counts as one query, because mere format checks are left out.
    ASSERT_EQ(taken->queries.size(), 1u);
    EXPECT_EQ(taken->queries[0], static_cast<DWORD>(RECO_PASTE));

    ASSERT_NE(taken->DropTarget(), nullptr);
    taken->SetTextW(L"");
    lmtest::DataObject data({{CF_TEXT, "dropped"}});  // plain text as a drag source hands it over
    CRect rect;
    taken->GetWindowRect(&rect);
    // A drop takes screen coordinates; this point is just inside the control. The target is called
    // directly, without a drag loop.
    POINTL pt = {rect.left + 5, rect.top + 5};
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(taken->DropTarget()->Drop(&data, 0, pt, &effect), S_OK);
    EXPECT_EQ(ReadOut(taken, 100), L"dropped");
    ASSERT_EQ(taken->queries.size(), 2u);
    EXPECT_EQ(taken->queries[1], static_cast<DWORD>(RECO_DROP));
    ::DestroyWindow(hWnd);
}

}  // namespace
