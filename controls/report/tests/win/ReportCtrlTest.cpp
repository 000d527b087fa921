// The report control under Wine with real windows: the virtual mode as the
// message archive drives it, keys, in-place editing, header drags and
// widths, tips, copying and a few painted pixels.
#include "lmshell/LmShell.h"

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mfc;
using namespace lmtest;

constexpr UINT kId = 26001;

// Report notification codes are negative, while NMHDR keeps them unsigned; without the cast the
// range comparisons in Codes would go wrong.
int Code(const NMHDR& n)
{
    return static_cast<int>(n.code);
}

// A report of the given style in a host at the top left, with columns of
// the given widths titled "C0", "C1" ...
struct ReportFixture : ::testing::Test {
    // Declared before the report, so it is destroyed after it.
    HostWnd host;
    CReportCtrl report;

    // Creates the control and then defines and activates each column, in that order because
    // activation refers to a defined sub-item. A failed ASSERT in here leaves Make but not the
    // calling test.
    void Make(DWORD dwStyle, std::vector<int> widths, CRect rc = CRect(0, 0, 600, 300))
    {
        ASSERT_TRUE(report.Create(WS_CHILD | WS_VISIBLE | dwStyle, rc, &host, kId));
        for (size_t s = 0; s < widths.size(); ++s) {
            const std::string title = "C" + std::to_string(s);
            _RVSUBITEM def{HDF_LEFT | HDF_STRING, widths[s], 0, 0, 0, title.c_str()};
            ASSERT_EQ(report.DefineSubItem(static_cast<int>(s), &def), static_cast<int>(s));
            ASSERT_GE(report.ActivateSubItem(static_cast<int>(s), static_cast<int>(s)), 0);
        }
        PumpAppFor();
    }
    // Returns the recorded codes within a range, in order of arrival. The codes count downwards,
    // so RVN_LAST is the lower bound and RVN_FIRST the upper.
    std::vector<int> Codes(int first = RVN_LAST, int last = RVN_FIRST)
    {
        std::vector<int> codes;
        for (const NMHDR& n : host.notes)
            if (Code(n) >= first && Code(n) <= last)
                codes.push_back(Code(n));
        return codes;
    }
    // Gives the middle of a row, counted from the top of the visible area. It knows nothing of
    // previews, so the archive tests use RowTop instead.
    CPoint ScreenOfRow(int row, int x = 30)
    {
        const int top = report.GetItemArea().top;
        return host.ScreenOf(&report, CPoint(x, top + row * report.GetItemHeight() + report.GetItemHeight() / 2));
    }
    void Click(CPoint screen)
    {
        MouseMoveTo(screen);
        // Waits out the double-click time, so that two clicks on the same spot stay two single
        // clicks.
        PumpAppFor(::GetDoubleClickTime() + 50);
        MouseButton(true);
        MouseButton(false);
        PumpAppFor();
    }
};

/////////////////////////////////////////////////////////////////////////////
// The message archive: one column, single selection, no header, virtual mode.

struct Archive : ReportFixture {
    // -2 stands for no selected item, as in the control's own results.
    int selected = -2;
    std::vector<int> previews;
    std::vector<int> asked;

