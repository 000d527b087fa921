/*
 * Feeds plain numbers and strings to the flat header's calculations and compares the results, so
 * it needs no header window. The groups cover a column's share of the width, the range of its
 * divider, the place where a drag drops it, and the string in which widths and order are saved.
 * Table-driven tests stream the input into the failure message to tell the rows apart.
 */
#include "report/FlatHeaderModel.h"

#include <gtest/gtest.h>

namespace {

using namespace mfc;
using namespace mfc::flatheader;

// Takes the columns by value because DistributeAutoSize writes the new widths into the vector it
// is given, and the case tables must stay as they are.
std::vector<int> Spread(std::vector<structFHAutoSize> columns, int avail)
{
    DistributeAutoSize(columns, avail);
    std::vector<int> widths;
    for (const structFHAutoSize& c : columns)
        widths.push_back(c.iWidth);
    return widths;
}

using V = std::vector<int>;

TEST(FlatHeaderAutoSize, SpreadsTheParentsWidth)
{
    // A column is its number, width, minimum and maximum, where a limit of 0 means none. Shares
    // are proportional and rounded down, and left-over pixels go one by one to the first columns:
    // 302 over three widths of 100 gives 100 each with 2 left, so 101, 101, 100.
    struct Case {
        std::vector<structFHAutoSize> columns;
        int avail;
        V expected;
    } cases[] = {
        {{{0, 100, 0, 0}, {1, 100, 0, 0}, {2, 200, 0, 0}}, 600, {150, 150, 300}},
        {{{0, 100, 0, 0}, {1, 100, 0, 0}, {2, 100, 0, 0}}, 302, {101, 101, 100}},
        {{{0, 100, 0, 0}, {1, 100, 0, 0}, {2, 100, 0, 0}}, 298, {100, 99, 99}},
        // A locked column reports its width as both limits and keeps it.
        {{{0, 50, 50, 50}, {1, 100, 0, 0}, {2, 100, 0, 0}}, 500, {50, 225, 225}},
        // Limits hold; what cannot be placed stays unplaced.
        {{{0, 100, 0, 120}, {1, 100, 0, 130}}, 400, {120, 130}},
        {{{0, 100, 80, 0}, {1, 100, 90, 0}}, 100, {80, 90}},
        // Columns of no width: the sum counts as 1.
        {{{0, 0, 0, 0}, {1, 0, 0, 0}}, 5, {3, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Spread(c.columns, c.avail), c.expected) << c.avail;
    EXPECT_EQ(Spread({}, 10), V{});
}

TEST(FlatHeaderAutoSize, AvailableWidth)
{
    // The wider of the first two values counts, and a third value other than -1 is taken off: 600
    // - 150 = 450. A first value of 0 yields -1 instead of a width.
    EXPECT_EQ(AutoSizeAvailable(600, 100, -1), 600);
    EXPECT_EQ(AutoSizeAvailable(600, 700, -1), 700);
    EXPECT_EQ(AutoSizeAvailable(600, 100, 150), 450);
    EXPECT_EQ(AutoSizeAvailable(0, 100, -1), -1);
}

TEST(FlatHeaderDivider, RangeLeavesRoomForTheColumnsToTheRight)
{
    // Own limits only.
    DividerRange r = ComputeDividerRange(50, 120, false, {}, 0, 0);
    EXPECT_EQ(r.nMinWidth, 50);
    EXPECT_EQ(r.nMaxWidth, 120);
    // Auto-size: the column starts at 100 in a client ending at 599, and two
    // columns follow with minima 40 + 60 and maxima 100 + none.
    r = ComputeDividerRange(0, 0, true, {{1, 80, 40, 100}, {2, 80, 60, 0}}, 599, 100);
    // The client's last pixel is included, so 599 - 100 + 1 = 500 pixels remain. One follower has
    // no maximum and can take any surplus, so no lower bound arises.
    EXPECT_EQ(r.nMaxWidth, 500 - 100);
    EXPECT_EQ(r.nMinWidth, 0);
    // With both maxima known the followers absorb 250 at most, which raises this column's minimum
    // from 10 to 250. Its own maximum of 300 is tighter than the 400 the space would allow.
    r = ComputeDividerRange(10, 300, true, {{1, 80, 40, 100}, {2, 80, 60, 150}}, 599, 100);
    EXPECT_EQ(r.nMaxWidth, 300);
    EXPECT_EQ(r.nMinWidth, 500 - 250);
}

TEST(FlatHeaderDrag, DropPositionsAndTheResultingOrder)
{
    // Column 1 spans 100..180: its left half drops before it, its right half after.
    EXPECT_EQ(DropPositionOver(1, 100, 180, 140), 1);
    EXPECT_EQ(DropPositionOver(1, 100, 180, 141), 2);
    // Dropping column 0 on the left half of column 1 does not move it.
    EXPECT_EQ(EffectiveDropPosition(DropPositionOver(1, 100, 180, 120), 0), -1);
    // Positions name the gaps between columns. Gaps 0 and 1 both touch column 0, so either leaves
    // it in place, while gap 2 is a real move.
    EXPECT_EQ(EffectiveDropPosition(0, 0), -1);
    EXPECT_EQ(EffectiveDropPosition(2, 0), 2);

    // from and to are positions, not column numbers. to is counted before the column is taken out,
    // so moving 1 to 3 in {0, 1, 2, 3} lands at index 2.
    struct Case {
        V order;
        int from, to;
        V expected;
    } cases[] = {
        {{0, 1, 2, 3}, 0, 4, {1, 2, 3, 0}},  // to the right half of the last column
        {{0, 1, 2, 3}, 3, 0, {3, 0, 1, 2}},
        {{0, 1, 2, 3}, 1, 3, {0, 2, 1, 3}},
        {{2, 0, 1}, 2, 1, {2, 1, 0}},
        {{0, 1}, 0, 5, {0, 1}},  // out of range: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderForDrop(c.order, c.from, c.to), c.expected) << c.from << "->" << c.to;
}

TEST(FlatHeaderDrag, DropResults)
{
    EXPECT_EQ(DragDropResult(true, true, true), FHDROP_HEADER);
    EXPECT_EQ(DragDropResult(false, true, true), FHDROP_KEPT);
    EXPECT_EQ(DragDropResult(false, false, true), FHDROP_TARGET);
    EXPECT_EQ(DragDropResult(false, false, false), FHDROP_OUTSIDE);
}

TEST(FlatHeaderItems, ExtendedWidthRules)
{
    // A maximum of 0 sets no bound, the lock style switches the limits off, and auto-fit replaces
    // the width by fit before the maximum applies: 30 becomes 77, then 60.
    struct Case {
        int width;
        unsigned style;
        int minWidth, maxWidth, fit;
        bool changed;
        int expected;
    } cases[] = {
        {30, 0, 50, 120, 0, true, 50},
        {200, 0, 50, 120, 0, true, 120},
        {200, 0, 50, 0, 0, false, 200},
        {30, FHX_LOCKWIDTH, 50, 120, 0, false, 30},
        {30, FHX_AUTOFIT, 0, 0, 77, true, 77},
        {30, FHX_AUTOFIT, 0, 60, 77, true, 60},
    };
    for (const Case& c : cases) {
        int w = -1;
        EXPECT_EQ(ApplyItemExWidth(c.width, c.style, c.minWidth, c.maxWidth, c.fit, &w), c.changed) << c.width;
        EXPECT_EQ(w, c.expected) << c.width;
    }
}

TEST(FlatListProfile, WritesCountWidthsAndOrder)
{
    EXPECT_EQ(FormatListProfile({120, 80, 200}, {0, 2, 1}), "3 120 80 200 0 2 1");
    V widths, order;
    ASSERT_TRUE(ParseListProfile("3 120 80 200 0 2 1", 3, &widths, &order));
    EXPECT_EQ(widths, (V{120, 80, 200}));
    EXPECT_EQ(order, (V{0, 2, 1}));
    ASSERT_TRUE(ParseListProfile("2 5 6 1 0 trailing", 2, &widths, &order));
    EXPECT_EQ(order, (V{1, 0}));
}

TEST(FlatListProfile, HostileStringsAreRefused)
{
    const char* hostile[] = {
        "",
        "3",
        "3 120 80 200",
        "3 120 80 200 0 2",
        "3 120 80 200 0 2 2",
        "3 120 80 200 0 2 3",
        "3 120 80 200 0 -2 1",
        "3 120 -80 200 0 2 1",
        "2 120 80 0 1",
        "4 1 2 3 4 0 1 2 3",
        "x 120 80 200 0 2 1",
        "3 a b c d e f",
        "3 120 80 200 0 2 99999999999",
        "3 120 80 200 0 2 1",  // read below for another count
    };
    for (size_t k = 0; k < sizeof hostile / sizeof hostile[0]; ++k) {
        // One element of 9, not nine elements. It shows that a refused string leaves both outputs
        // untouched.
        V widths{9}, order{9};
        // The last entry is well formed for three items, so it is read for two to test the count.
        const int items = k + 1 == sizeof hostile / sizeof hostile[0] ? 2 : 3;
        EXPECT_FALSE(ParseListProfile(hostile[k], items, &widths, &order)) << hostile[k];
        EXPECT_EQ(widths, V{9});
        EXPECT_EQ(order, V{9});
    }
    V widths, order;
    EXPECT_FALSE(ParseListProfile("0", 0, &widths, &order));
}

}  // namespace
