// Sorting, searching and the wildcard match of the report model.
#include "report/ReportModel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mfc {

namespace {

// Compares instead of subtracting, so the sign stays right where a difference would overflow an
// int.
int CompareInts(int a, int b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Byte-wise, case-sensitive comparison by character code.
int CompareTexts(const char* a, const char* b)
{
    // A null text counts as an empty one, so null and "" compare as equal.
    return std::strcmp(a ? a : "", b ? b : "");
}

}  // namespace

// Stores the callback without sorting again. A null pointer brings back the built-in comparison in
// CompareItems, and lParamSort is handed to the callback unchanged.
bool CReportModel::SetSortCallback(RvCompareFunc lpfnCompare, RvLParam lParamSort)
{
    m_lpfnCompare = lpfnCompare;
    m_lParamSort = lParamSort;
    return true;
}

// Takes item indexes, not rows. A callback, when set, decides alone and no cell is read. Otherwise
// text decides, and check state or image count just when both texts are empty. If one text is
// empty, that cell sorts first, as "" is less than any other string.
int CReportModel::CompareItems(int iItem1, int iSubItem1, int iItem2, int iSubItem2)
{
    if (m_lpfnCompare)
        return m_lpfnCompare(iItem1, iSubItem1, iItem2, iSubItem2, m_lParamSort);

    char sz1[kItemTextBuffer] = "";
    char sz2[kItemTextBuffer] = "";
    auto read = [this](int iItem, int iSubItem, char* sz, _RVITEM& rvi) {
        // A cell that can't be read is turned into a blank one without check or image, so the
        // comparison below never sees half-filled values.
        if (!ReadCell(rvi, iItem, iSubItem, RVIF_IMAGE | RVIF_CHECK, sz)) {
            sz[0] = '\0';
            rvi.iImage = -1;
            rvi.iCheck = -1;
        }
    };
    _RVITEM a, b;
    read(iItem1, iSubItem1, sz1, a);
    read(iItem2, iSubItem2, sz2, b);
    if (!sz1[0] && !sz2[0]) {
        // One cell with a check state is enough to compare by it. The other then counts as -1, so
        // a cell without a check sorts before an unchecked one with state 0.
        if (a.iCheck >= 0 || b.iCheck >= 0)
            return CompareInts(a.iCheck, b.iCheck);
        return CompareInts(a.iImage, b.iImage);
    }
    return CompareTexts(sz1, sz2);
}

// Compares values already held in two records, so nothing is read from the model and the sort
// callback is not asked. Once one record has RVIF_CHECK, iCheck of both is used, so both need a
// meaningful value there.
int CReportModel::CompareItems(_RVITEM* lpItem1, _RVITEM* lpItem2)
{
    const bool bText1 = lpItem1->lpszText && lpItem1->lpszText[0];
    const bool bText2 = lpItem2->lpszText && lpItem2->lpszText[0];
    if (bText1 || bText2)
        return CompareTexts(lpItem1->lpszText, lpItem2->lpszText);
    if ((lpItem1->nMask & RVIF_CHECK) || (lpItem2->nMask & RVIF_CHECK))
        return CompareInts(lpItem1->iCheck, lpItem2->iCheck);
    return CompareInts(lpItem1->iImage, lpItem2->iImage);
}

// Sorts the part iLow to iHigh of m_rows, both ends included and clamped to the existing rows.
// Only the row order changes; the items keep their indexes. Equal items may change their relative
// order.
void CReportModel::QuickSort(int iSubItem, int iLow, int iHigh, bool bAscending)
{
    iLow = std::max(iLow, 0);
    iHigh = std::min(iHigh, static_cast<int>(m_rows.size()) - 1);
    // The smaller part is sorted by recursion and the larger one by the loop,
    // so the depth stays logarithmic whatever the comparisons say.
    while (iLow < iHigh) {
        // The pivot is kept as an item index, not as a position, because the swaps below can move
        // its row. Taking the middle row splits rows that are already sorted evenly.
        const int iPivot = m_rows[static_cast<size_t>((iLow + iHigh) / 2)];
        int i = iLow;
        int j = iHigh;
        do {
            // The scans stop at the ends of the range even when an
            // application comparison is not consistent.
            if (bAscending) {
                while (i < iHigh && CompareItems(m_rows[static_cast<size_t>(i)], iSubItem, iPivot, iSubItem) < 0)
                    ++i;
                while (j > iLow && CompareItems(m_rows[static_cast<size_t>(j)], iSubItem, iPivot, iSubItem) > 0)
                    --j;
            } else {
                while (i < iHigh && CompareItems(m_rows[static_cast<size_t>(i)], iSubItem, iPivot, iSubItem) > 0)
                    ++i;
                while (j > iLow && CompareItems(m_rows[static_cast<size_t>(j)], iSubItem, iPivot, iSubItem) < 0)
                    --j;
            }
            if (i < j)
                std::swap(m_rows[static_cast<size_t>(i)], m_rows[static_cast<size_t>(j)]);
            // Both scans stop at items equal to the pivot, so i and j must move on even when they
            // meet or nothing was swapped; without this the loop would not end. For rows B, A the
            // pivot is B, the swap gives A, B, and i = 1, j = 0 ends the pass.
            if (i <= j) {
                ++i;
                --j;
            }
        } while (i <= j);

        // The pass leaves iLow..j and i..iHigh to be sorted. With iLow = 0, j = 2, i = 3 and iHigh
        // = 9, the recursion takes 0..2 and the loop goes on with 3..9.
        if (j - iLow < iHigh - i) {
            if (iLow < j)
                QuickSort(iSubItem, iLow, j, bAscending);
            iLow = i;
        } else {
            if (i < iHigh)
                QuickSort(iSubItem, i, iHigh, bAscending);
            iHigh = j;
        }
    }
}

// An insertion sort on the sibling chain: the chain is taken off the parent and its nodes go back
// one by one through InsertTree, which finds the sorted place. The cost grows with the square of
// the number of siblings. Rows are not touched, so BuildTree has to follow.
void CReportModel::TreeSort(int iSubItem, structTREEITEM* lpParent, bool bAscending, bool bRecurse)
{
    if (!lpParent)
        return;
    structTREEITEM* lpChild = lpParent->lpChildren;
    lpParent->lpChildren = nullptr;
    while (lpChild) {
        // InsertTree overwrites lpNext, so the rest of the chain must be remembered first.
        structTREEITEM* lpNext = lpChild->lpNext;
        if (bRecurse)
            TreeSort(iSubItem, lpChild, bAscending, true);
        InsertTree(lpParent, RvTreeSort(), lpChild, iSubItem, bAscending);
        lpChild = lpNext;
    }
}

// Records column and direction in the header first, where ResortItems finds them later, then sorts
// either the tree or the row list. A list without rows returns false although the sort column has
// been set by then.
bool CReportModel::SortItems(int iSubItem, bool bAscending)
{
    if (IsVirtual())
        return false;
    const int iColumn = GetColumnFromSubItem(iSubItem);
    if (iColumn < 0)
        return false;
    m_pHeader->SetSortColumn(GetHeaderItemFromColumn(iColumn), bAscending);

    if (m_dwStyle & RVS_TREEVIEW) {
        // The focus must be taken as a node while the old row numbers still hold, since BuildTree
        // replaces them all. SetTreeFocus then looks up the new row.
        structTREEITEM* lpFocus = GetTreeFocus();
        TreeSort(iSubItem, &m_root, bAscending, true);
        BuildTree();
        SetTreeFocus(lpFocus);
        InvalidateItemArea();
        return true;
    }
    if (m_nRowCount == 0)
        return false;
    // Sorting moves rows but not items, so the focus is remembered by item and its row is looked
    // up again afterwards.
    const int iFocusItem = GetItemFromRow(m_iFocusRow);
    QuickSort(iSubItem, 0, m_nRowCount - 1, bAscending);
    MarkRowsStale();
    if (iFocusItem >= 0) {
        m_iFocusRow = GetRowFromItem(iFocusItem);
        SetTopRow(std::min(m_iFocusRow, GetLastTopRow()));
    }
    InvalidateItemArea();
    return true;
}

bool CReportModel::ResortItems()
{
    int iSubItem = -1;
    int bAscending = 0;
    if (!GetSortSettings(&iSubItem, &bAscending))
        return false;
    return SortItems(iSubItem, bAscending != 0);
}

// The sort column is stored as a header item, and that item's lParam gives the subitem. Either
// pointer may be null. On failure *piSubItem becomes -1 and *pbAscending is left alone, so callers
// should preset it.
bool CReportModel::GetSortSettings(int* piSubItem, int* pbAscending) const
{
    bool bAscending = false;
    const int iHeaderItem = m_pHeader ? m_pHeader->GetSortColumn(&bAscending) : -1;
    ReportHeaderItem hi;
    if (iHeaderItem < 0 || !m_pHeader->GetItem(iHeaderItem, hi)) {
        if (piSubItem)
            *piSubItem = -1;
        return false;
    }
    if (piSubItem)
        *piSubItem = static_cast<int>(hi.lParam);
    if (pbAscending)
        *pbAscending = bAscending ? 1 : 0;
    return true;
}

// The parent is told first, and a non-zero answer cancels the sort. The notification goes out even
// when the style forbids sorting.
void CReportModel::OnHeaderItemClick(int iHeaderItem)
{
    EndEditKeepText();
    if (NotifyHeader(RVN_HEADERCLICK, iHeaderItem) != 0)
        return;
    if (m_dwStyle & (RVS_NOSORT | RVS_OWNERDATA))
        return;
    ReportHeaderItem hi;
    if (!m_pHeader || !m_pHeader->GetItem(iHeaderItem, hi))
        return;
    bool bAscending = false;
    const int iSort = m_pHeader->GetSortColumn(&bAscending);
    // Clicking the column that is sorted ascending turns it to descending; every other case sorts
    // ascending. With column 2 ascending, a click on 2 gives descending, the next click on 2
    // ascending again, and a click on 3 ascending.
    SortItems(static_cast<int>(hi.lParam), !(iSort == iHeaderItem && bAscending));
}

// Returns an item index, -1 for the edit row or -2 when nothing matches. The conditions chosen by
// the flags must all hold; with none of them set, the first readable item matches.
int CReportModel::FindItem(const _RVFINDINFO* lpFindInfo, int iSubItem, int iStart)
{
    if (IsVirtual() || !lpFindInfo)
        return -2;
    const int n = GetItemCount();
    const unsigned nFlags = lpFindInfo->nFlags;
    const int iStep = (nFlags & RVFI_UP) ? -1 : 1;
    const bool bWrap = (nFlags & RVFI_WRAP) != 0;
    const char* lpszFind = lpFindInfo->lpszText ? lpFindInfo->lpszText : "";
    const size_t nFind = std::strlen(lpszFind);

    // iStart itself is not tested. With n = 3, iStart = 1 and wrapping downwards, the places are
    // 2, -1 and 0, and then the search is back at 1 and ends.
    int i = iStart + iStep;
    // n items and the edit row: every place is looked at once at most, also
    // when the start lies outside them.
    for (int nSteps = 0; nSteps <= n; ++nSteps) {
        if (i >= n) {
            if (!bWrap)
                return -2;
            i = -1;
        }
        if (i < -1) {
            if (!bWrap)
                return -2;
            i = n - 1;
        }
        // The test at the loop's end runs before wrapping, so a start reached by the wrap itself
        // is caught here. The first step is exempt, which lets a wrapped search from -1 in an
        // empty list still look at the edit row.
        if (i == iStart && nSteps > 0)
            return -2;

        char szText[kItemTextBuffer];
        _RVITEM rvi;
        if (ReadCell(rvi, i, iSubItem, RVIF_IMAGE | RVIF_CHECK | RVIF_LPARAM, szText)) {
            bool bMatch = true;
            if (nFlags & RVFI_TEXT) {
                if (!(rvi.nMask & RVIF_TEXT))
                    bMatch = false;
                else if (nFlags & RVFI_PARTIAL)
                    bMatch = std::strncmp(szText, lpszFind, nFind) == 0;
                else
                    bMatch = std::strcmp(szText, lpszFind) == 0;
            }
            if (bMatch && (nFlags & RVFI_IMAGE))
                bMatch = (rvi.nMask & RVIF_IMAGE) && rvi.iImage == lpFindInfo->iImage;
            if (bMatch && (nFlags & RVFI_CHECK))
                bMatch = (rvi.nMask & RVIF_CHECK) && rvi.iCheck == lpFindInfo->iCheck;
            if (bMatch && (nFlags & RVFI_LPARAM))
                bMatch = rvi.lParam == lpFindInfo->lParam;
            if (bMatch)
                return i;
        }
        i += iStep;
        if (i == iStart)
            return -2;
    }
    return -2;
}

// Ignores case. '?' takes one character but is also accepted at the end of the text, so "ab?"
// matches "ab". The scan goes forward without backtracking.
bool MatchWildcard(std::string_view strText, std::string_view strPattern)
{
    std::string text(strText);
    std::string pattern(strPattern);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : pattern)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    if (text.empty())
        return pattern.empty() || pattern[0] == '*';

    size_t t = 0;
    size_t p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '*') {
            ++p;
            if (p == pattern.size())
                return true;
            // Collects the literal run after the star and looks for its first occurrence from t
            // on. For "a*c?" and "abcd", "c" is found at 2, the plain branch then consumes it, '?'
            // takes "d", and t = 4 equals the text length.
            size_t q = p;
            while (q < pattern.size() && pattern[q] != '*' && pattern[q] != '?')
                ++q;
            const size_t pos = text.find(pattern.substr(p, q - p), t);
            if (pos == std::string::npos)
                return false;
            if (q == pattern.size())
                return true;
            t = pos;
        } else if (c == '?') {
            if (t < text.size())
                ++t;
            ++p;
        } else {
            if (t >= text.size() || text[t] != c)
                return false;
            ++t;
            ++p;
        }
    }
    return t == text.size();
}

}  // namespace mfc