    void SetUp() override
    {
        // The parent side of the virtual mode: it supplies texts and state, paints the previews
        // and records the selection that the control just reports.
        host.answer = [this](NMHDR* h) -> LRESULT {
            switch (static_cast<int>(h->code)) {
            case RVN_ITEMCALLBACK: {
                auto* di = reinterpret_cast<_NMRVDISPINFO*>(h);
                asked.push_back(di->item.iItem);
                if (di->item.lpszText)
                    std::snprintf(di->item.lpszText, static_cast<size_t>(di->item.iTextMax), "Message %d",
                                  di->item.iItem);
                di->item.nPreview = 20;
                // The state is worked out from the parent's record at each request, so a change of
                // selection shows as soon as the item is asked for again.
                di->item.nState = di->item.iItem == selected ? RVIS_SELECTED : 0;
                di->item.nMask |= RVIF_PREVIEW | RVIF_STATE;
                return 0;
            }
            case RVN_ITEMDRAWPREVIEW: {
                auto* dp = reinterpret_cast<_NMRVDRAWPREVIEW*>(h);
                previews.push_back(dp->iItem);
                ::FillRect(dp->hDC, &dp->rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
                return 0;
            }
            case RVN_SELECTIONCHANGED: {
                auto* nm = reinterpret_cast<_NMREPORTVIEW*>(h);
                // A deselection clears the record just when it names the current item; one for the
                // previous item, arriving after the new selection, must not wipe it.
                if (nm->nState & RVIS_SELECTED)
                    selected = nm->iItem;
                else if (nm->iItem == selected)
                    selected = -2;
                return 0;
            }
            default:
                return 0;
            }
        };
        Make(RVS_SINGLESELECT | RVS_SHOWSELALWAYS | RVS_NOHEADER | RVS_OWNERDATA | WS_VSCROLL, {600});
        report.SetItemCount(40);
        report.UpdateWindow();
        PumpAppFor();
    }
    // GetItemHeight does not include the preview, so its 20 pixels are added per row. Holds while
    // the list is not scrolled.
    int RowTop(int row) { return report.GetItemArea().top + row * (report.GetItemHeight() + 20); }
};

TEST_F(Archive, PreviewsArePaintedByTheParent)
{
    // Drops what the paint in SetUp recorded, so that the list starts with the top row of the
    // paint forced here.
    previews.clear();
    report.Invalidate();
    report.UpdateWindow();
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews[0], 0);
    EXPECT_EQ(previews[1], 1);
    // Rows are the item height plus the 20-pixel preview, which the parent
    // filled black.
    EXPECT_EQ(ClientPixel(report.m_hWnd, 300, RowTop(1) + report.GetItemHeight() + 10), RGB(0, 0, 0));
    // Two pixels below the row's top is still the item part, which the parent's black fill must
    // not reach.
    EXPECT_EQ(ClientPixel(report.m_hWnd, 300, RowTop(1) + 2), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(report.GetItemText(7, 0), "Message 7");
}

TEST_F(Archive, ClicksAndKeysSelectThroughTheParent)
{
    host.notes.clear();
    // Three pixels into row 2 is in its text part, above the preview.
    Click(host.ScreenOf(&report, CPoint(200, RowTop(2) + 3)));
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(report.HasFocus());
    EXPECT_EQ(Codes(RVN_SELECTIONCHANGED, RVN_ITEMCLICK),
              (std::vector<int>{RVN_ITEMCLICK, RVN_SELECTIONCHANGING, RVN_SELECTIONCHANGED}));

    KeyPress(VK_DOWN);
    // Real key input arrives through the message queue, so the test pumps until the parent has
    // recorded the change.
    ASSERT_TRUE(PumpAppUntil([&] { return selected == 3; }));
    EXPECT_EQ(report.GetFocusRow(), 3);
    KeyPress(VK_END);
    ASSERT_TRUE(PumpAppUntil([&] { return selected == 39; }));
    EXPECT_GT(report.GetTopIndex(), 0);

    host.notes.clear();
    report.ClearSelection();
    EXPECT_TRUE(report.GetSelectionList().empty());
    // Clearing the selection sends no notification, so the parent's record still holds 39 here.
    EXPECT_TRUE(Codes(RVN_SELECTIONCHANGED, RVN_SELECTIONCHANGING).empty());

    // Selections of items past a smaller count go.
    report.SetSelection(10);
    report.SetItemCount(5);
    EXPECT_TRUE(report.GetSelectionList().empty());
    // The focus moves to the last row that is left, 4, instead of being dropped.
    EXPECT_EQ(report.GetFocusRow(), 4);
}

TEST_F(Archive, TheParentsTextIsReadOnlyUpToItsBuffer)
{
    host.answer = [](NMHDR* h) -> LRESULT {
        if (static_cast<int>(h->code) == RVN_ITEMCALLBACK) {
            auto* di = reinterpret_cast<_NMRVDISPINFO*>(h);
            if (di->item.lpszText)
                std::memset(di->item.lpszText, 'w', static_cast<size_t>(di->item.iTextMax));
        }
        return 0;
    };
    // Item 3 may still be cached from the painting in SetUp; without the flush the read could
    // return the old "Message 3".
    report.FlushCache(-2);
    // The parent filled the buffer without a terminator, so the text is cut at 255 characters.
    EXPECT_EQ(report.GetItemText(3, 0), CString('w', 255));
}

/////////////////////////////////////////////////////////////////////////////
// A plain report of rows "r0".."r19" with two columns.

struct Plain : ReportFixture {
    // Each test calls Make itself, since the styles and widths differ from one to the next.
    void SetUp() override {}
    // Expects an empty report: the second column is set by the loop index, which matches the new
    // row just when rows are numbered from 0.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            report.AddItem(("r" + std::to_string(i)).c_str());
            report.SetItemText(i, 1, ("s" + std::to_string(i)).c_str());
        }
        PumpAppFor();
    }
    std::vector<int> Selected()
    {
        std::vector<int> s;
        // -2, not -1, ends the walk over the selected items.
        for (int i = report.GetFirstSelectedItem(); i != -2; i = report.GetNextSelectedItem(i))
            s.push_back(i);
        return s;
    }
};

