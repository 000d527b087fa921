// Items, their sub-item values, rows and the row map, properties, colours and
// the default hooks of the report model.
#include "report/ReportModel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace mfc {

// Keeps the contents of a report list in two layers: m_items holds the data, and m_rows gives the
// item index for each row shown. Inserting or deleting an item renumbers the rows, the selection
// and the tree nodes that refer to later items, and the reverse map from item to row is rebuilt at
// the next lookup. The field setters go through SetItem and the field getters through GetItem,
// which takes its data from GetItemStruct, where a virtual list loads it on demand. Events pass
// the notify mask before they are dispatched, and the hooks have default bodies here that do
// nothing.
char CReportModel::s_cSeparator = '|';
// The separators and the copy indent are static, so ModifyProperty on one model changes them for
// all models in the process.
char CReportModel::s_cCopySeparator = '\t';
std::string CReportModel::s_strCopyIndent = "  ";

namespace {

// Frees the root's children and everything below them, without notifications.
void FreeTree(structTREEITEM& root)
{
    // An explicit stack is used instead of recursion, so a deep tree or a long chain of siblings
    // cannot exhaust the call stack.
    std::vector<structTREEITEM*> stack;
    if (root.lpChildren)
        stack.push_back(root.lpChildren);
    // The root is a member of the model and is not deleted. Clearing its link leaves a valid empty
    // tree, which DeleteAllItems needs because the model lives on.
    root.lpChildren = nullptr;
    while (!stack.empty()) {
        structTREEITEM* p = stack.back();
        stack.pop_back();
        // Both links must be read before the node is deleted. A node is pushed once only, by its
        // parent if it is the first child and otherwise by the sibling before it.
        if (p->lpChildren)
            stack.push_back(p->lpChildren);
        if (p->lpNext)
            stack.push_back(p->lpNext);
        delete p;
    }
}

// Copies a text into a caller's buffer of iMax bytes, always terminated.
int CopyText(const std::string& strText, char* lpszBuffer, int iMax)
{
    if (!lpszBuffer || iMax <= 0)
        return 0;
    // One byte is kept for the terminator: "Hello" with iMax 4 is stored as "Hel" and 3 is
    // returned.
    const int n = std::min<int>(static_cast<int>(strText.size()), iMax - 1);
    std::memcpy(lpszBuffer, strText.data(), static_cast<size_t>(n));
    lpszBuffer[n] = '\0';
    return n;
}

}  // namespace

CReportModel::CReportModel()
{
    m_root.bOpen = true;
}

CReportModel::~CReportModel()
{
    // Nodes are freed without notifications: the window has deleted its
    // items (each with its notification) before it went.
    FreeTree(m_root);
}

// ---- Style and properties ------------------------------------------------------

void CReportModel::ApplyStyleChange(unsigned dwOldStyle, unsigned dwNewStyle)
{
    // Only a change of the grid bit alters the height, by one pixel for the line: 18 becomes 19
    // when the grid is switched on and 18 again when it goes. The old style passed in must be the
    // real one, or the height drifts with each call.
    const bool bGridBefore = (dwOldStyle & RVS_SHOWHGRID) != 0;
    const bool bGridAfter = (dwNewStyle & RVS_SHOWHGRID) != 0;
    if (!bGridBefore && bGridAfter)
        m_iItemHeight += 1;
    else if (bGridBefore && !bGridAfter)
        m_iItemHeight -= 1;
    // When sub-items can no longer take the focus, a remembered focus column would be meaningless,
    // so it is reset to none.
    if ((dwOldStyle & RVS_FOCUSSUBITEMS) && !(dwNewStyle & RVS_FOCUSSUBITEMS))
        m_iFocusColumn = -1;
    m_dwStyle = dwNewStyle;
    OnLayoutChanged();
}

