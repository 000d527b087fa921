// Thin wrappers of the status-bar, tool-bar and Rich Edit controls.
#include "afximpl.h"

#include <afxcmn.h>

// Wraps messages of three native controls as C++ methods. A typical method packs its arguments
// into wParam and lParam, sends a message to m_hWnd through this macro and casts the LRESULT back
// to the type the caller expects. The wrappers keep no copy of what they set: panes, buttons and
// text live in the control, so the window must exist before a call can have an effect. The macro's
// C-style casts let pointers, handles and integers pass alike, which also means the compiler
// cannot notice two swapped arguments. Text travels as ANSI, so buffer sizes are counted in bytes.
#define SEND(msg, w, l) ::SendMessageA(m_hWnd, (msg), (WPARAM)(w), (LPARAM)(l))

/////////////////////////////////////////////////////////////////////////////
// CStatusBarCtrl

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(STATUSCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID);
}
// The pane number takes the low byte of wParam and the drawing type the bits above it, so the two
// are or-ed together: pane 2 with SBT_POPOUT (0x0200) gives 0x0202.
BOOL CStatusBarCtrl::SetText(LPCTSTR lpszText, int nPane, int nType) {
    return static_cast<BOOL>(SEND(SB_SETTEXTA, nPane | nType, lpszText));
}
CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
    CString text;
    // The length is asked for first because SB_GETTEXTA carries no buffer size: the control writes
    // the text and its terminator into whatever it gets. A text of 5 characters needs
    // GetBuffer(6).
    int length = GetTextLength(nPane, pType);
    LRESULT result = SEND(SB_GETTEXTA, nPane, text.GetBuffer(length + 1));
    text.ReleaseBuffer(length);
    if (pType)
        *pType = HIWORD(result);
    return text;
}
// The control answers with two values in one result, the text length in the low word and the
// drawing type in the high word. pType may be null when the caller does not want the type.
int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
    LRESULT result = SEND(SB_GETTEXTLENGTHA, nPane, 0);
    if (pType)
        *pType = HIWORD(result);
    return LOWORD(result);
}
// pWidths holds right edges in client coordinates, not widths: {100, 150, -1} makes panes of 100
// and 50 pixels and a last one that runs to the window's end.
BOOL CStatusBarCtrl::SetParts(int nParts, int* pWidths) { return static_cast<BOOL>(SEND(SB_SETPARTS, nParts, pWidths)); }
// Copies at most nParts right edges into pParts and returns how many parts the control has, which
// can be more than was copied.
int CStatusBarCtrl::GetParts(int nParts, int* pParts) const { return static_cast<int>(SEND(SB_GETPARTS, nParts, pParts)); }
BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
    // SB_GETBORDERS fills exactly three integers in this order: horizontal border, vertical
    // border, gap between panes. They start at zero, so a call that fails hands back zeros.
    int borders[3] = {};
    BOOL result = static_cast<BOOL>(SEND(SB_GETBORDERS, 0, borders));
    nHorz = borders[0];
    nVert = borders[1];
    nSpacing = borders[2];
    return result;
}
// The new minimum shows up only after the control next handles WM_SIZE.
void CStatusBarCtrl::SetMinHeight(int nMin) { SEND(SB_SETMINHEIGHT, nMin, 0); }
BOOL CStatusBarCtrl::SetSimple(BOOL bSimple) { return static_cast<BOOL>(SEND(SB_SIMPLE, bSimple, 0)); }
BOOL CStatusBarCtrl::IsSimple() const { return static_cast<BOOL>(SEND(SB_ISSIMPLE, 0, 0)); }
BOOL CStatusBarCtrl::GetRect(int nPane, LPRECT lpRect) const { return static_cast<BOOL>(SEND(SB_GETRECT, nPane, lpRect)); }
BOOL CStatusBarCtrl::SetIcon(int nPane, HICON hIcon) { return static_cast<BOOL>(SEND(SB_SETICON, nPane, hIcon)); }
void CStatusBarCtrl::SetTipText(int nPane, LPCTSTR pszTipText) { SEND(SB_SETTIPTEXTA, nPane, pszTipText); }
COLORREF CStatusBarCtrl::SetBkColor(COLORREF cr) { return static_cast<COLORREF>(SEND(SB_SETBKCOLOR, 0, cr)); }