TEST_F(Plain, KeysMoveTheSelection)
{
    Make(WS_VSCROLL, {200, 200});
    Fill(30);
    Click(ScreenOfRow(2));
    ASSERT_EQ(Selected(), (std::vector<int>{2}));
    // Each step starts from the state the previous one left. From row 2, Down selects 3,
    // Shift+Down extends to 3 and 4, Ctrl+Down moves the focus alone to 5, and Space then adds the
    // focused row. Home drops all of that for the single row 0.
    struct Step {
        std::vector<WORD> keys;  // held in order, released in reverse
        std::vector<int> selected;
        int focus;
    } steps[] = {
        {{VK_DOWN}, {3}, 3},
        {{VK_SHIFT, VK_DOWN}, {3, 4}, 4},
        {{VK_CONTROL, VK_DOWN}, {3, 4}, 5},
        {{VK_SPACE}, {3, 4, 5}, 5},
        {{VK_HOME}, {0}, 0},
        {{VK_END}, {29}, 29},
        {{VK_UP}, {28}, 28},
    };
    for (const Step& s : steps) {
        // The modifier comes first in the list, so it is already down when the arrow key is
        // pressed.
        for (WORD k : s.keys)
            Key(k, true);
        for (auto it = s.keys.rbegin(); it != s.keys.rend(); ++it)
            Key(*it, false);
        PumpAppFor();
        EXPECT_EQ(Selected(), s.selected) << s.keys.back();
        EXPECT_EQ(report.GetFocusRow(), s.focus) << s.keys.back();
    }
    EXPECT_TRUE(report.IsItemVisible(28, TRUE));
}

TEST_F(Plain, EditsCommitOnEnterAndDropOnEscape)
{
    Make(RVS_FOCUSSUBITEMS, {200, 200});
    Fill(3);
    // The control's edit window is a child of the report, so finding none means that no edit is
    // open.
    auto editWindow = [&] { return ::FindWindowExA(report.m_hWnd, nullptr, "Edit", nullptr); };
    // x 300 lies in the second column (200..400), and one item height below the top is row 1.
    const CPoint cell = host.ScreenOf(&report, CPoint(300, report.GetItemArea().top + report.GetItemHeight() + 4));

    // The first click gives the cell the focus; it must not open an edit yet.
    Click(cell);
    EXPECT_EQ(editWindow(), nullptr);
    Click(cell);  // a click on the focused cell edits it
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() != nullptr; }));
    ::SetWindowTextA(editWindow(), "typed");
    KeyPress(VK_RETURN);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() == nullptr; }));
    EXPECT_EQ(report.GetItemText(1, 1), "typed");

    Click(cell);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() != nullptr; }));
    ::SetWindowTextA(editWindow(), "dropped");
    KeyPress(VK_ESCAPE);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() == nullptr; }));
    // Escape leaves the text of the previous commit in place.
    EXPECT_EQ(report.GetItemText(1, 1), "typed");

    // A letter typed on the focused cell replaces its text.
    KeyPress('Q');
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() != nullptr; }));
    char text[16] = "";
    ::GetWindowTextA(editWindow(), text, sizeof text);
    // The key is pressed without Shift, so the edit starts with a small q in place of "typed".
    EXPECT_STREQ(text, "q");
    // Tab commits as Enter does.
    KeyPress(VK_TAB);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() == nullptr; }));
    EXPECT_EQ(report.GetItemText(1, 1), "q");

    std::vector<int> edits = Codes(RVN_ENDITEMEDIT, RVN_BEGINITEMEDIT);
    // Three edits with a beginning and an end each; the one dropped with Escape reports its end
    // too.
    EXPECT_EQ(edits.size(), 6u);
}

