// The bitmap popup menu: its window, its item tool bar, keys, mouse,
// sub-menus and the recolouring of item images.
#include <lmshell/BmpMenu.h>

#include <algorithm>
#include <cstring>

#include "Geometry.h"

namespace mfc {

namespace {

constexpr UINT kPressed = WM_USER + 101;        // to a tool bar: act on the item pressed at lParam
constexpr UINT kForgetSubMenu = WM_USER + 102;  // to a menu: no sub-menu is open by click
constexpr UINT kOpenSubMenu = WM_USER + 103;    // to a menu: open the sub-menu of the item at wParam
// Marks a press that came from the keyboard. It travels through kPressed and kOpenSubMenu into
// m_nSubMenuFlags, where bit 1 already means "is a sub-menu", so the two values must not overlap.
constexpr UINT kKeyboard = 0x100;
constexpr DWORD kMenuStyle = 0xC6800000;
constexpr DWORD kMenuExStyle = 0x00010189;
constexpr DWORD kToolBarStyle = 0x0200005C;
constexpr DWORD kHoverMs = 10;  // a time of 0 would mean the system's default
constexpr char kMenuClass[] = "BitmapMenu";

// The last mouse move seen by any menu, in screen coordinates.
CPoint g_lastMove(-32768, -32768);

}  // namespace

// The CBmpMenu a window belongs to, or null.
static CBmpMenu* MenuOf(HWND hWnd) {
    // Only windows with a permanent MFC object count, so a foreign window gives null. The IsKindOf
    // test is what makes the downcast valid.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CBmpMenu)) ? static_cast<CBmpMenu*>(pWnd) : nullptr;
}

namespace {

CPoint PointFrom(LPARAM lParam) {
    // The casts to short keep the sign: a low word of 0xFFFF becomes -1, not 65535. Points left of
    // or above the client area need this.
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// Decides on the first single '&' that has a character after it and ignores later ones. In "Save
// && E&xit" the doubled pair is skipped and 'x' is compared, regardless of case. A null text or a
// lone '&' at the end gives no match.
bool HasMnemonic(const char* text, UINT ch) {
    if (!text)
        return false;
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1]) {
            if (p[1] == '&') {
                // Together with the loop's own step this passes both characters of "&&"; otherwise
                // the second '&' would be taken as the start of a mnemonic.
                ++p;
                continue;
            }
            char a[2] = {p[1], 0};
            char b[2] = {static_cast<char>(ch), 0};
            ::CharUpperBuffA(a, 1);
            ::CharUpperBuffA(b, 1);
            return a[0] == b[0];
        }
    }
    return false;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// GetSysColorBitmap

HBITMAP GetSysColorBitmap(HDC dc, HBITMAP source, BOOL monochrome, BOOL highlighted) {
    // Copies the bitmap pixel by pixel, exchanging four fixed colours for the current system
    // colours. The result is a new bitmap that the caller must delete; the source is left
    // unchanged. Null comes back for a null or unreadable source and when the copy can't be
    // created.
    BITMAP bm = {};
    if (!source || !::GetObjectA(source, sizeof bm, &bm))
        return nullptr;
    HBITMAP copy = monochrome ? ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr)
                              : ::CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (!copy)
        return nullptr;
    HDC from = ::CreateCompatibleDC(dc);
    HDC to = ::CreateCompatibleDC(dc);
    // GDI lets a bitmap be selected into only one device context at a time, so the source must not
    // be selected elsewhere during the call.
    HGDIOBJ oldFrom = ::SelectObject(from, source);
    HGDIOBJ oldTo = ::SelectObject(to, copy);
    const struct {
        COLORREF from;
        COLORREF to;
    } replace[] = {{RGB(0, 0, 0), ::GetSysColor(COLOR_BTNTEXT)},
                   {RGB(128, 128, 128), ::GetSysColor(COLOR_BTNSHADOW)},
                   {RGB(192, 192, 192), ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU)},
                   {RGB(255, 255, 255), ::GetSysColor(COLOR_BTNHIGHLIGHT)}};
    for (int y = 0; y < bm.bmHeight; ++y) {
        for (int x = 0; x < bm.bmWidth; ++x) {
            COLORREF c = ::GetPixel(from, x, y);
            // A monochrome copy skips the exchange: SetPixel reduces each source colour to the
            // nearer of the two the copy can hold, and the later blit supplies the real colours.
            if (!monochrome) {
                for (const auto& r : replace) {
                    if (c == r.from) {
                        c = r.to;
                        // Stops after one exchange. If the button text colour were RGB(192, 192,
                        // 192), a black pixel would otherwise be exchanged a second time, for the
                        // menu or highlight colour.
                        break;
                    }
                }
            }
            ::SetPixel(to, x, y, c);
        }
    }
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    return copy;
}

