// Rows on the screen, scrolling, cell rectangles and hit testing of the report
// model, computed from the metrics that the window's layout supplies.
#include "report/ReportModel.h"

#include <algorithm>
#include <climits>

namespace mfc {

// Works out which rows fit into the item area, where a cell lies and what is under a point, using
// row heights, column widths and the scroll positions m_iTopRow and m_iHPos. GetVisibleRows is the
// base of the vertical part and counts down from a top row or up from a bottom row. The scroll
// handlers and the methods that bring a row or column into view choose a position and pass it to
// SetTopRow or SetHScrollPos, which limit it and inform the window only if it changed. The
// rectangles from SetLayoutRects must be current before these results mean anything.
int CReportModel::GetRowHeight(int iRow)
{
    int iHeight = m_iItemHeight;
    // The edit row (-1) has no preview. In a virtual list this lookup may load item data, so
    // measuring rows is not always cheap there.
    if (m_bPreview && iRow >= 0) {
        const int iItem = GetItemFromRow(iRow);
        if (iItem >= 0)
            iHeight += std::max(GetItemStruct(iItem, -1).nPreview, 0);
    }
    return iHeight;
}

// Counting forward, *piFirst is the input (the top row if null) and *piLast the result. Counting
// backward the roles are swapped, and a null piLast means the last row of the list. If no row
// fits, the result lies just outside the start: one before it going forward, one after it going
// backward.
int CReportModel::GetVisibleRows(bool bWhole, int* piFirst, int* piLast, bool bBackward)
{
    int iAvail = m_rcItems.Height();
    int n = 0;
    if (!bBackward) {
        const int iStart = std::max(piFirst ? *piFirst : m_iTopRow, 0);
        int iLast = iStart - 1;
        for (int r = iStart; r < m_nRowCount && iAvail > 0; ++r) {
            const int h = GetRowHeight(r);
            // A row that would use up the last pixel does not count as whole. With 100 pixels and
            // rows of 30, three are whole and a fourth is counted only if bWhole is false; with 90
            // pixels only two are whole.
            if (bWhole && iAvail - h <= 0)
                break;
            iAvail -= h;
            iLast = r;
            ++n;
        }
        if (piLast)
            *piLast = iLast;
        return n;
    }
    const int iStart = piLast ? *piLast : m_nRowCount - 1;
    int iFirst = iStart + 1;
    // A start beyond the end of the list yields no rows.
    if (iStart < m_nRowCount)
        for (int r = iStart; r >= 0 && iAvail > 0; --r) {
            const int h = GetRowHeight(r);
            if (bWhole && iAvail - h <= 0)
                break;
            iAvail -= h;
            iFirst = r;
            ++n;
        }
    if (piFirst)
        *piFirst = iFirst;
    return n;
}

// Finds the top row that makes iLastRow the last whole row on the screen: for row 9 with room for
// three rows it is 7. If not even one whole row fits, iLastRow itself becomes the top row, and a
// negative row gives 0.
int CReportModel::FillDownTo(int iLastRow)
{
    if (iLastRow < 0)
        return 0;
    int iFirst = iLastRow;
    return GetVisibleRows(true, &iFirst, &iLastRow, true) > 0 ? iFirst : iLastRow;
}

int CReportModel::GetLastTopRow()
{
    return FillDownTo(m_nRowCount - 1);
}

int CReportModel::GetVisibleCount(bool bWhole)
{
    return GetVisibleRows(bWhole, nullptr, nullptr);
}

void CReportModel::SetTopRow(int iRow)
{
    // The lower limit is applied last, so an empty list, where m_nRowCount - 1 is -1, still gives
    // 0. The limit is the last row and not GetLastTopRow, so callers that want no empty space at
    // the bottom must limit the row themselves.
    iRow = std::max(0, std::min(iRow, m_nRowCount - 1));
    if (iRow == m_iTopRow)
        return;
    m_iTopRow = iRow;
    HideTip();
    OnScrollChanged();
    InvalidateItemArea();
}

void CReportModel::SetHScrollPos(int iPos)
{
    // With columns 500 wide in an area of 300 the position runs from 0 to 200. Columns narrower
    // than the area allow only 0.
    const int iMax = std::max(0, m_iTotalWidth - m_rcItems.Width());
    iPos = std::max(0, std::min(iPos, iMax));
    if (iPos == m_iHPos)
        return;
    m_iHPos = iPos;
    HideTip();
    OnScrollChanged();
    InvalidateItemArea();
}

void CReportModel::PageUp()
{
    OnVScroll(rvscroll::kPageUp, 0);
}

void CReportModel::PageDown()
{
    OnVScroll(rvscroll::kPageDown, 0);
}

void CReportModel::OnVScroll(int nCode, int nTrackPos)
{
    // The edit is closed before the rows move, because its cell is about to change place.
    EndEditKeepText();
    int p = m_iTopRow;
    bool bCorrect = false;
    switch (nCode) {
    case rvscroll::kLineUp:
        if (p > 0)
            --p;
        break;
    case rvscroll::kLineDown: {
        int iLast = -1;
        GetVisibleRows(true, nullptr, &iLast);
        // Moves on only while some row below is not wholly visible, so stepping stops once the
        // last row is in full view.
        if (iLast < m_nRowCount - 1)
            ++p;
        break;
    }
    case rvscroll::kPageUp: {
        int q = p;
        int iEnd = p;
        if (GetVisibleRows(true, &q, &iEnd, true) == 0)
            q = p;
        // The page is counted backward from the top row, and one more row up puts the old top row
        // just below the view. With top row 10 and three rows per page, q is 8 and the new top is
        // 7, showing 7 to 9. If no whole row fits, it moves by one row.
        p = std::max(q - 1, 0);
        break;
    }
    case rvscroll::kPageDown:
        // At least one row is moved, even when the area is too low for a whole row; otherwise
        // paging would get stuck.
        p += std::max(GetVisibleCount(true), 1);
        bCorrect = true;
        break;
    case rvscroll::kThumbPosition:
    case rvscroll::kThumbTrack:
        p = nTrackPos;
        bCorrect = true;
        break;
    case rvscroll::kTop:
        p = 0;
        break;
    case rvscroll::kBottom:
        p = m_nRowCount - 1;
        bCorrect = true;
        break;
    default:
        return;
    }
    // Keeps forward jumps and thumb positions from leaving empty space under the last row.
    if (bCorrect)
        p = std::min(p, GetLastTopRow());
    SetTopRow(p);
}

void CReportModel::OnHScroll(int nCode, int nTrackPos)
{
    EndEditKeepText();
    const int p = m_iHPos;
    const int w = m_rcItems.Width();
    const int t = m_iTotalWidth;
    int q = p;
    switch (nCode) {
    case rvscroll::kLineUp:
        q = std::max(p - w / 8, 0);
        break;
    case rvscroll::kLineDown:
        // Steps by an eighth of the width, but goes straight to the end when less than a step
        // remains. With width 400, total 1000 and position 570 only 30 is left, less than 50, so
        // the position becomes 600.
        q = t - (p + w) < w / 8 ? t - w : p + w / 8;
        break;
    case rvscroll::kPageUp:
        q = std::max(p - w, 0);
        break;
    case rvscroll::kPageDown:
        q = std::min(t, p + w);
        break;
    case rvscroll::kThumbPosition:
    case rvscroll::kThumbTrack:
        q = nTrackPos;
        break;
    case rvscroll::kTop:
        q = 0;
        break;
    case rvscroll::kBottom:
        // This is more than the largest position, and SetHScrollPos reduces it to total width
        // minus area width.
        q = t;
        break;
    default:
        return;
    }
    SetHScrollPos(q);
}

// Turns a wheel movement into a scroll code and the number of times to send it. A full notch is
// 120: three lines and a delta of -120 give kLineDown three times. A movement too small for one
// step gives a count of 0.
void CReportModel::WheelScrollSteps(unsigned nLines, int nDelta, int* pnCode, int* pnCount)
{
    constexpr unsigned kPageScroll = UINT_MAX;
    long long n;
    if (nLines == kPageScroll) {
        n = nDelta / 120;
        *pnCode = n > 0 ? rvscroll::kPageUp : rvscroll::kPageDown;
    } else {
        // Multiplying before dividing preserves parts of a notch: three lines with a delta of 60
        // give 180 / 120, so 1 and not 0. The wide type keeps the product from overflowing.
        n = static_cast<long long>(nLines) * nDelta / 120;
        *pnCode = n > 0 ? rvscroll::kLineUp : rvscroll::kLineDown;
    }
    *pnCount = static_cast<int>(std::min<long long>(n < 0 ? -n : n, INT_MAX));
}

void CReportModel::ScrollFocusIntoView()
{
    // Negative values are the edit row or no focus, and neither scrolls with the rows.
    if (m_iFocusRow < 0)
        return;
    int p = m_iTopRow;
    int iLast = -1;
    if (m_iFocusRow < p)
        p = m_iFocusRow;
    else if (GetVisibleRows(true, nullptr, &iLast) == 0 || m_iFocusRow > iLast)
        p = FillDownTo(m_iFocusRow);
    // Scrolls as little as needed: a focus above the view becomes the top row, one below it the
    // last whole row. The limit also pulls the view back if it stood past the last useful top row.
    SetTopRow(std::min(p, GetLastTopRow()));
}

bool CReportModel::EnsureVisible(int iItem, bool bWhole)
{
    const int iRow = GetRowFromItem(iItem);
    if (iRow == -2)
        return false;
    // The edit row does not scroll, so there is nothing to do.
    if (iRow == -1)
        return true;
    int p = m_iTopRow;
    int iLast = -1;
    if (iRow < p) {
        // Going up, the row becomes the top row; going down, the view is filled backward so that
        // the row ends up at the bottom. A row already in view causes no scrolling.
        p = iRow;
    } else if (GetVisibleRows(bWhole, nullptr, &iLast) == 0 || iRow > iLast) {
        int iFirst = iRow;
        int iEnd = iRow;
        p = GetVisibleRows(bWhole, &iFirst, &iEnd, true) > 0 ? iFirst : iRow;
    }
    SetTopRow(p);
    return true;
}

bool CReportModel::IsItemVisible(int iItem, bool bWhole)
{
    const int iRow = GetRowFromItem(iItem);
    if (iRow == -1)
        return (m_dwStyle & RVS_SHOWEDITROW) != 0;
    if (iRow < 0 || iRow < m_iTopRow)
        return false;
    int iLast = -1;
    return GetVisibleRows(bWhole, nullptr, &iLast) > 0 && iRow <= iLast;
}

void CReportModel::EnsureVisibleColumn(int iColumn)
{
    if (iColumn < 0 || iColumn >= static_cast<int>(m_columns.size()))
        return;
    int iLeft = 0;
    for (int c = 0; c < iColumn; ++c)
        iLeft += GetColumnWidth(c);
    const int iRight = iLeft + GetColumnWidth(iColumn);
    // The column's left edge is brought to the left side of the area, also when only its right end
    // was hidden. Near the end SetHScrollPos stops earlier, at the last full view.
    if (iRight > m_iHPos + m_rcItems.Width() || iLeft < m_iHPos)
        SetHScrollPos(iLeft);
}

// Code 4 extends the rectangle from the column to the end of all columns, and other codes use the
// column's own width. A negative column gives the whole row and is accepted with code 0 only. Rows
// above the top row or starting below the area return false.
bool CReportModel::GetRowRect(int iRow, int iColumn, RvRect* pRect, unsigned nCode)
{
    if (!pRect || (iColumn < 0 && nCode != 0))
        return false;
    RvRect rc;
    // Scrolling moves the columns to the left, so a rectangle may begin outside the visible area.
    rc.left = m_rcItems.left - m_iHPos;
    rc.right = rc.left + std::max(m_iTotalWidth, m_rcItems.Width());
    if (iRow == -1) {
        if (!(m_dwStyle & RVS_SHOWEDITROW))
            return false;
        rc.top = m_rcEditRow.top;
    } else {
        if (iRow < m_iTopRow || iRow >= m_nRowCount)
            return false;
        int y = m_rcItems.top;
        for (int r = m_iTopRow; r < iRow; ++r) {
            y += GetRowHeight(r);
            if (y >= m_rcItems.bottom)
                return false;
        }
        rc.top = y;
    }
    // Covers the line with the cells only; a preview below it is not included.
    rc.bottom = rc.top + m_iItemHeight;
    if (iColumn >= 0) {
        if (iColumn >= static_cast<int>(m_columns.size()))
            return false;
        const int iColumnsLeft = rc.left;
        for (int c = 0; c < iColumn; ++c)
            rc.left += GetColumnWidth(c);
        rc.right = nCode == 4 ? iColumnsLeft + m_iTotalWidth : rc.left + GetColumnWidth(iColumn);
    }
    *pRect = rc;
    return true;
}

// nCode picks the part: 0 the cell, 1 the image, 2 the check box, 3 the text, 4 the text running
// on to the end of all columns. *pRect is written only on success, and a part that does not fit or
// does not exist returns false.
bool CReportModel::GetItemRect(int iItem, int iSubItem, RvRect* pRect, unsigned nCode)
{
    if (!pRect || nCode > 4)
        return false;
    const int iRow = GetRowFromItem(iItem);
    const int iColumn = GetColumnFromSubItem(iSubItem);
    if (iRow == -2 || iColumn < 0)
        return false;
    RvRect rc;
    if (!GetRowRect(iRow, iColumn, &rc, nCode == 4 ? 4 : 0))
        return false;
    if (nCode == 0) {
        *pRect = rc;
        return true;
    }
    // No text buffer is given, so GetItem skips copying the text.
    _RVITEM rvi{};
    rvi.nMask = RVIF_IMAGE | RVIF_CHECK | RVIF_INDENT;
    rvi.iItem = iItem;
    rvi.iSubItem = iSubItem;
    if (!GetItem(&rvi))
        return false;
    if (iColumn == 0 && rvi.iIndent > 0) {
        // Each indent level takes a square as wide as the item height, and only in the first
        // column: two levels at height 20 move the content by 40.
        rc.left += rvi.iIndent * m_iItemHeight;
        if (rc.left >= rc.right)
            return false;
    }
    const unsigned nFormat = m_subItems[static_cast<size_t>(iSubItem)].nFormat;
    // The column format reserves the space even for a cell without an image, so texts in a column
    // line up. Asking for the image of such a cell still fails below.
    const bool bImage = rvi.iImage >= 0 || (nFormat & RVCF_SUBITEM_IMAGE);
    const bool bCheck = rvi.iCheck >= 0 || (nFormat & RVCF_SUBITEM_CHECK);
    const int s = m_iSpacing;
    RvRect part = rc;
    switch (nCode) {
    case 1:
        if (rvi.iImage < 0)
            return false;
        part.left = rc.left + s;
        part.right = part.left + m_cxImage;
        if (part.right > rc.right - s)
            return false;
        break;
    case 2:
        if (rvi.iCheck < 0)
            return false;
        part.left = rc.left + s + (bImage ? m_cxImage + s : 0);
        part.right = part.left + m_cxCheck;
        if (part.right > rc.right - s)
            return false;
        break;
    default:
        // With spacing 4, image 16 and check 13, the text starts 4 + 20 + 17 = 41 from the cell's
        // left edge.
        part.left = rc.left + s + (bImage ? m_cxImage + s : 0) + (bCheck ? m_cxCheck + s : 0);
        part.right = rc.right - s;
        if (part.left >= part.right)
            return false;
        break;
    }
    *pRect = part;
    return true;
}

bool CReportModel::MeasureItem(int iItem, int iSubItem, RvRect* pRect, bool bTextOnly)
{
    if (!pRect)
        return false;
    *pRect = RvRect{0, 0, m_iDefaultWidth, m_iItemHeight};
    if (iSubItem == -1)
        return true;
    char szText[kItemTextBuffer];
    _RVITEM rvi;
    // When the cell cannot be read, *pRect already holds the default size, although false is
    // returned.
    if (!ReadCell(rvi, iItem, iSubItem, RVIF_IMAGE | RVIF_CHECK | RVIF_STATE, szText))
        return false;
    int iRight = m_iSpacing;
    if (!bTextOnly) {
        if (rvi.nMask & RVIF_IMAGE)
            iRight += m_cxImage + m_iSpacing;
        if (rvi.nMask & RVIF_CHECK)
            iRight += m_cxCheck + m_iSpacing;
    }
    // With spacing 4, an image of 16 and a text of 50, the width is 4 + 20 + 54 = 78. Bold text is
    // measured as such because it runs wider.
    if (rvi.nMask & RVIF_TEXT)
        iRight += m_iSpacing + MeasureText(szText, (rvi.nState & RVIS_BOLD) != 0);
    pRect->right = iRight;
    return true;
}

int CReportModel::HitTest(RvHitTest* pHit)
{
    RvHitTest& h = *pHit;
    const RvPoint pt = h.point;
    h.nFlags = 0;
    h.hItem = nullptr;
    h.iItem = -2;
    h.iRow = -2;
    h.iSubItem = -1;
    h.iColumn = -1;
    h.rect = RvRect();

    RvRect rcEdit = m_rcEditRow;
    // The separator under the edit row belongs to neither area, so it is cut off before the test.
    rcEdit.bottom -= m_nEditSeparator;
    const bool bInEdit = (m_dwStyle & RVS_SHOWEDITROW) && rcEdit.Contains(pt);
    if (!bInEdit && !m_rcItems.Contains(pt)) {
        // The direction flags can combine, for example above and to the left at a corner.
        if (pt.y < m_rcItems.top)
            h.nFlags |= RVHT_ABOVE;
        if (pt.y >= m_rcItems.bottom)
            h.nFlags |= RVHT_BELOW;
        if (pt.x < m_rcItems.left)
            h.nFlags |= RVHT_TOLEFT;
        if (pt.x >= m_rcItems.right)
            h.nFlags |= RVHT_TORIGHT;
        return -2;
    }

    const int iColumnsLeft = m_rcItems.left - m_iHPos;
    int iRowTop = 0;
    if (bInEdit) {
        if (pt.x < iColumnsLeft || pt.x >= iColumnsLeft + m_iTotalWidth) {
            h.nFlags = RVHT_NOWHERE;
            return -2;
        }
        h.iItem = -1;
        h.nFlags = RVHT_ONITEMEDIT;
        iRowTop = rcEdit.top;
    } else {
        int y = m_rcItems.top;
        int iRow = -2;
        for (int r = m_iTopRow; r < m_nRowCount && y < m_rcItems.bottom; ++r) {
            const int iHeight = GetRowHeight(r);
            if (pt.y >= y && pt.y < y + iHeight) {
                iRow = r;
                break;
            }
            y += iHeight;
        }
        if (iRow == -2 || pt.x < iColumnsLeft || pt.x >= iColumnsLeft + m_iTotalWidth) {
            h.nFlags = RVHT_NOWHERE;
            return -2;
        }
        h.iRow = iRow;
        h.iItem = GetItemFromRow(iRow);
        iRowTop = y;
        if (structTREEITEM* lpNode = NodeOfRow(iRow))
            h.hItem = reinterpret_cast<HTREEITEM>(lpNode);
        // Below the cell line the row has only its preview, which spans all columns, so no
        // sub-item is reported.
        if (pt.y >= y + m_iItemHeight) {
            h.nFlags |= RVHT_ONITEMPREVIEW;
            h.rect = RvRect{iColumnsLeft, y + m_iItemHeight, iColumnsLeft + m_iTotalWidth, y + GetRowHeight(iRow)};
            return h.iItem;
        }
    }

    // The cell.
    RvRect rc{iColumnsLeft, iRowTop, iColumnsLeft, iRowTop + m_iItemHeight};
    const structTREEITEM* lpNode = reinterpret_cast<const structTREEITEM*>(h.hItem);
    // A node with a sub-item of its own is one cell across the full width, reported as column 0.
    // Other rows, and the edit row with no node, are searched column by column.
    if (lpNode && lpNode->iSubItem >= 0 && lpNode->iSubItem < GetSubItemCount() && !m_columns.empty()) {
        h.iSubItem = lpNode->iSubItem;
        h.iColumn = 0;
        rc.right = iColumnsLeft + m_iTotalWidth;
    } else {
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
            const int w = GetColumnWidth(c);
            if (pt.x >= rc.left && pt.x < rc.left + w) {
                h.iColumn = c;
                h.iSubItem = GetSubItemFromColumn(c);
                rc.right = rc.left + w;
                break;
            }
            rc.left += w;
        }
        // A header item that cannot be read names no sub-item.
        if (h.iColumn < 0 || h.iSubItem < 0) {
            // The item is still returned, so the caller knows the row although no cell was found.
            h.nFlags = RVHT_NOWHERE;
            return h.iItem;
        }
    }