/////////////////////////////////////////////////////////////////////////////
// CToolBarCtrl

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}
BOOL CToolBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::CreateEx(dwExStyle, TOOLBARCLASSNAMEA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    // The control must know the size of TBBUTTON before the first button is added, since it uses
    // that size to tell the caller's structure layout. Doing it here spares users of this class
    // the step.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}
// This and the next four setters address a button by command id, not by position, and pass the
// flag in the low word of lParam.
BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable) { return static_cast<BOOL>(SEND(TB_ENABLEBUTTON, nID, MAKELONG(bEnable, 0))); }
BOOL CToolBarCtrl::CheckButton(int nID, BOOL bCheck) { return static_cast<BOOL>(SEND(TB_CHECKBUTTON, nID, MAKELONG(bCheck, 0))); }
BOOL CToolBarCtrl::PressButton(int nID, BOOL bPress) { return static_cast<BOOL>(SEND(TB_PRESSBUTTON, nID, MAKELONG(bPress, 0))); }
BOOL CToolBarCtrl::HideButton(int nID, BOOL bHide) { return static_cast<BOOL>(SEND(TB_HIDEBUTTON, nID, MAKELONG(bHide, 0))); }
BOOL CToolBarCtrl::Indeterminate(int nID, BOOL bIndeterminate) {
    return static_cast<BOOL>(SEND(TB_INDETERMINATE, nID, MAKELONG(bIndeterminate, 0)));
}
BOOL CToolBarCtrl::IsButtonEnabled(int nID) const { return static_cast<BOOL>(SEND(TB_ISBUTTONENABLED, nID, 0)); }
BOOL CToolBarCtrl::IsButtonChecked(int nID) const { return static_cast<BOOL>(SEND(TB_ISBUTTONCHECKED, nID, 0)); }
BOOL CToolBarCtrl::IsButtonPressed(int nID) const { return static_cast<BOOL>(SEND(TB_ISBUTTONPRESSED, nID, 0)); }
BOOL CToolBarCtrl::IsButtonHidden(int nID) const { return static_cast<BOOL>(SEND(TB_ISBUTTONHIDDEN, nID, 0)); }
BOOL CToolBarCtrl::IsButtonIndeterminate(int nID) const { return static_cast<BOOL>(SEND(TB_ISBUTTONINDETERMINATE, nID, 0)); }
// Yields -1 when no button has this command id, so test for that before looking at single TBSTATE_
// bits.
int CToolBarCtrl::GetState(int nID) const { return static_cast<int>(SEND(TB_GETSTATE, nID, 0)); }
// Replaces the whole set of state bits. Leaving out TBSTATE_ENABLED therefore disables the button,
// even if the aim was just to check it.
BOOL CToolBarCtrl::SetState(int nID, UINT nState) { return static_cast<BOOL>(SEND(TB_SETSTATE, nID, MAKELONG(nState, 0))); }
BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    return static_cast<BOOL>(SEND(TB_ADDBUTTONSA, nNumButtons, lpButtons));
}
// The new button goes to the left of the one now at nIndex.
BOOL CToolBarCtrl::InsertButton(int nIndex, LPTBBUTTON lpButton) { return static_cast<BOOL>(SEND(TB_INSERTBUTTONA, nIndex, lpButton)); }
BOOL CToolBarCtrl::DeleteButton(int nIndex) { return static_cast<BOOL>(SEND(TB_DELETEBUTTON, nIndex, 0)); }
BOOL CToolBarCtrl::GetButton(int nIndex, LPTBBUTTON lpButton) const { return static_cast<BOOL>(SEND(TB_GETBUTTON, nIndex, lpButton)); }
int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(SEND(TB_BUTTONCOUNT, 0, 0)); }
// Takes a position, while GetRect below takes a command id. Hidden buttons have no rectangle, and
// the call then returns FALSE.
BOOL CToolBarCtrl::GetItemRect(int nIndex, LPRECT lpRect) const { return static_cast<BOOL>(SEND(TB_GETITEMRECT, nIndex, lpRect)); }
BOOL CToolBarCtrl::GetRect(int nID, LPRECT lpRect) const { return static_cast<BOOL>(SEND(TB_GETRECT, nID, lpRect)); }
// The control reports an unknown id as -1, which becomes 0xFFFFFFFF in the unsigned return type.
// Compare with static_cast<UINT>(-1), not with "less than zero".
UINT CToolBarCtrl::CommandToIndex(UINT nID) const { return static_cast<UINT>(SEND(TB_COMMANDTOINDEX, nID, 0)); }
// The caller fills in cbSize and dwMask first. nID is a command id unless dwMask contains
// TBIF_BYINDEX, which turns it into a position. The result is the button's position, or -1 on
// failure.
int CToolBarCtrl::GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const { return static_cast<int>(SEND(TB_GETBUTTONINFOA, nID, ptbbi)); }
BOOL CToolBarCtrl::SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) { return static_cast<BOOL>(SEND(TB_SETBUTTONINFOA, nID, ptbbi)); }
void CToolBarCtrl::SetButtonStructSize(int nSize) { SEND(TB_BUTTONSTRUCTSIZE, nSize, 0); }
// Width goes into the low word and height into the high word: 23 by 22 becomes 0x00160017.
// GetButtonSize unpacks the same layout.
BOOL CToolBarCtrl::SetButtonSize(CSize size) { return static_cast<BOOL>(SEND(TB_SETBUTTONSIZE, 0, MAKELONG(size.cx, size.cy))); }
CSize CToolBarCtrl::GetButtonSize() const {
    DWORD size = static_cast<DWORD>(SEND(TB_GETBUTTONSIZE, 0, 0));
    return CSize(LOWORD(size), HIWORD(size));
}
// Has to be called before the first bitmap is added, because the control cuts its images to this
// size.
BOOL CToolBarCtrl::SetBitmapSize(CSize size) { return static_cast<BOOL>(SEND(TB_SETBITMAPSIZE, 0, MAKELONG(size.cx, size.cy))); }
int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
    // With a module handle in the first field, the second is read as a bitmap resource id. The
    // module is looked up by the resource, so the bitmap may come from a module other than the
    // executable.
    TBADDBITMAP add = {AfxFindResourceHandle(MAKEINTRESOURCEA(nBitmapID), RT_BITMAP), nBitmapID};
    return static_cast<int>(SEND(TB_ADDBITMAP, nNumButtons, &add));
}
int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
    // A null module tells the control that the second field is an HBITMAP and not a resource id.
    // The bitmap stays the caller's and must outlive its use by the tool bar.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(pBitmap->GetSafeHandle())};
    return static_cast<int>(SEND(TB_ADDBITMAP, nNumButtons, &add));
}
// lpszStrings is a run of null-terminated strings closed by one more null, as in "Open\0Save\0".
// The result is the index of the first new string, or -1.
int CToolBarCtrl::AddStrings(LPCTSTR lpszStrings) { return static_cast<int>(SEND(TB_ADDSTRINGA, 0, lpszStrings)); }
// Returns the list that was set before. The control does not take over the new list, so the caller
// keeps it alive while in use and destroys it afterwards. The hot and disabled lists work the same
// way.
CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SEND(TB_SETIMAGELIST, 0, pImageList->GetSafeHandle())));
}
CImageList* CToolBarCtrl::GetImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SEND(TB_GETIMAGELIST, 0, 0)));
}
CImageList* CToolBarCtrl::SetHotImageList(CImageList* pImageList) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SEND(TB_SETHOTIMAGELIST, 0, pImageList->GetSafeHandle())));
}
CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SEND(TB_SETDISABLEDIMAGELIST, 0, pImageList->GetSafeHandle())));
}
CToolTipCtrl* CToolBarCtrl::GetToolTips() const {
    return static_cast<CToolTipCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SEND(TB_GETTOOLTIPS, 0, 0))));
}
void CToolBarCtrl::SetToolTips(CToolTipCtrl* pTip) { SEND(TB_SETTOOLTIPS, pTip->GetSafeHwnd(), 0); }
// TB_SETPARENT changes which window receives the control's notifications. The tool bar remains a
// child of the window it was created in.
void CToolBarCtrl::SetOwner(CWnd* pWnd) { SEND(TB_SETPARENT, pWnd->GetSafeHwnd(), 0); }
void CToolBarCtrl::AutoSize() { SEND(TB_AUTOSIZE, 0, 0); }
DWORD CToolBarCtrl::GetStyle() const { return static_cast<DWORD>(SEND(TB_GETSTYLE, 0, 0)); }
void CToolBarCtrl::SetStyle(DWORD dwStyle) { SEND(TB_SETSTYLE, 0, dwStyle); }
DWORD CToolBarCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SEND(TB_GETEXTENDEDSTYLE, 0, 0)); }
// A mask of 0 in wParam makes the control take over the complete dwExStyle, so styles missing from
// it are switched off. The previous extended style is returned.
DWORD CToolBarCtrl::SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(SEND(TB_SETEXTENDEDSTYLE, 0, dwExStyle)); }
// A result of zero or more is the position of the button under the point. A negative one means the
// point is on a separator or outside the buttons.
int CToolBarCtrl::HitTest(LPPOINT ppt) const { return static_cast<int>(SEND(TB_HITTEST, 0, ppt)); }
int CToolBarCtrl::GetHotItem() const { return static_cast<int>(SEND(TB_GETHOTITEM, 0, 0)); }
int CToolBarCtrl::SetHotItem(int nHot) { return static_cast<int>(SEND(TB_SETHOTITEM, nHot, 0)); }
BOOL CToolBarCtrl::SetIndent(int iIndent) { return static_cast<BOOL>(SEND(TB_SETINDENT, iIndent, 0)); }
BOOL CToolBarCtrl::SetMaxTextRows(int iMaxRows) { return static_cast<BOOL>(SEND(TB_SETMAXTEXTROWS, iMaxRows, 0)); }
int CToolBarCtrl::GetRows() const { return static_cast<int>(SEND(TB_GETROWS, 0, 0)); }