TEST_F(Plain, TheParentMayRefuseOrDiscardEdits)
{
    Make(RVS_FOCUSSUBITEMS, {200, 200});
    Fill(3);
    auto editWindow = [&] { return ::FindWindowExA(report.m_hWnd, nullptr, "Edit", nullptr); };
    const CPoint cell = host.ScreenOf(&report, CPoint(300, report.GetItemArea().top + 4));
    // Gives the cell the focus, so that the next click on it opens the edit.
    Click(cell);

    // A nonzero answer to the end notification discards the typed text, although Enter was
    // pressed.
    host.answer = [](NMHDR* h) -> LRESULT { return static_cast<int>(h->code) == RVN_ENDITEMEDIT ? 1 : 0; };
    Click(cell);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() != nullptr; }));
    ::SetWindowTextA(editWindow(), "vetoed");
    KeyPress(VK_RETURN);
    ASSERT_TRUE(PumpAppUntil([&] { return editWindow() == nullptr; }));
    EXPECT_EQ(report.GetItemText(0, 1), "s0");

    // A parent that answers the beginning with no window of its own prevents it.
    host.answer = [](NMHDR* h) -> LRESULT { return static_cast<int>(h->code) == RVN_BEGINITEMEDIT ? 1 : 0; };
    Click(cell);
    // There is no event to wait for when nothing should happen, so the queue is pumped for a fixed
    // time before looking.
    PumpAppFor(100);
    EXPECT_EQ(editWindow(), nullptr);
    EXPECT_FALSE(report.IsEditing());
}

