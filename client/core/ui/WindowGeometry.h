// The arithmetic of the client's window placement: a saved placement applied
// to a new window, the header bar's height, the mini windows that follow the
// main window, and where an alert popup appears. Portable, so the rules are
// tested without windows.
#pragma once

#include <cstdint>

struct UI_RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const UI_RECT&) const = default;
};

struct UI_POINT {
  int x = 0;
  int y = 0;
  bool operator==(const UI_POINT&) const = default;
};

// A placement value that was never written.
constexpr int kPlacementNotSet = INT32_MIN;  // 0x80000000 as stored
// "PlacementSC" of a window closed maximised.
constexpr int kPlacementMaximized = 3;

// "PlacementX", "PlacementY", "PlacementCX", "PlacementCY", "PlacementSC".
struct SAVED_PLACEMENT {
  int x = kPlacementNotSet;
  int y = kPlacementNotSet;
  int cx = kPlacementNotSet;
  int cy = kPlacementNotSet;
  int showCommand = 1;
};

// Where and how large a window is created.
struct CREATE_BOX {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  bool maximized = false;
  bool operator==(const CREATE_BOX&) const = default;
};

// The saved values that are set replace the create values: the position is
// pulled into the work area so that at least the minimum tracking size stays
// inside, and the size grows to the minimum tracking size.
CREATE_BOX ApplySavedPlacement(const SAVED_PLACEMENT& saved, CREATE_BOX box, const UI_RECT& workArea,
                               int minTrackWidth, int minTrackHeight);

// Height of the header bar for a normal font of fontHeight pixels.
int HeaderBarHeight(int fontHeight);

// The top-left corner of a mini window that keeps its offset from the main
// window's corner, kept inside the work area.
UI_POINT FollowMainWindow(const UI_POINT& mainTopLeft, const UI_POINT& offset, int miniWidth, int miniHeight,
                          const UI_RECT& workArea);

// Where the mini windows start that have no saved placement: to the right of
// the main window, the mirror level with its top and the statistics window
// under the mirror, each kept inside the work area like a following window.
struct MINI_WINDOW_STARTS {
  UI_POINT mirror;
  UI_POINT statistics;
};
MINI_WINDOW_STARTS PlaceMiniWindowsBeside(const UI_RECT& main, int mirrorWidth, int mirrorHeight,
                                          int statisticsWidth, int statisticsHeight, const UI_RECT& workArea);

// An alert popup: its final rectangle, the edge it slides from and its first,
// 4-pixel-high rectangle.
struct ALERT_LAYOUT {
  int place = 1;  // 1 bottom right, 2 top right, 3 bottom left, 4 top left
  UI_RECT final;
  bool fromBottom = true;
  UI_RECT first;
  int firstOffset = 0;  // content offset of the first rectangle
  int step = 4;         // change of the content offset per slide-in step
};

constexpr int kAlertWidth = 160;
constexpr int kAlertHeight = 120;
constexpr int kAlertSlideStep = 4;

// The place of "AlertWnd"\"Place": 0 chooses by the task bar (null when there
// is none), 1 to 4 are corners, any other value is bottom right.
int ChooseAlertPlace(int placeSetting, const UI_RECT& workArea, const UI_RECT* taskBar);
ALERT_LAYOUT LayOutAlert(int placeSetting, const UI_RECT& workArea, const UI_RECT* taskBar);