// lValue carries a number or, for the text properties, a pointer to a terminated string. The text
// is copied, so the caller's buffer need not outlive the call, and null gives an empty text. An
// unknown property or a value out of range returns false before anything is stored and without the
// layout hook.
bool CReportModel::ModifyProperty(unsigned nProperty, RvLParam lValue)
{
    const char* lpsz = reinterpret_cast<const char*>(lValue);
    switch (nProperty) {
    case RVP_SPACING:
        m_iSpacing = static_cast<int>(lValue);
        break;
    case RVP_CHECKSIZE:
        // Width and height are packed into one value, the width in the low 16 bits: 0x000D0010
        // gives 16 wide and 13 high.
        m_cxCheck = static_cast<int>(lValue & 0xFFFF);
        m_cyCheck = static_cast<int>((lValue >> 16) & 0xFFFF);
        break;
    case RVP_NOITEMTEXT:
        m_strEmptyText = lpsz ? lpsz : "";
        break;
    case RVP_GRIDSTYLE:
        if (lValue < RVP_GRID_DOTTED || lValue > RVP_GRID_SOLID)
            return false;
        m_iGridStyle = static_cast<int>(lValue);
        break;
    case RVP_SORTTOOLTIP:
        m_strTipFormat = lpsz ? lpsz : "";
        break;
    case RVP_NOTIFYMASK:
        // Bit n enables the code RVN_FIRST - n, as tested in IsNotifyEnabled.
        m_nNotifyMask = static_cast<unsigned>(lValue);
        break;
    case RVP_ENABLEITEMCACHE:
        m_bCache = lValue != 0;
        break;
    case RVP_SEPARATOR:
        // Sub-item values are stored apart, so the separator changes no
        // stored data; it is kept for those who ask.
        s_cSeparator = static_cast<char>(lValue);
        break;
    case RVP_ENABLEPREVIEW:
        m_bPreview = lValue != 0;
        break;
    case RVP_ENABLEHSCROLL:
        m_bHScroll = lValue != 0;
        break;
    case RVP_CHECKBOXLOOK:
        if (lValue < RVP_CHECK_FLAT || lValue > RVP_CHECK_3D)
            return false;
        m_iCheckLook = static_cast<int>(lValue);
        break;
    case RVP_BLENDMODE:
        if (lValue < 0 || lValue > 3)
            return false;
        m_iBlendMode = static_cast<int>(lValue);
        break;
    case RVP_BLENDCOLOR:
        m_crBlend = static_cast<std::uint32_t>(lValue);
        break;
    case RVP_COPYSEPARATOR:
        s_cCopySeparator = static_cast<char>(lValue);
        break;
    case RVP_COPYINDENT:
        s_strCopyIndent = lpsz ? lpsz : "";
        break;
    default:
        return false;
    }
    OnLayoutChanged();
    return true;
}

char CReportModel::GetSeparator()
{
    return s_cSeparator;
}

char CReportModel::GetCopySeparator()
{
    return s_cCopySeparator;
}

std::string CReportModel::GetCopyIndent()
{
    return s_strCopyIndent;
}

void CReportModel::SetItemHeight(int iHeight)
{
    // The height is stored as given, and ApplyStyleChange later adds or takes its grid pixel from
    // whatever stands here.
    m_iItemHeight = iHeight;
    OnLayoutChanged();
}

// Only stores the values and raises no hook. Scrolling, cell rectangles and hit tests all read
// them, so they must be supplied again after each change of the window's layout.
void CReportModel::SetLayoutRects(const RvRect& rcHeader, const RvRect& rcEditRow, int nSeparator,
                                  const RvRect& rcItems)
{
    m_rcHeader = rcHeader;
    m_rcEditRow = rcEditRow;
    m_nEditSeparator = nSeparator;
    m_rcItems = rcItems;
}

// ---- Items -----------------------------------------------------------------------

SubItemValues* CReportModel::SubItemOf(structITEM& item, int iSubItem)
{
    // Null is an ordinary answer here: SetItem is called with sub-item -1 to reach the fields of
    // the whole item, and then skips the cell fields.
    if (iSubItem < 0 || iSubItem >= static_cast<int>(item.subItems.size()))
        return nullptr;
    return &item.subItems[static_cast<size_t>(iSubItem)];
}

// Public entry for flat lists. A virtual list stores no items and a tree has to keep its nodes in
// step, so both are refused with -2.
int CReportModel::InsertItem(_RVITEM* lpItem)
{
    if (!lpItem || IsVirtual() || (m_dwStyle & RVS_TREEVIEW))
        return -2;
    return InsertItemImpl(lpItem);
}

