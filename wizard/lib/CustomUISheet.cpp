/*
 * Carves a strip out of the sheet's non-client area and paints two lines of text there.
 * OnNcCalcSize takes the strip from the client area, OnInitDialog makes the window taller and
 * shifts the controls to make up for it, and OnNcPaint fills the strip through DrawBand.
 * GetBandRect gives painting, invalidation and hit testing the same rectangle, so these agree as
 * long as they all use it. Fonts, colours and the height come from the shared g_wizardLook, whose
 * fonts are rebuilt on a font or settings change.
 */
#include "CustomUISheet.h"

#include "WizardLook.h"
#include "WizardRules.h"

namespace {

// The etched line above a wizard's buttons.
constexpr int kWizardLineId = 0x3026;

bool IsPage(HWND child) {
    // Pages are dialogs, and "#32770" is the window class of system dialogs. A longer class name
    // is cut to 15 characters, which still cannot equal this six-character one.
    char className[16] = {};
    ::GetClassNameA(child, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCustomUISheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CCustomUISheet, CPropertySheet)
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_FONTCHANGE()
    ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

CCustomUISheet::CCustomUISheet() = default;

CCustomUISheet::CCustomUISheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CCustomUISheet::CCustomUISheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

int CCustomUISheet::GetBandHeight() { return wizard::BandHeight(g_wizardLook.nFontHeight); }

CRect CCustomUISheet::GetBandRect() const {
    CRect window;
    GetWindowRect(&window);
    // A resizable frame and a fixed one have different metrics. With a frame of 4, a caption of 19
    // and a band of 40, the band runs from y 23 to y 63 of the window.
    const bool thick = (GetStyle() & WS_THICKFRAME) != 0;
    const int frameX = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME);
    const int top = GetSystemMetrics(SM_CYCAPTION) + frameY;
    return CRect(frameX, top, window.Width() - frameX, top + GetBandHeight());
}

BOOL CCustomUISheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The sheet sized itself and placed its buttons for a client area
    // without the band. The window grows, and everything but the pages moves
    // down: by the band, or in a wizard so far that the line above the
    // buttons sits below the pages with the pages' own top margin.
    int grow = GetBandHeight();
    HWND page = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && !page; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (IsPage(child))
            page = child;
    }
    HWND line = ::GetDlgItem(m_hWnd, kWizardLineId);
    if (IsWizard() && page && line) {
        CRect pageRect, lineRect;
        ::GetWindowRect(page, &pageRect);
        ::GetWindowRect(line, &lineRect);
        ScreenToClient(&pageRect);
        ScreenToClient(&lineRect);
        // Solves line.top + grow = page.bottom + page.top. With a page from 10 to 210 and the line
        // at 180, grow is 40 and the line lands at 220, 10 below the page.
        grow = pageRect.bottom + pageRect.top - lineRect.top;
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SWP_NOZORDER keeps the sibling order intact, so this walk does not skip or repeat a child
    // while it moves them.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (IsPage(child))
            continue;
        CRect rect;
        ::GetWindowRect(child, &rect);
        ScreenToClient(&rect);
        ::SetWindowPos(child, nullptr, rect.left, rect.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

void CCustomUISheet::SetStepTitle(LPCTSTR text) {
    m_strStepTitle = text ? text : "";
    RedrawBand();
}

void CCustomUISheet::SetStepTitle(UINT nID) {
    CString text;
    // An identifier without a string leaves the text empty, which clears the title.
    text.LoadString(nID);
    SetStepTitle(text);
}

void CCustomUISheet::SetStepSubtitle(LPCTSTR text) {
    m_strStepSubtitle = text ? text : "";
    RedrawBand();
}

void CCustomUISheet::SetStepSubtitle(UINT nID) {
    CString text;
    text.LoadString(nID);
    SetStepSubtitle(text);
}

void CCustomUISheet::RedrawBand() {
    // Texts may be set before the window exists; they are stored then and drawn by the first
    // OnNcPaint.
    if (!m_hWnd)
        return;
    // RedrawWindow takes client coordinates; the band lies above the client area.
    CRect band = GetBandRect();
    CRect window;
    GetWindowRect(&window);
    // Goes from window to screen to client coordinates. The result is negative: a band at window y
    // 23 above a client area starting at 63 becomes y -40. RDW_FRAME is what makes the non-client
    // part repaint.
    band.OffsetRect(window.left, window.top);
    ScreenToClient(&band);
    RedrawWindow(&band, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASENOW);
}

void CCustomUISheet::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
    // The base class must run first, since it turns the proposed window rectangle into the client
    // rectangle that is then lowered.
    CPropertySheet::OnNcCalcSize(bCalcValidRects, lpncsp);
    // Both forms of the message start with the proposed client rectangle.
    lpncsp->rgrc[0].top += GetBandHeight();
}

void CCustomUISheet::OnNcPaint() {
    // The standard frame goes first and the band is drawn on top of it. GetWindowDC has its origin
    // at the window's corner, which matches GetBandRect.
    Default();
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    DrawBand(&dc);
    // Detach before the release, or the CDC destructor would try to delete a handle that belongs
    // to ReleaseDC.
    dc.Detach();
    ::ReleaseDC(m_hWnd, hdc);
}

LRESULT CCustomUISheet::OnNcHitTest(CPoint point) {
    CRect band = GetBandRect();
    CRect window;
    GetWindowRect(&window);
    // The point arrives in screen coordinates, so the band is moved there before the test.
    band.OffsetRect(window.left, window.top);
    if (band.PtInRect(point))
        return HTCLIENT;
    return CPropertySheet::OnNcHitTest(point);
}

void CCustomUISheet::OnFontChange() {
    g_wizardLook.BuildFonts();
    Default();
}

void CCustomUISheet::OnSettingChange(UINT, LPCTSTR) {
    g_wizardLook.BuildFonts();
    Default();
}

void CCustomUISheet::DrawBand(CDC* pDC) {
    const WizardLook& look = g_wizardLook;
    CRect band = GetBandRect();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(look.crWindowText);
    pDC->FillSolidRect(&band, look.crWindow);

    CRect text(band.left + 10, band.top + 9, band.right - 50, band.bottom);
    HGDIOBJ oldFont = ::SelectObject(pDC->m_hDC, look.hFontBold);
    int titleHeight = pDC->DrawText(m_strStepTitle, &text, DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(pDC->m_hDC, look.hFont);
    // DrawText returns the title's height, so the subtitle follows the font: a 13 pixel title puts
    // it 9 + 13 + 3 = 25 below the band's top.
    text.OffsetRect(0, titleHeight + 3);
    pDC->DrawText(m_strStepSubtitle, &text, DT_NOPREFIX | DT_WORD_ELLIPSIS);
    ::SelectObject(pDC->m_hDC, oldFont);

    // A dark row over a light one gives the etched edge on the band's last two pixel rows. The old
    // pen goes back before the local pens are destroyed.
    CPen shadow(PS_SOLID, 1, look.crBtnShadow);
    CPen highlight(PS_SOLID, 1, look.crBtnHighlight);
    CPen* oldPen = pDC->SelectObject(&shadow);
    pDC->MoveTo(band.left, band.bottom - 2);
    pDC->LineTo(band.right, band.bottom - 2);
    pDC->SelectObject(&highlight);
    pDC->MoveTo(band.left, band.bottom - 1);
    pDC->LineTo(band.right, band.bottom - 1);
    pDC->SelectObject(oldPen);
}
