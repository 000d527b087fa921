// Public records and constants of the report control, free of <windows.h>:
// the window class and its portable model share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Classes of the model are exported from LmShell together with the window
// class that derives from them.
#if defined(_WIN32) && defined(LMREPORT_EXPORTS)
#define LMREPORT_API __declspec(dllexport)
#else
#define LMREPORT_API
#endif

// The platform's tree-item handle, declared as its SDK headers declare it.
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;

namespace mfc {

// The platform's pointer-sized signed integer (LPARAM, LRESULT), spelled with
// the same fundamental type so that both sides of the window layer agree.
#if defined(_WIN64)
using RvLParam = long long;
#elif defined(_WIN32)
using RvLParam = long;
#else
using RvLParam = std::intptr_t;
#endif

// Window styles of the control (low word of the window style).
constexpr unsigned RVS_SINGLESELECT = 0x0001;
constexpr unsigned RVS_SHOWSELALWAYS = 0x0002;
constexpr unsigned RVS_SHOWCOLORALWAYS = 0x0004;
constexpr unsigned RVS_SHOWCOLORALTERNATE = 0x0008;
constexpr unsigned RVS_SHOWHGRID = 0x0010;
constexpr unsigned RVS_SHOWVGRID = 0x0020;
constexpr unsigned RVS_NOHEADER = 0x0040;
constexpr unsigned RVS_NOSORT = 0x0080;
constexpr unsigned RVS_ALLOWCOLUMNREMOVAL = 0x0100;
constexpr unsigned RVS_SHOWEDITROW = 0x0200;
constexpr unsigned RVS_SHOWHGRIDEX = 0x0400;
constexpr unsigned RVS_OWNERDATA = 0x0800;
constexpr unsigned RVS_FOCUSSUBITEMS = 0x1000;
constexpr unsigned RVS_EXPANDSUBITEMS = 0x2000;
constexpr unsigned RVS_OUTLINE = 0x4000;
constexpr unsigned RVS_TREEVIEW = 0x8000;

// _RVITEM::nMask bits.
constexpr unsigned RVIF_TEXT = 0x001;
constexpr unsigned RVIF_TEXTCOLOR = 0x002;
constexpr unsigned RVIF_IMAGE = 0x004;
constexpr unsigned RVIF_CHECK = 0x008;
constexpr unsigned RVIF_BKCOLOR = 0x010;
constexpr unsigned RVIF_PREVIEW = 0x020;
constexpr unsigned RVIF_STATE = 0x040;
constexpr unsigned RVIF_LPARAM = 0x080;
constexpr unsigned RVIF_INDENT = 0x100;
constexpr unsigned RVIF_OVERLAY = 0x200;

// _RVITEM::nState bits.
constexpr unsigned RVIS_FOCUSED = 0x001;
constexpr unsigned RVIS_SELECTED = 0x002;
constexpr unsigned RVIS_BOLD = 0x004;
constexpr unsigned RVIS_READONLY = 0x008;
constexpr unsigned RVIS_OWNERDRAW = 0x010;
constexpr unsigned RVIS_TREECLOSED = 0x020;
constexpr unsigned RVIS_TREEOPEN = 0x040;
constexpr unsigned RVIS_BLEND25 = 0x080;
constexpr unsigned RVIS_BLEND50 = 0x100;

// Bits of _RVSUBITEM::nFormat above the header's own format word.
constexpr unsigned RVCF_SUBITEM_IMAGE = 0x1000000;
constexpr unsigned RVCF_SUBITEM_CHECK = 0x2000000;
constexpr unsigned RVCF_SUBITEM_NOFOCUS = 0x4000000;

// _RVFINDINFO::nFlags.
constexpr unsigned RVFI_TEXT = 0x001;
constexpr unsigned RVFI_PARTIAL = 0x002;
constexpr unsigned RVFI_IMAGE = 0x004;
constexpr unsigned RVFI_CHECK = 0x008;
constexpr unsigned RVFI_LPARAM = 0x010;
constexpr unsigned RVFI_WRAP = 0x100;
constexpr unsigned RVFI_UP = 0x200;

// Hit-test flags.
constexpr unsigned RVHT_NOWHERE = 0x001;
constexpr unsigned RVHT_ONITEMIMAGE = 0x002;
constexpr unsigned RVHT_ONITEMCHECK = 0x004;
constexpr unsigned RVHT_ONITEMTEXT = 0x008;
constexpr unsigned RVHT_ONITEMPREVIEW = 0x010;
constexpr unsigned RVHT_ONITEMTREEBOX = 0x020;
constexpr unsigned RVHT_ONITEMEDIT = 0x040;
constexpr unsigned RVHT_ABOVE = 0x100;
constexpr unsigned RVHT_BELOW = 0x200;
constexpr unsigned RVHT_TORIGHT = 0x400;
constexpr unsigned RVHT_TOLEFT = 0x800;

// Notification codes sent to the parent with WM_NOTIFY; bit n of the
// notification mask enables code RVN_FIRST - n.
constexpr int RVN_FIRST = -2048;
constexpr int RVN_ITEMDRAWPREVIEW = -2048;
constexpr int RVN_ITEMCLICK = -2049;
constexpr int RVN_ITEMDBCLICK = -2050;
constexpr int RVN_SELECTIONCHANGING = -2051;
constexpr int RVN_SELECTIONCHANGED = -2052;
constexpr int RVN_HEADERCLICK = -2053;
constexpr int RVN_LAYOUTCHANGED = -2054;
constexpr int RVN_ITEMDELETED = -2055;
constexpr int RVN_ITEMCALLBACK = -2056;
constexpr int RVN_BEGINITEMEDIT = -2057;
constexpr int RVN_ENDITEMEDIT = -2058;
constexpr int RVN_KEYDOWN = -2059;
constexpr int RVN_DIVIDERDBLCLICK = -2060;
constexpr int RVN_ITEMRCLICK = -2061;
constexpr int RVN_BUTTONCLICK = -2062;
constexpr int RVN_ITEMDRAW = -2063;
constexpr int RVN_ITEMEXPANDING = -2064;
constexpr int RVN_ITEMEXPANDED = -2065;
constexpr int RVN_HEADERRCLICK = -2066;
constexpr int RVN_LAST = -2066;

// Properties of ModifyProperty.
constexpr unsigned RVP_SPACING = 1;
constexpr unsigned RVP_CHECKSIZE = 2;
constexpr unsigned RVP_NOITEMTEXT = 3;
constexpr unsigned RVP_GRIDSTYLE = 4;
constexpr unsigned RVP_SORTTOOLTIP = 5;
constexpr unsigned RVP_NOTIFYMASK = 6;
constexpr unsigned RVP_ENABLEITEMCACHE = 7;
constexpr unsigned RVP_SEPARATOR = 8;
constexpr unsigned RVP_ENABLEPREVIEW = 9;
constexpr unsigned RVP_ENABLEHSCROLL = 10;
constexpr unsigned RVP_CHECKBOXLOOK = 11;
constexpr unsigned RVP_BLENDMODE = 12;
constexpr unsigned RVP_BLENDCOLOR = 13;
constexpr unsigned RVP_COPYSEPARATOR = 14;
constexpr unsigned RVP_COPYINDENT = 15;

// Grid line styles (property RVP_GRIDSTYLE) and check-box looks
// (property RVP_CHECKBOXLOOK).
constexpr int RVP_GRID_DOTTED = 0;
constexpr int RVP_GRID_DASHED = 1;
constexpr int RVP_GRID_SOLID = 2;
constexpr int RVP_CHECK_FLAT = 0;
constexpr int RVP_CHECK_MONO = 1;
constexpr int RVP_CHECK_3D = 2;

// Header item format bits that the control reads (the header's own values).
constexpr unsigned RV_HDF_JUSTIFYMASK = 0x0003;
constexpr unsigned RV_HDF_IMAGE = 0x0800;
constexpr unsigned RV_HDF_STRING = 0x4000;

// Extended header item styles (flat header), carried in format bits 16-23.
constexpr unsigned FHX_AUTOFIT = 0x01;
constexpr unsigned FHX_FITSORTARROW = 0x02;
constexpr unsigned FHX_LOCKWIDTH = 0x04;
constexpr unsigned FHX_TOOLTIP = 0x08;
constexpr unsigned FHX_KEEPINHEADER = 0x10;

// Public item descriptor.
struct _RVITEM {
    unsigned nMask;
    int iItem;
    int iSubItem;
    char* lpszText;
    int iTextMax;
    int iTextColor;
    int iImage;
    int iCheck;
    int iBkColor;
    int nPreview;
    int iIndent;
    unsigned nState;
    RvLParam lParam;
    int iOverlay;
};

// Public sub-item definition.
struct _RVSUBITEM {
    unsigned nFormat;
    int iWidth;
    int iMinWidth;
    int iMaxWidth;
    int iImage;
    const char* lpszText;
};

// Search criteria of FindItem.
struct _RVFINDINFO {
    unsigned nFlags;
    const char* lpszText;
    int iImage;
    int iCheck;
    RvLParam lParam;
};

// The values of one sub-item of one item. All five unset (-1, no text)
// means the sub-item was never set.
struct SubItemValues {
    int iImage = -1;
    int iOverlay = -1;
    int iCheck = -1;
    int iTextColor = -1;
    bool bHasText = false;
    std::string strText;  // at most kMaxItemText bytes

