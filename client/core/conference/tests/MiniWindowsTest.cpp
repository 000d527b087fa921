// The mirror and the statistics window under Wine, owned by a recording
// window; the statistics come from a helper that reports the test's numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include <lmtest/NullMediaHelper.h>

#include "SessionTestSupport.h"
#include "conference/ConferenceResource.h"
#include "conference/MiniWindows.h"

namespace {

// An owner that records the commands and move notices it gets.
class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  // Destroyed here, while the override and its vectors still exist; the base destructor would come
  // too late for them.
  ~Owner() override { DestroyWindow(); }
  std::vector<UINT> commands;
  std::vector<HWND> moved;

 protected:
  // Messages are recorded first and then still get their normal handling.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == WM_MINIWND_MOVED) moved.push_back(reinterpret_cast<HWND>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

CSize ClientSize(CWnd* window) {
  CRect client;
  window->GetClientRect(&client);
  return client.Size();
}

std::string Field(CWnd* view, UINT id) {
  CString text;
  view->GetDlgItem(id)->GetWindowText(text);
  return std::string(text);
}

// Parent client coordinates keep the layout checks independent of where the window stands on the
// screen.
CRect ChildRect(CWnd* child) {
  CRect rect;
  child->GetWindowRect(&rect);
  child->GetParent()->ScreenToClient(&rect);
  return rect;
}

TEST(MiniWindows, MirrorIsAHiddenPictureSizedWindowThatReportsItsCloseAndMoves) {
  // Written before Create, because the new window takes its position from the profile.
  AfxGetApp()->WriteProfileInt("Mirror", "PlacementX", 40);
  AfxGetApp()->WriteProfileInt("Mirror", "PlacementY", 50);
  Owner owner;
  auto* mirror = new CMirrorFrame;
  ASSERT_TRUE(mirror->Create(&owner));
  EXPECT_FALSE(mirror->IsWindowVisible());
  EXPECT_EQ(mirror->GetOwner(), &owner);
  EXPECT_EQ(ClientSize(mirror), CSize(160, 120));
  CString title;
  mirror->GetWindowText(title);
  EXPECT_STREQ(title, "Mirror");
  EXPECT_TRUE(mirror->GetExStyle() & WS_EX_TOOLWINDOW);
  CRect rect;
  mirror->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(40, 50));

