// Framework layer under Wine: palette messages, window regions, indirect
// image-list drawing, slider selections and tree sorting with a callback.
#include <afxwin.h>
#include <afxcmn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks single calls of the window, image-list and common-control classes by reading the result
// back from the control, from Win32 or from drawn pixels. HostWnd supplies a hidden popup window,
// used as a message target or as a parent, and PaletteWnd adds handlers that record what reached
// it. The tests share no windows.
class LayerTestApp : public CWinApp {
public:
    LayerTestApp() : CWinApp("layer test") {}
};

LayerTestApp theApp;

class HostWnd : public CWnd {
public:
    HostWnd() { EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr)); }
};

class PaletteWnd : public HostWnd {
public:
    int queried = 0;
    HWND changedBy = nullptr;

protected:
    afx_msg BOOL OnQueryNewPalette() {
        ++queried;
        return TRUE;
    }
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd) { changedBy = pFocusWnd ? pFocusWnd->m_hWnd : nullptr; }
    DECLARE_MESSAGE_MAP()
};

// The base named here is CWnd and not HostWnd, because HostWnd declares no message map of its own.
BEGIN_MESSAGE_MAP(PaletteWnd, CWnd)
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

TEST(LayerAdditions, PaletteMessagesReachTheirHandlers) {
    PaletteWnd wnd;
    HostWnd other;
    EXPECT_EQ(wnd.SendMessage(WM_QUERYNEWPALETTE), TRUE);
    EXPECT_EQ(wnd.queried, 1);
    wnd.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other.m_hWnd));
    EXPECT_EQ(wnd.changedBy, other.m_hWnd);
    // Without handlers of its own a window passes them on unchanged.
    EXPECT_EQ(other.SendMessage(WM_QUERYNEWPALETTE), 0);
}

TEST(LayerAdditions, WindowRegionIsTakenOver) {
    HostWnd wnd;
    // After a successful call the system owns the region, so the handle is neither kept nor
    // deleted here.
    ASSERT_NE(wnd.SetWindowRgn(CreateRectRgn(5, 6, 25, 36), FALSE), 0);
    // GetWindowRgn copies into a region that must already exist. This copy belongs to the test and
    // is deleted below.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(wnd.m_hWnd, region), SIMPLEREGION);
    RECT box;
    GetRgnBox(region, &box);
    DeleteObject(region);
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}), (std::vector<LONG>{5, 6, 25, 36}));
}

TEST(LayerAdditions, ImageListDrawsIndirectlyAtAnOffsetAndCut) {
    CImageList images;
    ASSERT_TRUE(images.Create(4, 4, ILC_COLOR24, 1, 1));
    CClientDC screen(nullptr);
    CBitmap red;
    ASSERT_TRUE(red.CreateCompatibleBitmap(&screen, 4, 4));
    {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&red);
        dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
        // A bitmap must not be selected into a device context when it is added to an image list.
        dc.SelectObject(old);
    }
    ASSERT_EQ(images.Add(&red, static_cast<CBitmap*>(nullptr)), 0);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(&screen, 10, 10));
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
    // Draws at (3, 2), cut to 2 by 4: columns 3 and 4 and rows 2 to 5 turn red. The checks take
    // two opposite corners of that area and the pixels just right and left of it.
    ASSERT_TRUE(images.DrawIndirect(&dc, 0, CPoint(3, 2), CSize(2, 4), CPoint(0, 0)));
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(255, 255, 255));  // cut to 2 pixels wide
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 255, 255));
    // The bitmap is destroyed before the device context, being declared later, so it has to be
    // deselected first.
    dc.SelectObject(old);
}

TEST(LayerAdditions, SliderSelectionReadsBack) {
    HostWnd host;
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | TBS_ENABLESELRANGE, CRect(0, 0, 150, 30), &host, 1));
    slider.SetRange(0, 100);
    slider.SetSelection(20, 45);
    int first = -1;
    int last = -1;
    slider.GetSelection(first, last);
    EXPECT_EQ(first, 20);
    EXPECT_EQ(last, 45);
}

// A negative result puts a first. With descending set, 3 against 1 gives 1 - 3 = -2, so 3 comes
// before 1; the item data here is small enough for the cast to int.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM descending) {
    return descending ? static_cast<int>(b - a) : static_cast<int>(a - b);
}

TEST(LayerAdditions, TreeChildrenSortByCallback) {
    HostWnd host;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 150, 150), &host, 1));
    HTREEITEM root = tree.InsertItem("root");
    // Inserted in neither sorted order, so both expected results need a real sort.
    const std::pair<const char*, int> children[] = {{"b", 2}, {"c", 3}, {"a", 1}};
    for (const auto& c : children)
        tree.SetItemData(tree.InsertItem(c.first, root), static_cast<DWORD_PTR>(c.second));
    auto names = [&] {
        std::string s;
        for (HTREEITEM h = tree.GetChildItem(root); h; h = tree.GetNextSiblingItem(h))
            s += tree.GetItemText(h).GetString();
        return s;
    };
    // The last member reaches ByData as its third argument: 1 sorts descending, and 0 below
    // ascending.
    TVSORTCB sort = {root, ByData, 1};
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    EXPECT_EQ(names(), "cba");
    sort.lParam = 0;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    EXPECT_EQ(names(), "abc");
}

}  // namespace
