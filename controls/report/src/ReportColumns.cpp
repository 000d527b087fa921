// Sub-item definitions, the active columns shown by the header, widths, the
// indentation of the first column and the column layout's profile string.
#include "report/ReportModel.h"

#include "report/ProfileReader.h"

#include <algorithm>
#include <new>

namespace mfc {

namespace {

// Bits 16-23 of the format become the extended style: 0x080000 gives FHX_TOOLTIP. The mask drops
// the RVCF_SUBITEM bits above them.
ReportHeaderItemEx ExtendedItemOf(const structSUBITEM& def, const std::string& strTip)
{
    ReportHeaderItemEx ex;
    ex.uExStyle = (def.nFormat >> 16) & 0xFF;
    ex.nMinWidth = def.iMinWidth;
    ex.nMaxWidth = def.iMaxWidth;
    if (ex.uExStyle & FHX_TOOLTIP)
        ex.strTipText = strTip;
    return ex;
}

}  // namespace

void CReportModel::CheckSubItem(int iSubItem) const
{
    if (iSubItem < 0 || iSubItem >= GetSubItemCount())
        RaiseInvalidArgument();
}

// The reference holds only until a sub-item is defined or undefined. While the first column is
// indented, its widths here include the indentation; GetSubItemWidth takes it off.
const structSUBITEM& CReportModel::GetSubItemDefinition(int iSubItem) const
{
    CheckSubItem(iSubItem);
    return m_subItems[static_cast<size_t>(iSubItem)];
}

// The tip text of a column: the format's "%s" replaced by the title. The
// format is used as a pattern only, never handed to a formatting function.
std::string CReportModel::FormatTip(const std::string& strTitle) const
{
    std::string strTip;
    bool bTitleUsed = false;
    const std::string& f = m_strTipFormat;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size()) {
            // Only the first "%s" takes the title. With the title Name, "%s: %s 100%%" becomes
            // "Name: %s 100%".
            if (f[i + 1] == 's' && !bTitleUsed) {
                strTip += strTitle;
                bTitleUsed = true;
                ++i;
                continue;
            }
            if (f[i + 1] == '%') {
                strTip += '%';
                ++i;
                continue;
            }
        }
        strTip += f[i];
    }
    return strTip;
}

