// GDI objects and device contexts.
#include "afximpl.h"

#include <cstdlib>

namespace {

// A temporary object of the class that matches the handle's kind.
CObject* NewTempGdiObject(HANDLE h) {
    CGdiObject* object = nullptr;
    // Handles of unknown kind, including invalid ones where GetObjectType returns 0, fall to the
    // plain CGdiObject at the bottom. The class chosen here matters because the typed FromHandle
    // methods downcast with static_cast and check nothing.
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        object = new CPen;
        break;
    case OBJ_BRUSH:
        object = new CBrush;
        break;
    case OBJ_FONT:
        object = new CFont;
        break;
    case OBJ_BITMAP:
        object = new CBitmap;
        break;
    case OBJ_PAL:
        object = new CPalette;
        break;
    case OBJ_REGION:
        object = new CRgn;
        break;
    default:
        object = new CGdiObject;
        break;
    }
    // The handle is stored directly, without Attach, because the temporary only borrows it.
    // ReleaseTempGdiObject takes it out again.
    object->m_hObject = h;
    return object;
}

// Clears the borrowed handle so that ~CGdiObject, which calls DeleteObject, finds nothing to
// destroy. Without this, dropping a temporary would delete a GDI object that belongs to someone
// else.
void ReleaseTempGdiObject(CObject* object) { static_cast<CGdiObject*>(object)->m_hObject = nullptr; }

// All kinds of GDI object share this one map, so the factory has to look at the handle to pick the
// class.
CHandleMap& GdiMap() { return AfxHandleMap(afxMapHGDIOBJ, &NewTempGdiObject, &ReleaseTempGdiObject); }

CObject* NewTempDC(HANDLE h) {
    auto* dc = new CDC;
    // Output and attribute context start out the same, just as after CDC::Attach.
    dc->m_hDC = dc->m_hAttribDC = static_cast<HDC>(h);
    return dc;
}

void ReleaseTempDC(CObject* object) {
    auto* dc = static_cast<CDC*>(object);
    // With m_hDC null, ~CDC skips DeleteDC and the borrowed context survives its temporary
    // wrapper.
    dc->m_hDC = dc->m_hAttribDC = nullptr;
}

CHandleMap& DCMap() { return AfxHandleMap(afxMapHDC, &NewTempDC, &ReleaseTempDC); }

// Lets callers pass a null object pointer on to GDI as a null handle, which some calls give a
// meaning, such as SelectClipRgn.
HGDIOBJ Handle(const CGdiObject* object) { return object ? object->m_hObject : nullptr; }

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CGdiObject

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const {
    const CGdiObject* self = this;
    return self ? self->m_hObject : nullptr;
}

// The result may be a temporary wrapper that DeleteTempMap destroys later, so don't keep the
// pointer beyond the current piece of work. Attach an object of your own to hold on to a handle.
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) { return static_cast<CGdiObject*>(GdiMap().FromHandle(hObject)); }
void PASCAL CGdiObject::DeleteTempMap() { GdiMap().DeleteTemp(); }

// Last step of the Create and Load methods below: they pass GDI's result straight in and return
// what this returns. After a successful attach the wrapper owns the handle, and its destructor
// deletes it.
BOOL CGdiObject::Attach(HGDIOBJ hObject) { return AfxAttachHandle(GdiMap(), this, m_hObject, hObject); }
HGDIOBJ CGdiObject::Detach() { return AfxDetachHandle(GdiMap(), this, m_hObject); }

// The handle is taken out of the wrapper before it is destroyed, so the wrapper never refers to a
// dead object. An empty wrapper gives FALSE, which makes the call from the destructor harmless
// after an explicit DeleteObject or Detach.
BOOL CGdiObject::DeleteObject() {
    HGDIOBJ hObject = Detach();
    return hObject ? ::DeleteObject(hObject) : FALSE;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
// Nothing is created here: the stock handle is shared by the system, and a later ::DeleteObject on
// it does no damage.
BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// A constructor can't return a result, so failure becomes a resource exception. Use the default
// constructor with CreatePen to get a BOOL instead.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

CPen* PASCAL CPen::FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
// The leading :: matters here and in the methods like it. Without it the name would resolve to the
// member itself and recurse.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
int CPen::GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }

