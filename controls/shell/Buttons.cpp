// Buttons, the button bar, the animated and hyperlink statics, the border,
// the separator and the video host window.
#include <lmshell/Buttons.h>

#include <mmsystem.h>
#include <shellapi.h>

#include "Geometry.h"

namespace mfc {

namespace {
// The high byte is 0xFF, which RGB() never yields, so this marker cannot be mistaken for a real
// colour, black (0) included.
constexpr COLORREF kUnset = 0xFF000000;
// Private message that carries a tick from the multimedia timer's thread to the thread that owns
// the window, where Step may touch the object.
constexpr UINT kAnimationStep = WM_USER + 1;
}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CTextAndImageButton

CTextAndImageButton::CTextAndImageButton()
    : m_hIcon(nullptr), m_cxIcon(0), m_cyIcon(0), m_nImageOffset(4), m_nImageAlign(imgLeft),
      m_crText(::GetSysColor(COLOR_BTNTEXT)), m_crFace(::GetSysColor(COLOR_BTNFACE)),
      m_crLeft(::GetSysColor(COLOR_BTNHIGHLIGHT)), m_crTop(m_crLeft), m_crRight(::GetSysColor(COLOR_BTNSHADOW)),
      m_crBottom(::GetSysColor(COLOR_BTNSHADOW)), m_bFrame(FALSE) {}

CTextAndImageButton::~CTextAndImageButton() {
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

// May be called before the window exists: the values are stored and the next DrawItem picks them
// up. Invalidate needs a window, hence the m_hWnd test here and in the other setters.
void CTextAndImageButton::SetColors(COLORREF text, COLORREF face) {
    m_crText = text;
    m_crFace = face;
    if (m_hWnd)
        Invalidate();
}

// Passing kUnset for top or bottom gives a two-colour bevel: top then follows left and bottom
// follows right. DrawItem swaps the pairs while the button is held down.
void CTextAndImageButton::SetBorderColors(COLORREF left, COLORREF right, COLORREF top, COLORREF bottom) {
    m_crLeft = left;
    m_crRight = right;
    m_crTop = top == kUnset ? left : top;
    m_crBottom = bottom == kUnset ? right : bottom;
    if (m_hWnd)
        Invalidate();
}

// Takes ownership of hIcon whatever the result: it is destroyed at once if its size can't be read,
// otherwise on the next SetIcon or in the destructor. The caller must not destroy it. Null removes
// the current icon and returns TRUE.
BOOL CTextAndImageButton::SetIcon(HICON hIcon) {
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    m_hIcon = hIcon;
    m_cxIcon = m_cyIcon = 0;
    BOOL result = TRUE;
    if (hIcon) {
        ICONINFO info = {};
        if (::GetIconInfo(hIcon, &info)) {
            // The size is derived from the hotspot, which for an icon is its centre: a 16x16 icon
            // reports (8, 8), and doubling gives 16 by 16.
            m_cxIcon = static_cast<int>(info.xHotspot) * 2;
            m_cyIcon = static_cast<int>(info.yHotspot) * 2;
            // GetIconInfo hands out new bitmap copies that the caller has to delete; without this
            // each SetIcon would leak GDI objects. A monochrome icon has no colour bitmap, so that
            // handle can be null.
            if (info.hbmMask)
                ::DeleteObject(info.hbmMask);
            if (info.hbmColor)
                ::DeleteObject(info.hbmColor);
        } else {
            ::DestroyIcon(hIcon);
            m_hIcon = nullptr;
            result = FALSE;
        }
    }
    if (m_hWnd)
        Invalidate();
    return result;
}

// Loads a non-shared copy (FALSE), because SetIcon destroys the handle later and a shared icon
// must not be destroyed.
BOOL CTextAndImageButton::SetIcon(int id) { return SetIcon(LoadIcon16x16(static_cast<UINT>(id), FALSE)); }

void CTextAndImageButton::SetImageAlign(enImgAlign align) {
    m_nImageAlign = align;
    if (m_hWnd)
        Invalidate();
}

// Gap in pixels between icon and caption; DrawItem adds it to the icon width when it sizes and
// places the two.
void CTextAndImageButton::SetImageOffset(int pixels) {
    m_nImageOffset = pixels;
    if (m_hWnd)
        Invalidate();
}

void CTextAndImageButton::ShowFrame(BOOL bShow) {
    m_bFrame = bShow;
    if (m_hWnd)
        Invalidate();
}

void CTextAndImageButton::PreSubclassWindow() {
    // Switches an existing button, such as one from a dialog template, to owner draw. Without this
    // style the parent gets no WM_DRAWITEM and DrawItem is not reached.
    SendMessage(BM_SETSTYLE, (GetStyle() & 0xFF) | BS_OWNERDRAW, TRUE);
    CButton::PreSubclassWindow();
}

// Paints from the inside out: face, caption and icon, focus rectangle, bevel, then the optional
// black frame. Each call repaints the full item, so the state bits in lpDIS are enough and nothing
// is remembered between calls.
void CTextAndImageButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const COLORREF oldBk = pDC->GetBkColor();
    const COLORREF oldText = pDC->GetTextColor();
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const int oldMap = pDC->SetMapMode(MM_TEXT);
    const bool pressed = (lpDIS->itemState & ODS_SELECTED) != 0;

    CRect item(lpDIS->rcItem);
    // Three nested rectangles share the item. With the frame on, a 75x20 item has outer at 1..74
    // by 1..19 and face at 3..72 by 3..17: one pixel for the black frame, two for the bevel, the
    // rest for content.
    CRect outer(item);
    if (m_bFrame)
        outer.DeflateRect(1, 1);
    CRect face(outer);
    face.DeflateRect(2, 2);
    pDC->FillSolidRect(&face, m_crFace);
    // Moving only the left and top edges shifts the centred content by one pixel, not two. With a
    // face 100 wide and content 40 wide, the content starts at 30; pressed it starts at 2 + (98 -
    // 40) / 2 = 31.
    if (pressed) {
        face.left += 2;
        face.top += 2;
    }

    CString caption;
    GetWindowText(caption);
    CRect content(0, 0, 0, 0);
    // DT_CALCRECT only measures: content becomes the caption's size and nothing is drawn yet.
    pDC->DrawText(caption, &content, DT_CALCRECT | DT_SINGLELINE);
    content.OffsetRect(face.left, face.top);
    // An icon beside the caption widens the block that gets centred, and may make it taller. With
    // imgTop the icon is stacked above the text, so the block stays as wide as the caption.
    if (m_hIcon && m_nImageAlign != imgTop) {
        content.right += m_cxIcon + m_nImageOffset;
        if (content.Height() < m_cyIcon)
            content.bottom = content.top + m_cyIcon;
    }
    // Centres icon and caption as one block. For a 40 pixel caption, a 16 pixel icon and a gap of
    // 4, the block is 60 wide; in a face from 0 to 100 it spans 20..80. Left alignment puts the
    // icon at 20 and the text at 40..80, right alignment the text at 20..60 and the icon at 64.
    content.OffsetRect((face.Width() - content.Width()) >> 1, (face.Height() - content.Height()) >> 1);

    CRect text(content);
    if (m_hIcon) {
        int iconX = content.left;
        int iconY = content.top + (content.Height() - m_cyIcon) / 2;
        if (m_nImageAlign == imgRight) {
            iconX = content.right - m_cxIcon;
            text.right = iconX - m_nImageOffset;
        } else if (m_nImageAlign == imgTop) {
            iconX = item.Width() / 2 - m_cxIcon / 2;
            iconY -= m_nImageOffset;
            text.top += m_cxIcon + m_nImageOffset;
            text.bottom += m_cxIcon + m_nImageOffset;
        } else {
            text.left += m_cxIcon + m_nImageOffset;
        }
        ::DrawIconEx(pDC->m_hDC, iconX, iconY, m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    }
    // Owner-drawn buttons get no disabled look from the system, so the grey caption is the sign of
    // that state here; the icon is drawn the same either way.
    pDC->SetTextColor(IsWindowEnabled() ? m_crText : RGB(128, 128, 128));
    pDC->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER);

    pDC->SetBkColor(oldBk);
    pDC->SetTextColor(oldText);
    pDC->SetBkMode(oldMode);

    if (lpDIS->itemState & ODS_FOCUS) {
        CRect focus(outer);
        // Keeps the focus rectangle clear of the two-pixel bevel, which is painted afterwards
        // along the edges of outer.
        focus.DeflateRect(4, 3);
        pDC->DrawFocusRect(&focus);
    }
    // Swapping left with right and top with bottom exchanges the light and dark edges, so the
    // raised bevel looks sunken while pressed.
    const COLORREF left = pressed ? m_crRight : m_crLeft;
    const COLORREF right = pressed ? m_crLeft : m_crRight;
    const COLORREF top = pressed ? m_crBottom : m_crTop;
    const COLORREF bottom = pressed ? m_crTop : m_crBottom;
    // The four strips overlap at the corners and the later one wins: top takes the upper left
    // corner, right the upper right, and bottom both lower ones.
    pDC->FillSolidRect(outer.left, outer.top, 2, outer.Height(), left);
    pDC->FillSolidRect(outer.left, outer.top, outer.Width(), 2, top);
    pDC->FillSolidRect(outer.right - 2, outer.top, 2, outer.Height(), right);
    pDC->FillSolidRect(outer.left, outer.bottom - 2, outer.Width(), 2, bottom);
    if (m_bFrame) {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&item, &black);
    }
    pDC->SetMapMode(oldMap);
}

