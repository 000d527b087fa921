// Buttons, the button bar, the statics and the video host window, as real
// windows under Wine.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using lmtest::RecordingFrame;

// RGB() leaves the top byte at zero, so this value cannot equal any colour it makes, black
// included. The tests pass it for the last two border colours.
constexpr COLORREF kUnset = 0xFF000000;

// The expected size is 50 by 12 dialog units converted with the look's own font, so the layout
// checks hold whatever pixel size that font has.
CSize ButtonSize(const mfc::CUSTOM_UI_DATA& look) {
    SIZE size = {};
    mfc::ConvertDialogUnitsToPixels(look.hFont, 50, 12, &size);
    return size;
}

// GetWindowRect answers in screen coordinates. Mapping both corners into the parent's client area
// gives values that can be compared with layout positions wherever the frame stands.
CRect ChildRect(CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    child->GetParent()->ScreenToClient(&rect);
    return rect;
}

// Each test gets a fresh bar in a recording frame, holding three visible, enabled buttons with the
// ids 101 to 103. The tests reach the buttons by these ids, through the bar's methods or
// GetDlgItem.
class ButtonBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The look is handed over before the bar's window and its buttons are created.
        bar.SetCustomUIData(&look);
        ASSERT_TRUE(bar.Create(&frame, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 400, 40), AFX_IDW_TOOLBAR));
        for (UINT id : {101u, 102u, 103u})
            ASSERT_TRUE(bar.AddButton(id, "Button", TRUE, TRUE, RGB(0, 0, 0), RGB(200, 200, 200), RGB(255, 0, 0),
                                      RGB(0, 0, 255), kUnset, kUnset));
    }
    // Destroying the frame also destroys its child windows, the bar and the buttons, while the C++
    // objects behind them are still alive.
    void TearDown() override { frame.DestroyWindow(); }

    // Members are destroyed in reverse order, so the look, whose address the bar was given,
    // outlives both the bar and the frame.
    mfc::CUSTOM_UI_DATA look{141};
    RecordingFrame frame;
    mfc::CButtonBar bar;
};

// Buttons start at (1, 4) with gaps of 2 pixels. For a width of 80 the left edges are 1, 83 and
// 165. Hiding 102 moves 103 from 165 to 83, and showing it again moves it back. No messages are
// pumped in between, so the new layout must be in place when SetButtonVisible returns.
TEST_F(ButtonBarTest, AHiddenButtonTakesNoRoom) {
    const CSize size = ButtonSize(look);
    EXPECT_EQ(ChildRect(bar.GetDlgItem(101)), CRect(CPoint(1, 4), size));
    EXPECT_EQ(ChildRect(bar.GetDlgItem(102)), CRect(CPoint(1 + size.cx + 2, 4), size));
    EXPECT_EQ(ChildRect(bar.GetDlgItem(103)), CRect(CPoint(1 + 2 * (size.cx + 2), 4), size));
    EXPECT_TRUE(bar.SetButtonVisible(102, FALSE));
    EXPECT_EQ(ChildRect(bar.GetDlgItem(103)).left, 1 + size.cx + 2);
    EXPECT_TRUE(bar.SetButtonVisible(102, TRUE));
    EXPECT_EQ(ChildRect(bar.GetDlgItem(103)).left, 1 + 2 * (size.cx + 2));
    // A stretched horizontal bar reports the width 32767. Its height is the button's plus 4 pixels
    // above and 4 below.
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, size.cy + 8));
}