// Inserts the item first and its row second, so that a failed row allocation can be undone by
// erasing the item again. An index equal to the item count appends.
int CReportModel::InsertItemImpl(_RVITEM* lpItem)
{
    const int iItem = lpItem->iItem;
    if (iItem < 0 || iItem > static_cast<int>(m_items.size()))
        return -2;

    try {
        structITEM item;
        // An item carries one value for each sub-item of the model, so that a sub-item index is
        // valid in both m_subItems and item.subItems.
        item.subItems.resize(m_subItems.size());
        m_items.insert(m_items.begin() + iItem, std::move(item));
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // Tree nodes refer to their items by index, so the nodes of all items behind the new one move
    // up by one.
    for (size_t k = static_cast<size_t>(iItem) + 1; k < m_items.size(); ++k)
        if (m_items[k].lpTreeItem)
            m_items[k].lpTreeItem->iItem += 1;

    _RVITEM rvi = *lpItem;
    SetItem(&rvi);

    // The new row takes the same position as the item index, or the end when fewer rows than that
    // are shown: item 8 with 5 rows gets row 5.
    const int iRow = std::min<int>(iItem, static_cast<int>(m_rows.size()));
    try {
        // The 0 is a placeholder. The renumbering below may change it, and the real index is
        // written afterwards.
        m_rows.insert(m_rows.begin() + iRow, 0);
    } catch (const std::bad_alloc&) {
        // Takes back the node renumbering and the item, so that the model is left without an item
        // that has no row.
        for (size_t k = static_cast<size_t>(iItem) + 1; k < m_items.size(); ++k)
            if (m_items[k].lpTreeItem)
                m_items[k].lpTreeItem->iItem -= 1;
        m_items.erase(m_items.begin() + iItem);
        return -2;
    }
    // Rows {2, 0, 1} with a new item 1 become {2, 0, 0, 1} with the placeholder, {3, 0, 0, 2}
    // after renumbering and {3, 1, 0, 2} at the end. Writing the index before this loop would
    // raise it as well.
    for (int& r : m_rows)
        if (r >= iItem)
            ++r;
    m_rows[static_cast<size_t>(iRow)] = iItem;
    m_nRowCount = static_cast<int>(m_rows.size());
    // The selection holds item indices, not rows, so it is renumbered by item.
    for (int& s : m_selection)
        if (s >= iItem)
            ++s;
    // The focus is kept as a row and moves down with the item it is on. The values -1 and -2 lie
    // below any real row and stay as they are.
    if (m_iFocusRow >= iRow)
        ++m_iFocusRow;
    // m_nRowCount already includes the new row. The upper bound keeps an anchor of 0 at 0 when the
    // first row goes into an empty list, where 1 would lie past the end.
    if (m_iAnchorRow >= iRow && m_iAnchorRow < m_nRowCount - 1)
        ++m_iAnchorRow;
    MarkRowsStale();
    OnScrollChanged();
    return iItem;
}

// A negative image, check or colour means "not given": its mask bit stays clear, and SetItem then
// leaves that field alone.
_RVITEM CReportModel::TextItem(const char* lpszText, int iImage, int iCheck, int iTextColor)
{
    _RVITEM rvi{};
    rvi.nMask = RVIF_TEXT;
    // The cast is needed because the same descriptor field serves as the output buffer of GetItem.
    // SetItem only reads through it.
    rvi.lpszText = const_cast<char*>(lpszText);
    if (iImage >= 0) {
        rvi.nMask |= RVIF_IMAGE;
        rvi.iImage = iImage;
    }
    if (iCheck >= 0) {
        rvi.nMask |= RVIF_CHECK;
        rvi.iCheck = iCheck;
    }
    if (iTextColor >= 0) {
        rvi.nMask |= RVIF_TEXTCOLOR;
        rvi.iTextColor = iTextColor;
    }
    return rvi;
}

// szText must have room for kItemTextBuffer bytes. It is emptied before the read, so it holds a
// valid string even when false is returned. On success rvi.nMask tells which values the cell has.
bool CReportModel::ReadCell(_RVITEM& rvi, int iItem, int iSubItem, unsigned nMask, char* szText)
{
    rvi = _RVITEM{};
    rvi.nMask = nMask | RVIF_TEXT;
    rvi.iItem = iItem;
    rvi.iSubItem = iSubItem;
    rvi.lpszText = szText;
    rvi.iTextMax = kItemTextBuffer;
    szText[0] = '\0';
    return GetItem(&rvi);
}

int CReportModel::InsertItem(int iItem, const char* lpszText, int iImage, int iCheck, int iTextColor)
{
    _RVITEM rvi = TextItem(lpszText, iImage, iCheck, iTextColor);
    rvi.iItem = iItem;
    rvi.iSubItem = 0;
    return InsertItem(&rvi);
}

int CReportModel::AddItem(const char* lpszText, int iImage, int iCheck, int iTextColor)
{
    return InsertItem(GetItemCount(), lpszText, iImage, iCheck, iTextColor);
}

// A null descriptor means "append what the user typed into the edit row".
int CReportModel::AddItem(_RVITEM* lpItem)
{
    if (lpItem)
        return InsertItem(lpItem);

    // A copy of the edit row.
    _RVITEM rvi{};
    rvi.iItem = GetItemCount();
    // Inserting the blank item first also does the checking: virtual lists and tree views are
    // turned away here, so the code below deals with stored items only.
    const int iItem = InsertItem(&rvi);
    if (iItem < 0)
        return iItem;
    structITEM& edit = GetItemStruct(-1, -1);
    std::vector<SubItemValues> values = edit.subItems;
    structITEM& item = m_items[static_cast<size_t>(iItem)];
    // Only the cell values are taken over. Fields of the whole item, such as lParam, indent and
    // background colour, keep the defaults of the new item.
    for (size_t s = 0; s < values.size() && s < item.subItems.size(); ++s)
        item.subItems[s] = values[s];
    RedrawRows(GetRowFromItem(iItem), GetRowFromItem(iItem));
    return iItem;
}

// Writes just the fields named in nMask. Item -1 is the edit row, and a negative sub-item
// addresses the fields of the whole item only. Virtual lists are refused because they have no
// stored item to change.
bool CReportModel::SetItem(_RVITEM* lpItem)
{
    if (!lpItem || IsVirtual())
        return false;
    const int iItem = lpItem->iItem;
    const int iSubItem = lpItem->iSubItem;
    if (iItem < -1 || iItem >= static_cast<int>(m_items.size()) || iSubItem >= GetSubItemCount())
        return false;

    HideTip();
    structITEM& item = iItem == -1 ? m_editItem : m_items[static_cast<size_t>(iItem)];
    const unsigned nMask = lpItem->nMask;
    if (SubItemValues* v = SubItemOf(item, iSubItem)) {
        if (nMask & RVIF_TEXT) {
            if (lpItem->lpszText) {
                v->bHasText = true;
                // strnlen stops at kMaxItemText, so a longer text is cut and no more than that
                // many bytes are read from the caller.
                v->strText.assign(lpItem->lpszText, strnlen(lpItem->lpszText, kMaxItemText));
            } else {
                // A null text removes the text, which differs from storing "": GetItem then leaves
                // RVIF_TEXT out of the mask it returns.
                v->bHasText = false;
                v->strText.clear();
            }
        }
        if (nMask & RVIF_TEXTCOLOR)
            v->iTextColor = lpItem->iTextColor;
        if (nMask & RVIF_IMAGE)
            v->iImage = lpItem->iImage;
        if (nMask & RVIF_CHECK)
            v->iCheck = lpItem->iCheck;
        if (nMask & RVIF_OVERLAY)
            v->iOverlay = lpItem->iOverlay;
    }
    if (nMask & RVIF_BKCOLOR)
        item.iBkColor = lpItem->iBkColor;
    if (nMask & RVIF_PREVIEW)
        item.nPreview = lpItem->nPreview;
    if (nMask & RVIF_INDENT)
        item.iIndent = lpItem->iIndent;
    if (nMask & RVIF_STATE) {
        // These bits mirror the model's own focus, selection and tree state, so a caller cannot
        // change them here. If an item is selected and the caller passes only RVIS_BOLD, it ends
        // up selected and bold; passing 0 next clears the bold but not the selection.
        constexpr unsigned kKept = RVIS_FOCUSED | RVIS_SELECTED | RVIS_TREECLOSED | RVIS_TREEOPEN;
        item.nState = (item.nState & kKept) | (lpItem->nState & ~kKept);
    }
    if (nMask & RVIF_LPARAM)
        item.lParam = lpItem->lParam;

    OnScrollChanged();
    if (m_bRedraw) {
        // An item can be stored without a row, and then there is nothing to redraw. The edit row
        // passes through as row -1.
        const int iRow = GetRowFromItem(iItem);
        if (iRow != -2)
            RedrawRows(iRow, iRow);
    }
    return true;
}

namespace {

// A descriptor of one field of one item.
_RVITEM FieldItem(int iItem, int iSubItem, unsigned nMask)
{
    _RVITEM rvi{};
    rvi.nMask = nMask;
    rvi.iItem = iItem;
    rvi.iSubItem = iSubItem;
    return rvi;
}

}  // namespace

bool CReportModel::SetItemText(int iItem, int iSubItem, const char* lpszText)
{
    _RVITEM rvi = FieldItem(iItem, iSubItem, RVIF_TEXT);
    rvi.lpszText = const_cast<char*>(lpszText);
    return SetItem(&rvi);
}

bool CReportModel::SetItemImage(int iItem, int iSubItem, int iImage)
{
    _RVITEM rvi = FieldItem(iItem, iSubItem, RVIF_IMAGE);
    rvi.iImage = iImage;
    return SetItem(&rvi);
}

bool CReportModel::SetItemCheck(int iItem, int iSubItem, int iCheck)
{
    _RVITEM rvi = FieldItem(iItem, iSubItem, RVIF_CHECK);
    rvi.iCheck = iCheck;
    return SetItem(&rvi);
}

bool CReportModel::SetItemData(int iItem, RvLParam lParam)
{
    // The data value belongs to the whole item, hence sub-item -1.
    _RVITEM rvi = FieldItem(iItem, -1, RVIF_LPARAM);
    rvi.lParam = lParam;
    return SetItem(&rvi);
}

// nMask has two roles: on entry it says what a virtual list should load, and on return it says
// which values are really set. The value fields are filled in either case.
bool CReportModel::GetItem(_RVITEM* lpItem)
{
    if (!lpItem)
        return false;
    const int iItem = lpItem->iItem;
    const int iSubItem = lpItem->iSubItem;
    if (iItem < -1 || iItem >= GetItemCount() || iSubItem >= GetSubItemCount())
        return false;

    structITEM& item = GetItemStruct(iItem, iSubItem, lpItem->nMask);
    // A negative sub-item reads the cell values of sub-item 0, while the fields of the whole item
    // do not depend on the choice.
    const SubItemValues* v = iSubItem >= 0 ? SubItemOf(item, iSubItem) : SubItemOf(item, 0);
    // Stands in when the item has no such cell, for example in a model without sub-items, so that
    // the code below needs no null checks.
    const SubItemValues unset;
    if (!v)
        v = &unset;

    unsigned nMask = RVIF_STATE | RVIF_LPARAM;
    if (lpItem->lpszText && lpItem->iTextMax > 0) {
        // A cell without text still writes an empty string, so the caller's buffer does not keep
        // old contents.
        CopyText(v->bHasText ? v->strText : std::string(), lpItem->lpszText, lpItem->iTextMax);
        if (v->bHasText)
            nMask |= RVIF_TEXT;
    }
    lpItem->iTextColor = v->iTextColor;
    lpItem->iImage = v->iImage;
    lpItem->iCheck = v->iCheck;
    lpItem->iOverlay = v->iOverlay;
    lpItem->iBkColor = item.iBkColor;
    lpItem->nPreview = item.nPreview;
    lpItem->iIndent = item.iIndent;
    lpItem->nState = item.nState;
    lpItem->lParam = item.lParam;
    // Negative means unset for colours, images, checks, overlays and indent, because 0 is a valid
    // index. The preview height is the exception, with 0 for none.
    if (v->iTextColor >= 0)
        nMask |= RVIF_TEXTCOLOR;
    if (v->iImage >= 0)
        nMask |= RVIF_IMAGE;
    if (v->iCheck >= 0)
        nMask |= RVIF_CHECK;
    if (v->iOverlay >= 0)
        nMask |= RVIF_OVERLAY;
    if (item.iBkColor >= 0)
        nMask |= RVIF_BKCOLOR;
    if (item.nPreview != 0)
        nMask |= RVIF_PREVIEW;
    if (item.iIndent >= 0)
        nMask |= RVIF_INDENT;
    lpItem->nMask = nMask;
    return true;
}

int CReportModel::GetItemText(int iItem, int iSubItem, char* lpszText, int iLen)
{
    if (!lpszText || iLen <= 0)
        return 0;
    // Makes the buffer a valid empty string before the read, in case GetItem refuses the indices.
    lpszText[0] = '\0';
    _RVITEM rvi{};
    rvi.nMask = RVIF_TEXT;
    rvi.iItem = iItem;
    rvi.iSubItem = iSubItem;
    rvi.lpszText = lpszText;
    rvi.iTextMax = iLen;
    if (!GetItem(&rvi))
        return 0;
    return static_cast<int>(strnlen(lpszText, static_cast<size_t>(iLen)));
}

std::string CReportModel::GetItemTextString(int iItem, int iSubItem)
{
    // The text passes through a fixed buffer, so anything beyond kItemTextBuffer - 1 bytes is cut
    // off.
    char sz[kItemTextBuffer];
    const int n = GetItemText(iItem, iSubItem, sz, kItemTextBuffer);
    return std::string(sz, static_cast<size_t>(n));
}

int CReportModel::GetItemImage(int iItem, int iSubItem)
{
    _RVITEM rvi = FieldItem(iItem, iSubItem, RVIF_IMAGE);
    return GetItem(&rvi) ? rvi.iImage : -1;
}

int CReportModel::GetItemCheck(int iItem, int iSubItem)
{
    _RVITEM rvi = FieldItem(iItem, iSubItem, RVIF_CHECK);
    return GetItem(&rvi) ? rvi.iCheck : -1;
}

RvLParam CReportModel::GetItemData(int iItem)
{
    _RVITEM rvi = FieldItem(iItem, -1, RVIF_LPARAM);
    // 0 is returned for a bad index but may also be the stored value, so callers cannot tell the
    // two apart.
    return GetItem(&rvi) ? rvi.lParam : 0;
}

// Returns 1 when the item was deleted, 0 when the index names no item and -2 when this kind of
// list does not allow it.
int CReportModel::DeleteItem(int iItem)
{
    if (IsVirtual() || (m_dwStyle & RVS_TREEVIEW))
        return -2;
    if (iItem < 0 || iItem >= static_cast<int>(m_items.size()))
        return 0;

    // The row must be looked up before the deletion, since afterwards the same index names the
    // next item.
    const int iRow = GetRowFromItem(iItem);
    DeleteItemImpl(iItem);
    m_nRowCount = static_cast<int>(m_rows.size());

    if (iRow != -2) {
        if (m_iFocusRow >= 0 && m_iFocusRow >= iRow) {
            // A focus below the deleted row stays on its item: with row 3 deleted, focus 5 becomes
            // 4. A focus on the deleted row goes to the row above, or stays on row 0 if that was
            // the one deleted.
            m_iFocusRow = std::max(m_iFocusRow - 1, 0);
            m_iFocusRow = std::min(m_iFocusRow, m_nRowCount - 1);
            // The focus may have reached a different item, whose state bit has to agree with
            // m_iFocusRow.
            if (m_iFocusRow >= 0)
                m_items[static_cast<size_t>(GetItemFromRow(m_iFocusRow))].nState |= RVIS_FOCUSED;
        }
        if (m_iAnchorRow > iRow)
            --m_iAnchorRow;
        m_iAnchorRow = std::min(m_iAnchorRow, std::max(m_nRowCount - 1, 0));
        int iLast = -1;
        if (GetVisibleRows(true, nullptr, &iLast) == 0)
            iLast = m_nRowCount - 1;  // the top row was past the rows
        // If the deletion was at or above the top row, or the view now reaches the end of the
        // list, the view is filled again from its last row upwards. With 9 rows left, room for 4
        // and top row 6, rows 6 to 8 would leave a gap, so the top becomes 5.
        if (m_iTopRow >= iRow || iLast >= m_nRowCount - 1)
            m_iTopRow = FillDownTo(iLast);
        m_iTopRow = std::max(0, std::min(m_iTopRow, std::max(m_nRowCount - 1, 0)));
    }
    OnScrollChanged();
    InvalidateItemArea();
    return 1;
}

// The notification goes out first, while the index still names the item and its node can be read.
void CReportModel::DeleteItemImpl(int iItem)
{
    structITEM& item = m_items[static_cast<size_t>(iItem)];
    Notify(RVN_ITEMDELETED, iItem, 0, 0, item.lParam);

    for (size_t k = static_cast<size_t>(iItem) + 1; k < m_items.size(); ++k)
        if (m_items[k].lpTreeItem)
            m_items[k].lpTreeItem->iItem -= 1;
    m_items.erase(m_items.begin() + iItem);

    // The entry is removed before the rest is renumbered: deleting item 0 from rows {2, 0, 1}
    // leaves {2, 1}, which becomes {1, 0}. In the other order, item 1 would turn into 0 and be
    // removed too.
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), iItem), m_rows.end());
    for (int& r : m_rows)
        if (r > iItem)
            --r;
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), iItem), m_selection.end());
    for (int& s : m_selection)
        if (s > iItem)
            --s;
    MarkRowsStale();
}

