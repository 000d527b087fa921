// The progress bar, the slider and the flat splitter under Wine.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

using lmtest::RecordingFrame;

// The control rendered into a bitmap of its client size.
std::vector<COLORREF> Picture(mfc::CMacProgressCtrl& bar, int width, int height) {
    // Rendering into a memory DC makes the pixels independent of what is visible on the screen.
    // They are stored row by row, so (x, y) is found at y * width + x.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HDC screen = ::GetDC(nullptr);
    CBitmap bitmap;
    // The bitmap is made to match the screen, because a fresh memory DC holds a monochrome bitmap
    // and one made to match it would have no colours.
    bitmap.Attach(::CreateCompatibleBitmap(screen, width, height));
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    bar.Render(&dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    // The bitmap must leave the DC before its destructor deletes it.
    dc.SelectObject(old);
    return pixels;
}

// The bar is 200 pixels wide for a range of 100, so one position is two pixels and the starting
// position 50 ends at x 100.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &frame, 1));
        bar.SetRange32(0, 100);
        bar.SetPos(50);
    }
    void TearDown() override { frame.DestroyWindow(); }
    // This renders the whole bar for one pixel. A test that looks at several pixels of one state
    // takes a single Picture instead.
    COLORREF At(int x, int y) { return Picture(bar, 200, 20)[static_cast<size_t>(y * 200 + x)]; }

    RecordingFrame frame;
    mfc::CMacProgressCtrl bar;
};

TEST_F(ProgressTest, HalfWayCoversHalfTheBarWithItsShadowColumnsAfterIt) {
    bar.SetColor(RGB(255, 0, 0));
    bar.SetBkgndColor(RGB(0, 255, 0));
    const auto picture = Picture(bar, 200, 20);
    auto at = [&](int x, int y) { return picture[static_cast<size_t>(y * 200 + x)]; };
    EXPECT_EQ(at(50, 10), RGB(255, 153, 153));  // light 3 inside the tube
    // Column 99 is the last one covered at position 50; the shadow begins at 100.
    EXPECT_NE(at(99, 10), RGB(0, 255, 0));
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
    // Each channel lies halfway between the two system colours. The difference may be negative:
    // from 128 to 64 it is -64, halved to -32, which gives 96.
    const COLORREF middle = RGB(GetRValue(shadow) + ((GetRValue(dark) - GetRValue(shadow)) >> 1),
                                GetGValue(shadow) + ((GetGValue(dark) - GetGValue(shadow)) >> 1),
                                GetBValue(shadow) + ((GetBValue(dark) - GetBValue(shadow)) >> 1));
    EXPECT_EQ(at(100, 10), middle);
    EXPECT_EQ(at(101, 10), shadow);
    EXPECT_EQ(at(102, 10), RGB(0, 255, 0));
}

TEST_F(ProgressTest, TheBarColourResetsTheBackground) {
    // A background set before the bar colour is lost, because SetColor puts the button face colour
    // back. Callers who want both must set the background last. Column 150 lies beyond the
    // half-way mark and so shows the background.
    bar.SetBkgndColor(RGB(0, 255, 0));
    bar.SetColor(RGB(255, 0, 0));
    EXPECT_EQ(At(150, 10), ::GetSysColor(COLOR_BTNFACE));
    bar.SetBkgndColor(RGB(0, 255, 0));
    EXPECT_EQ(At(150, 10), RGB(0, 255, 0));
}

TEST_F(ProgressTest, EmptyRangesAndOutsidePositionsStayInTheControl) {
    bar.SetBkgndColor(RGB(0, 255, 0));
    // A range whose ends are equal has no width to divide by. The bar must then draw nothing but
    // background, on all 4000 pixels.
    bar.SetRange32(7, 7);
    bar.SetPos(7);
    const auto empty = Picture(bar, 200, 20);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), RGB(0, 255, 0)), 200 * 20);
    bar.SetRange32(0, 100);
    // The position also arrives as the plain control message here, not through the SetPos method.
    // At the end of the range the bar reaches column 190.
    bar.SendMessage(PBM_SETPOS, 100);
    const auto full = Picture(bar, 200, 20);
    EXPECT_NE(full[10 * 200 + 190], RGB(0, 255, 0));
}