/////////////////////////////////////////////////////////////////////////////
// CRichEditCtrl

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}
BOOL CRichEditCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // Loading the library registers the Rich Edit window class, so it must come before the window
    // is created. The library is left loaded because it contains the window procedure.
    if (!::LoadLibraryA("riched20.dll"))
        return FALSE;
    return CWnd::CreateEx(dwExStyle, RICHEDIT_CLASSA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
BOOL CRichEditCtrl::CanUndo() const { return static_cast<BOOL>(SEND(EM_CANUNDO, 0, 0)); }
BOOL CRichEditCtrl::CanRedo() const { return static_cast<BOOL>(SEND(EM_CANREDO, 0, 0)); }
// An nFormat of 0 asks whether some format now on the clipboard could be pasted.
BOOL CRichEditCtrl::CanPaste(UINT nFormat) const { return static_cast<BOOL>(SEND(EM_CANPASTE, nFormat, 0)); }
BOOL CRichEditCtrl::Undo() { return static_cast<BOOL>(SEND(EM_UNDO, 0, 0)); }
BOOL CRichEditCtrl::Redo() { return static_cast<BOOL>(SEND(EM_REDO, 0, 0)); }
void CRichEditCtrl::EmptyUndoBuffer() { SEND(EM_EMPTYUNDOBUFFER, 0, 0); }
void CRichEditCtrl::Cut() { SEND(WM_CUT, 0, 0); }
void CRichEditCtrl::Copy() { SEND(WM_COPY, 0, 0); }
void CRichEditCtrl::Paste() { SEND(WM_PASTE, 0, 0); }
void CRichEditCtrl::PasteSpecial(UINT nClipFormat, DWORD dvAspect, HMETAFILE hMF) {
    REPASTESPECIAL special = {dvAspect, reinterpret_cast<DWORD_PTR>(hMF)};
    SEND(EM_PASTESPECIAL, nClipFormat, &special);
}
void CRichEditCtrl::Clear() { SEND(WM_CLEAR, 0, 0); }
void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { SEND(EM_REPLACESEL, bCanUndo, lpszNewText); }
void CRichEditCtrl::GetSel(CHARRANGE& cr) const { SEND(EM_EXGETSEL, 0, &cr); }
void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
    CHARRANGE cr = {};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}