bool CReportModel::DeleteAllItems()
{
    if (IsVirtual())
        return false;

    if (m_root.lpChildren) {
        // Depth first, each node after its descendants.
        struct Walk {
            // A local struct has no access to the enclosing method's this, so the model is passed
            // in as a member.
            CReportModel* self;
            void Run(structTREEITEM* p)
            {
                for (structTREEITEM* c = p->lpChildren; c; c = c->lpNext) {
                    // Descending before notifying puts children ahead of their parent. Nothing is
                    // erased during the walk, so the item indices in the nodes stay valid
                    // throughout.
                    Run(c);
                    const structITEM& item = self->m_items[static_cast<size_t>(c->iItem)];
                    self->Notify(RVN_ITEMDELETED, c->iItem, 0, 0, item.lParam);
                }
            }
        };
        Walk{this}.Run(&m_root);
        FreeTree(m_root);
    }
    // Items outside the tree (all of them in a flat list) in item order.
    for (size_t k = 0; k < m_items.size(); ++k)
        if (!m_items[k].lpTreeItem)
            Notify(RVN_ITEMDELETED, static_cast<int>(k), 0, 0, m_items[k].lParam);
    // The notifications above must not see freed nodes.
    m_items.clear();
    m_rows.clear();
    m_selection.clear();
    m_nRowCount = 0;
    // -2 stands for no focus, because -1 is the edit row.
    m_iFocusRow = -2;
    m_iAnchorRow = 0;
    m_iTopRow = 0;
    MarkRowsStale();
    OnScrollChanged();
    InvalidateItemArea();
    return true;
}