CBrush::CBrush(COLORREF crColor) {
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(int nIndex, COLORREF crColor) {
    if (!CreateHatchBrush(nIndex, crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* pBitmap) {
    if (!CreatePatternBrush(pBitmap))
        AfxThrowResourceException();
}

CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
// A null pBitmap reaches GDI as a null handle, so no brush is made. The bitmap may be deleted once
// the brush exists; GetHalftoneBrush below does just that.
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(Handle(pBitmap))));
}
// GetSysColorBrush returns a brush that the system owns and shares, not a new one.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }

CFont* PASCAL CFont::FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// nPointSize is in tenths of a point, so 90 means 9 points. It travels in lfHeight, and
// CreatePointFontIndirect does the conversion.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONTA logFont = {};
    // The zeroed structure would otherwise ask for ANSI_CHARSET, whose value is 0.
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfHeight = nPointSize;
    // Copies at most LF_FACESIZE - 1 characters plus the terminator, so a longer face name is cut.
    // A null name becomes an empty one.
    lstrcpynA(logFont.lfFaceName, lpszFaceName ? lpszFaceName : "", LF_FACESIZE);
    return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    // lfHeight in tenths of a point becomes the negative height of the
    // character cell in the context's logical units.
    HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    // Works on a copy because lfHeight is overwritten below and the caller's structure is const.
    LOGFONTA logFont = *lpLogFont;
    // 720 is 72 points per inch times ten, as the height is in tenths. For 120 (12 points) at 96
    // pixels per inch, MulDiv gives 96 * 120 / 720 = 16 device pixels.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), logFont.lfHeight, 720)};
    // DPtoLP also applies the window and viewport origins. Converting the zero point as well and
    // subtracting it leaves the pure height: with a viewport origin of 100 in MM_TEXT, 16 becomes
    // -84 and 0 becomes -100, and the difference is 16 again.
    POINT origin = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &origin, 1);
    // The absolute value is needed because mapping modes whose y axis points up turn the
    // difference negative. The minus sign then makes the font mapper match the character height
    // rather than the cell height.
    logFont.lfHeight = -std::abs(pt.y - origin.y);
    // Only the screen context fetched above is released; a context that came in through pDC stays
    // with the caller.
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&logFont);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
    // Finds the module that holds the resource first, since it need not be the executable itself.
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    return Attach(::LoadBitmapA(hInst, lpszResourceName));
}

// Packs the number into a pointer value and uses the name overload. MAKEINTRESOURCE keeps just the
// low 16 bits of the ID.
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
// A null instance makes LoadBitmap look among the system's predefined bitmaps, so no module search
// is done.
BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap))); }

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }

// The colour format follows what pDC is at this moment. A fresh memory context still holds a
// monochrome bitmap and so yields a monochrome result; pass the window or screen context to get a
// colour bitmap.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }

CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette) {
    return static_cast<CPalette*>(CGdiObject::FromHandle(hPalette));
}
BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC->GetSafeHdc())); }

int CPalette::GetEntryCount() const {
    WORD count = 0;
    // For a palette, GetObject writes just a 16-bit entry count. If the call fails, count keeps
    // its initial 0.
    GetObject(sizeof count, &count);
    return count;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}

CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
// x3 and y3 are the width and height of the ellipse that rounds the corners, not a third point.
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
    return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
// This object receives the result and must already hold a region, for GDI overwrites an existing
// one and creates none. The return value is the kind of region that results, or ERROR.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(Handle(pRgn1)), static_cast<HRGN>(Handle(pRgn2)),
                        nCombineMode);
}
int CRgn::CopyRgn(const CRgn* pRgnSrc) {
    // RGN_COPY uses the first source only, hence the null second one. As with CombineRgn, the
    // destination region must exist beforehand.
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(Handle(pRgnSrc)), nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
    return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(Handle(pRgn)));
}
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
// Reshapes the region in place and keeps the handle, unlike CreateRectRgn, which makes a new
// region to attach.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }

