// Control bars: the base bar, the status bar and the tool bar.
#include "afximpl.h"

#include <afxext.h>

#include <algorithm>
#include <vector>

/////////////////////////////////////////////////////////////////////////////
// CControlBar

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_dwStyle(0), m_dwDockStyle(0), m_bAutoDelete(FALSE), m_cxLeftBorder(0), m_cxRightBorder(0),
      m_cyTopBorder(2), m_cyBottomBorder(2), m_cxDefaultGap(2), m_pDockSite(nullptr) {}

// A bar whose window went through OnDestroy has already cleared m_pDockSite. This covers a bar
// that dies while still registered, as the frame would otherwise keep a pointer to a deleted
// object.
CControlBar::~CControlBar() {
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

// Supplies a window class only if the creator named none, so the status bar and tool bar keep
// their native classes. The brush is a system color index plus one, the form in which a window
// class accepts a color instead of a handle.
BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // The bar's edges come from CBRS_ flags and DrawBorders, so a native border would add a second
    // frame.
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

void CControlBar::PostNcDestroy() {
    // This is the last call for a destroyed window, so the object may go here. A bar with
    // m_bAutoDelete set must have been allocated with new, and nothing may touch it afterwards.
    if (m_bAutoDelete)
        delete this;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CWnd* pParent = GetParent();
    // Only a direct parent that is a frame becomes the dock site. Under another kind of parent
    // m_pDockSite stays null, and GetDockingFrame falls back to GetParentFrame.
    if (pParent && pParent->IsFrameWnd()) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    return 0;
}

void CControlBar::OnDestroy() {
    // Leaves the frame's list before the base class handles the message, and clears the pointer so
    // that the destructor does not remove the bar a second time.
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    CWnd::OnDestroy();
}

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
    CWnd::OnWindowPosChanging(lpWndPos);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
    // Bars have the button face behind them (flat tool bars draw none of their own).
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    // TRUE tells Windows that the background is done, so it does not erase again with the class
    // brush.
    return TRUE;
}

// Stores the flags and repaints only on a real change. A new alignment takes effect the next time
// OnSizeParent reads m_dwStyle, as nothing here asks the frame for a new layout.
void CControlBar::SetBarStyle(DWORD dwStyle) {
    if (m_dwStyle != dwStyle) {
        m_dwStyle = dwStyle;
        if (m_hWnd)
            Invalidate();
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

// The rectangle is a container for four thicknesses, not an area: (2, 2, 2, 2) means two pixels on
// each side. GetBorders returns the same form.
void CControlBar::SetBorders(LPCRECT lpRect) { SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }

CRect CControlBar::GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }

void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }

// Looks at this window's own style bit, so a bar inside a hidden frame still counts as visible.
BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

CFrameWnd* CControlBar::GetDockingFrame() const { return m_pDockSite ? m_pDockSite : GetParentFrame(); }

// Shrinks the caller's rectangle in place by the border widths. With borders of 2 all round, (0,
// 0, 100, 30) becomes (2, 2, 98, 28).
void CControlBar::CalcInsideRect(CRect& rect, BOOL) const {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
}

// Draws the edges asked for in m_dwStyle and cuts each one off rect, so the caller is left with
// the area inside. The top edge is two pixels thick, shadow over highlight, and the others one.
// With all four flags, (0, 0, 100, 30) ends as (1, 2, 99, 29).
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += 2;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
        rect.bottom -= 1;
    }
    // The side edges come after top and bottom so that they use the reduced height and do not
    // paint over the horizontal lines.
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), light);
        rect.left += 1;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
        rect.right -= 1;
    }
}

// The base bar has no thickness of its own, so derived bars supply it. 32767 stands for "as long
// as possible" along the bar's direction, and OnSizeParent later cuts it to the room available.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size;
    size.cx = (bStretch && bHorz) ? 32767 : 0;
    size.cy = (bStretch && !bHorz) ? 32767 : 0;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
    return CalcFixedLayout((nMode & 0x20) != 0, (nMode & 0x04) != 0);
}