/////////////////////////////////////////////////////////////////////////////
// MenuToolBar

BEGIN_MESSAGE_MAP(MenuToolBar, CToolBar)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEHOVER()
    ON_MESSAGE(kPressed, &MenuToolBar::OnPressed)
    ON_MESSAGE(kForgetSubMenu, &MenuToolBar::OnForgetSubMenu)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &MenuToolBar::OnCustomDraw)
END_MESSAGE_MAP()

MenuToolBar::MenuToolBar()
    : m_nLastHotId(-1), m_nClickedSubMenu(-1), m_ptHover(0, 0), m_nHoverItem(-1), m_bHoverPending(FALSE) {}

MenuToolBar::~MenuToolBar() = default;

int MenuToolBar::OnCreate(LPCREATESTRUCT lpcs) {
    if (CToolBar::OnCreate(lpcs) == -1)
        return -1;
    // The bar stays hidden until TrackPopupMenu has filled, measured and placed it, and is then
    // shown by SetWindowPos.
    ModifyStyle(WS_VISIBLE, 0);
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    // The font has to be set before the buttons are added, because the tool bar measures their
    // captions with it. If this fails, m_menuFont has no handle and DrawMenuItem keeps the font
    // already selected.
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        m_menuFont.CreateFontIndirect(&metrics.lfMenuFont))
        SetFont(&m_menuFont, FALSE);
    return 0;
}

CBmpMenu* MenuToolBar::Menu() const {
    return MenuOf(::GetParent(m_hWnd));
}

// Hit test in client coordinates. PtInRect leaves out the right and bottom edges, so a point on a
// shared border belongs to one item. Separators are found too; -1 means no item.
int MenuToolBar::ItemAt(CPoint point) const {
    const int count = static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT rect = {};
        if (::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect)) &&
            ::PtInRect(&rect, point))
            return i;
    }
    return -1;
}

// Returns the record that FillToolBar attached to the button. The menu owns it and FreeItems
// deletes it, so the pointer must not be kept. Null for -1, for an index past the end and for a
// button whose record has been cleared.
const MENUITEMINFOA* MenuToolBar::ItemInfo(int index) const {
    TBBUTTON button = {};
    if (index < 0 || !::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index),
                                     reinterpret_cast<LPARAM>(&button)))
        return nullptr;
    return reinterpret_cast<const MENUITEMINFOA*>(button.dwData);
}

// Turns an index into a point one pixel inside the item, so that keys take the same path as the
// mouse: an item at (0, 20) is pressed at (1, 21).
void MenuToolBar::PressItem(int index, UINT keyboard) {
    RECT rect = {};
    if (::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)))
        Press(CPoint(rect.left + 1, rect.top + 1), keyboard);
}

// First half of a press, shared by mouse, hover and keys. Separators and greyed items are ignored,
// as is the item whose sub-menu was the last one pressed; otherwise hovering over it would close
// and reopen that sub-menu.
void MenuToolBar::Press(CPoint point, UINT keyboard) {
    const int index = ItemAt(point);
    const MENUITEMINFOA* info = ItemInfo(index);
    if (!info || (info->fType & MFT_SEPARATOR) || (info->fState & MFS_GRAYED))
        return;
    if (info->hSubMenu && index == m_nClickedSubMenu)
        return;
    if (CBmpMenu* menu = Menu())
        menu->DestroySubMenus();
    // Posted rather than sent: DestroySubMenus only asks the open sub-menu's modal loop to end,
    // and that loop can't return until this handler has. The message is then taken up by the loop
    // of this menu.
    PostMessage(kPressed, keyboard, MAKELPARAM(point.x, point.y));
    m_nClickedSubMenu = info->hSubMenu ? index : -1;
}

// The mouse key flags don't use the kKeyboard bit, so a real click arrives as a press without it.
void MenuToolBar::OnLButtonDown(UINT nFlags, CPoint point) { Press(point, nFlags & kKeyboard); }

// Second half of a press. The item is looked up again from the point, because the message may be
// handled some time after Press returned.
LRESULT MenuToolBar::OnPressed(WPARAM wParam, LPARAM lParam) {
    const CPoint point = PointFrom(lParam);
    const MENUITEMINFOA* info = ItemInfo(ItemAt(point));
    CBmpMenu* menu = Menu();
    if (!info || !menu)
        return 0;
    if (info->hSubMenu) {
        // Doesn't return until the sub-menu has closed, since OpenSubMenu runs that menu's modal
        // loop.
        menu->SendMessage(kOpenSubMenu, MAKEWPARAM(point.x, point.y), wParam & kKeyboard);
        return 0;
    }
    // The command is posted before the menus are told to close, so the owner handles it from a
    // message loop and not inside this handler.
    if (CWnd* owner = menu->GetOwnerWindow())
        owner->PostMessage(WM_COMMAND, info->wID, 0);
    menu->DestroyRootMenu();
    return 0;
}