// Inserts the definition at iSubItem, where the current count appends, and opens an unset slot at
// the same index in the edit item and the stored items. Those vectors are indexed by sub-item and
// must stay in step, so running out of memory takes all of it back and returns -1.
int CReportModel::DefineSubItem(int iSubItem, const _RVSUBITEM* lpSubItem, bool bUpdateChooser)
{
    if (!lpSubItem || iSubItem < 0 || iSubItem > GetSubItemCount())
        return -1;
    structSUBITEM def;
    def.nFormat = lpSubItem->nFormat;
    def.iWidth = lpSubItem->iWidth < 0 ? m_iDefaultWidth : lpSubItem->iWidth;
    def.iMinWidth = lpSubItem->iMinWidth;
    def.iMaxWidth = lpSubItem->iMaxWidth;
    def.iImage = (lpSubItem->nFormat & RV_HDF_IMAGE) ? lpSubItem->iImage : 0;

    try {
        def.strText = lpSubItem->lpszText ? lpSubItem->lpszText : "";
        m_subItems.insert(m_subItems.begin() + iSubItem, def);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // These two record how far the insertion got, so that the handler removes exactly the slots
    // that were added and no others.
    bool bEditDone = false;
    size_t nDone = 0;
    try {
        m_editItem.subItems.insert(m_editItem.subItems.begin() + iSubItem, SubItemValues());
        bEditDone = true;
        if (!IsVirtual())
            for (; nDone < m_items.size(); ++nDone)
                m_items[nDone].subItems.insert(m_items[nDone].subItems.begin() + iSubItem, SubItemValues());
    } catch (const std::bad_alloc&) {
        for (size_t k = 0; k < nDone; ++k)
            m_items[k].subItems.erase(m_items[k].subItems.begin() + iSubItem);
        if (bEditDone)
            m_editItem.subItems.erase(m_editItem.subItems.begin() + iSubItem);
        m_subItems.erase(m_subItems.begin() + iSubItem);
        return -1;
    }

    // Header items name their sub-item by index in lParam, so those at or behind the new one move
    // up. Inserting at 1 turns 0, 1, 2 into 0, 2, 3. The new sub-item has no column until
    // ActivateSubItem.
    if (m_pHeader)
        for (int h = 0; h < m_pHeader->GetItemCount(); ++h) {
            ReportHeaderItem hi;
            if (m_pHeader->GetItem(h, hi) && hi.lParam >= iSubItem)
                m_pHeader->SetItemLParam(h, hi.lParam + 1);
        }
    if (IsVirtual())
        CacheDelete(-2);
    if (bUpdateChooser)
        UpdateChooser();
    return iSubItem;
}

bool CReportModel::RedefineSubItem(int iSubItem, const _RVSUBITEM* lpSubItem, bool bUpdateChooser)
{
    CheckSubItem(iSubItem);
    if (!lpSubItem)
        return false;
    structSUBITEM& def = m_subItems[static_cast<size_t>(iSubItem)];
    // The text comes first because its allocation can fail; the definition is then still
    // unchanged.
    try {
        def.strText = lpSubItem->lpszText ? lpSubItem->lpszText : "";
    } catch (const std::bad_alloc&) {
        return false;
    }
    def.nFormat = lpSubItem->nFormat;
    def.iMinWidth = lpSubItem->iMinWidth;
    def.iMaxWidth = lpSubItem->iMaxWidth;
    def.iImage = (lpSubItem->nFormat & RV_HDF_IMAGE) ? lpSubItem->iImage : 0;
    if (bUpdateChooser)
        UpdateChooser();
    return SetSubItemWidthImpl(iSubItem, lpSubItem->iWidth);
}

void CReportModel::UndefineSubItem(int iSubItem)
{
    // Deactivation must come before the erase: it finds the column by the old index, and its
    // IndentFirstColumn looks up definitions through the header's lParam values, which are
    // renumbered only afterwards.
    CheckSubItem(iSubItem);
    DeactivateSubItem(iSubItem);
    m_subItems.erase(m_subItems.begin() + iSubItem);
    if (m_pHeader)
        for (int h = 0; h < m_pHeader->GetItemCount(); ++h) {
            ReportHeaderItem hi;
            if (m_pHeader->GetItem(h, hi) && hi.lParam > iSubItem)
                m_pHeader->SetItemLParam(h, hi.lParam - 1);
        }
    auto erase = [iSubItem](structITEM& item) {
        // The size check lets an item with fewer slots pass unchanged.
        if (iSubItem < static_cast<int>(item.subItems.size()))
            item.subItems.erase(item.subItems.begin() + iSubItem);
    };
    erase(m_editItem);
    if (IsVirtual())
        CacheDelete(-2);
    else
        for (structITEM& item : m_items)
            erase(item);
    UpdateChooser();
}

void CReportModel::UndefineAllSubItems()
{
    while (!m_subItems.empty())
        UndefineSubItem(0);
}

// Shows the sub-item as a column at display position iPosition and returns its header item. The
// result is -1 without a header, for a sub-item already active, or when the header refuses the
// insertion.
int CReportModel::ActivateSubItem(int iSubItem, int iPosition)
{
    CheckSubItem(iSubItem);
    if (!m_pHeader || IsActiveSubItem(iSubItem))
        return -1;
    // The new column may become the first one, so the indentation comes off the present first
    // column and is put on again once the order is known.
    UnindentFirstColumn();
    structSUBITEM& def = m_subItems[static_cast<size_t>(iSubItem)];
    ReportHeaderItem hi;
    hi.iWidth = def.iWidth;
    hi.nFormat = def.nFormat & 0xFFFF;
    hi.lParam = iSubItem;
    hi.iImage = def.iImage;
    hi.iOrder = iPosition;
    hi.strText = def.strText;
    // Appending keeps the numbers of the existing header items valid; the place on screen comes
    // from iOrder alone.
    const int iHeaderItem = m_pHeader->InsertItem(m_pHeader->GetItemCount(), hi);
    if (iHeaderItem < 0) {
        IndentFirstColumn();
        return -1;
    }
    m_pHeader->SetItemEx(iHeaderItem, ExtendedItemOf(def, FormatTip(def.strText)));
    ReportHeaderItem taken;
    // The header may have settled on another width, so the definition takes over what it really
    // holds.
    if (m_pHeader->GetItem(iHeaderItem, taken))
        def.iWidth = taken.iWidth;
    // Must run before IndentFirstColumn, which picks its column from m_columns[0].
    ReorderColumns();
    RecalcTotalWidth();
    OnScrollChanged();
    IndentFirstColumn();
    InvalidateItemArea();
    return iHeaderItem;
}

bool CReportModel::DeactivateSubItem(int iSubItem)
{
    const int iColumn = GetColumnFromSubItem(iSubItem);
    if (!m_pHeader || iColumn < 0)
        return false;
    // The indented column is remembered by header item number, which the deletion below may shift.
    UnindentFirstColumn();
    // The focus is kept as a sub-item, because column numbers change when a column goes.
    const int iFocusSubItem =
        m_iFocusColumn >= 0 && m_iFocusColumn < static_cast<int>(m_columns.size()) ? GetSubItemFromColumn(m_iFocusColumn)
                                                                                    : -1;
    const int iHeaderItem = m_columns[static_cast<size_t>(iColumn)];
    bool bAscending = false;
    const int iSort = m_pHeader->GetSortColumn(&bAscending);
    if (iSort == iHeaderItem)
        m_pHeader->SetSortColumn(-1, bAscending);
    else if (iSort > iHeaderItem)
        m_pHeader->SetSortColumn(iSort - 1, bAscending);
    const bool bDeleted = m_pHeader->DeleteItem(iHeaderItem);
    // ReorderColumns would not do here: it looks up the focused sub-item through m_columns, which
    // still holds the header item numbers from before the deletion. A focus on the removed column
    // is dropped.
    ReorderColumnsKeeping(iFocusSubItem == iSubItem ? -1 : iFocusSubItem);
    RecalcTotalWidth();
    OnScrollChanged();
    IndentFirstColumn();
    InvalidateItemArea();
    return bDeleted;
}

// Stops at the first failure; columns removed before it stay removed.
bool CReportModel::DeactivateAllSubItems()
{
    for (int s = 0; s < GetSubItemCount(); ++s)
        if (IsActiveSubItem(s) && !DeactivateSubItem(s))
            return false;
    return true;
}

// Asks the header directly instead of m_columns, so the answer holds even while a reorder is
// pending.
bool CReportModel::IsActiveSubItem(int iSubItem) const
{
    if (!m_pHeader)
        return false;
    for (int h = 0; h < m_pHeader->GetItemCount(); ++h) {
        ReportHeaderItem hi;
        if (m_pHeader->GetItem(h, hi) && hi.lParam == iSubItem)
            return true;
    }
    return false;
}

int CReportModel::GetActiveSubItemCount() const
{
    return m_pHeader ? m_pHeader->GetItemCount() : 0;
}

// A negative column gives -1, but one past the end raises an error, unlike in
// GetHeaderItemFromColumn, which returns -1 for both.
int CReportModel::GetSubItemFromColumn(int iColumn) const
{
    if (iColumn < 0)
        return -1;
    if (iColumn >= static_cast<int>(m_columns.size()))
        RaiseInvalidArgument();
    ReportHeaderItem hi;
    if (!m_pHeader || !m_pHeader->GetItem(m_columns[static_cast<size_t>(iColumn)], hi))
        return -1;
    return static_cast<int>(hi.lParam);
}

// The result is the display position as of the last time m_columns was filled.
int CReportModel::GetColumnFromSubItem(int iSubItem) const
{
    if (!m_pHeader)
        return -1;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        ReportHeaderItem hi;
        if (m_pHeader->GetItem(m_columns[c], hi) && hi.lParam == iSubItem)
            return static_cast<int>(c);
    }
    return -1;
}

