/*
 * Checks the pure geometry behind the client's windows with tables of inputs and expected
 * rectangles, without creating a window. The cases share one screen of 1024 by 768, and most
 * expected values are written as a screen edge minus a window size, which shows the limit that
 * applied. The functions take the work area as an argument, so a task bar is imitated by shrinking
 * that rectangle.
 */
#include "ui/WindowGeometry.h"

#include <gtest/gtest.h>

namespace {

constexpr UI_RECT kScreen{0, 0, 1024, 768};
constexpr int kMinW = 112;
constexpr int kMinH = 27;
constexpr int kDefault = static_cast<int>(0x80000000);  // CW_USEDEFAULT

// The last argument is the show command: 1 is normal, 2 minimised and 3 maximised.
SAVED_PLACEMENT Saved(int x, int y, int cx, int cy, int sc = 1) { return {x, y, cx, cy, sc}; }

// The position is limited so that a window of the minimum size still fits, not the whole saved
// window. A saved x of 2000 becomes 1024 - 112 = 912, although a width of 300 then reaches past
// the right edge.
TEST(SavedPlacement, IsPulledIntoTheWorkArea) {
  const CREATE_BOX defaults{kDefault, kDefault, kDefault, kDefault, false};
  const int unset = kPlacementNotSet;
  struct Case {
    const char* what;
    SAVED_PLACEMENT saved;
    UI_RECT workArea;
    CREATE_BOX expected;
  } cases[] = {
      {"nothing saved", Saved(unset, unset, unset, unset), kScreen, defaults},
      {"inside", Saved(100, 50, 300, 200), kScreen, {100, 50, 300, 200, false}},
      {"beyond the right edge", Saved(2000, 50, 300, 200), kScreen, {1024 - kMinW, 50, 300, 200, false}},
      {"beyond the bottom edge", Saved(10, 900, 300, 200), kScreen, {10, 768 - kMinH, 300, 200, false}},
      {"left of the work area", Saved(-500, -20, 300, 200), kScreen, {0, 0, 300, 200, false}},
      {"below the task bar at the top", Saved(10, 5, 300, 200), {0, 30, 1024, 768}, {10, 30, 300, 200, false}},
      {"too small", Saved(10, 10, 20, 5), kScreen, {10, 10, kMinW, kMinH, false}},
      {"only a position", Saved(10, 20, unset, unset), kScreen, {10, 20, kDefault, kDefault, false}},
      {"maximised", Saved(10, 20, 300, 200, 3), kScreen, {10, 20, 300, 200, true}},
      {"minimised is shown normally", Saved(10, 20, 300, 200, 2), kScreen, {10, 20, 300, 200, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplySavedPlacement(c.saved, defaults, c.workArea, kMinW, kMinH), c.expected) << c.what;
}

// The expected heights fit twice the font height plus 27, with a floor of 62: a font of 17 gives
// 61 and is raised to 62, 18 gives 63 and 20 gives 67.
TEST(HeaderBar, HeightFollowsTheFont) {
  const struct {
    int font;
    int height;
  } cases[] = {{13, 62}, {17, 62}, {18, 63}, {20, 67}, {0, 62}};
  for (const auto& c : cases)
    EXPECT_EQ(HeaderBarHeight(c.font), c.height) << c.font;
}

// The place is the main window's corner plus the offset, then limited on each axis by the mini
// window's size of 180 by 140. In the second case 900 + 250 = 1150 is pushed back to 844; in the
// third 10 - 40 becomes 0 and 750 becomes 628.
TEST(MiniWindow, KeepsItsOffsetInsideTheWorkArea) {
  const struct {
    UI_POINT main;
    UI_POINT offset;
    UI_POINT expected;
  } cases[] = {
      {{100, 100}, {250, 20}, {350, 120}},
      {{900, 100}, {250, 20}, {1024 - 180, 120}},   // pushed back from the right
      {{10, 700}, {-40, 50}, {0, 768 - 140}},        // left edge and bottom
      {{100, -300}, {0, 10}, {100, 0}},              // above the top
  };
  for (const auto& c : cases)
    EXPECT_EQ(FollowMainWindow(c.main, c.offset, 180, 140, kScreen), c.expected);
}

// The mirror starts at the main window's right and top edges, the statistics window 140 lower, and
// each is limited by its own size. The last case shows that the lower one is measured from the
// corrected mirror: the top of -50 becomes 0, and the statistics start at 140, not at 90.
TEST(MiniWindow, StartsBesideTheMainWindowInsideTheWorkArea) {
  const struct {
    const char* what;
    UI_RECT main;
    UI_POINT mirror;
    UI_POINT statistics;
  } cases[] = {
      {"room to the right", {0, 0, 130, 293}, {130, 0}, {130, 140}},
      {"at the right edge", {900, 100, 1030, 393}, {1024 - 180, 100}, {1024 - 200, 240}},
      {"at the bottom", {10, 700, 140, 993}, {140, 768 - 140}, {140, 768 - 250}},
      {"above and left of the work area", {-300, -50, -170, 243}, {0, 0}, {0, 140}},
  };
  for (const auto& c : cases) {
    const MINI_WINDOW_STARTS starts = PlaceMiniWindowsBeside(c.main, 180, 140, 200, 250, kScreen);
    EXPECT_EQ(starts.mirror, c.mirror) << c.what;
    EXPECT_EQ(starts.statistics, c.statistics) << c.what;
  }
}

// Setting 0 follows the bar, and a bar at the right or bottom gives the same corner as no bar. The
// fixed corner 4 wins over a bar that is present, while values out of range fall back to 1.
TEST(Alert, PlaceFollowsTheTaskBar) {
  const UI_RECT bottomBar{0, 738, 1024, 768};
  const UI_RECT topBar{0, 0, 1024, 30};
  const UI_RECT leftBar{0, 0, 60, 768};
  const UI_RECT rightBar{964, 0, 1024, 768};
  const struct {
    const char* what;
    int setting;
    UI_RECT workArea;
    const UI_RECT* bar;
    int place;
  } cases[] = {
      {"no task bar", 0, kScreen, nullptr, 1},
      {"bar at the bottom", 0, {0, 0, 1024, 738}, &bottomBar, 1},
      {"bar at the top", 0, {0, 30, 1024, 768}, &topBar, 2},
      {"bar at the left", 0, {60, 0, 1024, 768}, &leftBar, 3},
      {"bar at the right", 0, {0, 0, 964, 768}, &rightBar, 1},
      {"fixed corner", 4, kScreen, &bottomBar, 4},
      {"unknown setting", 7, kScreen, nullptr, 1},
      {"negative setting", -1, kScreen, nullptr, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseAlertPlace(c.setting, c.workArea, c.bar), c.place) << c.what;
}

// The places are 1 bottom right, 2 top right, 3 bottom left and 4 top left, each one pixel from
// the work area. The first strip is 4 pixels high: from the bottom it spans 763 to 767 with an
// offset of 120 - 4 = 116, from the top it starts at offset 0.
TEST(Alert, CornersAndFirstStep) {
  const struct {
    int place;
    UI_RECT final;
    bool fromBottom;
    UI_RECT first;
    int firstOffset;
    int step;
  } cases[] = {
      {1, {863, 647, 1023, 767}, true, {863, 763, 1023, 767}, 116, 4},
      {2, {863, 1, 1023, 121}, false, {863, 1, 1023, 5}, 0, 0},
      {3, {1, 647, 161, 767}, true, {1, 763, 161, 767}, 116, 4},
      {4, {1, 1, 161, 121}, false, {1, 1, 161, 5}, 0, 0},
  };
  for (const auto& c : cases) {
    const ALERT_LAYOUT layout = LayOutAlert(c.place, kScreen, nullptr);
    EXPECT_EQ(layout.final, c.final) << c.place;
    EXPECT_EQ(layout.fromBottom, c.fromBottom) << c.place;
    EXPECT_EQ(layout.first, c.first) << c.place;
    EXPECT_EQ(layout.firstOffset, c.firstOffset) << c.place;
    EXPECT_EQ(layout.step, c.step) << c.place;
  }
}

}  // namespace
