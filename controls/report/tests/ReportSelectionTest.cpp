/*
 * Drives the report model with key presses, clicks and direct calls, then compares focus, anchor,
 * selection, scroll position and notifications with what is expected. Most tests fill a report,
 * turn a row into a click point with RowPoint, send the input and read the selection back as a
 * list of item indices. The answer hook of the test report plays the parent window, and a nonzero
 * answer vetoes or takes over an action. Row -1 means the edit row and -2 no row.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace reporttest;

// Rows are 10 pixels high from y 20; ten of them are wholly visible.
RvPoint RowPoint(TestReport& r, int row, int x = 30)
{
    // Aims at the middle of the row and allows for scrolling: row 3 gives y 55 with top index 0
    // and y 45 with top index 1. The row has to be in view for the click to reach it.
    return RvPoint{x, 20 + 10 * (row - r.GetTopIndex()) + 5};
}

std::vector<int> Range(int first, int last)
{
    // Both ends are included, and a last below first gives an empty list.
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

void AddRows(TestReport& r, int n)
{
    // Defines the column as well, so rows added to the same report later need no further set-up.
    r.Columns({100});
    for (int i = 0; i < n; ++i)
        r.AddItem(std::to_string(i).c_str());
}

TEST(ReportSelection, KeyboardMovesFocusSelectionAndAnchor)
{
    struct Key {
        unsigned vk;
        bool shift, ctrl;
    };
    // Each case starts with a plain click, which sets focus, anchor and selection to one row.
    // Shift keeps the anchor and selects from it to the focus, while Ctrl with an arrow moves
    // focus and anchor but leaves the selection. With 20 rows and 10 in view the last top index is
    // 10. Page down from row 3 first goes to row 9, the last one in view, and only the second
    // press scrolls, to row 19.
    struct Case {
        const char* name;
        unsigned style;
        int click;
        std::vector<Key> keys;
        int focus, anchor;
        std::vector<int> selected;
        int top;
    } cases[] = {
        {"down", 0, 3, {{rvkey::kDown, false, false}}, 4, 4, {4}, 0},
        {"shift down", 0, 3, {{rvkey::kDown, true, false}}, 4, 3, {3, 4}, 0},
        {"ctrl down", 0, 3, {{rvkey::kDown, false, true}}, 4, 4, {3}, 0},
        {"ctrl down, space", 0, 3, {{rvkey::kDown, false, true}, {rvkey::kSpace, false, false}}, 4, 4, {3, 4}, 0},
        {"ctrl space", 0, 3, {{rvkey::kSpace, false, true}}, 3, 3, {}, 0},
        {"up", 0, 3, {{rvkey::kUp, false, false}}, 2, 2, {2}, 0},
        {"up at the top", 0, 0, {{rvkey::kUp, false, false}}, 0, 0, {0}, 0},
        {"up to the edit row", RVS_SHOWEDITROW, 0, {{rvkey::kUp, false, false}}, -1, -1, {-1}, 0},
        {"down at the end", 0, 9, {{rvkey::kEnd, false, false}, {rvkey::kDown, false, false}}, 19, 19, {19}, 10},
        {"home", 0, 5, {{rvkey::kHome, false, false}}, 0, 0, {0}, 0},
        {"end", 0, 5, {{rvkey::kEnd, false, false}}, 19, 19, {19}, 10},
        {"shift end", 0, 5, {{rvkey::kEnd, true, false}}, 19, 5, Range(5, 19), 10},
        {"page down", 0, 3, {{rvkey::kNext, false, false}}, 9, 9, {9}, 0},
        {"page down twice", 0, 3, {{rvkey::kNext, false, false}, {rvkey::kNext, false, false}}, 19, 19, {19}, 10},
        {"shift page down", 0, 3, {{rvkey::kNext, true, false}}, 9, 3, Range(3, 9), 0},
        {"page up", 0, 5, {{rvkey::kPrior, false, false}}, 0, 0, {0}, 0},
        {"single select", RVS_SINGLESELECT, 3, {{rvkey::kDown, true, false}}, 4, 3, {4}, 0},
    };
    for (const Case& c : cases) {
        // A new report for each case, so no focus, anchor or scrolling carries over.
        TestReport r(c.style);
        AddRows(r, 20);
        r.OnLButtonDown(0, RowPoint(r, c.click));
        for (const Key& k : c.keys)
            r.OnKeyDown(k.vk, 0, k.shift, k.ctrl);
        EXPECT_EQ(r.GetFocusRow(), c.focus) << c.name;
        EXPECT_EQ(r.GetAnchorRow(), c.anchor) << c.name;
        EXPECT_EQ(r.Selected(), c.selected) << c.name;
        EXPECT_EQ(r.GetTopIndex(), c.top) << c.name;
    }
}

TEST(ReportSelection, DownFromNoFocusLandsOnTheFirstRowOrTheEditRow)
{
    for (unsigned style : {0u, RVS_SHOWEDITROW}) {
        TestReport r(style);
        AddRows(r, 3);
        // Emptying the report takes the focus away, and the rows added next do not bring it back,
        // which gives the starting state of -2.
        r.DeleteAllItems();
        r.Rows({"a", "b"});
        ASSERT_EQ(r.GetFocusRow(), -2);
        r.OnKeyDown(rvkey::kDown, 0, false, false);
        EXPECT_EQ(r.GetFocusRow(), style ? -1 : 0);
        EXPECT_EQ(r.GetFirstSelectedItem(), style ? -1 : 0);
    }
}

TEST(ReportSelection, ShiftAndControlClicks)
{
    TestReport r;
    AddRows(r, 8);
    r.OnLButtonDown(0, RowPoint(r, 2));
    // Extends from the anchor at row 2, which stays there so that a further Shift click would
    // start from it again.
    r.OnLButtonDown(kRvKeyShift, RowPoint(r, 5));
    EXPECT_EQ(r.Selected(), Range(2, 5));
    EXPECT_EQ(r.GetAnchorRow(), 2);
    // Toggles row 3 out of 2..5 and makes it the anchor, although it is no longer selected.
    r.OnLButtonDown(kRvKeyControl, RowPoint(r, 3));
    EXPECT_EQ(r.Selected(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(r.GetAnchorRow(), 3);
    // Adds 3..7 to the rows already selected instead of replacing them, and unlike Shift alone it
    // moves the anchor to the clicked row.
    r.OnLButtonDown(kRvKeyShift | kRvKeyControl, RowPoint(r, 7));
    EXPECT_EQ(r.Selected(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(r.GetAnchorRow(), 7);

    TestReport single(RVS_SINGLESELECT);
    AddRows(single, 8);
    single.OnLButtonDown(0, RowPoint(single, 2));
    single.OnLButtonDown(kRvKeyShift, RowPoint(single, 5));
    EXPECT_EQ(single.Selected(), (std::vector<int>{5}));
}

TEST(ReportSelection, TheParentMayVetoSingleItems)
{
    TestReport r;
    AddRows(r, 6);
    // A nonzero answer refuses the change for item 2 alone; the rest of the range 0..3 is still
    // selected.
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_SELECTIONCHANGING && n.iItem == 2 ? 1 : 0; };
    r.OnLButtonDown(0, RowPoint(r, 0));
    r.OnLButtonDown(kRvKeyShift, RowPoint(r, 3));
    EXPECT_EQ(r.Selected(), (std::vector<int>{0, 1, 3}));

    // A vetoed deselection keeps the item selected and listed.
    r.answer = nullptr;
    r.OnLButtonDown(kRvKeyControl, RowPoint(r, 2));
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_SELECTIONCHANGING && n.iItem == 2 ? 1 : 0; };
    // A plain click deselects everything else first. The parent refuses this for item 2, so it
    // remains beside the newly clicked item 5.
    r.OnLButtonDown(0, RowPoint(r, 5));
    EXPECT_EQ(r.Selected(), (std::vector<int>{2, 5}));
    // Selected walks from item to item while this call returns the list, so both views must agree
    // after a veto.
    EXPECT_EQ(r.GetSelectionList(), (std::vector<int>{2, 5}));
}

TEST(ReportSelection, ClickNotificationsCanTakeOver)
{
    TestReport r;
    AddRows(r, 4);
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_ITEMCLICK ? 1 : 0; };
    EXPECT_TRUE(r.OnLButtonDown(0, RowPoint(r, 1)));
    EXPECT_TRUE(r.Selected().empty());
    // The click is the one notification: once the parent has taken it over, no selection change is
    // even asked for.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].iItem, 1);
    EXPECT_EQ(r.notes[0].nFlags, RVHT_ONITEMTEXT);

    r.answer = nullptr;
    r.OnLButtonDown(0, RowPoint(r, 1));
    r.answer = [](const RvNotify& n) { return n.nCode == RVN_ITEMRCLICK ? 1 : 0; };
    // The parent handles the right click, so the call returns true and the selection stays on item
    // 1.
    EXPECT_TRUE(r.OnRButtonDown(0, RowPoint(r, 2)));
    EXPECT_EQ(r.Selected(), (std::vector<int>{1}));
    r.answer = nullptr;
    // Left to the model, a right click returns false and selects the row under it; with Ctrl held,
    // as below, it leaves the selection alone.
    EXPECT_FALSE(r.OnRButtonDown(0, RowPoint(r, 2)));
    EXPECT_EQ(r.Selected(), (std::vector<int>{2}));
    EXPECT_FALSE(r.OnRButtonDown(kRvKeyControl, RowPoint(r, 3)));
    EXPECT_EQ(r.Selected(), (std::vector<int>{2}));
}

TEST(ReportSelection, ASecondClickOrATypedCharacterEditsTheFocusedCell)
{
    TestReport r(RVS_FOCUSSUBITEMS);
    r.Columns({100, 100});
    r.Rows({"a", "b"});
    // With two columns of 100 pixels, x 150 falls into column 1. The first click only moves the
    // focus there, and the second finds the cell focused and starts the edit.
    r.OnLButtonDown(0, RowPoint(r, 1, 150));
    EXPECT_TRUE(r.edits.empty());
    EXPECT_EQ(r.GetFocusColumn(), 1);
    r.OnLButtonDown(0, RowPoint(r, 1, 150));
    ASSERT_EQ(r.edits.size(), 1u);
    EXPECT_EQ(r.edits[0], (std::vector<int>{1, 1, 1}));

    // The key press goes first because OnChar depends on the modifiers it left behind: after the
    // plain key the character opens an edit, after the one with Ctrl it does not.
    r.OnKeyDown('A', 0, false, false);
    EXPECT_FALSE(r.OnChar('a'));
    EXPECT_EQ(r.edits.back(), (std::vector<int>{1, 1, 'a'}));
    r.OnKeyDown('A', 0, false, true);
    EXPECT_TRUE(r.OnChar(1));
    EXPECT_EQ(r.edits.size(), 2u);
}

TEST(ReportSelection, FocusSkipsColumnsThatTakeNone)
{
    TestReport r(RVS_FOCUSSUBITEMS);
    r.Columns({50, 50, 50});
    _RVSUBITEM nofocus{0x4000 | RVCF_SUBITEM_NOFOCUS, 50, 0, 0, 0, "N"};
    r.RedefineSubItem(1, &nofocus);
    r.Rows({"a"});
    // Refused in turn: a column that takes no focus, a row that does not exist and a column that
    // does not exist.
    EXPECT_FALSE(r.AdjustFocus(0, 1));
    EXPECT_FALSE(r.AdjustFocus(1, 0));
    EXPECT_FALSE(r.AdjustFocus(0, 3));
    ASSERT_TRUE(r.AdjustFocus(0, 0));
    // Passes over column 1 and lands on 2, where another press to the right changes nothing. Going
    // left passes over it too, and from column 0 leads to -1, no column.
    r.OnKeyDown(rvkey::kRight, 0, false, false);
    EXPECT_EQ(r.GetFocusColumn(), 2);
    r.OnKeyDown(rvkey::kRight, 0, false, false);
    EXPECT_EQ(r.GetFocusColumn(), 2);
    r.OnKeyDown(rvkey::kLeft, 0, false, false);
    EXPECT_EQ(r.GetFocusColumn(), 0);
    r.OnKeyDown(rvkey::kLeft, 0, false, false);
    EXPECT_EQ(r.GetFocusColumn(), -1);
}

TEST(ReportSelection, WholeSelectionOperationsKeepTheFocusAndStayQuiet)
{
    TestReport r;
    AddRows(r, 5);
    r.OnLButtonDown(0, RowPoint(r, 2));
    // Drops what the click reported, so that the check for silence below covers the programmatic
    // calls alone.
    r.notes.clear();
    r.SelectAll();
    EXPECT_EQ(r.Selected(), Range(0, 4));
    EXPECT_EQ(r.GetFocusRow(), 2);
    // Adding a row that is already selected must not toggle it: the inversion that follows has to
    // find all five selected and leave none.
    r.SetSelection(1, true);
    r.InvertSelection();
    EXPECT_EQ(r.Selected(), (std::vector<int>{}));
    r.SetSelection(3);
    r.InvertSelection();
    EXPECT_EQ(r.Selected(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(r.GetFocusRow(), 3);
    r.ClearSelection();
    EXPECT_TRUE(r.Selected().empty());
    EXPECT_TRUE(r.notes.empty());

    int items[8];
    r.SetSelection(4);
    r.SetSelection(0, true);
    // There is room for one index, yet the result counts the whole selection. The item stored is 0
    // although 4 was selected first, so the order is by row and not by time of selection.
    EXPECT_EQ(r.GetSelectedItems(items, 1), 2);
    EXPECT_EQ(items[0], 0);
}

TEST(ReportSelection, CopyTextJoinsColumnsAndEndsRowsWithALineFeed)
{
    TestReport r;
    r.Columns({100, 100});
    r.Rows({"a\tb", "x", "unselected"});
    r.SetItemText(0, 1, "c");
    r.SetItemImage(1, 1, 3);
    r.SetSelection(1);
    r.SetSelection(0, true);
    // The tab inside "a\tb" turns into a space, since tabs separate the columns here. A cell
    // without text shows its image number, 3. Rows come in display order although row 1 was
    // selected first.
    EXPECT_EQ(r.BuildCopyText(), "a b\tc\nx\t3\n");

    // Changing the header alone does not rearrange the report; the change has to be marked and
    // then carried out by the two calls below.
    r.header.order = {1, 0};
    r.MarkReorder();
    r.ReorderIfNeeded();
    // With a semicolon as separator the tab in the text is kept.
    EXPECT_EQ(r.GetItemString(0, ';'), "c;a\tb\n");
}

}  // namespace