// Takes this bar's strip from the rectangle the frame is sharing out. Bars are asked one after
// another, and what one leaves in layout->rect is what the next one gets, so their order decides
// who lies outside. For a free area of (0, 0, 800, 600), a stretched top bar 26 high gets (0, 0,
// 800, 26), and the remaining area starts at y = 26.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // A hidden bar, or one without an alignment flag, takes no room and leaves the layout
    // untouched.
    if (!(GetStyle() & WS_VISIBLE) || align == 0)
        return 0;
    const BOOL bHorz = (align & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, bHorz);
    CRect rect(layout->rect);
    CSize available = rect.Size();
    // Cuts the 32767 of a stretched bar to the free width or height, and also keeps a bar from
    // claiming more than is left.
    size.cx = std::min(size.cx, available.cx);
    size.cy = std::min(size.cy, available.cy);
    if (align & CBRS_ALIGN_TOP) {
        rect.bottom = rect.top + size.cy;
        layout->rect.top += size.cy;
    } else if (align & CBRS_ALIGN_BOTTOM) {
        rect.top = rect.bottom - size.cy;
        layout->rect.bottom -= size.cy;
    } else if (align & CBRS_ALIGN_LEFT) {
        rect.right = rect.left + size.cx;
        layout->rect.left += size.cx;
    } else {
        rect.left = rect.right - size.cx;
        layout->rect.right -= size.cx;
    }
    // The block above fixed the thickness, and this one fixes the length. In sizeTotal the
    // thicknesses of parallel bars add up, while along their length the longest one counts.
    if (bHorz) {
        rect.right = rect.left + size.cx;
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    } else {
        rect.bottom = rect.top + size.cy;
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    }
    // Without a hDWP the call only measures: rect and sizeTotal are updated and no window moves.
    // With one, the result must be stored back, because DeferWindowPos may return a different
    // handle and returns null on failure.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(),
                                        rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The command handlers are asked through the owner if that is a frame, otherwise through the
// nearest parent frame. Hidden bars are skipped, so their items are brought up to date after the
// bar is shown again.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CWnd* pOwner = GetOwner();
    CFrameWnd* pTarget = pOwner && pOwner->IsFrameWnd() ? static_cast<CFrameWnd*>(pOwner) : GetParentFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        // What the bar's children report goes to the bar's owner unless the bar handles it.
        LRESULT lResult = 0;
        // The bar's own message map has the first chance, and a handled message goes no further.
        if (OnWndMsg(nMsg, wParam, lParam, &lResult))
            return lResult;
        CWnd* pOwner = GetOwner();
        // The handle comparison stops a bar that is its own owner from sending the message to
        // itself without end.
        if (pOwner && pOwner->m_hWnd != m_hWnd)
            return pOwner->SendMessage(nMsg, wParam, lParam);
        return DefWindowProc(nMsg, wParam, lParam);
    }
    default:
        return CWnd::WindowProc(nMsg, wParam, lParam);
    }
}

/////////////////////////////////////////////////////////////////////////////
// CStatusBar

namespace {

// Update-UI of a status-bar pane: disabled panes show no text, checked
// ones are drawn popped out.
class CStatusCmdUI : public CCmdUI {
public:
    // Clears the disabled bit first and adds it back only if needed, so the pane's other style
    // bits survive. m_bEnableChanged records that a handler has decided, which keeps DoUpdate from
    // applying its default for commands without a handler.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* pBar = static_cast<CStatusBar*>(m_pOther);
        UINT style = pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        pBar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? style : style | SBPS_DISABLED);
    }
    // Anything but 0 pops the pane out, so the "indeterminate" value 2 looks the same as 1.
    void SetCheck(int nCheck) override {
        auto* pBar = static_cast<CStatusBar*>(m_pOther);
        UINT style = pBar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        pBar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn); }
    void SetText(LPCTSTR lpszText) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