// A parent that edits a cell with a window of its own: every way an edit
// ends closes that window and keeps its text.
TEST_F(Plain, AParentsEditWindowEndsAsTheControlsOwnDoes)
{
    // The vertical scroll bar and 20 rows give the scroll endings something to act on.
    Make(RVS_FOCUSSUBITEMS | WS_VSCROLL, {200, 200});
    Fill(20);
    HWND hParentsEdit = nullptr;
    host.answer = [&](NMHDR* h) -> LRESULT {
        if (static_cast<int>(h->code) != RVN_BEGINITEMEDIT)
            return 0;
        auto* nm = reinterpret_cast<_NMRVITEMEDIT*>(h);
        const RECT& rc = nm->rect;
        hParentsEdit = ::CreateWindowExA(0, "EDIT", nm->lpszText, WS_CHILD | WS_VISIBLE, rc.left, rc.top,
                                         rc.right - rc.left, rc.bottom - rc.top, report.m_hWnd, nullptr, nullptr,
                                         nullptr);
        // Handing over a window is what sets this apart from a refusal: the same answer of 1 with
        // no window prevents the edit, as in the test above.
        nm->hWnd = hParentsEdit;
        return 1;
    };
    // Sends the report a header notification for column 1 as if the header had raised it, so no
    // mouse drag is needed. The width is the 200 the column already has, so the width case ends
    // the edit without changing the layout.
    auto headerNote = [&](UINT code) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = 200;
        NMHEADERA nm = {};
        nm.hdr.hwndFrom = report.GetHeaderCtrl()->m_hWnd;
        nm.hdr.idFrom = 0;
        nm.hdr.code = code;
        nm.iItem = 1;
        nm.pitem = &item;
        report.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    };
    struct Ending {
        const char* what;
        std::function<void()> act;
    } endings[] = {
        {"vertical scroll", [&] { report.SendMessage(WM_VSCROLL, SB_LINEDOWN); }},
        {"horizontal scroll", [&] { report.SendMessage(WM_HSCROLL, SB_LINERIGHT); }},
        {"size", [&] { report.SetWindowPos(nullptr, 0, 0, 590, 290, SWP_NOMOVE | SWP_NOZORDER); }},
        {"header drag", [&] { headerNote(HDN_BEGINDRAG); }},
        {"header click", [&] { headerNote(HDN_ITEMCLICKA); }},
        {"header width", [&] { headerNote(HDN_ITEMCHANGEDA); }},
        {"divider double click", [&] { headerNote(HDN_DIVIDERDBLCLICKA); }},
        {"style", [&] { report.ModifyStyle(0, RVS_SHOWHGRID); }},
    };
    for (const Ending& e : endings) {
        // An earlier ending may have scrolled, so row 0 is brought back into view before it is
        // edited.
        report.EnsureVisible(0, FALSE);
        hParentsEdit = nullptr;
        ASSERT_TRUE(report.BeginEdit(report.GetRowFromItem(0), 1, VK_RETURN)) << e.what;
        ASSERT_NE(hParentsEdit, nullptr) << e.what;
        EXPECT_TRUE(report.IsEditing()) << e.what;
        // The control gives the focus to the parent's window just as it would to its own.
        EXPECT_EQ(::GetFocus(), hParentsEdit) << e.what;
        // A different text for each ending, so that one left by an earlier round cannot pass the
        // check.
        const std::string typed = std::string("after ") + e.what;
        ::SetWindowTextA(hParentsEdit, typed.c_str());
        e.act();
        // Checked without pumping: the edit must be over and its text stored by the time the
        // action returns.
        EXPECT_FALSE(report.IsEditing()) << e.what;
        EXPECT_EQ(report.GetItemText(0, 1), typed.c_str()) << e.what;
        // The window itself may go a little later, so this check pumps messages.
        EXPECT_TRUE(PumpAppUntil([&] { return !::IsWindow(hParentsEdit); })) << e.what;
    }
}

// The scroll positions of a derived control, 32 bits wide.
struct ScrollingReport : CReportCtrl {
    using CReportCtrl::GetScrollPos32;
    using CReportCtrl::SetScrollPos32;
};

TEST(ReportScrollPosition, ThirtyTwoBitsWithinTheRowsAndColumns)
{
    HostWnd host;
    ScrollingReport report;
    ASSERT_TRUE(report.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 600, 300), &host, kId));
    // 100000 pixels wide, so that a position of 80000 is valid and yet does not fit into 16 bits.
    _RVSUBITEM def{HDF_LEFT | HDF_STRING, 100000, 0, 0, 0, "wide"};
    ASSERT_EQ(report.DefineSubItem(0, &def), 0);
    ASSERT_GE(report.ActivateSubItem(0, 0), 0);
    for (int i = 0; i < 100; ++i)
        report.AddItem("row");
    // The scroll ranges follow the rows and the column once the layout has run.
    ASSERT_TRUE(PumpAppUntil([&] {
        // Waits until the range reaches the position used below; before that, 80000 would lie
        // outside it.
        SCROLLINFO info{sizeof info, SIF_RANGE};
        return ::GetScrollInfo(report.m_hWnd, SB_HORZ, &info) && info.nMax >= 80000;
    }));

    EXPECT_TRUE(report.SetScrollPos32(SB_HORZ, 80000));
    EXPECT_EQ(report.GetScrollPos32(SB_HORZ), 80000);
    EXPECT_EQ(report.GetScrollPos32(SB_HORZ, TRUE), 80000);
    // A negative position is brought to 0 instead of being refused.
    EXPECT_TRUE(report.SetScrollPos32(SB_HORZ, -5));
    EXPECT_EQ(report.GetScrollPos32(SB_HORZ), 0);
    EXPECT_TRUE(report.SetScrollPos32(SB_VERT, 40));
    EXPECT_EQ(report.GetScrollPos32(SB_VERT), 40);
    report.SetScrollPos32(SB_VERT, 5000);
    // There are 100 rows, so 99 is the highest index the position may take. The second check makes
    // sure that the request for 5000 moved it beyond 40 instead of being ignored.
    EXPECT_LE(report.GetScrollPos32(SB_VERT), 99);
    EXPECT_GT(report.GetScrollPos32(SB_VERT), 40);
}

