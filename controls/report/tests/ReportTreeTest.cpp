/*
 * Checks the report model in tree view: which rows are shown, how branches open and close, and
 * where focus and selection go when nodes are hidden or deleted. Most tests start from the small
 * Tree fixture, act on it through node handles and compare the texts of the visible rows. Nodes
 * have both a handle and an item index, and the index can change when other nodes are deleted. Row
 * numbers cover open branches only, so they change with each opening and closing.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace reporttest;

// A (A1, A2 (A2x)), B; items 0..4 in insertion order A, B, A1, A2, A2x, with
// data 10 + item.
struct Tree {
    TestReport r{RVS_TREEVIEW};
    HTREEITEM a, b, a1, a2, a2x;

    Tree()
    {
        r.Columns({100});
        a = Add("A", RvTreeRoot());
        b = Add("B", RvTreeRoot());
        a1 = Add("A1", a);
        a2 = Add("A2", a);
        a2x = Add("A2x", a2);
    }
    HTREEITEM Add(const char* text, HTREEITEM parent, HTREEITEM after = RvTreeLast())
    {
        HTREEITEM h = r.InsertItem(text, -1, -1, -1, parent, after);
        // The data keep the index a node had when it was added, so a notification can still be
        // traced to its node after deletions have renumbered the items.
        r.SetItemData(r.GetItemIndex(h), 10 + r.GetItemIndex(h));
        return h;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> t;
        for (int row = 0; row < r.GetRowCount(); ++row)
            t.push_back(r.GetItemTextString(r.GetItemFromRow(row), 0));
        return t;
    }
    // Gives "" for the edit row and for no focus alike; a test that needs to tell them apart must
    // ask for the row itself.
    std::string Focus() { return r.GetFocusRow() < 0 ? "" : r.GetItemTextString(r.GetItemFromRow(r.GetFocusRow()), 0); }
    using V = std::vector<std::string>;
};

TEST(ReportTree, RowsShowOpenBranchesWithLevelsAndBoxes)
{
    Tree t;
    EXPECT_EQ(t.Rows(), Tree::V({"A", "B"}));
    // A has children and so gets a box, closed at first; the leaf B has neither box state.
    EXPECT_EQ(t.r.GetItemStruct(0, -1).nState & (RVIS_TREEOPEN | RVIS_TREECLOSED), RVIS_TREECLOSED);
    EXPECT_EQ(t.r.GetItemStruct(1, -1).nState & (RVIS_TREEOPEN | RVIS_TREECLOSED), 0u);

    ASSERT_TRUE(t.r.Expand(t.a, 1));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "B"}));
    EXPECT_EQ(t.r.GetItemStruct(0, -1).nState & RVIS_TREEOPEN, RVIS_TREEOPEN);
    // The indent grows by one for each level: A1 has 2, and A2x below A2 has 3.
    EXPECT_EQ(t.r.GetItemStruct(2, -1).iIndent, 2);
    ASSERT_TRUE(t.r.Expand(t.a2, 2));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "A2x", "B"}));
    EXPECT_EQ(t.r.GetItemStruct(4, -1).iIndent, 3);
    ASSERT_TRUE(t.r.Expand(t.a, 0));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "B"}));

    // An unknown action code is refused, and so is the root, which has no row of its own to open.
    EXPECT_FALSE(t.r.Expand(t.a, 3));
    EXPECT_FALSE(t.r.Expand(RvTreeRoot(), 1));
}

TEST(ReportTree, InsertionPlacesNodesWhereAsked)
{
    Tree t;
    t.Add("Z", RvTreeRoot(), RvTreeFirst());
    t.Add("M", RvTreeRoot(), t.a);
    EXPECT_EQ(t.Rows(), Tree::V({"Z", "A", "M", "B"}));
    // The siblings Z, A, M, B are not in order. C is compared from the front and stops at Z at
    // once, although A comes later.
    t.Add("C", RvTreeRoot(), RvTreeSort());  // before the first sibling not below it
    EXPECT_EQ(t.Rows(), Tree::V({"C", "Z", "A", "M", "B"}));

    // Handles belong to the tree view; without that style inserting a node gives null.
    TestReport flat(RVS_OUTLINE);
    flat.Columns({100});
    EXPECT_EQ(flat.InsertItem("x", -1, -1, -1, RvTreeRoot(), RvTreeLast()), nullptr);
}

TEST(ReportTree, ExpandAllStopsAtTheDepthAsked)
{
    Tree t;
    // Depth 1 opens A but not A2 one level further down, while -1 sets no limit.
    ASSERT_TRUE(t.r.ExpandAll(RvTreeRoot(), 1, 1));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "B"}));
    ASSERT_TRUE(t.r.ExpandAll(RvTreeRoot(), 1, -1));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "A2x", "B"}));
    // Closes A alone. A2 keeps its open state while hidden, which is why opening just A again
    // brings A2x back as well.
    ASSERT_TRUE(t.r.ExpandAll(t.a, 0, 0));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "B"}));
    ASSERT_TRUE(t.r.ExpandAll(t.a, 1, 0));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "A2x", "B"}));  // A2 stayed open
}

TEST(ReportTree, CollapsingMovesTheFocusUpAndDeselectsTheBranch)
{
    Tree t;
    t.r.ExpandAll(RvTreeRoot(), 1, -1);
    t.r.SetSelection(1);         // B
    t.r.SetSelection(2, true);   // A1
    t.r.SetSelection(4, true);   // A2x, focused
    ASSERT_EQ(t.Focus(), "A2x");

    // Hiding A2x deselects it and hands the focus to A2. A2 is focused without becoming selected,
    // so the selection is left with B and A1.
    t.r.Expand(t.a2, 0);
    EXPECT_EQ(t.Focus(), "A2");
    EXPECT_EQ(t.r.Selected(), (std::vector<int>{1, 2}));

    t.r.Expand(t.a, 0);
    EXPECT_EQ(t.Focus(), "A");
    EXPECT_EQ(t.r.Selected(), (std::vector<int>{1}));
    // The item's state flag must agree with the focus row, not just the row number.
    EXPECT_EQ(t.r.GetItemStruct(0, -1).nState & RVIS_FOCUSED, RVIS_FOCUSED);

    // Opening again keeps the focus where it is.
    t.r.Expand(t.a, 1);
    EXPECT_EQ(t.Focus(), "A");
}

TEST(ReportTree, DeletionMovesTheFocusAsTheRulesSay)
{
    // Focus falls to the next sibling, else to the parent. When the focused node goes along with a
    // deleted ancestor, the rule starts from that ancestor: deleting A2 with the focus on A2x
    // leads to A.
    struct Case {
        const char* focus;
        const char* deleted;
        const char* expected;  // "" no focus (the edit row, -1)
    } cases[] = {
        {"A1", "A1", "A2"},  // next sibling
        {"A2", "A2", "A"},   // no next sibling: the parent
        {"A2x", "A2", "A"},  // a descendant of the deleted node
        {"B", "B", ""},      // top level without next sibling
        {"B", "A", "B"},     // elsewhere: stays
    };
    for (const Case& c : cases) {
        // Each case deletes nodes, so each needs its own tree and its own handles.
        Tree t;
        t.r.ExpandAll(RvTreeRoot(), 1, -1);
        std::map<std::string, HTREEITEM> h{{"A", t.a}, {"B", t.b}, {"A1", t.a1}, {"A2", t.a2}, {"A2x", t.a2x}};
        t.r.SetSelection(h[c.focus]);
        ASSERT_TRUE(t.r.DeleteItem(h[c.deleted]));
        EXPECT_EQ(t.Focus(), c.expected) << c.focus << " " << c.deleted;
        if (!*c.expected) {
            // The text "" does not say which negative row has the focus; here it must be the edit
            // row and not -2.
            EXPECT_EQ(t.r.GetFocusRow(), -1);
        }
    }
}

TEST(ReportTree, DeletionNotifiesEachNodeAfterItsDescendants)
{
    Tree t;
    ASSERT_TRUE(t.r.DeleteItem(t.a));
    std::vector<RvLParam> data;
    for (const RvNotify& n : t.r.notes)
        data.push_back(n.lParam);
    // The data are 10 plus the item number, so this reads A1, A2x, A2, A: children come before
    // their parent, and siblings in display order.
    EXPECT_EQ(data, (std::vector<RvLParam>{12, 14, 13, 10}));
    EXPECT_EQ(t.Rows(), Tree::V({"B"}));
    EXPECT_EQ(t.r.GetItemCount(), 1);
    // With the four nodes of the branch gone, B moves down from index 1, while its handle stays
    // valid.
    EXPECT_EQ(t.r.GetItemIndex(t.b), 0);
    EXPECT_FALSE(t.r.DeleteItem(RvTreeRoot()));
}

TEST(ReportTree, TreeSortReversesEqualSiblings)
{
    TestReport r(RVS_TREEVIEW);
    r.Columns({100});
    // The three equal texts have the data 0, 2 and 4. They come out as 4, 2, 0 after "a" and "b",
    // so a tree sort does not keep the order of equal siblings.
    const char* texts[] = {"same", "b", "same", "a", "same"};
    for (const char* text : texts) {
        HTREEITEM h = r.InsertItem(text, -1, -1, -1, RvTreeRoot(), RvTreeLast());
        r.SetItemData(r.GetItemIndex(h), r.GetItemIndex(h));
    }
    ASSERT_TRUE(r.SortItems(0, true));
    std::vector<RvLParam> order;
    for (int row = 0; row < r.GetRowCount(); ++row)
        order.push_back(r.GetItemData(r.GetItemFromRow(row)));
    EXPECT_EQ(order, (std::vector<RvLParam>{3, 1, 4, 2, 0}));
    int sub = -1, asc = 0;
    ASSERT_TRUE(r.GetSortSettings(&sub, &asc));
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(asc, 1);
}

TEST(ReportTree, NavigationAnswersByHandle)
{
    Tree t;
    EXPECT_EQ(t.r.GetNextItem(t.a2x, 0), t.a);
    // Code 1 asks for the next sibling, 2 for the previous one, 3 for the parent and 4 for the
    // first child. Null means there is none; a top-level node also has null for its parent and not
    // the root handle.
    EXPECT_EQ(t.r.GetNextItem(t.a1, 1), t.a2);
    EXPECT_EQ(t.r.GetNextItem(t.a2, 2), t.a1);
    EXPECT_EQ(t.r.GetNextItem(t.a1, 2), nullptr);
    EXPECT_EQ(t.r.GetNextItem(t.a2x, 3), t.a2);
    EXPECT_EQ(t.r.GetNextItem(t.a, 3), nullptr);
    EXPECT_EQ(t.r.GetNextItem(t.a, 4), t.a1);
    EXPECT_EQ(t.r.GetNextItem(RvTreeRoot(), 4), t.a);
    EXPECT_EQ(t.r.GetNextItem(t.a, 9), nullptr);
    t.r.SetSelection(t.b);
    // Code 5 asks for the focused node, so it needs no handle to start from.
    EXPECT_EQ(t.r.GetNextItem(nullptr, 5), t.b);

    // False counts direct children only and true counts all descendants, whether their branches
    // are open or not.
    EXPECT_EQ(t.r.GetItemCount(RvTreeRoot(), false), 2);
    EXPECT_EQ(t.r.GetItemCount(RvTreeRoot(), true), 5);
    EXPECT_EQ(t.r.GetItemCount(t.a, true), 3);
    EXPECT_TRUE(t.r.IsChild(t.a, t.a2));
    // A2x is two levels below A, so it is a descendant but not a child.
    EXPECT_FALSE(t.r.IsChild(t.a, t.a2x));
    EXPECT_TRUE(t.r.IsDescendent(t.a, t.a2x));
    EXPECT_FALSE(t.r.IsDescendent(t.b, t.a2x));
    EXPECT_TRUE(t.r.HasChildren(t.a2));
    EXPECT_EQ(t.r.GetItemHandle(3), t.a2);
    EXPECT_EQ(t.r.GetItemHandle(-1), nullptr);
}

TEST(ReportTree, EnsureVisibleOpensTheAncestors)
{
    Tree t;
    // A2x is hidden behind two closed nodes, A and A2, and both must open for it to get a row.
    ASSERT_TRUE(t.r.EnsureVisible(t.a2x, true));
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "A2x", "B"}));
}

TEST(ReportTree, ArrowKeysWalkTheTree)
{
    Tree t;
    t.r.SetSelection(t.a);
    t.r.OnKeyDown(rvkey::kRight, 0, false, false);  // closed: opens
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "B"}));
    EXPECT_EQ(t.Focus(), "A");
    t.r.OnKeyDown(rvkey::kRight, 0, false, false);  // open: first child
    EXPECT_EQ(t.Focus(), "A1");
    t.r.OnKeyDown(rvkey::kLeft, 0, false, false);   // leaf: the parent alone
    EXPECT_EQ(t.Focus(), "A");
    EXPECT_EQ(t.r.Selected(), (std::vector<int>{0}));
    t.r.OnKeyDown(rvkey::kLeft, 0, false, false);   // open: closes
    EXPECT_EQ(t.Rows(), Tree::V({"A", "B"}));
}

TEST(ReportTree, ClickOnTheTreeBoxTogglesUnlessVetoed)
{
    Tree t;
    // Row 0 is indented one row height (10 px): its box spans x 0..9.
    t.r.OnLButtonDown(0, RvPoint{5, 25});
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "B"}));
    // A click on the box ends there: no item click is reported and no selection change follows.
    EXPECT_EQ(t.r.Codes(), (std::vector<int>{RVN_ITEMEXPANDING, RVN_ITEMEXPANDED}));

    t.r.notes.clear();
    t.r.answer = [](const RvNotify& n) { return n.nCode == RVN_ITEMEXPANDING ? 1 : 0; };
    t.r.OnLButtonDown(0, RvPoint{5, 25});
    EXPECT_EQ(t.Rows(), Tree::V({"A", "A1", "A2", "B"}));
    EXPECT_EQ(t.r.Codes()[0], RVN_ITEMEXPANDING);
    // After the veto the same click goes on as an ordinary click on the item.
    EXPECT_EQ(t.r.Codes()[1], RVN_ITEMCLICK);
}

TEST(ReportTree, CopyTextShowsLevelsAndBoxes)
{
    Tree t;
    t.r.ExpandAll(RvTreeRoot(), 1, -1);
    // Each level below the top adds two blanks, then one character stands for the box: a minus
    // when open, a blank when there is none. A2x therefore starts after five blanks, four for its
    // two levels and one for the missing box.
    EXPECT_EQ(t.r.GetItemString(0, '\t'), "-A\n");
    EXPECT_EQ(t.r.GetItemString(3, '\t'), "  -A2\n");
    EXPECT_EQ(t.r.GetItemString(4, '\t'), "     A2x\n");
    EXPECT_EQ(t.r.GetItemString(1, '\t'), " B\n");
}

}  // namespace