    char szText[kItemTextBuffer];
    _RVITEM rvi;
    if (!ReadCell(rvi, h.iItem, h.iSubItem, RVIF_IMAGE | RVIF_CHECK | RVIF_INDENT | RVIF_STATE, szText)) {
        h.nFlags = RVHT_NOWHERE;
        return h.iItem;
    }
    if (h.iColumn == 0 && rvi.iIndent > 0) {
        rc.left += rvi.iIndent * m_iItemHeight;
        // The tree box is the last square of the indent, directly left of the content: with indent
        // 2 and height 20 it covers 20 to 40 from the cell's left edge.
        if ((rvi.nState & (RVIS_TREECLOSED | RVIS_TREEOPEN)) && pt.x >= rc.left - m_iItemHeight && pt.x < rc.left) {
            h.nFlags |= RVHT_ONITEMTREEBOX;
            h.rect = RvRect{rc.left - m_iItemHeight, rc.top, rc.left, rc.bottom};
            return h.iItem;
        }
    }
    h.rect = rc;

    const unsigned nFormat = m_subItems[static_cast<size_t>(h.iSubItem)].nFormat;
    const bool bImage = rvi.iImage >= 0 || (nFormat & RVCF_SUBITEM_IMAGE);
    const bool bCheck = rvi.iCheck >= 0 || (nFormat & RVCF_SUBITEM_CHECK);
    // x moves along the right edges of the parts in the order used by GetItemRect, and the two
    // must stay in step. With spacing 4, image 16 and check 13, a point below 24 hits the image,
    // below 41 the check box, and from there on the text.
    int x = rc.left + m_iSpacing;
    if (bImage) {
        x += m_cxImage + m_iSpacing;
        if (pt.x < x) {
            h.nFlags |= RVHT_ONITEMIMAGE;
            return h.iItem;
        }
    }
    if (bCheck) {
        x += m_cxCheck + m_iSpacing;
        if (pt.x < x) {
            h.nFlags |= RVHT_ONITEMCHECK;
            return h.iItem;
        }
    } else if (pt.x < x) {
        // This is reached only without an image and a check box, when the point lies in the
        // spacing before the text.
        h.nFlags = RVHT_NOWHERE;
        return h.iItem;
    }
    if (pt.x < rc.right - m_iSpacing)
        h.nFlags |= RVHT_ONITEMTEXT;
    else
        h.nFlags = RVHT_NOWHERE;
    return h.iItem;
}

}  // namespace mfc
