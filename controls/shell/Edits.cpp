// The flat edit and combo box, the in-place edit and the search edit.
#include <lmshell/Edits.h>
#include <lmshell/SHFileInfo.h>

#include <afxdlgs.h>
#include <commctrl.h>

#include "resource.h"

namespace mfc {

namespace {

void ReadFlatColors(COLORREF& highlight, COLORREF& shadow, COLORREF& face) {
    highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    shadow = ::GetSysColor(COLOR_BTNSHADOW);
    face = ::GetSysColor(COLOR_BTNFACE);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CFlatEdit

BEGIN_MESSAGE_MAP(CFlatEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_NCPAINT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFlatEdit::CFlatEdit() { ReadColors(); }

void CFlatEdit::ReadColors() { ReadFlatColors(m_crHighlight, m_crShadow, m_crFace); }

void CFlatEdit::SetFlatMargins() { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 0)); }

// Covers attaching to a control that already exists: its WM_CREATE has gone by, so OnCreate is not
// called and the margins have to be set here.
void CFlatEdit::PreSubclassWindow() {
    CEdit::PreSubclassWindow();
    SetFlatMargins();
}

int CFlatEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    // PreSubclassWindow also runs during creation, but before the edit control has handled
    // WM_CREATE, so the margins are sent again once the base class has set the control up.
    SetFlatMargins();
    return 0;
}

// Lets the default procedure draw the frame first, then covers its outer two pixels: one ring in
// the face colour, and inside it a sunken ring with shadow at the top left and highlight at the
// bottom right.
void CFlatEdit::OnNcPaint() {
    // A wParam of 1 stands for the whole window instead of an update region.
    DefWindowProc(WM_NCPAINT, 1, 0);
    CWindowDC dc(this);
    CRect rect;
    GetWindowRect(&rect);
    rect.OffsetRect(-rect.left, -rect.top);
    dc.Draw3dRect(&rect, m_crFace, m_crFace);
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, m_crShadow, m_crHighlight);
    InvalidateRect(nullptr, FALSE);
}

void CFlatEdit::OnSysColorChange() {
    CEdit::OnSysColorChange();
    ReadColors();
}

/////////////////////////////////////////////////////////////////////////////
// CFlatComboBox

IMPLEMENT_DYNAMIC(CFlatComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CFlatComboBox, CComboBox)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFlatComboBox::CFlatComboBox() : m_bPressed(0) { ReadColors(); }

void CFlatComboBox::ReadColors() { ReadFlatColors(m_crHighlight, m_crShadow, m_crFace); }

// The control first draws itself into the memory DC, which the default procedure takes from
// wParam; the flat border and the drop button are then drawn over that image.
void CFlatComboBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDC mem(&dc, &client);
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.m_hDC), 0);
    CRect rect(client);
    mem.Draw3dRect(&rect, m_crFace, m_crFace);
    rect.DeflateRect(1, 1);
    mem.Draw3dRect(&rect, m_crShadow, m_crHighlight);
    rect.DeflateRect(1, 1);
    // The button takes the right end of what the two border rings leave. With a client area of 100
    // by 20 and a thumb width of 17 it runs from 81 to 98 across and from 2 to 18 down.
    CRect button(rect.right - ::GetSystemMetrics(SM_CXHTHUMB), rect.top, rect.right, rect.bottom);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The cursor is read at paint time, so a press on the text part leaves the button in its
    // raised look.
    if (IsWindowEnabled() && m_bPressed && button.PtInRect(cursor))
        mem.Draw3dRect(&button, m_crShadow, m_crShadow);
    else
        mem.Draw3dRect(&button, m_crHighlight, m_crShadow);
    button.DeflateRect(1, 1);
    mem.Draw3dRect(&button, m_crFace, m_crFace);
}

void CFlatComboBox::OnLButtonDown(UINT nFlags, CPoint point) {
    // The flag must be set before the redraw, and RDW_UPDATENOW paints it before the base handler
    // acts on the click.
    m_bPressed = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CComboBox::OnLButtonDown(nFlags, point);
}

void CFlatComboBox::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bPressed = 0;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CComboBox::OnLButtonUp(nFlags, point);
}

void CFlatComboBox::OnSysColorChange() {
    CComboBox::OnSysColorChange();
    ReadColors();
}

/////////////////////////////////////////////////////////////////////////////
// CLBInplaceEdit

BEGIN_MESSAGE_MAP(CLBInplaceEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_UPDATE, &CLBInplaceEdit::OnUpdate)
END_MESSAGE_MAP()

CLBInplaceEdit::CLBInplaceEdit()
    : m_hBrush(nullptr), m_crBack(0), m_crText(0), m_bCancelled(0), m_nNotify(0), m_bAutoGrow(0),
      m_pCustomUI(nullptr) {}

