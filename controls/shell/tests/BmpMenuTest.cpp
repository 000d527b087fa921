// The bitmap popup menu under Wine: opening, mouse (real input on the test
// display), hover, keys, mnemonics, the posted command and placement.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

using lmtest::RecordingFrame;
using lmtest::TimerScript;

// The ids arrive in the WM_COMMAND messages. The tests address items by position instead, so
// kSecond is the item at index 4.
enum { kOpen = 100, kSave = 101, kSecond = 102, kDisabled = 103, kChecked = 104, kAlpha = 200, kBeta = 201 };

// 0 Open, 1 Save, 2 separator, 3 Submenu, 4 Second, 5 Disabled, 6 Checked.
HMENU BuildMenu() {
    // Once appended, the submenu belongs to the outer menu and is destroyed with it.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, kAlpha, "&Alpha");
    ::AppendMenuA(sub, MF_STRING, kBeta, "&Beta");
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, kOpen, "&Open");
    ::AppendMenuA(menu, MF_STRING, kSave, "&Save");
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub&menu");
    ::AppendMenuA(menu, MF_STRING, kSecond, "&Second");
    ::AppendMenuA(menu, MF_STRING | MF_GRAYED, kDisabled, "&Disabled");
    ::AppendMenuA(menu, MF_STRING | MF_CHECKED, kChecked, "&Checked");
    return menu;
}

// The frame owns the menu and records the messages it gets. The helpers work out from that record
// which menu windows are open, and Track runs a script while the menu is up.
class BmpMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.SetForegroundWindow();
        menu.Attach(BuildMenu());
    }
    void TearDown() override { frame.DestroyWindow(); }

    // The menu windows open now, the outermost first.
    std::vector<HWND> OpenMenus() const {
        // The menu announces each window with WM_ENTERMENULOOP, its handle in lParam. Messages are
        // kept in order of arrival, so a parent comes before its submenu; windows closed since
        // then are filtered out.
        std::vector<HWND> open;
        for (const auto& m : frame.messages) {
            HWND window = reinterpret_cast<HWND>(m.lParam);
            if (m.message == WM_ENTERMENULOOP && ::IsWindow(window) && ::IsWindowVisible(window))
                open.push_back(window);
        }
        return open;
    }
    // Null while nothing is open, which is what the scripts wait on before they act.
    HWND Innermost() const {
        auto open = OpenMenus();
        return open.empty() ? nullptr : open.back();
    }
    static HWND ToolBarOf(HWND menuWindow) { return ::FindWindowExA(menuWindow, nullptr, TOOLBARCLASSNAMEA, nullptr); }
    // The index is the item's position, separators included. The toolbar answers in its own client
    // coordinates, while the mouse helpers are given a screen point.
    static POINT ItemCentre(HWND menuWindow, int index) {
        HWND toolBar = ToolBarOf(menuWindow);
        RECT rect = {};
        ::SendMessageA(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(toolBar, &centre);
        return centre;
    }
    // The highlighted position, or -1 if the toolbar has none.
    static int Hot(HWND menuWindow) {
        return static_cast<int>(::SendMessageA(ToolBarOf(menuWindow), TB_GETHOTITEM, 0, 0));
    }
    // Keys go to the deepest open menu, so the same call reaches the submenu as soon as it has
    // opened.
    void Key(WORD vk) { lmtest::PostKey(Innermost(), vk); }
    void Char(char ch) { ::PostMessageA(Innermost(), WM_CHAR, static_cast<WPARAM>(ch), 1); }
    // TrackPopupMenu doesn't return until the menu closes, so the script has to run from timers
    // inside it. The timeout handler closes the menu, which turns a script that gets stuck into a
    // failed check instead of an endless wait.
    bool Track(TimerScript& script, int x = 100, int y = 100) {
        script.OnTimeout([this] { menu.DestroyRootMenu(); });
        script.Start();
        const BOOL result = menu.TrackPopupMenu(0, x, y, &frame);
        EXPECT_TRUE(script.Finished()) << "the script did not run to its end";
        return result;
    }
    int Commands() const { return frame.Count(WM_COMMAND); }

    RecordingFrame frame;
    // The 20 is the width of the strip, which the first test finds again as the left edge of the
    // toolbar.
    mfc::CBmpMenu menu{20};
};

