/*
 * Does the arithmetic of a column header on plain numbers: widths, divider limits, drag and drop,
 * and the profile text. The functions share no state, so each result depends on the arguments
 * alone. Automatic sizing takes two steps: AutoSizeAvailable gives a pixel count, and
 * DistributeAutoSize spreads such a count over the columns. A drop position counts the gaps
 * between items with the dragged item still in place; DropPositionOver, EffectiveDropPosition and
 * ReorderForDrop all use that numbering.
 */
#include "report/FlatHeaderModel.h"

#include "report/ProfileReader.h"

#include <algorithm>

namespace mfc {
namespace flatheader {

namespace {

// A maximum of zero or less means no limit; the substitute lets the callers compare and sum
// without a special case.
int MaxOrNone(int nMax)
{
    return nMax > 0 ? nMax : kFlatHeaderNoMax;
}

}  // namespace

// A parent 500 wide with nSumMin 300 and nItemRight 120 leaves 380; with nSumMin 600 the minimums
// win and leave 480.
int AutoSizeAvailable(int nParentWidth, int nSumMin, int nItemRight)
{
    if (nParentWidth <= 0)
        return -1;
    return std::max(nParentWidth, nSumMin) - std::max(nItemRight, 0);
}

// Shares nAvail in proportion to the current widths, clamps, then corrects the rounding. Widths
// 100 and 50 with nAvail 100 become 66 and 33, and the missing pixel goes to the first column.
void DistributeAutoSize(std::vector<structFHAutoSize>& columns, int nAvail)
{
    if (columns.empty())
        return;
    long long nSumWidth = 0;
    for (const structFHAutoSize& c : columns)
        nSumWidth += c.iWidth;
    // Avoids a division by zero; columns without width get a share of 0 and grow from their
    // minimum in the loop below.
    if (nSumWidth < 1)
        nSumWidth = 1;

    long long nTotal = 0;
    for (structFHAutoSize& c : columns) {
        long long w = static_cast<long long>(c.iWidth) * nAvail / nSumWidth;
        w = std::max<long long>(w, c.iMinWidth);
        // Applied after the minimum, so the maximum wins when the two conflict.
        w = std::min<long long>(w, MaxOrNone(c.iMaxWidth));
        c.iWidth = static_cast<int>(w);
        nTotal += w;
    }

    // One pixel per column and visit, in display order, round after round,
    // until the total fits or a whole round changes nothing.
    while (nTotal != nAvail) {
        bool bChanged = false;
        for (structFHAutoSize& c : columns) {
            if (nTotal == nAvail)
                break;
            if (nTotal < nAvail && c.iWidth < MaxOrNone(c.iMaxWidth)) {
                ++c.iWidth;
                ++nTotal;
                bChanged = true;
            } else if (nTotal > nAvail && c.iWidth > c.iMinWidth) {
                --c.iWidth;
                --nTotal;
                bChanged = true;
            }
        }
        // Reached when the limits leave no column room to move; the total then stays different
        // from nAvail.
        if (!bChanged)
            break;
    }
}

DividerRange ComputeDividerRange(int nMin, int nMax, bool bAutoSizeLimits,
                                 const std::vector<structFHAutoSize>& rightColumns, int nClientRight, int nColumnLeft)
{
    DividerRange range{nMin, nMax};
    if (bAutoSizeLimits && !rightColumns.empty()) {
        long long nSumMin = 0;
        long long nSumMax = 0;
        for (const structFHAutoSize& c : rightColumns) {
            nSumMin += c.iMinWidth;
            nSumMax += MaxOrNone(c.iMaxWidth);
        }
        // The columns to the right must fit between their summed minimums and maximums. With
        // nClientRight 499 and nColumnLeft 100 the room is 400; right-hand minimums of 100 and
        // maximums of 200 in total limit this column to 200 through 300, within its own limits.
        const long long nRoom = static_cast<long long>(nClientRight) + 1 - nColumnLeft;
        range.nMaxWidth = static_cast<int>(std::min<long long>(MaxOrNone(nMax), nRoom - nSumMin));
        range.nMinWidth = static_cast<int>(std::max<long long>(nMin, nRoom - nSumMax));
    }
    return range;
}

int DropPositionOver(int iOrder, int nLeft, int nRight, int x)
{
    return x > (nLeft + nRight) / 2 ? iOrder + 1 : iOrder;
}

int EffectiveDropPosition(int iDrop, int iDraggedOrder)
{
    // The gaps before and after the dragged item both leave it where it is, so neither counts as a
    // move.
    return iDrop == iDraggedOrder || iDrop == iDraggedOrder + 1 ? -1 : iDrop;
}

int DragDropResult(bool bOverItem, bool bKeepInHeader, bool bInTarget)
{
    if (bOverItem)
        return FHDROP_HEADER;
    if (bKeepInHeader)
        return FHDROP_KEPT;
    return bInTarget ? FHDROP_TARGET : FHDROP_OUTSIDE;
}

std::vector<int> ReorderForDrop(const std::vector<int>& order, int iFrom, int iTo)
{
    const int n = static_cast<int>(order.size());
    if (iFrom < 0 || iFrom >= n || iTo < 0 || iTo > n)
        return order;
    std::vector<int> result = order;
    const int iItem = result[static_cast<size_t>(iFrom)];
    result.erase(result.begin() + iFrom);
    // Removing the item shifts the later gaps down by one. Moving index 0 to gap 3 in 4 5 6 7
    // inserts at 2 and gives 5 6 4 7.
    const int iPlace = iFrom < iTo ? iTo - 1 : iTo;
    result.insert(result.begin() + iPlace, iItem);
    return result;
}

bool ApplyItemExWidth(int iWidth, unsigned uExStyle, int nMinWidth, int nMaxWidth, int iFitWidth, int* piNewWidth)
{
    bool bChanged = false;
    if (uExStyle & FHX_AUTOFIT) {
        iWidth = iFitWidth;
        bChanged = true;
    }
    // A locked width skips the limits but not the automatic fit above.
    if (!(uExStyle & FHX_LOCKWIDTH)) {
        if (iWidth < nMinWidth) {
            iWidth = nMinWidth;
            bChanged = true;
        }
        if (nMaxWidth > 0 && iWidth > nMaxWidth) {
            iWidth = nMaxWidth;
            bChanged = true;
        }
    }
    *piNewWidth = iWidth;
    return bChanged;
}

// Widths 80 and 120 with order 1, 0 give "2 80 120 1 0".
std::string FormatListProfile(const std::vector<int>& widths, const std::vector<int>& order)
{
    std::string s = std::to_string(widths.size());
    for (int w : widths)
        s += " " + std::to_string(w);
    for (int o : order)
        s += " " + std::to_string(o);
    return s;
}

bool ParseListProfile(std::string_view strProfile, int nItems, std::vector<int>* pWidths, std::vector<int>* pOrder)
{
    if (strProfile.empty() || nItems <= 0)
        return false;
    ProfileReader reader(strProfile);
    int nCount = 0;
    if (!reader.Read(&nCount) || nCount != nItems)
        return false;
    std::vector<int> widths(static_cast<size_t>(nItems));
    for (int& w : widths)
        if (!reader.SkipAndRead(&w) || w < 0)
            return false;
    std::vector<int> order(static_cast<size_t>(nItems));
    std::vector<bool> seen(static_cast<size_t>(nItems), false);
    for (int& o : order) {
        // With nItems values in range and no repeats, the order is a full permutation. The outputs
        // are written only after this check has passed for all of them.
        if (!reader.SkipAndRead(&o) || o < 0 || o >= nItems || seen[static_cast<size_t>(o)])
            return false;
        seen[static_cast<size_t>(o)] = true;
    }
    *pWidths = std::move(widths);
    *pOrder = std::move(order);
    return true;
}

}  // namespace flatheader
}  // namespace mfc