/////////////////////////////////////////////////////////////////////////////
// CButtonBar

IMPLEMENT_DYNAMIC(CButtonBar, CControlBar)

CButtonBar::CButtonBar() : m_pCustomUI(nullptr), m_buttons(10) {}

// The window goes first, while the button objects still exist, so that destroying the child
// windows can detach them from their objects. The bar owns those objects and deletes them after
// that.
CButtonBar::~CButtonBar() {
    if (m_hWnd)
        DestroyWindow();
    while (!m_buttons.IsEmpty())
        delete m_buttons.RemoveHead();
}

BOOL CButtonBar::Create(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, const CRect& rect, UINT nID) {
    // The CBRS_ bits are control bar settings kept in m_dwStyle. They are stripped from the style
    // given to CWnd::Create, where the same bits would be read as window styles.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (!CWnd::Create(nullptr, nullptr, dwStyle & ~CBRS_ALL, rect, pParentWnd, nID))
        return FALSE;
    // This form of CWnd::Create takes no extended style, so it is applied afterwards;
    // SWP_FRAMECHANGED makes the window recalculate its frame for it.
    ModifyStyleEx(0, dwExStyle, SWP_FRAMECHANGED);
    return TRUE;
}

BOOL CButtonBar::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CControlBar::PreCreateWindow(cs))
        return FALSE;
    // A system colour index plus one may stand in for a brush handle in a window class, so there
    // is no brush to create or free. The redraw styles repaint the whole bar on resizing.
    cs.lpszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return TRUE;
}

