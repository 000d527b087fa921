// Tree mode of the report model: nodes, rows rebuilt from the open branches,
// expanding, deleting by handle and the focus rules after tree changes.
#include "report/ReportModel.h"

#include <algorithm>
#include <new>

namespace mfc {

namespace {

// A handle is simply the node's address, so a null node gives a null handle. The const_cast lets
// const queries hand out ordinary handles.
HTREEITEM Handle(const structTREEITEM* p)
{
    return reinterpret_cast<HTREEITEM>(const_cast<structTREEITEM*>(p));
}

}  // namespace

// The root constant stands for m_root, which is a member and not an allocated node. Any other
// handle is taken as a node address without a lookup, so it must belong to a node that still
// exists.
structTREEITEM* CReportModel::NodeFromHandle(HTREEITEM hItem) const
{
    if (hItem == RvTreeRoot())
        return const_cast<structTREEITEM*>(&m_root);
    return reinterpret_cast<structTREEITEM*>(hItem);
}

// Returns null for the edit row, for a row without an item and in virtual mode, so callers have
// one case to test.
structTREEITEM* CReportModel::NodeOfRow(int iRow)
{
    const int iItem = GetItemFromRow(iRow);
    if (iItem < 0 || iItem >= static_cast<int>(m_items.size()) || IsVirtual())
        return nullptr;
    return m_items[static_cast<size_t>(iItem)].lpTreeItem;
}

// Rebuilds the row list from scratch after a change of links or open flags. Earlier row numbers
// are void afterwards, so callers save the focus as a node or an item before calling this.
void CReportModel::BuildTree()
{
    m_rows.clear();
    BuildTree(&m_root);
    m_nRowCount = static_cast<int>(m_rows.size());
    MarkRowsStale();
}

// Lists a node before its children and goes down through open nodes only. Items below a closed
// node get no row, and their indent and tree state stay as they were until the branch is opened.
void CReportModel::BuildTree(structTREEITEM* lpTreeItem)
{
    for (structTREEITEM* c = lpTreeItem->lpChildren; c; c = c->lpNext) {
        m_rows.push_back(c->iItem);
        structITEM& item = m_items[static_cast<size_t>(c->iItem)];
        item.iIndent = c->nLevel;
        // Both flags are cleared first, so a node that has lost its last child ends up with
        // neither.
        item.nState &= ~(RVIS_TREECLOSED | RVIS_TREEOPEN);
        if (c->lpChildren) {
            item.nState |= c->bOpen ? RVIS_TREEOPEN : RVIS_TREECLOSED;
            if (c->bOpen)
                BuildTree(c);
        }
    }
}

// Links the node under lpParent and sets its level, but leaves the rows to BuildTree. Levels
// further down are not updated, which suits TreeSort because it puts nodes back under the same
// parent.
void CReportModel::InsertTree(structTREEITEM* lpParent, HTREEITEM hInsertAfter, structTREEITEM* lpItem,
                              int iSubItem, bool bAscending)
{
    lpItem->lpParent = lpParent;
    lpItem->nLevel = lpParent->nLevel + 1;
    lpItem->lpNext = nullptr;

    // ppLink is the address of the link to change, so the first, a middle and the last place need
    // no separate code at the end.
    structTREEITEM** ppLink = &lpParent->lpChildren;
    if (!lpParent->lpChildren || hInsertAfter == RvTreeFirst()) {
        // first place
    } else if (hInsertAfter == RvTreeSort()) {
        // A node with its own subitem is compared by that one, otherwise by the subitem given by
        // the caller. Two siblings can therefore be compared by different columns.
        const int iKey = lpItem->iSubItem >= 0 ? lpItem->iSubItem : iSubItem;
        while (*ppLink) {
            structTREEITEM* c = *ppLink;
            const int iKeyC = c->iSubItem >= 0 ? c->iSubItem : iSubItem;
            const int r = CompareItems(lpItem->iItem, iKey, c->iItem, iKeyC);
            // Stops before the first sibling that must come later. Adding C to B, D ascending
            // passes B, stops at D, and the link changed is B's lpNext. A tie also stops, so the
            // new node goes in front of its equals.
            if (bAscending ? r <= 0 : r >= 0)
                break;
            ppLink = &c->lpNext;
        }
    } else {
        // After the named sibling; at the end for TVI_LAST or a handle that is
        // not a child of this parent.
        structTREEITEM** ppEnd = &lpParent->lpChildren;
        structTREEITEM** ppAfter = nullptr;
        while (*ppEnd) {
            if (Handle(*ppEnd) == hInsertAfter)
                ppAfter = &(*ppEnd)->lpNext;
            ppEnd = &(*ppEnd)->lpNext;
        }
        ppLink = ppAfter ? ppAfter : ppEnd;
    }
    lpItem->lpNext = *ppLink;
    *ppLink = lpItem;
}

// Adds the item record and its tree node together. A null hParent means the root. Once
// GetTreeFocus has run, every way out must call SetTreeFocus, or the control would be left without
// a focus.
HTREEITEM CReportModel::InsertItem(_RVITEM* lpItem, HTREEITEM hParent, HTREEITEM hInsertAfter, int iTreeSubItem)
{
    if (!lpItem || !(m_dwStyle & RVS_TREEVIEW) || IsVirtual())
        return nullptr;
    structTREEITEM* lpParent = hParent ? NodeFromHandle(hParent) : &m_root;

    structTREEITEM* lpFocus = GetTreeFocus();
    structTREEITEM* lpNode = new (std::nothrow) structTREEITEM;
    if (!lpNode) {
        SetTreeFocus(lpFocus);
        return nullptr;
    }
    _RVITEM rvi = *lpItem;
    // The record is a copy, so the caller's stays unchanged. The index asked for is one past the
    // last item, and the text belongs to subitem 0.
    rvi.iItem = static_cast<int>(m_items.size());
    rvi.iSubItem = 0;
    const int iItem = InsertItemImpl(&rvi);
    if (iItem < 0) {
        delete lpNode;
        SetTreeFocus(lpFocus);
        return nullptr;
    }
    // Node and item must point at each other before BuildTree, which reaches the item through
    // iItem, and before the focus functions, which reach the node through lpTreeItem.
    lpNode->iItem = iItem;
    lpNode->iSubItem = iTreeSubItem;
    m_items[static_cast<size_t>(iItem)].lpTreeItem = lpNode;
    InsertTree(lpParent, hInsertAfter, lpNode, 0, true);
    BuildTree();
    SetTreeFocus(lpFocus);
    OnScrollChanged();
    InvalidateItemArea();
    return Handle(lpNode);
}

HTREEITEM CReportModel::InsertItem(const char* lpszText, int iImage, int iCheck, int iTextColor, HTREEITEM hParent,
                                   HTREEITEM hInsertAfter, int iTreeSubItem)
{
    _RVITEM rvi = TextItem(lpszText, iImage, iCheck, iTextColor);
    return InsertItem(&rvi, hParent, hInsertAfter, iTreeSubItem);
}

// Removes the node with its whole branch. The root can't be deleted this way.
bool CReportModel::DeleteItem(HTREEITEM hItem)
{
    if (!(m_dwStyle & RVS_TREEVIEW))
        return false;
    structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || lpNode == &m_root)
        return false;

