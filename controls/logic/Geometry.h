#pragma once
// Geometry and small tables of the controls, free of any window system:
// picker cells and key moves, the animated static's orbit, slider
// positions, splitter pane sizes and limits, progress-bar colours and
// length, menu placement and grouped file sizes.

#include <cstdint>
#include <optional>
#include <string>

namespace mfc::logic {

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// Picker cells: 0 .. count-1 the grid, -1 none, -2 the custom text cell,
// -3 the default text cell (each only when its text exists).
constexpr int kNoCell = -1;
constexpr int kCustomCell = -2;
constexpr int kDefaultCell = -3;

struct PickerGrid {
    int count;
    int columns;
    bool hasDefault;
    bool hasCustom;
};

enum class PickerKey { Left, Right, Up, Down };

// The cell an arrow key moves the highlight to from cell current.
int PickerKeyMove(const PickerGrid& grid, int current, PickerKey key);

// The animated static's orbit: offset of the first small icon's centre from
// the large icon's centre for positions 0 to 79 (y downwards).
struct OrbitOffset {
    std::int8_t dx, dy;
};
OrbitOffset OrbitEntry(int position);
// The next orbit position: down with the direction flag on, else up.
int NextOrbitPosition(int position, bool direction);

// Slider geometry over the inside rectangle's left and right edges.
int SliderPosToX(int left, int right, long min, long max, long pos);
long SliderXToPos(int left, int right, long min, long max, int x);
// The thumb's left and right edges (empty: right <= left).
void SliderThumb(int left, int right, long min, long max, long pos, int& thumbLeft, int& thumbRight);

// One row or column of a splitter.
struct PaneRecord {
    int minSize;
    int idealSize;
    int curSize;
};

// The current sizes of count records sharing size, gap pixels between
// neighbours, every pane kept at least at its minimum (taking from the
// panes after it and then before it). twiceBorderW and twiceBorderH are
// twice the system's border width and height.
void DistributePaneSizes(int size, PaneRecord* records, int count, int gap, int twiceBorderW, int twiceBorderH);

// Where a bar between record index and index + 1 may be dragged: the
// limits of its top (left) edge. border is the splitter border (0 for
// columns), bar the split bar's size, far the client bottom (right) minus
// the border.
void SplitBarLimits(const PaneRecord* records, int count, int index, int border, int bar, bool rows, int far,
                    int& lower, int& upper);

// A size-and-move request (WINDOWPOS) kept at a minimum size; the current
// left/top edge is where the window is now.
struct PosRequest {
    int x, y, cx, cy;
    bool noMove, noSize;
};
void LimitWindowRequest(PosRequest& request, int currentX, int currentY, int minWidth, int minHeight);

// Progress-bar colours derived from the bar colour (0x00BBGGRR).
std::uint32_t LightenColour(std::uint32_t colour);
std::uint32_t DarkenColour(std::uint32_t colour);
std::uint32_t MiddleColour(std::uint32_t shadow, std::uint32_t darkShadow);
// Length in pixels of the bar for pos in [lower, upper] over extent pixels:
// a position outside the range is clamped; an empty range gives 0.
int ProgressLength(int lower, int upper, int pos, int extent);

// A byte count with "," before every group of three digits.
std::string GroupedNumber(std::uint64_t value);

// Where a popup menu of size (w, h) opens at point p inside screen; edges
// may touch the screen's edges.
Point PlaceTopLevelMenu(Point p, int w, int h, const Rect& screen);
// Where a sub-menu opens beside its parent's item row (widened leftwards
// over the parent's strip); nothing when it fits in none of its places.
std::optional<Point> PlaceSubMenu(const Rect& row, int w, int h, const Rect& screen);

}  // namespace mfc::logic