CLBInplaceEdit::~CLBInplaceEdit() {
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
}

// The settings are stored before the window exists, because CWnd::Create already sends messages
// that the handlers answer from these members. OnCreate reads m_pCustomUI, so its font applies
// only if it is set before this call.
BOOL CLBInplaceEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, LPCSTR text, int autoGrow,
                            UINT notifyMessage, COLORREF textColour, COLORREF backColour) {
    m_bAutoGrow = autoGrow;
    m_nNotify = notifyMessage;
    m_crText = textColour;
    m_crBack = backColour;
    // CtlColor hands this brush out for painting, so it is released only here, when it is
    // replaced, and in the destructor.
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(backColour);
    return CWnd::Create("EDIT", text, dwStyle | WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID);
}

int CLBInplaceEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_pCustomUI && m_pCustomUI->hFont)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pCustomUI->hFont), TRUE);
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

HBRUSH CLBInplaceEdit::CtlColor(CDC* pDC, UINT) {
    pDC->SetBkColor(m_crBack);
    pDC->SetTextColor(m_crText);
    return m_hBrush;
}

// Escape and Enter both end the edit by moving the focus to the parent, which brings on
// OnKillFocus; only the cancelled flag tells them apart.
BOOL CLBInplaceEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        switch (pMsg->wParam) {
        case VK_ESCAPE:
            m_bCancelled = 1;
            [[fallthrough]];
        case VK_RETURN:
            if (CWnd* parent = GetParent())
                parent->SetFocus();
            // SetFocus may already have destroyed the window and deleted this object, so the
            // method returns without touching a member or the base class.
            return TRUE;
        case VK_F2:
            return TRUE;
        default:
            break;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CLBInplaceEdit::OnKillFocus(CWnd* pNewWnd) {
    // SendMessage is synchronous, so the parent can still read the text from the window passed in
    // wParam; lParam is 1 to accept and 0 after Escape. DestroyWindow has to come last, since
    // PostNcDestroy deletes the object.
    if (CWnd* parent = GetParent())
        parent->SendMessage(m_nNotify, reinterpret_cast<WPARAM>(m_hWnd), m_bCancelled ? 0 : 1);
    CEdit::OnKillFocus(pNewWnd);
    DestroyWindow();
}

// The object frees itself with its window, so it must be created with new and not deleted by its
// owner.
void CLBInplaceEdit::PostNcDestroy() { delete this; }

void CLBInplaceEdit::OnUpdate() {
    if (!m_bAutoGrow)
        return;
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    CFont* old = nullptr;
    if (m_pCustomUI && m_pCustomUI->hFont)
        old = dc.SelectObject(CFont::FromHandle(m_pCustomUI->hFont));
    CSize extent = dc.GetTextExtent(text);
    dc.LPtoDP(&extent);
    if (old)
        dc.SelectObject(old);
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    CRect parentClient;
    parent->GetClientRect(&parentClient);
    // Fifteen pixels of room are kept after the text, and the control stops at the parent's right
    // edge. From left 20, a text 100 wide gives a right edge of 135; in a parent 120 wide it is
    // held to 120, a width of 100.
    const int right = std::min<int>(rect.left + extent.cx + 15, parentClient.right);
    SetWindowPos(nullptr, 0, 0, right - rect.left, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

/////////////////////////////////////////////////////////////////////////////
// CEditButton

BEGIN_MESSAGE_MAP(CEditButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CEditButton::OnClicked)
END_MESSAGE_MAP()

CEditButton::CEditButton()
    : m_pEdit(nullptr), m_nSearchType(SEARCH_FOLDER), m_nMenuId(0xFFFFFFFF), m_hIcon(nullptr) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = 340;  // the size every system version accepts
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &metrics, 0))
        m_font.CreateFontIndirect(&metrics.lfMessageFont);
}