TEST_F(Plain, CopyPutsTheSelectedRowsOnTheClipboard)
{
    Make(0, {200, 200});
    Fill(4);
    // Tabs separate the columns in the copied text, so one inside a cell has to give way; the
    // expected result has a space there.
    report.SetItemText(2, 0, "tab\there");
    report.SetSelection(2);
    // TRUE adds to the selection. Row 0 is selected after row 2 but comes first in the copy, which
    // follows the order of the rows.
    report.SetSelection(0, TRUE);
    report.Copy();
    ASSERT_TRUE(::OpenClipboard(host.m_hWnd));
    HANDLE hData = ::GetClipboardData(CF_TEXT);
    // The text is copied out while the memory is locked and the clipboard open, since the handle
    // belongs to the clipboard and not to the test.
    std::string text = hData ? static_cast<const char*>(::GlobalLock(hData)) : "";
    if (hData)
        ::GlobalUnlock(hData);
    ::CloseClipboard();
    EXPECT_EQ(text, "r0\ts0\ntab here\ts2\n");
}

TEST_F(Plain, PaintShowsSelectionGridAndEmptyText)
{
    Make(RVS_SHOWHGRID, {200, 200});
    const int top = report.GetItemArea().top;
    // Without rows the empty text is drawn 10 pixels below the item area's top.
    bool bText = false;
    // The glyphs' exact places depend on the font, so a band 20 pixels high is searched until one
    // pixel in the text colour turns up.
    for (int y = top + 10; y < top + 30 && !bText; ++y)
        for (int x = 200; x < 400 && !bText; ++x)
            bText = ClientPixel(report.m_hWnd, x, y) == ::GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_TRUE(bText);

    Fill(3);
    // Without RVS_SHOWSELALWAYS the selection colour needs the focus, so it is set before
    // painting.
    report.SetFocus();
    report.SetSelection(1);
    report.Invalidate();
    const int h = report.GetItemHeight();
    // x 150 is to the right of the short row texts, so the pixel shows the background.
    EXPECT_EQ(ClientPixel(report.m_hWnd, 150, top + h + 2), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ClientPixel(report.m_hWnd, 150, top + 2), ::GetSysColor(COLOR_WINDOW));
    // The grid line is the last pixel line of a row: h - 1 for row 0, just above the row tested
    // before.
    EXPECT_EQ(ClientPixel(report.m_hWnd, 150, top + h - 1), ::GetSysColor(COLOR_BTNFACE));  // grid line
    // Without the focus a selected row is not marked (no RVS_SHOWSELALWAYS).
    host.SetFocus();
    PumpAppFor();
    EXPECT_EQ(ClientPixel(report.m_hWnd, 150, top + h + 2), ::GetSysColor(COLOR_WINDOW));
}

TEST_F(Plain, ClippedTextsShowWholeInATip)
{
    Make(RVS_EXPANDSUBITEMS, {60, 100});
    Fill(3);
    report.SetItemText(1, 0, "a rather long text that does not fit");
    report.SetFocus();
    PumpAppFor();
    // The tip window exists before any tip is shown, so the test watches its visibility, not its
    // existence.
    HWND hTip = ::FindWindowA("ListViewTipCtrl-07D0D046-4BD0-4d18-9ABC-3BBB4A5C7A07", nullptr);
    ASSERT_NE(hTip, nullptr);
    auto tipShown = [&] { return ::IsWindowVisible(hTip) != FALSE; };

    MouseMoveTo(ScreenOfRow(1, 30));
    ASSERT_TRUE(PumpAppUntil(tipShown, 3000));
    CRect rcTip;
    ::GetWindowRect(hTip, &rcTip);
    // The column is 60 wide; a tip no wider than that could not show the whole text.
    EXPECT_GT(rcTip.Width(), 60);
    MouseMoveTo(ScreenOfRow(0, 30));  // a text that fits: no tip
    EXPECT_TRUE(PumpAppUntil([&] { return !tipShown(); }, 3000));
    // Going back to the clipped text must bring up the tip that was hidden a moment ago.
    MouseMoveTo(ScreenOfRow(1, 32));
    EXPECT_TRUE(PumpAppUntil(tipShown, 3000));
}