// A control answers WM_GETFONT with null while it uses the system default, and a null window gives
// null as well. The stock font stands in for both. Callers must not delete the result, since it
// belongs to the control or the system.
HFONT WindowFont(HWND hWnd) {
    auto hFont = reinterpret_cast<HFONT>(::SendMessageA(hWnd, WM_GETFONT, 0, 0));
    return hFont ? hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CStatusBar::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CStatusBar::OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() {
    // The base constructor sets 2 for both borders. The status bar keeps the gap on top and drops
    // the one at the frame's lower edge.
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

// Splits dwStyle in two: the CBRS_ bits stay in m_dwStyle for the layout code, and the rest goes
// to the window. The CCS_ flags stop the common control from placing and sizing itself, which
// would compete with OnSizeParent. For the same reason an empty rectangle is enough here.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                  CCS_NORESIZE;
    // The size grip makes sense only if the parent can be resized. UpdateAllPanes later sets aside
    // room for it.
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME))
        style |= SBARS_SIZEGRIP;
    return CWnd::Create(STATUSCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Rebuilds the pane list from command ids, whose string resources supply both the first text and
// the width. A null lpIDArray makes nIDCount separators. A missing string makes the result FALSE,
// but the loop goes on, so the pane exists with width 0.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_panes.SetSize(nIDCount);
    bool stretched = false;
    // A null window gives a screen DC, so the texts can be measured without using the bar's own
    // DC. The font must be the one the control draws with, or the widths would not fit.
    CClientDC dc(nullptr);
    HGDIOBJ oldFont = dc.SelectObject(WindowFont(m_hWnd));
    BOOL result = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = m_panes[i];
        pane.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        pane.strText.Empty();
        if (pane.nID == ID_SEPARATOR) {
            // The first separator takes the room the others leave.
            pane.nStyle = stretched ? SBPS_NORMAL : (SBPS_STRETCH | SBPS_NOBORDERS);
            pane.cxText = 0;
            stretched = true;
        } else {
            pane.nStyle = SBPS_NORMAL;
            if (!pane.strText.LoadString(pane.nID))
                result = FALSE;
            pane.cxText = dc.GetTextExtent(pane.strText).cx;
        }
    }
    // The old font goes back before the DC is released, since a DC must not be given up with a
    // borrowed font still selected.
    dc.SelectObject(oldFont);
    UpdateAllPanes(TRUE, TRUE);
    return result;
}

// Transfers m_panes to the native control, edges and texts separately, because most changes need
// just one of them. Without a window nothing is sent and the data simply waits in m_panes.
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
    if (!m_hWnd)
        return;
    const int count = GetCount();
    if (bUpdateRects && count > 0) {
        int borders[3] = {};
        ::SendMessageA(m_hWnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        CRect client;
        GetClientRect(&client);
        int fixed = 0;
        int stretchCount = 0;
        // The first pass adds up what the fixed panes need. With borders of {0, 2, 2}, a pane with
        // a text 40 wide takes 40 + 2 * 0 + 2 = 42 pixels.
        for (int i = 0; i < count; ++i) {
            if (m_panes[i].nStyle & SBPS_STRETCH)
                ++stretchCount;
            else
                fixed += m_panes[i].cxText + 2 * borders[0] + borders[2];
        }
        if (GetStyle() & SBARS_SIZEGRIP)
            fixed += ::GetSystemMetrics(SM_CXVSCROLL);
        // In a client area 600 wide with three such panes and a 17-pixel grip, fixed is 143 and
        // spare 457. A window that is too narrow gives 0 rather than a negative width, so the
        // stretching panes collapse.
        const int spare = std::max(0, static_cast<int>(client.Width()) - fixed);
        std::vector<int> rights(static_cast<size_t>(count));
        int x = 0;
        // The second pass turns widths into running right edges, the form SB_SETPARTS wants. A
        // stretching pane followed by the three panes above gives 457, 499, 541 and 583.
        for (int i = 0; i < count; ++i) {
            x += (m_panes[i].nStyle & SBPS_STRETCH) ? spare / std::max(1, stretchCount)
                                                    : m_panes[i].cxText + 2 * borders[0] + borders[2];
            rights[static_cast<size_t>(i)] = x;
        }
        // It thereby also takes up the grip's room and the pixels lost when spare is divided among
        // several stretching panes. back() needs at least one pane, which the count > 0 test
        // ensures.
        rights.back() = -1;  // the last pane reaches the end
        ::SendMessageA(m_hWnd, SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText) {
        for (int i = 0; i < count; ++i)
            SetPaneText(i, m_panes[i].strText, TRUE);
    }
}

// Returns the first match, so ID_SEPARATOR finds the first separator, the pane the WM_SETTEXT and
// WM_GETTEXT handlers below work with. The result is -1 if no pane has the id.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[i].nID == nIDFind)
            return i;
    }
    return -1;
}