TEST_F(ButtonBarTest, ButtonsAreNamedByTheirIds) {
    // 102 is already taken, so the call must fail. Counting the bar's child windows then shows
    // that no fourth button was left behind.
    EXPECT_FALSE(bar.AddButton(102, "Again", TRUE, TRUE, 0, 0, 0, 0, 0, 0));
    int children = 0;
    for (CWnd* child = bar.GetTopWindow(); child; child = child->GetNextWindow())
        ++children;
    EXPECT_EQ(children, 3);
    EXPECT_FALSE(bar.SetButtonEnable(999, FALSE));
    EXPECT_FALSE(bar.SetButtonVisible(999, FALSE));
    EXPECT_FALSE(bar.SetButtonText(999, "x"));
    RECT rect;
    EXPECT_FALSE(bar.GetButtonRect(999, &rect));
    EXPECT_TRUE(bar.SetButtonEnable(101, FALSE));
    EXPECT_FALSE(bar.GetDlgItem(101)->IsWindowEnabled());
    // The rectangle is compared with GetWindowRect without any mapping, so GetButtonRect has to
    // answer in screen coordinates.
    EXPECT_TRUE(bar.GetButtonRect(103, &rect));
    CRect screen;
    bar.GetDlgItem(103)->GetWindowRect(&screen);
    EXPECT_EQ(CRect(rect), screen);
}

TEST_F(ButtonBarTest, ACommandReachesTheBarsOwner) {
    // BM_CLICK makes the button send WM_COMMAND to its parent, the bar. The test passes only if
    // the command also reaches the frame, and pumping gives a posted one time to arrive.
    bar.GetDlgItem(102)->SendMessage(BM_CLICK);
    lmtest::PumpAppFor();
    const RecordingFrame::Message* command = frame.Last(WM_COMMAND);
    ASSERT_NE(command, nullptr);
    // The low word of wParam in WM_COMMAND is the id of the control.
    EXPECT_EQ(LOWORD(command->wParam), 102);
}

// Draws a button of 60 by 24 into a bitmap.
struct DrawnButton {
    // DrawItem is called directly with a hand-made DRAWITEMSTRUCT, so any state can be drawn
    // without real mouse input and the pixels read back without a visible screen.
    DrawnButton(mfc::CTextAndImageButton& button, UINT state) {
        dc.CreateCompatibleDC(nullptr);
        // The bitmap is made to match the screen DC. One made to match a fresh memory DC would be
        // monochrome and lose the colours.
        HDC screen = ::GetDC(nullptr);
        bitmap.Attach(::CreateCompatibleBitmap(screen, 60, 24));
        ::ReleaseDC(nullptr, screen);
        old = dc.SelectObject(&bitmap);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = dc.m_hDC;
        dis.rcItem = {0, 0, 60, 24};
        dis.itemState = state;
        button.DrawItem(&dis);
    }
    // The bitmap member is destroyed before the DC, and GDI does not delete a bitmap that is still
    // selected, so the old one goes back in first.
    ~DrawnButton() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Each match adds one, out of 1440 pixels. This finds caption colours without knowing where
    // the font puts the strokes.
    int Count(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                n += dc.GetPixel(x, y) == colour;
        return n;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
};

// The samples sit at the middle of each edge, away from the corners where two border colours meet.
TEST(TextAndImageButton, BordersSwapWhilePressedAndTheFrameIsBlack) {
    RecordingFrame frame;
    mfc::CTextAndImageButton button;
    ASSERT_TRUE(button.Create("W", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 24), &frame, 1));
    EXPECT_EQ(button.GetStyle() & 0xF, static_cast<DWORD>(BS_OWNERDRAW));  // made owner-drawn
    button.SetColors(RGB(0, 128, 0), RGB(200, 200, 200));
    button.SetBorderColors(RGB(255, 0, 0), RGB(0, 0, 255), kUnset, kUnset);
    {
        DrawnButton up(button, 0);
        EXPECT_EQ(up.At(0, 12), RGB(255, 0, 0));   // left
        EXPECT_EQ(up.At(30, 0), RGB(255, 0, 0));   // top takes the left colour
        EXPECT_EQ(up.At(59, 12), RGB(0, 0, 255));  // right
        EXPECT_EQ(up.At(30, 23), RGB(0, 0, 255));  // bottom takes the right colour
        EXPECT_EQ(up.At(5, 5), RGB(200, 200, 200));
        EXPECT_GT(up.Count(RGB(0, 128, 0)), 0);
    }
    {
        // Only the item state says pressed here. The window itself is not clicked.
        DrawnButton pressed(button, ODS_SELECTED);
        EXPECT_EQ(pressed.At(0, 12), RGB(0, 0, 255));
        EXPECT_EQ(pressed.At(30, 0), RGB(0, 0, 255));
        EXPECT_EQ(pressed.At(59, 12), RGB(255, 0, 0));
        EXPECT_EQ(pressed.At(30, 23), RGB(255, 0, 0));
    }
    button.ShowFrame(TRUE);
    {
        // The frame takes the outermost pixel, and the border moves in by one, to x = 1.
        DrawnButton framed(button, 0);
        EXPECT_EQ(framed.At(0, 12), RGB(0, 0, 0));
        EXPECT_EQ(framed.At(1, 12), RGB(255, 0, 0));
    }
    button.EnableWindow(FALSE);
    {
        // The window is disabled and the state flag set as well, so both agree as in a real paint.
        // The caption must then lose its green and show grey.
        DrawnButton disabled(button, ODS_DISABLED);
        EXPECT_EQ(disabled.Count(RGB(0, 128, 0)), 0);
        EXPECT_GT(disabled.Count(RGB(128, 128, 128)), 0);
    }
    frame.DestroyWindow();
}

