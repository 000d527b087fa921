/*
 * Runs the report control in virtual mode, where the rows' contents come from a parent callback
 * instead of from the control's own store. Archive wires up a callback that logs its requests, so
 * caching, eviction and refetching show up as plain counts and index pairs. Other tests set their
 * own callback, or none, to check how an answer's mask and text buffer are honoured. The selection
 * tests close the loop: a notification updates the parent's record, and the next read of the item
 * reports the state from that record.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace reporttest;

// A virtual control whose parent answers every request with "item N" and
// records what it was asked.
struct Archive {
    TestReport r{RVS_OWNERDATA | RVS_SINGLESELECT};
    std::vector<std::pair<int, int>> asked;  // item, sub-item
    // Matches no item index, so no item reports itself selected until a test sets it.
    int selected = -2;

    Archive()
    {
        r.Columns({600});
        // The callback holds this, so an Archive must stay where it was built for as long as its
        // report is in use.
        r.parent = [this](_RVITEM& item) {
            asked.emplace_back(item.iItem, item.iSubItem);
            // A request for item-level fields may come without a text buffer, hence the test
            // before writing.
            if (item.lpszText)
                std::snprintf(item.lpszText, static_cast<size_t>(item.iTextMax), "item %d", item.iItem);
            item.nState = item.iItem == selected ? RVIS_SELECTED : 0;
            item.nPreview = 20;
            // The bits are added to the request's own mask; a field set without its bit would not
            // be stored.
            item.nMask |= RVIF_STATE | RVIF_PREVIEW;
            return true;
        };
        r.SetItemCount(1000);
    }
};

TEST(ReportVirtual, ReadsAskTheParentOncePerCachedItem)
{
    Archive a;
    EXPECT_EQ(a.r.GetItemTextString(2, 0), "item 2");
    EXPECT_EQ(a.r.GetItemTextString(2, 0), "item 2");
    EXPECT_EQ(a.r.requests, 1);
    // The first answer also carried the item-level fields, so the preview height is served without
    // a second request.
    EXPECT_EQ(a.r.GetItemStruct(2, -1).nPreview, 20);
    EXPECT_EQ(a.r.requests, 1);

    // Item 130 takes item 2's slot.
    EXPECT_EQ(a.r.GetItemTextString(130, 0), "item 130");
    // 130 and 2 differ by 128 and share a slot, so reading item 2 again costs a third request.
    EXPECT_EQ(a.r.GetItemTextString(2, 0), "item 2");
    EXPECT_EQ(a.asked, (std::vector<std::pair<int, int>>{{2, 0}, {130, 0}, {2, 0}}));
}

TEST(ReportVirtual, ASubItemNeverAnsweredIsAskedForOnItsOwn)
{
    Archive a;
    a.r.GetItemStruct(5, -1);               // item-level fields only
    // Item 5 is cached by now, but its text was not part of the item-level answer, so the read
    // asks once more, for sub-item 0.
    EXPECT_EQ(a.r.GetItemTextString(5, 0), "item 5");
    EXPECT_EQ(a.asked, (std::vector<std::pair<int, int>>{{5, -1}, {5, 0}}));
}

TEST(ReportVirtual, WithoutTheCacheEveryReadAsks)
{
    Archive a;
    ASSERT_TRUE(a.r.ModifyProperty(RVP_ENABLEITEMCACHE, 0));
    a.r.GetItemTextString(7, 0);
    a.r.GetItemTextString(7, 0);
    EXPECT_EQ(a.r.requests, 2);
}

TEST(ReportVirtual, TheAnswerIsStoredAsItsMaskSays)
{
    TestReport r(RVS_OWNERDATA);
    r.Columns({100, 100});
    r.parent = [](_RVITEM& item) {
        item.nMask = RVIF_TEXT | RVIF_IMAGE | RVIF_BKCOLOR | RVIF_LPARAM;
        item.iImage = 4;
        item.iCheck = 1;   // no mask bit: not stored
        item.iBkColor = 2;
        item.iIndent = 3;  // no mask bit
        item.lParam = 99;  // never stored
        std::strcpy(item.lpszText, "x");
        return true;
    };
    r.SetItemCount(3);
    _RVITEM rvi{};
    char buf[8];
    rvi.iItem = 1;
    rvi.iSubItem = 1;
    rvi.lpszText = buf;
    rvi.iTextMax = sizeof buf;
    ASSERT_TRUE(r.GetItem(&rvi));
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(rvi.iImage, 4);
    // Fields without a mask bit come back as -1, not as the 1 and 3 the parent set; lParam reads 0
    // although its bit was set.
    EXPECT_EQ(rvi.iCheck, -1);
    EXPECT_EQ(rvi.iBkColor, 2);
    EXPECT_EQ(rvi.iIndent, -1);
    EXPECT_EQ(rvi.lParam, 0);
}

TEST(ReportVirtual, TheParentsTextIsBoundedByTheBuffer)
{
    TestReport r(RVS_OWNERDATA);
    r.Columns({100});
    // Static, so that the captureless lambda can use it.
    static const std::string elsewhere(1000, 'e');
    r.parent = [](_RVITEM& item) {
        std::memset(item.lpszText, 'w', static_cast<size_t>(item.iTextMax));  // no terminator
        item.lpszText = const_cast<char*>(elsewhere.c_str());                // and a pointer of its own
        return true;
    };
    r.SetItemCount(1);
    // The 'w's show that the control reads its own buffer and ignores the swapped pointer, and
    // that it ends the text itself at 255 characters.
    EXPECT_EQ(r.GetItemTextString(0, 0), std::string(255, 'w'));
}

TEST(ReportVirtual, WithoutAParentItemsStayUntouched)
{
    TestReport r(RVS_OWNERDATA);
    r.Columns({100});
    r.SetItemCount(2);
    _RVITEM rvi{};
    char buf[8];
    rvi.iItem = 0;
    rvi.iSubItem = 0;
    rvi.lpszText = buf;
    rvi.iTextMax = sizeof buf;
    ASSERT_TRUE(r.GetItem(&rvi));
    // GetItem succeeds, but the mask leaves out text and image because nobody supplied them.
    EXPECT_EQ(rvi.nMask, RVIF_STATE | RVIF_LPARAM);
}

TEST(ReportVirtual, ZeroItemsEmptyTheSelectionAndTheFocus)
{
    Archive a;
    a.r.SetSelection(3);
    ASSERT_EQ(a.r.GetFocusRow(), 3);
    a.r.SetItemCount(0);
    EXPECT_TRUE(a.r.GetSelectionList().empty());
    EXPECT_EQ(a.r.GetFocusRow(), -1);
    EXPECT_EQ(a.r.GetItemCount(), 0);
    // An item without a row gives -2, while a missing focus row gives -1.
    EXPECT_EQ(a.r.GetRowFromItem(3), -2);
}

TEST(ReportVirtual, ShrinkingDropsCachedItemsPastTheCount)
{
    Archive a;
    a.r.GetItemTextString(5, 0);
    a.r.SetItemCount(3);
    // Growing again makes item 5 valid, so an entry that had survived the shrink to 3 would answer
    // the next read and leave the count at 1.
    a.r.SetItemCount(10);
    a.r.GetItemTextString(5, 0);
    EXPECT_EQ(a.r.requests, 2);
}

TEST(ReportVirtual, ClicksNotifyAndLeaveTheStateToTheParent)
{
    Archive a;
    a.r.answer = [&a](const RvNotify& n) {
        if (n.nCode == RVN_SELECTIONCHANGED && (n.nState & RVIS_SELECTED))
            a.selected = n.iItem;
        return 0;
    };
    // Rows are 30 pixels high (10 + preview 20) from y 20: row 1 spans 50..79.
    a.r.OnLButtonDown(0, RvPoint{30, 55});
    EXPECT_EQ(a.r.Codes(),
              (std::vector<int>{RVN_ITEMCLICK, RVN_SELECTIONCHANGING, RVN_SELECTIONCHANGED}));
    EXPECT_EQ(a.selected, 1);
    EXPECT_EQ(a.r.GetFocusRow(), 1);
    // The parent's answer is read again: the item now reports itself selected.
    EXPECT_EQ(a.r.GetState(1) & RVIS_SELECTED, RVIS_SELECTED);

    a.r.notes.clear();
    a.r.OnKeyDown(rvkey::kDown, 0, false, false);
    EXPECT_EQ(a.selected, 2);
    EXPECT_EQ(a.r.GetFocusRow(), 2);

    a.r.ClearSelection();
    EXPECT_TRUE(a.r.GetSelectionList().empty());
    // In virtual mode searches give -2 even for a text the parent would answer, and sorting is
    // refused.
    EXPECT_EQ(a.r.FindItem(nullptr, 0, -1), -2);
    _RVFINDINFO find{RVFI_TEXT, "item 1", 0, 0, 0};
    EXPECT_EQ(a.r.FindItem(&find, 0, -1), -2);
    EXPECT_FALSE(a.r.SortItems(0, true));
}

}  // namespace
