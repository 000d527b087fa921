// Stored column layouts of both kinds, read from arbitrary text: reading must
// stay inside the string, and a layout is applied whole or not at all.
#include "report/FlatHeaderModel.h"
#include "report/ReportModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A header held in plain lists, enough for the model's column operations.
class ListHeader : public mfc::ReportHeader {
public:
    std::vector<mfc::ReportHeaderItem> items;
    // Item indices from left to right: order[place] names the item shown at that place, so each
    // index in items appears here once.
    std::vector<int> order;

    int GetItemCount() const override { return static_cast<int>(items.size()); }
    // `index` must lie between 0 and the item count. Indices at or after it move up by one before
    // the new one goes in, or two places would name the same item. With order {0, 1}, inserting
    // index 1 at iOrder 0 gives {0, 2}, then {1, 0, 2}.
    int InsertItem(int index, const mfc::ReportHeaderItem& hi) override
    {
        items.insert(items.begin() + index, hi);
        for (int& o : order)
            if (o >= index)
                ++o;
        // An iOrder out of range goes to the nearest end, so the insert below stays inside the
        // vector.
        const int place = hi.iOrder < 0 ? 0 : hi.iOrder > static_cast<int>(order.size()) ? static_cast<int>(order.size()) : hi.iOrder;
        order.insert(order.begin() + place, index);
        return index;
    }
    // Refusing keeps every inserted column in place, so the count checked at the end also shows
    // columns added before a layout was rejected.
    bool DeleteItem(int) override { return false; }
    bool GetItem(int index, mfc::ReportHeaderItem& hi) const override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        hi = items[static_cast<size_t>(index)];
        return true;
    }
    bool SetItemWidth(int index, int width) override
    {
        if (index < 0 || index >= GetItemCount())
            return false;
        items[static_cast<size_t>(index)].iWidth = width;
        return true;
    }
    bool SetItemLParam(int, mfc::RvLParam) override { return true; }
    std::vector<int> GetOrderArray() const override { return order; }
    bool SetItemEx(int, const mfc::ReportHeaderItemEx&) override { return true; }
    int GetSortColumn(bool*) const override { return -1; }
    void SetSortColumn(int, bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<int> widths, order;
    for (int items = 1; items <= 4; ++items)
        if (mfc::flatheader::ParseListProfile(text, items, &widths, &order)) {
            if (widths.size() != static_cast<size_t>(items) || order.size() != static_cast<size_t>(items))
                std::abort();
            // With the size already checked, in range and without repeats means a full
            // permutation: for three items, {2, 0, 2} aborts at the second 2.
            std::vector<bool> seen(static_cast<size_t>(items));
            for (int o : order) {
                if (o < 0 || o >= items || seen[static_cast<size_t>(o)])
                    std::abort();
                seen[static_cast<size_t>(o)] = true;
            }
        }

    ListHeader header;
    mfc::CReportModel model;
    model.SetHeader(&header);
    // Three subitems are defined, which sets the upper limit of three columns checked below.
    for (int s = 0; s < 3; ++s) {
        const mfc::_RVSUBITEM def{0x4000, 50, 0, 0, 0, "c"};
        model.DefineSubItem(s, &def);
    }
    const bool applied = model.ApplyProfile(text);
    if (!applied && header.GetItemCount() != 0)
        std::abort();
    if (applied && (header.GetItemCount() < 1 || header.GetItemCount() > 3))
        std::abort();
    return 0;
}
