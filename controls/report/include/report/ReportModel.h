// The report control without its window: items and their sub-item values,
// rows and the row map, the tree, the virtual-mode cache, sorting and search,
// sub-item definitions and columns with the profile string, focus and
// selection, keyboard and mouse rules, and the layout arithmetic over metrics
// that the window (or a test) supplies. The window derives from it, turns
// messages into calls and paints what it holds; the virtual hooks below are
// where the model reaches the window.
#pragma once

#include "report/ReportHeader.h"
#include "report/ReportTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mfc {

// A notification record as the model builds it (the window adds the NMHDR).
struct RvNotify {
    int nCode = 0;
    unsigned nKeys = 0;
    RvPoint point;
    unsigned nFlags = 0;
    HTREEITEM hItem = nullptr;
    int iItem = -2;
    int iSubItem = -1;
    unsigned nState = 0;
    RvLParam lParam = 0;
};

// Comparison function of the application: item 1, sub-item 1, item 2,
// sub-item 2, user value.
typedef int (*RvCompareFunc)(int, int, int, int, RvLParam);

// Virtual keys the model reacts to (the platform's values).
namespace rvkey {
constexpr unsigned kBack = 0x08;
constexpr unsigned kTab = 0x09;
constexpr unsigned kReturn = 0x0D;
constexpr unsigned kEscape = 0x1B;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kPrior = 0x21;
constexpr unsigned kNext = 0x22;
constexpr unsigned kEnd = 0x23;
constexpr unsigned kHome = 0x24;
constexpr unsigned kLeft = 0x25;
constexpr unsigned kUp = 0x26;
constexpr unsigned kRight = 0x27;
constexpr unsigned kDown = 0x28;
}  // namespace rvkey

// Scroll codes (the platform's SB_ values).
namespace rvscroll {
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;
constexpr int kTop = 6;
constexpr int kBottom = 7;
}  // namespace rvscroll

// Mouse key flags of the model's mouse handlers (the platform's MK_ values).
constexpr unsigned kRvKeyShift = 0x0004;
constexpr unsigned kRvKeyControl = 0x0008;

class LMREPORT_API CReportModel {
public:
    CReportModel();
    virtual ~CReportModel();
    CReportModel(const CReportModel&) = delete;
    CReportModel& operator=(const CReportModel&) = delete;

    // ---- Style and properties ------------------------------------------------
    // The control's style copy (the whole window style as last taken).
    unsigned GetStyleCopy() const { return m_dwStyle; }
    void SetStyleCopy(unsigned dwStyle) { m_dwStyle = dwStyle; }
    // The effects of a style change on the model (row height with the grid,
    // focus column) after the window style has changed from old to new.
    void ApplyStyleChange(unsigned dwOldStyle, unsigned dwNewStyle);
    bool IsVirtual() const { return (m_dwStyle & RVS_OWNERDATA) != 0; }
    bool IsTreeMode() const { return (m_dwStyle & (RVS_OUTLINE | RVS_TREEVIEW)) != 0; }

    bool ModifyProperty(unsigned nProperty, RvLParam lValue);
    int GetSpacing() const { return m_iSpacing; }
    const std::string& GetEmptyText() const { return m_strEmptyText; }
    int GetGridStyle() const { return m_iGridStyle; }
    const std::string& GetHeaderTipFormat() const { return m_strTipFormat; }
    unsigned GetNotifyMask() const { return m_nNotifyMask; }
    bool IsCacheEnabled() const { return m_bCache; }
    bool IsPreviewEnabled() const { return m_bPreview; }
    bool IsHScrollEnabled() const { return m_bHScroll; }
    int GetCheckBoxLook() const { return m_iCheckLook; }
    int GetBlendMode() const { return m_iBlendMode; }
    std::uint32_t GetBlendColor() const { return m_crBlend; }
    static char GetSeparator();
    static char GetCopySeparator();
    static std::string GetCopyIndent();