void CRichEditCtrl::SetSel(CHARRANGE& cr) { SEND(EM_EXSETSEL, 0, &cr); }
// The range runs from nStartChar up to, but not including, nEndChar. The pair 0 and -1 selects the
// whole text.
void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    CHARRANGE cr = {nStartChar, nEndChar};
    SetSel(cr);
}
CString CRichEditCtrl::GetSelText() const {
    CHARRANGE cr = {};
    GetSel(cr);
    CString text;
    // Positions count characters, yet a character can take two bytes in a double-byte code page.
    // Hence two bytes for each selected character plus a terminator: a selection from 10 to 15
    // gets 11 bytes.
    LPSTR buffer = text.GetBuffer(static_cast<int>(cr.cpMax - cr.cpMin) * 2 + 1);
    LRESULT length = SEND(EM_GETSELTEXT, 0, buffer);
    // The control returns the number of bytes it copied, which may be less than the room reserved,
    // so the string is cut to that.
    text.ReleaseBuffer(static_cast<int>(length));
    return text;
}
WORD CRichEditCtrl::GetSelectionType() const { return static_cast<WORD>(SEND(EM_SELECTIONTYPE, 0, 0)); }
void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm) { SEND(EM_HIDESELECTION, bHide, bPerm); }
long CRichEditCtrl::GetTextLength() const { return static_cast<long>(SEND(WM_GETTEXTLENGTH, 0, 0)); }
// Here the structure goes into wParam, unlike in the other Rich Edit calls that take one. Flags
// that contradict each other yield E_INVALIDARG, which arrives as a negative length.
long CRichEditCtrl::GetTextLengthEx(DWORD dwFlags, UINT uCodePage) const {
    GETTEXTLENGTHEX info = {dwFlags, uCodePage};
    return static_cast<long>(SEND(EM_GETTEXTLENGTHEX, &info, 0));
}
int CRichEditCtrl::GetLineCount() const { return static_cast<int>(SEND(EM_GETLINECOUNT, 0, 0)); }
// The first WORD of the buffer tells the control how much it may copy, so the buffer needs at
// least two bytes even for an empty line. The copied text gets no terminator: the caller must end
// it at the returned length.
int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    *reinterpret_cast<WORD*>(lpszBuffer) = static_cast<WORD>(nMaxLength);
    return static_cast<int>(SEND(EM_GETLINE, nIndex, lpszBuffer));
}
int CRichEditCtrl::GetFirstVisibleLine() const { return static_cast<int>(SEND(EM_GETFIRSTVISIBLELINE, 0, 0)); }
// Gives the position of the line's first character, or -1 if there is no such line. An nLine of -1
// stands for the line with the caret.
int CRichEditCtrl::LineIndex(int nLine) const { return static_cast<int>(SEND(EM_LINEINDEX, nLine, 0)); }
// EM_LINELENGTH reads its argument as a character position and measures the line containing it. To
// measure line n, pass LineIndex(n).
int CRichEditCtrl::LineLength(int nLine) const { return static_cast<int>(SEND(EM_LINELENGTH, nLine, 0)); }
long CRichEditCtrl::LineFromChar(long nIndex) const { return static_cast<long>(SEND(EM_EXLINEFROMCHAR, 0, nIndex)); }
// The arguments change places on purpose: the message takes the horizontal amount in wParam and
// the vertical one in lParam.
void CRichEditCtrl::LineScroll(int nLines, int nChars) { SEND(EM_LINESCROLL, nChars, nLines); }
int CRichEditCtrl::CharFromPos(CPoint pt) const {
    // Rich Edit expects a pointer to a POINTL, while a plain edit control takes the coordinates
    // packed into lParam.
    POINTL ptl = {pt.x, pt.y};
    return static_cast<int>(SEND(EM_CHARFROMPOS, 0, &ptl));
}
CPoint CRichEditCtrl::PosFromChar(UINT nChar) const {
    POINTL ptl = {0, 0};
    // The position comes back through the structure in wParam, and the character index travels in
    // lParam.
    SEND(EM_POSFROMCHAR, &ptl, nChar);
    return CPoint(ptl.x, ptl.y);
}
// nLast must be a real end position not below nFirst, since the buffer is sized from the
// difference. The range 4 to 10 reserves 13 bytes, two for each character and one for the
// terminator.
long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
    TEXTRANGEA range = {};
    range.chrg.cpMin = nFirst;
    range.chrg.cpMax = nLast;
    range.lpstrText = refString.GetBuffer((nLast - nFirst) * 2 + 1);
    long length = static_cast<long>(SEND(EM_GETTEXTRANGE, 0, &range));
    refString.ReleaseBuffer(static_cast<int>(length));
    return length;
}
// The range to search goes in through chrg, and the match comes back in chrgText. The result is
// the match's first position, or -1 if nothing is found.
long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEXA* pFindText) const {
    return static_cast<long>(SEND(EM_FINDTEXTEX, dwFlags, pFindText));
}
// EM_EXLIMITTEXT takes the limit in lParam, and a limit of 0 selects the control's default of 64K
// characters.
void CRichEditCtrl::LimitText(long nChars) { SEND(EM_EXLIMITTEXT, 0, nChars); }
long CRichEditCtrl::GetLimitText() const { return static_cast<long>(SEND(EM_GETLIMITTEXT, 0, 0)); }
BOOL CRichEditCtrl::GetModify() const { return static_cast<BOOL>(SEND(EM_GETMODIFY, 0, 0)); }
void CRichEditCtrl::SetModify(BOOL bModified) { SEND(EM_SETMODIFY, bModified, 0); }
BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) { return static_cast<BOOL>(SEND(EM_SETREADONLY, bReadOnly, 0)); }
void CRichEditCtrl::GetRect(LPRECT lpRect) const { SEND(EM_GETRECT, 0, lpRect); }
void CRichEditCtrl::SetRect(LPCRECT lpRect) { SEND(EM_SETRECT, 0, lpRect); }
DWORD CRichEditCtrl::GetEventMask() const { return static_cast<DWORD>(SEND(EM_GETEVENTMASK, 0, 0)); }
// Rich Edit sends notifications such as EN_CHANGE only if their bit is in this mask. The old mask
// is returned so that a caller can restore it.
DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) { return static_cast<DWORD>(SEND(EM_SETEVENTMASK, 0, dwEventMask)); }
UINT CRichEditCtrl::GetOptions() const { return static_cast<UINT>(SEND(EM_GETOPTIONS, 0, 0)); }
// wOp decides how dwFlags is merged with the present options: set, or, and, or exclusive or.
void CRichEditCtrl::SetOptions(WORD wOp, DWORD dwFlags) { SEND(EM_SETOPTIONS, wOp, dwFlags); }
// The message returns zero for success, so the comparison turns that into TRUE.
BOOL CRichEditCtrl::SetAutoURLDetect(BOOL bEnable) { return SEND(EM_AUTOURLDETECT, bEnable, 0) == 0; }
// If bSysColor is nonzero, the system's window background is used and cr is ignored. The previous
// color is returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return static_cast<COLORREF>(SEND(EM_SETBKGNDCOLOR, bSysColor, cr));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
    // The control tells the structure's version by cbSize and rejects a wrong value, so this and
    // the other format calls fill it in for the caller. When setting, dwMask is still the caller's
    // job and names the fields to apply.
    cf.cbSize = sizeof cf;
    return static_cast<DWORD>(SEND(EM_GETCHARFORMAT, SCF_DEFAULT, &cf));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
    cf.cbSize = sizeof cf;
    return static_cast<BOOL>(SEND(EM_SETCHARFORMAT, SCF_DEFAULT, &cf));
}
// For a mixed selection, the returned dwMask contains just those attributes that are the same
// throughout it.
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    cf.cbSize = sizeof cf;
    return static_cast<DWORD>(SEND(EM_GETCHARFORMAT, SCF_SELECTION, &cf));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
    cf.cbSize = sizeof cf;
    return static_cast<BOOL>(SEND(EM_SETCHARFORMAT, SCF_SELECTION, &cf));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
    cf.cbSize = sizeof cf;
    // SCF_WORD is valid only together with SCF_SELECTION. With an empty selection inside a word,
    // the format goes to that word.
    return static_cast<BOOL>(SEND(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, &cf));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const {
    pf.cbSize = sizeof pf;
    return static_cast<DWORD>(SEND(EM_GETPARAFORMAT, 0, &pf));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) {
    pf.cbSize = sizeof pf;
    return static_cast<BOOL>(SEND(EM_SETPARAFORMAT, 0, &pf));
}
// A null hDC with a width of 0 wraps at the window's edge, and a width of 1 turns wrapping off.
BOOL CRichEditCtrl::SetTargetDevice(HDC hDC, long lLineWidth) {
    return static_cast<BOOL>(SEND(EM_SETTARGETDEVICE, hDC, lLineWidth));
}
// The control calls es.pfnCallback repeatedly until it reports no more data or an error. After the
// call, es.dwError holds the callback's error and the result is the number of characters read.
long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) { return static_cast<long>(SEND(EM_STREAMIN, nFormat, &es)); }
long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es) { return static_cast<long>(SEND(EM_STREAMOUT, nFormat, &es)); }
IRichEditOle* CRichEditCtrl::GetIRichEditOle() const {
    IRichEditOle* pOle = nullptr;
    // The control adds a reference to the interface it hands out, so the caller must release it.
    // If the call fails, the pointer stays null.
    SEND(EM_GETOLEINTERFACE, 0, &pOle);
    return pOle;
}
BOOL CRichEditCtrl::SetOLECallback(IRichEditOleCallback* pCallback) {
    return static_cast<BOOL>(SEND(EM_SETOLECALLBACK, 0, pCallback));
}
