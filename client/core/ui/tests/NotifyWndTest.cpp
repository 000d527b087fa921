// The alert popup as a real window: it slides in at its corner, turns hot
// under the cursor, calls back on a click, and slides out after its delay.
#include "ui/NotifyWnd.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace {

// Keeps the arguments of the latest callback and the number of calls so far, so a test can tell
// one click from none or from several.
struct CLICK {
  HWND window = nullptr;
  WPARAM value1 = 0;
  LPARAM value2 = 0;
  int count = 0;
} g_click;

void RecordClick(HWND window, WPARAM value1, LPARAM value2) {
  // The right side is built before the assignment, so the old count is read in time and survives
  // the overwrite.
  g_click = {window, value1, value2, g_click.count + 1};
}

UI_RECT WorkArea() {
  RECT work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left, work.top, work.right, work.bottom};
}

UI_RECT WindowRect(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Place or Delay written by an earlier test would otherwise stay in the profile and change
    // how the next alert behaves.
    uitest::ClearProfileSection("AlertWnd");
    g_click = {};
    ::SetCursorPos(0, 0);
  }
  void TearDown() override {
    if (::IsWindow(window))
      ::DestroyWindow(window);
  }
  CNotifyWnd* Show(const wchar_t* text) {
    // 0x1234, 7 and 9 are markers that the click test expects back unchanged; the handle is merely
    // compared here.
    CNotifyWnd* alert = CNotifyWnd::Show(text, &RecordClick, reinterpret_cast<HWND>(0x1234), 7, 9);
    // The handle is kept apart from the alert, so TearDown and the tests can ask whether the
    // window still exists without touching the alert object.
    window = alert ? alert->m_hWnd : nullptr;
    return alert;
  }
  bool FullyShown(CNotifyWnd* alert) {
    return uitest::PumpUntil([&] { return alert->VisibleHeight() >= kAlertHeight; });
  }
  HWND window = nullptr;
};

TEST_F(AlertTest, SlidesInAtTheCornerBesideTheTaskBar) {
  // Wine's task bar is hidden or empty: the place is bottom right.
  CNotifyWnd* alert = Show(L"Anna is Online");
  ASSERT_NE(alert, nullptr);
  const ALERT_LAYOUT expected = LayOutAlert(1, WorkArea(), nullptr);
  EXPECT_EQ(alert->Layout().final, expected.final);
  // No messages have been pumped since Show, so the slide is not finished yet, while the bottom
  // edge already sits at its final place.
  EXPECT_LT(alert->VisibleHeight(), kAlertHeight);
  EXPECT_EQ(WindowRect(window).bottom, expected.final.bottom);
  EXPECT_TRUE(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_NE(::GetActiveWindow(), window);

  ASSERT_TRUE(FullyShown(alert));
  EXPECT_EQ(WindowRect(window), expected.final);
  EXPECT_EQ(alert->ContentOffset(), 0);
}

TEST_F(AlertTest, SlidesDownFromTheTopCorner) {
  uitest::WriteProfileInt("AlertWnd", "Place", 4);
  CNotifyWnd* alert = Show(L"top left");
  ASSERT_NE(alert, nullptr);
  const UI_RECT work = WorkArea();
  // One pixel of gap to the work area on both sides, then a window of 160 by 120. The setting has
  // to be written before Show to count for this alert.
  const UI_RECT expected{work.left + 1, work.top + 1, work.left + 161, work.top + 121};
  EXPECT_EQ(WindowRect(window).top, expected.top);
  ASSERT_TRUE(FullyShown(alert));
  EXPECT_EQ(WindowRect(window), expected);
}

TEST_F(AlertTest, TurnsHotUnderTheCursorAndCallsBackOnAClick) {
  CNotifyWnd* alert = Show(L"Message from Bob:\r\nhello");
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(FullyShown(alert));
  EXPECT_FALSE(alert->IsHot());
  const UI_RECT r = alert->Layout().final;
  // The middle of the final rectangle lies well inside the window, and the later move to 0,0 lies
  // outside a bottom right alert.
  ASSERT_TRUE(uitest::MoveCursorTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  EXPECT_TRUE(uitest::PumpUntil([&] { return alert->IsHot() != FALSE; }));
  ASSERT_TRUE(uitest::MoveCursorTo({0, 0}));
  EXPECT_TRUE(uitest::PumpUntil([&] { return alert->IsHot() == FALSE; }));

  ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(g_click.count, 1);
  EXPECT_EQ(g_click.window, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(g_click.value1, 7u);
  EXPECT_EQ(g_click.value2, 9);
  // No messages are pumped after the click, so the window has to be gone by the time SendMessage
  // returns.
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(AlertTest, WithoutDelayItSlidesOutOnceShown) {
  uitest::WriteProfileInt("AlertWnd", "Delay", 0);
  CNotifyWnd* alert = Show(L"gone soon");
  ASSERT_NE(alert, nullptr);
  bool reachedFull = false;
  EXPECT_TRUE(uitest::PumpUntil([&] {
    if (!::IsWindow(window))
      return true;
    // Latches the full height, since the alert has shrunk again by the end. The window is checked
    // first, so the alert is not asked once its window is gone.
    reachedFull = reachedFull || alert->VisibleHeight() >= kAlertHeight;
    return false;
  }));
  EXPECT_TRUE(reachedFull);
  EXPECT_EQ(g_click.count, 0);
}

}  // namespace