// The size is 50 by 12 dialog units in the look's font. With a base of 6 by 13 pixels that is 50 *
// 6 / 4 = 75 wide and 12 * 13 / 8 = 19.5, rounded to 20 high. Without a look or font, the screen
// DC's default font is measured.
CSize CButtonBar::ButtonSize() const {
    SIZE size = {};
    ConvertDialogUnitsToPixels(m_pCustomUI ? m_pCustomUI->hFont : nullptr, 50, 12, &size);
    return size;
}

CSize CButtonBar::CalcFixedLayout(BOOL, BOOL) {
    SIZE size = {};
    ConvertDialogUnitsToPixels(m_pCustomUI ? m_pCustomUI->hFont : nullptr, 0, 12, &size);
    // Button height plus 8 matches LayoutButtons, which places buttons at y = 4, leaving 4 pixels
    // above and below. The very large width asks the frame for its full width.
    return CSize(32767, size.cy + 8);
}

// CControlBar leaves this pure virtual. Being empty, it keeps the frame's command updating away
// from the buttons, whose enabled state is set through SetButtonEnable.
void CButtonBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Searches in the order of adding and skips buttons whose window is gone, since GetDlgCtrlID needs
// a live one. Null means no match, which the callers report as FALSE.
CTextAndImageButton* CButtonBar::FindButton(UINT nID) const {
    for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
        CTextAndImageButton* button = m_buttons.GetNext(pos);
        if (button->m_hWnd && static_cast<UINT>(button->GetDlgCtrlID()) == nID)
            return button;
    }
    return nullptr;
}