int CReportModel::GetHeaderItemFromColumn(int iColumn) const
{
    if (iColumn < 0 || iColumn >= static_cast<int>(m_columns.size()))
        return -1;
    return m_columns[static_cast<size_t>(iColumn)];
}

int CReportModel::GetColumnWidth(int iColumn) const
{
    ReportHeaderItem hi;
    if (!m_pHeader || iColumn < 0 || iColumn >= static_cast<int>(m_columns.size()) ||
        !m_pHeader->GetItem(m_columns[static_cast<size_t>(iColumn)], hi))
        return 0;
    return hi.iWidth;
}

// Gives the width without the indentation: a stored 116 with an indentation of 16 returns 100. A
// bad index returns -1 here instead of raising an error.
int CReportModel::GetSubItemWidth(int iSubItem)
{
    if (iSubItem < 0 || iSubItem >= GetSubItemCount())
        return -1;
    int iWidth = m_subItems[static_cast<size_t>(iSubItem)].iWidth;
    if (m_iIndentedHeaderItem >= 0) {
        ReportHeaderItem hi;
        if (m_pHeader->GetItem(m_iIndentedHeaderItem, hi) && hi.lParam == iSubItem)
            iWidth -= m_nIndent;
    }
    return iWidth;
}

bool CReportModel::SetSubItemWidth(int iSubItem, int iWidth)
{
    return SetSubItemWidthImpl(iSubItem, iWidth);
}