LRESULT MenuToolBar::OnForgetSubMenu(WPARAM, LPARAM) {
    // From here on a press on the same item opens its sub-menu again; Press ignores it while its
    // index is remembered.
    m_nClickedSubMenu = -1;
    return 0;
}

void MenuToolBar::OnMouseMove(UINT nFlags, CPoint point) {
    const int index = ItemAt(point);
    const MENUITEMINFOA* info = ItemInfo(index);
    if (info && (info->fState & MFS_GRAYED))
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    // Windows also sends mouse moves when a window appears or changes under a resting pointer.
    // Comparing screen positions across all menus drops these, so a menu opening under the pointer
    // doesn't take the highlight from the keyboard.
    if (screen == g_lastMove)
        return;
    g_lastMove = screen;
    // A new hover starts only when the pointer reaches another item or leaves the items (-1).
    // m_bHoverPending stays set over further moves, so tracking is requested again each time until
    // the hover arrives; after that, moves within the same item start nothing.
    if (index != m_nHoverItem) {
        m_nHoverItem = index;
        m_ptHover = point;
        m_bHoverPending = TRUE;
    }
    // Lets the tool bar move its highlight. The base class is named because this class's
    // DefWindowProc would lead back here and stop at the g_lastMove test.
    CToolBar::DefWindowProc(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
    // After the tool bar's own tracking request, which would replace this one.
    if (m_bHoverPending) {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, kHoverMs};
        ::TrackMouseEvent(&track);
    }
}

// Works from the point where the pointer entered the item, not from the one in the message. An
// item with a sub-menu opens it as a click would; a command, a separator or empty space closes
// whatever sub-menu is open.
void MenuToolBar::OnMouseHover(UINT, CPoint) {
    m_bHoverPending = FALSE;
    const MENUITEMINFOA* info = ItemInfo(ItemAt(m_ptHover));
    if (info && info->hSubMenu) {
        Press(m_ptHover, 0);
    } else if (CBmpMenu* menu = Menu()) {
        menu->DestroySubMenus();
        m_nClickedSubMenu = -1;
    }
}

// Handles a typed character. One matching item is highlighted and pressed. With several, the
// highlight only moves to the next match and wraps round: for matches at 1 and 4, a highlight on 1
// moves to 4, and one on 4 or on nothing moves to 1. Without a match the owner decides.
void MenuToolBar::Mnemonic(UINT ch) {
    CBmpMenu* menu = Menu();
    if (!menu)
        return;
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    const int hot = static_cast<int>(SendMessage(TB_GETHOTITEM));
    int first = -1;
    int afterHot = -1;
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        const MENUITEMINFOA* info = ItemInfo(i);
        if (!info || (info->fType & MFT_SEPARATOR) || !HasMnemonic(info->dwTypeData, ch))
            continue;
        ++matches;
        if (first < 0)
            first = i;
        if (afterHot < 0 && i > hot)
            afterHot = i;
    }
    if (matches == 0) {
        CWnd* owner = menu->GetOwnerWindow();
        if (!owner)
            return;
        // Asks the owner as a standard menu would. The high word of the answer selects the action;
        // anything but closing or executing leaves the menu as it is.
        const LRESULT answer = owner->SendMessage(WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP),
                                                  reinterpret_cast<LPARAM>(menu->GetSafeHmenu()));
        if (HIWORD(answer) == MNC_CLOSE) {
            menu->DestroyRootMenu();
        } else if (HIWORD(answer) == MNC_EXECUTE) {
            // The low word is an item position.
            const int position = LOWORD(answer);
            if (position < count) {
                SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(position));
                PressItem(position, 0);
            }
        }
        return;
    }
    if (matches == 1) {
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(first));
        PressItem(first, 0);
        return;
    }
    SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(afterHot >= 0 ? afterHot : first));
}