    structTREEITEM* lpFocus = GetTreeFocus();
    // The new focus is picked while the links still exist. If it lies in the deleted branch, it
    // goes to the next sibling, else to the parent, and for a last top-level node to the edit row,
    // which SetTreeFocus uses for null.
    if (lpFocus && (lpFocus == lpNode || IsDescendent(Handle(lpNode), Handle(lpFocus)))) {
        if (lpNode->lpNext)
            lpFocus = lpNode->lpNext;
        else
            lpFocus = lpNode->lpParent == &m_root ? nullptr : lpNode->lpParent;
    }
    DeleteItemImpl(lpNode, false);
    BuildTree();
    SetTreeFocus(lpFocus);
    OnScrollChanged();
    InvalidateItemArea();
    return true;
}

// Deletes from the bottom up. Each nested call unlinks the first child, which is what ends the
// loop. With bChildrenOnly the node itself stays and loses its descendants.
void CReportModel::DeleteItemImpl(structTREEITEM* lpTreeItem, bool bChildrenOnly)
{
    while (lpTreeItem->lpChildren)
        DeleteItemImpl(lpTreeItem->lpChildren, false);
    if (bChildrenOnly)
        return;
    // The item record goes first, while iItem can still be read. The node is then unlinked using
    // its lpNext, and freed last.
    DeleteItemImpl(lpTreeItem->iItem);
    structTREEITEM** pp = &lpTreeItem->lpParent->lpChildren;
    while (*pp && *pp != lpTreeItem)
        pp = &(*pp)->lpNext;
    if (*pp)
        *pp = lpTreeItem->lpNext;
    delete lpTreeItem;
}