// Needs a created bar and an ID that no child uses yet, because later calls address the button by
// ID alone. Border colours go on in the order left, right, top, bottom.
BOOL CButtonBar::AddButton(UINT nID, const char* caption, BOOL bEnabled, BOOL bVisible, COLORREF crText,
                           COLORREF crFace, COLORREF crBorder1, COLORREF crBorder2, COLORREF crBorder3,
                           COLORREF crBorder4) {
    if (!m_hWnd || ::GetDlgItem(m_hWnd, static_cast<int>(nID)))
        return FALSE;
    CTextAndImageButton* button = nullptr;
    try {
        button = new CTextAndImageButton;
    } catch (...) {
        return FALSE;
    }
    // Created hidden and with zero size: SetButtonVisible shows it if asked, and LayoutButtons
    // then gives it its place. Until it is in the list, a failure has to delete it here.
    if (!button->Create(caption, WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, nID)) {
        delete button;
        return FALSE;
    }
    // Must come before SetButtonVisible below, which finds the button through this list.
    m_buttons.AddTail(button);
    if (m_pCustomUI && m_pCustomUI->hFont)
        button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pCustomUI->hFont), TRUE);
    button->SetColors(crText, crFace);
    button->SetBorderColors(crBorder1, crBorder2, crBorder3, crBorder4);
    button->ShowFrame(TRUE);
    button->EnableWindow(bEnabled);
    SetButtonVisible(nID, bVisible);
    return TRUE;
}

BOOL CButtonBar::SetButtonText(UINT nID, const char* text) {
    CTextAndImageButton* button = FindButton(nID);
    if (!button)
        return FALSE;
    button->SetWindowText(text);
    return TRUE;
}

BOOL CButtonBar::SetButtonEnable(UINT nID, BOOL bEnable) {
    CTextAndImageButton* button = FindButton(nID);
    if (!button)
        return FALSE;
    button->EnableWindow(bEnable);
    return TRUE;
}

// Showing or hiding one button moves the others, so the row is laid out again each time and hidden
// buttons leave no gap.
BOOL CButtonBar::SetButtonVisible(UINT nID, BOOL bVisible) {
    CTextAndImageButton* button = FindButton(nID);
    if (!button)
        return FALSE;
    button->ShowWindow(bVisible ? SW_SHOW : SW_HIDE);
    LayoutButtons();
    return TRUE;
}

// The result is in screen coordinates, as GetWindowRect delivers them; pRect is left untouched on
// failure.
BOOL CButtonBar::GetButtonRect(UINT nID, RECT* pRect) {
    CTextAndImageButton* button = FindButton(nID);
    if (!button || !pRect)
        return FALSE;
    button->GetWindowRect(pRect);
    return TRUE;
}

// Places visible buttons left to right in the order they were added. With a width of 75 they start
// at x = 1, 78 and 155.
void CButtonBar::LayoutButtons() {
    const CSize size = ButtonSize();
    int x = 1;
    for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
        CTextAndImageButton* button = m_buttons.GetNext(pos);
        // Tests the button's own style bit and not IsWindowVisible, which is also false while a
        // parent is hidden; the layout thus works before the bar itself is shown.
        if (!button->m_hWnd || !(button->GetStyle() & WS_VISIBLE))
            continue;
        button->SetWindowPos(nullptr, x, 4, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        x += size.cx + 2;
    }
}

/////////////////////////////////////////////////////////////////////////////
// CAnimateStatic

