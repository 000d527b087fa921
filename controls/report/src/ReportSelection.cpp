// Focus and selection of the report model, the mouse and keyboard rules, and
// the copy text of items.
#include "report/ReportModel.h"

#include <algorithm>

namespace mfc {

// ---- State of rows -------------------------------------------------------------

unsigned CReportModel::GetState(int iRow)
{
    // State belongs to items, so the row is translated first. A row without an item (-2), or an
    // item past the end, reads as 0, while item -1 passes the test and has a state of its own.
    const int iItem = GetItemFromRow(iRow);
    if (iItem == -2 || iItem >= GetItemCount())
        return 0;
    return GetItemStruct(iItem, -1).nState;
}

// Changes just the bits named in nMask and leaves the others alone: a stored state of 6 with mask
// 2 and new state 0 becomes 4. Rows without an item are ignored.
void CReportModel::SetState(int iRow, unsigned nState, unsigned nMask)
{
    const int iItem = GetItemFromRow(iRow);
    if (iItem == -2 || iItem >= GetItemCount())
        return;
    if (IsVirtual()) {
        // The parent keeps the state; the next reading asks it again.
        CacheDelete(iItem);
        return;
    }
    structITEM& item = GetItemStruct(iItem, -1);
    item.nState = (item.nState & ~nMask) | (nState & nMask);
}

// Keeps the selected bit of an item and its entry in m_selection in step, so selection changes
// that can be refused go through here. A false result means that the parent refused and nothing
// was changed.
bool CReportModel::SetStateForSelection(int iRow, unsigned nNewState, bool bNotify)
{
    const int iItem = GetItemFromRow(iRow);
    if (bNotify && Notify(RVN_SELECTIONCHANGING, iItem, -1, nNewState, 0) != 0)
        return false;
    // Removing before adding keeps an item from being listed twice, and puts a newly selected one
    // at the end. For a virtual model the list is updated too, although SetState stores nothing
    // there.
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), iItem), m_selection.end());
    if (nNewState & RVIS_SELECTED)
        m_selection.push_back(iItem);
    // Callers pass the whole state of the row, but the mask lets just the selected bit through, so
    // the focus bit can't be altered by this route.
    SetState(iRow, nNewState, RVIS_SELECTED);
    if (bNotify)
        Notify(RVN_SELECTIONCHANGED, iItem, -1, nNewState, 0);
    return true;
}

// ---- Selection ------------------------------------------------------------------

