/*
 * Pure calculations for the controls: each function works from its arguments alone and keeps no
 * state between calls. Most return a value, while the splitter, thumb and window-size functions
 * write through references or into the caller's records. The slider functions share one geometry,
 * a margin of 11 pixels at both ends of the track, so a change to it must be made in all three.
 * Colour changes go through a common per-channel helper, and the menu functions try their places
 * in a fixed order and take the first that fits.
 */
#include "Geometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace mfc::logic {

// Right and Down run through the grid, then the custom cell, then the default cell, and back to 0;
// Left and Up go the other way, and a text cell that does not exist is skipped. With 10 cells in 4
// columns and both text cells, Down from 5 gives 9, and Down from 7 would give 11, so it goes to
// the custom cell. A vertical move off the grid does not wrap within its column.
int PickerKeyMove(const PickerGrid& grid, int current, PickerKey key) {
    const int last = grid.count - 1;
    const int pastEnd = grid.hasCustom ? kCustomCell : grid.hasDefault ? kDefaultCell : 0;
    const int beforeStart = grid.hasDefault ? kDefaultCell : grid.hasCustom ? kCustomCell : last;
    const bool inGrid = current >= 0 && current < grid.count;
    switch (key) {
    case PickerKey::Right:
    case PickerKey::Down:
        if (current == kDefaultCell)
            return 0;
        if (current == kCustomCell)
            return grid.hasDefault ? kDefaultCell : 0;
        if (inGrid) {
            const int next = current + (key == PickerKey::Right ? 1 : grid.columns);
            return next < grid.count ? next : pastEnd;
        }
        // With nothing highlighted, the move starts from the cell beyond the grid's end, or for
        // Left and Up from the one before its start.
        return pastEnd;
    case PickerKey::Up:
    case PickerKey::Left:
        if (current == kDefaultCell)
            return grid.hasCustom ? kCustomCell : last;
        if (current == kCustomCell)
            return last;
        if (inGrid) {
            const int previous = current - (key == PickerKey::Left ? 1 : grid.columns);
            return previous >= 0 ? previous : beforeStart;
        }
        return beforeStart;
    }
    return current;
}

namespace {
int OrbitRadius(int d) {
    static constexpr int kRadius[11] = {14, 14, 14, 14, 13, 13, 12, 12, 11, 11, 10};
    return kRadius[std::min(std::abs(d), 10)];
}
}  // namespace

OrbitOffset OrbitEntry(int i) {
    // The remainder of a negative number is negative in C++, so 80 is added and the remainder
    // taken again: -1 becomes 79.
    i = ((i % 80) + 80) % 80;
    int dx = 0;
    int dy = 0;
    // Four runs of 20 positions follow the lower, right, upper and left side in turn. One
    // coordinate steps by 1 and the other comes from the radius table; position 10 gives (0, 14),
    // straight below the centre. Neighbouring runs meet at the corners, as 20 gives (10, 10).
    if (i < 20) {
        dx = i - 10;
        dy = OrbitRadius(i - 10);
    } else if (i < 40) {
        dx = OrbitRadius(30 - i);
        dy = 30 - i;
    } else if (i < 60) {
        dx = 50 - i;
        dy = -OrbitRadius(50 - i);
    } else {
        dx = -OrbitRadius(i - 70);
        dy = i - 70;
    }
    return {static_cast<std::int8_t>(dx), static_cast<std::int8_t>(dy)};
}

int NextOrbitPosition(int position, bool direction) {
    // Adding 79 steps back by one without a negative remainder: 0 becomes 79.
    return direction ? (position + 79) % 80 : (position + 1) % 80;
}

// Gives the thumb's centre, held 11 pixels inside both edges. For edges 0 and 122, range 0 to 100
// and position 25, a quarter of the 100 free pixels plus 11 gives 36. An empty range is caught
// first because it would divide by zero.
int SliderPosToX(int left, int right, long min, long max, long pos) {
    if (right - left <= 22 || pos < min || min == max)
        return left + 11;
    if (pos > max)
        return right - 11;
    const double share = static_cast<double>(pos - min) / static_cast<double>(max - min);
    return left + 11 + static_cast<int>(share * (right - left - 22));
}