bool CReportModel::SetSubItemWidthImpl(int iSubItem, int iWidth)
{
    CheckSubItem(iSubItem);
    // The stored width and limits of the first column include the indentation, so it has to come
    // off before iWidth is compared with them.
    UnindentFirstColumn();
    structSUBITEM& def = m_subItems[static_cast<size_t>(iSubItem)];
    if (iWidth < 0)
        iWidth = m_iDefaultWidth;
    if (iWidth < def.iMinWidth)
        iWidth = def.iMinWidth;
    // Checked last, so the maximum wins over the minimum; a maximum of 0 means none. With limits
    // 50 and 200, a width of 10 becomes 50 and 300 becomes 200.
    if (def.iMaxWidth > 0 && iWidth > def.iMaxWidth)
        iWidth = def.iMaxWidth;
    def.iWidth = iWidth;
    bool bResult = true;
    const int iColumn = GetColumnFromSubItem(iSubItem);
    // Without a column only the definition changes, and ActivateSubItem hands the width to the
    // header later.
    if (iColumn >= 0) {
        const int iHeaderItem = m_columns[static_cast<size_t>(iColumn)];
        ReportHeaderItem hi;
        bResult = m_pHeader->GetItem(iHeaderItem, hi);
        if (bResult) {
            // The limits go to the header before the width, so that the width meets the current
            // ones.
            m_pHeader->SetItemEx(iHeaderItem, ExtendedItemOf(def, FormatTip(def.strText)));
            m_pHeader->SetItemWidth(iHeaderItem, iWidth);
        }
        RecalcTotalWidth();
        OnScrollChanged();
    }
    IndentFirstColumn();
    InvalidateItemArea();
    return bResult;
}

void CReportModel::SetIndentFirstColumn(int nPixels)
{
    // Has to run while m_nIndent still holds the old amount, since that is what gets subtracted.
    UnindentFirstColumn();
    m_nIndent = nPixels;
    IndentFirstColumn();
}

// Adds the indentation to the definition and to the header. m_iIndentedHeaderItem is set while it
// is in place, so a second call adds nothing; code that changes widths or order calls
// UnindentFirstColumn first and this afterwards.
void CReportModel::IndentFirstColumn()
{
    if (m_iIndentedHeaderItem >= 0 || !m_pHeader || m_columns.empty() || m_nIndent <= 0)
        return;
    const int iHeaderItem = m_columns[0];
    ReportHeaderItem hi;
    if (!m_pHeader->GetItem(iHeaderItem, hi) || hi.lParam < 0 || hi.lParam >= GetSubItemCount())
        return;
    structSUBITEM& def = m_subItems[static_cast<size_t>(hi.lParam)];
    // With an indentation of 16, width 100, minimum 30 and maximum 200 become 116, 46 and 216. A
    // maximum of 0 stays 0, as it means no limit.
    def.iWidth += m_nIndent;
    def.iMinWidth += m_nIndent;
    if (def.iMaxWidth > 0)
        def.iMaxWidth += m_nIndent;
    m_pHeader->SetItemEx(iHeaderItem, ExtendedItemOf(def, FormatTip(def.strText)));
    m_pHeader->SetItemWidth(iHeaderItem, def.iWidth);
    m_iIndentedHeaderItem = iHeaderItem;
    RecalcTotalWidth();
}

void CReportModel::UnindentFirstColumn()
{
    if (m_iIndentedHeaderItem < 0)
        return;
    const int iHeaderItem = m_iIndentedHeaderItem;
    // Cleared before the checks, so the mark goes even if the header item can no longer be read.
    m_iIndentedHeaderItem = -1;
    ReportHeaderItem hi;
    if (!m_pHeader || !m_pHeader->GetItem(iHeaderItem, hi) || hi.lParam < 0 || hi.lParam >= GetSubItemCount())
        return;
    structSUBITEM& def = m_subItems[static_cast<size_t>(hi.lParam)];
    const int iMin = def.iMinWidth - m_nIndent;
    int iWidth = def.iWidth - m_nIndent;
    // A column without a minimum of its own could end up tiny or negative: dragged to 24 with an
    // indentation of 16 it would keep 8, so it gets 20.
    if (iWidth < 20 && iMin <= 0)
        iWidth = 20;
    def.iWidth = iWidth;
    def.iMinWidth = iMin;
    if (def.iMaxWidth > 0)
        def.iMaxWidth -= m_nIndent;
    m_pHeader->SetItemEx(iHeaderItem, ExtendedItemOf(def, FormatTip(def.strText)));
    m_pHeader->SetItemWidth(iHeaderItem, def.iWidth);
    RecalcTotalWidth();
}

