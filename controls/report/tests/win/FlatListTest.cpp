// The flat header and the flat list under Wine: stored column layouts,
// extended items, auto-size, painting, tips, and real mouse drags and resizes.
#include "lmshell/FlatListCtrl.h"

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mfc;
using namespace lmtest;

// A host that answers the header's drag notifications and notes the drop
// result when a drag ends.
class NotifyHost : public HostWnd {
public:
    // A nonzero answer to HDN_BEGINDRAG refuses the drag.
    LRESULT beginDragAnswer = 0;
    // A nonzero answer to HDN_ENDDRAG makes the header keep its old order.
    LRESULT endDragAnswer = 0;
    // -99 means that no drag has ended yet, and -98 that one ended before the header was set, so
    // neither can pass for a real drop result.
    int endDragResult = -99;
    // Not owned; the fixture sets it once the header window exists.
    CFlatHeaderCtrl* header = nullptr;

    NotifyHost()
    {
        answer = [this](NMHDR* h) -> LRESULT {
            if (h->code == HDN_BEGINDRAG)
                return beginDragAnswer;
            if (h->code == HDN_ENDDRAG) {
                // The drop result is read while the notification is being handled, the moment at
                // which a parent decides whether to accept the new order.
                endDragResult = header ? header->GetDropResult() : -98;
                return endDragAnswer;
            }
            return 0;
        };
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> c;
        for (const NMHDR& n : notes)
            c.push_back(n.code);
        return c;
    }
};

// A standalone flat header of four 100-pixel columns at the top of a host.
struct Header : ::testing::Test {
    // Declared before the header, so it is destroyed after it and the child window does not
    // outlive its parent's object.
    NotifyHost host;
    CFlatHeaderCtrl header;
    void SetUp() override
    {
        ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG,
                                  CRect(0, 0, 400, 24), &host, 7));
        host.header = &header;
        for (int i = 0; i < 4; ++i) {
            std::string title = "Col" + std::to_string(i);
            HDITEM hdi = {};
            hdi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            hdi.fmt = HDF_STRING | HDF_LEFT;
            hdi.cxy = 100;
            // HDITEM takes a non-const pointer, but inserting just reads the text and copies it,
            // so the title may go at the end of the loop body.
            hdi.pszText = const_cast<char*>(title.c_str());
            ASSERT_EQ(header.InsertItem(i, &hdi), i);
        }
        PumpAppFor();
    }
    // Lists item indexes by position from the left: {1, 2, 3, 0} means that item 0 is now the
    // rightmost column.
    std::vector<int> Order()
    {
        std::vector<int> order(static_cast<size_t>(header.GetItemCount()));
        header.GetOrderArray(order.data(), static_cast<int>(order.size()));
        return order;
    }
    int Width(int item)
    {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        header.GetItem(item, &hdi);
        return hdi.cxy;
    }
    // The mouse helpers work in screen coordinates, while the tests think in header client
    // coordinates.
    CPoint Screen(int x, int y) { return host.ScreenOf(&header, CPoint(x, y)); }
    // Looks for a top-level window of the class, shown or hidden. The header's drag image and drop
    // marker are such windows.
    bool PopupExists(const char* cls) { return ::FindWindowA(cls, nullptr) != nullptr; }
    // Presses at one client point, moves through the header to another, and
    // reports whether the drop marker showed on the way.
    bool Drag(CPoint from, CPoint to)
    {
        MouseMoveTo(Screen(from.x, from.y));
        // A press soon after the last one at the same place would be a double click.
        PumpAppFor(::GetDoubleClickTime() + 50);
        MouseButton(true);
        bool bMarker = false;
        // Eight steps rather than one jump, so that the header sees a press turn into a drag and
        // can follow it. From 50 to 380 the pointer goes to 91, 132 and so on.
        for (int i = 1; i <= 8; ++i) {
            CPoint pt(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            MouseMoveTo(Screen(pt.x, pt.y));
            PumpAppFor(20);
            // Sampled after each step, because the marker is gone once the button is released.
            bMarker = bMarker || PopupExists("MFCFHDropWnd");
        }
        MouseButton(false);
        PumpAppFor(50);
        return bMarker;
    }
};