// Deriving from the button lets the test read the icon size that it keeps in its members.
class IconSizedButton : public mfc::CTextAndImageButton {
public:
    CSize IconSize() const { return CSize(m_cxIcon, m_cyIcon); }
};

// A monochrome 32 x 32 icon, or a cursor with its hot spot at (x, y).
HICON MakeIcon(BOOL icon, DWORD x, DWORD y) {
    ICONINFO info = {};
    info.fIcon = icon;
    info.xHotspot = x;
    info.yHotspot = y;
    // With no colour bitmap, the mask holds two stacked halves, AND above XOR, so 32 by 64 makes
    // an icon 32 pixels high.
    info.hbmMask = ::CreateBitmap(32, 64, 1, 1, nullptr);
    // CreateIconIndirect copies the bitmap, so the mask can be deleted straight afterwards.
    HICON made = ::CreateIconIndirect(&info);
    ::DeleteObject(info.hbmMask);
    return made;
}

// The size is twice the hot spot: a centre of (16, 16) gives 32 by 32, while (5, 3) gives 10 by 6.
TEST(TextAndImageButton, IconSizeFromTheHotSpot) {
    struct Case {
        BOOL icon;
        DWORD x, y;
        CSize size;
    } cases[] = {
        {TRUE, 0, 0, CSize(32, 32)},   // an icon's hot spot is its centre
        {FALSE, 5, 3, CSize(10, 6)},   // twice the hot spot, not the bitmap's size
    };
    IconSizedButton button;
    for (const Case& c : cases) {
        HICON icon = MakeIcon(c.icon, c.x, c.y);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(button.SetIcon(icon));
        EXPECT_EQ(button.IconSize(), c.size) << c.x << "," << c.y;
    }
    HICON held = MakeIcon(TRUE, 0, 0);
    ASSERT_TRUE(button.SetIcon(held));
    EXPECT_TRUE(button.SetIcon(static_cast<HICON>(nullptr)));
    EXPECT_EQ(button.IconSize(), CSize(0, 0));
    ICONINFO info = {};
    EXPECT_EQ(::GetIconInfo(held, &info), FALSE);  // the button destroyed the icon it held
}

