/*
 * Checks that three views of a column stay in step: the definition held by the report, the item in
 * the header and the stored profile string. A sub-item is defined first and shown later by
 * activating it, so a definition can exist without a column. Changes made in the header reach the
 * report through the OnHeader handlers or at the next reorder. Three kinds of index are in play:
 * sub-items count definitions, header items count entries in the header, and columns count shown
 * positions.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace reporttest;

// The upper 16 bits of format carry the extended FHX_ styles, which is why the tests below shift
// those flags left by 16.
_RVSUBITEM Def(const char* title, int width, int minWidth = 0, int maxWidth = 0, unsigned format = 0x4000)
{
    return _RVSUBITEM{format, width, minWidth, maxWidth, 0, title};
}

using V = std::vector<std::string>;

TEST(ReportColumns, DefiningAtZeroKeepsTheShownColumns)
{
    TestReport r;
    r.Columns({100, 80});
    r.Rows({"a"});
    r.SetItemText(0, 1, "b");
    const _RVSUBITEM def = Def("New", 50);
    // Inserting a definition at 0 renumbers those behind it, and the cell texts move with them:
    // "a" goes from sub-item 0 to 1. The new one is unset in existing rows and gets no column
    // until it is activated.
    ASSERT_EQ(r.DefineSubItem(0, &def), 0);
    EXPECT_EQ(r.header.Titles(), (V{"C0", "C1"}));
    EXPECT_EQ(r.header.SubItems(), (std::vector<int>{1, 2}));
    EXPECT_EQ(r.GetItemTextString(0, 1), "a");
    EXPECT_EQ(r.GetItemTextString(0, 2), "b");
    EXPECT_EQ(r.GetItemStruct(0, -1).subItems[0].IsUnset(), true);
    EXPECT_EQ(r.GetSubItemFromColumn(0), 1);

    r.UndefineSubItem(0);
    EXPECT_EQ(r.header.SubItems(), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.GetItemTextString(0, 0), "a");
    EXPECT_EQ(r.DefineSubItem(5, &def), -1);
    EXPECT_THROW(r.UndefineSubItem(7), std::invalid_argument);
}

TEST(ReportColumns, ActivationShowsEachSubItemOnce)
{
    TestReport r;
    const _RVSUBITEM a = Def("A", 100), b = Def("B", -1), c = Def("C", 70);
    r.DefineSubItem(0, &a);
    r.DefineSubItem(1, &b);
    r.DefineSubItem(2, &c);
    EXPECT_EQ(r.GetSubItemWidth(1), 200);  // the default width
    EXPECT_EQ(r.ActivateSubItem(2, 0), 0);
    // The result is the index of the header item, not the place on screen: A is shown first yet
    // gets item 1, because C was added before it.
    EXPECT_EQ(r.ActivateSubItem(0, 0), 1);
    EXPECT_EQ(r.ActivateSubItem(0, 0), -1);
    EXPECT_EQ(r.header.Titles(), (V{"A", "C"}));
    EXPECT_EQ(r.GetColumnFromSubItem(2), 1);
    EXPECT_EQ(r.GetColumnFromSubItem(1), -1);
    // B is defined but not shown, so it adds nothing: 100 + 70.
    EXPECT_EQ(r.GetTotalWidth(), 170);
    EXPECT_THROW(r.ActivateSubItem(3, 0), std::invalid_argument);
    EXPECT_THROW(r.GetSubItemFromColumn(2), std::invalid_argument);
    EXPECT_EQ(r.GetSubItemFromColumn(-1), -1);

    ASSERT_TRUE(r.DeactivateSubItem(0));
    EXPECT_FALSE(r.DeactivateSubItem(0));
    EXPECT_EQ(r.header.Titles(), (V{"C"}));
    EXPECT_EQ(r.GetTotalWidth(), 70);
}

TEST(ReportColumns, DeactivationKeepsTheSortMarkerOnItsColumn)
{
    TestReport r;
    r.Columns({10, 20, 30});
    r.Rows({"x"});
    ASSERT_TRUE(r.SortItems(2, true));
    // The marker is a header item index, so removing an item before it must lower it, while the
    // report's own sort setting goes on naming sub-item 2.
    ASSERT_EQ(r.header.sort, 2);
    ASSERT_TRUE(r.DeactivateSubItem(0));
    EXPECT_EQ(r.header.sort, 1);  // header item of sub-item 2 moved down
    int sub = -1;
    ASSERT_TRUE(r.GetSortSettings(&sub, nullptr));
    EXPECT_EQ(sub, 2);
    ASSERT_TRUE(r.DeactivateSubItem(2));
    EXPECT_EQ(r.header.sort, -1);
    EXPECT_FALSE(r.GetSortSettings(&sub, nullptr));
    EXPECT_EQ(sub, -1);
}

TEST(ReportColumns, WidthsStayWithinTheirLimits)
{
    TestReport r;
    const _RVSUBITEM limited = Def("L", 100, 50, 120), open = Def("O", 100, 0, 0);
    r.DefineSubItem(0, &limited);
    r.DefineSubItem(1, &open);
    r.ActivateSubItem(0, 0);
    // A maximum of 0 sets no bound, and a width of -1 asks for the default of 200. Sub-item 1 is
    // not activated here, so its width stays out of the total.
    struct Case {
        int sub, width, expected;
    } cases[] = {{0, 10, 50}, {0, 500, 120}, {0, 90, 90}, {1, 5000, 5000}, {1, -1, 200}};
    for (const Case& c : cases) {
        ASSERT_TRUE(r.SetSubItemWidth(c.sub, c.width));
        EXPECT_EQ(r.GetSubItemWidth(c.sub), c.expected) << c.sub << " " << c.width;
    }
    EXPECT_EQ(r.header.items[0].hi.iWidth, 90);
    EXPECT_EQ(r.GetTotalWidth(), 90);
    EXPECT_THROW(r.SetSubItemWidth(2, 10), std::invalid_argument);
}

TEST(ReportColumns, TheFirstColumnsIndentationIsNotStored)
{
    TestReport r;
    r.Columns({100, 80, 120});
    r.SetIndentFirstColumn(16);
    // The header shows 100 + 16 and may not go below the 16, but the definition and the profile
    // keep the bare 100. The total follows the header: 116 + 80 + 120 = 316.
    EXPECT_EQ(r.header.items[0].hi.iWidth, 116);
    EXPECT_EQ(r.header.items[0].ex.nMinWidth, 16);
    EXPECT_EQ(r.GetSubItemWidth(0), 100);
    EXPECT_EQ(r.GetTotalWidth(), 316);
    ASSERT_TRUE(r.WriteProfile("S", "E"));
    EXPECT_EQ(r.profile["S\\E"], "(3,3) 100 80 120 0 1 2");
    EXPECT_EQ(r.header.items[0].hi.iWidth, 116);  // put back afterwards

    r.SetIndentFirstColumn(0);
    EXPECT_EQ(r.header.items[0].hi.iWidth, 100);
    EXPECT_EQ(r.header.items[0].ex.nMinWidth, 0);
}

TEST(ReportColumns, RemovingTheIndentationKeepsAtLeast20Pixels)
{
    TestReport r;
    r.Columns({100});
    r.SetIndentFirstColumn(30);
    r.header.SetItemWidth(0, 40);
    r.OnHeaderItemChanged(0, true, false, false);  // the user narrowed it to 40 with the indentation
    // Taking 30 from 40 would leave 10, so the floor of 20 applies.
    r.SetIndentFirstColumn(0);
    EXPECT_EQ(r.GetSubItemWidth(0), 20);
}

TEST(ReportColumns, ProfileStringListsWidthsThenShownSubItems)
{
    TestReport r;
    const _RVSUBITEM a = Def("A", 200), b = Def("B", 80), c = Def("C", 120);
    r.DefineSubItem(0, &a);
    r.DefineSubItem(1, &b);
    r.DefineSubItem(2, &c);
    r.ActivateSubItem(2, 0);
    r.ActivateSubItem(0, 1);
    // The pair counts the defined and the shown sub-items. Widths follow in sub-item order, also
    // for the hidden B, then the shown sub-items from left to right.
    EXPECT_EQ(r.FormatProfile(), "(3,2) 200 80 120 2 0");

    TestReport s;
    s.DefineSubItem(0, &a);
    s.DefineSubItem(1, &b);
    s.DefineSubItem(2, &c);
    s.profile["Cols\\Report"] = "(3,2) 150 60 90 2 0";
    ASSERT_TRUE(s.GetProfile("Cols", "Report"));
    EXPECT_EQ(s.header.Titles(), (V{"C", "A"}));
    EXPECT_EQ(s.GetSubItemWidth(0), 150);
    EXPECT_EQ(s.GetSubItemWidth(1), 60);
    // order maps a shown position to a header item, so this is the leftmost column, C.
    EXPECT_EQ(s.header.items[s.header.order[0]].hi.iWidth, 90);
}

TEST(ReportColumns, HostileProfileStringsChangeNothing)
{
    const char* hostile[] = {
        "",
        "(",
        "(3",
        "(3,",
        "(3,2",
        "(3,2)",
        "(3,2) 200 80",
        "(3,2) 200 80 120 2",
        "(3,2) 200 80 120 2 2",      // repeated
        "(3,2) 200 80 120 2 3",      // no such sub-item
        "(3,2) 200 80 120 2 -1",
        "(3,4) 200 80 120 0 1 2 0",  // more columns than sub-items
        "(2,1) 200 80 0",            // another count of sub-items
        "(3,0) 200 80 120",
        "(3,2) a b c d e",
        "(3,2) 200 -5 120 2 0",
        "(3,2) 99999999999 80 120 2 0",
        "(3,-1) 200 80 120",
        "x3,2) 200 80 120 2",
    };
    for (const char* s : hostile) {
        TestReport r;
        r.Columns({100, 80, 120});
        // With one column hidden the starting state differs from a plain one, so a string applied
        // in part would show in the comparison.
        r.DeactivateSubItem(1);
        const std::string before = r.FormatProfile();
        r.profile["S\\E"] = s;
        EXPECT_FALSE(r.GetProfile("S", "E")) << s;
        EXPECT_EQ(r.FormatProfile(), before) << s;
    }
}

TEST(ReportColumns, HeaderChangesReachTheDefinitions)
{
    TestReport r;
    r.Columns({100, 80});
    r.header.items[1].hi.iWidth = 95;
    r.header.items[1].hi.nFormat = 0x4001;
    // The report learns of the edited header item through this call, whose flags name what
    // changed.
    r.OnHeaderItemChanged(1, true, true, false);
    EXPECT_EQ(r.GetSubItemWidth(1), 95);
    EXPECT_EQ(r.GetSubItemDefinition(1).nFormat & 3u, 1u);
    EXPECT_EQ(r.GetTotalWidth(), 195);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].nCode, RVN_LAYOUTCHANGED);
    EXPECT_EQ(r.notes[0].iItem, -2);
    EXPECT_EQ(r.notes[0].iSubItem, 1);

    r.OnHeaderItemChanged(7, true, true, false);  // no such header item: ignored
    EXPECT_EQ(r.notes.size(), 1u);
}

TEST(ReportColumns, DividerDoubleClickFitsTheWidestCell)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"ab", "abcdefghij", ""});
    r.SetItemImage(2, 0, 0);
    r.SetImageSize(16, 16);
    r.OnHeaderDividerDblClick(0);
    // spacing + spacing + 10 characters of 7 pixels
    EXPECT_EQ(r.GetSubItemWidth(0), 6 + 6 + 70);
    EXPECT_EQ(r.headerNotes.back(), (std::pair<int, int>{RVN_DIVIDERDBLCLICK, 0}));

    const _RVSUBITEM locked = Def("L", 40, 0, 0, 0x4000 | (FHX_LOCKWIDTH << 16));
    r.RedefineSubItem(0, &locked);
    r.OnHeaderDividerDblClick(0);
    EXPECT_EQ(r.GetSubItemWidth(0), 40);

    r.SetSubItemWidth(0, 40);
    const _RVSUBITEM free = Def("F", 40);
    r.RedefineSubItem(0, &free);
    // A nonzero answer to the notification suppresses the fit; otherwise the width would become 82
    // again.
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_DIVIDERDBLCLICK ? 1 : 0; };
    r.OnHeaderDividerDblClick(0);
    EXPECT_EQ(r.GetSubItemWidth(0), 40);
}

TEST(ReportColumns, DraggingAColumnOutRemovesItWhenAllowed)
{
    TestReport r(RVS_ALLOWCOLUMNREMOVAL);
    r.Columns({100, 80});
    EXPECT_TRUE(r.OnHeaderEndDrag(1, FHDROP_OUTSIDE));
    EXPECT_EQ(r.header.Titles(), (V{"C0"}));
    EXPECT_FALSE(r.OnHeaderEndDrag(0, FHDROP_KEPT));
    EXPECT_TRUE(r.NeedsReorder());

    TestReport kept;
    kept.Columns({100, 80});
    EXPECT_FALSE(kept.OnHeaderEndDrag(1, FHDROP_TARGET));
    EXPECT_EQ(kept.header.Titles(), (V{"C0", "C1"}));

    // A reorder at the next paint reads the header's new order.
    kept.header.order = {1, 0};
    kept.ReorderIfNeeded();
    EXPECT_EQ(kept.GetSubItemFromColumn(0), 1);
}

TEST(ReportColumns, TheFocusColumnFollowsItsSubItem)
{
    TestReport r(RVS_FOCUSSUBITEMS);
    r.Columns({100, 80, 60});
    r.Rows({"a"});
    ASSERT_TRUE(r.AdjustFocus(0, 2));
    // The focus is kept as a column, so the reorder must turn 2 into 0 for it to stay on sub-item
    // 2. Hiding that sub-item then clears it to -1.
    r.header.order = {2, 0, 1};
    r.MarkReorder();
    r.ReorderIfNeeded();
    EXPECT_EQ(r.GetFocusColumn(), 0);
    ASSERT_TRUE(r.DeactivateSubItem(0));
    EXPECT_EQ(r.GetFocusColumn(), 0);
    ASSERT_TRUE(r.DeactivateSubItem(2));
    EXPECT_EQ(r.GetFocusColumn(), -1);
}

TEST(ReportColumns, TipTextsUseTheFormatAsAPattern)
{
    TestReport r;
    const _RVSUBITEM tip = Def("Name", 50, 0, 0, 0x4000 | (FHX_TOOLTIP << 16));
    r.DefineSubItem(0, &tip);
    r.ActivateSubItem(0, 0);
    EXPECT_EQ(r.header.items[0].ex.strTipText, "Sort by: Name");
    // Only the first %s takes the title, and %% becomes one percent sign. Other sequences stay as
    // typed, so %d and %n fetch no arguments.
    ASSERT_TRUE(r.ModifyProperty(RVP_SORTTOOLTIP, reinterpret_cast<RvLParam>("%d%n %s (100%%) %s")));
    r.SetSubItemWidth(0, 60);
    EXPECT_EQ(r.header.items[0].ex.strTipText, "%d%n Name (100%) %s");
}

}  // namespace