TEST_F(Header, DraggingAColumnMovesItWhereTheMarkerShowed)
{
    EXPECT_TRUE(Drag(CPoint(50, 12), CPoint(380, 12)));  // to the right half of the last column
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(host.endDragResult, FHDROP_HEADER);
    EXPECT_FALSE(PopupExists("MFCFHDragWnd"));
    EXPECT_FALSE(PopupExists("MFCFHDropWnd"));
    // Filtered for clicks as well as drags, in both the ANSI and the wide form: a finished drag
    // must not count as a click on the column too.
    std::vector<UINT> drags;
    for (UINT c : host.Codes())
        if (c == HDN_BEGINDRAG || c == HDN_ENDDRAG || c == HDN_ITEMCLICKA || c == HDN_ITEMCLICKW)
            drags.push_back(c);
    EXPECT_EQ(drags, (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG}));

    // Onto the left half of its right neighbour: no marker, no move.
    EXPECT_FALSE(Drag(CPoint(50, 12), CPoint(120, 12)));
    // The first drag left item 1 at x 50. Dropping it on the left half of the next column would
    // put it back where it is, so the order stands.
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(Header, DroppingOutsideReportsWhereItLanded)
{
    // The header is 24 pixels high, so y 120 is well below it.
    Drag(CPoint(150, 12), CPoint(150, 120));
    EXPECT_EQ(host.endDragResult, FHDROP_OUTSIDE);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));

    _HDITEMEX ex;
    // With this style the same drop as above is reported as kept instead of outside.
    ex.uExStyle = FHX_KEEPINHEADER;
    ASSERT_TRUE(header.SetItemEx(1, &ex));
    host.notes.clear();
    Drag(CPoint(150, 12), CPoint(150, 120));
    EXPECT_EQ(host.endDragResult, FHDROP_KEPT);

    // A parent that keeps the order gets its way.
    host.endDragAnswer = 1;
    Drag(CPoint(50, 12), CPoint(380, 12));
    // The first test's drag, which gives {1, 2, 3, 0} when the parent does not object.
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Header, RefusedDragsMoveNothing)
{
    host.beginDragAnswer = 1;
    // The drag is refused at its start, so no marker shows either.
    EXPECT_FALSE(Drag(CPoint(50, 12), CPoint(380, 12)));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Header, DividerDragsStayInTheColumnsRange)
{
    _HDITEMEX ex;
    ex.nMinWidth = 50;
    ex.nMaxWidth = 120;
    ASSERT_TRUE(header.SetItemEx(0, &ex));
    // 100 lies within the new limits, so setting them leaves the width alone. A width outside them
    // is adjusted at once, as ExtendedItemsFollowTheItems shows.
    ASSERT_EQ(Width(0), 100);

    // x 100 is the divider between columns 0 and 1. The moves that follow ask for 150, 200 and
    // 300, all beyond the maximum of 120.
    MouseMoveTo(Screen(100, 12));
    MouseButton(true);
    for (int x : {150, 200, 300})
        MouseMoveFree(Screen(x, 12));
    MouseButton(false);
    EXPECT_EQ(Width(0), 120);

    // The divider now stands at 120, so the second drag has to start there; its last two targets
    // lie below the minimum of 50.
    MouseMoveTo(Screen(120, 12));
    MouseButton(true);
    for (int x : {80, 40, 5})
        MouseMoveFree(Screen(x, 12));
    MouseButton(false);
    EXPECT_EQ(Width(0), 50);
    RECT clip;
    ::GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 0);  // released after the drag
}

TEST_F(Header, LockedColumnsIgnoreTheirDivider)
{
    // Locking pins both limits to the column's present width, which is why they read 100 below.
    ASSERT_TRUE(header.SetItemExStyle(1, FHX_LOCKWIDTH));
    _HDITEMEX ex;
    ASSERT_TRUE(header.GetItemEx(1, &ex));
    EXPECT_EQ(ex.nMinWidth, 100);
    EXPECT_EQ(ex.nMaxWidth, 100);

    // x 200 is the right edge of column 1, the locked one.
    MouseMoveTo(Screen(200, 12));
    MouseButton(true);
    for (int x : {220, 240, 260})
        MouseMoveTo(Screen(x, 12));
    MouseButton(false);
    EXPECT_EQ(Width(1), 100);
    // Sends the double click as messages: the hit test takes screen coordinates, the button
    // messages take client ones. The notes are cleared first so that an earlier notification
    // cannot be mistaken for this one.
    auto dividerDoubleClicked = [&](int x) {
        host.notes.clear();
        const CPoint pt = Screen(x, 12);
        header.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        header.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, 12));
        header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 12));
        for (UINT c : host.Codes())
            if (c == HDN_DIVIDERDBLCLICKA || c == HDN_DIVIDERDBLCLICKW)
                return true;
        return false;
    };
    EXPECT_FALSE(dividerDoubleClicked(200));
    // The divider of the unlocked column 2 does notify, which proves that the silence at 200 comes
    // from the lock and not from the helper.
    EXPECT_TRUE(dividerDoubleClicked(300));
}