BEGIN_MESSAGE_MAP(CAnimateStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(kAnimationStep, &CAnimateStatic::OnAnimationStep)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CAnimateStatic::CAnimateStatic()
    : m_pCustomUI(nullptr), m_bRunning(FALSE), m_bDirection(TRUE), m_hBrush(nullptr), m_hIconLarge(nullptr),
      m_hIconSmall(nullptr), m_nPosition(0), m_nTimerId(0), m_dwLastStep(0), m_bWindowTimer(FALSE) {}

CAnimateStatic::~CAnimateStatic() {
    StopTimer();
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
}

// Keeps the pointer without taking ownership; OnSysColorChange reads it again, so the look must
// outlive the control or be replaced first. The brush belongs to this object, while the icons are
// loaded with LR_SHARED and must not be destroyed.
void CAnimateStatic::SetCustomUIData(CUSTOM_UI_DATA* pCustomUI, DWORD largeIconId, DWORD smallIconId) {
    m_pCustomUI = pCustomUI;
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(pCustomUI ? pCustomUI->crWindow : ::GetSysColor(COLOR_WINDOW));
    HINSTANCE hInst = AfxGetInstanceHandle();
    m_hIconLarge = static_cast<HICON>(
        ::LoadImageA(hInst, MAKEINTRESOURCEA(largeIconId), IMAGE_ICON, 48, 48, LR_SHARED));
    m_hIconSmall = static_cast<HICON>(
        ::LoadImageA(hInst, MAKEINTRESOURCEA(smallIconId), IMAGE_ICON, 16, 16, LR_SHARED));
}

// Runs on a multimedia timer thread, so it only posts a message and stays off the CWnd object. The
// window handle travels in the user value.
void CALLBACK CAnimateStatic::TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    ::PostMessageA(reinterpret_cast<HWND>(user), kAnimationStep, 1, 0);
}

// Stops whichever of the two timers is in use and clears its marker, so repeated calls from
// OnDestroy, EnableAnimation and the destructor do no harm.
void CAnimateStatic::StopTimer() {
    if (m_nTimerId) {
        ::timeKillEvent(m_nTimerId);
        m_nTimerId = 0;
    }
    if (m_bWindowTimer) {
        if (m_hWnd)
            KillTimer(1);
        m_bWindowTimer = FALSE;
    }
}

// Turning the animation on while it runs changes only the direction, which the next Step picks up;
// no second timer is started.
void CAnimateStatic::EnableAnimation(BOOL bEnable, BOOL bDirection) {
    m_bDirection = bDirection;
    if (bEnable && !m_bRunning && m_hWnd) {
        // Backdating by 25 ms gets the first Step past its 14 ms limit, so the icons move at once
        // without waiting for a tick.
        m_dwLastStep = ::GetTickCount() - 25;
        Step();
        m_nTimerId = ::timeSetEvent(20, 5, &CAnimateStatic::TimerProc, reinterpret_cast<DWORD_PTR>(m_hWnd),
                                    TIME_PERIODIC);
        // Falls back to an ordinary window timer with the same 20 ms period when no multimedia
        // timer can be had; OnTimer then drives Step.
        if (!m_nTimerId)
            m_bWindowTimer = SetTimer(1, 20, nullptr) != 0;
    } else if (!bEnable && m_bRunning) {
        StopTimer();
    }
    m_bRunning = bEnable;
}

void CAnimateStatic::Step() {
    const DWORD now = ::GetTickCount();
    // Ticks posted while the thread was busy can arrive in a burst; those within 14 ms of the last
    // step are dropped, so the icons don't race to catch up. The unsigned subtraction stays
    // correct when GetTickCount wraps to zero.
    if (now - m_dwLastStep <= 14)
        return;
    m_dwLastStep = now;
    m_nPosition = logic::NextOrbitPosition(m_nPosition, m_bDirection != FALSE);
    Invalidate(TRUE);
}

LRESULT CAnimateStatic::OnAnimationStep(WPARAM, LPARAM) {
    Step();
    return 0;
}

void CAnimateStatic::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == 1)
        Step();
    else
        CStatic::OnTimer(nIDEvent);
}

void CAnimateStatic::OnDestroy() {
    // Has to run while the window still exists, since KillTimer needs its handle and the other
    // timer posts to it.
    StopTimer();
    m_bDirection = TRUE;
    m_bRunning = FALSE;
    CStatic::OnDestroy();
}

