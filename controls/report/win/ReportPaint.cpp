// Painting of the report control: background, edit row, rows and cells with
// their images, check boxes, texts and tree boxes, grid lines, focus
// rectangles, previews drawn by the parent, and the empty text.
#include "lmshell/ReportCtrl.h"

#include "lmshell/CustomUI.h"

#include <algorithm>

namespace mfc {

namespace {

// Indexes into the control's twelve colours.
enum Colour {
    // The values are fixed positions in m_crColors. Index 8 has no name here, so closing the gap
    // would shift the tree box and separator colours.
    kBackground = 0,
    kSelected = 1,
    kSelectedNoFocus = 2,
    kText = 3,
    kSelectedText = 4,
    kSelectedTextNoFocus = 5,
    kGrid = 6,
    kDisabled = 7,
    kTreeBox = 9,
    kSeparatorLight = 10,
    kSeparatorDark = 11,
};

CRect ToRect(const RvRect& rc)
{
    return CRect(rc.left, rc.top, rc.right, rc.bottom);
}

}  // namespace

BOOL CReportCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased without painting it; DrawCtrl paints it in the same pass as
    // the rows, which avoids flicker.
    return TRUE;
}

void CReportCtrl::OnPaint()
{
    CPaintDC dc(this);
    CPalette* pOldPalette = nullptr;
    if (m_palette.GetSafeHandle() && (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
        pOldPalette = dc.SelectPalette(&m_palette, FALSE);
        dc.RealizePalette();
    }
    // The header window paints its own strip, so that strip is cut out of the clip region.
    if (m_wndHeader.m_hWnd && !(GetStyleCopy() & RVS_NOHEADER)) {
        const CRect rcHeader = ToRect(GetHeaderRect());
        dc.ExcludeClipRect(&rcHeader);
    }
    if (m_bDoubleBuffer) {
        // Copying the buffer to the screen would paint over the open edit, so its rectangle is
        // excluded first. This covers an edit window supplied by the parent too.
        if (m_hEditWnd && ::IsWindow(m_hEditWnd)) {
            CRect rcEdit;
            ::GetWindowRect(m_hEditWnd, &rcEdit);
            ScreenToClient(&rcEdit);
            dc.ExcludeClipRect(&rcEdit);
        }
        CRect rcPaint(dc.m_ps.rcPaint);
        if (!rcPaint.IsRectEmpty()) {
            CMemDC memDC(&dc, &rcPaint);
            // A palette is selected per device context, so the buffer needs it as well as the
            // screen.
            if (pOldPalette) {
                memDC.SelectPalette(&m_palette, FALSE);
                memDC.RealizePalette();
            }
            DrawCtrl(&memDC);
        }
    } else {
        DrawCtrl(&dc);
    }
    if (pOldPalette)
        dc.SelectPalette(pOldPalette, FALSE);
}

// Fills the rectangle with the colour and returns FALSE, or tiles the bitmap over the part inside
// the item area and returns TRUE.
BOOL CReportCtrl::DrawBkgnd(CDC* pDC, CRect rect, COLORREF crBackground)
{
    if (!m_bitmap.GetSafeHandle() || m_sizeBitmap.cx <= 0 || m_sizeBitmap.cy <= 0) {
        pDC->FillSolidRect(&rect, crBackground);
        return FALSE;
    }
    CRect rcArea = ToRect(GetItemArea());
    rect.IntersectRect(&rect, &rcArea);
    CDC dc;
    dc.CreateCompatibleDC(pDC);
    CBitmap* pOld = dc.SelectObject(&m_bitmap);
    const int bw = m_sizeBitmap.cx;
    const int bh = m_sizeBitmap.cy;
    // Finds the left edge of the tile that covers rect.left. Tiles move with the horizontal
    // scroll: with width 64, scroll 100 and left 10, 110 % 64 is 46, so the first tile starts at
    // -36. Adding bw before the second modulo keeps the remainder from going negative. Vertically
    // the tiles stay fixed to the window.
    const int x0 = rect.left - ((GetScrollPosH() + rect.left) % bw + bw) % bw;
    const int y0 = rect.top - (rect.top % bh + bh) % bh;
    for (int y = y0; y < rect.bottom; y += bh)
        for (int x = x0; x < rect.right; x += bw)
            pDC->BitBlt(x, y, bw, bh, &dc, 0, 0, SRCCOPY);
    // The bitmap must leave this context, as it can be selected into only one at a time.
    dc.SelectObject(pOld);
    return TRUE;
}

// Paints from back to front, into the window or the buffer alike. The grid pen and normal font
// stay selected throughout; DrawRow and the functions below it must put back whatever they select.
void CReportCtrl::DrawCtrl(CDC* pDC)
{
    CRect rcClip;
    if (pDC->GetClipBox(&rcClip) == ERROR)
        return;
    const DWORD dwStyle = GetStyleCopy();
    const bool bDisabled = (CWnd::GetStyle() & WS_DISABLED) != 0;
    DrawBkgnd(pDC, rcClip, m_crColors[bDisabled ? kDisabled : kBackground]);

    static const int kPenStyles[] = {PS_DOT, PS_DASH, PS_SOLID};
    // The style index is clamped, so -1 gives dots and 5 a solid line. The width must stay 1,
    // because this kind of pen draws dots and dashes only at that width.
    CPen penGrid(kPenStyles[std::max(0, std::min(GetGridStyle(), 2))], 1, m_crColors[kGrid]);
    CPen* pOldPen = pDC->SelectObject(&penGrid);
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    // Must run before the rows are read, since GetItemFromRow below depends on the current order.
    ReorderIfNeeded();

    const bool bGrid = (dwStyle & (RVS_SHOWHGRID | RVS_SHOWVGRID)) != 0;
    const RvRect& rcItems = GetItemArea();
    const int iTotal = GetTotalWidth();
    // Left edge of the first column, which goes negative when scrolled: an area starting at 0
    // scrolled by 30 gives -30.
    const int xRows = rcItems.left - GetScrollPosH();

    // Reads the row as a whole (state, indent, preview height, colour) through its first subitem,
    // or -1 if there are none. DrawRow reads the cells again one by one.
    auto readRow = [this](int iItem, char* szText, _RVITEM& rvi) {
        return ReadCell(rvi, iItem, GetSubItemCount() > 0 ? 0 : -1, 0, szText);
    };

    // The edit row and its framed separator.
    if (dwStyle & RVS_SHOWEDITROW) {
        const CRect rcEdit = ToRect(GetEditRowRect());
        CRect rcStrip(rcEdit.left, rcEdit.bottom - GetEditSeparatorHeight(), rcEdit.right, rcEdit.bottom);
        pDC->FillSolidRect(&rcStrip, m_crColors[kDisabled]);
        pDC->Draw3dRect(&rcStrip, m_crColors[kSeparatorLight], m_crColors[kSeparatorDark]);
        // The row ends where the separator strip begins, so the strip is not painted over.
        CRect rcRow(xRows, rcEdit.top, xRows + std::max(iTotal, 0), rcStrip.top);
        char szText[kItemTextBuffer] = "";
        _RVITEM rvi;
        if (readRow(-1, szText, rvi))
            DrawRow(pDC, rcRow, rcClip, -1, &rvi, FALSE);
        // The whole edit row gets the rectangle only when no column has the focus; otherwise
        // DrawRow marks the cell.
        if (HasFocus() && !IsEditing() && GetFocusRow() == -1 && GetFocusColumn() < 0) {
            if (bGrid)
                rcRow.DeflateRect(1, 1);
            pDC->SetBkColor(m_crColors[kBackground]);
            pDC->SetTextColor(m_crColors[kText]);
            pDC->DrawFocusRect(&rcRow);
        }
    }

    // The rows from the top row.
    const int nRows = GetRowCount();
    int y = rcItems.top;
    int r = GetTopIndex();
    // Rows above the clip are still read, because previews can give each row a different height
    // and y can only be found by adding them up. Rows below the clip are not visited.
    for (; r < nRows && y < rcClip.bottom && y < rcItems.bottom; ++r) {
        const int iItem = GetItemFromRow(r);
        char szText[kItemTextBuffer] = "";
        _RVITEM rvi;
        if (!readRow(iItem, szText, rvi))
            break;
        // With an item height of 18 and a preview of 40 the row is 58 high; a negative preview
        // counts as 0.
        const int iHeight = m_iItemHeight + (IsPreviewEnabled() ? std::max(rvi.nPreview, 0) : 0);
        // Each indent level is as wide as a row is high, leaving a square for the tree box: level
        // 2 at height 18 gives 36.
        const int iIndent = rvi.iIndent > 0 ? rvi.iIndent * m_iItemHeight : 0;
        // The maximum keeps the rectangle from turning inside out when the indent exceeds the
        // total width.
        CRect rcRow(xRows + iIndent, y, xRows + std::max(iTotal, iIndent), y + iHeight);
        if (rcRow.bottom > rcClip.top)
            DrawRow(pDC, rcRow, rcClip, r, &rvi, (r & 1) != 0);
        if (IsPreviewEnabled() && rvi.nPreview > 0 && IsNotifyEnabled(RVN_ITEMDRAWPREVIEW) && GetParent()) {
            _NMRVDRAWPREVIEW nm = {};
            nm.hdr.hwndFrom = m_hWnd;
            nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
            nm.hdr.code = static_cast<UINT>(RVN_ITEMDRAWPREVIEW);
            nm.iItem = iItem;
            nm.nState = rvi.nState;
            nm.hDC = pDC->GetSafeHdc();
            nm.rect = CRect(rcRow.left, y + m_iItemHeight, rcRow.right, rcRow.bottom);
            nm.lParam = rvi.lParam;
            // The parent draws into the same context, so its changes to pens, fonts, colours or
            // clipping are undone before the next row.
            const int iSaved = pDC->SaveDC();
            GetParent()->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
            pDC->RestoreDC(iSaved);
        }
        if (dwStyle & RVS_SHOWHGRID) {
            pDC->MoveTo(rcRow.left, rcRow.bottom - 1);
            pDC->LineTo(rcRow.right, rcRow.bottom - 1);
        }
        // With subitem focus and a focused column, DrawRow marks the single cell instead of the
        // row.
        if (HasFocus() && !IsEditing() && r == GetFocusRow() &&
            !((dwStyle & RVS_FOCUSSUBITEMS) && GetFocusColumn() >= 0)) {
            CRect rcFocus = rcRow;
            if (bGrid)
                rcFocus.DeflateRect(1, 1);
            pDC->SetBkColor(m_crColors[kBackground]);
            pDC->SetTextColor(m_crColors[kText]);
            pDC->DrawFocusRect(&rcFocus);
        }
        y += iHeight;
    }
    const int yLast = y;

    if (bGrid && nRows > 0) {
        const int yEnd = (dwStyle & RVS_SHOWHGRIDEX) ? rcItems.bottom : yLast;
        pDC->MoveTo(xRows, rcItems.top);
        pDC->LineTo(xRows, yEnd);
        pDC->MoveTo(xRows + iTotal - 1, rcItems.top);
        pDC->LineTo(xRows + iTotal - 1, yEnd);
        // Continues the horizontal lines into the empty space, but only if the loop ran out of
        // rows rather than stopping at the clip. With the last row ending at 100 and height 18,
        // lines fall at 117, 135 and so on.
        if ((dwStyle & RVS_SHOWHGRID) && (dwStyle & RVS_SHOWHGRIDEX) && r >= nRows)
            for (int yy = yLast + m_iItemHeight - 1; yy < rcClip.bottom; yy += m_iItemHeight) {
                pDC->MoveTo(xRows, yy);
                pDC->LineTo(xRows + iTotal, yy);
            }
        if (dwStyle & RVS_SHOWVGRID) {
            int x = xRows;
            for (int c = 0; c < GetActiveSubItemCount() && x < rcClip.right; ++c) {
                // Each line takes the last pixel of its column: widths 80 and 60 from 0 give lines
                // at 79 and 139.
                x += GetColumnWidth(c);
                pDC->MoveTo(x - 1, rcItems.top);
                pDC->LineTo(x - 1, yLast);
            }
        }
    }

    if (nRows == 0) {
        CRect rcText;
        GetClientRect(&rcText);
        rcText.top = rcItems.top + 10;
        pDC->SetTextColor(m_crColors[kText]);
        const std::string& strEmpty = GetEmptyText();
        pDC->DrawText(strEmpty.c_str(), static_cast<int>(strEmpty.size()), &rcText, DT_CENTER | DT_WORDBREAK);
    }
    // The pen is a local object and must be deselected before it is destroyed.
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

// Fills the row and draws its visible cells. The rectangle already begins after the indent and
// includes any preview height, while cells use only the item height. Row -1 is the edit row.
void CReportCtrl::DrawRow(CDC* pDC, CRect rcRow, CRect rcClip, int iRow, _RVITEM* lprvi, BOOL bAlternate)
{
    const DWORD dwStyle = GetStyleCopy();
    const bool bDisabled = (CWnd::GetStyle() & WS_DISABLED) != 0;
    const COLORREF crBase = m_crColors[bDisabled ? kDisabled : kBackground];
    const bool bSelected = (lprvi->nState & RVIS_SELECTED) != 0;
    std::uint32_t cr = 0;
    // Later choices override earlier ones: the base colour, colour 0 for alternate rows, the
    // item's own colour, then the selection. Without focus, a selection changes the colour only if
    // RVS_SHOWSELALWAYS is set.
    COLORREF crRow = crBase;
    // A colour index outside the table paints the default colour.
    if (bAlternate && (dwStyle & RVS_SHOWCOLORALTERNATE) && LookupColor(0, &cr))
        crRow = cr;
    if (lprvi->iBkColor >= 0 && LookupColor(lprvi->iBkColor, &cr))
        crRow = cr;
    if (bSelected) {
        if (HasFocus())
            crRow = m_crColors[kSelected];
        else if (dwStyle & RVS_SHOWSELALWAYS)
            crRow = m_crColors[kSelectedNoFocus];
    }
    // The bitmap stays visible only behind rows in the base colour, and not behind the edit row.
    // Other rows are filled, and the background colour set with the fill is what DrawImage blends
    // selected images with.
    const bool bBitmapShows = m_bitmap.GetSafeHandle() && crRow == crBase && iRow != -1;
    if (!bBitmapShows) {
        pDC->FillSolidRect(&rcRow, crRow);
        pDC->SetBkColor(crRow);
    }
    CFont* pOldFont = nullptr;
    if (lprvi->nState & RVIS_BOLD)
        pOldFont = pDC->SelectObject(&m_fontBold);

    const int iIndent = lprvi->iIndent > 0 ? lprvi->iIndent * m_iItemHeight : 0;
    const int s = GetSpacing();
    const structTREEITEM* lpNode = nullptr;
    // A virtual list has no stored items to look up, and the edit row's -1 must not be used as an
    // index.
    if (!IsVirtual() && lprvi->iItem >= 0 && lprvi->iItem < static_cast<int>(m_items.size()))
        lpNode = m_items[static_cast<size_t>(lprvi->iItem)].lpTreeItem;

    int x = rcRow.left;
    for (int c = 0; c < GetActiveSubItemCount(); ++c) {
        // The first column gives up the indent so that the later ones stay aligned: at width 100
        // and indent 36 it runs from 36 to 100.
        const int iWidth = GetColumnWidth(c) - (c == 0 ? iIndent : 0);
        CRect rcCell(x, rcRow.top, x + iWidth, rcRow.top + m_iItemHeight);
        // Advanced before the clip tests, so that a skipped cell still moves the next one to its
        // place.
        x += iWidth;
        if (rcCell.left >= rcClip.right)
            break;
        if (rcCell.right <= rcClip.left)
            continue;
        // A node with a subitem of its own shows it in place of the first column and takes the
        // rest of the row.
        const bool bTreeSubItem = c == 0 && lpNode && lpNode->iSubItem >= 0 && lpNode->iSubItem < GetSubItemCount();
        char szText[kItemTextBuffer];
        _RVITEM rvi;
        if (!ReadCell(rvi, lprvi->iItem, bTreeSubItem ? lpNode->iSubItem : GetSubItemFromColumn(c), 0, szText))
            continue;

        COLORREF crText = m_crColors[kText];
        const bool bOwnColour = rvi.iTextColor >= 0 && LookupColor(rvi.iTextColor, &cr);
        if (bOwnColour)
            crText = cr;
        // A cell's own colour survives the selection only with RVS_SHOWCOLORALWAYS. Without focus
        // and RVS_SHOWSELALWAYS the row is not highlighted, so the text keeps its normal colour
        // too.
        if (bSelected && !HasFocus()) {
            if ((dwStyle & RVS_SHOWSELALWAYS) && (!bOwnColour || !(dwStyle & RVS_SHOWCOLORALWAYS)))
                crText = m_crColors[kSelectedTextNoFocus];
        } else if (bSelected && HasFocus()) {
            if (!(bOwnColour && (dwStyle & RVS_SHOWCOLORALWAYS)))
                crText = m_crColors[kSelectedText];
        }
        // In the edit row a focused column is enough; in other rows RVS_FOCUSSUBITEMS is needed as
        // well.
        const bool bFocusedCell = iRow == GetFocusRow() && c == GetFocusColumn() &&
                                  (GetFocusRow() == -1 || (dwStyle & RVS_FOCUSSUBITEMS));
        if (bFocusedCell) {
            // The focused cell goes back to the base colour, which sets it apart from a selected
            // row, and its text colour must follow.
            pDC->FillSolidRect(&rcCell, crBase);
            crText = m_crColors[kText];
        }
        pDC->SetTextColor(crText);

        if (c == 0 && iIndent > 0 && (lprvi->nState & (RVIS_TREECLOSED | RVIS_TREEOPEN))) {
            // The box uses the last indent square, just left of the cell.
            CRect rcBox(rcCell.left - m_iItemHeight, rcCell.top, rcCell.left, rcCell.bottom);
            DrawTreeBox(pDC, rcBox, (lprvi->nState & RVIS_TREEOPEN) != 0);
        }
        if (bTreeSubItem) {
            CRect rcWide(rcCell.left + s, rcCell.top, rcRow.right - s, rcCell.bottom);
            DrawItem(pDC, rcWide, &rvi);
            // The text already reaches the row's right edge, so further cells would overwrite it.
            break;
        }
        CRect rcContent = rcCell;
        rcContent.DeflateRect(s, 0);
        DrawItem(pDC, rcContent, &rvi);
        if (bFocusedCell && HasFocus() && !IsEditing()) {
            CRect rcFocus = rcCell;
            if (dwStyle & (RVS_SHOWHGRID | RVS_SHOWVGRID))
                rcFocus.DeflateRect(1, 1);
            pDC->DrawFocusRect(&rcFocus);
        }
    }
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

// Draws image, check box and text from left to right, each part taking its width and the spacing
// off the rectangle: from left 10, an image of 16 with spacing 4 puts the check box at 30. For
// owner-drawn cells, a nonzero answer from the parent replaces all of this.
void CReportCtrl::DrawItem(CDC* pDC, CRect rect, _RVITEM* lprvi)
{
    if ((lprvi->nState & RVIS_OWNERDRAW) && IsNotifyEnabled(RVN_ITEMDRAW) && GetParent()) {
        _NMRVDRAWITEM nm = {};
        nm.hdr.hwndFrom = m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        nm.hdr.code = static_cast<UINT>(RVN_ITEMDRAW);
        nm.lpItem = lprvi;
        nm.hDC = pDC->GetSafeHdc();
        nm.rect = rect;
        if (GetParent()->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0)
            return;
    }
    const int s = GetSpacing();
    int w = DrawImage(pDC, rect, lprvi);
    if (w > 0)
        rect.left += w + s;
    else if (lprvi->nMask & RVIF_IMAGE)
        return;
    w = DrawCheck(pDC, rect, lprvi);
    if (w > 0)
        rect.left += w + s;
    else if (lprvi->nMask & RVIF_CHECK)
        return;
    DrawTextA(pDC, rect, lprvi);
}

int CReportCtrl::DrawImage(CDC* pDC, CRect rect, _RVITEM* lprvi)
{
    const unsigned nFormat =
        lprvi->iSubItem >= 0 && lprvi->iSubItem < GetSubItemCount() ? GetSubItemDefinition(lprvi->iSubItem).nFormat : 0;
    // A cell without an image still reserves the width if its subitem is defined with images, so
    // texts line up down the column.
    if (!(lprvi->nMask & RVIF_IMAGE))
        return (nFormat & RVCF_SUBITEM_IMAGE) ? m_cxImage : 0;
    if (rect.Width() <= 0 || !m_pImageList)
        return 0;

    UINT fStyle = ILD_NORMAL;
    COLORREF crBlend = CLR_DEFAULT;
    const bool bSelected = (lprvi->nState & RVIS_SELECTED) != 0;
    const bool bFocused = (lprvi->nState & RVIS_FOCUSED) != 0;
    // Modes 1 to 3 blend by selection, by focus, or by both with selection first. Any other mode
    // follows the cell's own blend bits and uses the control's blend colour.
    switch (GetBlendMode()) {
    case 1:
        if (bSelected) {
            fStyle = ILD_BLEND50;
            crBlend = pDC->GetBkColor();
        }
        break;
    case 2:
        if (bFocused) {
            fStyle = ILD_BLEND25;
            crBlend = m_crColors[kBackground];
        }
        break;
    case 3:
        if (bSelected) {
            fStyle = ILD_BLEND50;
            crBlend = pDC->GetBkColor();
        } else if (bFocused) {
            fStyle = ILD_BLEND25;
            crBlend = m_crColors[kBackground];
        }
        break;
    default:
        if (lprvi->nState & RVIS_BLEND25) {
            fStyle = ILD_BLEND25;
            crBlend = GetBlendColor();
        } else if (lprvi->nState & RVIS_BLEND50) {
            fStyle = ILD_BLEND50;
            crBlend = GetBlendColor();
        }
        break;
    }
    // Centres the image one pixel low: a cell from 0 to 18 with a 16 pixel image gives 9 - 8 + 1 =
    // 2.
    const int y = (rect.top + rect.bottom) / 2 - m_cyImage / 2 + 1;
    const CSize size(std::min<int>(rect.Width(), m_cxImage), m_cyImage);
    m_pImageList->DrawIndirect(pDC, lprvi->iImage, CPoint(rect.left, y), size, CPoint(0, 0), fStyle, SRCCOPY,
                               CLR_DEFAULT, crBlend);
    if ((lprvi->nMask & RVIF_OVERLAY) && lprvi->iOverlay >= 0)
        m_pImageList->DrawIndirect(pDC, lprvi->iOverlay, CPoint(rect.left, y), size, CPoint(0, 0), fStyle, SRCCOPY,
                                   CLR_DEFAULT, crBlend);
    // The full width is returned even if the image was cut to fit. The rectangle left over can
    // then have a negative width, which DrawCheck and DrawTextA reject.
    return m_cxImage;
}

int CReportCtrl::DrawCheck(CDC* pDC, CRect rect, _RVITEM* lprvi)
{
    const unsigned nFormat =
        lprvi->iSubItem >= 0 && lprvi->iSubItem < GetSubItemCount() ? GetSubItemDefinition(lprvi->iSubItem).nFormat : 0;
    if (!(lprvi->nMask & RVIF_CHECK))
        return (nFormat & RVCF_SUBITEM_CHECK) ? m_cxCheck : 0;
    // Unlike an image, a check box is drawn whole or not at all.
    if (rect.Width() < m_cxCheck)
        return 0;
    const int yCentre = (rect.top + rect.bottom) / 2;
    // With an image list, iCheck is the image index; the cases below apply only to boxes drawn by
    // the system.
    if (m_pCheckList) {
        m_pCheckList->Draw(pDC, lprvi->iCheck, CPoint(rect.left, yCentre - m_cyCheck / 2), ILD_NORMAL);
        return m_cxCheck;
    }
    // Adding the full height to the top keeps odd sizes exact: a height of 13 gives 6 pixels above
    // the centre and 7 below.
    CRect rcBox(rect.left, yCentre - m_cyCheck / 2, rect.left + m_cxCheck, yCentre - m_cyCheck / 2 + m_cyCheck);
    UINT nState = DFCS_BUTTONCHECK;
    bool bCross = false;
    bool bRadio = false;
    // The values add up: 1 is the check mark, 2 the red cross and 4 the radio shape, so 7 is a
    // checked radio button with a cross. Other values draw an empty box.
    switch (lprvi->iCheck) {
    case 1:
        nState |= DFCS_CHECKED;
        break;
    case 2:
        bCross = true;
        break;
    case 3:
        nState |= DFCS_CHECKED;
        bCross = true;
        break;
    case 4:
        nState = DFCS_BUTTONRADIO;
        bRadio = true;
        break;
    case 5:
        nState = DFCS_BUTTONRADIO | DFCS_CHECKED;
        bRadio = true;
        break;
    case 6:
        nState = DFCS_BUTTONRADIO;
        bRadio = bCross = true;
        break;
    case 7:
        nState = DFCS_BUTTONRADIO | DFCS_CHECKED;
        bRadio = bCross = true;
        break;
    default:
        break;
    }
    if (GetCheckBoxLook() == RVP_CHECK_FLAT)
        nState |= DFCS_FLAT;
    else if (GetCheckBoxLook() == RVP_CHECK_MONO)
        nState |= DFCS_MONO;
    pDC->DrawFrameControl(&rcBox, DFC_BUTTON, nState);
    if (bCross) {
        CRect rc = rcBox;
        rc.DeflateRect(1, 1);
        if (bRadio)
            rc.OffsetRect(1, 0);
        CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.bottom);
        pDC->MoveTo(rc.left, rc.bottom);
        pDC->LineTo(rc.right, rc.top);
        pDC->SelectObject(pOld);
    }
    return m_cxCheck;
}

// Draws one line of text, cut with an ellipsis if it is too long, and returns the width it takes
// up. Justification 3 draws no text.
int CReportCtrl::DrawTextA(CDC* pDC, CRect rect, _RVITEM* lprvi)
{
    if (rect.Width() <= 0 || !(lprvi->nMask & RVIF_TEXT) || !lprvi->lpszText)
        return 0;
    const unsigned nFormat =
        lprvi->iSubItem >= 0 && lprvi->iSubItem < GetSubItemCount() ? GetSubItemDefinition(lprvi->iSubItem).nFormat : 0;
    UINT nAlign = DT_LEFT;
    switch (nFormat & RV_HDF_JUSTIFYMASK) {
    case 1:
        nAlign = DT_RIGHT;
        break;
    case 2:
        nAlign = DT_CENTER;
        break;
    case 3:
        return 0;
    default:
        break;
    }
    const int n = static_cast<int>(strlen(lprvi->lpszText));
    pDC->DrawText(lprvi->lpszText, n, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | nAlign);
    // The measured width is limited to the cell: a text of 120 in a cell of 80 returns 80.
    return std::min<int>(pDC->GetTextExtent(lprvi->lpszText, n).cx, rect.Width());
}

// Draws a 9 by 9 box centred in the square at the left of the rectangle and returns the square's
// right edge. With left 0 and height 18, x is 9 and the box runs from 5 to 14.
int CReportCtrl::DrawTreeBox(CDC* pDC, CRect rect, BOOL bOpen)
{
    const int x = rect.left + rect.Height() / 2;
    const int y = (rect.top + rect.bottom) / 2;
    CRect rcBox(x - 4, y - 4, x + 5, y + 5);
    pDC->FillSolidRect(&rcBox, m_crColors[kTreeBox]);
    rcBox.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcBox, m_crColors[kBackground]);
    CPen pen(PS_SOLID, 1, m_crColors[kText]);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x - 2, y);
    // LineTo leaves out its end point, so ending at x + 3 gives five pixels, two on each side of
    // the centre.
    pDC->LineTo(x + 3, y);
    // A closed node gets the upright stroke too, which turns the minus into a plus.
    if (!bOpen) {
        pDC->MoveTo(x, y - 2);
        pDC->LineTo(x, y + 3);
    }
    pDC->SelectObject(pOld);
    return rect.left + rect.Height();
}

}  // namespace mfc