TEST_F(BmpMenuTest, OpensReportsAndClosesWithEscape) {
    CRect window;
    HWND toolBar = nullptr;
    TimerScript script;
    // Then holds the script until its condition is true; Do runs one step. The menu window doesn't
    // exist yet when the script is put together.
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] {
        ::GetWindowRect(Innermost(), &window);
        toolBar = ToolBarOf(Innermost());
        char cls[32] = "";
        ::GetClassNameA(Innermost(), cls, sizeof cls);
        EXPECT_STREQ(cls, "BitmapMenu");
        CRect bar;
        ::GetWindowRect(toolBar, &bar);
        ::ScreenToClient(Innermost(), &bar.TopLeft());
        EXPECT_EQ(bar.left, 20);  // right of the strip
        Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(script, 100, 100));
    // There is room at this point, so the corner is exactly where it was asked for.
    EXPECT_EQ(window.TopLeft(), CPoint(100, 100));
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages[0].message, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(frame.messages[0].wParam, reinterpret_cast<WPARAM>(menu.GetSafeHmenu()));
    EXPECT_EQ(frame.Count(WM_ENTERMENULOOP), 1);
    EXPECT_EQ(frame.Count(WM_EXITMENULOOP), 1);
    // Delivers whatever is still posted; without it, a count of zero commands would prove nothing.
    lmtest::PumpAppFor();
    EXPECT_EQ(Commands(), 0);
    EXPECT_FALSE(::IsWindow(toolBar));
}

TEST_F(BmpMenuTest, AClickedItemsCommandArrivesAfterTheMenuHasClosed) {
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] { lmtest::ClickAt(ItemCentre(Innermost(), 0), false); });
    EXPECT_TRUE(Track(script));
    // Track has already returned here, so the menu was closed before the owner could act on the
    // command.
    EXPECT_EQ(Commands(), 0);  // posted, not yet delivered
    lmtest::PumpAppFor();
    ASSERT_EQ(Commands(), 1);
    EXPECT_EQ(frame.Last(WM_COMMAND)->wParam, static_cast<WPARAM>(kOpen));
    EXPECT_EQ(frame.Last(WM_COMMAND)->lParam, 0);
}

TEST_F(BmpMenuTest, ADisabledItemDoesNothing) {
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] { lmtest::ClickAt(ItemCentre(Innermost(), 5), false); });
    const DWORD clicked = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512.
    script.Then([&] { return ::GetTickCount() - clicked > 300; });
    script.Do([&] {
        // A click on an enabled item would have closed the menu by now; here it must still be open
        // and take the Escape key.
        EXPECT_NE(Innermost(), nullptr);
        Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(script));
    lmtest::PumpAppFor();
    EXPECT_EQ(Commands(), 0);
}

TEST_F(BmpMenuTest, HoverOpensASubMenuAndAPlainItemClosesIt) {
    HWND top = nullptr;
    TimerScript script;
    // The outer window is stored now because Innermost gives the submenu once that has opened.
    script.Then([&] { return (top = Innermost()) != nullptr; });
    script.Do([&] { lmtest::MouseMoveTo(ItemCentre(top, 3), false); });
    script.Then([&] { return OpenMenus().size() == 2; });
    script.Do([&] {
        EXPECT_EQ(frame.Count(WM_INITMENUPOPUP), 1);
        CRect topRect;
        CRect subRect;
        ::GetWindowRect(top, &topRect);
        ::GetWindowRect(Innermost(), &subRect);
        // A small overlap is allowed: with the parent's right edge at 300, the submenu may start
        // at 294 but not further left.
        EXPECT_GE(subRect.left, topRect.right - 6);  // beside its parent
        // Item 0 has no submenu, so hovering over it must close the open one and leave the outer
        // menu alone.
        lmtest::MouseMoveTo(ItemCentre(top, 0), false);
    });
    script.Then([&] { return OpenMenus().size() == 1; });
    script.Do([&] { Key(VK_ESCAPE); });
    EXPECT_TRUE(Track(script));
    lmtest::PumpAppFor();
    EXPECT_EQ(Commands(), 0);
}