void CAnimateStatic::OnSysColorChange() {
    CStatic::OnSysColorChange();
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    // Uses crWindow as it stands in the look, so the look's UpdateColors must run before this
    // message for the new colour to show. A colour given to SetBkColor is replaced here.
    m_hBrush = ::CreateSolidBrush(m_pCustomUI ? m_pCustomUI->crWindow : ::GetSysColor(COLOR_WINDOW));
}

void CAnimateStatic::SetBkColor(COLORREF color, BOOL bRedraw) {
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(color);
    if (bRedraw && m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

HBRUSH CAnimateStatic::CtlColor(CDC*, UINT nCtlColor) {
    // Returning null makes MFC pass the colour request on to the parent.
    return nCtlColor == CTLCOLOR_STATIC ? m_hBrush : nullptr;
}

void CAnimateStatic::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The background, text and icons below are all composed on mem, not on the screen DC, so the
    // steps between them are not seen as flicker.
    CMemDC mem(&dc, &client);
    // A static control given a DC in wParam paints into it, which puts its normal content under
    // the icons.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.m_hDC), 0);
    const CPoint centre(client.Width() / 2, client.Height() / 2);
    if (m_hIconLarge)
        ::DrawIconEx(mem.m_hDC, centre.x - 24, centre.y - 24, m_hIconLarge, 48, 48, 0, m_hBrush, DI_NORMAL);
    if (m_hIconSmall) {
        // The two small icons sit on opposite sides of the centre; subtracting 8, half their size,
        // centres each on its point. With the centre at (50, 50) and an offset of (20, 5), their
        // corners are at (62, 47) and (22, 37).
        const logic::OrbitOffset d = logic::OrbitEntry(m_nPosition);
        ::DrawIconEx(mem.m_hDC, centre.x + d.dx - 8, centre.y + d.dy - 8, m_hIconSmall, 16, 16, 0, nullptr,
                     DI_NORMAL);
        ::DrawIconEx(mem.m_hDC, centre.x - d.dx - 8, centre.y - d.dy - 8, m_hIconSmall, 16, 16, 0, nullptr,
                     DI_NORMAL);
    }
}

/////////////////////////////////////////////////////////////////////////////
// CStaticEx

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CStaticEx::CStaticEx()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)), m_hBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))),
      m_hHoverCursor(nullptr) {}

CStaticEx::~CStaticEx() {
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
}

// Without SS_NOTIFY a static control is transparent to mouse hit testing and gets no clicks or
// cursor messages. This covers subclassed controls, for which OnCreate doesn't run; with no window
// yet it does nothing and OnCreate sets the style.
void CStaticEx::EnsureNotify() {
    if (!m_hWnd)
        return;
    ModifyStyle(SS_NOTIFY, 0);
    ModifyStyle(0, SS_NOTIFY);
}

void CStaticEx::SetURL(CString url) {
    m_strURL = url;
    EnsureNotify();
}

void CStaticEx::SetHoverCursor(HICON hCursor) {
    m_hHoverCursor = hCursor;
    EnsureNotify();
}

void CStaticEx::SetTextColor(COLORREF color) {
    m_crText = color;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Unlike SetTextColor, this doesn't repaint; the new brush shows at the next paint, when CtlColor
// returns it.
void CStaticEx::SetBkColor(COLORREF color) {
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(color);
}

bool CStaticEx::IsOpenableURL(const char* url) {
    if (!url)
        return false;
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (_strnicmp(url, scheme, strlen(scheme)) == 0)
            return true;
    }
    return false;
}

void CStaticEx::Execute() {
    if (IsOpenableURL(m_strURL))
        ::ShellExecuteA(nullptr, "open", m_strURL, nullptr, nullptr, SW_SHOWNORMAL);
}

int CStaticEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    ModifyStyle(0, SS_NOTIFY);
    return 0;
}

void CStaticEx::OnLButtonDown(UINT nFlags, CPoint point) {
    CStatic::OnLButtonDown(nFlags, point);
    Execute();
}