// Takes the messages that the message map leaves over. The keys come from CBmpMenu::DefWindowProc,
// because the focus is on the menu window and not on this bar.
LRESULT MenuToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        OnMouseMove(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    }
    if (message == WM_CHAR) {
        Mnemonic(static_cast<UINT>(wParam));
        return 0;
    }
    if (message == WM_KEYDOWN) {
        CBmpMenu* menu = Menu();
        // With nothing highlighted this is -1, ItemInfo gives null, and Return and Right are
        // swallowed without effect.
        const int hot = static_cast<int>(SendMessage(TB_GETHOTITEM));
        const MENUITEMINFOA* info = ItemInfo(hot);
        switch (wParam) {
        case VK_RETURN:
            if (info)
                PressItem(hot, kKeyboard);
            return 0;
        case VK_RIGHT:
            if (info && info->hSubMenu)
                PressItem(hot, kKeyboard);
            return 0;
        case VK_ESCAPE:
            if (menu)
                menu->DestroyRootMenu();
            return 0;
        case VK_LEFT:
            // Left closes one level only and does nothing in a top-level menu. The parent ends
            // this menu's loop and then forgets the clicked item, so that the same sub-menu can be
            // opened again.
            if (menu && (menu->m_nSubMenuFlags & 1)) {
                if (auto* parent = MenuOf(::GetParent(menu->m_hWnd))) {
                    parent->DestroySubMenus();
                    parent->SendMessage(kForgetSubMenu);
                }
            }
            return 0;
        default:
            break;  // the tool bar moves the highlight
        }
    }
    return CToolBar::DefWindowProc(message, wParam, lParam);
}

void MenuToolBar::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Per-item notifications arrive only if they are asked for at this first stage.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    // This is the button's dwData, the same record ItemInfo returns. It is null once FreeItems has
    // cleared it, and the item is then left undrawn.
    const auto* info = reinterpret_cast<const MENUITEMINFOA*>(draw->nmcd.lItemlParam);
    if (info) {
        const bool hot = (draw->nmcd.uItemState & CDIS_HOT) != 0;
        DrawMenuItem(CDC::FromHandle(draw->nmcd.hdc), CRect(draw->nmcd.rc), *info, hot);
    }
    *pResult = CDRF_SKIPDEFAULT;
}