int CReportModel::GetItemCount() const
{
    // A virtual list keeps no items in m_items, so its row count is also its item count.
    return IsVirtual() ? m_nRowCount : static_cast<int>(m_items.size());
}

// Gives access to an item wherever it lives: the cache for a virtual list, m_editItem for -1,
// otherwise m_items. A bad index throws. The reference into m_items must not be kept across an
// insertion or deletion, which moves the elements.
structITEM& CReportModel::GetItemStruct(int iItem, int iSubItem, unsigned nMask)
{
    if (IsVirtual()) {
        structITEM* p = CacheLookup(iItem);
        // With the cache switched off, a slot is still used as storage, but it is filled afresh
        // for each request. With it on, a cached item loads again only for a cell that is still
        // unset.
        if (!p || !m_bCache) {
            p = CacheAdd(iItem);
            if (!p)
                RaiseInvalidArgument();
            *p = structITEM();
            p->subItems.resize(m_subItems.size());
            LoadItemData(p, iItem, iSubItem, nMask);
        } else if (iSubItem >= 0) {
            SubItemValues* v = SubItemOf(*p, iSubItem);
            if (v && v->IsUnset())
                LoadItemData(p, iItem, iSubItem, nMask);
        }
        return *p;
    }
    if (iItem == -1)
        return m_editItem;
    if (iItem < 0 || iItem >= static_cast<int>(m_items.size()))
        RaiseInvalidArgument();
    return m_items[static_cast<size_t>(iItem)];
}