TEST_F(ReportFixture, TreeHandlesAreThePlatformsOwn)
{
    // Callers may pass the TVI_ constants, as they do below, so the control's own special handles
    // must have the same values.
    EXPECT_EQ(RvTreeRoot(), TVI_ROOT);
    EXPECT_EQ(RvTreeFirst(), TVI_FIRST);
    EXPECT_EQ(RvTreeLast(), TVI_LAST);
    EXPECT_EQ(RvTreeSort(), TVI_SORT);
    Make(RVS_TREEVIEW, {200});
    HTREEITEM hParent = report.InsertItem("parent", -1, -1, -1, TVI_ROOT, TVI_LAST);
    ASSERT_NE(hParent, nullptr);
    // Inserted as b, then a: TVI_SORT has to put the later one first.
    report.InsertItem("b", -1, -1, -1, hParent, TVI_SORT);
    report.InsertItem("a", -1, -1, -1, hParent, TVI_SORT);
    ASSERT_TRUE(report.Expand(hParent, 1));
    // Row 0 is the parent, and its children take up rows once it is expanded, so row 1 is the
    // first child.
    EXPECT_EQ(report.GetItemText(report.GetItemFromRow(1), 0), "a");
    EXPECT_EQ(report.GetRowCount(), 3);
}

/////////////////////////////////////////////////////////////////////////////
// The header: drags, widths and tips