/////////////////////////////////////////////////////////////////////////////
// CDC

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}

// Deleting suits contexts that were created. Classes whose context comes from BeginPaint or GetDC
// must detach it in their own destructor, which runs before this one.
CDC::~CDC() {
    if (m_hDC)
        DeleteDC();
}

HDC CDC::GetSafeHdc() const {
    const CDC* self = this;
    return self ? self->m_hDC : nullptr;
}

CDC* PASCAL CDC::FromHandle(HDC hDC) { return static_cast<CDC*>(DCMap().FromHandle(hDC)); }
void PASCAL CDC::DeleteTempMap() { DCMap().DeleteTemp(); }

// Makes one context serve both for output and for attribute queries. When the attach fails,
// m_hAttribDC keeps its old value.
BOOL CDC::Attach(HDC hDC) {
    if (!AfxAttachHandle(DCMap(), this, m_hDC, hDC))
        return FALSE;
    m_hAttribDC = hDC;
    return TRUE;
}

// Clears both roles but destroys nothing; whoever receives the returned handle has to delete or
// release it.
HDC CDC::Detach() {
    m_hAttribDC = nullptr;
    return AfxDetachHandle(DCMap(), this, m_hDC);
}

// This and the next three methods set or clear one of the two roles, so that drawing can go to one
// context while queries read another. They bypass Attach and Detach: no map is updated and no
// context is deleted.
void CDC::SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
void CDC::SetOutputDC(HDC hDC) { m_hDC = hDC; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData) {
    // lpInitData, if given, must point to an ANSI DEVMODEA, because the ANSI function is called.
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEA*>(lpInitData)));
}

// Makes a memory context for the output context of pDC. It starts with a 1x1 monochrome bitmap, so
// select a bitmap of the wanted size before drawing.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC->GetSafeHdc())); }

// Detach comes first so that neither member still names the context when it is destroyed. An empty
// CDC returns FALSE.
BOOL CDC::DeleteDC() {
    HDC hDC = Detach();
    return hDC ? ::DeleteDC(hDC) : FALSE;
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
// A positive number is one that SaveDC returned, a negative one counts back from the latest save,
// so -1 undoes the last SaveDC.
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

// The raw overload returns the previous handle as it is and creates no wrapper.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }

// Returns the previously selected object, which callers should select back before they delete
// their own. The wrapper may be a temporary one, so restore it before the temporary map is
// emptied.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, Handle(pObject)));
}

// The cast to CGdiObject* picks the general overload above; without it the call would recurse. The
// downcast of the result holds because GDI returns the previous object of the same kind, and
// NewTempGdiObject builds wrappers to match.
CPen* CDC::SelectObject(CPen* pPen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen))); }
CBrush* CDC::SelectObject(CBrush* pBrush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush))); }
CFont* CDC::SelectObject(CFont* pFont) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont))); }
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(pBitmap)));
}

// For a region, GDI returns a complexity code such as SIMPLEREGION in place of a previous handle,
// so the result is turned into an int and must not go through FromHandle. The context copies the
// region.
int CDC::SelectObject(CRgn* pRgn) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, Handle(pRgn))));
}

CGdiObject* CDC::SelectStockObject(int nIndex) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex))); }

// Palettes need their own GDI call, as ::SelectObject doesn't accept them. The colours take effect
// with RealizePalette.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
    return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(Handle(pPalette)), bForceBackground));
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
// The GetCurrent methods look at the output context and leave its selection alone. Like
// FromHandle, they may return temporary wrappers.
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPalette* CDC::GetCurrentPalette() const {
    return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}