// Returns the outermost closed ancestor, or the node itself if all ancestors are open. If A and
// its child B are both closed, a node below B yields A, because B has no row either.
structTREEITEM* CReportModel::GetVisibleAncestor(structTREEITEM* lpTreeItem) const
{
    structTREEITEM* lpVisible = lpTreeItem;
    for (structTREEITEM* p = lpTreeItem->lpParent; p && p != &m_root; p = p->lpParent)
        if (!p->bOpen)
            lpVisible = p;
    return lpVisible;
}

// Clears the selection below the node but not on the node itself. A stack replaces recursion: each
// node taken off pushes its first child and its next sibling, which reaches the whole branch.
void CReportModel::DeselectDescendents(structTREEITEM* lpTreeItem)
{
    std::vector<structTREEITEM*> stack;
    if (lpTreeItem->lpChildren)
        stack.push_back(lpTreeItem->lpChildren);
    bool bChanged = false;
    while (!stack.empty()) {
        structTREEITEM* p = stack.back();
        stack.pop_back();
        structITEM& item = m_items[static_cast<size_t>(p->iItem)];
        if (item.nState & RVIS_SELECTED) {
            // The state bit and the m_selection list describe the same thing and must change
            // together.
            item.nState &= ~RVIS_SELECTED;
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), p->iItem), m_selection.end());
            bChanged = true;
        }
        if (p->lpChildren)
            stack.push_back(p->lpChildren);
        if (p->lpNext)
            stack.push_back(p->lpNext);
    }
    if (bChanged)
        InvalidateItemArea();
}

// Takes the focus away rather than just reading it: the focused bit is cleared and m_iFocusRow
// becomes -2. SetTreeFocus has to follow. Null comes back when the edit row had the focus or there
// was none.
structTREEITEM* CReportModel::GetTreeFocus()
{
    structTREEITEM* lpNode = nullptr;
    if (m_iFocusRow == -1) {
        if (!IsVirtual())
            m_editItem.nState &= ~RVIS_FOCUSED;
    } else if (m_iFocusRow >= 0) {
        const int iItem = GetItemFromRow(m_iFocusRow);
        if (iItem >= 0 && !IsVirtual()) {
            structITEM& item = m_items[static_cast<size_t>(iItem)];
            item.nState &= ~RVIS_FOCUSED;
            lpNode = item.lpTreeItem;
        }
    }
    m_iFocusRow = -2;
    return lpNode;
}

// Gives the focus to a node, or to the edit row for null. It looks up the node's row, so BuildTree
// must have run after any change to the tree.
void CReportModel::SetTreeFocus(structTREEITEM* lpTreeItem)
{
    if (!lpTreeItem) {
        m_iFocusRow = -1;
        if (!IsVirtual())
            m_editItem.nState |= RVIS_FOCUSED;
        return;
    }
    const int iRow = GetRowFromItem(lpTreeItem->iItem);
    // The node has no row, for instance inside a closed branch. The focus row is left as it is and
    // the view goes to the top.
    if (iRow == -2) {
        SetTopRow(0);
        return;
    }
    m_iFocusRow = iRow;
    m_items[static_cast<size_t>(lpTreeItem->iItem)].nState |= RVIS_FOCUSED;
    ScrollFocusIntoView();
}