void CReportModel::ReorderColumns()
{
    int iFocusSubItem = -1;
    // Has to be looked up before m_columns is replaced, as m_iFocusColumn refers to the old order.
    if (m_iFocusColumn >= 0 && m_iFocusColumn < static_cast<int>(m_columns.size()))
        iFocusSubItem = GetSubItemFromColumn(m_iFocusColumn);
    ReorderColumnsKeeping(iFocusSubItem);
}

void CReportModel::ReorderColumnsKeeping(int iFocusSubItem)
{
    m_columns = m_pHeader ? m_pHeader->GetOrderArray() : std::vector<int>();
    // Searches the new m_columns, so the focus follows its sub-item to the new position, or
    // becomes -1 if that has no column.
    m_iFocusColumn = iFocusSubItem >= 0 ? GetColumnFromSubItem(iFocusSubItem) : -1;
    UpdateChooser();
    m_bReorder = false;
}

void CReportModel::ReorderIfNeeded()
{
    if (!m_bReorder)
        return;
    // The drag may have put another column first, so the indentation moves from the old first
    // column to the new one.
    UnindentFirstColumn();
    ReorderColumns();
    IndentFirstColumn();
}

// Sums what the header shows, so the total includes the indentation and leaves out inactive
// sub-items.
void CReportModel::RecalcTotalWidth()
{
    int iTotal = 0;
    if (m_pHeader)
        for (int h = 0; h < m_pHeader->GetItemCount(); ++h) {
            ReportHeaderItem hi;
            if (m_pHeader->GetItem(h, hi))
                iTotal += hi.iWidth;
        }
    m_iTotalWidth = iTotal;
}

// ---- Profile ---------------------------------------------------------------------------

std::string CReportModel::FormatProfile()
{
    // The indentation must not reach the saved widths, or it would be added again after loading.
    UnindentFirstColumn();
    if (m_bReorder)
        ReorderColumns();
    // Defined and active counts, the width of each definition, then the sub-items in display
    // order. Three sub-items of 100, 80 and 60 with columns showing 2 and 0 give "(3,2) 100 80 60
    // 2 0".
    std::string s = "(" + std::to_string(m_subItems.size()) + "," + std::to_string(m_columns.size()) + ")";
    for (const structSUBITEM& def : m_subItems)
        s += " " + std::to_string(def.iWidth);
    for (size_t c = 0; c < m_columns.size(); ++c)
        s += " " + std::to_string(GetSubItemFromColumn(static_cast<int>(c)));
    IndentFirstColumn();
    return s;
}

bool CReportModel::ApplyProfile(const std::string& strProfile)
{
    // Everything is read and checked before anything changes.
    ProfileReader reader(strProfile);
    int nDefined = 0;
    int nActive = 0;
    // Each call skips one separator: "(" before the first count and "," before the second. The
    // first width skips ")" and leaves the blank to Read, which passes over white space.
    if (strProfile.empty() || !reader.SkipAndRead(&nDefined) || !reader.SkipAndRead(&nActive))
        return false;
    const int n = GetSubItemCount();
    if (nDefined != n || nActive <= 0 || nActive > n)
        return false;
    std::vector<int> widths(static_cast<size_t>(n));
    for (int& w : widths)
        if (!reader.SkipAndRead(&w) || w < 0)
            return false;
    std::vector<int> order(static_cast<size_t>(nActive));
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int& s : order) {
        // A sub-item can have one column at most, so a repeated index refuses the whole profile.
        if (!reader.SkipAndRead(&s) || s < 0 || s >= n || seen[static_cast<size_t>(s)])
            return false;
        seen[static_cast<size_t>(s)] = true;
    }

    // The saved widths are plain ones and may only replace stored widths that carry no
    // indentation.
    UnindentFirstColumn();
    for (int s = 0; s < n; ++s) {
        m_subItems[static_cast<size_t>(s)].iWidth = widths[static_cast<size_t>(s)];
        const int iColumn = GetColumnFromSubItem(s);
        if (iColumn >= 0)
            m_pHeader->SetItemWidth(m_columns[static_cast<size_t>(iColumn)], widths[static_cast<size_t>(s)]);
    }
    for (int p = 0; p < nActive; ++p) {
        ActivateSubItem(order[static_cast<size_t>(p)], p);
        // ActivateSubItem can end by indenting again. Taking that off keeps the widths plain and
        // lets the final IndentFirstColumn act, which does nothing while an indentation is in
        // place.
        UnindentFirstColumn();
    }
    ReorderColumns();
    RecalcTotalWidth();
    OnScrollChanged();
    IndentFirstColumn();
    InvalidateItemArea();
    return true;
}