namespace {

// Setters change the output and the attribute context (when they differ);
// the previous value is the attribute context's.
template <typename Call>
auto SetOnBoth(HDC output, HDC attrib, Call call) {
    auto previous = call(output);
    // Without a separate attribute context the output context's value stands. Otherwise this call
    // runs second, and its result replaces the first. Skipping equal handles is essential: a
    // second call on the same context would return the value just set, and the offset calls would
    // move the origin twice.
    if (attrib && attrib != output)
        previous = call(attrib);
    return previous;
}

}  // namespace

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
// The lambda captures by reference, which works because SetOnBoth calls it before this method
// returns. The setters below follow the same pattern, while each matching getter asks the
// attribute context.
COLORREF CDC::SetBkColor(COLORREF crColor) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetBkColor(dc, crColor); });
}
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetBkMode(int nBkMode) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetBkMode(dc, nBkMode); });
}
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetTextColor(dc, crColor); });
}
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
int CDC::SetMapMode(int nMapMode) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetMapMode(dc, nMapMode); });
}
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetROP2(int nDrawMode) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetROP2(dc, nDrawMode); });
}
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetStretchBltMode(int nStretchMode) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetStretchBltMode(dc, nStretchMode); });
}
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int nPolyFillMode) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetPolyFillMode(dc, nPolyFillMode); });
}
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT nFlags) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) { return ::SetTextAlign(dc, nFlags); });
}

CPoint CDC::GetWindowOrg() const {
    POINT pt;
    ::GetWindowOrgEx(m_hAttribDC, &pt);
    return pt;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        // Zeroed so that a failing GDI call returns (0, 0) and not stray stack contents; the other
        // origin, extent and MoveTo lambdas do likewise.
        POINT pt = {};
        ::SetWindowOrgEx(dc, x, y, &pt);
        return CPoint(pt);
    });
}

// Moves relative to the present origin but returns the origin from before the move.
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        POINT pt = {};
        ::OffsetWindowOrgEx(dc, nWidth, nHeight, &pt);
        return CPoint(pt);
    });
}

CPoint CDC::GetViewportOrg() const {
    POINT pt;
    ::GetViewportOrgEx(m_hAttribDC, &pt);
    return pt;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        POINT pt = {};
        ::SetViewportOrgEx(dc, x, y, &pt);
        return CPoint(pt);
    });
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        POINT pt = {};
        ::OffsetViewportOrgEx(dc, nWidth, nHeight, &pt);
        return CPoint(pt);
    });
}

CSize CDC::GetWindowExt() const {
    SIZE size;
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

// Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC, so call SetMapMode first. In
// MM_ISOTROPIC, set the window extent before the viewport extent, because GDI adjusts the latter
// to keep the axes equal.
CSize CDC::SetWindowExt(int cx, int cy) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        SIZE size = {};
        ::SetWindowExtEx(dc, cx, cy, &size);
        return CSize(size);
    });
}

CSize CDC::GetViewportExt() const {
    SIZE size;
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

CSize CDC::SetViewportExt(int cx, int cy) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        SIZE size = {};
        ::SetViewportExtEx(dc, cx, cy, &size);
        return CSize(size);
    });
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
// A RECT is four LONGs laid out like two POINTs, so its corners convert as an array of two. In a
// mapping mode with y pointing up, the result can have top greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

// Sizes convert as the difference of two points.
void CDC::DPtoLP(LPSIZE lpSize) const {
    // The zero point is converted along with the size to cancel the origins. With a window origin
    // of (10, 10) in MM_TEXT, a size of 50 x 20 gives the points (10, 10) and (60, 30), whose
    // difference is 50 x 20 again.
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::DPtoLP(m_hAttribDC, pts, 2);
    lpSize->cx = std::abs(pts[1].x - pts[0].x);
    lpSize->cy = std::abs(pts[1].y - pts[0].y);
}