void MenuToolBar::DrawMenuItem(CDC* pDC, const CRect& item, const MENUITEMINFOA& info, bool hot) {
    const bool disabled = (info.fState & MFS_GRAYED) != 0;
    const COLORREF back = ::GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU);
    COLORREF text = ::GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (disabled)
        text = ::GetSysColor(COLOR_GRAYTEXT);
    CBmpMenu* menu = Menu();
    // Drawing is where a new highlight is noticed, so WM_MENUSELECT is sent from here.
    // m_nLastHotId keeps repaints of the same item from repeating it. As with a standard menu, the
    // low word is the position for a sub-menu and the command id otherwise.
    if (hot && static_cast<int>(info.wID) != m_nLastHotId && menu && menu->GetOwnerWindow()) {
        const int index = ItemAt(CPoint(item.left + 1, item.top + 1));
        const WPARAM wParam = info.hSubMenu ? MAKEWPARAM(index, MF_POPUP) : MAKEWPARAM(info.wID, info.fState);
        menu->GetOwnerWindow()->SendMessage(WM_MENUSELECT, wParam, reinterpret_cast<LPARAM>(menu->GetSafeHmenu()));
        m_nLastHotId = static_cast<int>(info.wID);
    }
    CRect fill(item);
    fill.left += 1;
    pDC->FillSolidRect(&fill, back);
    CFont* oldFont = m_menuFont.m_hObject ? pDC->SelectObject(&m_menuFont) : nullptr;

    // The image square: a checked item shows its checked bitmap or the
    // system check mark, an unchecked one its unchecked bitmap or nothing.
    const CRect square(item.left, item.top, item.left + item.Height(), item.bottom);
    const bool checked = (info.fState & MFS_CHECKED) != 0;
    HBITMAP own = checked ? info.hbmpChecked : info.hbmpUnchecked;
    // Whichever branch fills it, this bitmap is deleted below: it is either a recoloured copy or a
    // freshly loaded system bitmap. The item's own bitmap is never selected for drawing or deleted
    // here.
    HBITMAP image = nullptr;
    bool systemMark = false;
    if (own) {
        // Puts the menu colour back under a checked item's own bitmap even when the item is
        // highlighted. The flood fill below looks for that colour in this case.
        if (checked)
            pDC->FillSolidRect(&square, ::GetSysColor(COLOR_MENU));
        image = GetSysColorBitmap(pDC->m_hDC, own, disabled, hot);
    } else if (checked) {
        image = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECK));
        systemMark = true;
    }
    if (image) {
        BITMAP bm = {};
        ::GetObjectA(image, sizeof bm, &bm);
        // Images are centred and cropped, not scaled. In a square of 20, a bitmap 16 wide is drawn
        // 2 pixels in; one 24 wide loses 2 pixels on each side.
        const int w = std::min<int>(bm.bmWidth, square.Width());
        const int h = std::min<int>(bm.bmHeight, square.Height());
        CDC source;
        source.CreateCompatibleDC(pDC);
        HGDIOBJ old = ::SelectObject(source.m_hDC, image);
        // These colours matter for monochrome images only: in a blit to a colour surface, 0 bits
        // take the text colour and 1 bits the background colour.
        const COLORREF oldBk = pDC->SetBkColor(::GetSysColor(hot && !disabled ? COLOR_HIGHLIGHT : COLOR_MENU));
        const COLORREF oldText = pDC->SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        pDC->BitBlt(square.left + (square.Width() - w) / 2, square.top + (square.Height() - h) / 2, w, h, &source,
                    (bm.bmWidth - w) / 2, (bm.bmHeight - h) / 2, SRCCOPY);
        pDC->SetBkColor(oldBk);
        pDC->SetTextColor(oldText);
        ::SelectObject(source.m_hDC, old);
        ::DeleteObject(image);
    }
    if (checked) {
        CRect edge(square);
        pDC->DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
        // The fill replaces only this colour, so it must equal what lies around the image: the
        // highlight under a system check mark on a highlighted item, the menu colour otherwise.
        const COLORREF surface = (systemMark && hot) ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_MENU);
        CBrush brush;
        CBitmap pattern;
        if (hot) {
            brush.CreateSolidBrush(::GetSysColor(COLOR_MENU));
        } else {
            static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            pattern.CreateBitmap(8, 8, 1, 1, kRows);
            brush.CreatePatternBrush(&pattern);
        }
        CBrush* oldBrush = pDC->SelectObject(&brush);
        // A monochrome pattern brush has no colours of its own and takes them from the device
        // context, so both must be set before the fill.
        const COLORREF oldText = pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        const COLORREF oldBk = pDC->SetBkColor(::GetSysColor(COLOR_MENU));
        // Starts one pixel inside the sunken edge and spreads over connected pixels of the surface
        // colour, which leaves the image itself standing.
        pDC->ExtFloodFill(square.left + 1, square.top + 1, surface, FLOODFILLSURFACE);
        pDC->SetTextColor(oldText);
        pDC->SetBkColor(oldBk);
        pDC->SelectObject(oldBrush);
    }

    CRect label(item);
    label.left = square.right + 2;
    pDC->SetBkMode(TRANSPARENT);
    const char* caption = info.dwTypeData ? info.dwTypeData : "";
    // Disabled text gets an embossed look: a light copy one pixel down and to the right, with the
    // grey text over it. The light copy has to be drawn first.
    if (disabled && !hot) {
        CRect emboss(label);
        emboss.OffsetRect(1, 1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(caption, -1, &emboss, DT_SINGLELINE | DT_VCENTER);
    }
    pDC->SetTextColor(text);
    pDC->DrawText(caption, -1, &label, DT_SINGLELINE | DT_VCENTER);

    if (info.hSubMenu) {
        // The arrow is scaled from the check mark width. For 15, the box starts 11 pixels before
        // the right edge and shrinks by 4 on each side to 7 by 7; half is 3, so the corners are at
        // (0, 0), (3, 3) and (0, 6) within it. Using twice the half keeps the tip centred for odd
        // heights.
        const int w = ::GetSystemMetrics(SM_CXMENUCHECK);
        CRect box(item.right - w * 3 / 4, 0, item.right - w * 3 / 4 + w, w);
        box.OffsetRect(0, item.top + (item.Height() - w) / 2);
        CRect inner(box);
        inner.DeflateRect(w * 3 / 10, w * 3 / 10);
        const int half = inner.Height() / 2;
        const POINT triangle[3] = {{inner.left, inner.top},
                                   {inner.left + inner.Width() / 2, inner.top + half},
                                   {inner.left, inner.top + 2 * half}};
        CPen pen(PS_SOLID, 1, text);
        CBrush brush(text);
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->Polygon(triangle, 3);
        // Pen and brush must be out of the device context before their destructors delete them at
        // the end of this block.
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
    }
    if (oldFont)
        pDC->SelectObject(oldFont);
}

/////////////////////////////////////////////////////////////////////////////
// CBmpMenu

IMPLEMENT_DYNAMIC(CBmpMenu, CWnd)

BEGIN_MESSAGE_MAP(CBmpMenu, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CBmpMenu::CBmpMenu(int stripWidth, BOOL bitmapForSubMenus, HBITMAP strip, BOOL stretch)
    : m_pOwner(nullptr), m_pSubMenu(nullptr),
      m_hStrip(strip && ::GetObjectType(strip) == OBJ_BITMAP ? strip : nullptr),
      m_bBitmapForSubMenus(bitmapForSubMenus), m_bStretch(stretch), m_nStripWidth(stripWidth), m_nSubMenuFlags(0),
      m_pToolBar(nullptr) {}

CBmpMenu::~CBmpMenu() {
    // Done here because a virtual call from the base class destructor would no longer reach this
    // class's DestroyWindow, which notifies the owner and returns the focus.
    if (m_hWnd)
        DestroyWindow();
    FreeItems();
}

// Registers the window class at first use; later menus find it with GetClassInfoA. Returning FALSE
// makes the window creation, and with it TrackPopupMenu, fail.
BOOL CBmpMenu::PreCreateWindow(CREATESTRUCT& cs) {
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInst, kMenuClass, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kMenuClass;
        if (!AfxRegisterClass(&wc))
            return FALSE;
    }
    cs.lpszClass = kMenuClass;
    return TRUE;
}