CEditButton::~CEditButton() {
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

// pEdit needs a parent, which becomes the button's parent too. The pointer is kept and used on
// each click, so the edit must outlive the button's window.
BOOL CEditButton::Create(CWnd* pEdit, SEARCH_TYPE type, UINT menuId, std::string filter) {
    m_pEdit = pEdit;
    m_nSearchType = type;
    m_nMenuId = menuId;
    m_strFilter = filter;
    CWnd* parent = pEdit ? pEdit->GetParent() : nullptr;
    if (!parent)
        return FALSE;
    CRect rect;
    pEdit->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    // The edit gives up 23 pixels on its right and the button takes the last 18 of them, which
    // leaves a gap of 5. An edit 200 wide shrinks to 177, with the button from 182 to 200.
    pEdit->SetWindowPos(nullptr, 0, 0, rect.Width() - 23, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect buttonRect(rect.right - 18, rect.top, rect.right, rect.bottom);
    if (type < SEARCH_FOLDER || type > SEARCH_MENU)
        return FALSE;
    int id = -1;
    // Finds the highest control ID not yet used in the parent, so several such buttons in one
    // dialog get different IDs: 32767, then 32766.
    for (int candidate = 32767; candidate >= 2; --candidate) {
        if (!::GetDlgItem(parent->m_hWnd, candidate)) {
            id = candidate;
            break;
        }
    }
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | BS_VCENTER;
    if (type == SEARCH_MENU)
        style |= BS_ICON;
    if (!CButton::Create("...", style, buttonRect, parent, static_cast<UINT>(id)))
        return FALSE;
    if (type == SEARCH_MENU) {
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_MENU_GLYPH), RT_BITMAP);
        HBITMAP glyph = ::LoadBitmapA(module, MAKEINTRESOURCEA(IDB_MENU_GLYPH));
        HIMAGELIST list = ::ImageList_Create(15, 17, ILC_COLORDDB | ILC_MASK, 1, 1);
        // Magenta pixels become transparent. The icon is a copy, so the list and the bitmap can be
        // freed right away, but the icon itself must live until the destructor because the button
        // only refers to it.
        if (glyph && list && ::ImageList_AddMasked(list, glyph, RGB(255, 0, 255)) >= 0)
            m_hIcon = ::ImageList_GetIcon(list, 0, ILD_NORMAL);
        if (list)
            ::ImageList_Destroy(list);
        if (glyph)
            ::DeleteObject(glyph);
        SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hIcon));
    }
    // Places the button directly behind the edit in Z order, which makes it the next tab stop
    // after the edit.
    SetWindowPos(pEdit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EnableWindow(pEdit->IsWindowEnabled());
    if (m_font.m_hObject)
        SetFont(&m_font, TRUE);
    return TRUE;
}

void CEditButton::OnClicked() {
    if (!m_pEdit)
        return;
    CWnd* parent = GetParent();
    switch (m_nSearchType) {
    case SEARCH_FOLDER: {
        CSHFileInfo info;
        info.m_strTitle = "Select Folder Location:";
        if (info.BrowseForFolder(parent))
            m_pEdit->SetWindowText(info.m_strSelectedPath);
        break;
    }
    case SEARCH_FILE: {
        CFileDialog dialog(TRUE, "*.*", nullptr, OFN_HIDEREADONLY, m_strFilter.c_str(), parent);
        if (dialog.DoModal() == IDOK)
            m_pEdit->SetWindowText(dialog.GetPathName());
        break;
    }
    case SEARCH_MENU: {
        // TrackPopupMenuEx returns only when the menu has closed, so the button keeps its pressed
        // look between the two SetState calls.
        SetState(TRUE);
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(m_nMenuId), RT_MENU);
        if (HMENU menu = ::LoadMenuA(module, MAKEINTRESOURCEA(m_nMenuId))) {
            CRect rect;
            GetWindowRect(&rect);
            TPMPARAMS params = {sizeof params, rect};
            if (HMENU popup = ::GetSubMenu(menu, 0))
                ::TrackPopupMenuEx(popup, TPM_VERTICAL, rect.right, rect.top, parent->GetSafeHwnd(), &params);
            ::DestroyMenu(menu);
        }
        SetState(FALSE);
        break;
    }
    }
}

/////////////////////////////////////////////////////////////////////////////
// CSearchEdit

BEGIN_MESSAGE_MAP(CSearchEdit, CEdit)
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSearchEdit::CSearchEdit()
    : m_strFilter("All Files (*.*)|*.*||"), m_nSearchType(SEARCH_FOLDER), m_nMenuId(0xFFFFFFFF) {}

CSearchEdit::~CSearchEdit() = default;

// The type, the menu and the filter take effect only if they are set before the control is
// subclassed or created, because PreSubclassWindow passes them to the button once.
void CSearchEdit::SetSearchType(SEARCH_TYPE type, UINT menuId) {
    m_nSearchType = type;
    m_nMenuId = menuId;
}

void CSearchEdit::SetFilter(std::string& filter) { m_strFilter = filter; }

void CSearchEdit::PreSubclassWindow() {
    CEdit::PreSubclassWindow();
    m_button.Create(this, m_nSearchType, m_nMenuId, m_strFilter);
}

void CSearchEdit::OnEnable(BOOL bEnable) {
    CEdit::OnEnable(bEnable);
    // Enable and show messages can arrive before the button exists, or after its creation failed,
    // so its handle is checked before the state is passed on.
    if (m_button.m_hWnd)
        m_button.EnableWindow(bEnable);
}

void CSearchEdit::OnShowWindow(BOOL bShow, UINT nStatus) {
    CEdit::OnShowWindow(bShow, nStatus);
    if (m_button.m_hWnd)
        m_button.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace mfc
