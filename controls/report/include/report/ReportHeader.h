// What the report model needs of its header: the columns shown, their widths,
// order and extended data, and the sort marker. The window implements it over
// its flat header; tests over a plain list.
#pragma once

#include "report/ReportTypes.h"

#include <string>
#include <vector>

namespace mfc {

// One header item as the model inserts and reads it.
struct ReportHeaderItem {
    int iWidth = 0;
    unsigned nFormat = 0;  // header format word (low 16 bits of the definition)
    RvLParam lParam = 0;   // the sub-item index
    int iImage = 0;
    int iOrder = 0;        // display position asked for on insertion
    std::string strText;
};

// Extended item data of the flat header.
struct ReportHeaderItemEx {
    unsigned uExStyle = 0;
    int nMinWidth = 0;
    int nMaxWidth = 0;
    std::string strTipText;
};

class LMREPORT_API ReportHeader {
public:
    virtual ~ReportHeader() = default;

    virtual int GetItemCount() const = 0;
    // Inserts at index (the end when index is the count); returns the index or -1.
    virtual int InsertItem(int index, const ReportHeaderItem& item) = 0;
    virtual bool DeleteItem(int index) = 0;
    // Width, format and lParam of an item.
    virtual bool GetItem(int index, ReportHeaderItem& item) const = 0;
    virtual bool SetItemWidth(int index, int width) = 0;
    virtual bool SetItemLParam(int index, RvLParam lParam) = 0;
    // Item indexes in display order.
    virtual std::vector<int> GetOrderArray() const = 0;
    // Extended data: applies the width rules of the flat header.
    virtual bool SetItemEx(int index, const ReportHeaderItemEx& ex) = 0;
    // Sort marker: an item index (-1 none) and its direction.
    virtual int GetSortColumn(bool* pbAscending) const = 0;
    virtual void SetSortColumn(int index, bool bAscending) = 0;
};

}  // namespace mfc
