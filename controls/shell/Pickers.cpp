// The colour and smiley pickers.
#include <lmshell/Pickers.h>
#include <lmshell/SmileyCodes.h>

#include <afxdlgs.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "Geometry.h"
#include "resource.h"

namespace mfc {

namespace {

// The picker's colour table: 10 columns, row r holds entries 10r .. 10r + 9.
struct NamedColour {
    COLORREF colour;
    const char* name;
};
// The position in the table is the cell index: Blue is entry 13 and appears in row 1, column 3.
// The count 40 is repeated in Initialize, GetColor and GetColorName, so it has to change
// everywhere together.
const NamedColour kColours[40] = {
    {RGB(0, 0, 0), "Black"},          {RGB(165, 42, 0), "Brown"},          {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},    {RGB(0, 0, 94), "Dark Teal"},        {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},      {RGB(40, 40, 40), "Dark grey"},      {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},    {RGB(139, 139, 0), "Dark yellow"},   {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},      {RGB(0, 0, 255), "Blue"},            {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"}, {RGB(255, 0, 0), "Red"},            {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},       {RGB(60, 179, 113), "Sea green"},    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"}, {RGB(128, 0, 128), "Violet"},      {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},     {RGB(255, 215, 0), "Gold"},          {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"}, {RGB(64, 224, 208), "Turquoise"},    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},         {RGB(192, 192, 192), "Light grey"},  {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},      {RGB(255, 255, 224), "Light yellow"}, {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"}, {RGB(104, 131, 139), "Pale blue"}, {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"}};

// The high byte is set, which RGB() never produces, so this value cannot be mistaken for a colour
// of the table.
constexpr COLORREF kAutomatic = 0xFF000000;
constexpr int kOk = 1;
constexpr int kCancel = 0;

LPCTSTR PickerClass() {
    return AfxRegisterWndClass(CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                               reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
}

// Keeps a picker on the screen; one that would leave the bottom opens above
// its parent.
void FitOnScreen(CRect& rect, HWND parent) {
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    if (rect.right > cx)
        rect.OffsetRect(cx - rect.right, 0);
    // The left edge is checked after the right one, so a picker wider than the screen keeps its
    // left side visible.
    if (rect.left < 0)
        rect.OffsetRect(-rect.left, 0);
    if (rect.bottom > cy) {
        CRect parentRect(0, 0, 0, 0);
        if (parent)
            ::GetWindowRect(parent, &parentRect);
        // Counts on the picker having been opened at its parent's bottom edge. With a parent from
        // 700 to 725, a picker 100 high ends at 825; on a screen 768 high, moving it up by 25 +
        // 100 puts it at 600 to 700, just above the parent.
        rect.OffsetRect(0, -(parentRect.Height() + rect.Height()));
    }
}

// Where the left button came up: inside the window ends with OK.
bool ReleasedInside(HWND hWnd) {
    // The picker captures the mouse, so the button can come up anywhere on the screen.
    // GetMessagePos gives screen coordinates as signed halves, since monitors left of or above the
    // primary one have negative positions.
    const DWORD pos = ::GetMessagePos();
    const CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    CRect rect;
    ::GetWindowRect(hWnd, &rect);
    return rect.PtInRect(point) != FALSE;
}

// Moves a picker's highlight from current to index (an index above count
// becomes the custom cell) and repaints both cells; returns the new cell.
int MoveHighlight(CWnd* picker, int& current, int index, int count, const std::function<BOOL(int, LPRECT)>& cellRect) {
    if (index > count)
        index = logic::kCustomCell;
    const int previous = current;
    // The new cell must be stored before the repaint, because painting compares each cell with it,
    // and UpdateWindow paints at once. A cell without a rectangle, such as kNoCell at the start,
    // is skipped.
    current = index;
    CRect rect;
    for (int cell : {previous, index}) {
        if (cellRect(cell, &rect))
            picker->InvalidateRect(&rect, FALSE);
    }
    picker->UpdateWindow();
    return index;
}

enum class KeyAction { Other, Moved, Ok, Cancel };

// What a key does in a picker; for an arrow, next is the cell it reaches.
KeyAction PickerKey(UINT nChar, const logic::PickerGrid& grid, int current, int& next);

bool ArrowKey(UINT nChar, logic::PickerKey& key) {
    switch (nChar) {
    case VK_LEFT:
        key = logic::PickerKey::Left;
        return true;
    case VK_RIGHT:
        key = logic::PickerKey::Right;
        return true;
    case VK_UP:
        key = logic::PickerKey::Up;
        return true;
    case VK_DOWN:
        key = logic::PickerKey::Down;
        return true;
    default:
        return false;
    }
}

KeyAction PickerKey(UINT nChar, const logic::PickerGrid& grid, int current, int& next) {
    logic::PickerKey key;
    if (ArrowKey(nChar, key)) {
        next = logic::PickerKeyMove(grid, current, key);
        return KeyAction::Moved;
    }
    if (nChar == VK_RETURN || nChar == VK_SPACE)
        return KeyAction::Ok;
    if (nChar == VK_ESCAPE)
        return KeyAction::Cancel;
    return KeyAction::Other;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CColorPopup

BEGIN_MESSAGE_MAP(CColorPopup, CWnd)
    ON_WM_NCDESTROY()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CColorPopup::CColorPopup() { Initialize(); }

// The order matters: Initialize resets m_pCustomUI and the colours, so they are set after it, and
// Create already needs the UI data for the font it measures the texts with.
CColorPopup::CColorPopup(CPoint point, COLORREF initial, CWnd* pParentWnd, CUSTOM_UI_DATA* pCustomUI,
                         COLORREF defaultColour, const char* defaultText, const char* customText) {
    Initialize();
    m_pCustomUI = pCustomUI;
    m_crInitialColour = m_crColour = initial;
    m_hParent = pParentWnd->GetSafeHwnd();
    m_crDefaultColour = defaultColour;
    Create(point, initial, pParentWnd, defaultText, customText);
}

CColorPopup::~CColorPopup() = default;

void CColorPopup::Initialize() {
    m_pCustomUI = nullptr;
    m_nNumColours = 40;
    // Zero columns mean that the picker is not laid out yet. GetRow, GetColumn and GetCellRect
    // check for this, so they never divide by zero before SetWindowSize sets 10.
    m_nNumColumns = 0;
    m_nNumRows = 0;
    m_nBoxSize = 18;
    m_nMargin = ::GetSystemMetrics(SM_CXEDGE);
    m_nCurrentSel = logic::kNoCell;
    m_nChosenColourSel = logic::kNoCell;
    m_hParent = nullptr;
    m_crInitialColour = m_crColour = m_crDefaultColour = 0;
    // Keeps at least 5 pixels of colour inside a cell. With a margin of 2, 18 - 4 - 2 leaves 12
    // and the box stays 18; with a margin of 6 only 4 would be left, so the box becomes 19.
    if (m_nBoxSize - 2 * m_nMargin - 2 < 5)
        m_nBoxSize = 7 + 2 * m_nMargin;
    PALETTEENTRY entries[40] = {};
    for (int i = 0; i < 40; ++i)
        entries[i] = {GetRValue(kColours[i].colour), GetGValue(kColours[i].colour), GetBValue(kColours[i].colour), 0};
    // LOGPALETTE declares a single entry, so the block is sized as the header up to palPalEntry
    // plus all 40 entries.
    std::vector<BYTE> block(offsetof(LOGPALETTE, palPalEntry) + sizeof entries);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 40;
    memcpy(block.data() + offsetof(LOGPALETTE, palPalEntry), entries, sizeof entries);
    m_Palette.DeleteObject();
    m_Palette.CreatePalette(palette);
}

// Opens at a provisional 100 by 100. The parent handle, font and texts must be in place before
// SetWindowSize, which measures and positions with them, and CreateToolTips must follow it, as it
// needs the final cell rectangles.
BOOL CColorPopup::Create(CPoint point, COLORREF initial, CWnd* pParentWnd, const char* defaultText,
                         const char* customText) {
    if (!CWnd::CreateEx(0, PickerClass(), "", WS_VISIBLE | WS_POPUP, point.x, point.y, 100, 100,
                        pParentWnd->GetSafeHwnd(), nullptr))
        return FALSE;
    m_hParent = pParentWnd->GetSafeHwnd();
    if (m_pCustomUI && m_pCustomUI->hFont)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pCustomUI->hFont), FALSE);
    m_strDefaultText = defaultText ? defaultText : "";
    m_strCustomText = customText ? customText : "";
    SetWindowSize();
    CreateToolTips();
    FindCellFromColor(initial);
    // With the capture the picker also sees the button come up outside its window, which
    // OnLButtonUp treats as a cancel.
    SetCapture();
    return TRUE;
}

// An index out of range gives 0, which is also the value of black, so callers have to check the
// index themselves.
COLORREF CColorPopup::GetColor(int index) { return index >= 0 && index < 40 ? kColours[index].colour : 0; }
const char* CColorPopup::GetColorName(int index) { return index >= 0 && index < 40 ? kColours[index].name : ""; }

// Turns a grid position into a cell index, row 2 and column 3 into 23. The two text cells lie
// outside the grid: GetRow and GetColumn return the cell number itself for them, and it is
// accepted back here in either argument.
int CColorPopup::GetIndex(int row, int col) const {
    if ((row == logic::kCustomCell || col == logic::kCustomCell) && !m_strCustomText.IsEmpty())
        return logic::kCustomCell;
    if ((row == logic::kDefaultCell || col == logic::kDefaultCell) && !m_strDefaultText.IsEmpty())
        return logic::kDefaultCell;
    if (row < 0 || col < 0 || row >= m_nNumRows || col >= m_nNumColumns)
        return logic::kNoCell;
    const int index = row * m_nNumColumns + col;
    return index < m_nNumColours ? index : logic::kNoCell;
}

int CColorPopup::GetRow(int index) const {
    if ((index == logic::kCustomCell && !m_strCustomText.IsEmpty()) ||
        (index == logic::kDefaultCell && !m_strDefaultText.IsEmpty()))
        return index;
    return index >= 0 && index < m_nNumColours && m_nNumColumns ? index / m_nNumColumns : logic::kNoCell;
}

int CColorPopup::GetColumn(int index) const {
    if ((index == logic::kCustomCell && !m_strCustomText.IsEmpty()) ||
        (index == logic::kDefaultCell && !m_strDefaultText.IsEmpty()))
        return index;
    return index >= 0 && index < m_nNumColours && m_nNumColumns ? index % m_nNumColumns : logic::kNoCell;
}

// Gives client coordinates, and leaves rect alone when it returns FALSE. With a box of 18 and a
// margin of 2, cell 23 has left 3 * 18 + 2 = 56 and top 2 * 18 + 2 = 38; a default text cell 25
// high pushes the top down by 27, to 65.
BOOL CColorPopup::GetCellRect(int index, LPRECT rect) {
    if (index == logic::kCustomCell && !m_strCustomText.IsEmpty()) {
        *rect = m_CustomTextRect;
        return TRUE;
    }
    if (index == logic::kDefaultCell && !m_strDefaultText.IsEmpty()) {
        *rect = m_DefaultTextRect;
        return TRUE;
    }
    if (index < 0 || index >= m_nNumColours || !m_nNumColumns)
        return FALSE;
    rect->left = GetColumn(index) * m_nBoxSize + m_nMargin;
    rect->top = GetRow(index) * m_nBoxSize + m_nMargin;
    if (!m_strDefaultText.IsEmpty())
        rect->top += m_nMargin + m_DefaultTextRect.Height();
    rect->right = rect->left + m_nBoxSize;
    rect->bottom = rect->top + m_nBoxSize;
    return TRUE;
}

// Lays the picker out from top to bottom: default text, colour grid, custom text, where a text
// cell takes space only if its text is not empty. It has to run again if the texts or the font
// change, since the cell rectangles are fixed here.
void CColorPopup::SetWindowSize() {
    CSize text(0, 0);
    if (!m_strDefaultText.IsEmpty() || !m_strCustomText.IsEmpty()) {
        CClientDC dc(this);
        CFont* old = nullptr;
        if (m_pCustomUI && m_pCustomUI->hFont)
            old = dc.SelectObject(CFont::FromHandle(m_pCustomUI->hFont));
        for (const CString* s : {&m_strDefaultText, &m_strCustomText}) {
            if (s->IsEmpty())
                continue;
            const CSize size = dc.GetTextExtent(*s);
            // Both text cells get the size of the larger text, so a window widened for one also
            // fits the other.
            text.cx = std::max(text.cx, size.cx);
            text.cy = std::max(text.cy, size.cy);
        }
        if (old)
            dc.SelectObject(old);
        text.cx += 2 * m_nMargin;
        text.cy += 4 * m_nMargin + 2;
    }
    m_nNumColumns = 10;
    m_nNumRows = (m_nNumColours + 9) / 10;
    CRect current;
    GetWindowRect(&current);
    m_WindowRect = CRect(current.TopLeft(), CSize(10 * m_nBoxSize + 2 * m_nMargin, m_nNumRows * m_nBoxSize + 2 * m_nMargin));
    if (!m_strDefaultText.IsEmpty()) {
        if (text.cx > m_WindowRect.Width())
            m_WindowRect.right = m_WindowRect.left + text.cx;
        text.cx = m_WindowRect.Width() - 2 * m_nMargin;
        // With a margin of 2 and a text 13 high, text.cy is 23. The grid alone needs 4 * 18 + 4 =
        // 76; the default cell spans 2 to 27 and raises the height to 105; the custom cell then
        // spans 105 to 130, for a final height of 134.
        m_DefaultTextRect = CRect(m_nMargin, m_nMargin, m_nMargin + text.cx, 2 * m_nMargin + text.cy);
        m_WindowRect.bottom += m_DefaultTextRect.Height() + 2 * m_nMargin;
    }
    if (!m_strCustomText.IsEmpty()) {
        if (text.cx > m_WindowRect.Width())
            m_WindowRect.right = m_WindowRect.left + text.cx;
        text.cx = m_WindowRect.Width() - 2 * m_nMargin;
        const int height = m_WindowRect.Height();
        m_CustomTextRect = CRect(m_nMargin, height, m_WindowRect.Width() - m_nMargin, height + m_nMargin + text.cy);
        m_WindowRect.bottom += m_CustomTextRect.Height() + 2 * m_nMargin;
    }
    FitOnScreen(m_WindowRect, m_hParent);
    MoveWindow(&m_WindowRect, TRUE);
}

void CColorPopup::CreateToolTips() {
    if (!m_ToolTip.Create(this))
        return;
    for (int i = 0; i < m_nNumColours; ++i) {
        CRect rect;
        if (GetCellRect(i, &rect))
            m_ToolTip.AddTool(this, GetColorName(i), &rect, 1);
    }
}

// Marks the cell of the starting colour, which is kept apart from the moving highlight in
// m_nCurrentSel. The first match wins; a colour that is not in the table goes to the custom cell,
// or to no cell if there is none.
void CColorPopup::FindCellFromColor(COLORREF colour) {
    if (colour == kAutomatic && !m_strDefaultText.IsEmpty()) {
        m_nChosenColourSel = logic::kDefaultCell;
        return;
    }
    for (int i = 0; i < m_nNumColours; ++i) {
        if (GetColor(i) == colour) {
            m_nChosenColourSel = i;
            return;
        }
    }
    m_nChosenColourSel = m_strCustomText.IsEmpty() ? logic::kNoCell : logic::kCustomCell;
}

void CColorPopup::SetDefaultColor(COLORREF colour) {
    m_crDefaultColour = colour;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

BOOL CColorPopup::PreTranslateMessage(MSG* pMsg) {
    // The tooltip control sees the picker's mouse messages only through this relay.
    if (m_ToolTip.m_hWnd)
        m_ToolTip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

void CColorPopup::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // dc is declared after paint and so destroyed before it, while the paint DC it was built on
    // still exists.
    CMemDC dc(&paint, &client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    if (!m_strDefaultText.IsEmpty())
        DrawCell(&dc, logic::kDefaultCell);
    for (int i = 0; i < m_nNumColours; ++i)
        DrawCell(&dc, i);
    if (!m_strCustomText.IsEmpty())
        DrawCell(&dc, logic::kCustomCell);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CColorPopup::DrawCell(CDC* pDC, int index) {
    if (index == logic::kDefaultCell || index == logic::kCustomCell) {
        DrawTextCell(pDC, index);
        return;
    }
    CRect rect;
    if (!GetCellRect(index, &rect))
        return;
    // The highlight wins over the mark of the starting colour, so a cell that is both is only
    // drawn raised.
    const bool highlighted = index == m_nCurrentSel;
    const bool initial = index == m_nChosenColourSel;
    pDC->FillSolidRect(&rect, ::GetSysColor(initial && !highlighted ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    if (highlighted)
        pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    else if (initial)
        pDC->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    CPalette* oldPalette = nullptr;
    // On a palette device the picker's palette has to be selected and realised before PALETTERGB
    // can find its entries.
    if (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) {
        oldPalette = pDC->SelectPalette(&m_Palette, FALSE);
        pDC->RealizePalette();
    }
    rect.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    const COLORREF colour = GetColor(index);
    CBrush brush(PALETTERGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->Rectangle(&rect);
    // The brush and the pen are locals, so they must leave the DC before their destructors delete
    // them.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}

void CColorPopup::DrawTextCell(CDC* pDC, int index) {
    const bool isDefault = index == logic::kDefaultCell;
    const bool highlighted = index == m_nCurrentSel;
    const bool initial = index == m_nChosenColourSel;
    CRect button;
    if (isDefault) {
        pDC->FillSolidRect(&m_DefaultTextRect, ::GetSysColor(COLOR_BTNFACE));
        button = m_DefaultTextRect;
    } else {
        button = m_CustomTextRect;
        // Leaves two margins at the top for the separator, whose shadow line above a highlight
        // line looks etched.
        button.top += 2 * m_nMargin;
        pDC->FillSolidRect(&button, ::GetSysColor(COLOR_BTNFACE));
        const int x = m_CustomTextRect.left + 2 * m_nMargin;
        const int width = m_CustomTextRect.Width() - 4 * m_nMargin;
        pDC->FillSolidRect(x, m_CustomTextRect.top, width, 1, ::GetSysColor(COLOR_BTNSHADOW));
        pDC->FillSolidRect(x, m_CustomTextRect.top + 1, width, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    button.DeflateRect(1, 1);
    pDC->FillSolidRect(&button, ::GetSysColor(initial && !highlighted ? COLOR_3DLIGHT : COLOR_BTNFACE));
    if (isDefault) {
        CRect outline(button);
        outline.DeflateRect(2 * m_nMargin, 2 * m_nMargin);
        CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
        pDC->Rectangle(&outline);
        CRect sample(CPoint(outline.left, outline.top), CSize(m_nBoxSize, m_nBoxSize));
        // Centres the colour sample vertically and uses the same offset from the left. With an
        // outline 15 high and a box of 18 both offsets are (15 - 18 + 1) / 2 = -1; after the
        // deflation by 3 the 12 by 12 sample starts 2 pixels inside the outline's top left corner.
        sample.OffsetRect(0, (outline.Height() - m_nBoxSize + 1) / 2);
        sample.OffsetRect((outline.Height() - m_nBoxSize + 1) / 2, 0);
        sample.DeflateRect(m_nMargin + 1, m_nMargin + 1);
        CBrush fill(m_crDefaultColour);
        pDC->SelectObject(&fill);
        pDC->Rectangle(&sample);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    if (highlighted)
        pDC->DrawEdge(&button, BDR_RAISEDINNER, BF_RECT);
    else if (initial)
        pDC->DrawEdge(&button, BDR_SUNKENOUTER, BF_RECT);
    CFont* oldFont = nullptr;
    if (m_pCustomUI && m_pCustomUI->hFont)
        oldFont = pDC->SelectObject(CFont::FromHandle(m_pCustomUI->hFont));
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(isDefault ? m_strDefaultText : m_strCustomText, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont)
        pDC->SelectObject(oldFont);
}

// Tells the parent about each move, so it can follow the highlight. The custom cell has no colour
// yet: the parent then gets the initial colour, and m_crColour is left as it was.
void CColorPopup::ChangeSelection(int index) {
    index = MoveHighlight(this, m_nCurrentSel, index, m_nNumColours,
                          [this](int cell, LPRECT rect) { return GetCellRect(cell, rect); });
    COLORREF colour = m_crInitialColour;
    if (index == logic::kDefaultCell) {
        colour = kAutomatic;
        m_crColour = colour;
    } else if (index >= 0 && index < m_nNumColours) {
        colour = GetColor(index);
        m_crColour = colour;
    }
    ::SendMessageA(m_hParent, WM_COLOR_SELCHANGE, colour, 0);
}

// Closes the picker, which deletes the object, so callers must not touch it afterwards. On the
// custom cell the colour dialog decides, and cancelling it cancels the whole selection. A cancel
// restores the initial colour first, so the parent receives that one with the message.
void CColorPopup::EndSelection(int nMessage) {
    ::ReleaseCapture();
    bool ok = nMessage == kOk;
    if (ok && m_nCurrentSel == logic::kCustomCell) {
        CColorDialog dialog(m_crInitialColour, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dialog.DoModal() == IDOK)
            m_crColour = dialog.GetColor();
        else
            ok = false;
    }
    if (!ok)
        m_crColour = m_crInitialColour;
    // The parent's handler may destroy the picker, and this object with it, while the message is
    // being sent; after that call only the local handle is used.
    HWND self = m_hWnd;
    ::SendMessageA(m_hParent, ok ? WM_COLOR_SELENDOK : WM_COLOR_SELENDCANCEL, m_crColour, 0);
    if (::IsWindow(self))
        ::DestroyWindow(self);
}

void CColorPopup::OnMouseMove(UINT nFlags, CPoint point) {
    // Takes off the margin so that a division by the box size gives the cell. Without a default
    // text, 60, 40 becomes 58, 38, which is column 3, row 2 with a box of 18.
    point.Offset(-m_nMargin, -m_nMargin);
    int index = logic::kNoCell;
    if (!m_strCustomText.IsEmpty() && m_CustomTextRect.PtInRect(point)) {
        index = logic::kCustomCell;
    } else if (!m_strDefaultText.IsEmpty() && m_DefaultTextRect.PtInRect(point)) {
        index = logic::kDefaultCell;
    } else {
        if (!m_strDefaultText.IsEmpty())
            point.y -= m_DefaultTextRect.Height();
        // Negative positions have to be kept out, because division rounds toward zero: -1 / 18 is
        // 0 and would hit the first row or column.
        if (point.x >= 0 && point.y >= 0)
            index = GetIndex(point.y / m_nBoxSize, point.x / m_nBoxSize);
    }
    // kNoCell is ignored, so the last cell stays highlighted when the pointer leaves the cells,
    // and moves within one cell send no message.
    if (index != logic::kNoCell && index != m_nCurrentSel)
        ChangeSelection(index);
    CWnd::OnMouseMove(nFlags, point);
}

void CColorPopup::OnLButtonUp(UINT, CPoint) { EndSelection(ReleasedInside(m_hWnd) ? kOk : kCancel); }

void CColorPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const logic::PickerGrid grid{m_nNumColours, m_nNumColumns, !m_strDefaultText.IsEmpty(),
                                 !m_strCustomText.IsEmpty()};
    int next = logic::kNoCell;
    switch (PickerKey(nChar, grid, m_nCurrentSel, next)) {
    case KeyAction::Moved:
        ChangeSelection(next);
        break;
    case KeyAction::Ok:
        EndSelection(kOk);
        // EndSelection has deleted the object, so the base handler must not run.
        return;
    case KeyAction::Cancel:
        m_crColour = m_crInitialColour;
        EndSelection(kCancel);
        return;
    case KeyAction::Other:
        break;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Losing the focus gives up the capture but leaves the picker open; switching to another
// application cancels it in OnActivateApp.
void CColorPopup::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    ::ReleaseCapture();
}

void CColorPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
    CWnd::OnActivateApp(bActive, dwThreadID);
    // Comes after the base call because EndSelection deletes this object.
    if (!bActive)
        EndSelection(kCancel);
}

void CColorPopup::OnNcDestroy() { CWnd::OnNcDestroy(); }
// The picker must be allocated with new, and nobody else may delete it once its window exists.
void CColorPopup::PostNcDestroy() { delete this; }

/////////////////////////////////////////////////////////////////////////////
// CSmileyPopup

BEGIN_MESSAGE_MAP(CSmileyPopup, CWnd)
    ON_WM_NCDESTROY()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSmileyPopup::CSmileyPopup() { Initialize(); }

CSmileyPopup::CSmileyPopup(CPoint point, CWnd* pParentWnd, const char* defaultText, const char* customText) {
    Initialize();
    Create(point, pParentWnd, defaultText, customText);
}

CSmileyPopup::~CSmileyPopup() = default;

// The grid is fixed at 6 by 5, room for 30 cells, so a kSmileyCount above 30 needs more rows or
// columns as well.
void CSmileyPopup::Initialize() {
    m_hParent = nullptr;
    m_nNumColumns = 6;
    m_nNumRows = 5;
    m_nBoxSize = 25;
    m_nNumSmileys = kSmileyCount;
    m_nMargin = ::GetSystemMetrics(SM_CXEDGE);
    m_nCurrentSel = logic::kNoCell;
    m_ImageList.DeleteImageList();
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_SMILEYS), RT_BITMAP);
    HBITMAP strip = ::LoadBitmapA(module, MAKEINTRESOURCEA(IDB_SMILEYS));
    // The strip is cut into images 18 pixels wide, and its black pixels become transparent. The
    // image list copies it, so the bitmap can be freed at once.
    if (strip && m_ImageList.Create(18, 18, ILC_COLOR8 | ILC_MASK, kSmileyCount, 1))
        ::ImageList_AddMasked(m_ImageList.GetSafeHandle(), strip, RGB(0, 0, 0));
    if (strip)
        ::DeleteObject(strip);
}

// The two texts are ignored, as this picker has no text cells and takes its size from the grid
// alone.
BOOL CSmileyPopup::Create(CPoint point, CWnd* pParentWnd, const char*, const char*) {
    if (!CWnd::CreateEx(0, PickerClass(), "", WS_VISIBLE | WS_POPUP, point.x, point.y, 100, 100,
                        pParentWnd->GetSafeHwnd(), nullptr))
        return FALSE;
    m_hParent = pParentWnd->GetSafeHwnd();
    SetCapture();
    SetWindowSize();
    return TRUE;
}

// With a margin of 2 the window is 6 * 25 + 4 = 154 wide and 5 * 25 + 4 = 129 high.
void CSmileyPopup::SetWindowSize() {
    CRect current;
    GetWindowRect(&current);
    m_WindowRect = CRect(current.TopLeft(), CSize(m_nNumColumns * m_nBoxSize + 2 * m_nMargin,
                                                  m_nNumRows * m_nBoxSize + 2 * m_nMargin));
    FitOnScreen(m_WindowRect, m_hParent);
    MoveWindow(&m_WindowRect, TRUE);
}

int CSmileyPopup::GetIndex(int row, int col) const {
    if (row < 0 || col < 0 || row >= m_nNumRows || col >= m_nNumColumns)
        return logic::kNoCell;
    // Row 4, column 5 is index 29, which counts only if there are 30 smileys; the check covers a
    // last row that is not filled to its end.
    const int index = row * m_nNumColumns + col;
    return index < m_nNumSmileys ? index : logic::kNoCell;
}

int CSmileyPopup::GetRow(int index) const {
    return index >= 0 && index < m_nNumSmileys ? index / m_nNumColumns : logic::kNoCell;
}

int CSmileyPopup::GetColumn(int index) const {
    return index >= 0 && index < m_nNumSmileys ? index % m_nNumColumns : logic::kNoCell;
}

BOOL CSmileyPopup::GetCellRect(int index, LPRECT rect) {
    if (index < 0 || index >= m_nNumSmileys)
        return FALSE;
    rect->left = GetColumn(index) * m_nBoxSize + m_nMargin;
    rect->top = GetRow(index) * m_nBoxSize + m_nMargin;
    rect->right = rect->left + m_nBoxSize;
    rect->bottom = rect->top + m_nBoxSize;
    return TRUE;
}

// Draws one smiley on the given background into a new 18 by 18 bitmap, which the caller owns and
// must delete. The result is null for an index out of range, a missing image list or a failed GDI
// call.
HBITMAP CSmileyPopup::GetImage(int index, COLORREF& background) {
    if (index < 0 || index >= kSmileyCount || !m_ImageList.GetSafeHandle())
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 18, 18);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (bitmap)
            ::DeleteObject(bitmap);
        if (dc)
            ::DeleteDC(dc);
        return nullptr;
    }
    // The old bitmap is put back before the DC is deleted, so the new one is no longer selected
    // anywhere when the caller gets it.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all = {0, 0, 18, 18};
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::ImageList_Draw(m_ImageList.GetSafeHandle(), index, dc, 0, 0, ILD_NORMAL);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return bitmap;
}

void CSmileyPopup::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < m_nNumSmileys; ++i)
        DrawCell(&dc, i);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CSmileyPopup::DrawCell(CDC* pDC, int index) {
    CRect rect;
    if (!GetCellRect(index, &rect))
        return;
    // The fill removes an earlier highlight edge and shows through the smiley's transparent parts.
    // With a margin of 2 the 18 pixel image starts 3 pixels into the 25 pixel cell.
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    if (index == m_nCurrentSel)
        pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    ::ImageList_Draw(m_ImageList.GetSafeHandle(), index, pDC->m_hDC, rect.left + m_nMargin + 1,
                     rect.top + m_nMargin + 1, ILD_NORMAL);
}

void CSmileyPopup::ChangeSelection(int index) {
    index = MoveHighlight(this, m_nCurrentSel, index, m_nNumSmileys,
                          [this](int cell, LPRECT rect) { return GetCellRect(cell, rect); });
    ::SendMessageA(m_hParent, WM_SMILEY_SELCHANGE, static_cast<WPARAM>(index), 0);
}

// For OK and cancel alike the parent gets the highlighted index in wParam and a new bitmap of that
// smiley in lParam, or null if there is none. Nothing here deletes the bitmap, so it passes to the
// parent. As in the colour picker, only the local handle is used after the message.
void CSmileyPopup::EndSelection(int nMessage) {
    ::ReleaseCapture();
    COLORREF black = RGB(0, 0, 0);
    const int index = m_nCurrentSel;
    HBITMAP image = index >= 0 ? GetImage(index, black) : nullptr;
    HWND self = m_hWnd;
    ::SendMessageA(m_hParent, nMessage == kOk ? WM_SMILEY_SELENDOK : WM_SMILEY_SELENDCANCEL,
                   static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(image));
    if (::IsWindow(self))
        ::DestroyWindow(self);
}

void CSmileyPopup::OnMouseMove(UINT nFlags, CPoint point) {
    point.Offset(-m_nMargin, -m_nMargin);
    // As in the colour picker, a slightly negative position would otherwise round to row or column
    // 0.
    if (point.x >= 0 && point.y >= 0) {
        const int index = GetIndex(point.y / m_nBoxSize, point.x / m_nBoxSize);
        if (index != logic::kNoCell && index != m_nCurrentSel)
            ChangeSelection(index);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CSmileyPopup::OnLButtonUp(UINT, CPoint) { EndSelection(ReleasedInside(m_hWnd) ? kOk : kCancel); }

void CSmileyPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const logic::PickerGrid grid{m_nNumSmileys, m_nNumColumns, false, false};
    int next = logic::kNoCell;
    switch (PickerKey(nChar, grid, m_nCurrentSel, next)) {
    case KeyAction::Moved:
        ChangeSelection(next);
        break;
    case KeyAction::Ok:
        EndSelection(kOk);
        return;
    case KeyAction::Cancel:
        EndSelection(kCancel);
        return;
    case KeyAction::Other:
        break;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSmileyPopup::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    ::ReleaseCapture();
}

void CSmileyPopup::OnNcDestroy() { CWnd::OnNcDestroy(); }
// As with the colour picker, the object must come from new and goes with its window.
void CSmileyPopup::PostNcDestroy() { delete this; }

}  // namespace mfc