void CDC::LPtoDP(LPSIZE lpSize) const {
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::LPtoDP(m_hAttribDC, pts, 2);
    // The absolute value keeps sizes positive when an axis is flipped. With a window extent of 100
    // and a viewport extent of -200, a width of 30 maps to -60 and is returned as 60.
    lpSize->cx = std::abs(pts[1].x - pts[0].x);
    lpSize->cy = std::abs(pts[1].y - pts[0].y);
}

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
// A null region removes the clipping altogether. GDI copies the region, so the caller still owns
// pRgn and may delete it afterwards.
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(Handle(pRgn))); }
// A null region is accepted only together with RGN_COPY, where it resets the clipping.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(Handle(pRgn)), nMode); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT lpRect) {
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT lpRect) {
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

CPoint CDC::GetCurrentPosition() const {
    POINT pt;
    ::GetCurrentPositionEx(m_hAttribDC, &pt);
    return pt;
}

// Both contexts have to move: LineTo draws from the output context's position, while
// GetCurrentPosition reads the attribute context's.
CPoint CDC::MoveTo(int x, int y) {
    return SetOnBoth(m_hDC, m_hAttribDC, [&](HDC dc) {
        POINT pt = {};
        ::MoveToEx(dc, x, y, &pt);
        return CPoint(pt);
    });
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
// point holds the width and height of the corner ellipse, not a position.
BOOL CDC::RoundRect(LPCRECT lpRect, POINT point) {
    return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(Handle(pBrush))); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(Handle(pBrush))); }
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }

// Touches only the output context and puts its former background colour back, so text drawn later
// keeps its own background.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    // An opaque empty text fills with the background colour without a brush.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Turns position and size into edges. The right and bottom edges are exclusive, so exactly cx
    // by cy units are filled.
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

// Draws a frame one unit thick from four solid strips and leaves the inside alone. For a 10 x 5
// frame at (0, 0), the top strip covers x 0 to 8 and the left one y 0 to 3; the right strip at x 9
// and the bottom one at y 4 run the full length. The top right and bottom left corners therefore
// take clrBottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// The rectangle isn't const because BF_ADJUST makes GDI shrink it to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
// Drawn by XOR, so a second call with the same rectangle erases the first.
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return ::FillRgn(m_hDC, static_cast<HRGN>(Handle(pRgn)), static_cast<HBRUSH>(Handle(pBrush)));
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, static_cast<HRGN>(Handle(pRgn)), static_cast<HBRUSH>(Handle(pBrush)), nWidth, nHeight);
}
BOOL CDC::PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, static_cast<HRGN>(Handle(pRgn))); }

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
BOOL CDC::FloodFill(int x, int y, COLORREF crColor) { return ::FloodFill(m_hDC, x, y, crColor); }
BOOL CDC::ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType) {
    return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType);
}
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    // Pixels come from the source's output context; its attribute context plays no part.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths) {
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

// With DT_CALCRECT nothing is drawn and lpRect receives the size needed. An nCount of -1 means the
// string ends at its terminator.
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
}

// Measures with the font of the attribute context. The size stays 0 x 0 if the call fails.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    SIZE size = {};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &size);
    return size;
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }

CBrush* PASCAL CDC::GetHalftoneBrush() {
    // Built on first use and then shared by all callers, who must not delete it. The initialiser
    // runs once, even if several threads arrive together.
    static CBrush* brush = [] {
        // 8x8 pattern of alternating pixels.
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0xAAAA, so neighbouring rows are shifted by one pixel.
        // Each row is a full WORD because CreateBitmap expects rows aligned to 16 bits, though
        // only 8 of them are used.
        for (int i = 0; i < 8; ++i)
            pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        auto* result = new CBrush;
        // The brush keeps its own copy of the pattern, which is why the bitmap can go right after
        // this.
        result->m_hObject = ::CreatePatternBrush(bitmap);
        ::DeleteObject(bitmap);
        return result;
    }();
    return brush;
}

// The window handle is kept because EndPaint needs the same window and the same m_ps that
// BeginPaint filled in. If the constructor throws, ~CPaintDC doesn't run.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC() {
    // Must come before EndPaint: it empties the object, so that ~CDC, which runs next, doesn't
    // call DeleteDC on a context that belongs to BeginPaint.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    // A null window handle makes GetDC return the context of the whole screen.
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

// Detach hands over the context for release and at the same time leaves ~CDC nothing to delete. A
// context from GetDC must be released, not deleted.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Unlike CClientDC, the context covers the whole window with its frame and caption, with the
// origin at the window's top left corner.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