    // ---- Metrics (set by the window's layout, or by a test) ------------------
    int GetItemHeight() const { return m_iItemHeight; }
    void SetItemHeight(int iHeight);
    void SetImageSize(int cx, int cy) { m_cxImage = cx; m_cyImage = cy; }
    void SetCheckSize(int cx, int cy) { m_cxCheck = cx; m_cyCheck = cy; }
    int GetImageWidth() const { return m_cxImage; }
    int GetImageHeight() const { return m_cyImage; }
    int GetCheckWidth() const { return m_cxCheck; }
    int GetCheckHeight() const { return m_cyCheck; }
    // Item area, edit-row rectangle (with its separator strip of
    // nSeparator pixels at the bottom) and header rectangle.
    void SetLayoutRects(const RvRect& rcHeader, const RvRect& rcEditRow, int nSeparator, const RvRect& rcItems);
    const RvRect& GetItemArea() const { return m_rcItems; }
    const RvRect& GetEditRowRect() const { return m_rcEditRow; }
    const RvRect& GetHeaderRect() const { return m_rcHeader; }
    int GetEditSeparatorHeight() const { return m_nEditSeparator; }

    // ---- Items -----------------------------------------------------------------
    int InsertItem(_RVITEM* lpItem);
    int InsertItem(int iItem, const char* lpszText, int iImage = -1, int iCheck = -1, int iTextColor = -1);
    int AddItem(const char* lpszText, int iImage = -1, int iCheck = -1, int iTextColor = -1);
    int AddItem(_RVITEM* lpItem);
    // 1 when deleted, 0 for an index outside the items, -2 in virtual or tree mode.
    int DeleteItem(int iItem);
    bool DeleteAllItems();
    int GetItemCount() const;

    bool SetItem(_RVITEM* lpItem);
    bool SetItemText(int iItem, int iSubItem, const char* lpszText);
    bool SetItemImage(int iItem, int iSubItem, int iImage);
    bool SetItemCheck(int iItem, int iSubItem, int iCheck);
    bool SetItemData(int iItem, RvLParam lParam);
    bool GetItem(_RVITEM* lpItem);
    int GetItemText(int iItem, int iSubItem, char* lpszText, int iLen);
    std::string GetItemTextString(int iItem, int iSubItem);
    int GetItemImage(int iItem, int iSubItem);
    int GetItemCheck(int iItem, int iSubItem);
    RvLParam GetItemData(int iItem);

    // The stored item (item -1 the edit row); in virtual mode the cache slot,
    // filled from the parent as needed.
    virtual structITEM& GetItemStruct(int iItem, int iSubItem, unsigned nMask = 0);
    virtual void SetItemStruct(int iItem, const structITEM& item);

    // ---- Rows ------------------------------------------------------------------
    int GetItemFromRow(int iRow) const;
    int GetRowFromItem(int iItem) const;
    int GetItemRow(int iItem) const { return GetRowFromItem(iItem); }
    int GetRowCount() const { return m_nRowCount; }
    const std::vector<int>& GetItemRowArray() const { return m_rows; }
    bool SetItemRowArray(const std::vector<int>& rows);
    bool MoveUp(int iRow);
    bool MoveDown(int iRow);

    // ---- Tree --------------------------------------------------------------------
    HTREEITEM InsertItem(_RVITEM* lpItem, HTREEITEM hParent, HTREEITEM hInsertAfter, int iTreeSubItem = -1);
    HTREEITEM InsertItem(const char* lpszText, int iImage, int iCheck, int iTextColor, HTREEITEM hParent,
                         HTREEITEM hInsertAfter, int iTreeSubItem = -1);
    bool DeleteItem(HTREEITEM hItem);
    bool Expand(HTREEITEM hItem, unsigned nCode);
    bool ExpandAll(HTREEITEM hItem, unsigned nCode, int nDepth = -1);
    bool EnsureVisible(HTREEITEM hItem, bool bWhole);
    HTREEITEM GetNextItem(HTREEITEM hItem, unsigned nCode) const;
    int GetItemCount(HTREEITEM hParent, bool bRecurse) const;
    bool HasChildren(HTREEITEM hItem) const;
    bool IsChild(HTREEITEM hParent, HTREEITEM hItem) const;
    bool IsDescendent(HTREEITEM hAncestor, HTREEITEM hItem) const;
    int GetItemIndex(HTREEITEM hItem) const;
    HTREEITEM GetItemHandle(int iItem) const;
    bool SetTreeSubItem(HTREEITEM hItem, int iSubItem);

