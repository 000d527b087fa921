// A report model with a plain header, a recording parent and fixed metrics.
#pragma once

#include "report/FlatHeaderModel.h"
#include "report/ReportModel.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace reporttest {

using namespace mfc;

// Header items in a list, with the flat header's width rules.
class FakeHeader : public ReportHeader {
public:
    struct Item {
        ReportHeaderItem hi;
        ReportHeaderItemEx ex;
    };
    std::vector<Item> items;
    // Item indices by display place: {1, 0} shows item 1 first. It holds each index from 0 to the
    // item count less one exactly once, and inserting and deleting keep it so.
    std::vector<int> order;
    // -1 until a sort column has been set.
    int sort = -1;
    bool ascending = false;

    int GetItemCount() const override { return static_cast<int>(items.size()); }

    int InsertItem(int index, const ReportHeaderItem& hi) override
    {
        if (index < 0 || index > GetItemCount())
            return -1;
        items.insert(items.begin() + index, Item{hi, {}});
        // Items from index on have moved up by one, so their entries must follow before the new
        // one goes in. Inserting index 1 at place 0 turns {0, 1} into {0, 2} and then {1, 0, 2}.
        for (int& o : order)
            if (o >= index)
                ++o;
        // A negative place becomes the front and one past the end becomes the end.
        const int place = std::max(0, std::min(hi.iOrder, static_cast<int>(order.size())));
        order.insert(order.begin() + place, index);
        return index;
    }

    bool DeleteItem(int index) override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        items.erase(items.begin() + index);
        order.erase(std::remove(order.begin(), order.end(), index), order.end());
        // Closes the gap in the numbering: deleting item 1 from {1, 0, 2} leaves {0, 2}, which
        // becomes {0, 1}.
        for (int& o : order)
            if (o > index)
                --o;
        return true;
    }

    bool GetItem(int index, ReportHeaderItem& hi) const override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        hi = items[static_cast<size_t>(index)].hi;
        return true;
    }

    bool SetItemWidth(int index, int width) override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        items[static_cast<size_t>(index)].hi.iWidth = width;
        return true;
    }

    bool SetItemLParam(int index, RvLParam lParam) override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        items[static_cast<size_t>(index)].hi.lParam = lParam;
        return true;
    }

    std::vector<int> GetOrderArray() const override { return order; }

    bool SetItemEx(int index, const ReportHeaderItemEx& ex) override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        Item& item = items[static_cast<size_t>(index)];
        int width = 0;
        // The width changes only if the rule function returns true, while the extended data are
        // stored either way.
        if (flatheader::ApplyItemExWidth(item.hi.iWidth, ex.uExStyle, ex.nMinWidth, ex.nMaxWidth, 0, &width))
            item.hi.iWidth = width;
        item.ex = ex;
        return true;
    }

    int GetSortColumn(bool* pbAscending) const override
    {
        // The direction is optional, so a caller who needs just the column may pass null.
        if (pbAscending)
            *pbAscending = ascending;
        return sort;
    }

    void SetSortColumn(int index, bool bAscending) override
    {
        sort = index;
        ascending = bAscending;
    }

    // Titles and sub-items in display order.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> t;
        for (int o : order)
            t.push_back(items[static_cast<size_t>(o)].hi.strText);
        return t;
    }
    std::vector<int> SubItems() const
    {
        std::vector<int> s;
        for (int o : order)
            s.push_back(static_cast<int>(items[static_cast<size_t>(o)].hi.lParam));
        return s;
    }
};

// A model whose parent records notifications and answers as told.
class TestReport : public CReportModel {
public:
    FakeHeader header;
    // Item notifications in the order sent; header notifications are kept apart in headerNotes.
    // Tests clear the list to look at one action alone.
    std::vector<RvNotify> notes;
    std::vector<std::pair<int, int>> headerNotes;  // code, sub-item
    // When empty, all notifications are answered with 0, which lets the model go on.
    std::function<RvLParam(const RvNotify&)> answer;
    std::function<bool(_RVITEM&)> parent;  // answers the item-data request
    // Counts only requests that reached a parent function.
    int requests = 0;
    // Counts item reads, including those the model makes itself through the virtual call, so a
    // test can bound the work of a search.
    int structReads = 0;
    int charWidth = 7;
    std::vector<std::vector<int>> edits;  // row, column, key
    std::map<std::string, std::string> profile;