// nIndex is used as it comes, so it must lie between 0 and GetCount() - 1. The same holds for the
// other pane accessors except SetPaneText, which checks its index.
UINT CStatusBar::GetItemID(int nIndex) const { return m_panes[nIndex].nID; }

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = m_panes[nIndex].strText; }
CString CStatusBar::GetPaneText(int nIndex) const { return m_panes[nIndex].strText; }

// Stores the text first and then, if bUpdate is set and the window exists, shows it. The stored
// copy stays complete even for a disabled pane, so enabling the pane brings the text back. Null is
// treated as an empty text.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[nIndex];
    pane.strText = lpszNewText ? lpszNewText : "";
    if (bUpdate && m_hWnd) {
        // Disabled panes show no text; the style word carries the drawing flags.
        const UINT type = pane.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
        // Only the text sent to the control is blanked, and pane.strText is left alone.
        LPCTSTR shown = (pane.nStyle & SBPS_DISABLED) ? "" : pane.strText.GetString();
        ::SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(nIndex) | type, reinterpret_cast<LPARAM>(shown));
    }
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    nID = m_panes[nIndex].nID;
    nStyle = m_panes[nIndex].nStyle;
    cxWidth = m_panes[nIndex].cxText;
}

// Replaces the id, style and width but keeps the text, then sends all edges and texts, because one
// pane's new width moves the panes after it.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    Pane& pane = m_panes[nIndex];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const { return m_panes[nIndex].nStyle; }

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    // Update handlers run at idle time again and again, mostly with an unchanged result. Leaving
    // here avoids needless redrawing.
    if (m_panes[nIndex].nStyle == nStyle)
        return;
    // The exclusive or leaves the bits that differ. Only a change of the stretch bit alters the
    // pane edges. Checking or disabling a pane does not.
    const bool widthChange = ((m_panes[nIndex].nStyle ^ nStyle) & SBPS_STRETCH) != 0;
    m_panes[nIndex].nStyle = nStyle;
    UpdateAllPanes(widthChange, FALSE);
    // The control receives the drawing type together with the text, so the text must be sent again
    // for a new style to show.
    SetPaneText(nIndex, m_panes[nIndex].strText, TRUE);
}

CStatusBarCtrl& CStatusBar::GetStatusBarCtrl() const {
    // Gives another view of this same object, not a second one, so the reference is valid as long
    // as the bar is. Text set through it does not reach m_panes, and the next update of that pane
    // replaces it.
    return *reinterpret_cast<CStatusBarCtrl*>(const_cast<CStatusBar*>(this));
}

BOOL CStatusBar::IsSimple() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, SB_ISSIMPLE, 0, 0)); }