void CReportModel::SetItemStruct(int iItem, const structITEM& item)
{
    if (IsVirtual())
        return;
    structITEM* p = nullptr;
    if (iItem == -1)
        p = &m_editItem;
    else if (iItem >= 0 && iItem < static_cast<int>(m_items.size()))
        p = &m_items[static_cast<size_t>(iItem)];
    else
        RaiseInvalidArgument();
    // The node link belongs to the stored item, not to the caller's copy. Without saving it, the
    // assignment would detach the item from its tree node or tie it to another one.
    structTREEITEM* lpNode = p->lpTreeItem;
    *p = item;
    p->lpTreeItem = lpNode;
}

// ---- Rows --------------------------------------------------------------------------

int CReportModel::GetItemFromRow(int iRow) const
{
    // -1 (edit row) and -2 (none) mean the same as rows and as items, so both directions pass them
    // through.
    if (iRow == -1 || iRow == -2)
        return iRow;
    if (IsVirtual())
        return iRow >= 0 && iRow < m_nRowCount ? iRow : -2;
    if (iRow < 0 || iRow >= static_cast<int>(m_rows.size()))
        return -2;
    return m_rows[static_cast<size_t>(iRow)];
}

int CReportModel::GetRowFromItem(int iItem) const
{
    if (iItem == -1 || iItem == -2)
        return iItem;
    if (IsVirtual())
        return iItem >= 0 && iItem < m_nRowCount ? iItem : -2;
    // The reverse map is rebuilt only when needed, so a series of insertions costs one rebuild at
    // the next lookup. Each change to m_rows must therefore be followed by MarkRowsStale. Rows {2,
    // 0} over three items give the map {1, -2, 0}, where item 1 has no row.
    if (m_bRowMapStale) {
        m_itemToRow.assign(m_items.size(), -2);
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const int i = m_rows[r];
            if (i >= 0 && i < static_cast<int>(m_itemToRow.size()))
                m_itemToRow[static_cast<size_t>(i)] = static_cast<int>(r);
        }
        m_bRowMapStale = false;
    }
    if (iItem < 0 || iItem >= static_cast<int>(m_itemToRow.size()))
        return -2;
    return m_itemToRow[static_cast<size_t>(iItem)];
}

