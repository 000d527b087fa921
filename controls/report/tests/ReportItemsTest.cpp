/*
 * Checks what the report keeps for its rows: texts and other values, states, the selection, the
 * focus and the order in which items appear. Items are numbered as stored and rows as shown, so
 * the two differ after a move, and an insertion or deletion has to renumber both along with the
 * selection and the focus. TestReport's notes list collects the notifications that the deletion
 * tests compare. Item -1 is the edit row, and -2 is what a refused insertion returns.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace reporttest;

std::vector<int> RowArray(TestReport& r)
{
    return r.GetItemRowArray();
}

TEST(ReportItems, StartWithTheDefaults)
{
    CReportModel r;
    EXPECT_EQ(r.GetItemHeight(), 10);
    EXPECT_EQ(r.GetDefaultWidth(), 200);
    EXPECT_EQ(r.GetSpacing(), 6);
    EXPECT_EQ(r.GetCheckWidth(), 8);
    EXPECT_EQ(r.GetCheckHeight(), 8);
    EXPECT_EQ(r.GetFocusRow(), -1);
    EXPECT_EQ(r.GetFocusColumn(), -1);
    EXPECT_EQ(r.GetSubItemCount(), 0);
    EXPECT_EQ(r.GetEmptyText(), "There are no items to show.");
}

TEST(ReportItems, InsertionMovesRowsSelectionAndFocusBelowIt)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c"});
    ASSERT_TRUE(r.MoveDown(0));  // rows show items 1, 0, 2
    r.SetSelection(0);           // item 0 on row 1 is selected and focused
    ASSERT_EQ(r.GetFocusRow(), 1);

    // Item 0 becomes 1 and its row 1 becomes 2. The entries of the row array change as well as
    // their places: items 1, 0, 2 turn into 2, 1, 3 behind the new 0.
    ASSERT_EQ(r.InsertItem(0, "new"), 0);

    EXPECT_EQ(RowArray(r), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(r.GetFocusRow(), 2);
    EXPECT_EQ(r.Selected(), (std::vector<int>{1}));
    EXPECT_EQ(r.GetSelectionList(), (std::vector<int>{1}));
    EXPECT_EQ(r.GetItemTextString(1, 0), "a");
    EXPECT_EQ(r.GetItemFromRow(2), 1);
}

TEST(ReportItems, DeletionNotifiesAndMovesSelectionAndFocusUp)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c", "d"});
    for (int i = 0; i < 4; ++i)
        r.SetItemData(i, 100 + i);
    int items[] = {1, 3};
    r.SetSelection(items, 2);
    r.AdjustFocus(2, -1);

    EXPECT_EQ(r.DeleteItem(1), 1);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].nCode, RVN_ITEMDELETED);
    EXPECT_EQ(r.notes[0].iItem, 1);
    // The notification carries the data of the deleted item, 100 + 1, so a receiver can tell which
    // record went.
    EXPECT_EQ(r.notes[0].lParam, 101);
    EXPECT_EQ(r.GetItemCount(), 3);
    // Item 3 was selected and is now item 2; the deleted item drops out of the selection.
    EXPECT_EQ(r.Selected(), (std::vector<int>{2}));
    EXPECT_EQ(r.GetFocusRow(), 1);  // still on "c"
    EXPECT_EQ(r.GetItemTextString(r.GetItemFromRow(1), 0), "c");

    // The focused row itself goes: the focus moves up.
    EXPECT_EQ(r.DeleteItem(1), 1);
    EXPECT_EQ(r.GetFocusRow(), 0);
    EXPECT_EQ(r.GetState(0) & RVIS_FOCUSED, RVIS_FOCUSED);

    // An index outside the items returns 0, unlike the -2 of a control whose style forbids
    // deletion.
    EXPECT_EQ(r.DeleteItem(-1), 0);
    EXPECT_EQ(r.DeleteItem(5), 0);
}

TEST(ReportItems, DeleteAllNotifiesEveryItemInOrder)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c"});
    r.SetSelection(1);
    ASSERT_TRUE(r.DeleteAllItems());
    std::vector<int> deleted;
    for (const RvNotify& n : r.notes)
        deleted.push_back(n.iItem);
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.GetItemCount(), 0);
    // The focus ends at -2 because -1 would name the edit row.
    EXPECT_EQ(r.GetFocusRow(), -2);
    EXPECT_TRUE(r.GetSelectionList().empty());
}

TEST(ReportItems, SetItemKeepsTheStatesTheControlOwns)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b"});
    r.SetSelection(1);

    _RVITEM rvi{};
    rvi.nMask = RVIF_STATE;
    rvi.iItem = 0;
    rvi.iSubItem = 0;
    // Focus and selection are masked out of a caller's state, as is RVIS_TREEOPEN below, and the
    // bits the control has set itself survive the write. Otherwise a row could look selected
    // without being in the selection list.
    rvi.nState = RVIS_FOCUSED | RVIS_SELECTED | RVIS_BOLD;
    ASSERT_TRUE(r.SetItem(&rvi));
    EXPECT_EQ(r.GetItemStruct(0, -1).nState, RVIS_BOLD);

    rvi.iItem = 1;
    rvi.nState = RVIS_TREEOPEN | RVIS_READONLY;
    ASSERT_TRUE(r.SetItem(&rvi));
    EXPECT_EQ(r.GetItemStruct(1, -1).nState, RVIS_FOCUSED | RVIS_SELECTED | RVIS_READONLY);
}

TEST(ReportItems, SubItemValuesKeepEveryCharacter)
{
    TestReport r;
    r.Columns({100, 100});
    r.Rows({"x"});
    // The text holds both separators tried here, parentheses and a two-byte UTF-8 character, so
    // splitting stored values at a separator would damage it.
    const char* text = "(1,2,3)|Ann|\xC3\xA9)(";
    ASSERT_TRUE(r.SetItemText(0, 1, text));
    ASSERT_TRUE(r.SetItemImage(0, 1, 3));
    EXPECT_EQ(r.GetItemTextString(0, 1), text);
    EXPECT_EQ(r.GetItemImage(0, 1), 3);
    EXPECT_EQ(r.GetItemTextString(0, 0), "x");
    EXPECT_EQ(r.GetItemImage(0, 0), -1);

    // The separator property changes no stored data.
    ASSERT_TRUE(r.ModifyProperty(RVP_SEPARATOR, '('));
    EXPECT_EQ(r.GetItemTextString(0, 1), text);
    ASSERT_TRUE(r.ModifyProperty(RVP_SEPARATOR, '|'));
}

TEST(ReportItems, TextsAreCutAt255BytesAndCopiedWithTheirNul)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"abc"});
    char buf[3] = {'x', 'x', 'x'};
    // The size counts the terminating NUL but the result does not: 3 bytes hold "ab" and return 2.
    // A size of 1 leaves room for the NUL alone and returns 0.
    EXPECT_EQ(r.GetItemText(0, 0, buf, 3), 2);
    EXPECT_STREQ(buf, "ab");

    const std::string longText(300, 'q');
    r.SetItemText(0, 0, longText.c_str());
    EXPECT_EQ(r.GetItemTextString(0, 0), std::string(255, 'q'));

    char one[1] = {'x'};
    EXPECT_EQ(r.GetItemText(0, 0, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST(ReportItems, MaskTellsWhichValuesAreSet)
{
    TestReport r;
    r.Columns({100, 100});
    r.Rows({"a"});
    char buf[16];
    auto maskOf = [&](int sub) {
        // nMask starts at 0, so the bits returned come from GetItem. State and lParam are reported
        // even for a cell that was not set.
        _RVITEM rvi{};
        rvi.iItem = 0;
        rvi.iSubItem = sub;
        rvi.lpszText = buf;
        rvi.iTextMax = sizeof buf;
        EXPECT_TRUE(r.GetItem(&rvi));
        return rvi.nMask;
    };
    EXPECT_EQ(maskOf(1), RVIF_STATE | RVIF_LPARAM);  // never set
    r.SetItemCheck(0, 1, 1);
    EXPECT_EQ(maskOf(1), RVIF_STATE | RVIF_LPARAM | RVIF_CHECK);
    // An empty string counts as a set text; a null pointer removes it.
    r.SetItemText(0, 1, "");
    EXPECT_EQ(maskOf(1), RVIF_STATE | RVIF_LPARAM | RVIF_CHECK | RVIF_TEXT);
    r.SetItemText(0, 1, nullptr);
    EXPECT_EQ(maskOf(1), RVIF_STATE | RVIF_LPARAM | RVIF_CHECK);

    _RVITEM rvi{};
    rvi.iItem = 0;
    rvi.iSubItem = 0;
    rvi.nMask = RVIF_PREVIEW | RVIF_INDENT | RVIF_BKCOLOR;
    rvi.nPreview = 30;
    // An indent of 0 still counts as set, since the mask and not the value decides. Text is not in
    // this mask and must survive the call.
    rvi.iIndent = 0;
    rvi.iBkColor = 2;
    ASSERT_TRUE(r.SetItem(&rvi));
    EXPECT_EQ(maskOf(0), RVIF_STATE | RVIF_LPARAM | RVIF_TEXT | RVIF_PREVIEW | RVIF_INDENT | RVIF_BKCOLOR);
}

TEST(ReportItems, OperationsOutsideTheItemsFail)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a"});
    struct Case {
        int item, sub;
    } cases[] = {{-2, 0}, {1, 0}, {0, 1}};
    for (const Case& c : cases) {
        _RVITEM rvi{};
        rvi.iItem = c.item;
        rvi.iSubItem = c.sub;
        EXPECT_FALSE(r.GetItem(&rvi)) << c.item << "," << c.sub;
        EXPECT_FALSE(r.SetItem(&rvi)) << c.item << "," << c.sub;
        EXPECT_EQ(r.GetItemImage(c.item, c.sub), -1);
    }
    EXPECT_EQ(r.InsertItem(5, "x"), -2);
    EXPECT_THROW(r.GetItemHandle(3), std::invalid_argument);
    EXPECT_THROW(r.GetColor(0), std::invalid_argument);
    // The edit row is item -1.
    EXPECT_TRUE(r.SetItemText(-1, 0, "edit"));
    EXPECT_EQ(r.GetItemTextString(-1, 0), "edit");
}

TEST(ReportItems, VirtualAndTreeControlsRefuseFlatItemChanges)
{
    for (unsigned style : {RVS_OWNERDATA, RVS_TREEVIEW}) {
        TestReport r(style);
        r.Columns({100});
        EXPECT_EQ(r.InsertItem(0, "a"), -2) << style;
        EXPECT_EQ(r.DeleteItem(0), -2) << style;
    }
    TestReport v(RVS_OWNERDATA);
    v.Columns({100});
    EXPECT_FALSE(v.SetItemText(0, 0, "x"));
    EXPECT_FALSE(v.DeleteAllItems());
}

TEST(ReportItems, AddingWithoutDescriptorCopiesTheEditRow)
{
    TestReport r;
    r.Columns({100, 100});
    r.SetItemText(-1, 0, "typed");
    r.SetItemCheck(-1, 1, 1);
    // The cast picks the descriptor overload, as a bare nullptr would also match the one taking
    // text.
    const int i = r.AddItem(static_cast<_RVITEM*>(nullptr));
    ASSERT_EQ(i, 0);
    EXPECT_EQ(r.GetItemTextString(0, 0), "typed");
    EXPECT_EQ(r.GetItemCheck(0, 1), 1);
}

TEST(ReportItems, RowArraysAreReplacedOnlyByPermutations)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c"});
    r.SetSelection(0);
    // One entry missing, one item twice, one item that does not exist: any of these would leave an
    // item without a row of its own.
    EXPECT_FALSE(r.SetItemRowArray({0, 1}));
    EXPECT_FALSE(r.SetItemRowArray({0, 0, 1}));
    EXPECT_FALSE(r.SetItemRowArray({0, 1, 7}));
    ASSERT_TRUE(r.SetItemRowArray({2, 1, 0}));
    // The focus follows item 0 from row 0 to row 2.
    EXPECT_EQ(r.GetFocusRow(), 2);
    EXPECT_EQ(r.GetRowFromItem(2), 0);
    EXPECT_FALSE(r.MoveUp(0));
    EXPECT_FALSE(r.MoveDown(2));
}

TEST(ReportItems, PropertiesOutsideTheirValuesAreRefused)
{
    TestReport r;
    struct Case {
        unsigned property;
        RvLParam value;
        bool accepted;
    } cases[] = {
        {RVP_GRIDSTYLE, 3, false}, {RVP_GRIDSTYLE, 0, true},    {RVP_CHECKBOXLOOK, 3, false},
        {RVP_CHECKBOXLOOK, 1, true}, {RVP_BLENDMODE, 4, false}, {RVP_BLENDMODE, 3, true},
        {0, 0, false},               {16, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.ModifyProperty(c.property, c.value), c.accepted) << c.property << "=" << c.value;
    EXPECT_EQ(r.GetGridStyle(), RVP_GRID_DOTTED);
    // The height sits in the upper 16 bits and the width in the lower.
    ASSERT_TRUE(r.ModifyProperty(RVP_CHECKSIZE, (13 << 16) | 11));
    EXPECT_EQ(r.GetCheckWidth(), 11);
    EXPECT_EQ(r.GetCheckHeight(), 13);
}

}  // namespace