TEST_F(ProgressTest, TheStripesRepeatAfterTwentyTicks) {
    bar.SetIndeterminate(TRUE);
    // With the timer stopped, the ticks sent by hand are the only ones that move the stripes, so
    // they can be counted.
    bar.KillTimer(100);
    const auto start = Picture(bar, 200, 20);
    bar.SendMessage(WM_TIMER, 100);
    EXPECT_NE(Picture(bar, 200, 20), start);
    // The loop starts at 1 because one tick was sent above: 1 + 19 = 20, after which the step is
    // back at 0 and the picture matches the first one.
    for (int i = 1; i < 20; ++i)
        bar.SendMessage(WM_TIMER, 100);
    EXPECT_EQ(bar.GetAnimationStep(), 0);
    EXPECT_EQ(Picture(bar, 200, 20), start);
    bar.SetIndeterminate(FALSE);
    EXPECT_FALSE(bar.GetIndeterminate());
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.SetForegroundWindow();
        // Without the frame inset the inside runs from x 1 to 123: 122 pixels.
        slider.SetFrameStyle(FALSE);
        ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(0, 0, 124, 30), &frame, 9));
    }
    void TearDown() override { frame.DestroyWindow(); }

    // Mouse input is given in screen coordinates, so a client x is converted, at half of the
    // slider's height of 30. Positions map to x 12 to 112, one pixel each for a range of 100.
    POINT Screen(int x) {
        POINT pt = {x, 15};
        slider.ClientToScreen(&pt);
        return pt;
    }
    // The scroll messages in order of arrival, as code and position. The position is a 16-bit
    // word, and the cast to short gives a negative one its sign back.
    std::vector<std::pair<int, long>> Codes() {
        std::vector<std::pair<int, long>> codes;
        for (const auto& m : frame.messages) {
            if (m.message == WM_HSCROLL)
                codes.push_back({LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam))});
        }
        return codes;
    }

    RecordingFrame frame;
    mfc::CSliderCtrlEx slider;
};

TEST_F(SliderTest, RegistersItsClassInTheExecutable) {
    WNDCLASSA wc = {};
    EXPECT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), mfc::kSliderWindowClass, &wc));
    // Asking for the arrow keys keeps a dialog from using them to move the focus.
    EXPECT_EQ(slider.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTARROWS));
}

TEST_F(SliderTest, KeysMoveByTheStepWithinTheRange) {
    slider.SetPos(95);
    slider.SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(slider.GetPos(), 100);
    // A step left from 3 would pass the lower end, so the position stops at 0.
    slider.SetPos(3);
    slider.SendMessage(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(slider.GetPos(), 0);
    // Key messages carry 0 in the position word even though the first key left the slider at 100.
    // A receiver has to ask GetPos for the value.
    EXPECT_EQ(Codes(), (std::vector<std::pair<int, long>>{{SB_LINEUP, 0}, {SB_LINEDOWN, 0}}));
}

TEST_F(SliderTest, RangeMovesThePositionButSetPosDoesNot) {
    slider.SetPos(5);
    // The position 5 lies below the new range and is pulled up to 10. SetPos does no such check:
    // 50 stays although the range ends at 20.
    slider.SetRange(10, 20);
    EXPECT_EQ(slider.GetPos(), 10);
    slider.SetPos(50);
    EXPECT_EQ(slider.GetPos(), 50);
}

TEST_F(SliderTest, AClickJumpsADragTracksAndTheReleaseEnds) {
    lmtest::ClickAt(Screen(5));  // left of the first position: nothing changes at 0
    // The first click has to be handled before the next press, or the order of the codes checked
    // below would not be certain.
    lmtest::PumpAppFor();
    lmtest::MouseMoveTo(Screen(62));
    lmtest::MouseDown();
    // x 62 is 50 pixels past the first position at 12, hence position 50.
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return slider.GetPos() == 50; }));
    EXPECT_TRUE(slider.IsTracking());
    // x 120 lies beyond the last position at 112, so the position stops at 100.
    lmtest::MouseMoveTo(Screen(120));
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return slider.GetPos() == 100; }));
    lmtest::MouseUp();
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return !slider.IsTracking(); }));
    const auto codes = Codes();
    // How many tracking messages a move causes is not fixed, so the codes are checked from both
    // ends of the list. The jump on pressing and the moves of a drag have different codes.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], (std::pair<int, long>{SB_ENDSCROLL, 0}));  // the first click moved nothing
    EXPECT_EQ(codes[1], (std::pair<int, long>{SB_THUMBPOSITION, 50}));
    EXPECT_EQ(codes[codes.size() - 2], (std::pair<int, long>{SB_THUMBTRACK, 100}));
    EXPECT_EQ(codes.back(), (std::pair<int, long>{SB_ENDSCROLL, 0}));
}

TEST_F(SliderTest, DisablingEndsADragAndNegativePositionsArriveAsWords) {
    slider.SetRange(-100, 0);
    slider.SetPos(0);
    lmtest::MouseMoveTo(Screen(37));  // a quarter of the way from x 12 to 112: -75
    lmtest::MouseDown();
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return slider.IsTracking(); }));
    EXPECT_EQ(slider.GetPos(), -75);
    // Changing the style bit directly sends no WM_ENABLE, as EnableWindow would, so the drag has
    // to end on the style change itself.
    slider.ModifyStyle(0, WS_DISABLED);
    EXPECT_FALSE(slider.IsTracking());
    lmtest::MouseUp();
    lmtest::PumpAppFor();
    const auto codes = Codes();
    // Exactly two codes: the later release of the button must not report a second end.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], (std::pair<int, long>{SB_THUMBPOSITION, -75}));  // the word, sign-extended here
    // The unsigned word is 65536 - 75 = 65461, which is 0xFFB5.
    EXPECT_EQ(HIWORD(frame.messages[0].wParam), 0xFFB5);  // -75 as a word, not sign-extended
    EXPECT_EQ(codes[1].first, SB_ENDSCROLL);
    // Keys do nothing while disabled.
    slider.SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(slider.GetPos(), -75);
}

