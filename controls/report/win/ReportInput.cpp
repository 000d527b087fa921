// Input of the report control: focus, mouse and keys handed to the model,
// tips for clipped texts, and in-place editing.
#include "lmshell/ReportCtrl.h"

#include <cstring>

namespace mfc {

namespace {

// Collects Shift and Ctrl as MK_ flags, since a key message does not carry them as a mouse message
// does. GetKeyState returns a negative value while the key is down; its low bit only tells the
// toggle state, so the test is for the sign.
unsigned ModifierKeys()
{
    unsigned nKeys = 0;
    if (::GetKeyState(VK_SHIFT) < 0)
        nKeys |= MK_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0)
        nKeys |= MK_CONTROL;
    return nKeys;
}

}  // namespace

// ---- Focus --------------------------------------------------------------------------

void CReportCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    SetHasFocus(true);
    Invalidate();
}

void CReportCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    // Focus that moves into a child, such as the in-place edit, still counts as focus of the
    // control, so a selected row keeps its focused colours during an edit. EndEdit clears the flag
    // later if the focus has not come back.
    const bool bToChild = pNewWnd && ::IsChild(m_hWnd, pNewWnd->m_hWnd);
    if (!bToChild) {
        SetHasFocus(false);
        if (pNewWnd && pNewWnd->m_hWnd != m_wndTip.m_hWnd)
            HideTip();
    }
    Invalidate();
}

UINT CReportCtrl::OnGetDlgCode()
{
    // Only the arrow keys are claimed; in a dialog, Tab, Enter and Esc keep their usual meaning.
    return DLGC_WANTARROWS;
}

// ---- Mouse and keys -------------------------------------------------------------------

void CReportCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The focus comes first, so that OnSetFocus has set the focus flag before the model handles
    // the click.
    SetFocus();
    // A true result from the model sends the message on to the base class; false ends it here. The
    // other mouse and key handlers follow the same rule.
    if (CReportModel::OnLButtonDown(nFlags, RvPoint{point.x, point.y}))
        CWnd::OnLButtonDown(nFlags, point);
}

void CReportCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (CReportModel::OnLButtonDblClk(nFlags, RvPoint{point.x, point.y}))
        CWnd::OnLButtonDblClk(nFlags, point);
}

void CReportCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    if (CReportModel::OnRButtonDown(nFlags, RvPoint{point.x, point.y}))
        CWnd::OnRButtonDown(nFlags, point);
}

void CReportCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const unsigned nKeys = ModifierKeys();
    if (CReportModel::OnKeyDown(nChar, nFlags, (nKeys & MK_SHIFT) != 0, (nKeys & MK_CONTROL) != 0))
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CReportCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (CReportModel::OnChar(nChar))
        CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CReportCtrl::GetExpandedItemText(_RVITEM*) {}

void CReportCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    bool bShown = false;
    const UINT kBlocking = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;
    // The tip needs the focus, the expand style, no open edit, and no button, Shift or Ctrl held
    // down.
    if (HasFocus() && !(nFlags & kBlocking) && (GetStyleCopy() & RVS_EXPANDSUBITEMS) && !IsEditing()) {
        RvHitTest hit;
        hit.point = RvPoint{point.x, point.y};
        CReportModel::HitTest(&hit);
        // Item -2 means no item was hit; -1, the edit row, passes.
        if (hit.iItem != -2 && (hit.nFlags & RVHT_ONITEMTEXT)) {
            char szText[kItemTextBuffer];
            _RVITEM rvi;
            if (ReadCell(rvi, hit.iItem, hit.iSubItem, RVIF_STATE, szText) && szText[0]) {
                // A tree node with a subitem of its own is drawn across the whole row by DrawRow,
                // so its text rectangle is asked for with code 4; other cells use code 3, as
                // BeginEdit does.
                const structTREEITEM* lpNode = reinterpret_cast<const structTREEITEM*>(hit.hItem);
                const UINT nCode = lpNode && lpNode->iSubItem >= 0 ? 4 : 3;
                CRect rcText;
                if (GetItemRect(hit.iItem, hit.iSubItem, &rcText, nCode)) {
                    GetExpandedItemText(&rvi);
                    bShown = m_wndTip.Show(rcText, rvi.lpszText ? rvi.lpszText : "", FontOf(rvi.nState)) != FALSE;
                }
            }
        }
    }
    // Each failed condition above ends up here, so a tip left over from another cell disappears.
    if (!bShown && m_wndTip.m_hWnd && m_wndTip.IsWindowVisible())
        m_wndTip.Hide();
    CWnd::OnMouseMove(nFlags, point);
}

