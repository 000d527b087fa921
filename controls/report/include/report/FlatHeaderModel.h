// Arithmetic of the flat header without its window: spreading the parent's
// width over the columns, the width range of a divider drag, where a dragged
// column drops and the order that results, the width rules of extended items,
// and the flat list's stored column layout.
#pragma once

#include "report/ReportTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace mfc {

// Drop results of a column drag.
constexpr int FHDROP_OUTSIDE = -1;
constexpr int FHDROP_HEADER = 0;
constexpr int FHDROP_TARGET = 1;
constexpr int FHDROP_KEPT = 2;

// The width that "no maximum" stands for in the sizing rules.
constexpr int kFlatHeaderNoMax = 0x4000;

// Working record of the auto-size routine.
struct structFHAutoSize {
    int iItem = 0;
    int iWidth = 0;
    int iMinWidth = 0;
    int iMaxWidth = 0;  // 0 or less: none
};

namespace flatheader {

// The pixels to spread: the parent's width (at least the columns' minima),
// less the right edge of the column after which sizing starts (or 0).
// Returns -1 when there is nothing to size.
LMREPORT_API int AutoSizeAvailable(int nParentWidth, int nSumMin, int nItemRight);

// Scales the columns to nAvail pixels, keeps each in its range, then hands
// out what rounding left over one pixel at a time in display order.
LMREPORT_API void DistributeAutoSize(std::vector<structFHAutoSize>& columns, int nAvail);

// Width range of a column while its divider is dragged.
struct DividerRange {
    int nMinWidth = 0;
    int nMaxWidth = 0;  // 0: none
};

// nMin, nMax: the column's own limits; with auto-size mode 1 and a column
// that is not the last, the columns right of it (their limits as reported)
// must still fit between the divider and the client's right edge.
LMREPORT_API DividerRange ComputeDividerRange(int nMin, int nMax, bool bAutoSizeLimits,
                                              const std::vector<structFHAutoSize>& rightColumns, int nClientRight,
                                              int nColumnLeft);

// Drop position over the item at display position iOrder spanning
// [nLeft, nRight): after it when the point lies right of its centre.
LMREPORT_API int DropPositionOver(int iOrder, int nLeft, int nRight, int x);

// -1 when dropping at iDrop would leave the dragged column where it is.
LMREPORT_API int EffectiveDropPosition(int iDrop, int iDraggedOrder);

// The drop result of a drag: over an item, else kept in the header, else on
// the drop target, else outside.
LMREPORT_API int DragDropResult(bool bOverItem, bool bKeepInHeader, bool bInTarget);

// The order after moving the column at display position iFrom to the drop
// position iTo (0..count).
LMREPORT_API std::vector<int> ReorderForDrop(const std::vector<int>& order, int iFrom, int iTo);

// Width rules of an extended item: auto-fit first, then the range unless the
// width is locked. Returns true when the width changed.
LMREPORT_API bool ApplyItemExWidth(int iWidth, unsigned uExStyle, int nMinWidth, int nMaxWidth, int iFitWidth,
                                   int* piNewWidth);

// The flat list's layout: the count, every width, then the order array.
LMREPORT_API std::string FormatListProfile(const std::vector<int>& widths, const std::vector<int>& order);

// Reads a stored layout for a header of nItems columns; false (and nothing
// filled) unless the count matches, every number is there, widths are not
// negative and the order is a permutation.
LMREPORT_API bool ParseListProfile(std::string_view strProfile, int nItems, std::vector<int>* pWidths,
                                   std::vector<int>* pOrder);

}  // namespace flatheader
}  // namespace mfc