// The length comes from the base class, and the height is worked out from the font. With tmHeight
// 16, internal leading 3, a vertical border of 2 and the bar's own borders 2 and 0, it is 16 - 3 +
// 4 + 2 + 0 + 6 = 25.
CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CClientDC dc(nullptr);
    HGDIOBJ oldFont = dc.SelectObject(WindowFont(m_hWnd));
    TEXTMETRICA tm = {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(oldFont);
    int borders[3] = {};
    ::SendMessageA(m_hWnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    size.cy = tm.tmHeight - tm.tmInternalLeading + 2 * borders[1] + m_cyTopBorder + m_cyBottomBorder + 6;
    return size;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    // The native control must process the new size before the panes are fitted into it. Only the
    // edges are sent afterwards, as the texts have not changed.
    Default();
    CControlBar::OnSize(nType, cx, cy);
    UpdateAllPanes(TRUE, FALSE);
}

// Sends window text to where a user expects it: the single line in simple mode, otherwise the
// first separator pane. Without a separator the answer is -1. Both paths use SB_SETTEXTA and not
// WM_SETTEXT, so the handler does not call itself.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
    if (IsSimple())
        return ::SendMessageA(m_hWnd, SB_SETTEXTA, SB_SIMPLEID | SBT_NOBORDERS, lParam);
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0)
        return -1;
    return SetPaneText(nIndex, reinterpret_cast<LPCTSTR>(lParam));
}

// Reads the stored text, so a disabled pane still reports its full text. wParam counts the
// terminator too: with 5, "Ready" is copied as "Read" and 4 is returned. A count of 0 leaves the
// buffer untouched.
LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0 || wParam == 0)
        return 0;
    lstrcpynA(reinterpret_cast<LPSTR>(lParam), m_panes[nIndex].strText, static_cast<int>(wParam));
    return lstrlenA(reinterpret_cast<LPSTR>(lParam));
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
    int nIndex = CommandToIndex(ID_SEPARATOR);
    return nIndex < 0 ? 0 : m_panes[nIndex].strText.GetLength();
}

// Passes one CStatusCmdUI over the panes. Its m_nIndex is both the loop counter and the pane
// number that its methods change, so it must be right before DoUpdate. Separators have no command
// and are skipped, which leaves their text to WM_SETTEXT.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[static_cast<int>(state.m_nIndex)].nID;
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Does nothing by default. A derived class that gives a pane the SBT_OWNERDRAW style overrides
// this to paint it.
void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return AfxDrawItemNotify(this, message, wParam, lParam, pResult);
}

/////////////////////////////////////////////////////////////////////////////
// CToolBar

namespace {

// Update-UI of a tool-bar button: enabling and checking change the
// button's state, not the bar's window.
class CToolCmdUI : public CCmdUI {
public:
    // The button is addressed by command id, so m_nIndex plays no part here. bOn is reduced to
    // TRUE or FALSE because MAKELONG keeps just the low 16 bits of a value.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        ::SendMessageA(m_pOther->m_hWnd, TB_ENABLEBUTTON, m_nID, MAKELONG(bOn ? TRUE : FALSE, 0));
    }
    // Checked and indeterminate are separate states in the control, so both are sent each time: 1
    // gives on and off, 2 gives off and on, and 0 clears both.
    void SetCheck(int nCheck) override {
        ::SendMessageA(m_pOther->m_hWnd, TB_CHECKBUTTON, m_nID, MAKELONG(nCheck == 1, 0));
        ::SendMessageA(m_pOther->m_hWnd, TB_INDETERMINATE, m_nID, MAKELONG(nCheck == 2, 0));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // Text from an update handler is dropped, so a menu caption shared through the same command
    // does not end up on the button.
    void SetText(LPCTSTR) override {}
};

}  // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_sizeButton(23, 22), m_sizeImage(16, 15), m_hbmImageWell(nullptr) {
    m_cxLeftBorder = 2;
    m_cxRightBorder = 2;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