// ---- In-place editing -------------------------------------------------------------------

bool CReportCtrl::BeginEdit(int iRow, int iColumn, unsigned nKey)
{
    // Row -2 stands for no row, and -1 for the edit row, which can be edited only while its style
    // is on.
    if (iRow == -2 || iColumn < 0 || (iRow == -1 && !(GetStyleCopy() & RVS_SHOWEDITROW)))
        return false;
    if (iColumn >= GetActiveSubItemCount())
        return false;
    // Row and column are positions on the screen; from here on the cell is named by its item and
    // subitem, which do not depend on sorting or column order.
    const int iItem = GetItemFromRow(iRow);
    const int iSubItem = GetSubItemFromColumn(iColumn);
    if (iItem == -2 || iSubItem < 0)
        return false;

    char szText[kItemTextBuffer];
    _RVITEM rvi;
    if (!ReadCell(rvi, iItem, iSubItem, RVIF_STATE | RVIF_LPARAM, szText) || (rvi.nState & RVIS_READONLY))
        return false;

    _NMRVITEMEDIT nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = static_cast<UINT>(RVN_BEGINITEMEDIT);
    nm.iItem = iItem;
    nm.iSubItem = iSubItem;
    CRect rcCell;
    if (!GetItemRect(iItem, iSubItem, &rcCell, 0))
        return false;
    nm.rect = rcCell;
    nm.nKey = nKey;
    // The text points into the local buffer, so the parent may use it only during the message. A
    // cell without text passes null.
    nm.lpszText = (rvi.nMask & RVIF_TEXT) ? szText : nullptr;
    nm.lParam = rvi.lParam;
    CWnd* pParent = GetParent();
    if (pParent && IsNotifyEnabled(RVN_BEGINITEMEDIT) &&
        pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0) {
        // The parent takes the edit over with a window of its own, which
        // becomes the edit window, or refuses it.
        if (!nm.hWnd)
            return false;
        // Only the handle is kept, because m_pEditWnd is for the control's own edit. EndEdit
        // closes both kinds through the handle.
        m_hEditWnd = nm.hWnd;
        SetEditCell(iItem, iSubItem);
        ::SetFocus(nm.hWnd);
        return true;
    }

    CRect rcText;
    if (!(rvi.nMask & RVIF_TEXT) || !GetItemRect(iItem, iSubItem, &rcText, 3))
        return false;
    rcText.top += 2;
    // The flags come from the notification, so a parent that answers 0 can still set them; without
    // a notification they are 0.
    auto* pEdit = new CReportEditCtrl(iItem, iSubItem, nm.nFlags);
    if (!pEdit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rcText, this, 0)) {
        delete pEdit;
        return false;
    }
    m_pEditWnd = pEdit;
    m_hEditWnd = pEdit->m_hWnd;
    SetEditCell(iItem, iSubItem);
    pEdit->SetFont(FontOf(rvi.nState));
    pEdit->SetWindowText(szText);
    const int nLength = pEdit->GetWindowTextLength();
    // For key 1, Enter and Backspace the caret goes behind the text to continue it; for other keys
    // the whole text is selected, so that a typed character replaces it.
    if (nKey == 1 || nKey == VK_RETURN || nKey == VK_BACK) {
        pEdit->SetSel(nLength, nLength);
    } else {
        pEdit->SetSel(0, -1);
    }
    pEdit->SendMessage(EM_SCROLLCARET);
    // The key that opened the edit is replayed into it: Backspace deletes the last character, and
    // 65 replaces the selected text with "A". Key 1, Enter, Tab and 32 to 40 only open the edit.
    if (nKey == VK_BACK)
        pEdit->SendMessage(WM_CHAR, VK_BACK, 0);
    else if (nKey != 1 && nKey != VK_RETURN && nKey != VK_TAB && !(nKey >= 32 && nKey <= 40))
        pEdit->SendMessage(WM_CHAR, nKey, 0);
    pEdit->SetFocus();
    return true;
}