// Reverses SliderPosToX, but both cut off fractions, so a round trip can land lower: over edges 0
// and 122 with range 0 to 3, position 1 gives x 44, which comes back as 0.
long SliderXToPos(int left, int right, long min, long max, int x) {
    if (right - left <= 22 || x < left + 11)
        return min;
    if (x > right - 11)
        return max;
    const double share = static_cast<double>(x - left - 11) / static_cast<double>(right - left - 22);
    return min + static_cast<long>(share * static_cast<double>(max - min));
}

void SliderThumb(int left, int right, long min, long max, long pos, int& thumbLeft, int& thumbRight) {
    if (right - left <= 21) {
        thumbLeft = thumbRight = left;
        return;
    }
    const int centre = SliderPosToX(left, right, min, max, pos);
    thumbLeft = centre - 11;
    thumbRight = std::min(centre + 11, right);
}

// Works in one pass from the first pane to the last, with remaining as the space not yet handed
// out. Size 100, gap 6, minimums 20 and 30 and a first ideal of 80 leave 14 for the second pane;
// it borrows 16 from the first, giving 64 and 30.
void DistributePaneSizes(int size, PaneRecord* info, int count, int gap, int twiceBorderW, int twiceBorderH) {
    if (count <= 0)
        return;
    size = std::max(size, 0);
    for (int i = 0; i < count - 1; ++i) {
        if (info[i].idealSize < info[i].minSize)
            info[i].idealSize = info[i].minSize;
        info[i].curSize = info[i].idealSize;
    }
    // The last pane asks for more than there can be, so it is cut down to whatever remains.
    info[count - 1].curSize = INT_MAX;

    int remaining = size;
    for (int i = 0; i < count; ++i) {
        // The first pane has no earlier pane to borrow from, so when it gets less than its minimum
        // the final loop raises it.
        if (remaining == 0 || (remaining < info[i].minSize && i != 0)) {
            info[i].curSize = remaining;
            int missing = info[i].minSize - remaining;
            for (int j = count - 1; j >= 0 && missing > 0; --j) {
                if (j == i || info[j].curSize <= info[j].minSize)
                    continue;
                const int excess = info[j].curSize - info[j].minSize;
                if (excess >= missing) {
                    info[j].curSize -= missing;
                    // The ideal size shrinks with the current one, so the next call starts from
                    // the reduced size.
                    info[j].idealSize -= missing;
                    info[i].curSize += missing;
                    missing = 0;
                } else {
                    info[j].curSize = info[j].minSize;
                    info[j].idealSize -= excess;
                    info[i].curSize += excess;
                    missing -= excess;
                }
            }
            remaining = 0;
        } else if (info[i].curSize != 0) {
            if (remaining < info[i].curSize) {
                info[i].curSize = remaining;
                remaining = 0;
            } else {
                remaining -= info[i].curSize;
            }
        }
        if (i < count - 1) {
            if (remaining > gap) {
                remaining -= gap;
            } else {
                info[i].curSize += remaining;
                if (info[i].curSize > gap - twiceBorderW)
                    info[i].curSize = info[i].curSize - gap + twiceBorderH;
                remaining = 0;
            }
        }
    }
    // The minimum wins over the available size, so the total may exceed size when there is too
    // little room.
    for (int i = 0; i < count; ++i)
        info[i].curSize = std::max(info[i].curSize, info[i].minSize);
}

void SplitBarLimits(const PaneRecord* info, int count, int index, int border, int bar, bool rows, int far,
                    int& lower, int& upper) {
    const int half = rows ? bar / 2 - 2 : 0;
    int before = info[0].minSize;
    if (index > 0) {
        // A pane already at its minimum cannot give way, so the panes before it count at their
        // current sizes; otherwise they count at their minimums. With bar 6, minimums 20 and 30
        // and a first pane now at 50, index 1 gives 86 when its pane is 30 wide and 56 when it is
        // wider.
        const bool atMinimum = info[index].curSize == info[index].minSize;
        before = 0;
        for (int k = 0; k < index; ++k)
            before += (atMinimum ? info[k].curSize : info[k].minSize) + bar;
        before += atMinimum ? info[index].curSize : info[index].minSize;
    }
    lower = border + before + half;
    int after = 0;
    for (int k = index + 2; k < count; ++k)
        after += info[k].minSize + bar;
    upper = far - after - (index + 1 < count ? info[index + 1].minSize : 0) - 2 * (bar / 2);
}