// Shows the menu and blocks until it is closed. TRUE means it was shown, not that something was
// chosen; the choice reaches the owner as WM_COMMAND. For a sub-menu, the owner argument is the
// parent menu window, while m_pOwner, set beforehand by OpenSubMenu, is the window that gets the
// messages.
BOOL CBmpMenu::TrackPopupMenu(UINT, int x, int y, CWnd* owner, CRect* itemRect) {
    if (!owner || !::IsWindow(owner->GetSafeHwnd()) || !GetSafeHmenu())
        return FALSE;
    const bool subMenu = (m_nSubMenuFlags & 1) != 0;
    if (!subMenu)
        m_pOwner = owner;
    if (!m_pOwner || !::IsWindow(m_pOwner->m_hWnd))
        return FALSE;
    // Sent before FillToolBar reads the items, so that changes the owner makes in response show up
    // in this menu.
    m_pOwner->SendMessage(subMenu ? WM_INITMENUPOPUP : WM_INITMENU, reinterpret_cast<WPARAM>(GetSafeHmenu()), 0);

    if (!CreateEx(kMenuExStyle, kMenuClass, "", kMenuStyle, 0, 0, 0, 0, owner->m_hWnd, nullptr))
        return FALSE;
    if (subMenu) {
        // The parent needs this pointer to pass keys on and to close the sub-menu.
        if (CBmpMenu* parent = MenuOf(owner->m_hWnd))
            parent->m_pSubMenu = this;
    }
    m_pToolBar = new MenuToolBar;
    if (!m_pToolBar->CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_CUSTOMERASE | TBSTYLE_WRAPABLE,
                              kToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
        delete m_pToolBar;
        m_pToolBar = nullptr;
        DestroyWindow();
        return FALSE;
    }
    m_pToolBar->SetOwner(this);
    FillToolBar();

    // The size follows from the buttons.
    const int count = static_cast<int>(m_pToolBar->SendMessage(TB_BUTTONCOUNT));
    CRect first(0, 0, 0, 0);
    CRect last(0, 0, 0, 0);
    if (count > 0) {
        m_pToolBar->SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        m_pToolBar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
    }
    // The items form one column, so the height runs from the top of the first to the bottom of the
    // last. Three items of 100 by 20 with a strip of 18 give 124 by 66.
    const CSize size(first.Width() + 6 + m_nStripWidth, last.bottom - first.top + 6);
    Place(x, y, itemRect, size);
    m_pToolBar->SetWindowPos(nullptr, m_nStripWidth, 0, first.Width() + 6, size.cy,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    if (!subMenu)
        m_pOwner->SetForegroundWindow();
    ShowWindow(SW_SHOWNA);
    // The menu window takes the focus, not the bar; DefWindowProc hands the keys on.
    SetFocus();
    // Opened from the keyboard, the menu starts with its first item highlighted, so that the arrow
    // keys have a starting point.
    if (m_nSubMenuFlags & kKeyboard)
        m_pToolBar->SendMessage(TB_SETHOTITEM, 0);
    m_pOwner->SendMessage(WM_ENTERMENULOOP, reinterpret_cast<WPARAM>(GetSafeHmenu()),
                          reinterpret_cast<LPARAM>(m_hWnd));
    // Runs until DestroySubMenus or DestroyRootMenu calls EndModalLoop. They only end the loop;
    // the windows are taken down below, in the call that created them.
    RunModalLoop();

    // Must come first: the records can be reached only through the buttons, so the bar's window
    // has to exist still.
    FreeItems();
    if (m_pToolBar) {
        m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = nullptr;
    }
    DestroyWindow();
    return TRUE;
}

void CBmpMenu::FillToolBar() {
    m_pToolBar->EnableToolTips(TRUE);
    const int cxCheck = ::GetSystemMetrics(SM_CXMENUCHECK);
    const int cyCheck = ::GetSystemMetrics(SM_CYMENUCHECK);
    m_pToolBar->SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(cxCheck, cyCheck));
    const int count = ::GetMenuItemCount(GetSafeHmenu());
    for (int i = 0; i < count; ++i) {
        char text[260] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!::GetMenuItemInfoA(GetSafeHmenu(), static_cast<UINT>(i), TRUE, &info))
            continue;
        // Each button carries its own heap copy of the item data, which FreeItems releases.
        auto* copy = new MENUITEMINFOA(info);
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        const bool hasText = !separator && !(info.fType & (MFT_BITMAP | MFT_OWNERDRAW)) && text[0];
        // The record read from the menu points into the local text buffer, so the caption is
        // duplicated. Separators, bitmap and owner-drawn items and empty texts get null.
        copy->dwTypeData = hasText ? _strdup(text) : nullptr;
        TBBUTTON button = {};
        button.iBitmap = I_IMAGENONE;
        button.idCommand = static_cast<int>(info.wID);
        button.fsState = (info.fState & MFS_GRAYED) ? 0 : static_cast<BYTE>(TBSTATE_ENABLED | TBSTATE_WRAP);
        button.fsStyle = static_cast<BYTE>(separator ? TBSTYLE_SEP : TBSTYLE_BUTTON);
        button.dwData = reinterpret_cast<DWORD_PTR>(copy);
        button.iString = hasText ? reinterpret_cast<INT_PTR>(copy->dwTypeData) : -1;
        m_pToolBar->SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
    }
    const DWORD size = static_cast<DWORD>(m_pToolBar->SendMessage(TB_GETBUTTONSIZE));
    // Adds one check mark width to the measured button width. Passing it as both minimum and
    // maximum makes all buttons equally wide: 120 and 15 give 135.
    const int width = LOWORD(size) + cxCheck;
    m_pToolBar->SendMessage(TB_SETBUTTONWIDTH, 0, MAKELONG(width, width));
}