// Positions run from 0 to 79 and wrap. Clockwise counts down, so the first step goes from 0 to 79;
// anticlockwise counts up, so 79 would be followed by 0.
TEST(AnimateStatic, StepsComeAtMostEveryFifteenMilliseconds) {
    RecordingFrame frame;
    mfc::CUSTOM_UI_DATA look(141);
    mfc::CAnimateStatic animation;
    ASSERT_TRUE(animation.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 80), &frame, 7));
    animation.SetCustomUIData(&look, 221, 222);
    animation.EnableAnimation(TRUE, TRUE);
    EXPECT_EQ(animation.GetPosition(), 79);  // one step at once, clockwise from 0
    animation.SendMessage(WM_USER + 1, 1, 0);
    EXPECT_EQ(animation.GetPosition(), 79);  // too soon
    // The timer keeps stepping.
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return animation.GetPosition() <= 75; }));
    animation.EnableAnimation(FALSE, TRUE);
    EXPECT_FALSE(animation.IsRunning());
    // A step already on its way may still land, so the position is read after a short pause and
    // must then hold for another 100 ms.
    lmtest::PumpAppFor(60);
    const int stopped = animation.GetPosition();
    lmtest::PumpAppFor(100);
    EXPECT_EQ(animation.GetPosition(), stopped);
    animation.EnableAnimation(TRUE, FALSE);  // anticlockwise: upwards
    EXPECT_EQ(animation.GetPosition(), (stopped + 1) % 80);
    frame.DestroyWindow();
    EXPECT_FALSE(animation.IsRunning());
}

// Overriding Execute counts the attempts to open the link and keeps the test from starting a
// browser.
class CountingLink : public mfc::CStaticEx {
public:
    int executed = 0;
    void Execute() override { ++executed; }
};

TEST(StaticEx, ClickSpaceAndEnterOpenTheLink) {
    RecordingFrame frame;
    CountingLink link;
    ASSERT_TRUE(link.Create("site", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &frame, 8));
    // The style was not passed to Create, so the control must add it. Without SS_NOTIFY a static
    // lets mouse clicks fall through to its parent.
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    link.SetURL("https://example.com/");
    link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    link.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    link.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    link.SendMessage(WM_KEYDOWN, 'A', 1);
    // One click, one space and one Enter make three; the letter A must not count.
    EXPECT_EQ(link.executed, 3);

    HICON hand = ::LoadCursorA(nullptr, IDC_HAND);
    link.SetHoverCursor(hand);
    // A nonzero answer says the cursor has been set, which stops further processing from replacing
    // it.
    EXPECT_TRUE(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), hand);
    frame.DestroyWindow();
}

// The scheme is matched without regard to case, and it must match whole: "httpx" begins like
// "http" but is refused. Local paths, file and script addresses are refused, and so is a null
// pointer.
TEST(StaticEx, OnlyWebAndMailAddressesAreOpened) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {{"http://example.com", true},  {"HTTPS://example.com/a?b", true}, {"mailto:someone@example.com", true},
                 {"file:///C:/windows", false}, {"C:\\windows\\notepad.exe", false}, {"javascript:alert(1)", false},
                 {"", false},                   {"httpx://example.com", false}};
    for (const auto& c : cases)
        EXPECT_EQ(mfc::CStaticEx::IsOpenableURL(c.url), c.opened) << c.url;
    EXPECT_FALSE(mfc::CStaticEx::IsOpenableURL(nullptr));
}

TEST(VideoWnd, ADialogTemplateCanHoldTheVideoWindow) {
    mfc::CVideoWnd video;
    WNDCLASSA wc = {};
    // The window class must be registered before the dialog is created, as a template naming an
    // unknown class makes the creation fail.
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), mfc::kVideoWindowClass, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    // With no class brush the system paints no background, so the window has to do it when
    // WM_ERASEBKGND comes.
    EXPECT_EQ(wc.hbrBackground, nullptr);

    CDialog dialog;
    ASSERT_TRUE(dialog.Create(100));  // tests/ShellTest.rc: a custom control of the class, id 1000
    // The dialog has already created the control. Subclassing ties that window to the C++ object,
    // so the messages sent below reach its handlers.
    ASSERT_TRUE(video.SubclassDlgItem(1000, &dialog));
    char name[128] = "";
    ::GetClassNameA(video.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, mfc::kVideoWindowClass);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    HDC screen = ::GetDC(nullptr);
    bitmap.Attach(::CreateCompatibleBitmap(screen, 200, 200));
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    EXPECT_TRUE(video.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC)));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(174, 178, 182));
    dc.SelectObject(old);
    dialog.DestroyWindow();
}

}  // namespace
