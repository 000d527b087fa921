/*
 * Checks sorting of a flat report: the resulting row order, the comparison rules and how header
 * clicks start a sort. Sorting rearranges the mapping from rows to items and leaves the item
 * indices alone, so the tests read texts by row while focus and selection are followed by item.
 * The sort column and direction are kept in the header, from where ResortItems and the next header
 * click pick them up. An application callback can replace the built-in comparison.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace reporttest;

std::vector<std::string> RowTexts(TestReport& r)
{
    std::vector<std::string> t;
    // Goes from row to item to text, because after a sort row and item numbers differ.
    for (int row = 0; row < r.GetRowCount(); ++row)
        t.push_back(r.GetItemTextString(r.GetItemFromRow(row), 0));
    return t;
}

using V = std::vector<std::string>;

TEST(ReportSort, SortsRowsAndTheFocusFollowsItsItem)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"pear", "Apple", "fig", "apple", "kiwi"});
    r.SetSelection(2);  // fig
    ASSERT_TRUE(r.SortItems(0, true));
    EXPECT_EQ(RowTexts(r), (V{"Apple", "apple", "fig", "kiwi", "pear"}));
    // The focus is kept as a row, so sorting has to move it along with "fig", whose item index
    // remains 2.
    EXPECT_EQ(r.GetItemFromRow(r.GetFocusRow()), 2);
    EXPECT_EQ(r.header.sort, 0);
    EXPECT_TRUE(r.header.ascending);

    ASSERT_TRUE(r.SortItems(0, false));
    EXPECT_EQ(RowTexts(r), (V{"pear", "kiwi", "fig", "apple", "Apple"}));
    EXPECT_EQ(r.GetItemFromRow(r.GetFocusRow()), 2);
    EXPECT_EQ(r.Selected(), (std::vector<int>{2}));
}

TEST(ReportSort, RefusesWithoutAColumnOrRows)
{
    TestReport r;
    r.Columns({100});
    EXPECT_FALSE(r.ResortItems());       // no sort marker yet
    EXPECT_FALSE(r.SortItems(0, true));  // no rows, though the marker is set
    r.Rows({"a"});
    EXPECT_FALSE(r.SortItems(1, true));  // no such column
    _RVSUBITEM def{0, 50, 0, 0, 0, "hidden"};
    // Defined but never activated, so the sub-item has no header column to sort by.
    r.DefineSubItem(1, &def);
    EXPECT_FALSE(r.SortItems(1, true));  // defined, not shown
    EXPECT_TRUE(r.ResortItems());        // by the marker's column
}

TEST(ReportSort, ComparesTextsThenChecksThenImages)
{
    TestReport r;
    r.Columns({100});
    // Four empty texts tie, which lets checks and then images decide between them.
    r.Rows({"", "", "", "", "B", "a"});
    r.SetItemImage(0, 0, 2);
    r.SetItemImage(1, 0, 5);
    r.SetItemCheck(2, 0, 1);
    r.SetItemImage(3, 0, 9);
    EXPECT_EQ(r.CompareItems(0, 0, 1, 0), -1);  // images 2 and 5
    EXPECT_EQ(r.CompareItems(1, 0, 0, 0), 1);
    // The check decides before the images are looked at, so the image 9 of item 3 does not help
    // it.
    EXPECT_EQ(r.CompareItems(2, 0, 3, 0), 1);   // check 1 against none (-1)
    EXPECT_LT(r.CompareItems(4, 0, 5, 0), 0);   // by character code
    EXPECT_GT(r.CompareItems(5, 0, 0, 0), 0);   // a text against none

    char t1[] = "", t2[] = "";
    _RVITEM a{}, b{};
    a.lpszText = t1;
    b.lpszText = t2;
    a.iImage = 2;
    b.iImage = 5;
    EXPECT_EQ(r.CompareItems(&a, &b), -1);
    // Naming the check in one of the two masks is enough: 3 against -1 now gives 1, although the
    // images 2 and 5 still point the other way.
    a.nMask = RVIF_CHECK;
    a.iCheck = 3;
    b.iCheck = -1;
    EXPECT_EQ(r.CompareItems(&a, &b), 1);
}

TEST(ReportSort, ApplicationComparisonWins)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c"});
    // The callback gets item indices and orders them downwards: for items 0 and 1 it returns 1,
    // which puts item 1 first even in an ascending sort.
    r.SetSortCallback([](int i1, int, int i2, int, RvLParam) { return i2 - i1; }, 0);
    ASSERT_TRUE(r.SortItems(0, true));
    EXPECT_EQ(RowTexts(r), (V{"c", "b", "a"}));
}

// Comparisons that contradict themselves keep the sort inside the rows and
// leave a permutation of them.
TEST(ReportSort, InconsistentComparisonsStayInBounds)
{
    // Static, because a lambda that is to become a plain function pointer cannot capture a local.
    // The default seed makes each run draw the same numbers.
    static std::mt19937 rng;
    const RvCompareFunc comparisons[] = {
        [](int, int, int, int, RvLParam) { return -1; },
        [](int, int, int, int, RvLParam) { return 1; },
        [](int, int, int, int, RvLParam) { return static_cast<int>(rng() % 3) - 1; },
    };
    for (RvCompareFunc f : comparisons)
        for (bool ascending : {true, false}) {
            TestReport r;
            r.Columns({100});
            for (int i = 0; i < 300; ++i)
                r.AddItem("x");
            r.SetSortCallback(f, 0);
            ASSERT_TRUE(r.SortItems(0, ascending));
            std::vector<int> rows = r.GetItemRowArray();
            // Once sorted, the item numbers must read 0 to 299; a lost or doubled item would leave
            // a gap or a repeat.
            std::sort(rows.begin(), rows.end());
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(rows[static_cast<size_t>(i)], i);
        }
}

TEST(ReportSort, HeaderClicksToggleTheDirection)
{
    TestReport r;
    r.Columns({100, 100});
    r.Rows({"b", "a", "c"});
    // No column is marked yet, so the first click sorts ascending; each further click on the same
    // column reverses the direction.
    r.OnHeaderItemClick(0);
    EXPECT_EQ(RowTexts(r), (V{"a", "b", "c"}));
    r.OnHeaderItemClick(0);
    EXPECT_EQ(RowTexts(r), (V{"c", "b", "a"}));
    r.OnHeaderItemClick(0);
    EXPECT_EQ(RowTexts(r), (V{"a", "b", "c"}));
    EXPECT_EQ(r.headerNotes.back(), (std::pair<int, int>{RVN_HEADERCLICK, 0}));

    // A nonzero answer from the parent stops the click before it sorts, so the ascending order
    // stays.
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_HEADERCLICK ? 1 : 0; };
    r.OnHeaderItemClick(0);
    EXPECT_EQ(RowTexts(r), (V{"a", "b", "c"}));

    TestReport fixed(RVS_NOSORT);
    fixed.Columns({100});
    fixed.Rows({"b", "a"});
    fixed.OnHeaderItemClick(0);
    EXPECT_EQ(RowTexts(fixed), (V{"b", "a"}));
}

}  // namespace