void CReportModel::SelectRows(int iFirst, int iLast, bool bSelect, bool bKeepSelection, bool bInvert, bool bNotify)
{
    // The focus always moves to iFirst, even when bSelect is false. Callers therefore pass the
    // target row first and the anchor second. A focus of -2 means no row, so there is no old bit
    // to clear.
    if (m_iFocusRow >= -1 && m_iFocusRow != iFirst) {
        SetState(m_iFocusRow, 0, RVIS_FOCUSED);
        RedrawRows(m_iFocusRow, m_iFocusRow);
    }
    m_iFocusRow = iFirst;
    if (iFirst >= -1)
        SetState(iFirst, RVIS_FOCUSED, RVIS_FOCUSED);

    // The range may be given in either direction: focus 7 with anchor 3 covers rows 3 to 7. With
    // RVS_SINGLESELECT the far end is dropped and just row 7 is left.
    int iLow = iFirst;
    int iHigh = (m_dwStyle & RVS_SINGLESELECT) ? iFirst : iLast;
    if (iLow > iHigh)
        std::swap(iLow, iHigh);

    if (bSelect) {
        for (int r = std::max(iLow, -1); r <= iHigh && r < m_nRowCount; ++r) {
            const unsigned nOld = GetState(r);
            const unsigned nNew = bInvert ? (nOld ^ RVIS_SELECTED) : (nOld | RVIS_SELECTED);
            // Rows whose state would not change are skipped, so the parent gets no notification
            // for them and they keep their place in m_selection.
            if (nNew != nOld)
                SetStateForSelection(r, nNew, bNotify);
        }
        RedrawRows(iLow, iHigh);
    } else if (iFirst != -2) {
        RedrawRows(iFirst, iFirst);
    }

    // Second pass: deselects what lies outside the range. RVS_SINGLESELECT forces it even if the
    // caller asked to keep the selection. It runs after the first pass, so m_selection already
    // holds the newly selected items.
    if (bSelect && ((m_dwStyle & RVS_SINGLESELECT) || !bKeepSelection)) {
        // Works on a copy, because SetStateForSelection erases from m_selection and would
        // invalidate the iterators of a loop over it.
        const std::vector<int> listed = m_selection;
        std::vector<int> stay;
        for (int iItem : listed) {
            const int iRow = GetRowFromItem(iItem);
            // Items inside the range stay listed. With rows 2, 5 and 6 selected and a range of 5
            // to 6, only row 2 goes on to be deselected.
            if (iRow != -2 && iRow >= iLow && iRow <= iHigh) {
                stay.push_back(iItem);
                continue;
            }
            // An item without a row can't be asked through GetState, so it counts as selected and
            // reaches the quiet branch below. A listed item whose bit is already clear is just
            // dropped from the list.
            const unsigned nOld = iRow != -2 ? GetState(iRow) : RVIS_SELECTED;
            if (!(nOld & RVIS_SELECTED))
                continue;
            if (iRow == -2) {
                // An item without a row (a closed branch) is deselected quietly.
                if (!IsVirtual() && iItem >= -1 && iItem < GetItemCount())
                    GetItemStruct(iItem, -1).nState &= ~RVIS_SELECTED;
                continue;
            }
            // If the parent refuses the deselection, the item keeps its bit and must stay listed
            // as well.
            if (!SetStateForSelection(iRow, nOld & ~RVIS_SELECTED, bNotify))
                stay.push_back(iItem);
            else
                RedrawRows(iRow, iRow);
        }
        m_selection = stay;
    }
    UpdateNow();
}

// Selects from code rather than by the user: no notifications are sent, and the focus moves to the
// row. Fails when the item has no row, for example inside a closed branch. The anchor is left as
// it was.
bool CReportModel::SetSelection(int iItem, int bKeep)
{
    const int iRow = GetRowFromItem(iItem);
    if (iRow == -2)
        return false;
    SelectRows(iRow, iRow, true, bKeep != 0, false, false);
    return true;
}

namespace {

// Selects each, keeping the others from the second on.
template <class T>
bool SelectEach(CReportModel& model, const T* pItems, int nCount, int bKeep)
{
    bool bResult = true;
    // The call stands before the && so that one failing item doesn't stop the rest; the result is
    // true only if all succeeded. With bKeep 0 and items 4 and 9, the first call drops the old
    // selection and the second keeps 4. An empty array changes nothing and gives true.
    for (int k = 0; k < nCount; ++k)
        bResult = model.SetSelection(pItems[k], k > 0 || bKeep ? 1 : 0) && bResult;
    return bResult;
}

}  // namespace

bool CReportModel::SetSelection(const int* pItems, int nCount, int bKeep)
{
    return SelectEach(*this, pItems, nCount, bKeep);
}

bool CReportModel::SetSelection(HTREEITEM hItem, int bKeep)
{
    // The root is a valid node but stands for no item, so it is refused like an unknown handle.
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || lpNode == &m_root)
        return false;
    return SetSelection(lpNode->iItem, bKeep);
}

bool CReportModel::SetSelection(const HTREEITEM* phItems, int nCount, int bKeep)
{
    return SelectEach(*this, phItems, nCount, bKeep);
}

bool CReportModel::SetSelection(int iSubItem, const std::string& strPattern, int bKeep)
{
    if (!bKeep)
        ClearSelection();
    if (IsVirtual())
        return true;
    // Starts at row 0, so the edit row at -1 is never matched. Each hit is added to the earlier
    // ones and takes the focus, which ends on the last match. With RVS_SINGLESELECT that last
    // match is also the only one left selected.
    for (int r = 0; r < m_nRowCount; ++r) {
        char szText[kItemTextBuffer] = "";
        if (GetItemText(GetItemFromRow(r), iSubItem, szText, kItemTextBuffer) >= 0 &&
            MatchWildcard(szText, strPattern))
            SelectRows(r, r, true, true, false, false);
    }
    return true;
}