bool CReportModel::SetItemRowArray(const std::vector<int>& rows)
{
    // The new order must have as many rows as the present one. The whole array is checked before
    // anything is changed, so a refused call leaves the order intact.
    if (IsVirtual() || rows.size() != m_rows.size())
        return false;
    // Every entry names an existing item once.
    std::vector<bool> seen(m_items.size(), false);
    for (int i : rows) {
        if (i < 0 || i >= static_cast<int>(m_items.size()) || seen[static_cast<size_t>(i)])
            return false;
        seen[static_cast<size_t>(i)] = true;
    }
    // Remembers the focused item under the old order, so that the focus can follow it to its new
    // row.
    const int iFocusItem = GetItemFromRow(m_iFocusRow);
    m_rows = rows;
    MarkRowsStale();
    if (iFocusItem >= 0)
        m_iFocusRow = GetRowFromItem(iFocusItem);
    InvalidateItemArea();
    return true;
}

bool CReportModel::MoveUp(int iRow)
{
    if (IsVirtual() || iRow <= 0 || iRow >= static_cast<int>(m_rows.size()))
        return false;
    // The selection is kept by item and needs no change here, but the focus is kept by row and has
    // to move with its item.
    std::swap(m_rows[static_cast<size_t>(iRow)], m_rows[static_cast<size_t>(iRow) - 1]);
    if (m_iFocusRow == iRow)
        m_iFocusRow = iRow - 1;
    else if (m_iFocusRow == iRow - 1)
        m_iFocusRow = iRow;
    MarkRowsStale();
    RedrawRows(iRow - 1, iRow);
    return true;
}

bool CReportModel::MoveDown(int iRow)
{
    if (IsVirtual() || iRow < 0 || iRow >= static_cast<int>(m_rows.size()) - 1)
        return false;
    // Moving a row down is the same swap as moving the row below it up.
    return MoveUp(iRow + 1);
}

// ---- Colours -------------------------------------------------------------------------

int CReportModel::InsertColor(int iIndex, std::uint32_t crColor)
{
    if (iIndex < 0)
        RaiseInvalidArgument();
    try {
        // An index past the end first fills the gap with 0: with 2 colours and index 5, entries 2
        // to 4 become 0 and the new colour is entry 5.
        if (iIndex > static_cast<int>(m_colors.size()))
            m_colors.resize(static_cast<size_t>(iIndex), 0);
        m_colors.insert(m_colors.begin() + iIndex, crColor);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    OnColorTableChanged();
    return iIndex;
}

bool CReportModel::DeleteColor(int iIndex)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_colors.size()))
        return false;
    m_colors.erase(m_colors.begin() + iIndex);
    OnColorTableChanged();
    return true;
}