    explicit TestReport(unsigned style = 0)
    {
        SetStyleCopy(style);
        // Done in the constructor body, since the header is a member and does not exist yet while
        // the base class is being constructed.
        SetHeader(&header);
        // 10-pixel rows in an item area 105 pixels high: 10 rows wholly visible.
        SetLayoutRects(RvRect{0, 0, 400, 20}, RvRect{0, 20, 400, 20}, 0, RvRect{0, 20, 400, 125});
    }

    // Defines n sub-items of the given widths, all shown in definition order.
    void Columns(std::vector<int> widths)
    {
        for (size_t s = 0; s < widths.size(); ++s) {
            // A named string, because the definition only points at the title and the pointer must
            // stay valid during the calls below.
            std::string title = "C" + std::to_string(s);
            _RVSUBITEM def{0x4000, widths[s], 0, 0, 0, title.c_str()};
            DefineSubItem(static_cast<int>(s), &def);
            ActivateSubItem(static_cast<int>(s), static_cast<int>(s));
        }
    }

    // Adds rows with the given texts in sub-item 0.
    void Rows(std::vector<std::string> texts)
    {
        for (const std::string& t : texts)
            AddItem(t.c_str());
    }

    std::vector<int> Codes() const
    {
        std::vector<int> c;
        for (const RvNotify& n : notes)
            c.push_back(n.nCode);
        return c;
    }

    std::vector<int> Selected()
    {
        std::vector<int> s;
        // Only -2 ends the walk. The edit row, -1, can be selected and belongs in the list, so a
        // test for negative values would lose it.
        for (int i = GetFirstSelectedItem(); i != -2; i = GetNextSelectedItem(i))
            s.push_back(i);
        return s;
    }

    structITEM& GetItemStruct(int iItem, int iSubItem, unsigned nMask = 0) override
    {
        ++structReads;
        return CReportModel::GetItemStruct(iItem, iSubItem, nMask);
    }

    using CReportModel::GetItemStruct;

protected:
    RvLParam DispatchNotify(RvNotify& n) override
    {
        // Recorded before it is answered, so vetoed notifications appear too. The copy does not
        // show later changes to n.
        notes.push_back(n);
        return answer ? answer(n) : 0;
    }
    RvLParam DispatchHeaderNotify(int nCode, int iSubItem) override
    {
        headerNotes.emplace_back(nCode, iSubItem);
        // Wraps the code in an item notification so that one answer function can serve both kinds.
        RvNotify n;
        n.nCode = nCode;
        n.iSubItem = iSubItem;
        return answer ? answer(n) : 0;
    }
    bool RequestItemData(_RVITEM& item) override
    {
        // Without a parent function the request counts as unanswered.
        if (!parent)
            return false;
        ++requests;
        return parent(item);
    }
    // Each byte has the same width, so "abc" measures 21 pixels at the default of 7, whatever the
    // flag says.
    int MeasureText(const std::string& s, bool) override { return static_cast<int>(s.size()) * charWidth; }
    bool WriteProfileText(const char* section, const char* entry, const std::string& value) override
    {
        profile[std::string(section) + "\\" + entry] = value;
        return true;
    }
    std::string ReadProfileText(const char* section, const char* entry) override
    {
        // Looks the entry up without creating it; a missing one reads as an empty string.
        auto it = profile.find(std::string(section) + "\\" + entry);
        return it == profile.end() ? std::string() : it->second;
    }
    bool BeginEdit(int iRow, int iColumn, unsigned nKey) override
    {
        // No editor opens; the request is recorded and reported as successful.
        edits.push_back({iRow, iColumn, static_cast<int>(nKey)});
        return true;
    }
};

}  // namespace reporttest