void LimitWindowRequest(PosRequest& r, int currentX, int currentY, int minWidth, int minHeight) {
    if (r.noSize)
        return;
    // When the left edge moved right, the right edge must stay put. For a window at 100 and a
    // request of x 350, width 50 and minimum 120, the right edge is 400 and x becomes 280. x is
    // corrected before cx, since it needs the requested width.
    if (r.cx < minWidth) {
        if (!r.noMove && r.x > currentX)
            r.x = r.x + r.cx - minWidth;
        r.cx = minWidth;
    }
    if (r.cy < minHeight) {
        if (!r.noMove && r.y > currentY)
            r.y = r.y + r.cy - minHeight;
        r.cy = minHeight;
    }
}

namespace {
// Handles the three low bytes and leaves the top byte 0. The result of change must stay within 0
// to 255 or it would spill into the next channel.
std::uint32_t PerChannel(std::uint32_t colour, int (*change)(int)) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= static_cast<std::uint32_t>(change(static_cast<int>((colour >> shift) & 0xFF))) << shift;
    return result;
}
}  // namespace

std::uint32_t LightenColour(std::uint32_t colour) {
    // A channel that would overflow stays as it is: 204 becomes 255, but 205 remains 205.
    return PerChannel(colour, [](int c) { return c + 51 < 256 ? c + 51 : c; });
}

std::uint32_t DarkenColour(std::uint32_t colour) {
    return PerChannel(colour, [](int c) { return c >= 51 ? c - 51 : c; });
}

std::uint32_t MiddleColour(std::uint32_t shadow, std::uint32_t darkShadow) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>((shadow >> shift) & 0xFF);
        const int d = static_cast<int>((darkShadow >> shift) & 0xFF);
        // The shift rounds down, also for a negative difference: 128 and 63 differ by -65, which
        // halves to -33 and gives 95.
        result |= static_cast<std::uint32_t>(s + ((d - s) >> 1)) << shift;
    }
    return result;
}

int ProgressLength(int lower, int upper, int pos, int extent) {
    if (upper == lower || extent <= 0)
        return 0;
    const int lo = std::min(lower, upper);
    const int hi = std::max(lower, upper);
    pos = std::clamp(pos, lo, hi);
    // Measured from lower, so a reversed range works: lower 100, upper 0 and position 25 give
    // 0.75, or 150 of 200 pixels.
    const double share = static_cast<double>(pos - lower) / static_cast<double>(upper - lower);
    return static_cast<int>(share * extent);
}

std::string GroupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string result;
    const int count = static_cast<int>(digits.size());
    for (int i = 0; i < count; ++i) {
        // Counts the digits still to come, so 1234567 gets its commas before the 2 and the 5. The
        // test on i keeps a comma from leading 123456.
        if (i > 0 && (count - i) % 3 == 0)
            result += ',';
        result += digits[static_cast<size_t>(i)];
    }
    return result;
}

Point PlaceTopLevelMenu(Point p, int w, int h, const Rect& screen) {
    const bool rightFits = p.x + w <= screen.right;
    const bool belowFits = p.y + h <= screen.bottom;
    if (rightFits && belowFits)
        return p;
    const bool leftFits = p.x - w >= screen.left;
    if (leftFits && belowFits)
        return {p.x - w, p.y};
    // Without room above, or on either side, the menu opens at p even if it runs off the screen.
    if (p.y - h < screen.top || (!rightFits && !leftFits))
        return p;
    return {rightFits ? p.x : p.x - w, p.y - h};
}

std::optional<Point> PlaceSubMenu(const Rect& row, int w, int h, const Rect& screen) {
    const bool rightFits = row.right + w <= screen.right;
    const bool leftFits = row.left - w >= screen.left;
    if (rightFits && row.top + h <= screen.bottom)
        return Point{row.right, row.top};
    // Opening upwards lines the menu's bottom up with the row's bottom, and both right-hand places
    // are tried before the left.
    if (rightFits && row.bottom - h >= screen.top)
        return Point{row.right, row.bottom - h};
    if (leftFits && row.top + h <= screen.bottom)
        return Point{row.left - w, row.top};
    if (leftFits && row.bottom - h >= screen.top)
        return Point{row.left - w, row.bottom - h};
    return std::nullopt;
}

}  // namespace mfc::logic