// The rows come first, because the focus needs their new numbers. A focus hidden by closing moves
// up to the ancestor that still shows. The selection below the focused node is dropped, also when
// the focus did not have to move.
void CReportModel::AfterExpand(structTREEITEM* lpFocus)
{
    BuildTree();
    structTREEITEM* lpVisible = lpFocus ? GetVisibleAncestor(lpFocus) : nullptr;
    SetTreeFocus(lpVisible);
    if (lpVisible)
        DeselectDescendents(lpVisible);
    OnScrollChanged();
    InvalidateItemArea();
}

// nCode 0 closes, 1 opens and 2 toggles. A node without children also accepts the flag, but
// BuildTree gives it no open or closed state.
bool CReportModel::Expand(HTREEITEM hItem, unsigned nCode)
{
    if (!IsTreeMode() || nCode > 2)
        return false;
    structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || lpNode == &m_root)
        return false;
    structTREEITEM* lpFocus = GetTreeFocus();
    lpNode->bOpen = nCode == 2 ? !lpNode->bOpen : nCode == 1;
    AfterExpand(lpFocus);
    return true;
}

bool CReportModel::ToggleNode(structTREEITEM* lpTreeItem)
{
    return lpTreeItem && Expand(Handle(lpTreeItem), 2);
}

// nDepth counts the levels below the node: 0 changes the node alone, 1 also its children, and a
// negative value goes all the way down. The root's flag is skipped because BuildTree lists its
// children regardless. With code 2 each node is flipped by its own state.
void CReportModel::ExpandAllImpl(structTREEITEM* lpTreeItem, unsigned nCode, int nDepth)
{
    if (lpTreeItem != &m_root)
        lpTreeItem->bOpen = nCode == 2 ? !lpTreeItem->bOpen : nCode == 1;
    if (nDepth == 0)
        return;
    for (structTREEITEM* c = lpTreeItem->lpChildren; c; c = c->lpNext)
        ExpandAllImpl(c, nCode, nDepth < 0 ? -1 : nDepth - 1);
}

bool CReportModel::ExpandAll(HTREEITEM hItem, unsigned nCode, int nDepth)
{
    if (!IsTreeMode() || nCode > 2)
        return false;
    structTREEITEM* lpNode = hItem ? NodeFromHandle(hItem) : &m_root;
    // One rebuild after all nodes changed: the focus only ever moves up to a
    // closed ancestor, so the result equals expanding node by node.
    structTREEITEM* lpFocus = GetTreeFocus();
    ExpandAllImpl(lpNode, nCode, nDepth);
    AfterExpand(lpFocus);
    return true;
}

// Opens the closed ancestors, since a node below one has no row to scroll to, and then lets the
// item version do the scrolling.
bool CReportModel::EnsureVisible(HTREEITEM hItem, bool bWhole)
{
    structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || lpNode == &m_root)
        return false;
    bool bOpened = false;
    for (structTREEITEM* p = lpNode->lpParent; p && p != &m_root; p = p->lpParent)
        if (!p->bOpen) {
            p->bOpen = true;
            bOpened = true;
        }
    if (bOpened) {
        // Opening branches can't hide the focused row, it can only shift it. So the focused bit
        // may stay, and it is enough to look up the item's new row.
        const int iFocusItem = GetItemFromRow(m_iFocusRow);
        BuildTree();
        if (iFocusItem >= 0)
            m_iFocusRow = GetRowFromItem(iFocusItem);
        OnScrollChanged();
        InvalidateItemArea();
    }
    return EnsureVisible(lpNode->iItem, bWhole);
}