struct HeaderDrag : ReportFixture {
    CReportSubItemListCtrl chooser;
    void SetUp() override
    {
        Make(RVS_ALLOWCOLUMNREMOVAL, {100, 100, 100});
        // The chooser starts at y 320, below the 300-pixel report, so a drop on it lies outside
        // the report.
        ASSERT_TRUE(chooser.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 320, 200, 390), &host, 5));
        report.SetReportSubItemListCtrl(&chooser);
        PumpAppFor();
    }
    CPoint HeaderPoint(int x) { return host.ScreenOf(report.GetHeaderCtrl(), CPoint(x, 8)); }
    // Eight steps let the header see the press become a drag. Painting is finished before the pump
    // so that the tests look at a settled control.
    void Drag(CPoint from, CPoint to)
    {
        MouseMoveTo(from);
        PumpAppFor(::GetDoubleClickTime() + 50);
        MouseButton(true);
        for (int i = 1; i <= 8; ++i)
            MouseMoveTo(CPoint(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        MouseButton(false);
        report.UpdateWindow();
        PumpAppFor();
    }
    // Returns the sub-items by column from the left, after any outstanding reordering has been
    // carried out.
    std::vector<int> Shown()
    {
        report.ReorderIfNeeded();
        std::vector<int> s;
        for (int c = 0; c < report.GetActiveSubItemCount(); ++c)
            s.push_back(report.GetSubItemFromColumn(c));
        return s;
    }
};

TEST_F(HeaderDrag, ColumnsMoveAndLeaveThroughTheChooser)
{
    Drag(HeaderPoint(50), HeaderPoint(280));  // to the right half of the last column
    // x 280 is beyond the middle of the last column (200..300), so sub-item 0 goes to the end.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(report.GetHeaderCtrl()->GetDropResult(), FHDROP_HEADER);

    // Dropped on the chooser: the column goes and the chooser lists it.
    Drag(HeaderPoint(50), host.ScreenOf(&chooser, CPoint(50, 30)));
    EXPECT_EQ(report.GetHeaderCtrl()->GetDropResult(), FHDROP_TARGET);
    // After the first drag sub-item 1 stands at x 50, so it is the one that leaves.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 0}));
    ASSERT_EQ(chooser.GetCount(), 1);
    // The item data of a chooser entry is the index of the sub-item it stands for.
    EXPECT_EQ(chooser.GetItemData(0), 1u);

    // Dropped in the rows, outside the header: gone as well.
    Drag(HeaderPoint(50), host.ScreenOf(&report, CPoint(50, 150)));
    EXPECT_EQ(report.GetHeaderCtrl()->GetDropResult(), FHDROP_OUTSIDE);
    EXPECT_EQ(Shown(), (std::vector<int>{0}));
    // A column dropped outside is listed in the chooser too, although it was not dropped there.
    EXPECT_EQ(chooser.GetCount(), 2);
}

TEST_F(HeaderDrag, WithoutRemovalColumnsStay)
{
    report.ModifyStyle(RVS_ALLOWCOLUMNREMOVAL, 0);
    // The drop that removed a column in the previous test, now without the style that allows it.
    Drag(HeaderPoint(50), host.ScreenOf(&report, CPoint(50, 150)));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ReportFixture, WidthsFollowTheHeaderWithinTheirLimits)
{
    ASSERT_TRUE(report.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &host, kId));
    // The header's extended style travels in the upper 16 bits of the format. The 50 and 120 are
    // the smallest and largest width.
    _RVSUBITEM limited{HDF_LEFT | HDF_STRING | (FHX_TOOLTIP << 16), 100, 50, 120, 0, "Name"};
    _RVSUBITEM plain{HDF_LEFT | HDF_STRING, 100, 0, 0, 0, "Mail"};
    report.DefineSubItem(0, &limited);
    report.DefineSubItem(1, &plain);
    report.ActivateSubItem(0, 0);
    report.ActivateSubItem(1, 1);
    PumpAppFor();
    CFlatHeaderCtrl* header = report.GetHeaderCtrl();
    const CPoint divider = host.ScreenOf(header, CPoint(100, 8));

    MouseMoveTo(divider);
    MouseButton(true);
    // All three targets lie beyond the maximum, so the divider has to stop at 120.
    for (int x : {150, 200, 260})
        MouseMoveFree(host.ScreenOf(header, CPoint(x, 8)));
    MouseButton(false);
    EXPECT_EQ(report.GetSubItemWidth(0), 120);
    EXPECT_EQ(report.GetColumnWidth(0), 120);
    // 120 for the limited column and 100 for the other.
    EXPECT_EQ(report.GetTotalWidth(), 220);
    EXPECT_EQ(Codes(RVN_LAYOUTCHANGED, RVN_LAYOUTCHANGED).empty(), false);

    // The column's tip text comes from the tip format and its title.
    const CPoint over = host.ScreenOf(header, CPoint(40, 8));
    // The text request has no position, so the hit test tells the header which column the pointer
    // is over.
    header->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = host.m_hWnd;
    info.hdr.idFrom = kFlatHeaderToolId;
    info.hdr.code = TTN_NEEDTEXTA;
    header->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Sort by: Name");
}

TEST_F(ReportFixture, HeaderClicksSortAndNotify)
{
    Make(0, {100, 100});
    for (const char* t : {"pear", "apple", "fig"})
        report.AddItem(t);
    Click(host.ScreenOf(report.GetHeaderCtrl(), CPoint(40, 8)));
    // Goes through GetItemFromRow, since the test is about the order shown: apple, fig, pear.
    EXPECT_EQ(report.GetItemText(report.GetItemFromRow(0), 0), "apple");
    int sub = -1;
    int ascending = 0;
    ASSERT_TRUE(report.GetSortSettings(&sub, &ascending));
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(ascending, 1);
    EXPECT_EQ(Codes(RVN_HEADERCLICK, RVN_HEADERCLICK).size(), 1u);
}

TEST_F(ReportFixture, IndexesOutsideTheStoreRaiseTheFrameworksException)
{
    Make(0, {100});
    // No colour has been added by the test, so even index 0 is out of range; for the widths, 3
    // lies past the single sub-item.
    EXPECT_THROW(report.GetColor(0), CInvalidArgException*);
    EXPECT_THROW(report.SetSubItemWidth(3, 10), CInvalidArgException*);
}

}  // namespace
