// Virtual mode of the report model: the item count, the 128-slot cache and
// the item-data requests to the parent.
#include "report/ReportModel.h"

#include <algorithm>
#include <cstring>

namespace mfc {

// In virtual mode rows and items are the same, so the count is also the row count. Whatever refers
// to an item past the new end is pulled back or dropped. Going from 100 to 10 moves a focus at 50
// to 9; going to 0 moves it to -1, the edit row, while the anchor stops at 0.
void CReportModel::SetItemCount(int nItems)
{
    if (!IsVirtual())
        return;
    nItems = std::max(nItems, 0);
    m_nRowCount = nItems;
    m_iFocusRow = std::min(m_iFocusRow, nItems - 1);
    m_iAnchorRow = std::min(m_iAnchorRow, std::max(nItems - 1, 0));
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), [&](int i) { return i >= nItems; }),
                      m_selection.end());
    for (CacheSlot& slot : m_cache)
        if (slot.iKey >= nItems)
            slot.iKey = -2;
    InvalidateItemArea();
    UpdateNow();
    m_iTopRow = std::min(nItems, m_iTopRow);
    SetTopRow(m_iTopRow);
    OnScrollChanged();
}

// Asks the parent for one cell and copies the answer into lpItem. A negative iSubItem requests no
// text. If the request fails, lpItem is left untouched.
bool CReportModel::LoadItemData(structITEM* lpItem, int iItem, int iSubItem, unsigned nMask)
{
    char szText[kItemTextBuffer];
    std::memset(szText, 0, sizeof szText);
    _RVITEM rvi{};
    rvi.nMask = nMask | (iSubItem >= 0 ? RVIF_TEXT : 0);
    rvi.iItem = iItem;
    rvi.iSubItem = iSubItem;
    if (iSubItem >= 0) {
        rvi.lpszText = szText;
        rvi.iTextMax = kItemTextBuffer;
    }
    rvi.iTextColor = -1;
    rvi.iImage = -1;
    rvi.iCheck = -1;
    rvi.iBkColor = -1;
    rvi.iIndent = -1;
    if (!RequestItemData(rvi))
        return false;

    // The parent's answer is bounded: the text is read from our own buffer,
    // whatever the record's pointer says now, and always ends inside it.
    szText[kItemTextBuffer - 1] = '\0';
    // The mask now tells which fields the parent filled in. The others are reset to defaults,
    // because lpItem may be a reused cache slot that still holds another item's values.
    const unsigned nAnswer = rvi.nMask;
    if (SubItemValues* v = SubItemOf(*lpItem, iSubItem)) {
        v->iImage = (nAnswer & RVIF_IMAGE) ? rvi.iImage : -1;
        v->iOverlay = (nAnswer & RVIF_OVERLAY) ? rvi.iOverlay : -1;
        v->iCheck = (nAnswer & RVIF_CHECK) ? rvi.iCheck : -1;
        v->iTextColor = (nAnswer & RVIF_TEXTCOLOR) ? rvi.iTextColor : -1;
        v->bHasText = true;
        v->strText.assign(szText, strnlen(szText, kMaxItemText));
    }
    lpItem->iBkColor = (nAnswer & RVIF_BKCOLOR) ? rvi.iBkColor : -1;
    lpItem->iIndent = (nAnswer & RVIF_INDENT) ? rvi.iIndent : -1;
    lpItem->nPreview = (nAnswer & RVIF_PREVIEW) ? rvi.nPreview : 0;
    lpItem->nState = (nAnswer & RVIF_STATE) ? rvi.nState : 0;
    return true;
}

// Each item has one possible slot, its index modulo the cache size. With 128 slots, items 5 and
// 133 share slot 5, so the key must be compared before the slot counts as a hit. The edit row has
// its own entry.
structITEM* CReportModel::CacheLookup(int iItem)
{
    if (iItem == -1)
        return m_bEditCacheValid ? &m_editCache : nullptr;
    if (iItem < 0)
        return nullptr;
    CacheSlot& slot = m_cache[static_cast<size_t>(iItem % kCacheSize)];
    return slot.iKey == iItem ? &slot.item : nullptr;
}

// Claims the slot and pushes out whatever item held it. The contents are still the old ones, so
// the caller must fill them before the next lookup.
structITEM* CReportModel::CacheAdd(int iItem)
{
    if (iItem == -1) {
        m_bEditCacheValid = true;
        return &m_editCache;
    }
    if (iItem < 0)
        return nullptr;
    CacheSlot& slot = m_cache[static_cast<size_t>(iItem % kCacheSize)];
    slot.iKey = iItem;
    return &slot.item;
}

// -2 empties the whole cache and -1 the edit row's entry. For an item, the key is checked so that
// another item sharing the slot is not thrown out.
void CReportModel::CacheDelete(int iItem)
{
    if (iItem == -2) {
        for (CacheSlot& slot : m_cache)
            slot.iKey = -2;
        m_bEditCacheValid = false;
    } else if (iItem == -1) {
        m_bEditCacheValid = false;
    } else if (iItem >= 0) {
        CacheSlot& slot = m_cache[static_cast<size_t>(iItem % kCacheSize)];
        if (slot.iKey == iItem)
            slot.iKey = -2;
    }
}

void CReportModel::FlushCache(int iItem)
{
    if (IsVirtual() || m_bCache)
        CacheDelete(iItem);
}

}  // namespace mfc