// nCode 0 gives the top-level ancestor, 1 the next sibling, 2 the previous sibling, 3 the parent,
// 4 the first child and 5 the focused node, for which hItem is ignored. A top-level node has no
// parent here; the root is not reported.
HTREEITEM CReportModel::GetNextItem(HTREEITEM hItem, unsigned nCode) const
{
    if (nCode == 5) {
        const int iItem = GetItemFromRow(m_iFocusRow);
        if (iItem < 0 || iItem >= static_cast<int>(m_items.size()) || IsVirtual())
            return nullptr;
        return Handle(m_items[static_cast<size_t>(iItem)].lpTreeItem);
    }
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode)
        return nullptr;
    switch (nCode) {
    case 0:
        if (lpNode == &m_root)
            return nullptr;
        while (lpNode->lpParent && lpNode->lpParent != &m_root)
            lpNode = lpNode->lpParent;
        return Handle(lpNode);
    case 1:
        return Handle(lpNode->lpNext);
    case 2: {
        if (!lpNode->lpParent)
            return nullptr;
        const structTREEITEM* lpPrev = nullptr;
        // Siblings are linked forwards only, so the previous one is found by walking from the
        // first child. For the first child itself the result is null.
        for (const structTREEITEM* c = lpNode->lpParent->lpChildren; c && c != lpNode; c = c->lpNext)
            lpPrev = c;
        return Handle(lpPrev);
    }
    case 3:
        return lpNode->lpParent && lpNode->lpParent != &m_root ? Handle(lpNode->lpParent) : nullptr;
    case 4:
        return Handle(lpNode->lpChildren);
    default:
        return nullptr;
    }
}

// Counts nodes whether their branches are open or not, so the result can exceed the number of
// rows. Two top-level nodes, one with three children, give 2, or 5 with bRecurse.
int CReportModel::GetItemCount(HTREEITEM hParent, bool bRecurse) const
{
    const structTREEITEM* lpNode = hParent ? NodeFromHandle(hParent) : &m_root;
    int n = 0;
    for (const structTREEITEM* c = lpNode->lpChildren; c; c = c->lpNext) {
        ++n;
        if (bRecurse)
            n += GetItemCount(Handle(c), true);
    }
    return n;
}

bool CReportModel::HasChildren(HTREEITEM hItem) const
{
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    return lpNode && lpNode->lpChildren;
}

// Tests the direct parent only. Top-level nodes are children of RvTreeRoot().
bool CReportModel::IsChild(HTREEITEM hParent, HTREEITEM hItem) const
{
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    return lpNode && lpNode->lpParent == NodeFromHandle(hParent);
}

// A node is not its own descendant, which is why DeleteItem also tests for equality.
bool CReportModel::IsDescendent(HTREEITEM hAncestor, HTREEITEM hItem) const
{
    const structTREEITEM* lpAncestor = NodeFromHandle(hAncestor);
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || !lpAncestor)
        return false;
    for (const structTREEITEM* p = lpNode->lpParent; p; p = p->lpParent)
        if (p == lpAncestor)
            return true;
    return false;
}

int CReportModel::GetItemIndex(HTREEITEM hItem) const
{
    const structTREEITEM* lpNode = NodeFromHandle(hItem);
    return lpNode ? lpNode->iItem : -2;
}

// Negative indexes such as -1 for the edit row have no node and give null, while an index past the
// end is treated as an invalid argument.
HTREEITEM CReportModel::GetItemHandle(int iItem) const
{
    if (iItem < 0)
        return nullptr;
    if (iItem >= static_cast<int>(m_items.size()))
        RaiseInvalidArgument();
    return Handle(m_items[static_cast<size_t>(iItem)].lpTreeItem);
}

// Changes the subitem by which InsertTree compares this node. Siblings already in place are not
// sorted again.
bool CReportModel::SetTreeSubItem(HTREEITEM hItem, int iSubItem)
{
    structTREEITEM* lpNode = NodeFromHandle(hItem);
    if (!lpNode || lpNode == &m_root)
        return false;
    lpNode->iSubItem = iSubItem;
    InvalidateItemArea();
    return true;
}

}  // namespace mfc
