/*
 * Turns desktop coordinates into window positions and sizes with integer arithmetic alone: nothing
 * is kept between calls, and each result depends only on the arguments. PlaceMiniWindowsBeside
 * runs both windows through the clamp of FollowMainWindow and starts the statistics window from
 * the mirror's clamped position. LayOutAlert lets ChooseAlertPlace settle the corner, then derives
 * the final rectangle and the strip the slide starts with.
 */
#include "ui/WindowGeometry.h"

#include <algorithm>

CREATE_BOX ApplySavedPlacement(const SAVED_PLACEMENT& saved, CREATE_BOX box, const UI_RECT& workArea,
                               int minTrackWidth, int minTrackHeight) {
  // Each value is tested by itself, so a partly written placement overrides only what it holds.
  // The right-hand limit is applied last and wins if the work area is narrower than minTrackWidth.
  // In a work area from 0 to 1024 with a minimum of 112, a saved x of 4000 becomes 912.
  if (saved.x != kPlacementNotSet)
    box.x = std::min(std::max(saved.x, workArea.left), workArea.right - minTrackWidth);
  if (saved.y != kPlacementNotSet)
    box.y = std::min(std::max(saved.y, workArea.top), workArea.bottom - minTrackHeight);
  if (saved.cx != kPlacementNotSet)
    box.cx = std::max(saved.cx, minTrackWidth);
  if (saved.cy != kPlacementNotSet)
    box.cy = std::max(saved.cy, minTrackHeight);
  if (saved.showCommand == kPlacementMaximized)
    box.maximized = true;
  return box;
}

// The floor of 60 holds up to font height 17: 13 gives 60 + 2 = 62, 20 gives 65 + 2 = 67.
int HeaderBarHeight(int fontHeight) { return std::max(2 * fontHeight + 25, 60) + 2; }

UI_POINT FollowMainWindow(const UI_POINT& mainTopLeft, const UI_POINT& offset, int miniWidth, int miniHeight,
                          const UI_RECT& workArea) {
  UI_POINT at;
  at.x = std::min(std::max(workArea.left, mainTopLeft.x + offset.x), workArea.right - miniWidth);
  at.y = std::min(std::max(workArea.top, mainTopLeft.y + offset.y), workArea.bottom - miniHeight);
  return at;
}

MINI_WINDOW_STARTS PlaceMiniWindowsBeside(const UI_RECT& main, int mirrorWidth, int mirrorHeight,
                                          int statisticsWidth, int statisticsHeight, const UI_RECT& workArea) {
  MINI_WINDOW_STARTS starts;
  starts.mirror = FollowMainWindow({main.right, main.top}, {}, mirrorWidth, mirrorHeight, workArea);
  starts.statistics = FollowMainWindow({main.right, starts.mirror.y + mirrorHeight}, {}, statisticsWidth,
                                       statisticsHeight, workArea);
  return starts;
}

int ChooseAlertPlace(int placeSetting, const UI_RECT& workArea, const UI_RECT* taskBar) {
  if (placeSetting != 0)
    return placeSetting >= 1 && placeSetting <= 4 ? placeSetting : 1;
  if (!taskBar)
    return 1;
  // Compared as doubled coordinates, so that odd sizes need no rounding.
  int place = taskBar->right * 2 < workArea.left + workArea.right ? 3 : 1;
  // A task bar down the left side ends with 3, one along the top with 1 + 1 = 2.
  if (taskBar->bottom * 2 < workArea.top + workArea.bottom)
    ++place;
  return place;
}

ALERT_LAYOUT LayOutAlert(int placeSetting, const UI_RECT& workArea, const UI_RECT* taskBar) {
  ALERT_LAYOUT layout;
  layout.place = ChooseAlertPlace(placeSetting, workArea, taskBar);
  const bool left = layout.place == 3 || layout.place == 4;
  const bool top = layout.place == 2 || layout.place == 4;
  UI_RECT& r = layout.final;
  r.left = left ? workArea.left + 1 : workArea.right - 1 - kAlertWidth;
  r.right = r.left + kAlertWidth;
  r.top = top ? workArea.top + 1 : workArea.bottom - 1 - kAlertHeight;
  r.bottom = r.top + kAlertHeight;
  layout.fromBottom = !top;
  layout.step = layout.fromBottom ? kAlertSlideStep : 0;
  layout.first = r;
  if (layout.fromBottom) {
    layout.first.top = r.bottom - kAlertSlideStep;
    // The 116 rows still hidden and the 4 visible ones add up to kAlertHeight.
    layout.firstOffset = kAlertHeight - kAlertSlideStep;
  } else {
    layout.first.bottom = r.top + kAlertSlideStep;
    layout.firstOffset = 0;
  }
  return layout;
}