TEST_F(BmpMenuTest, LeftArrowClosesTheSubMenuAndEscapeClosesAll) {
    HWND top = nullptr;
    TimerScript script;
    // Position 3 is the item with the submenu. It is highlighted by hand, then opened with the
    // Enter key.
    script.Then([&] { return (top = Innermost()) != nullptr; });
    script.Do([&] {
        ::SendMessageA(ToolBarOf(top), TB_SETHOTITEM, 3, 0);
        Key(VK_RETURN);
    });
    script.Then([&] { return OpenMenus().size() == 2; });
    script.Do([&] {
        EXPECT_EQ(Hot(Innermost()), 0);  // opened from the keyboard: its first item is highlighted
        Key(VK_LEFT);
    });
    script.Then([&] { return OpenMenus().size() == 1; });
    // The outer menu must still have item 3 highlighted after the left arrow, or the right arrow
    // would have nothing to open.
    script.Do([&] { Key(VK_RIGHT); });
    script.Then([&] { return OpenMenus().size() == 2; });
    // The key goes to the submenu, yet the whole menu has to close.
    script.Do([&] { Key(VK_ESCAPE); });
    EXPECT_TRUE(Track(script));
    EXPECT_TRUE(OpenMenus().empty());
    // One exit for each window opened: the submenu closed by the left arrow, the submenu opened
    // again, and the outer menu.
    EXPECT_EQ(frame.Count(WM_EXITMENULOOP), 3);
    lmtest::PumpAppFor();
    EXPECT_EQ(Commands(), 0);
}

TEST_F(BmpMenuTest, EnterInASubMenuChoosesItsItem) {
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] {
        ::SendMessageA(ToolBarOf(Innermost()), TB_SETHOTITEM, 3, 0);
        Key(VK_RIGHT);
    });
    // The wait matters: before the submenu opens, Innermost is still the outer menu and index 1
    // would be Save there.
    script.Then([&] { return OpenMenus().size() == 2; });
    script.Do([&] {
        ::SendMessageA(ToolBarOf(Innermost()), TB_SETHOTITEM, 1, 0);
        Key(VK_RETURN);
    });
    EXPECT_TRUE(Track(script));
    EXPECT_TRUE(OpenMenus().empty());
    lmtest::PumpAppFor();
    ASSERT_EQ(Commands(), 1);
    EXPECT_EQ(frame.Last(WM_COMMAND)->wParam, static_cast<WPARAM>(kBeta));
}

TEST_F(BmpMenuTest, MnemonicsChooseOrMoveTheHighlight) {
    std::vector<int> hot;
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    // Two items share the letter, so each press only moves the highlight: to 1, on to 4, then
    // round to 1 again. Nothing is chosen.
    for (int i = 0; i < 3; ++i) {
        script.Do([&] { Char('s'); });
        script.Then([&] { return true; });  // one tick for the character to arrive
        script.Do([&] { hot.push_back(Hot(Innermost())); });
    }
    // Only one item has this letter, so it is chosen at once. The lower-case "s" above matched
    // "&Save", so case doesn't count.
    script.Do([&] { Char('O'); });
    EXPECT_TRUE(Track(script));
    EXPECT_EQ(hot, (std::vector<int>{1, 4, 1}));  // "&Save" and "&Second" share the letter
    lmtest::PumpAppFor();
    ASSERT_EQ(Commands(), 1);
    EXPECT_EQ(frame.Last(WM_COMMAND)->wParam, static_cast<WPARAM>(kOpen));
}