// The splitter creates its panes from a runtime class, so the pane type needs dynamic creation and
// nothing more.
class PaneWnd : public CWnd {
    DECLARE_DYNCREATE(PaneWnd)
};
IMPLEMENT_DYNCREATE(PaneWnd, CWnd)

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.SetForegroundWindow();
        splitter.SetCustomUIData(&look);
        ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 1));
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(PaneWnd), CSize(100, 150), nullptr));
        ASSERT_TRUE(splitter.CreateView(1, 0, RUNTIME_CLASS(PaneWnd), CSize(100, 50), nullptr));
        // The second argument is the wished height, the third the minimum. Row 1 asks for 50 but
        // needs 60, so the minimum must win.
        splitter.SetRowInfo(0, 150, 100);
        splitter.SetRowInfo(1, 50, 60);
        splitter.SetWindowPos(nullptr, 0, 0, 300, 300, SWP_NOZORDER);
        splitter.RecalcLayout();
    }
    void TearDown() override { frame.DestroyWindow(); }
    // GetRowInfo fills in both the height and the minimum; the tests need the height alone.
    int Row(int row) {
        int cur = 0;
        int min = 0;
        splitter.GetRowInfo(row, cur, min);
        return cur;
    }

    mfc::CUSTOM_UI_DATA look{141};
    RecordingFrame frame;
    mfc::CFlatSplitterEx splitter;
};

TEST_F(SplitterTest, PanesAreCreatedWithoutBordersAndKeepTheirMinimums) {
    EXPECT_FALSE(splitter.GetPane(0, 0)->GetStyle() & WS_BORDER);
    EXPECT_TRUE(splitter.GetPane(0, 0)->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(Row(0), 150);
    EXPECT_GE(Row(1), 60);
    const int minHeight = splitter.GetMinClientHeight();
    // A border of 2 at top and bottom, the row minimums 100 + 60, and a bar 7 pixels high make
    // 171.
    EXPECT_EQ(minHeight, 2 * 2 + 160 + 7);
    // The asked height of 50 is below 171, so the splitter raises it and both rows end at their
    // minimums.
    splitter.SetWindowPos(nullptr, 0, 0, 300, 50, SWP_NOZORDER | SWP_NOMOVE);
    CRect rect;
    splitter.GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), minHeight);
    EXPECT_EQ(Row(0), 100);
    EXPECT_EQ(Row(1), 60);
}

TEST_F(SplitterTest, APureMoveLandsWhereAsked) {
    splitter.SetWindowPos(nullptr, 0, 0, 300, 50, SWP_NOZORDER | SWP_NOMOVE);  // at its minimum height
    // With SWP_NOSIZE the zero size must be ignored. Correcting it to the minimum must not disturb
    // the position.
    splitter.SetWindowPos(nullptr, 17, 23, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    CRect rect;
    splitter.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while the move was given relative to the
    // frame's client area.
    frame.ScreenToClient(&rect);
    EXPECT_EQ(rect.TopLeft(), CPoint(17, 23));
    EXPECT_EQ(rect.Height(), splitter.GetMinClientHeight());
}

TEST_F(SplitterTest, TheBarCannotBeDraggedPastTheMinimums) {
    CRect pane;
    splitter.GetPane(0, 0)->GetWindowRect(&pane);
    // Three pixels below the upper pane is inside the 7-pixel bar.
    POINT bar = {pane.left + 50, pane.bottom + 3};
    lmtest::MouseMoveTo(bar);
    lmtest::MouseDown();
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return splitter.GetCapture() == &splitter || ::GetCapture() == splitter.m_hWnd; }));
    // Following the mouse would leave the upper row about 5 pixels high; it has to stop at its
    // minimum of 100.
    lmtest::MouseMoveTo({bar.x, pane.top + 5});
    lmtest::PumpAppFor(100);
    lmtest::MouseUp();
    lmtest::PumpAppFor(100);
    EXPECT_GE(Row(0), 100);
    EXPECT_LE(Row(0), 101);
    // The bar has moved, so its place is read again before the second drag.
    splitter.GetPane(0, 0)->GetWindowRect(&pane);
    lmtest::MouseMoveTo({bar.x, pane.bottom + 3});
    lmtest::MouseDown();
    lmtest::PumpAppFor(100);
    // At 290 the lower row would have almost no room, so the drag must stop while 60 pixels
    // remain.
    lmtest::MouseMoveTo({bar.x, pane.top + 290});
    lmtest::PumpAppFor(100);
    lmtest::MouseUp();
    lmtest::PumpAppFor(100);
    EXPECT_GE(Row(1), 60);
    // Rows and bar together always fill the 300 pixels less the two borders: 296.
    EXPECT_EQ(Row(0) + 7 + Row(1), 300 - 4);
}

}  // namespace
