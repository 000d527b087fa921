// Geometry of the controls, with expected values worked out by hand.
#include "Geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace mfc::logic;

// The cells form a ring: the grid, the custom cell if there is one, Auto if there is one, then the
// grid again. Left and Right go one cell along it. Up and Down go one row, as in 5 + 10 = 15, and
// leave the grid when that row does not exist: 35 + 10 is past 39, so Down ends on Auto.
TEST(PickerKeys, MoveAsTheGridAndTextCellsAsk) {
    const PickerGrid colours{40, 10, true, false};   // the client's picker: "Auto", no custom text
    const PickerGrid withCustom{40, 10, true, true};
    // With neither extra cell the ring closes on the grid itself. 27 + 6 = 33 is past the last
    // cell, 29, so Down goes to cell 0 and does not keep its column.
    const PickerGrid smileys{30, 6, false, false};
    const struct {
        const char* name;
        PickerGrid grid;
        int from;
        PickerKey key;
        int to;
    } cases[] = {
        {"Right from White goes to Auto", colours, 39, PickerKey::Right, kDefaultCell},
        {"Up from Auto goes to White", colours, kDefaultCell, PickerKey::Up, 39},
        {"Right with nothing highlighted", colours, kNoCell, PickerKey::Right, kDefaultCell},
        {"Down with nothing highlighted", colours, kNoCell, PickerKey::Down, kDefaultCell},
        {"Right from Auto", colours, kDefaultCell, PickerKey::Right, 0},
        {"Down from Auto", colours, kDefaultCell, PickerKey::Down, 0},
        {"Down within the grid", colours, 5, PickerKey::Down, 15},
        {"Down past the last row", colours, 35, PickerKey::Down, kDefaultCell},
        {"Right wraps to the next row", colours, 9, PickerKey::Right, 10},
        {"Left wraps to the row above", colours, 10, PickerKey::Left, 9},
        {"Left from the first cell", colours, 0, PickerKey::Left, kDefaultCell},
        {"Up from the first row", colours, 3, PickerKey::Up, kDefaultCell},
        {"Left from Auto", colours, kDefaultCell, PickerKey::Left, 39},
        {"Right from the last cell to the custom cell", withCustom, 39, PickerKey::Right, kCustomCell},
        {"Right from the custom cell", withCustom, kCustomCell, PickerKey::Right, kDefaultCell},
        {"Down from the custom cell", withCustom, kCustomCell, PickerKey::Down, kDefaultCell},
        {"Up from Auto to the custom cell", withCustom, kDefaultCell, PickerKey::Up, kCustomCell},
        {"Left from the custom cell", withCustom, kCustomCell, PickerKey::Left, 39},
        {"Up from nothing to the last smiley", smileys, kNoCell, PickerKey::Up, 29},
        {"Right from the last smiley to the first", smileys, 29, PickerKey::Right, 0},
        {"Down from the last row of smileys", smileys, 27, PickerKey::Down, 0},
        {"Left from the first smiley", smileys, 0, PickerKey::Left, 29},
        {"Right from nothing to the first smiley", smileys, kNoCell, PickerKey::Right, 0},
        {"Up a row of smileys", smileys, 8, PickerKey::Up, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerKeyMove(c.grid, c.from, c.key), c.to) << c.name;
}

// Eighty entries make one turn, so a quarter turn is 20 steps: 10, 30, 50 and 70 lie on the axes.
// Offsets are whole numbers, so other entries are only close to the radius, such as (9, 11) at
// about 14.2.
TEST(Orbit, CircleOfRadiusFourteen) {
    const struct {
        int i, dx, dy;
    } cases[] = {{0, -10, 10}, {10, 0, 14}, {14, 4, 13}, {19, 9, 11}, {20, 10, 10}, {30, 14, 0},
                 {50, 0, -14}, {70, -14, 0}, {79, -11, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(OrbitEntry(c.i).dx, c.dx) << c.i;
        EXPECT_EQ(OrbitEntry(c.i).dy, c.dy) << c.i;
    }
    EXPECT_EQ(NextOrbitPosition(0, true), 79);
    EXPECT_EQ(NextOrbitPosition(79, true), 78);
    EXPECT_EQ(NextOrbitPosition(79, false), 0);
}

// The thumb is 22 wide, so its centre stays 11 from either end. A width of 122 leaves 100 pixels
// of travel, from 11 to 111, and position 50 sits at 11 + 50 = 61. The way back counts from the
// lower end of the range: 36 - 11 = 25 gives -100 + 25 = -75.
TEST(Slider, PositionsAndThumb) {
    EXPECT_EQ(SliderPosToX(0, 122, 0, 100, 50), 61);
    EXPECT_EQ(SliderPosToX(0, 122, 0, 100, 0), 11);
    EXPECT_EQ(SliderPosToX(0, 122, 0, 100, 100), 111);
    EXPECT_EQ(SliderPosToX(0, 122, 10, 20, 50), 111);  // beyond the range: the right end
    EXPECT_EQ(SliderPosToX(0, 122, 10, 20, 5), 11);
    EXPECT_EQ(SliderPosToX(0, 122, 5, 5, 5), 11);       // empty range: the left end
    EXPECT_EQ(SliderPosToX(0, 20, 0, 100, 80), 11);     // too narrow
    EXPECT_EQ(SliderXToPos(0, 122, 0, 100, 5), 0);
    EXPECT_EQ(SliderXToPos(0, 122, 0, 100, 120), 100);
    EXPECT_EQ(SliderXToPos(0, 122, 0, 100, 61), 50);
    EXPECT_EQ(SliderXToPos(0, 122, -100, 0, 36), -75);
    EXPECT_EQ(SliderXToPos(0, 122, 7, 7, 80), 7);
    EXPECT_EQ(SliderXToPos(0, 22, 0, 100, 20), 0);
    int left = 0;
    int right = 0;
    SliderThumb(0, 122, 0, 100, 50, left, right);
    EXPECT_EQ(left, 50);
    EXPECT_EQ(right, 72);
    SliderThumb(0, 122, 0, 100, 100, left, right);
    EXPECT_EQ(right, 122);
    // One pixel too narrow for the thumb; left at or beyond right is how that is reported.
    SliderThumb(0, 21, 0, 100, 50, left, right);
    EXPECT_GE(left, right);
}

// A record holds minimum, ideal and current size. The last pane takes what remains after a gap of
// 7 per bar: 300 - 100 - 7 = 193. If that is below its minimum, an earlier pane gives up the
// shortage, but not below its own minimum: 300 - 250 - 7 = 43 is 17 short of 60, so 250 becomes
// 233. When the minimums do not fit, they are kept and the total exceeds the room.
TEST(PaneSizes, EveryPaneKeepsItsMinimum) {
    const struct {
        const char* name;
        int size;
        std::vector<PaneRecord> records;
        std::vector<int> sizes;
    } cases[] = {
        {"room for both", 300, {{100, 100, 0}, {60, 0, 0}}, {100, 193}},
        {"the last pane at its minimum when the room is short", 120, {{100, 100, 0}, {60, 0, 0}}, {100, 60}},
        {"an ideal size below the minimum is raised", 200, {{50, 10, 0}, {20, 0, 0}}, {50, 143}},
        {"the first pane gives way to the last", 300, {{10, 250, 0}, {60, 0, 0}}, {233, 60}},
        {"no room at all", 0, {{10, 40, 0}, {20, 0, 0}}, {10, 20}},
        {"three panes, the middle one gives way", 300, {{10, 100, 0}, {10, 180, 0}, {40, 0, 0}}, {100, 146, 40}},
    };
    for (const auto& c : cases) {
        std::vector<PaneRecord> records = c.records;
        DistributePaneSizes(c.size, records.data(), static_cast<int>(records.size()), 7, 2, 2);
        std::vector<int> sizes;
        for (const PaneRecord& r : records)
            sizes.push_back(r.curSize);
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

TEST(PaneSizes, TheGapIsAbsorbedByAPaneThatReachesTheEnd) {
    // 105 pixels: the first pane takes 100 and the 5 left over, less the
    // gap plus twice the border (100); then it gives the last pane its 10.
    std::vector<PaneRecord> records = {{10, 100, 0}, {10, 0, 0}};
    DistributePaneSizes(105, records.data(), 2, 7, 2, 2);
    // The sizes add up to 100, not to the 98 that a gap of 7 would leave, so their sum is no fixed
    // function of the gap.
    EXPECT_EQ(records[0].curSize, 90);
    EXPECT_EQ(records[1].curSize, 10);
}

TEST(SplitBars, DragLimitsKeepTheMinimums) {
    const PaneRecord rows[] = {{100, 100, 100}, {60, 0, 200}};
    int lower = 0;
    int upper = 0;
    // Border 2, bar 7, client bottom 400.
    SplitBarLimits(rows, 2, 0, 2, 7, true, 400 - 2, lower, upper);
    EXPECT_EQ(lower, 2 + 100 + 3 - 2);
    EXPECT_EQ(upper, 398 - 60 - 6);
    // This table and the next differ only in the current size of column 1, 80 here and 30 there.
    // While column 1 has slack, column 0 counts with its minimum, 27 + 30 = 57; without slack it
    // counts with its current 50, 57 + 30 = 87.
    const PaneRecord cols[] = {{20, 50, 50}, {30, 0, 80}, {40, 0, 100}};
    SplitBarLimits(cols, 3, 1, 0, 7, false, 300 - 2, lower, upper);
    EXPECT_EQ(lower, (20 + 7) + 30);  // column 1 is above its minimum: the sum of minimums
    EXPECT_EQ(upper, 298 - 40 - 6);
    const PaneRecord atMin[] = {{20, 50, 50}, {30, 0, 30}, {40, 0, 100}};
    SplitBarLimits(atMin, 3, 1, 0, 7, false, 298, lower, upper);
    EXPECT_EQ(lower, (50 + 7) + 30);  // at its minimum: the current sizes
}

// The first flag marks the position as unused, the second the size. An unused size is not raised,
// so a pure move stays 10 by 10. When the corner moves right or down, the opposite edge is held:
// 30 + 50 = 80, so x becomes 80 - 200 = -120.
TEST(WindowRequest, TheSizeRuleLeavesPureMovesAlone) {
    const struct {
        const char* name;
        PosRequest in;
        PosRequest out;
    } cases[] = {
        {"a pure move lands where asked", {50, 60, 10, 10, false, true}, {50, 60, 10, 10, false, true}},
        {"a small size grows to the minimum", {0, 0, 50, 40, true, false}, {0, 0, 200, 150, true, false}},
        {"a left edge moving right keeps the right edge", {30, 20, 50, 40, false, false},
         {30 + 50 - 200, 20 + 40 - 150, 200, 150, false, false}},
        {"a left edge moving left stays", {-5, -5, 50, 40, false, false}, {-5, -5, 200, 150, false, false}},
        {"big enough", {30, 20, 300, 400, false, false}, {30, 20, 300, 400, false, false}},
    };
    for (const auto& c : cases) {
        PosRequest r = c.in;
        // The current corner comes first, then the minimum size. The checks below compare the four
        // numbers and not the flags.
        LimitWindowRequest(r, 0, 0, 200, 150);
        EXPECT_EQ(r.x, c.out.x) << c.name;
        EXPECT_EQ(r.y, c.out.y) << c.name;
        EXPECT_EQ(r.cx, c.out.cx) << c.name;
        EXPECT_EQ(r.cy, c.out.cy) << c.name;
    }
}

// Each channel moves by 51 on its own, or stays when that would leave 0 to 255. The two functions
// are therefore not inverses: 0x0000FF lightens to 0x3333FF, which darkens to 0x0000CC.
TEST(ProgressColours, LightenDarkenAndMiddle) {
    EXPECT_EQ(LightenColour(0x0000FFu), 0x3333FFu);  // red stays at 255
    EXPECT_EQ(LightenColour(0xCCCCCCu), 0xFFFFFFu);
    EXPECT_EQ(LightenColour(0xCDCDCDu), 0xCDCDCDu);  // 205 + 51 would pass 255
    EXPECT_EQ(DarkenColour(0x3333FFu), 0x0000CCu);
    EXPECT_EQ(DarkenColour(0x323232u), 0x323232u);
    EXPECT_EQ(MiddleColour(0x808080u, 0x404040u), 0x606060u);
    EXPECT_EQ(MiddleColour(0x404040u, 0x808080u), 0x606060u);
}

TEST(ProgressLength, ClampedAndEmptyRanges) {
    EXPECT_EQ(ProgressLength(0, 100, 50, 200), 100);
    EXPECT_EQ(ProgressLength(0, 100, 150, 200), 200);
    EXPECT_EQ(ProgressLength(0, 100, -5, 200), 0);
    // An empty range counts as no progress, even with the position at its end.
    EXPECT_EQ(ProgressLength(7, 7, 7, 200), 0);
    EXPECT_EQ(ProgressLength(0, 3, 1, 100), 33);
}

TEST(GroupedNumber, CommasEveryThreeDigits) {
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(100), "100");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1000), "1,000");
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    // The largest unsigned 64-bit value has 20 digits, so its first group has two and six commas
    // follow.
    EXPECT_EQ(GroupedNumber(18446744073709551615ull), "18,446,744,073,709,551,615");
}

// The menu is 100 by 200 and each axis flips alone: 750 + 100 = 850 passes 800, so x = 750 - 100 =
// 650; 550 + 200 = 750 passes 600, so y = 550 - 200 = 350. Ending exactly at 800 or 600 still
// fits.
TEST(MenuPlacement, TopLevelMenus) {
    const Rect screen{0, 0, 800, 600};
    const struct {
        const char* name;
        Point at;
        Point expected;
    } cases[] = {
        {"right of and below the point", {10, 10}, {10, 10}},
        {"touching the screen's edges still fits", {700, 400}, {700, 400}},
        {"near the right edge: left of the point", {750, 10}, {650, 10}},
        {"near the bottom: above the point", {10, 550}, {10, 350}},
        {"near the lower right corner: left of and above the point", {750, 550}, {650, 350}},
        {"only the left fits: left of the point", {750, 150}, {650, 150}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceTopLevelMenu(c.at, 100, 200, screen), c.expected) << c.name;
    // Flipping would give 500 - 550 = -50, off the top of the screen, so the point is kept
    // although the menu runs past the bottom.
    EXPECT_EQ(PlaceTopLevelMenu({10, 500}, 100, 550, screen), (Point{10, 500}));  // too tall for above
}

// The first rectangle is the parent item's, and the menu is 150 by 200. It opens at the item's
// right edge; if 700 + 150 = 850 is too far, it ends at the left edge instead, x = 600 - 150 =
// 450. Near the bottom it ends level with the item, 520 - 200 = 320.
TEST(MenuPlacement, SubMenus) {
    const Rect screen{0, 0, 800, 600};
    EXPECT_EQ(PlaceSubMenu({100, 100, 200, 120}, 150, 200, screen), (Point{200, 100}));
    EXPECT_EQ(PlaceSubMenu({100, 500, 200, 520}, 150, 200, screen), (Point{200, 320}));
    EXPECT_EQ(PlaceSubMenu({600, 100, 700, 120}, 150, 200, screen), (Point{450, 100}));
    EXPECT_EQ(PlaceSubMenu({600, 500, 700, 520}, 150, 200, screen), (Point{450, 320}));
    // The item spans the screen, so 800 + 150 and 0 - 150 both fall outside and no position is
    // returned.
    EXPECT_EQ(PlaceSubMenu({0, 0, 800, 20}, 150, 200, screen), std::nullopt);
}

}  // namespace