// Deletes the records that FillToolBar attached. It needs the bar's window and does nothing
// without it; a second call finds the pointers cleared and skips them.
void CBmpMenu::FreeItems() {
    if (!m_pToolBar || !m_pToolBar->m_hWnd)
        return;
    const int count = static_cast<int>(m_pToolBar->SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        if (!m_pToolBar->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
            continue;
        auto* info = reinterpret_cast<MENUITEMINFOA*>(button.dwData);
        if (!info)
            continue;
        // The pointer is removed from the button before the record goes, so a repaint in between
        // finds null and not freed memory. TBIF_BYINDEX is needed because the button is addressed
        // by position, not by command id.
        TBBUTTONINFOA clear = {sizeof clear, TBIF_LPARAM | TBIF_BYINDEX};
        m_pToolBar->SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&clear));
        // The text came from _strdup and the record from new, hence the two ways of release.
        free(info->dwTypeData);
        delete info;
    }
}

// Works in screen coordinates throughout. A sub-menu is placed by the row it belongs to, a
// top-level menu by the requested point.
void CBmpMenu::Place(int x, int y, const CRect* itemRect, CSize size) {
    CRect desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    const logic::Rect screen{desktop.left, desktop.top, desktop.right, desktop.bottom};
    CPoint at(x, y);
    if (itemRect) {
        const logic::Rect row{itemRect->left, itemRect->top, itemRect->right, itemRect->bottom};
        if (auto place = logic::PlaceSubMenu(row, size.cx, size.cy, screen)) {
            at = CPoint(place->x, place->y);
        } else {
            // Nowhere beside the row: as near to its right as the screen allows.
            at.x = std::max<int>(screen.left, std::min<int>(row.right, screen.right - size.cx));
            // The lower bound is applied last, so a menu larger than the screen keeps its top
            // visible: 1200 high on a screen of 1080, the inner minimum is at most -120 and the
            // result is 0.
            at.y = std::max<int>(screen.top, std::min<int>(row.top, screen.bottom - size.cy));
        }
    } else {
        const logic::Point place = logic::PlaceTopLevelMenu({x, y}, size.cx, size.cy, screen);
        at = CPoint(place.x, place.y);
    }
    SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Creates the sub-menu on the stack and runs it to its end, so this call lasts as long as the
// sub-menu is open.
void CBmpMenu::OpenSubMenu(CPoint toolBarPoint, UINT keyboard) {
    const int index = m_pToolBar->ItemAt(toolBarPoint);
    const MENUITEMINFOA* info = m_pToolBar->ItemInfo(index);
    if (!info || !info->hSubMenu)
        return;
    CRect row;
    m_pToolBar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    m_pToolBar->ClientToScreen(&row);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    row.left = client.left;  // over the strip
    CBmpMenu sub(m_bBitmapForSubMenus ? m_nStripWidth : 0, m_bBitmapForSubMenus, m_bBitmapForSubMenus ? m_hStrip : nullptr,
                 m_bStretch);
    // Commands and menu messages from any depth go to the same owner window.
    sub.m_pOwner = m_pOwner;
    sub.m_nSubMenuFlags = 1 | (keyboard & kKeyboard);
    // The handle is only borrowed from the parent's menu. Detach takes it out again before sub is
    // destroyed, so the parent's menu keeps it.
    sub.Attach(info->hSubMenu);
    sub.TrackPopupMenu(0, row.right, row.top, this, &row);
    sub.Detach();
    // sub ceases to exist on return, so a pointer left here would dangle the next time a key is
    // passed on or the menus are closed.
    if (m_pSubMenu == &sub)
        m_pSubMenu = nullptr;
    if (m_pToolBar)
        m_pToolBar->ForgetClickedSubMenu();
}

// Ends the loops of all menus below this one, innermost first. m_pSubMenu isn't cleared here: the
// object stays alive until its TrackPopupMenu has returned, and OpenSubMenu then resets the
// pointer.
void CBmpMenu::DestroySubMenus() {
    CBmpMenu* sub = m_pSubMenu;
    if (!sub)
        return;
    sub->DestroySubMenus();
    sub->EndModalLoop(0);
}

// Climbs from a sub-menu through the window parents to the top-level menu, then ends the loops
// from the deepest menu up. Called from a third level, it takes two steps up.
void CBmpMenu::DestroyRootMenu() {
    CBmpMenu* top = this;
    while (top->m_hWnd && (top->m_nSubMenuFlags & 1)) {
        auto* parent = MenuOf(::GetParent(top->m_hWnd));
        if (!parent)
            break;
        top = parent;
    }
    top->DestroySubMenus();
    top->EndModalLoop(0);
}

BOOL CBmpMenu::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // Read now, while the window still exists.
    HWND parent = ::GetParent(m_hWnd);
    if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
        m_pOwner->SendMessage(WM_EXITMENULOOP, 0, 0);
    // Gives the focus back to the parent menu, which needs it to receive the next keys.
    if ((m_nSubMenuFlags & 1) && parent && ::IsWindow(parent))
        ::SetFocus(parent);
    return CWnd::DestroyWindow();
}