TEST_F(Header, ExtendedItemsFollowTheItems)
{
    _HDITEMEX ex;
    EXPECT_TRUE(header.GetItemEx(3, &ex));
    EXPECT_FALSE(header.GetItemEx(4, &ex));
    // The two getters fail differently on a bad index: GetItemEx returns FALSE, GetItemExStyle
    // throws. MFC throws by pointer, hence the star.
    EXPECT_THROW(header.GetItemExStyle(4), CInvalidArgException*);
    ex.nMinWidth = 150;
    ASSERT_TRUE(header.SetItemEx(2, &ex));
    // The new minimum of 150 widens the 100-pixel column at once.
    EXPECT_EQ(Width(2), 150);
    // Reset, so that the minimum of 150 is not carried over to item 3.
    ex = _HDITEMEX();
    ex.uExStyle = FHX_AUTOFIT;
    ASSERT_TRUE(header.SetItemEx(3, &ex));
    EXPECT_LT(Width(3), 100);  // the title's width with the spacing around it
    // Deleting item 0 shifts the others down, and the extended data must shift with them: the
    // autofit style set on item 3 is now found at 2, and 3 is out of range.
    header.DeleteItem(0);
    EXPECT_TRUE(header.GetItemEx(2, &ex));
    EXPECT_EQ(ex.uExStyle, static_cast<UINT>(FHX_AUTOFIT));
    EXPECT_FALSE(header.GetItemEx(3, &ex));
}

TEST_F(Header, AutoSizeSpreadsTheParentsWidth)
{
    // The host is 640 wide.
    for (int i = 0; i < 4; ++i) {
        HDITEM hdi = {};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = i < 2 ? 100 : 200;
        header.SetItem(i, &hdi);
    }
    ASSERT_TRUE(header.ModifyProperty(FHP_AUTOSIZE, 1));
    // The widths 100, 100, 200 and 200 add up to 600 and are scaled by 640/600: 106.7 rounds to
    // 107 and 213.3 to 213, which together make 640 again.
    EXPECT_EQ((std::vector<int>{Width(0), Width(1), Width(2), Width(3)}), (std::vector<int>{107, 107, 213, 213}));
}

TEST_F(Header, HotDividerPointsAreSignedScreenPoints)
{
    // The header left of the screen's origin, as on a monitor placed there.
    host.SetWindowPos(nullptr, -300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CPoint left = Screen(40, 12);
    // Without a negative coordinate the test would prove nothing: it is there to catch the packed
    // x being read as unsigned, which would put the point far to the right.
    ASSERT_LT(left.x, 0);
    // x 40 is in the left half of item 0, so the divider before it, 0, is chosen; x 180 is in the
    // right half of item 1 (100..200), which gives 2.
    EXPECT_EQ(header.SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(left.x, left.y)), 0);
    const CPoint right = Screen(180, 12);
    EXPECT_EQ(header.SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(right.x, right.y)), 2);
    EXPECT_TRUE(PopupExists("MFCFHDropWnd"));
    // With FALSE the parameter is a divider index instead of a point, and -1 removes the marker.
    EXPECT_EQ(header.SendMessage(HDM_SETHOTDIVIDER, FALSE, -1), -1);
    EXPECT_FALSE(PopupExists("MFCFHDropWnd"));
}