    // ---- Virtual mode ------------------------------------------------------------
    void SetItemCount(int nItems);
    virtual bool LoadItemData(structITEM* lpItem, int iItem, int iSubItem, unsigned nMask);
    virtual structITEM* CacheLookup(int iItem);
    virtual structITEM* CacheAdd(int iItem);
    virtual void CacheDelete(int iItem);
    void FlushCache(int iItem = -2);

    // ---- Sorting and search ------------------------------------------------------
    bool SetSortCallback(RvCompareFunc lpfnCompare, RvLParam lParamSort);
    RvCompareFunc GetSortCallback() const { return m_lpfnCompare; }
    virtual int CompareItems(int iItem1, int iSubItem1, int iItem2, int iSubItem2);
    virtual int CompareItems(_RVITEM* lpItem1, _RVITEM* lpItem2);
    virtual void QuickSort(int iSubItem, int iLow, int iHigh, bool bAscending);
    virtual void TreeSort(int iSubItem, structTREEITEM* lpParent, bool bAscending, bool bRecurse);
    bool SortItems(int iSubItem, bool bAscending);
    bool ResortItems();
    bool GetSortSettings(int* piSubItem, int* pbAscending) const;
    // A click on a header item (HDN_ITEMCLICK).
    void OnHeaderItemClick(int iHeaderItem);
    int FindItem(const _RVFINDINFO* lpFindInfo, int iSubItem, int iStart);

    // ---- Sub-item definitions and columns ---------------------------------------
    void SetHeader(ReportHeader* pHeader) { m_pHeader = pHeader; }
    ReportHeader* GetHeader() const { return m_pHeader; }
    int DefineSubItem(int iSubItem, const _RVSUBITEM* lpSubItem, bool bUpdateChooser = false);
    bool RedefineSubItem(int iSubItem, const _RVSUBITEM* lpSubItem, bool bUpdateChooser = false);
    void UndefineSubItem(int iSubItem);
    void UndefineAllSubItems();
    int GetSubItemCount() const { return static_cast<int>(m_subItems.size()); }
    const structSUBITEM& GetSubItemDefinition(int iSubItem) const;
    int ActivateSubItem(int iSubItem, int iPosition = 0);
    bool DeactivateSubItem(int iSubItem);
    bool DeactivateAllSubItems();
    bool IsActiveSubItem(int iSubItem) const;
    int GetActiveSubItemCount() const;
    int GetSubItemFromColumn(int iColumn) const;
    int GetColumnFromSubItem(int iSubItem) const;
    int GetHeaderItemFromColumn(int iColumn) const;
    int GetSubItemWidth(int iSubItem);
    bool SetSubItemWidth(int iSubItem, int iWidth = -1);
    void SetIndentFirstColumn(int nPixels);
    int GetIndentFirstColumn() const { return m_nIndent; }
    int GetTotalWidth() const { return m_iTotalWidth; }
    int GetDefaultWidth() const { return m_iDefaultWidth; }
    bool NeedsReorder() const { return m_bReorder; }
    void MarkReorder() { m_bReorder = true; }
    // Takes the indentation off, reorders, puts it back (before painting).
    void ReorderIfNeeded();
    // Width of a column (display position) as the header holds it.
    int GetColumnWidth(int iColumn) const;

    // Column layout as one profile string; reading validates the string first.
    std::string FormatProfile();
    bool ApplyProfile(const std::string& strProfile);
    bool WriteProfile(const char* lpszSection, const char* lpszEntry);
    bool GetProfile(const char* lpszSection, const char* lpszEntry);