// The window goes first, since the control draws from the bitmap and must not outlive it.
// Destroying it here also lets the messages sent on the way reach a complete CToolBar.
CToolBar::~CToolBar() {
    if (m_hWnd)
        DestroyWindow();
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

// Passes the present borders as rcBorders, because CreateEx overwrites all four members with that
// argument.
BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

// Separates CBRS_ bits from window styles and disables the control's own placement, as
// CStatusBar::CreateEx does. After creation the control first learns the size of TBBUTTON, which
// it needs before buttons are added, and then the sizes kept in the members.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
    SetBorders(rcBorders);
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                  CCS_NORESIZE;
    // CBRS_TOOLTIPS is a flag of the bar and unknown to the native control, so it is translated
    // into the control's own style.
    if (m_dwStyle & CBRS_TOOLTIPS)
        style |= TBSTYLE_TOOLTIPS;
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    ::SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetOwner(CWnd* pOwnerWnd) {
    CWnd::SetOwner(pOwnerWnd);
    // The control keeps its own idea of who gets its notifications, so it is told as well. Before
    // creation only the CWnd owner is recorded.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, TB_SETPARENT, reinterpret_cast<WPARAM>(pOwnerWnd->GetSafeHwnd()), 0);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    // Called before the window exists, this just stores the sizes, and CreateEx then applies them.
    if (!m_hWnd)
        return;
    ::SendMessageA(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    ::SendMessageA(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    Invalidate();
}

void CToolBar::SetHeight(int cyHeight) {
    // Reaches the wanted height through the bottom border alone: for 32, with buttons 22 high and
    // a top border of 2, it becomes 8. A height that is too small gives 0. The change shows when
    // CalcFixedLayout next runs.
    m_cyBottomBorder = std::max(0, cyHeight - static_cast<int>(m_sizeButton.cy) - m_cyTopBorder);
}

// Builds the whole bar from one resource name, with a toolbar resource for the ids and a bitmap of
// the same name for the images. A failure in a later step does not undo the earlier ones, so the
// new buttons may remain although the result is FALSE.
BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
    // RT_TOOLBAR: WORD version (1), image width, image height, button count, then the button ids.
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, RT_TOOLBAR);
    HGLOBAL hGlobal = hRsrc ? ::LoadResource(hInst, hRsrc) : nullptr;
    const auto* data = hGlobal ? static_cast<const WORD*>(::LockResource(hGlobal)) : nullptr;
    const DWORD bytes = hRsrc ? ::SizeofResource(hInst, hRsrc) : 0;
    // The size is tested before data[0] is read, so a resource shorter than its four-word header
    // is rejected unread.
    if (!data || bytes < 4 * sizeof(WORD) || data[0] != 1)
        return FALSE;
    const int count = data[3];
    // The count comes from the resource itself and is checked against its real size: 3 buttons
    // need (4 + 3) * 2 = 14 bytes.
    if (bytes < (4u + static_cast<DWORD>(count)) * sizeof(WORD))
        return FALSE;
    // The resource holds 16-bit ids while SetButtons reads UINTs, so the ids are widened into a
    // copy.
    std::vector<UINT> ids(data + 4, data + 4 + count);
    if (!SetButtons(ids.data(), count))
        return FALSE;
    // The buttons are 7 pixels larger than the image each way, so 16 by 15 gives 23 by 22, the
    // constructor's defaults. This must precede LoadBitmap, because SetBitmap divides the bitmap's
    // width by the image width set here.
    SetSizes(CSize(data[1] + 7, data[2] + 7), CSize(data[1], data[2]));
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    // LR_CREATEDIBSECTION keeps the color format of the resource instead of converting it to that
    // of the screen.
    HBITMAP hbm = static_cast<HBITMAP>(::LoadImageA(hInst, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return hbm ? SetBitmap(hbm) : FALSE;
}

// On success the bar takes over the bitmap, and the destructor deletes it. On FALSE the handle
// still belongs to the caller.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
    BITMAP bm = {};
    if (!::GetObjectA(hbmImageWell, sizeof bm, &bm))
        return FALSE;
    // The null module marks the second field as a bitmap handle, not a resource id.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(hbmImageWell)};
    // The images lie side by side, so a bitmap 128 wide with images of 16 holds 8. The test avoids
    // a division by zero when no image width is set.
    const int images = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    if (::SendMessageA(m_hWnd, TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) == -1)
        return FALSE;
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbmImageWell;
    return TRUE;
}

// Replaces all buttons. A null lpIDArray yields nIDCount separators, and a count of 0 leaves the
// bar empty and returns TRUE.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    // Deleting position 0 moves the others down, so the loop repeats until the control reports
    // none.
    while (::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0)
        ::SendMessageA(m_hWnd, TB_DELETEBUTTON, 0, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& button = buttons[static_cast<size_t>(i)];
        const UINT nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        button.idCommand = static_cast<int>(nID);
        if (nID == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            button.fsState = TBSTATE_ENABLED;
            // The counter moves on for real buttons only, as the bitmap has no image for a
            // separator. Ids {A, ID_SEPARATOR, B} therefore get image 0 for A and image 1 for B.
            button.iBitmap = image++;
        }
    }
    if (nIDCount == 0)
        return TRUE;
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ADDBUTTONSA, static_cast<WPARAM>(nIDCount),
                                            reinterpret_cast<LPARAM>(buttons.data())));
}