TEST_F(Header, TipsNameTheColumnUnderThePointer)
{
    _HDITEMEX ex;
    ex.strTipText = "Sort by: Col1";
    ASSERT_TRUE(header.SetItemEx(1, &ex));
    // NMTTDISPINFO has room for 80 characters including the terminator, so 79 of these 100 are
    // expected below.
    ex.strTipText = CString('t', 100);
    ASSERT_TRUE(header.SetItemEx(2, &ex));

    TOOLINFO ti = {};
    ti.cbSize = sizeof ti;
    // The hit test returns the column index and fills in that column's rectangle, which starts at
    // 100 for item 1. Past the last column, at 450, it returns -1.
    EXPECT_EQ(header.OnToolHitTest(CPoint(150, 10), &ti), 1);
    EXPECT_EQ(ti.uId, kFlatHeaderToolId);
    EXPECT_EQ(ti.hwnd, header.m_hWnd);
    EXPECT_EQ(ti.rect.left, 100);
    EXPECT_EQ(header.OnToolHitTest(CPoint(450, 10), &ti), -1);

    // Plays the tooltip's part. The text request carries no position, so a hit test at the wanted
    // point goes first to tell the header where the pointer is.
    auto tipAt = [&](int x) {
        CPoint pt = Screen(x, 10);
        header.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        NMTTDISPINFOW info = {};
        info.hdr.hwndFrom = host.m_hWnd;
        info.hdr.idFrom = kFlatHeaderToolId;
        info.hdr.code = TTN_NEEDTEXTW;
        header.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? std::wstring(info.lpszText) : std::wstring(L"(none)");
    };
    EXPECT_EQ(tipAt(150), L"Sort by: Col1");
    EXPECT_EQ(tipAt(250), std::wstring(79, L't'));
    EXPECT_EQ(tipAt(50), L"(none)");  // no tip text: left to others
}

