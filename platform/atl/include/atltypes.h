/*
 * These types add only functions to the Windows structures they derive from, so their addresses
 * can go straight into API calls that want a POINT, SIZE or RECT. The operand types decide what an
 * operator means: two points subtract to a size, while a point and a size give a point. A RECT
 * pointer beside a point or size is moved by it, but beside a CRect it holds amounts to grow or
 * shrink each side. The classes are declared first because their operators return one another, and
 * the bodies that need complete types stand at the end.
 */
#pragma once
// CPoint, CSize and CRect: the POINT, SIZE and RECT structures with the usual
// arithmetic, header-only so that code with and without the application
// framework shares them.

#include <windows.h>

class CSize;
class CPoint;
class CRect;

class CSize : public tagSIZE {
public:
    CSize() noexcept { cx = cy = 0; }
    CSize(int x, int y) noexcept { cx = x; cy = y; }
    CSize(SIZE s) noexcept { cx = s.cx; cy = s.cy; }
    // Explicit, like the reverse conversion in CPoint, so that a point and a size never turn into
    // each other silently and overloads taking POINT or SIZE stay distinct.
    explicit CSize(POINT p) noexcept { cx = p.x; cy = p.y; }
    // The low word is the width and the high word the height, each sign-extended: 0xFFFE0003 gives
    // cx 3 and cy -2.
    explicit CSize(DWORD packed) noexcept { cx = static_cast<short>(LOWORD(packed)); cy = static_cast<short>(HIWORD(packed)); }

    BOOL operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const noexcept { return !(*this == s); }
    void operator+=(SIZE s) noexcept { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) noexcept { cx -= s.cx; cy -= s.cy; }
    void SetSize(int x, int y) noexcept { cx = x; cy = y; }
    CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    inline CPoint operator+(POINT p) const noexcept;
    inline CPoint operator-(POINT p) const noexcept;
    inline CRect operator+(const RECT* r) const noexcept;
    inline CRect operator-(const RECT* r) const noexcept;
};

class CPoint : public tagPOINT {
public:
    CPoint() noexcept { x = y = 0; }
    CPoint(int px, int py) noexcept { x = px; y = py; }
    CPoint(POINT p) noexcept { x = p.x; y = p.y; }
    explicit CPoint(SIZE s) noexcept { x = s.cx; y = s.cy; }
    // Packed coordinates as in a mouse message's lParam (signed 16 bits each).
    explicit CPoint(LPARAM packed) noexcept {
        // The cast to short restores the sign that LOWORD drops. Without it a point just left of
        // the origin, 0xFFFF, would read as 65535 instead of -1.
        x = static_cast<short>(LOWORD(packed));
        y = static_cast<short>(HIWORD(packed));
    }

    void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    void Offset(POINT p) noexcept { Offset(p.x, p.y); }
    void Offset(SIZE s) noexcept { Offset(s.cx, s.cy); }
    void SetPoint(int px, int py) noexcept { x = px; y = py; }

    BOOL operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const noexcept { return !(*this == p); }
    void operator+=(SIZE s) noexcept { Offset(s); }
    void operator-=(SIZE s) noexcept { x -= s.cx; y -= s.cy; }
    void operator+=(POINT p) noexcept { Offset(p); }
    void operator-=(POINT p) noexcept { x -= p.x; y -= p.y; }
    CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    // The distance between two points is a size, not a point: (10, 10) - (4, 7) gives cx 6 and cy
    // 3.
    CSize operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
    inline CRect operator+(const RECT* r) const noexcept;
    inline CRect operator-(const RECT* r) const noexcept;
};

// Coordinates are stored as given, so left may exceed right and top may exceed bottom until
// NormalizeRect is called. Right and bottom lie just outside the area, which is why the width is a
// plain difference.
class CRect : public tagRECT {
public:
    CRect() noexcept { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) noexcept { ::CopyRect(this, &r); }
    CRect(const RECT* r) noexcept { ::CopyRect(this, r); }
    // A point (10, 20) with a size of 30 by 40 gives left 10, top 20, right 40, bottom 60.
    CRect(POINT p, SIZE s) noexcept { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    CRect(POINT topLeft, POINT bottomRight) noexcept {
        left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y;
    }

    // Negative while left is greater than right, and Size() passes that sign on.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // Treats left and top as the x and y of a point, and BottomRight does the same with the next
    // pair. This depends on RECT being laid out like two consecutive POINTs, so CPoint must gain
    // no data members or virtual functions. The reference is into this rectangle: writing through
    // it moves the corner.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() noexcept { return *(reinterpret_cast<CPoint*>(this) + 1); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const noexcept { return *(reinterpret_cast<const CPoint*>(this) + 1); }
    // Integer division drops the fraction toward zero: edges 1 and 4 give 2, edges -4 and -1 give
    // -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight() noexcept { LONG t = left; left = right; right = t; }

    // Lets a CRect stand where an API expects a rectangle pointer. The pointer refers to this
    // object and is valid only as long as it lives.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty, which holds for any rectangle without area: (5, 5, 5, 9) is empty
    // but not null.
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Points on the left and top edges count as inside, those on the right and bottom do not. The
    // rectangle must be normalized first.
    BOOL PtInRect(POINT p) const noexcept { return ::PtInRect(this, p); }

    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT r) noexcept { ::CopyRect(this, r); }
    BOOL EqualRect(LPCRECT r) const noexcept { return ::EqualRect(this, r); }