bool CReportModel::WriteProfile(const char* lpszSection, const char* lpszEntry)
{
    return WriteProfileText(lpszSection, lpszEntry, FormatProfile());
}

bool CReportModel::GetProfile(const char* lpszSection, const char* lpszEntry)
{
    const std::string s = ReadProfileText(lpszSection, lpszEntry);
    if (!ApplyProfile(s)) {
        // A refused profile has changed no width or column; only the indentation is taken off and
        // put on again.
        UnindentFirstColumn();
        IndentFirstColumn();
        return false;
    }
    return true;
}

// ---- Header events -------------------------------------------------------------------

void CReportModel::OnHeaderItemChanged(int iHeaderItem, bool bWidthChanged, bool bFormatChanged, bool bAuto)
{
    EndEditKeepText();
    ReportHeaderItem hi;
    if (!m_pHeader || !m_pHeader->GetItem(iHeaderItem, hi) || hi.lParam < 0 || hi.lParam >= GetSubItemCount())
        return;
    structSUBITEM& def = m_subItems[static_cast<size_t>(hi.lParam)];
    // Only the justification is taken over; the extended style and sub-item bits exist in the
    // definition alone. A stored 0x84000 and a header format of 0x4001 give 0x84001.
    if (bFormatChanged)
        def.nFormat = (def.nFormat & ~RV_HDF_JUSTIFYMASK) | (hi.nFormat & RV_HDF_JUSTIFYMASK);
    if (bWidthChanged) {
        // For the first column both values include the indentation, so it is copied without
        // correction.
        def.iWidth = hi.iWidth;
        RecalcTotalWidth();
    }
    if (!bAuto)
        OnScrollChanged();
    InvalidateItemArea();
    Notify(RVN_LAYOUTCHANGED, -2, static_cast<int>(hi.lParam), 0, 0);
}

void CReportModel::OnHeaderDividerDblClick(int iHeaderItem)
{
    EndEditKeepText();
    // A nonzero answer from the notification suppresses the fitting, and a virtual list has no
    // stored items to measure.
    if (NotifyHeader(RVN_DIVIDERDBLCLICK, iHeaderItem) != 0 || IsVirtual())
        return;
    ReportHeaderItem hi;
    if (!m_pHeader || !m_pHeader->GetItem(iHeaderItem, hi) || hi.lParam < 0 || hi.lParam >= GetSubItemCount())
        return;
    const int iSubItem = static_cast<int>(hi.lParam);
    if (m_subItems[static_cast<size_t>(iSubItem)].nFormat & (FHX_LOCKWIDTH << 16))
        return;
    if (m_items.empty())
        return;
    // If no item can be measured this stays 0, and SetSubItemWidthImpl raises it to the column's
    // minimum.
    int iWidest = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        RvRect rc;
        if (MeasureItem(i, iSubItem, &rc))
            iWidest = std::max(iWidest, rc.Width());
    }
    // The width is taken as one without indentation; for the first column the call adds that on
    // top.
    SetSubItemWidthImpl(iSubItem, iWidest);
}

bool CReportModel::OnHeaderEndDrag(int iHeaderItem, int iDropResult)
{
    constexpr int kDropOutside = -1;
    constexpr int kDropTarget = 1;
    // A column dropped outside or on the target is removed, but only if the style allows it; true
    // then tells the caller that the drop was dealt with here.
    if ((iDropResult == kDropOutside || iDropResult == kDropTarget) && (m_dwStyle & RVS_ALLOWCOLUMNREMOVAL)) {
        ReportHeaderItem hi;
        if (m_pHeader && m_pHeader->GetItem(iHeaderItem, hi))
            DeactivateSubItem(static_cast<int>(hi.lParam));
        return true;
    }
    // The order is not read here: the flag makes ReorderIfNeeded or FormatProfile fetch it from
    // the header later.
    m_bReorder = true;
    InvalidateItemArea();
    return false;
}

}  // namespace mfc