    bool IsUnset() const
    {
        return iImage == -1 && iOverlay == -1 && iCheck == -1 && iTextColor == -1 && !bHasText;
    }
};

// Longest text a sub-item keeps, in bytes.
constexpr int kMaxItemText = 255;
// Size of the text buffers the control reads items through.
constexpr int kItemTextBuffer = 256;

struct structTREEITEM;

// A stored item.
struct structITEM {
    std::vector<SubItemValues> subItems;
    int iBkColor = -1;
    int nPreview = 0;
    int iIndent = -1;
    unsigned nState = 0;
    RvLParam lParam = 0;
    structTREEITEM* lpTreeItem = nullptr;
};

// A tree node. The root has no parent, item -2, level 0 and stays open.
struct structTREEITEM {
    structTREEITEM* lpParent = nullptr;
    structTREEITEM* lpChildren = nullptr;  // first child
    structTREEITEM* lpNext = nullptr;      // next sibling
    int iItem = -2;
    int iSubItem = -1;  // tree sub-item drawn across the row, -1 none
    bool bOpen = false;
    int nLevel = 0;
};

// A stored sub-item definition.
struct structSUBITEM {
    unsigned nFormat = 0;
    int iWidth = 0;
    int iMinWidth = 0;
    int iMaxWidth = 0;
    int iImage = 0;
    std::string strText;
};

// Geometry in client coordinates.
struct RvPoint {
    int x = 0;
    int y = 0;
};

struct RvRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(RvPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// Hit-test record of the model (the window's _RVHITTESTINFO carries the same).
struct RvHitTest {
    RvPoint point;
    unsigned nFlags = 0;
    HTREEITEM hItem = nullptr;
    int iItem = -2;
    int iSubItem = -1;
    int iRow = -2;
    int iColumn = -1;
    RvRect rect;
};

// The tree-item handles with a meaning of their own, with the platform's values
// (sign-extended on 64-bit builds).
inline HTREEITEM RvTreeRoot() { return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x10000)); }
inline HTREEITEM RvTreeFirst() { return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFF)); }
inline HTREEITEM RvTreeLast() { return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFE)); }
inline HTREEITEM RvTreeSort() { return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFD)); }

// Wildcard match of selection by pattern ("*" and "?", compared in lower
// case, without backtracking); the window library exports it as MatchString.
LMREPORT_API bool MatchWildcard(std::string_view strText, std::string_view strPattern);

}  // namespace mfc
