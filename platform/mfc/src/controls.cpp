// The standard controls: thin wrappers of their messages, and the
// owner-draw messages a control handles for itself (reflected by its parent).
#include "afximpl.h"

namespace {

// Nearly every wrapper below goes through this call, which sends a message to the control's window
// and converts the LRESULT to the type the wrapper returns. SendMessageA returns only once the
// control has handled the message, so wrappers can pass pointers to local variables or caller
// buffers. Errors are not translated: LB_ERR and CB_ERR are -1 and reach an int caller as -1. The
// window must already exist, as m_hWnd is passed on unchecked.
template <typename T = LRESULT>
T Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return static_cast<T>(::SendMessageA(hWnd, message, wParam, lParam));
}

// Carries a string pointer in lParam; the text has to stay valid only until the send returns.
LPARAM Text(LPCTSTR text) { return reinterpret_cast<LPARAM>(text); }

}  // namespace

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

/////////////////////////////////////////////////////////////////////////////
// CStatic

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The Create methods differ in the system window class they name; CWnd::Create does the rest.
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

// Returns the icon shown before, or null if there was none. Replacing an icon does not destroy the
// old one, so the caller still has to deal with it.
HICON CStatic::SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(Send(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(Send(m_hWnd, STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    // STM_SETIMAGE serves several image kinds, so wParam says that the handle is a bitmap. The
    // result is the previous image's handle.
    return reinterpret_cast<HBITMAP>(Send(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP)); }
// Draws nothing by default; a class derived for an owner-drawn control supplies its own version.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Only drawing is routed here, because a static control has no items to measure, compare or
    // delete. The list and combo boxes use AfxOwnerDrawNotify instead.
    return AfxDrawItemNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CButton

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// The result is a set of bits combining check state, highlight and focus, so test it with masks
// such as BST_PUSHED rather than comparing it whole.
UINT CButton::GetState() const { return Send<UINT>(m_hWnd, BM_GETSTATE); }
// Changes only the pushed look; it neither clicks the button nor alters its check state.
void CButton::SetState(BOOL bHighlight) { Send(m_hWnd, BM_SETSTATE, bHighlight); }
int CButton::GetCheck() const { return Send<int>(m_hWnd, BM_GETCHECK); }
// Takes BST_UNCHECKED, BST_CHECKED or, for three-state buttons, BST_INDETERMINATE.
void CButton::SetCheck(int nCheck) { Send(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
// The low 16 bits of a window style belong to the control class; the mask drops general bits such
// as WS_CHILD and WS_VISIBLE. A style of 0x50010003 gives 0x0003, plus the WS_TABSTOP bit
// 0x00010000 removed with the rest.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { Send(m_hWnd, BM_SETSTYLE, nStyle, bRedraw); }
HICON CButton::SetIcon(HICON hIcon) {
    // As with the static control, the previous handle comes back and remains the caller's to
    // release.
    return reinterpret_cast<HICON>(Send(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(Send(m_hWnd, BM_GETIMAGE, IMAGE_ICON)); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(Send(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP)); }
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return AfxDrawItemNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CListBox

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // A list box has no caption, so the window text is null.
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetCount() const { return Send<int>(m_hWnd, LB_GETCOUNT); }
int CListBox::GetHorizontalExtent() const { return Send<int>(m_hWnd, LB_GETHORIZONTALEXTENT); }
void CListBox::SetHorizontalExtent(int cxExtent) { Send(m_hWnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(cxExtent)); }
int CListBox::GetTopIndex() const { return Send<int>(m_hWnd, LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int nIndex) { return Send<int>(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(nIndex)); }
// An error is -1 converted to DWORD_PTR, which looks the same as a stored value with all bits set.
DWORD_PTR CListBox::GetItemData(int nIndex) const { return Send<DWORD_PTR>(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex)); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Send<int>(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
// Shares the one data slot per item with GetItemData, so setting either form overwrites the other.
// A bad index yields a pointer with all bits set, not null.
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
    return Send<int>(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}
int CListBox::GetSel(int nIndex) const { return Send<int>(m_hWnd, LB_GETSEL, static_cast<WPARAM>(nIndex)); }
// Here the flag goes in wParam and the index in lParam, the reverse of the neighbouring messages.
// It is meant for multiple-selection lists, where index -1 applies the flag to all items.
int CListBox::SetSel(int nIndex, BOOL bSelect) { return Send<int>(m_hWnd, LB_SETSEL, bSelect, nIndex); }
int CListBox::GetCurSel() const { return Send<int>(m_hWnd, LB_GETCURSEL); }
// For single-selection lists. Passing -1 clears the selection, and the message then returns LB_ERR
// although nothing failed.
int CListBox::SetCurSel(int nSelect) { return Send<int>(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(nSelect)); }
// Answers LB_ERR for a single-selection list, so check for a negative count before sizing an array
// for GetSelItems.
int CListBox::GetSelCount() const { return Send<int>(m_hWnd, LB_GETSELCOUNT); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const {
    // rgIndex must have room for nMaxItems integers; the result is how many were filled in.
    return Send<int>(m_hWnd, LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex));
}
int CListBox::GetCaretIndex() const { return Send<int>(m_hWnd, LB_GETCARETINDEX); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) {
    return Send<int>(m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), !bScroll);
}
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
    // The message is given no buffer size. The caller must provide GetTextLen(nIndex) characters
    // plus one for the terminator.
    return Send<int>(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
}

void CListBox::GetText(int nIndex, CString& rString) const {
    int length = GetTextLen(nIndex);
    // Covers both an empty item and LB_ERR for a bad index; the caller gets an empty string either
    // way.
    if (length <= 0) {
        rString.Empty();
        return;
    }
    GetText(nIndex, rString.GetBufferSetLength(length));
    // Must follow the raw write: it sets the string's length again from the terminator, which
    // matters if the reported length was larger than the text.
    rString.ReleaseBuffer();
}

int CListBox::GetTextLen(int nIndex) const { return Send<int>(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)); }
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    // The height travels in the low 16 bits of lParam. Unless the list has variable-height items,
    // the index should be 0 and the height applies to all of them.
    return Send<int>(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0));
}
int CListBox::GetItemHeight(int nIndex) const { return Send<int>(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex)); }
// Returns the index the item received, which in a sorted list need not be the last. Use that index
// for a following SetItemData.
int CListBox::AddString(LPCTSTR lpszItem) { return Send<int>(m_hWnd, LB_ADDSTRING, 0, Text(lpszItem)); }
// Returns the number of items left. Later items move down by one, so delete from the end when
// removing several by index.
int CListBox::DeleteString(UINT nIndex) { return Send<int>(m_hWnd, LB_DELETESTRING, nIndex); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    // Index -1 appends. Unlike AddString, this does not sort, even in a list with the sort style.
    return Send<int>(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(lpszItem));
}
void CListBox::ResetContent() { Send(m_hWnd, LB_RESETCONTENT); }
int CListBox::Dir(UINT attr, LPCTSTR lpszWildCard) { return Send<int>(m_hWnd, LB_DIR, attr, Text(lpszWildCard)); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const {
    // Matches a prefix without regard to case. The search begins after nStartAfter and wraps round
    // to the top, so -1 searches the whole list from its first item.
    return Send<int>(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszItem));
}
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    // Same search order as FindString, but the whole item must match, still ignoring case.
    return Send<int>(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(lpszFind));
}
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return Send<int>(m_hWnd, LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszItem));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    // The reply packs two values: the nearest item's index in the low word and an outside flag in
    // the high word. For example, 0x00010005 means item 5, with the point outside the client area.
    DWORD result = Send<DWORD>(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(result) != 0;
    return LOWORD(result);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so a sorted owner-draw list that stores no strings gets no useful order until
// a derived class overrides this.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Unlike the static and button versions, this goes to the helper for the full set of
    // owner-draw messages, since lists also have items to measure, compare and delete.
    return AfxOwnerDrawNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CComboBox

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CComboBox::GetCount() const { return Send<int>(m_hWnd, CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return Send<int>(m_hWnd, CB_GETCURSEL); }
int CComboBox::SetCurSel(int nSelect) { return Send<int>(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(nSelect)); }
// Start is in the low word and end in the high word, so 0x00070002 means characters 2 up to, but
// not including, 7.
DWORD CComboBox::GetEditSel() const { return Send<DWORD>(m_hWnd, CB_GETEDITSEL); }
BOOL CComboBox::LimitText(int nMaxChars) { return Send<BOOL>(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)); }
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    // Both positions share lParam as 16-bit halves. (0, -1) packs to 0xFFFF0000, which selects all
    // the text; a start of -1 removes the selection.
    return Send<BOOL>(m_hWnd, CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return Send<DWORD_PTR>(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex)); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return Send<int>(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
// Uses the same slot as GetItemData; failure appears as an all-ones pointer rather than null.
void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const {
    return Send<int>(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    int length = GetLBTextLen(nIndex);
    // Handles CB_ERR and zero length together, so GetLBText is not called without a buffer
    // prepared for it.
    if (length <= 0) {
        rString.Empty();
        return;
    }
    GetLBText(nIndex, rString.GetBufferSetLength(length));
    rString.ReleaseBuffer();
}

int CComboBox::GetLBTextLen(int nIndex) const { return Send<int>(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)); }
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    // Index -1 sets the height of the selection field instead of the list items.
    return Send<int>(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0));
}
int CComboBox::GetItemHeight(int nIndex) const { return Send<int>(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex)); }
int CComboBox::GetTopIndex() const { return Send<int>(m_hWnd, CB_GETTOPINDEX); }
int CComboBox::SetTopIndex(int nIndex) { return Send<int>(m_hWnd, CB_SETTOPINDEX, static_cast<WPARAM>(nIndex)); }
void CComboBox::ShowDropDown(BOOL bShowIt) { Send(m_hWnd, CB_SHOWDROPDOWN, bShowIt); }
BOOL CComboBox::GetDroppedState() const { return Send<BOOL>(m_hWnd, CB_GETDROPPEDSTATE); }
void CComboBox::GetDroppedControlRect(LPRECT lprect) const {
    // The rectangle is filled in screen coordinates, so convert it before using it relative to a
    // parent window.
    Send(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
}
int CComboBox::SetDroppedWidth(UINT nWidth) { return Send<int>(m_hWnd, CB_SETDROPPEDWIDTH, nWidth); }
int CComboBox::GetDroppedWidth() const { return Send<int>(m_hWnd, CB_GETDROPPEDWIDTH); }
// The returned index is where the item landed, which depends on the sort style; a negative result
// is an error.
int CComboBox::AddString(LPCTSTR lpszString) { return Send<int>(m_hWnd, CB_ADDSTRING, 0, Text(lpszString)); }
int CComboBox::DeleteString(UINT nIndex) { return Send<int>(m_hWnd, CB_DELETESTRING, nIndex); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    return Send<int>(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(lpszString));
}
void CComboBox::ResetContent() { Send(m_hWnd, CB_RESETCONTENT); }
int CComboBox::Dir(UINT attr, LPCTSTR lpszWildCard) { return Send<int>(m_hWnd, CB_DIR, attr, Text(lpszWildCard)); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const {
    return Send<int>(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszString));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return Send<int>(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(lpszFind));
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) {
    return Send<int>(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Text(lpszString));
}
// The clipboard messages act on the edit field, so they have no effect on a drop-down list, which
// has none.
void CComboBox::Clear() { Send(m_hWnd, WM_CLEAR); }
void CComboBox::Copy() { Send(m_hWnd, WM_COPY); }
void CComboBox::Cut() { Send(m_hWnd, WM_CUT); }
void CComboBox::Paste() { Send(m_hWnd, WM_PASTE); }

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// As in the list box, zero calls any two items equal; sorted owner-draw combos without strings
// need an override.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return AfxOwnerDrawNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CEdit

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::CanUndo() const { return Send<BOOL>(m_hWnd, EM_CANUNDO); }
int CEdit::GetLineCount() const { return Send<int>(m_hWnd, EM_GETLINECOUNT); }
BOOL CEdit::GetModify() const { return Send<BOOL>(m_hWnd, EM_GETMODIFY); }
// Clear this after saving, since the flag otherwise stays set from the user's earlier edits.
void CEdit::SetModify(BOOL bModified) { Send(m_hWnd, EM_SETMODIFY, bModified); }
void CEdit::GetRect(LPRECT lpRect) const { Send(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
// Packs start and end into 16 bits each, so it suits short texts; the overload below has
// full-width results.
DWORD CEdit::GetSel() const { return Send<DWORD>(m_hWnd, EM_GETSEL); }

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    // Passing pointers makes the control store both positions as full DWORDs, avoiding the 16-bit
    // limit of the packed result. The end is the position just after the last selected character.
    Send(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    // The size is written into the buffer's first two bytes, so a smaller buffer is refused before
    // anything is stored there.
    if (nMaxLength < static_cast<int>(sizeof(WORD)))
        return 0;
    *reinterpret_cast<WORD*>(lpszBuffer) = static_cast<WORD>(nMaxLength);
    // The control reads that leading WORD as the capacity, then overwrites it with the text. No
    // terminator is added, so the caller must use the returned count.
    return Send<int>(m_hWnd, EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
    // The halves are unpacked as unsigned 16-bit numbers; positions above 65535 need the overload
    // taking two integers.
    Send(m_hWnd, EM_SETSEL, LOWORD(dwSelection), HIWORD(dwSelection));
    if (!bNoScroll)
        Send(m_hWnd, EM_SCROLLCARET);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    // Start 0 with end -1 selects everything, and a start of -1 removes the selection. Both keep
    // their sign on the way to the message.
    Send(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    if (!bNoScroll)
        Send(m_hWnd, EM_SCROLLCARET);
}

// Without a selection, the text is inserted at the caret.
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { Send(m_hWnd, EM_REPLACESEL, bCanUndo, Text(lpszNewText)); }
// The BYTE cast stops a signed character from being sign-extended: 0x95 stays 0x95 instead of
// filling the upper bits. Zero makes the text readable again.
void CEdit::SetPasswordChar(TCHAR ch) { Send(m_hWnd, EM_SETPASSWORDCHAR, static_cast<BYTE>(ch)); }
void CEdit::SetRect(LPCRECT lpRect) { Send(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return Send<BOOL>(m_hWnd, EM_SETREADONLY, bReadOnly); }
// Limits what the user can type; text already present, or set by the program, is not shortened.
void CEdit::LimitText(int nChars) { Send(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
void CEdit::SetLimitText(UINT nMax) { Send(m_hWnd, EM_SETLIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return Send<UINT>(m_hWnd, EM_GETLIMITTEXT); }
void CEdit::SetMargins(UINT nLeft, UINT nRight) {
    // Both flags are needed because the control ignores a margin whose flag is missing. Left goes
    // in the low word and right in the high word, the layout GetMargins returns.
    Send(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
}
DWORD CEdit::GetMargins() const { return Send<DWORD>(m_hWnd, EM_GETMARGINS); }
int CEdit::LineFromChar(int nIndex) const { return Send<int>(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex)); }
int CEdit::LineIndex(int nLine) const { return Send<int>(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(nLine)); }
int CEdit::LineLength(int nLine) const { return Send<int>(m_hWnd, EM_LINELENGTH, static_cast<WPARAM>(nLine)); }
// The arguments swap places, as the message wants the horizontal amount in wParam and the lines in
// lParam.
void CEdit::LineScroll(int nLines, int nChars) { Send(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
int CEdit::CharFromPos(CPoint pt) const { return Send<int>(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)); }

CPoint CEdit::PosFromChar(UINT nChar) const {
    LRESULT result = Send(m_hWnd, EM_POSFROMCHAR, nChar);
    // Going through short keeps negative coordinates, which occur when the character is scrolled
    // out of view: 0xFFF6 becomes -10, not 65526.
    return CPoint(static_cast<short>(LOWORD(result)), static_cast<short>(HIWORD(result)));
}

BOOL CEdit::Undo() { return Send<BOOL>(m_hWnd, EM_UNDO); }
void CEdit::Clear() { Send(m_hWnd, WM_CLEAR); }
void CEdit::Copy() { Send(m_hWnd, WM_COPY); }
void CEdit::Cut() { Send(m_hWnd, WM_CUT); }
void CEdit::Paste() { Send(m_hWnd, WM_PASTE); }

/////////////////////////////////////////////////////////////////////////////
// CScrollBar

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

// SB_CTL says that the handle is itself a scroll bar, not a window with one on its edge. The
// leading :: reaches the Windows function; without it the name would find this method.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}
// Calls the base version by name to add SB_CTL, so callers need not say which bar they mean.
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) { return CWnd::GetScrollInfo(SB_CTL, lpScrollInfo, nMask); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    return CWnd::SetScrollInfo(SB_CTL, lpScrollInfo, bRedraw);
}
// Takes ESB_ flags: ESB_ENABLE_BOTH turns both arrows on and ESB_DISABLE_BOTH turns both off.
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