void CReportCtrl::EndEdit(BOOL bUpdate, _NMRVITEMEDIT* lpnmrvie)
{
    const int iItem = GetEditItem();
    const int iSubItem = GetEditSubItem();
    // The edit window is the control's own edit or a window of the parent's.
    const HWND hEdit = m_hEditWnd;
    CReportEditCtrl* pEdit = m_pEditWnd;
    // The edit state is cleared before the text is stored or the focus moves. A nested call then
    // finds item -2 and no handle, so it neither stores nor closes anything twice.
    m_hEditWnd = nullptr;
    m_pEditWnd = nullptr;
    SetEditCell(-2, -1);
    const bool bOpen = hEdit && ::IsWindow(hEdit);
    if (!IsVirtual() && bUpdate && iItem != -2) {
        if (lpnmrvie) {
            SetItemText(iItem, iSubItem, lpnmrvie->lpszText);
        } else if (bOpen) {
            char szText[kItemTextBuffer] = "";
            ::SetLastError(0);
            // A length of 0 can mean an empty text or a failure. The last error, cleared
            // beforehand, tells them apart: an emptied cell is stored, while a failed read leaves
            // the item as it was.
            const int n = ::GetWindowTextA(hEdit, szText, kItemTextBuffer);
            if (n > 0 || ::GetLastError() == 0)
                SetItemText(iItem, iSubItem, szText);
        }
    }
    if (bOpen) {
        // The edit may be inside its own handler (its end notification):
        // it closes when that is done, and sends no second notification.
        if (pEdit && pEdit->m_hWnd == hEdit)
            pEdit->m_bEndEdit = TRUE;
        // The focus is taken back only if the edit still has it, so a click into another window is
        // not undone.
        if (::GetFocus() == hEdit)
            SetFocus();
        ::PostMessage(hEdit, WM_CLOSE, 0, 0);
    }
    // OnKillFocus kept the flag while a child had the focus; with the edit ending, it must match
    // the real focus again.
    if (CWnd::GetFocus() != this)
        SetHasFocus(false);
    RedrawRows(GetFocusRow(), GetFocusRow());
}

// Passes the end notification of the edit on to the parent under the control's own id and cell. A
// nonzero answer or Esc drops the text; otherwise EndEdit stores nm.lpszText, which the parent may
// have replaced.
void CReportCtrl::OnRvnEndItemEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pIn = reinterpret_cast<_NMRVITEMEDIT*>(pNMHDR);
    _NMRVITEMEDIT nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = static_cast<UINT>(RVN_ENDITEMEDIT);
    // The cell must be read here, before EndEdit resets it to -2 and -1.
    nm.iItem = GetEditItem();
    nm.iSubItem = GetEditSubItem();
    nm.hWnd = pIn->hWnd;
    nm.nKey = pIn->nKey;
    nm.lpszText = pIn->lpszText;
    nm.lParam = pIn->lParam;
    CWnd* pParent = GetParent();
    const LRESULT lAnswer = pParent && IsNotifyEnabled(RVN_ENDITEMEDIT)
                                ? pParent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))
                                : 0;
    if (lAnswer != 0)
        EndEdit(FALSE, nullptr);
    else
        EndEdit(nm.nKey != VK_ESCAPE, &nm);
    *pResult = 0;
}

}  // namespace mfc