// Keys go down the chain: each menu passes them to its open sub-menu, and the deepest one gives
// them to its own bar. So the keyboard acts on the innermost menu whichever menu window has the
// focus.
LRESULT CBmpMenu::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (m_pSubMenu && m_pSubMenu->m_hWnd)
            return m_pSubMenu->SendMessage(message, wParam, lParam);
        if (m_pToolBar && m_pToolBar->m_hWnd)
            return m_pToolBar->SendMessage(message, wParam, lParam);
        break;
    case WM_CHAR:
        if (m_pSubMenu && m_pSubMenu->m_hWnd)
            return m_pSubMenu->SendMessage(message, wParam, lParam);
        if (m_pToolBar && m_pToolBar->m_hWnd)
            return m_pToolBar->SendMessage(message, wParam, lParam);
        break;
    case WM_SYSKEYDOWN:
        DestroyRootMenu();
        break;
    case WM_ACTIVATE: {
        HWND other = reinterpret_cast<HWND>(lParam);
        // Activation moving between two menus leaves them open, as happens when a sub-menu
        // appears; moving to any other window closes them all.
        const bool otherIsMenu = other && MenuOf(other);
        if ((LOWORD(wParam) == WA_INACTIVE && !otherIsMenu) || !other)
            DestroyRootMenu();
        break;
    }
    case WM_COMMAND:
        if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
            m_pOwner->PostMessage(WM_COMMAND, wParam, lParam);
        return 0;
    case kOpenSubMenu:
        // The point arrives packed in wParam and the keyboard flag in lParam, the reverse of
        // kPressed.
        OpenSubMenu(PointFrom(static_cast<LPARAM>(wParam)), static_cast<UINT>(lParam));
        return 0;
    case kForgetSubMenu:
        if (m_pToolBar && m_pToolBar->m_hWnd)
            m_pToolBar->SendMessage(kForgetSubMenu);
        return 0;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Paints the background and the strip at the left; the bar beside it draws the items. Without a
// strip bitmap the background is all.
void CBmpMenu::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!m_hStrip)
        return;
    const CRect strip(0, 0, m_nStripWidth, client.Height());
    if (m_bStretch) {
        BITMAP bm = {};
        ::GetObjectA(m_hStrip, sizeof bm, &bm);
        CDC source;
        source.CreateCompatibleDC(&dc);
        HGDIOBJ old = ::SelectObject(source.m_hDC, m_hStrip);
        dc.StretchBlt(0, 0, strip.Width(), strip.Height(), &source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        ::SelectObject(source.m_hDC, old);
    } else {
        // Without stretching, the bitmap is repeated over the strip's area at its own size.
        // Deleting the brush doesn't delete the bitmap, which is needed for later paints.
        HBRUSH brush = ::CreatePatternBrush(m_hStrip);
        ::FillRect(dc.m_hDC, &strip, brush);
        ::DeleteObject(brush);
    }
}

}  // namespace mfc