    // A header item's width or format changed (HDN_ITEMCHANGED); bAuto while
    // the header is sizing columns itself.
    void OnHeaderItemChanged(int iHeaderItem, bool bWidthChanged, bool bFormatChanged, bool bAuto);
    // Automatic width of a column (divider double click).
    void OnHeaderDividerDblClick(int iHeaderItem);
    // A header drag ended on result (the flat header's drop result):
    // returns true when the header must not reorder.
    bool OnHeaderEndDrag(int iHeaderItem, int iDropResult);

    // ---- Colours -----------------------------------------------------------------
    int InsertColor(int iIndex, std::uint32_t crColor);
    bool DeleteColor(int iIndex);
    void DeleteAllColors();
    bool SetColor(int iIndex, std::uint32_t crColor);
    std::uint32_t GetColor(int iIndex) const;
    int GetColorCount() const { return static_cast<int>(m_colors.size()); }
    // The colour of an index for painting: false outside the table.
    bool LookupColor(int iIndex, std::uint32_t* pcr) const;

    // ---- Layout, scrolling and hit testing --------------------------------------
    int GetRowHeight(int iRow);
    int GetVisibleRows(bool bWhole, int* piFirst, int* piLast, bool bBackward = false);
    int GetTopIndex() const { return m_iTopRow; }
    int GetScrollPosH() const { return m_iHPos; }
    int GetVisibleCount(bool bWhole);
    void PageUp();
    void PageDown();
    bool EnsureVisible(int iItem, bool bWhole);
    bool IsItemVisible(int iItem, bool bWhole);
    void EnsureVisibleColumn(int iColumn);
    // Scroll messages: the new position after a code (vertical: a row).
    void OnVScroll(int nCode, int nTrackPos);
    void OnHScroll(int nCode, int nTrackPos);
    // Sets the top row (clamped to the rows) or the horizontal position.
    void SetTopRow(int iRow);
    void SetHScrollPos(int iPos);
    // Mouse wheel: the scroll code and how many times to post it.
    static void WheelScrollSteps(unsigned nLines, int nDelta, int* pnCode, int* pnCount);
    bool GetRowRect(int iRow, int iColumn, RvRect* pRect, unsigned nCode = 0);
    bool GetItemRect(int iItem, int iSubItem, RvRect* pRect, unsigned nCode = 0);
    bool MeasureItem(int iItem, int iSubItem, RvRect* pRect, bool bTextOnly = false);
    int HitTest(RvHitTest* pHit);
    // The top row for which the rows fill the window down to the last row.
    int GetLastTopRow();

    // ---- Selection and focus -----------------------------------------------------
    virtual void SelectRows(int iFirst, int iLast, bool bSelect = true, bool bKeepSelection = false,
                            bool bInvert = false, bool bNotify = true);
    // The keep flags are ints, as the window's callers pass them.
    bool SetSelection(int iItem, int bKeep = 0);
    bool SetSelection(const int* pItems, int nCount, int bKeep = 0);
    bool SetSelection(HTREEITEM hItem, int bKeep = 0);
    bool SetSelection(const HTREEITEM* phItems, int nCount, int bKeep = 0);
    bool SetSelection(int iSubItem, const std::string& strPattern, int bKeep = 0);
    bool SetSelectionLessEq(int iSubItem, int nValue, int bKeep = 0);
    void ClearSelection();
    void SelectAll();
    void InvertSelection();
    int GetNextSelectedItem(int iItem);
    int GetFirstSelectedItem() { return GetNextSelectedItem(-2); }
    int GetSelectedItems(int* pItems, int nMax);
    const std::vector<int>& GetSelectionList() const { return m_selection; }
    bool AdjustFocus(int iRow, int iColumn);
    int GetCurrentFocus(int* piColumn = nullptr) const;
    int GetFocusRow() const { return m_iFocusRow; }
    int GetFocusColumn() const { return m_iFocusColumn; }
    int GetAnchorRow() const { return m_iAnchorRow; }
    bool HasFocus() const { return m_bFocus; }
    void SetHasFocus(bool bFocus) { m_bFocus = bFocus; }
    void SetState(int iRow, unsigned nState, unsigned nMask);
    unsigned GetState(int iRow);