bool CReportModel::SetSelectionLessEq(int iSubItem, int nValue, int bKeep)
{
    if (!bKeep)
        ClearSelection();
    for (int r = 0; r < m_nRowCount; ++r) {
        _RVITEM rvi{};
        rvi.nMask = RVIF_LPARAM;
        rvi.iItem = GetItemFromRow(r);
        rvi.iSubItem = iSubItem;
        if (!GetItem(&rvi))
            continue;
        // Compared as long long, so nValue is widened instead of lParam being cut down to int.
        // Cells that GetItem can't read are skipped.
        if (static_cast<long long>(rvi.lParam) <= nValue)
            SelectRows(r, r, true, true, false, false);
    }
    return true;
}

// Walks m_selection rather than all items, and sends no notifications. Items without a row can't
// be reached through SetState, so their bit is cleared in the item itself.
void CReportModel::ClearSelection()
{
    for (int iItem : m_selection) {
        const int iRow = GetRowFromItem(iItem);
        if (iRow != -2) {
            SetState(iRow, 0, RVIS_SELECTED);
            RedrawRows(iRow, iRow);
        } else if (!IsVirtual() && iItem >= -1 && iItem < GetItemCount()) {
            GetItemStruct(iItem, -1).nState &= ~RVIS_SELECTED;
        }
    }
    m_selection.clear();
}

void CReportModel::SelectAll()
{
    if (m_nRowCount == 0)
        return;
    // SelectRows moves the focus to row 0, so the old row is remembered and put back afterwards. A
    // remembered -2 is accepted by AdjustFocus and takes the focus away again.
    const int iFocus = m_iFocusRow;
    ClearSelection();
    SelectRows(0, m_nRowCount - 1, true, true, true, false);
    AdjustFocus(iFocus, m_iFocusColumn);
}

void CReportModel::InvertSelection()
{
    if (m_nRowCount == 0)
        return;
    const int iFocus = m_iFocusRow;
    // Keeping the selection means that selected items without a row are not touched; only rows
    // from 0 on are toggled. The focus is restored as in SelectAll.
    SelectRows(0, m_nRowCount - 1, true, true, true, false);
    AdjustFocus(iFocus, m_iFocusColumn);
}

// Searches after iItem and returns -2 when there are no more. Starting with -2 begins at item -1,
// and each result can be passed back in to get the next. The states are read in item order, so
// items without a row are found too.
int CReportModel::GetNextSelectedItem(int iItem)
{
    const int n = GetItemCount();
    for (int i = std::max(iItem + 1, -1); i < n; ++i)
        if (GetItemStruct(i, -1).nState & RVIS_SELECTED)
            return i;
    return -2;
}

// Returns the full number of selected items, even if fewer fit: with 5 selected and nMax 3, three
// are written and 5 is returned. A null pItems just counts.
int CReportModel::GetSelectedItems(int* pItems, int nMax)
{
    int nCount = 0;
    const int n = GetItemCount();
    for (int i = -1; i < n; ++i)
        if (GetItemStruct(i, -1).nState & RVIS_SELECTED) {
            if (pItems && nCount < nMax)
                pItems[nCount] = i;
            ++nCount;
        }
    return nCount;
}