int CToolBar::GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }

int CToolBar::CommandToIndex(UINT nIDFind) const {
    return static_cast<int>(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0));
}

// A separator reports ID_SEPARATOR whatever command number it carries. The structure starts
// zeroed, so an index the control rejects yields 0 and not random data.
UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON button = {};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

// Packs the style into the low word and the state into the high word with the enabled bit
// inverted. A plain enabled button (state 0x04) thus gives 0, and a disabled one (state 0) gives
// 0x00040000, so a set bit means "disabled".
UINT CToolBar::GetButtonStyle(int nIndex) const {
    TBBUTTON button = {};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    // TBIF_BYINDEX makes the control read wParam as a position. Without it, nIndex would be taken
    // for a command id.
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    // Undoes the inversion made by GetButtonStyle, so a style read there can be written back
    // unchanged. A high word of 0 becomes 0x04, an enabled button.
    info.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

// Reads the button once and splits it up by the same rules as GetItemID and GetButtonStyle.
void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    TBBUTTON button = {};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    nID = (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
    nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    // The mask names the fields to change, so the button's text and width stay as they are.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    info.idCommand = static_cast<int>(nID);
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    info.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    info.iImage = iImage;
    ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    // The cast is needed because the same structure serves for reading, where the control writes
    // to pszText. When setting, it only reads.
    info.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info)));
}

CString CToolBar::GetButtonText(int nIndex) const {
    // The empty start value is the result if the control writes nothing. The control gets the
    // buffer's size and cuts a text that does not fit.
    char text[256] = "";
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = text;
    info.cchText = sizeof text;
    ::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    return CString(text);
}

// Refers to this same object seen as the control wrapper, so it shares the bar's window and
// lifetime.
CToolBarCtrl& CToolBar::GetToolBarCtrl() const { return *reinterpret_cast<CToolBarCtrl*>(const_cast<CToolBar*>(this)); }

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // The buttons' extent plus the borders.
    CRect extent(0, 0, 0, 0);
    // The control is asked for the buttons' real rectangles, since separators and texts make their
    // widths differ. It reports none for a hidden button, which therefore adds nothing.
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CRect item;
        if (::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            extent.UnionRect(&extent, &item);
    }
    DWORD buttonSize = static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    // The right and lower edges serve as the size, measured from the client origin. The button
    // height is the least height, so an empty bar does not vanish. Three buttons ending at (69,
    // 22), with borders of 2, give 73 by 26.
    CSize size(extent.right, std::max(static_cast<LONG>(HIWORD(buttonSize)), extent.bottom));
    size.cx += m_cxLeftBorder + m_cxRightBorder;
    size.cy += m_cyTopBorder + m_cyBottomBorder;
    // Stretching replaces just the length along the bar, and the thickness stays as computed.
    // OnSizeParent cuts 32767 to the free room.
    if (bStretch && bHorz)
        size.cx = 32767;
    else if (bStretch)
        size.cy = 32767;
    return size;
}

// Visits the buttons by position but reads each one's command id from the control, because
// CToolCmdUI changes buttons by id. Separators have no command to update and are passed over.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON button = {};
        ::SendMessageA(m_hWnd, TB_GETBUTTON, state.m_nIndex, reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