    // ---- Input -------------------------------------------------------------------
    // Each returns true when the window's default handling follows.
    bool OnLButtonDown(unsigned nKeys, RvPoint point);
    bool OnLButtonDblClk(unsigned nKeys, RvPoint point);
    bool OnRButtonDown(unsigned nKeys, RvPoint point);
    bool OnKeyDown(unsigned nChar, unsigned nFlags, bool bShift, bool bControl);
    bool OnChar(unsigned nChar);

    // ---- Editing -----------------------------------------------------------------
    int GetEditItem() const { return m_iEditItem; }
    int GetEditSubItem() const { return m_iEditSubItem; }
    void SetEditCell(int iItem, int iSubItem) { m_iEditItem = iItem; m_iEditSubItem = iSubItem; }
    bool IsEditing() const { return m_iEditItem != -2; }
    virtual bool BeginEdit(int iRow, int iColumn, unsigned nKey);

    // ---- Copying -----------------------------------------------------------------
    virtual std::string GetItemString(int iItem, char cSeparator);
    // The text that Copy puts on the clipboard.
    std::string BuildCopyText();

    // Protected operations that the window also calls.
    std::vector<int> SelectionToSortedArray();
    structTREEITEM* GetTreeFocus();
    void SetTreeFocus(structTREEITEM* lpTreeItem);

    // Notification helper: applies the mask and sends.
    RvLParam Notify(int nCode, int iItem, int iSubItem, unsigned nState, RvLParam lParam);
    RvLParam Notify(int nCode, unsigned nKeys, const RvHitTest& hit);
    RvLParam NotifyHeader(int nCode, int iHeaderItem);
    bool IsNotifyEnabled(int nCode) const;

protected:
    // ---- Hooks to the window (defaults do nothing) -------------------------------
    virtual RvLParam DispatchNotify(RvNotify& notify);
    virtual RvLParam DispatchHeaderNotify(int nCode, int iSubItem);
    // Sends the item-data request; false when there is no parent.
    virtual bool RequestItemData(_RVITEM& item);
    virtual void RedrawRows(int iFirst, int iLast, bool bUpdate = false);
    virtual void InvalidateItemArea();
    virtual void UpdateNow();
    virtual void OnScrollChanged();
    virtual void OnLayoutChanged();
    virtual void OnColorTableChanged();
    virtual void HideTip();
    virtual void UpdateChooser();
    virtual int MeasureText(const std::string& strText, bool bBold);
    virtual bool WriteProfileText(const char* lpszSection, const char* lpszEntry, const std::string& strValue);
    virtual std::string ReadProfileText(const char* lpszSection, const char* lpszEntry);
    virtual void EndEditKeepText();
    [[noreturn]] virtual void RaiseInvalidArgument() const;