    void InflateRect(int x, int y) noexcept { ::InflateRect(this, x, y); }
    void InflateRect(SIZE s) noexcept { InflateRect(s.cx, s.cy); }
    // The fields of r are amounts per side, not coordinates: (10, 10, 20, 20) inflated by {1, 2,
    // 3, 4} becomes (9, 8, 23, 24).
    void InflateRect(LPCRECT r) noexcept { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l; top -= t; right += r; bottom += b; }
    // Both opposite sides move inward, so the width shrinks by twice x: 20 wide deflated by 3
    // leaves 14.
    void DeflateRect(int x, int y) noexcept { ::InflateRect(this, -x, -y); }
    void DeflateRect(SIZE s) noexcept { DeflateRect(s.cx, s.cy); }
    void DeflateRect(LPCRECT r) noexcept { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) noexcept { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) noexcept { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
    // Bottom must be set first because Height() still needs the old top. Moving top 10, bottom 30
    // to y 5 gives bottom 25, then top 5; the other order would leave bottom at 30 and stretch the
    // height to 25.
    void MoveToY(int y) noexcept { bottom = Height() + y; top = y; }
    void MoveToX(int x) noexcept { right = Width() + x; left = x; }
    void MoveToXY(int x, int y) noexcept { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT p) noexcept { MoveToXY(p.x, p.y); }
    // Handles each axis on its own, so (8, 9, 2, 3) becomes (2, 3, 8, 9) and a rectangle already
    // in order is unchanged.
    void NormalizeRect() noexcept {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }

    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
    // The result must be one rectangle, so b is cut away only where it spans a completely in one
    // direction; otherwise the result is all of a.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept { return ::SubtractRect(this, a, b); }

    void operator=(const RECT& r) noexcept { ::CopyRect(this, &r); }
    BOOL operator==(const RECT& r) const noexcept { return ::EqualRect(this, &r); }
    BOOL operator!=(const RECT& r) const noexcept { return !::EqualRect(this, &r); }
    void operator+=(POINT p) noexcept { OffsetRect(p); }
    void operator+=(SIZE s) noexcept { OffsetRect(s); }
    void operator+=(LPCRECT r) noexcept { InflateRect(r); }
    void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
    void operator-=(LPCRECT r) noexcept { DeflateRect(r); }
    // Without an overlap the rectangle becomes all zeros instead of keeping its old value.
    void operator&=(const RECT& r) noexcept { ::IntersectRect(this, this, &r); }
    void operator|=(const RECT& r) noexcept { ::UnionRect(this, this, &r); }
    CRect operator+(POINT p) const noexcept { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const noexcept { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator+(SIZE s) const noexcept { CRect r(*this); r.OffsetRect(s); return r; }
    CRect operator-(SIZE s) const noexcept { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
    CRect operator+(LPCRECT o) const noexcept { CRect r(*this); r.InflateRect(o); return r; }
    CRect operator-(LPCRECT o) const noexcept { CRect r(*this); r.DeflateRect(o); return r; }
    CRect operator&(const RECT& o) const noexcept { CRect r; ::IntersectRect(&r, this, &o); return r; }
    CRect operator|(const RECT& o) const noexcept { CRect r; ::UnionRect(&r, this, &o); return r; }
};

inline CPoint CSize::operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
inline CPoint CSize::operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
// The size converts to SIZE, which selects the CRect operator that moves: CSize(10, 20) + {1, 2,
// 5, 6} gives (11, 22, 15, 26).
inline CRect CSize::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
// The rectangle is moved back by the size, despite the operand order: CSize(1, 1) - {5, 5, 9, 9}
// gives (4, 4, 8, 8).
inline CRect CSize::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }
inline CRect CPoint::operator+(const RECT* r) const noexcept { return CRect(r) + *this; }
inline CRect CPoint::operator-(const RECT* r) const noexcept { return CRect(r) - *this; }