  // Drops any notices from creation, so that what follows can only come from the move below.
  owner.moved.clear();
  mirror->SetWindowPos(nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Stops the test before back() would read an empty vector. More than one notice is accepted.
  ASSERT_FALSE(owner.moved.empty());
  EXPECT_EQ(owner.moved.back(), mirror->m_hWnd);

  mirror->ShowWindow(SW_SHOW);
  // Closing hides the window and sends its command to the owner, but the window lives on until
  // DestroyWindow.
  mirror->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(mirror->IsWindowVisible());
  EXPECT_EQ(owner.commands, std::vector<UINT>{kMirrorCommand});
  mirror->DestroyWindow();
  // The placement is remembered.
  EXPECT_EQ(AfxGetApp()->GetProfileInt("Mirror", "PlacementX", 0), 70u);
}

TEST(MiniWindows, StatisticsWindowShowsTheStreamsNumbers) {
  Owner owner;
  auto* window = new CStatisticsFrame;
  ASSERT_TRUE(window->Create(&owner));
  CStatisticsView* view = window->GetView();
  ASSERT_NE(view, nullptr);
  const CSize form = view->GetFormSize();
  // The client area fits the form but is at least 160 by 120, so a form 140 wide would still get
  // 160.
  EXPECT_EQ(ClientSize(window), CSize(std::max<LONG>(form.cx, 160), std::max<LONG>(form.cy, 120)));
  EXPECT_EQ(ClientSize(view), ClientSize(window));
  // Before the first notification the fields already show formatted zeros.
  EXPECT_EQ(Field(view, IDC_STAT_IN_VIDEO_FPS), "0 fps");
  EXPECT_EQ(Field(view, IDC_STAT_OUT_AUDIO_RATE), "0.0 Kbps");
  EXPECT_EQ(Field(view, IDC_STAT_IN_VIDEO_BYTES), "0.0 Kb");

  lmtest::CNullMediaHelper helper;
  // The last three numbers are the frame rate, the rate and the bytes: 14.9 becomes "14 fps",
  // 32.26 "32.3 Kbps" and 2048 "2.0 Kb". The streams differ in rate and bytes, so a field filled
  // from the wrong one fails.
  helper.statistics[STREAM_VIDEO_RECEIVE] = {1000, 14.9f, 32.26f, 2048};
  helper.statistics[STREAM_AUDIO_RECEIVE] = {1000, 10.0f, 7.0f, 1536};
  helper.statistics[STREAM_VIDEO_SEND] = {1000, 15.0f, 40.0f, 10240};
  helper.statistics[STREAM_AUDIO_SEND] = {1000, 10.0f, 14.0f, 512};
  // SendMessage returns only after the window has handled the message, so a helper on the stack is
  // enough.
  EXPECT_EQ(window->SendMessage(CORE_NOTIFY_STATISTICS, reinterpret_cast<WPARAM>(&helper)), 1);
  const struct {
    UINT id;
    const char* text;
  } fields[] = {
      {IDC_STAT_IN_VIDEO_FPS, "14 fps"},       {IDC_STAT_IN_VIDEO_RATE, "32.3 Kbps"},
      {IDC_STAT_IN_AUDIO_RATE, "5.0 Kbps"},    {IDC_STAT_IN_AUDIO_BYTES, "1.5 Kb"},
      {IDC_STAT_IN_VIDEO_BYTES, "2.0 Kb"},     {IDC_STAT_OUT_VIDEO_RATE, "40.0 Kbps"},
      {IDC_STAT_OUT_AUDIO_RATE, "10.0 Kbps"},  {IDC_STAT_OUT_AUDIO_BYTES, "0.5 Kb"},
      {IDC_STAT_OUT_VIDEO_BYTES, "10.0 Kb"},
  };
  for (const auto& f : fields) EXPECT_EQ(Field(view, f.id), f.text) << f.id;
  // Without a helper nothing changes.
  EXPECT_EQ(window->SendMessage(CORE_NOTIFY_STATISTICS, 0), 1);
  EXPECT_EQ(Field(view, IDC_STAT_IN_VIDEO_FPS), "14 fps");

  // A wider window widens the group boxes and the fields with it.
  const CRect group = ChildRect(view->GetDlgItem(IDC_STAT_IN_GROUP));
  // The positions are taken before the resize; afterwards left edges must be unchanged and right
  // margins kept.
  const CRect field = ChildRect(view->GetDlgItem(IDC_STAT_OUT_VIDEO_BYTES));
  const CRect outGroup = ChildRect(view->GetDlgItem(IDC_STAT_OUT_GROUP));
  CRect rect;
  window->GetWindowRect(&rect);
  // SetWindowPos takes the outer size, so the 50 pixels are added to the window's rectangle, not
  // to its client area. SWP_NOMOVE makes the two zeros count for nothing.
  window->SetWindowPos(nullptr, 0, 0, rect.Width() + 50, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  const CRect wideGroup = ChildRect(view->GetDlgItem(IDC_STAT_IN_GROUP));
  const CRect wideField = ChildRect(view->GetDlgItem(IDC_STAT_OUT_VIDEO_BYTES));
  const CRect wideOutGroup = ChildRect(view->GetDlgItem(IDC_STAT_OUT_GROUP));
  EXPECT_EQ(wideGroup.left, group.left);
  // The group box keeps equal margins on both sides, so it takes up the whole extra width.
  EXPECT_EQ(ClientSize(view).cx - wideGroup.right, wideGroup.left);
  EXPECT_EQ(wideField.left, field.left);
  // The field's left edge stays and its distance to the group's right edge stays, so the field
  // itself must grow.
  EXPECT_EQ(wideOutGroup.right - wideField.right, outGroup.right - field.right);
  EXPECT_GT(wideField.Width(), field.Width());

  window->ShowWindow(SW_SHOW);
  window->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(owner.commands, std::vector<UINT>{kStatisticsCommand});
  window->DestroyWindow();
}

}  // namespace
