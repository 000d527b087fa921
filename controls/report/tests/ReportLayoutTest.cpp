/*
 * Checks the geometry of the report: how many rows fit, where scrolling stops, which part of a
 * cell lies under a point and the rectangle of that part. Hit testing and rectangles rest on the
 * same row height, spacing, image and check box sizes, so a change to one has to agree with the
 * other. Scrolling down stops while the last page is still filled, which makes the highest top row
 * the row count less the rows wholly visible. Rows are 10 pixels high unless a preview adds to
 * them.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace reporttest;

// 20 rows of 10 pixels in an item area 105 pixels high starting at y 20.
struct Rows20 : ::testing::Test {
    TestReport r;
    void SetUp() override
    {
        r.Columns({100, 80});
        for (int i = 0; i < 20; ++i)
            r.AddItem(std::to_string(i).c_str());
    }
};

TEST_F(Rows20, CountsWhollyAndPartlyVisibleRows)
{
    int last = -1;
    // 105 / 10 gives 10 whole rows, and row 10 shows 5 of its pixels, so the count with partial
    // rows is 11.
    EXPECT_EQ(r.GetVisibleRows(true, nullptr, &last), 10);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(r.GetVisibleRows(false, nullptr, &last), 11);
    EXPECT_EQ(last, 10);

    // A row that ends exactly at the bottom edge is not wholly visible.
    r.SetLayoutRects({}, {}, 0, RvRect{0, 20, 400, 120});
    EXPECT_EQ(r.GetVisibleRows(true, nullptr, &last), 9);
    EXPECT_EQ(r.GetVisibleRows(false, nullptr, nullptr), 10);

    int first = -1;
    // Counting backwards takes last as the start and writes first: nine rows ending at 19 begin at
    // 11.
    last = 19;
    EXPECT_EQ(r.GetVisibleRows(true, &first, &last, true), 9);
    EXPECT_EQ(first, 11);
    first = 20;
    EXPECT_EQ(r.GetVisibleRows(true, &first, nullptr), 0);
}

TEST_F(Rows20, PageDownKeepsTheWindowFilled)
{
    r.PageDown();
    EXPECT_EQ(r.GetTopIndex(), 10);
    // 20 rows less 10 visible make 10 the highest top row, so a second page down changes nothing.
    r.PageDown();
    EXPECT_EQ(r.GetTopIndex(), 10);
    r.PageUp();
    EXPECT_EQ(r.GetTopIndex(), 0);
}

TEST_F(Rows20, ScrollMessagesMoveTheTopRow)
{
    struct Case {
        int start, code, track, expected;
    } cases[] = {
        {5, rvscroll::kLineUp, 0, 4},         {0, rvscroll::kLineUp, 0, 0},
        {5, rvscroll::kLineDown, 0, 6},       {10, rvscroll::kLineDown, 0, 10},
        {15, rvscroll::kPageUp, 0, 5},        {3, rvscroll::kPageUp, 0, 0},
        {4, rvscroll::kPageDown, 0, 10},      {0, rvscroll::kThumbTrack, 7, 7},
        {0, rvscroll::kThumbPosition, 17, 10}, {12, rvscroll::kTop, 0, 0},
        {0, rvscroll::kBottom, 0, 10},
    };
    for (const Case& c : cases) {
        // Setting the top row is not limited to 10: a page up from 15 gives 5, while a start cut
        // to 10 would give 0.
        r.SetTopRow(c.start);
        r.OnVScroll(c.code, c.track);
        EXPECT_EQ(r.GetTopIndex(), c.expected) << "code " << c.code << " from " << c.start;
    }
}

TEST_F(Rows20, HorizontalScrollMovesByEighthsAndPages)
{
    // Columns 100 + 80 = 180 wide in an area 64 wide.
    r.SetLayoutRects({}, {}, 0, RvRect{0, 20, 64, 125});
    // The furthest position is 180 - 64 = 116, a line is 64 / 8 = 8 and a page is 64. So 110 + 8
    // stops at 116, and 50 - 64 stops at 0.
    struct Case {
        int start, code, track, expected;
    } cases[] = {
        {50, rvscroll::kLineUp, 0, 42},   {4, rvscroll::kLineUp, 0, 0},       {50, rvscroll::kLineDown, 0, 58},
        {110, rvscroll::kLineDown, 0, 116}, {50, rvscroll::kPageUp, 0, 0},    {10, rvscroll::kPageDown, 0, 74},
        {100, rvscroll::kPageDown, 0, 116}, {0, rvscroll::kThumbTrack, 33, 33}, {50, rvscroll::kBottom, 0, 116},
    };
    for (const Case& c : cases) {
        r.SetHScrollPos(c.start);
        r.OnHScroll(c.code, c.track);
        EXPECT_EQ(r.GetScrollPosH(), c.expected) << "code " << c.code << " from " << c.start;
    }
}

TEST(ReportLayout, WheelTurnsIntoScrollSteps)
{
    // The count is lines times delta over 120, multiplied before dividing, or a delta of 40 with 3
    // lines would give 0 instead of 1. UINT_MAX means one page per 120 and must not enter the
    // product.
    struct Case {
        unsigned lines;
        int delta, code, count;
    } cases[] = {
        {3, -240, rvscroll::kLineDown, 6}, {UINT_MAX, -240, rvscroll::kPageDown, 2},
        {3, 120, rvscroll::kLineUp, 3},    {3, 40, rvscroll::kLineUp, 1},
        {3, -30, rvscroll::kLineDown, 0},  {UINT_MAX, 360, rvscroll::kPageUp, 3},
    };
    for (const Case& c : cases) {
        int code = -1, count = -1;
        CReportModel::WheelScrollSteps(c.lines, c.delta, &code, &count);
        EXPECT_EQ(count, c.count) << c.lines << " " << c.delta;
        if (count) {
            EXPECT_EQ(code, c.code) << c.lines << " " << c.delta;
        }
    }
}

TEST(ReportLayout, PreviewsMakeRowsTaller)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c", "d"});
    _RVITEM rvi{};
    rvi.nMask = RVIF_PREVIEW;
    rvi.iItem = 1;
    rvi.nPreview = 65;
    r.SetItem(&rvi);
    int last = -1;
    EXPECT_EQ(r.GetVisibleRows(true, nullptr, &last), 3);  // 10 + 75 + 10 of 105, the fourth ends at 105
    EXPECT_EQ(r.GetRowHeight(1), 75);
    r.ModifyProperty(RVP_ENABLEPREVIEW, 0);
    EXPECT_EQ(r.GetRowHeight(1), 10);
}

TEST(ReportLayout, DeletingNearTheEndRefillsTheWindow)
{
    TestReport r;
    r.Columns({100});
    for (int i = 0; i < 20; ++i)
        r.AddItem("x");
    r.SetTopRow(10);
    // The 19 rows left make 9 the highest top row; staying at 10 would leave a gap at the bottom.
    // From top row 2 the window is still full, so the later deletion does not scroll.
    r.DeleteItem(19);
    EXPECT_EQ(r.GetTopIndex(), 9);
    r.SetTopRow(2);
    r.DeleteItem(15);
    EXPECT_EQ(r.GetTopIndex(), 2);
}

TEST(ReportLayout, EnsureVisibleScrollsTheLeastNeeded)
{
    TestReport r;
    r.Columns({100});
    for (int i = 0; i < 30; ++i)
        r.AddItem("x");
    // Row 15 has to be the last of ten whole rows, so the top becomes 6. Row 16 is cut off and
    // fails the whole-row test. A row above the window becomes the top row itself.
    ASSERT_TRUE(r.EnsureVisible(15, true));
    EXPECT_EQ(r.GetTopIndex(), 6);
    EXPECT_TRUE(r.IsItemVisible(15, true));
    EXPECT_FALSE(r.IsItemVisible(16, true));
    ASSERT_TRUE(r.EnsureVisible(3, true));
    EXPECT_EQ(r.GetTopIndex(), 3);
    EXPECT_FALSE(r.EnsureVisible(40, true));
}

// Two columns 100 and 80 wide; spacing 6, images 16, check boxes 12.
struct Cells : ::testing::Test {
    TestReport r{RVS_SHOWEDITROW};
    void SetUp() override
    {
        r.Columns({100, 80});
        r.SetImageSize(16, 16);
        r.SetCheckSize(12, 12);
        // Header 0..20, edit row 20..34 with a 4-pixel strip, items from 34.
        r.SetLayoutRects(RvRect{0, 0, 300, 20}, RvRect{0, 20, 300, 34}, 4, RvRect{0, 34, 300, 134});
        // The rows must exist before images, checks and the preview can be set on them. They give
        // a cell with text alone, one with an image, and one with image and check box.
        r.Rows({"plain", "image", "both"});
        r.SetItemImage(1, 0, 0);
        r.SetItemImage(2, 0, 0);
        r.SetItemCheck(2, 0, 1);
        _RVITEM rvi{};
        rvi.nMask = RVIF_PREVIEW;
        rvi.iItem = 2;
        rvi.nPreview = 20;
        r.SetItem(&rvi);
    }
    RvHitTest Hit(int x, int y)
    {
        RvHitTest h;
        h.point = RvPoint{x, y};
        r.HitTest(&h);
        return h;
    }
};

TEST_F(Cells, HitZonesFollowTheMetrics)
{
    // Rows: 0 at y 34..43, 1 at 44..53, 2 at 54..63 with its preview 64..83.
    struct Case {
        // An image or check box zone takes in the spacing next to it, whereas the rectangles of
        // GetItemRect leave the spacing out. In a cell without an image the leading 6 pixels
        // belong to no part.
        int x, y;
        int item, column;
        unsigned flags;
    } cases[] = {
        {2, 36, 0, 0, RVHT_NOWHERE},        // spacing of a cell without image
        {10, 36, 0, 0, RVHT_ONITEMTEXT},
        {95, 36, 0, 0, RVHT_NOWHERE},       // the right spacing
        {2, 46, 1, 0, RVHT_ONITEMIMAGE},    // the spacing before the image
        {27, 46, 1, 0, RVHT_ONITEMIMAGE},   // 6 + 16 + 6 = 28
        {28, 46, 1, 0, RVHT_ONITEMTEXT},
        {30, 56, 2, 0, RVHT_ONITEMCHECK},   // 28 + 12 + 6 = 46
        {46, 56, 2, 0, RVHT_ONITEMTEXT},
        {50, 70, 2, -1, RVHT_ONITEMPREVIEW},
        {120, 46, 1, 1, RVHT_ONITEMTEXT},
        {50, 100, -2, -1, RVHT_NOWHERE},    // below the last row
        {250, 36, -2, -1, RVHT_NOWHERE},    // right of the columns
        {50, 25, -1, 0, RVHT_ONITEMEDIT | RVHT_ONITEMTEXT},
        {50, 32, -2, -1, RVHT_ABOVE},       // the edit row's strip
        {50, 10, -2, -1, RVHT_ABOVE},
        {350, 140, -2, -1, RVHT_BELOW | RVHT_TORIGHT},
        {-3, 50, -2, -1, RVHT_TOLEFT},
    };
    for (const Case& c : cases) {
        const RvHitTest h = Hit(c.x, c.y);
        EXPECT_EQ(h.iItem, c.item) << c.x << "," << c.y;
        EXPECT_EQ(h.iColumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(h.nFlags, c.flags) << c.x << "," << c.y;
    }
    // Scrolled 50 pixels to the right, column 1 starts at x 50.
    r.SetLayoutRects(RvRect{0, 0, 100, 20}, RvRect{0, 20, 100, 34}, 4, RvRect{0, 34, 100, 134});
    // The narrower area makes room to scroll: 180 - 100 allows up to 80, so 50 is reached and x 60
    // falls on 110 in the columns.
    r.SetHScrollPos(50);
    EXPECT_EQ(Hit(60, 36).iColumn, 1);
    EXPECT_EQ(Hit(40, 36).iColumn, 0);
}

TEST_F(Cells, AHeaderItemThatNamesNoSubItemIsNowhere)
{
    // A header item whose data names no sub-item (as one added to the
    // header window from outside the control).
    r.header.items[1].hi.lParam = -1;
    // The row is still found from y. The sub-item comes from the header item's data, and without
    // one no part of the cell can be named.
    const RvHitTest h = Hit(120, 46);
    EXPECT_EQ(h.iItem, 1);
    EXPECT_EQ(h.iSubItem, -1);
    EXPECT_EQ(h.nFlags, static_cast<unsigned>(RVHT_NOWHERE));
    EXPECT_EQ(Hit(10, 36).nFlags, static_cast<unsigned>(RVHT_ONITEMTEXT));  // the other column as before
}

TEST_F(Cells, ItemRectanglesByPart)
{
    RvRect rc;
    ASSERT_TRUE(r.GetItemRect(2, 0, &rc, 0));
    // The preview below the row is left out: the height is 10, not 30.
    EXPECT_EQ((std::vector<int>{rc.left, rc.top, rc.right, rc.bottom}), (std::vector<int>{0, 54, 100, 64}));
    ASSERT_TRUE(r.GetItemRect(2, 0, &rc, 1));
    EXPECT_EQ((std::vector<int>{rc.left, rc.right}), (std::vector<int>{6, 22}));
    ASSERT_TRUE(r.GetItemRect(2, 0, &rc, 2));
    EXPECT_EQ((std::vector<int>{rc.left, rc.right}), (std::vector<int>{28, 40}));
    ASSERT_TRUE(r.GetItemRect(2, 0, &rc, 3));
    // The text runs from the end of the check box plus spacing, 40 + 6, to the right edge less
    // spacing, 100 - 6.
    EXPECT_EQ((std::vector<int>{rc.left, rc.right}), (std::vector<int>{46, 94}));
    ASSERT_TRUE(r.GetItemRect(2, 1, &rc, 0));
    EXPECT_EQ((std::vector<int>{rc.left, rc.right}), (std::vector<int>{100, 180}));
    ASSERT_TRUE(r.GetItemRect(0, 0, &rc, 4));
    // Part 4 spans both columns less the spacing at either end, from 0 + 6 to 180 - 6.
    EXPECT_EQ((std::vector<int>{rc.left, rc.right}), (std::vector<int>{6, 174}));
    EXPECT_FALSE(r.GetItemRect(0, 0, &rc, 1));  // no image
    EXPECT_FALSE(r.GetItemRect(0, 0, &rc, 2));  // no check box
    EXPECT_FALSE(r.GetItemRect(0, 0, &rc, 5));
    ASSERT_TRUE(r.GetItemRect(-1, 0, &rc, 0));
    EXPECT_EQ(rc.top, 20);
}

}  // namespace
