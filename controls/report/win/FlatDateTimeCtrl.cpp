/*
 * Draws a date picker with a flat frame and button, and keeps the date in m_dateTime instead of
 * reading it back from the window. SetTime writes that member and passes the date to the control;
 * a change by the user comes back through OnDateTimeChange into the same SetTime. The press and
 * drop-down handlers set m_bLBtnDown and repaint at once, and OnPaint reads it to draw the button.
 */
#include "lmshell/FlatDateTimeCtrl.h"

namespace mfc {

BEGIN_MESSAGE_MAP(CFlatDateTimeCtrl, CDateTimeCtrl)
    ON_NOTIFY_REFLECT_EX(DTN_DATETIMECHANGE, &CFlatDateTimeCtrl::OnDateTimeChange)
    ON_NOTIFY_REFLECT_EX(DTN_DROPDOWN, &CFlatDateTimeCtrl::OnDropDown)
    ON_NOTIFY_REFLECT_EX(DTN_CLOSEUP, &CFlatDateTimeCtrl::OnCloseUp)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CFlatDateTimeCtrl::CFlatDateTimeCtrl()
    : m_clrBtnHilite(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrBtnShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_clrBtnFace(::GetSysColor(COLOR_BTNFACE))
{
}

// A date that is not valid is stored with the status null, which OnPaint takes as the sign to
// blank the date. Without a window the value is just kept.
BOOL CFlatDateTimeCtrl::SetTime(const COleDateTime& timeNew)
{
    m_dateTime = timeNew;
    if (m_dateTime.GetStatus() != COleDateTime::valid) {
        // A placeholder date that the control never shows.
        m_dateTime = COleDateTime(1975, 2, 9, 0, 0, 0);
        m_dateTime.SetStatus(COleDateTime::null);
    }
    if (m_hWnd) {
        // Writing to the control may report a change, which OnDateTimeChange would hand back to
        // SetTime; the flag cuts that circle.
        m_bSetting = true;
        CDateTimeCtrl::SetTime(m_dateTime);
        m_bSetting = false;
        Invalidate();
    }
    return TRUE;
}

BOOL CFlatDateTimeCtrl::GetTime(COleDateTime& timeDest) const
{
    timeDest = m_dateTime;
    return TRUE;
}

BOOL CFlatDateTimeCtrl::OnDateTimeChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bSetting)
        return FALSE;
    auto* pChange = reinterpret_cast<NMDATETIMECHANGE*>(pNMHDR);
    COleDateTime value;
    if (pChange->dwFlags == GDT_VALID)
        value = COleDateTime(pChange->st);
    else
        value.SetStatus(COleDateTime::invalid);
    // The value is stored before FALSE lets the notification go on to the parent, so a GetTime
    // there finds the new date.
    SetTime(value);
    return FALSE;
}

BOOL CFlatDateTimeCtrl::OnDropDown(NMHDR*, LRESULT* pResult)
{
    m_bLBtnDown = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HWND hCalendar = reinterpret_cast<HWND>(SendMessage(DTM_GETMONTHCAL));
    if (hCalendar) {
        const LONG style = ::GetWindowLongA(hCalendar, GWL_STYLE);
        ::SetWindowLongA(hCalendar, GWL_STYLE, style | MCS_NOTODAYCIRCLE | MCS_NOTODAY);
        // A null date leaves the calendar's own selection as it is.
        SYSTEMTIME st = {};
        if (m_dateTime.GetStatus() == COleDateTime::valid && m_dateTime.GetAsSystemTime(st))
            ::SendMessageA(hCalendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    }
    *pResult = 0;
    return FALSE;
}

BOOL CFlatDateTimeCtrl::OnCloseUp(NMHDR*, LRESULT* pResult)
{
    m_bLBtnDown = 0;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    *pResult = 0;
    return FALSE;
}

void CFlatDateTimeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bLBtnDown = 1;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CDateTimeCtrl::OnLButtonDown(nFlags, point);
}

void CFlatDateTimeCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bLBtnDown = 0;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CDateTimeCtrl::OnLButtonUp(nFlags, point);
}

void CFlatDateTimeCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height()))
        return;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    // The control paints itself into the bitmap.
    DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);

    // The button is as wide as a scroll thumb: with a client width of 100 and a thumb of 17 it
    // runs from 83 to 100.
    CRect rcButton(rc.right - ::GetSystemMetrics(SM_CXHTHUMB), rc.top, rc.right, rc.bottom);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (IsWindowEnabled() && m_bLBtnDown && rcButton.PtInRect(cursor))
        mem.Draw3dRect(&rcButton, m_clrBtnShadow, m_clrBtnShadow);
    else
        mem.Draw3dRect(&rcButton, m_clrBtnHilite, m_clrBtnShadow);
    CRect rcInner = rcButton;
    rcInner.DeflateRect(1, 1);
    mem.Draw3dRect(&rcInner, m_clrBtnFace, m_clrBtnFace);
    if (m_dateTime.GetStatus() != COleDateTime::valid) {
        CRect rcDate(rc.left, rc.top, rcButton.left, rc.bottom);
        mem.FillSolidRect(&rcDate, ::GetSysColor(COLOR_WINDOW));
    }
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is destroyed before mem at the end of the scope, so it must leave the DC first.
    mem.SelectObject(pOld);
}

void CFlatDateTimeCtrl::OnNcPaint()
{
    CWindowDC dc(this);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // A window DC counts from the window's corner: a window at x 100 with its client area at x 102
    // gives a client left of 2.
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    dc.ExcludeClipRect(&rcClient);
    dc.FillSolidRect(&rcWindow, m_clrBtnFace);
    CRect rcFrame = rcClient;
    rcFrame.InflateRect(1, 1);
    dc.Draw3dRect(&rcFrame, m_clrBtnShadow, m_clrBtnHilite);
    InvalidateRect(nullptr, FALSE);
}

void CFlatDateTimeCtrl::OnSysColorChange()
{
    CDateTimeCtrl::OnSysColorChange();
    // OnPaint and OnNcPaint draw with these copies; the window colour is read anew at each paint.
    m_clrBtnHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
}

}  // namespace mfc