TEST_F(BmpMenuTest, AnUnknownLetterAsksTheOwner) {
    // The owner's answer holds the item's position in the low word and the action in the high
    // word. Other messages get 0.
    frame.answer = [](UINT message, WPARAM, LPARAM) -> LRESULT {
        return message == WM_MENUCHAR ? MAKELRESULT(4, MNC_EXECUTE) : 0;
    };
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] { Char('x'); });
    EXPECT_TRUE(Track(script));
    const RecordingFrame::Message* asked = frame.Last(WM_MENUCHAR);
    ASSERT_NE(asked, nullptr);
    // The question carries the character and the menu type in wParam and the menu handle in
    // lParam.
    EXPECT_EQ(LOWORD(asked->wParam), 'x');
    EXPECT_EQ(HIWORD(asked->wParam), MF_POPUP);
    EXPECT_EQ(asked->lParam, reinterpret_cast<LPARAM>(menu.GetSafeHmenu()));
    lmtest::PumpAppFor();
    ASSERT_EQ(Commands(), 1);
    EXPECT_EQ(frame.Last(WM_COMMAND)->wParam, static_cast<WPARAM>(kSecond));  // the item at position 4

    // Empties the record, so that the command from the first half isn't counted again below.
    frame.messages.clear();
    // This time the owner asks for the menu to close. Tracking still reports success, but no
    // command may follow.
    frame.answer = [](UINT message, WPARAM, LPARAM) -> LRESULT {
        return message == WM_MENUCHAR ? MAKELRESULT(0, MNC_CLOSE) : 0;
    };
    TimerScript closing;
    closing.Then([&] { return Innermost() != nullptr; });
    closing.Do([&] { Char('q'); });
    EXPECT_TRUE(Track(closing));
    lmtest::PumpAppFor();
    EXPECT_EQ(Commands(), 0);
}

TEST_F(BmpMenuTest, NearTheLowerRightCornerItOpensLeftOfAndAboveThePoint) {
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    CRect window;
    TimerScript script;
    script.Then([&] { return Innermost() != nullptr; });
    script.Do([&] {
        ::GetWindowRect(Innermost(), &window);
        Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(script, cx - 5, cy - 5));
    // On a screen 1024 wide the point is at 1019. The menu has no room to its right, so its right
    // edge lands on the point; the same goes for the bottom edge.
    EXPECT_EQ(window.right, cx - 5);
    EXPECT_EQ(window.bottom, cy - 5);
}

// Without an owner there is no window to take the messages, so the call must return FALSE at once
// instead of waiting in a menu loop.
TEST(BmpMenu, WithoutAnOwnerNothingOpens) {
    mfc::CBmpMenu menu;
    menu.Attach(BuildMenu());
    EXPECT_FALSE(menu.TrackPopupMenu(0, 10, 10, nullptr));
}

TEST(SysColorBitmap, ReplacesTheFourGreysAndKeepsOtherColours) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HDC screen = ::GetDC(nullptr);
    // Made from the screen, because a new memory DC holds a monochrome bitmap and would give a
    // bitmap without colours.
    HBITMAP source = ::CreateCompatibleBitmap(screen, 5, 1);
    ::ReleaseDC(nullptr, screen);
    // The old bitmap is put back before the conversion, as a bitmap can be selected into only one
    // DC at a time.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, source);
    const COLORREF in[5] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255),
                            RGB(255, 0, 0)};
    for (int x = 0; x < 5; ++x)
        ::SetPixel(dc.m_hDC, x, 0, in[x]);
    ::SelectObject(dc.m_hDC, old);
    // Only the light grey at x = 2 depends on the flag; the other pixels must come out the same in
    // both passes.
    for (BOOL highlighted : {FALSE, TRUE}) {
        HBITMAP copy = mfc::GetSysColorBitmap(dc.m_hDC, source, FALSE, highlighted);
        ASSERT_NE(copy, nullptr);
        old = ::SelectObject(dc.m_hDC, copy);
        EXPECT_EQ(dc.GetPixel(0, 0), ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(dc.GetPixel(1, 0), ::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(dc.GetPixel(2, 0), ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
        EXPECT_EQ(dc.GetPixel(3, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        // Red is none of the four greys and must pass through unchanged.
        EXPECT_EQ(dc.GetPixel(4, 0), RGB(255, 0, 0));
        ::SelectObject(dc.m_hDC, old);
        ::DeleteObject(copy);
    }
    // With the third argument TRUE the copy has one bit per pixel and keeps its width.
    HBITMAP mono = mfc::GetSysColorBitmap(dc.m_hDC, source, TRUE, FALSE);
    BITMAP bm = {};
    ::GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 5);
    ::DeleteObject(mono);
    ::DeleteObject(source);
    // No source gives no bitmap, so a caller has nothing to delete.
    EXPECT_EQ(mfc::GetSysColorBitmap(dc.m_hDC, nullptr, FALSE, FALSE), nullptr);
}

}  // namespace