// m_selection is in the order of selecting; this gives the rows from top to bottom instead. Items
// without a row are left out.
std::vector<int> CReportModel::SelectionToSortedArray()
{
    std::vector<int> rows;
    for (int iItem : m_selection) {
        const int iRow = GetRowFromItem(iItem);
        if (iRow != -2)
            rows.push_back(iRow);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Moves the focus without touching selection or anchor. All checks come before the first change,
// so a false result leaves the old focus intact. Column -1 stands for no single column, and row -2
// for no focus.
bool CReportModel::AdjustFocus(int iRow, int iColumn)
{
    if (iColumn < -1 || iColumn >= static_cast<int>(m_columns.size()))
        return false;
    if (iColumn >= 0) {
        const int iSubItem = GetSubItemFromColumn(iColumn);
        if (iSubItem >= 0 && iSubItem < GetSubItemCount() &&
            (m_subItems[static_cast<size_t>(iSubItem)].nFormat & RVCF_SUBITEM_NOFOCUS))
            return false;
    }
    if (iRow < -2 || iRow >= m_nRowCount)
        return false;
    // The old bit is cleared only when the row changes. The new row is redrawn in either case,
    // since the column alone may have moved.
    if (iRow != m_iFocusRow && m_iFocusRow >= -1) {
        SetState(m_iFocusRow, 0, RVIS_FOCUSED);
        RedrawRows(m_iFocusRow, m_iFocusRow);
    }
    m_iFocusRow = iRow;
    m_iFocusColumn = iColumn;
    if (iRow >= -1) {
        SetState(iRow, RVIS_FOCUSED, RVIS_FOCUSED);
        RedrawRows(iRow, iRow);
    }
    return true;
}

int CReportModel::GetCurrentFocus(int* piColumn) const
{
    if (piColumn)
        *piColumn = m_iFocusColumn;
    return m_iFocusRow;
}

// ---- Mouse ---------------------------------------------------------------------

bool CReportModel::OnLButtonDown(unsigned nKeys, RvPoint point)
{
    RvHitTest hit;
    hit.point = point;
    HitTest(&hit);

    // A click on the tree box toggles the node and leaves focus and selection alone. If the parent
    // refuses the expansion, the click goes on as an ordinary one.
    if (IsTreeMode() && (hit.nFlags & RVHT_ONITEMTREEBOX) && hit.hItem) {
        if (Notify(RVN_ITEMEXPANDING, hit.iItem, hit.iSubItem, 0, 0) == 0) {
            ToggleNode(reinterpret_cast<structTREEITEM*>(hit.hItem));
            Notify(RVN_ITEMEXPANDED, hit.iItem, hit.iSubItem, 0, 0);
            return false;
        }
    }
    if (Notify(RVN_ITEMCLICK, nKeys, hit) != 0)
        return true;

    // The old focus must be read before it is overwritten; the end of the method needs it to
    // recognise a second click on the same cell.
    const int iOldRow = m_iFocusRow;
    const int iOldColumn = m_iFocusColumn;
    int iColumn = -1;
    if ((m_dwStyle & RVS_FOCUSSUBITEMS) && hit.iColumn >= 0 && hit.iSubItem >= 0 &&
        hit.iSubItem < GetSubItemCount() &&
        !(m_subItems[static_cast<size_t>(hit.iSubItem)].nFormat & RVCF_SUBITEM_NOFOCUS))
        iColumn = hit.iColumn;
    m_iFocusColumn = iColumn;
    if (hit.iItem == -2)
        return false;

    const int r = GetRowFromItem(hit.iItem);
    const bool bShift = (nKeys & kRvKeyShift) != 0;
    const bool bControl = (nKeys & kRvKeyControl) != 0;
    // The anchor stays put, so further Shift clicks pivot on the same row: with anchor 3, a click
    // on 7 selects 3 to 7, and one on 5 then leaves 3 to 5.
    if (bShift && !bControl) {
        SelectRows(r, m_iAnchorRow, true, false, false, true);
    } else if (bControl && !bShift) {
        // Control toggles the one row and keeps the others. Control with Shift, below, adds the
        // whole range from the anchor and then moves the anchor to the clicked row.
        SelectRows(r, r, true, true, true, true);
        m_iAnchorRow = r;
    } else if (bShift && bControl) {
        SelectRows(r, m_iAnchorRow, true, true, false, true);
        m_iAnchorRow = r;
    } else {
        SelectRows(r, r, true, false, false, true);
        m_iAnchorRow = r;
        // A plain click on the cell that already had the focus starts editing. This needs the edit
        // row or RVS_FOCUSSUBITEMS; elsewhere the click just selects.
        if (iOldRow == r && iOldColumn == iColumn && (r == -1 || (m_dwStyle & RVS_FOCUSSUBITEMS)))
            BeginEdit(r, iColumn, 1);
    }
    return false;
}

bool CReportModel::OnLButtonDblClk(unsigned nKeys, RvPoint point)
{
    RvHitTest hit;
    hit.point = point;
    HitTest(&hit);
    if (Notify(RVN_ITEMDBCLICK, nKeys, hit) != 0)
        return true;
    if (IsTreeMode() && hit.hItem) {
        structTREEITEM* lpNode = reinterpret_cast<structTREEITEM*>(hit.hItem);
        if (lpNode->lpChildren) {
            ToggleNode(lpNode);
            Notify(RVN_ITEMEXPANDED, hit.iItem, hit.iSubItem, 0, 0);
        }
    }
    return false;
}

bool CReportModel::OnRButtonDown(unsigned nKeys, RvPoint point)
{
    RvHitTest hit;
    hit.point = point;
    HitTest(&hit);
    if (Notify(RVN_ITEMRCLICK, nKeys, hit) != 0)
        return true;
    // A plain right click makes the row the sole selection, even if it was part of a larger one.
    // With Shift or Control held, selection and anchor stay as they are.
    if (hit.iItem != -2 && !(nKeys & (kRvKeyShift | kRvKeyControl))) {
        const int r = GetRowFromItem(hit.iItem);
        SelectRows(r, r, true, false, false, true);
        m_iAnchorRow = r;
    }
    return false;
}

// ---- Keyboard ------------------------------------------------------------------

void CReportModel::CommonMove(int iTarget, bool bShift, bool bControl)
{
    // Control is tested first and moves just the focus, with the anchor following it. Shift
    // stretches the selection from an unchanged anchor. Scrolling is left to the callers, which do
    // it before picking the target.
    if (bControl) {
        SelectRows(iTarget, iTarget, false, false, false, true);
        m_iAnchorRow = m_iFocusRow;
    } else if (bShift) {
        SelectRows(iTarget, m_iAnchorRow, true, false, false, true);
    } else {
        m_iAnchorRow = iTarget;
        SelectRows(iTarget, iTarget, true, false, false, true);
    }
}

bool CReportModel::OnKeyDown(unsigned nChar, unsigned nFlags, bool bShift, bool bControl)
{
    int iLastWhole = -1;
    GetVisibleRows(true, nullptr, &iLastWhole);

    if (IsNotifyEnabled(RVN_KEYDOWN)) {
        RvNotify n;
        n.nCode = RVN_KEYDOWN;
        n.nKeys = nChar;
        n.nFlags = nFlags;
        n.iItem = GetItemFromRow(m_iFocusRow);
        n.iSubItem = m_iFocusColumn >= 0 && m_iFocusColumn < static_cast<int>(m_columns.size())
                         ? GetSubItemFromColumn(m_iFocusColumn)
                         : -1;
        // Without a focused row the item is -2, and a virtual model is not asked for a stored
        // item, so lParam keeps its initial value in both cases.
        if (!IsVirtual() && n.iItem >= -1 && n.iItem < GetItemCount())
            n.lParam = GetItemStruct(n.iItem, -1).lParam;
        // Cleared before the parent is asked, so a key that it swallows can't make OnChar start
        // editing.
        m_bNoControl = false;
        if (DispatchNotify(n) != 0)
            return true;
    } else {
        m_bNoControl = false;
    }

    const int f = m_iFocusRow;
    const int n = m_nRowCount;
    const bool bEditRow = (m_dwStyle & RVS_SHOWEDITROW) != 0;
    auto noFocus = [this](int iColumn) {
        const int s = GetSubItemFromColumn(iColumn);
        return s >= 0 && s < GetSubItemCount() && (m_subItems[static_cast<size_t>(s)].nFormat & RVCF_SUBITEM_NOFOCUS);
    };
    auto selectAlone = [this](int iRow) {
        SelectRows(iRow, iRow, true, false, false, true);
        m_iAnchorRow = iRow;
        EnsureVisible(GetItemFromRow(iRow), true);
    };
    // Used by the arrow keys. The anchor is moved after selecting and only without Shift: with
    // anchor 3 and focus 5, Shift and Down select 3 to 6 and leave the anchor at 3.
    auto moveTo = [&](int iTarget) {
        if (bControl)
            SelectRows(iTarget, iTarget, false, false, false, true);
        else if (bShift)
            SelectRows(iTarget, m_iAnchorRow, true, false, false, true);
        else
            SelectRows(iTarget, iTarget, true, false, false, true);
        if (!bShift)
            m_iAnchorRow = iTarget;
        EnsureVisible(GetItemFromRow(iTarget), true);
    };

    switch (nChar) {
    case rvkey::kEscape:
        return true;
    case rvkey::kSpace:
        // Space adds the focused row to the selection; with Control it toggles the row.
        if (f >= -1)
            SelectRows(f, f, true, true, bControl, true);
        return false;
    case rvkey::kPrior: {
        if (n == 0)
            return false;
        int iTarget = m_iTopRow;
        // The first press goes to the top visible row. Only when the focus is already there does
        // the view scroll, and the new top row becomes the target.
        if (f == m_iTopRow) {
            OnVScroll(rvscroll::kPageUp, 0);
            iTarget = m_iTopRow;
        }
        if (iLastWhole >= 0)
            iTarget = std::min(iTarget, iLastWhole);
        CommonMove(iTarget, bShift, bControl);
        return false;
    }
    case rvkey::kNext: {
        if (n == 0)
            return false;
        int iTarget = iLastWhole >= 0 ? iLastWhole : m_iTopRow;
        // Mirrors the page up key with the last wholly visible row. That row must be asked for
        // again after scrolling; if no row fits wholly, the top row is used.
        if (f == iTarget) {
            OnVScroll(rvscroll::kPageDown, 0);
            int iLast = -1;
            iTarget = GetVisibleRows(true, nullptr, &iLast) > 0 ? iLast : m_iTopRow;
        }
        CommonMove(iTarget, bShift, bControl);
        return false;
    }
    case rvkey::kEnd:
        if (n > 0) {
            OnVScroll(rvscroll::kBottom, 0);
            // Without Shift the anchor moves along, so the range shrinks to the last row. With 10
            // rows and anchor 4, Shift selects 4 to 9. Control turns selecting off and moves just
            // the focus.
            if (!bShift)
                m_iAnchorRow = n - 1;
            SelectRows(n - 1, m_iAnchorRow, !bControl, false, false, true);
        }
        return true;
    case rvkey::kHome:
        if (n > 0) {
            if (f > 0)
                OnVScroll(rvscroll::kTop, 0);
            if (!bShift)
                m_iAnchorRow = 0;
            SelectRows(0, m_iAnchorRow, !bControl, false, false, true);
        }
        return true;
    case rvkey::kLeft:
        // With no column focused, the key works on the tree: an open node is closed, otherwise the
        // parent is selected. A top-level node has just the root above it, which has no row, so
        // the edit row is next if shown.
        if (IsTreeMode() && m_iFocusColumn < 0 && f >= 0) {
            if (structTREEITEM* lpNode = NodeOfRow(f)) {
                if (lpNode->bOpen && lpNode->lpChildren)
                    Expand(reinterpret_cast<HTREEITEM>(lpNode), 0);
                else if (lpNode->lpParent && lpNode->lpParent != &m_root)
                    selectAlone(GetRowFromItem(lpNode->lpParent->iItem));
                else if (bEditRow)
                    selectAlone(-1);
                return false;
            }
        }
        if (m_dwStyle & RVS_FOCUSSUBITEMS) {
            int c = m_iFocusColumn - 1;
            // Passes over columns that refuse the focus: with column 1 barred, the key goes from
            // column 2 to column 0.
            while (c >= 0 && noFocus(c))
                --c;
            m_iFocusColumn = c;
            EnsureVisibleColumn(c);
            RedrawRows(f, f);
        } else {
            OnHScroll(rvscroll::kLineUp, 0);
        }
        return false;
    case rvkey::kRight:
        if (IsTreeMode() && m_iFocusColumn < 0 && f >= 0) {
            structTREEITEM* lpNode = NodeOfRow(f);
            // A closed node is opened first; the next press goes to its first child. A node
            // without children falls through to the column handling.
            if (lpNode && lpNode->lpChildren) {
                if (lpNode->bOpen)
                    selectAlone(GetRowFromItem(lpNode->lpChildren->iItem));
                else
                    Expand(reinterpret_cast<HTREEITEM>(lpNode), 1);
                return false;
            }
        }
        if (m_dwStyle & RVS_FOCUSSUBITEMS) {
            const int nColumns = static_cast<int>(m_columns.size());
            int c = m_iFocusColumn + 1;
            while (c < nColumns && noFocus(c))
                ++c;
            // If no column further right accepts the focus, it stays where it is.
            if (c < nColumns) {
                m_iFocusColumn = c;
                EnsureVisibleColumn(c);
                RedrawRows(f, f);
            }
        } else {
            OnHScroll(rvscroll::kLineDown, 0);
        }
        return false;
    case rvkey::kUp:
        // Row 0 is the upper limit, unless the edit row is shown; then the step from 0 to -1 is
        // allowed.
        if (f >= 1 || (f >= 0 && bEditRow))
            moveTo(f - 1);
        return false;
    case rvkey::kDown:
        if (f < n - 1) {
            // With no focus (-2) and no edit row, the start is taken as -1, so the target is row
            // 0. With an edit row, -2 leads to -1, the edit row itself.
            const int iFrom = (f == -2 && !bEditRow) ? -1 : f;
            moveTo(iFrom + 1);
        }
        return false;
    default:
        // Only a key without a command here, pressed without Control, lets the following OnChar
        // begin editing.
        if (!bControl)
            m_bNoControl = true;
        return true;
    }
}

bool CReportModel::OnChar(unsigned nChar)
{
    // Typing opens the editor on the focused cell and hands it the character. False tells that the
    // character was used up.
    if (m_bNoControl && m_iFocusColumn >= 0 && (m_iFocusRow == -1 || (m_dwStyle & RVS_FOCUSSUBITEMS)))
        if (BeginEdit(m_iFocusRow, m_iFocusColumn, nChar))
            return false;
    return true;
}

// ---- Copying -------------------------------------------------------------------

std::string CReportModel::GetItemString(int iItem, char cSeparator)
{
    std::string s;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // The separator is added before the cell is read, so an unreadable cell leaves an empty
        // field and later columns keep their position.
        if (c > 0)
            s += cSeparator;
        char szText[kItemTextBuffer];
        _RVITEM rvi;
        if (!ReadCell(rvi, iItem, GetSubItemFromColumn(static_cast<int>(c)),
                      RVIF_IMAGE | RVIF_CHECK | RVIF_INDENT | RVIF_STATE, szText))
            continue;
        if (IsTreeMode() && c == 0 && rvi.iIndent >= 0) {
            // One indent fewer than the level: level 3 gives two indents, levels 0 and 1 none. The
            // sign after it shows an open node, a closed one, or neither.
            for (int k = 1; k < rvi.iIndent; ++k)
                s += s_strCopyIndent;
            if (rvi.nState & RVIS_TREEOPEN)
                s += '-';
            else if (rvi.nState & RVIS_TREECLOSED)
                s += '+';
            else
                s += ' ';
        }
        // Text wins over the image number, and that over the check value. Separators inside the
        // text become spaces, so a cell can't split into two fields.
        if (rvi.nMask & RVIF_TEXT) {
            std::string strText = szText;
            std::replace(strText.begin(), strText.end(), cSeparator, ' ');
            s += strText;
        } else if (rvi.nMask & RVIF_IMAGE) {
            s += std::to_string(rvi.iImage);
        } else if (rvi.nMask & RVIF_CHECK) {
            s += std::to_string(rvi.iCheck);
        }
    }
    s += '\n';
    return s;
}

std::string CReportModel::BuildCopyText()
{
    std::string s;
    // Lines follow the row order, not the order of selecting. Selected items without a row are not
    // copied, and an empty selection gives an empty string.
    for (int iRow : SelectionToSortedArray())
        s += GetItemString(GetItemFromRow(iRow), s_cCopySeparator);
    return s;
}

}  // namespace mfc