void CReportModel::DeleteAllColors()
{
    m_colors.clear();
    OnColorTableChanged();
}

bool CReportModel::SetColor(int iIndex, std::uint32_t crColor)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_colors.size()))
        return false;
    m_colors[static_cast<size_t>(iIndex)] = crColor;
    OnColorTableChanged();
    InvalidateItemArea();
    return true;
}

// A bad index throws here, while LookupColor reports it by returning false.
std::uint32_t CReportModel::GetColor(int iIndex) const
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_colors.size()))
        RaiseInvalidArgument();
    return m_colors[static_cast<size_t>(iIndex)];
}

// *pcr is left untouched when false is returned, so a caller can put its default colour there
// first.
bool CReportModel::LookupColor(int iIndex, std::uint32_t* pcr) const
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_colors.size()))
        return false;
    *pcr = m_colors[static_cast<size_t>(iIndex)];
    return true;
}

// ---- Notifications -------------------------------------------------------------------

bool CReportModel::IsNotifyEnabled(int nCode) const
{
    // Codes count down from RVN_FIRST: the code RVN_FIRST - 3 gives n = 3 and is tested with mask
    // bit 8. Codes outside the 32 bits count as disabled, and the range test also keeps the shift
    // valid.
    const int n = RVN_FIRST - nCode;
    return n >= 0 && n < 32 && ((m_nNotifyMask >> n) & 1u) != 0;
}

RvLParam CReportModel::Notify(int nCode, int iItem, int iSubItem, unsigned nState, RvLParam lParam)
{
    // A masked event returns 0, the same answer as the default dispatcher gives.
    if (!IsNotifyEnabled(nCode))
        return 0;
    RvNotify n;
    n.nCode = nCode;
    n.iItem = iItem;
    n.iSubItem = iSubItem;
    n.nState = nState;
    n.lParam = lParam;
    if (iItem >= 0 && iItem < static_cast<int>(m_items.size()) && !IsVirtual())
        n.hItem = reinterpret_cast<HTREEITEM>(m_items[static_cast<size_t>(iItem)].lpTreeItem);
    return DispatchNotify(n);
}

RvLParam CReportModel::Notify(int nCode, unsigned nKeys, const RvHitTest& hit)
{
    if (!IsNotifyEnabled(nCode))
        return 0;
    RvNotify n;
    n.nCode = nCode;
    n.nKeys = nKeys;
    n.point = hit.point;
    n.nFlags = hit.nFlags;
    n.hItem = hit.hItem;
    n.iItem = hit.iItem;
    n.iSubItem = hit.iSubItem;
    // The range test keeps GetItemStruct from throwing for a hit on nothing (-2), while -1
    // supplies the data of the edit row. Virtual lists are left out, so a mouse event does not
    // load an item here.
    if (!IsVirtual() && hit.iItem >= -1 && hit.iItem < static_cast<int>(m_items.size()))
        n.lParam = GetItemStruct(hit.iItem, -1).lParam;
    return DispatchNotify(n);
}

RvLParam CReportModel::NotifyHeader(int nCode, int iHeaderItem)
{
    if (!IsNotifyEnabled(nCode))
        return 0;
    int iSubItem = -1;
    ReportHeaderItem hi;
    // A header item carries its sub-item index in lParam. If the header or the item cannot be
    // read, the event goes out with sub-item -1.
    if (m_pHeader && m_pHeader->GetItem(iHeaderItem, hi))
        iSubItem = static_cast<int>(hi.lParam);
    return DispatchHeaderNotify(nCode, iSubItem);
}

// ---- Default hooks ---------------------------------------------------------------------

RvLParam CReportModel::DispatchNotify(RvNotify&) { return 0; }
RvLParam CReportModel::DispatchHeaderNotify(int, int) { return 0; }
bool CReportModel::RequestItemData(_RVITEM&) { return false; }
void CReportModel::RedrawRows(int, int, bool) {}
void CReportModel::InvalidateItemArea() {}
void CReportModel::UpdateNow() {}
void CReportModel::OnScrollChanged() {}
void CReportModel::OnLayoutChanged() {}
void CReportModel::OnColorTableChanged() {}
void CReportModel::HideTip() {}
void CReportModel::UpdateChooser() {}
// With a width of 0, MeasureItem counts only spacing, image and check box.
int CReportModel::MeasureText(const std::string&, bool) { return 0; }
bool CReportModel::WriteProfileText(const char*, const char*, const std::string&) { return false; }
std::string CReportModel::ReadProfileText(const char*, const char*) { return std::string(); }
void CReportModel::EndEditKeepText() {}
bool CReportModel::BeginEdit(int, int, unsigned) { return false; }

// Does not return, which is why the callers have no fallback after it: SetItemStruct, for one,
// uses its pointer straight away.
void CReportModel::RaiseInvalidArgument() const
{
    throw std::invalid_argument("report control: index outside the stored items");
}

}  // namespace mfc