// Returning TRUE ends cursor handling, so the default code doesn't put the arrow back.
BOOL CStaticEx::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_hHoverCursor) {
        ::SetCursor(m_hHoverCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CStaticEx::OnPaint() {
    CPaintDC dc(this);
    // The default painting gets this DC because CPaintDC has already validated the update region;
    // a second BeginPaint would find nothing to draw. The focus rectangle then goes on top.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    if (GetFocus() == this) {
        CRect client;
        GetClientRect(&client);
        dc.DrawFocusRect(&client);
    }
}

void CStaticEx::OnSetFocus(CWnd* pOldWnd) {
    CStatic::OnSetFocus(pOldWnd);
    // OnPaint draws the focus rectangle only while focused, so gaining or losing focus needs a
    // repaint.
    Invalidate(TRUE);
}

void CStaticEx::OnKillFocus(CWnd* pNewWnd) {
    CStatic::OnKillFocus(pNewWnd);
    Invalidate(TRUE);
}

// Gives the keyboard the same effect as a click; the key still goes on to the base class.
void CStaticEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE || nChar == VK_RETURN)
        Execute();
    CStatic::OnKeyDown(nChar, nRepCnt, nFlags);
}

HBRUSH CStaticEx::CtlColor(CDC* pDC, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetTextColor(m_crText);
        pDC->SetBkMode(TRANSPARENT);
    }
    return m_hBrush;
}

/////////////////////////////////////////////////////////////////////////////
// CBorder, CSeparator

BEGIN_MESSAGE_MAP(CBorder, CWnd)
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CBorder::PreCreateWindow(CREATESTRUCT& cs) {
    // Swaps other border styles for the client edge, whose default two-pixel width leaves room for
    // the two rings OnNcPaint draws.
    cs.style &= ~WS_BORDER;
    cs.dwExStyle &= ~WS_EX_STATICEDGE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

void CBorder::OnNcPaint() {
    CWindowDC dc(this);
    CRect rect;
    GetWindowRect(&rect);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved to (0,
    // 0).
    rect.OffsetRect(-rect.left, -rect.top);
    // The outer ring is dark at the top left and the inner one light there; together they look
    // like an etched groove.
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    InvalidateRect(nullptr, FALSE);
}

BOOL CBorder::OnEraseBkgnd(CDC*) { return TRUE; }

// Constructing CPaintDC validates the update region; without it WM_PAINT would keep coming.
void CBorder::OnPaint() { CPaintDC dc(this); }

BEGIN_MESSAGE_MAP(CSeparator, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CSeparator::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // A window taller than wide becomes a vertical line and shows no caption. Otherwise the line
    // crosses at half height: a 200x20 window gets it at y = 10.
    if (client.Width() < client.Height()) {
        dc.Draw3dRect(client.Width() >> 1, 0, 2, client.Height(), shadow, highlight);
        return;
    }
    dc.Draw3dRect(0, client.Height() / 2, client.Width(), 2, shadow, highlight);
    CString caption;
    GetWindowText(caption);
    if (caption.IsEmpty())
        return;
    const DWORD style = GetStyle();
    UINT format = DT_LEFT;
    if ((style & SS_TYPEMASK) == SS_CENTER) {
        // Spaces go only on the sides where the caption meets the line: both when centred, before
        // it when right-aligned, after it when left-aligned.
        caption = "  " + caption + "  ";
        format = DT_CENTER;
    } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
        caption = "  " + caption;
        format = DT_RIGHT;
    } else {
        caption += "  ";
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
    // The opaque background paints over the line behind the caption and its padding spaces, which
    // makes the gap.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(caption, &client, format | DT_SINGLELINE | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}

/////////////////////////////////////////////////////////////////////////////
// CVideoWnd

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVideoWnd::CVideoWnd() {
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    // Registers the class for this module once; later objects find it and skip this. It must exist
    // before a window is created with that name, and a failure throws out of the constructor.
    if (!::GetClassInfoA(hInst, kVideoWindowClass, &wc)) {
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kVideoWindowClass;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
}

// The class is registered without a background brush, so this fill is what erases the window; TRUE
// reports that it is done.
BOOL CVideoWnd::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(174, 178, 182));
    return TRUE;
}

}  // namespace mfc