TEST(FlatHeaderPaint, AnEmptyHeaderIsFlatAndItemsGetAFrame)
{
    NotifyHost host;
    CFlatHeaderCtrl header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(0, 0, 300, 24), &host, 7));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    header.Invalidate();
    EXPECT_EQ(ClientPixel(header.m_hWnd, 0, 0), face);
    // 23 is the last pixel line of the 24-pixel header, where an item would have its shadow.
    EXPECT_EQ(ClientPixel(header.m_hWnd, 150, 23), face);

    HDITEM hdi = {};
    hdi.mask = HDI_WIDTH | HDI_FORMAT;
    hdi.fmt = HDF_LEFT;
    hdi.cxy = 80;
    header.InsertItem(0, &hdi);
    header.InsertItem(1, &hdi);
    header.Invalidate();
    EXPECT_EQ(ClientPixel(header.m_hWnd, 10, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(ClientPixel(header.m_hWnd, 10, 23), ::GetSysColor(COLOR_BTNSHADOW));
    // Each item is 80 wide, so 79 is the last pixel column of the first and 80 the first of the
    // second: a shadow line with a highlight beside it.
    EXPECT_EQ(ClientPixel(header.m_hWnd, 79, 12), ::GetSysColor(COLOR_BTNSHADOW));  // divider
    EXPECT_EQ(ClientPixel(header.m_hWnd, 80, 12), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(ClientPixel(header.m_hWnd, 200, 0), face);  // right of the items stays flat
}

// A flat list of three columns 120, 80 and 200 wide shown in the order 0, 2, 1.
struct List : ::testing::Test {
    // Declared before the list, so the parent's object is destroyed last.
    HostWnd host;
    CFlatListCtrl list;
    void SetUp() override { Make(list, 3); }
    // Takes the list as a parameter so that a test can put a second one with fewer columns in the
    // same host.
    void Make(CFlatListCtrl& l, int columns)
    {
        ASSERT_TRUE(l.CreateEx(LVS_EX_HEADERDRAGDROP, WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 300),
                               &host, 100));
        const int widths[] = {120, 80, 200};
        for (int i = 0; i < columns; ++i)
            l.InsertColumn(i, ("C" + std::to_string(i)).c_str(), LVCFMT_LEFT, widths[i]);
        // The order array has three entries and fits three columns; a shorter list keeps its
        // natural order.
        if (columns == 3) {
            int order[] = {0, 2, 1};
            l.SetColumnOrderArray(3, order);
        }
    }
    // Puts the widths by column index and then the display order in one vector, {120, 80, 200, 0,
    // 2, 1} for the fixture's list, so a single comparison covers the whole layout.
    std::vector<int> Layout(CFlatListCtrl& l)
    {
        const int n = l.GetHeaderCtrl()->GetItemCount();
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(l.GetColumnWidth(i));
        std::vector<int> order(static_cast<size_t>(n));
        l.GetColumnOrderArray(order.data(), n);
        v.insert(v.end(), order.begin(), order.end());
        return v;
    }
};

TEST_F(List, TheHeaderIsTheFlatOne)
{
    ASSERT_NE(list.GetFlatHeaderCtrl()->m_hWnd, nullptr);
    // Both accessors must lead to the same window, otherwise the extended items would belong to a
    // header the list does not show.
    EXPECT_EQ(list.GetFlatHeaderCtrl()->m_hWnd, list.GetHeaderCtrl()->m_hWnd);
    _HDITEMEX ex;
    EXPECT_TRUE(list.GetFlatHeaderCtrl()->GetItemEx(2, &ex));
    EXPECT_FALSE(list.GetFlatHeaderCtrl()->GetItemEx(3, &ex));
}

TEST_F(List, ColumnLayoutsRoundTripThroughTheProfile)
{
    ASSERT_TRUE(list.WriteProfile("Lists", "Directory"));
    // The stored text is the column count, then the widths by column index, then the display
    // order.
    EXPECT_EQ(AfxGetApp()->GetProfileString("Lists", "Directory"), "3 120 80 200 0 2 1");

    list.SetColumnWidth(0, 50);
    int order[] = {2, 1, 0};
    list.SetColumnOrderArray(3, order);
    ASSERT_TRUE(list.GetProfile("Lists", "Directory"));
    EXPECT_EQ(Layout(list), (std::vector<int>{120, 80, 200, 0, 2, 1}));

    CFlatListCtrl two;
    Make(two, 2);
    const std::vector<int> before = Layout(two);
    // The stored count of 3 does not match this list's 2 columns, so the layout is refused as a
    // whole.
    EXPECT_FALSE(two.GetProfile("Lists", "Directory"));
    EXPECT_EQ(Layout(two), before);
    EXPECT_FALSE(two.GetProfile("Lists", "Missing"));
}

TEST_F(List, DamagedLayoutsChangeNothing)
{
    // In turn: a repeated column in the order, a missing order, an index past the last column, no
    // number at all, and a negative index. The last one has widths unlike the list's, so applying
    // them before checking the order would show.
    const char* damaged[] = {"3 120 80 200 0 2 2", "3 120 80", "3 120 80 200 0 2 7", "x", "3 1 2 3 0 1 -1"};
    const std::vector<int> before = Layout(list);
    for (const char* value : damaged) {
        AfxGetApp()->WriteProfileString("Lists", "Damaged", value);
        EXPECT_FALSE(list.GetProfile("Lists", "Damaged")) << value;
        EXPECT_EQ(Layout(list), before) << value;
    }
}

TEST_F(List, WithoutAnApplicationObjectLayoutsAreNeitherReadNorWritten)
{
    // Stores a good layout first, so the read further down cannot fail merely because the entry is
    // missing.
    ASSERT_TRUE(list.WriteProfile("Lists", "Stored"));
    const std::vector<int> before = Layout(list);
    AFX_MODULE_STATE* module = AfxGetModuleState();
    CWinApp* const app = module->m_pCurrentWinApp;
    module->m_pCurrentWinApp = nullptr;
    const BOOL written = list.WriteProfile("Lists", "Stored");
    const BOOL read = list.GetProfile("Lists", "Stored");
    // Put back before the checks, so that nothing after this point runs without the application
    // object.
    module->m_pCurrentWinApp = app;
    EXPECT_FALSE(written);
    EXPECT_FALSE(read);
    EXPECT_EQ(Layout(list), before);
}

TEST_F(List, FirstSelectedItemAndTheEmptyText)
{
    EXPECT_EQ(list.GetNoItemText(), "There are no items to show.");
    list.SetNoItemText("Nothing here");
    EXPECT_EQ(list.GetNoItemText(), "Nothing here");
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, "row");
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    // Selected in descending order on purpose: the result is the lowest selected index, not the
    // one selected first.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetFirstSelectedItem(), 1);
}

}  // namespace