    // ---- Internals ---------------------------------------------------------------
    // A descriptor of one item's text and the values given (not below 0).
    static _RVITEM TextItem(const char* lpszText, int iImage, int iCheck, int iTextColor);
    // Reads a cell with its text into szText (kItemTextBuffer bytes).
    bool ReadCell(_RVITEM& rvi, int iItem, int iSubItem, unsigned nMask, char* szText);
    int InsertItemImpl(_RVITEM* lpItem);
    void DeleteItemImpl(int iItem);
    void DeleteItemImpl(structTREEITEM* lpTreeItem, bool bChildrenOnly);
    void BuildTree();
    void BuildTree(structTREEITEM* lpTreeItem);
    void InsertTree(structTREEITEM* lpParent, HTREEITEM hInsertAfter, structTREEITEM* lpItem, int iSubItem,
                    bool bAscending);
    structTREEITEM* GetVisibleAncestor(structTREEITEM* lpTreeItem) const;
    void DeselectDescendents(structTREEITEM* lpTreeItem);
    void ExpandAllImpl(structTREEITEM* lpTreeItem, unsigned nCode, int nDepth);
    void AfterExpand(structTREEITEM* lpFocus);
    bool ToggleNode(structTREEITEM* lpTreeItem);
    structTREEITEM* NodeFromHandle(HTREEITEM hItem) const;
    structTREEITEM* NodeOfRow(int iRow);
    bool SetSubItemWidthImpl(int iSubItem, int iWidth);
    void IndentFirstColumn();
    void UnindentFirstColumn();
    void ReorderColumns();
    // Reorders with the focus column following the given sub-item (-1 none).
    void ReorderColumnsKeeping(int iFocusSubItem);
    void RecalcTotalWidth();
    void CheckSubItem(int iSubItem) const;
    SubItemValues* SubItemOf(structITEM& item, int iSubItem);
    void MarkRowsStale() { m_bRowMapStale = true; }
    int FillDownTo(int iLastRow);
    void ScrollFocusIntoView();
    void CommonMove(int iTarget, bool bShift, bool bControl);
    bool SetStateForSelection(int iRow, unsigned nNewState, bool bNotify);
    std::string FormatTip(const std::string& strTitle) const;

    unsigned m_dwStyle = 0;

    // Properties.
    int m_iSpacing = 6;
    std::string m_strEmptyText = "There are no items to show.";
    int m_iGridStyle = RVP_GRID_SOLID;
    std::string m_strTipFormat = "Sort by: %s";
    unsigned m_nNotifyMask = 0xFFFFFFFFu;
    bool m_bCache = true;
    bool m_bPreview = true;
    bool m_bHScroll = true;
    int m_iCheckLook = RVP_CHECK_FLAT;
    int m_iBlendMode = 0;
    std::uint32_t m_crBlend = 0xFFFFFF;
    static char s_cSeparator;
    static char s_cCopySeparator;
    static std::string s_strCopyIndent;

    // Metrics and geometry.
    int m_iItemHeight = 10;
    int m_cxImage = 0, m_cyImage = 0;
    int m_cxCheck = 8, m_cyCheck = 8;
    RvRect m_rcHeader, m_rcEditRow, m_rcItems;
    int m_nEditSeparator = 0;
    int m_iTopRow = 0;
    int m_iHPos = 0;
    bool m_bRedraw = true;

    // Items, rows and the tree.
    std::vector<structITEM> m_items;
    structITEM m_editItem;
    std::vector<int> m_rows;
    int m_nRowCount = 0;
    mutable std::vector<int> m_itemToRow;
    mutable bool m_bRowMapStale = true;
    structTREEITEM m_root;

    // Virtual mode.
    static constexpr int kCacheSize = 128;
    struct CacheSlot {
        int iKey = -2;
        structITEM item;
    };
    std::array<CacheSlot, kCacheSize> m_cache;
    structITEM m_editCache;
    bool m_bEditCacheValid = false;

    // Sorting.
    RvCompareFunc m_lpfnCompare = nullptr;
    RvLParam m_lParamSort = 0;

    // Definitions and columns.
    ReportHeader* m_pHeader = nullptr;
    std::vector<structSUBITEM> m_subItems;
    std::vector<int> m_columns;  // header item index per display position
    int m_iTotalWidth = 0;
    int m_iDefaultWidth = 200;
    bool m_bReorder = false;
    int m_nIndent = 0;
    int m_iIndentedHeaderItem = -1;  // header item that carries the indentation

    // Colours.
    std::vector<std::uint32_t> m_colors;

    // Focus, selection and editing.
    std::vector<int> m_selection;
    int m_iFocusRow = -1;
    int m_iFocusColumn = -1;
    int m_iAnchorRow = 0;
    bool m_bFocus = false;
    bool m_bNoControl = false;
    int m_iEditItem = -2;
    int m_iEditSubItem = -1;
};

}  // namespace mfc
