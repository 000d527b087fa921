/*
 * Works out the look of a slider as a list of strokes in symbolic inks and paints nothing itself.
 * ThumbStrokes builds the thumb and ChannelStrokes the groove with its selection; both collect
 * their strokes in a local Strokes object and return its list. The order of the list matters,
 * since later strokes cover earlier ones and a flood fill needs its outline in place. The colour
 * functions stand apart and derive lighter, darker and middle shades from given colours.
 */
#include "report/ShadedSlider.h"

namespace mfc {
namespace shadedslider {

namespace {

// Red is in the lowest byte, so shift 0 gives red, 8 green and 16 blue, each from 0 to 255.
int Channel(Color cr, int shift)
{
    return static_cast<int>((cr >> shift) & 0xFF);
}

// The parts are not masked, so each must lie within 0 to 255 or it would spill into its neighbour.
Color Compose(int r, int g, int b)
{
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

// Gathers strokes in call order. The helpers set just the fields their kind needs: points for
// lines, pixels and fills from a seed, a rectangle for the rest.
struct Strokes {
    std::vector<Stroke> list;

    void Line(Ink ink, int x0, int y0, int x1, int y1)
    {
        Stroke s;
        s.kind = Stroke::kLine;
        s.ink = ink;
        s.points = {{x0, y0}, {x1, y1}};
        list.push_back(s);
    }
    void Poly(Ink ink, std::vector<RvPoint> points)
    {
        Stroke s;
        s.kind = Stroke::kPolyline;
        s.ink = ink;
        s.points = std::move(points);
        list.push_back(s);
    }
    void Pixel(Ink ink, int x, int y)
    {
        Stroke s;
        s.kind = Stroke::kPixel;
        s.ink = ink;
        s.points = {{x, y}};
        list.push_back(s);
    }
    void Round(Ink pen, Ink brush, RvRect rc)
    {
        Stroke s;
        s.kind = Stroke::kRoundRect;
        s.ink = pen;
        s.ink2 = brush;
        s.rect = rc;
        list.push_back(s);
    }
    void Frame(Ink topLeft, Ink bottomRight, RvRect rc)
    {
        Stroke s;
        s.kind = Stroke::kFrame3d;
        s.ink = topLeft;
        s.ink2 = bottomRight;
        s.rect = rc;
        list.push_back(s);
    }
    // Starts from a seed point and fills in the thumb ink. The closed outline must already be in
    // the list, or the fill would have no border to stop at.
    void Flood(int x, int y)
    {
        Stroke s;
        s.kind = Stroke::kFloodFill;
        s.ink = kThumb;
        s.points = {{x, y}};
        list.push_back(s);
    }
    void Fill(Ink ink, RvRect rc)
    {
        Stroke s;
        s.kind = Stroke::kFillRect;
        s.ink = ink;
        s.rect = rc;
        list.push_back(s);
    }
};

// The rounded thumb of TBS_BOTH, the same in both orientations.
void RoundThumb(Strokes& s, int L, int T, int R, int B)
{
    // Right and bottom are exclusive, so the last pixel column is R - 1, and R - 2 lies just
    // inside the outline.
    s.Round(kOutline, kThumb, RvRect{L, T, R, B});
    s.Frame(kLight1, kDark1, RvRect{L + 1, T + 1, R - 1, B - 1});
    // The corner pixels come after the frame because they replace its corners: a brighter one at
    // the top left, a darker one at the bottom right and plain thumb ink where light and dark
    // meet.
    s.Pixel(kLight2, L + 1, T + 1);
    s.Pixel(kThumb, R - 2, T + 1);
    s.Pixel(kDark2, R - 2, B - 2);
    s.Pixel(kThumb, L + 1, B - 2);
}

// Grip of a horizontal slider's thumb: vertical ridges.
void HorizontalGrip(Strokes& s, const RvRect& g, int w)
{
    const int L = g.left, T = g.top, B = g.bottom;
    const int ridges = w > 9 ? 4 : 2;
    for (int i = 0; i < ridges; ++i) {
        // Ridges are two pixels apart, a light line with its shadow beside it. With L = 10 and
        // four ridges they stand at 11, 13, 15 and 17.
        const int x = L + 1 + 2 * i;
        s.Line(kLight1, x, T + 5, x, B - 5);
        s.Pixel(kLight2, x, T + 4);
        // Of four ridges the last gets no shadow, while two ridges both get one.
        if (i < ridges - 1 || ridges == 2)
            s.Line(kDark2, x + 1, T + 5, x + 1, B - 4);
    }
}

// Grip of a vertical slider's thumb: horizontal ridges.
void VerticalGrip(Strokes& s, const RvRect& g, int h)
{
    const int L = g.left, T = g.top, R = g.right;
    const int ridges = h > 9 ? 4 : 2;
    for (int i = 0; i < ridges; ++i) {
        // The horizontal grip with the axes swapped: ridges go down the thumb, and each shadow
        // lies below its light line.
        const int y = T + 1 + 2 * i;
        s.Line(kLight1, L + 5, y, R - 5, y);
        s.Pixel(kLight2, L + 4, y);
        if (i < ridges - 1 || ridges == 2)
            s.Line(kDark2, L + 5, y + 1, R - 4, y + 1);
    }
}

}  // namespace

// A channel that would pass 255 is left as it is instead of being clamped. Bright colours may
// therefore change in some channels only, which can shift the hue.
Color LightenColor(Color cr)
{
    auto up = [](int c) { return c + kColorStep < 256 ? c + kColorStep : c; };
    return Compose(up(Channel(cr, 0)), up(Channel(cr, 8)), up(Channel(cr, 16)));
}

Color DarkenColor(Color cr)
{
    // The counterpart to LightenColor: a channel smaller than the step keeps its value, so nothing
    // drops below zero.
    auto down = [](int c) { return c < kColorStep ? c : c - kColorStep; };
    return Compose(down(Channel(cr, 0)), down(Channel(cr, 8)), down(Channel(cr, 16)));
}

Color MiddleColor(Color a, Color b)
{
    // The shift rounds a negative difference down, so the order of the colours doesn't matter: 10
    // and 5 give 10 - 3 = 7, and 5 and 10 give 5 + 2 = 7.
    auto mid = [&](int shift) { return Channel(a, shift) + ((Channel(b, shift) - Channel(a, shift)) >> 1); };
    return Compose(mid(0), mid(8), mid(16));
}

// The outline comes first, then the fill, the shading and the grip, so that each covers what lies
// below it. A disabled thumb gets the same shape without a grip.
std::vector<Stroke> ThumbStrokes(const RvRect& thumb, ThumbShape shape, bool bEnabled)
{
    Strokes s;
    const int L = thumb.left, T = thumb.top, R = thumb.right, B = thumb.bottom;
    // The orientation is read from the thumb's shape: one taller than wide belongs to a horizontal
    // slider. A square thumb counts as vertical.
    const bool bHorizontal = B - T > R - L;
    RvRect grip;
    if (bHorizontal) {
        const int w = R - L;
        // Half the width is also the height of the tip, which makes its sides run at 45 degrees.
        // With w = 11 and h = 5, the left side rises from (L, T + 4) to (L + 4, T), and the flat
        // tip ends at L + 6.
        const int h = w >> 1;
        if (shape == kBoth) {
            RoundThumb(s, L, T, R, B);
            grip = RvRect{L + 1, T + 1, R - 1, B - 1};
        } else if (shape == kPointUp) {
            s.Poly(kOutline, {{L, T + h - 1}, {L, B - 2}, {L + 1, B - 1}, {R - 2, B - 1}, {R - 1, B - 2},
                              {R - 1, T + h - 1}, {R - h, T}, {L + h - 1, T}, {L, T + h - 1}});
            s.Flood(L + h, T + h);
            // On a thumb of five pixels or fewer the shading lines would crowd into each other, so
            // the outline and fill have to do.
            if (w > 5) {
                s.Line(kLight1, L + 1, T + h, L + 1, B - 2);
                s.Line(kLight1, R - h, T + 1, R - h - 2, T + 1);
                s.Line(kLight2, L + 1, T + h - 1, L + h, T);
                s.Poly(kDark1, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + h - 1}, {R - h, T + 1}});
            }
            // The grip area is moved away from the tip, so the ridges sit in the straight part of
            // the thumb. The other pointed shapes shift it in the same way towards their flat
            // side.
            grip = RvRect{L + 1, T + 2, R - 1, B};
        } else {
            s.Poly(kOutline, {{L, T + 1}, {L, B - h}, {L + h - 1, B - 1}, {R - h, B - 1}, {R - 1, B - h},
                              {R - 1, T + 1}, {R - 2, T}, {L, T}});
            s.Flood(L + h, T + h);
            if (w > 5) {
                s.Pixel(kLight2, L + 1, T + 1);
                s.Line(kLight1, L + 1, T + 2, L + 1, B - h + 1);
                s.Line(kLight1, L + 2, T + 1, R - 2, T + 1);
                s.Poly(kDark1, {{L + 2, B - h + 1}, {L + h - 1, B - 2}, {R - h, B - 2}});
                s.Line(kDark1, R - 2, B - h - 1, R - 2, T + 1);
                s.Line(kDark2, R - h, B - 2, R - 1, B - h - 1);
            }
            grip = RvRect{L + 1, T, R - 1, B - 2};
        }
        if (bEnabled && w > 5)
            HorizontalGrip(s, grip, w);
    } else {
        // From here on the layout is turned by 90 degrees: the tip points left or right, and its
        // size comes from the thumb's height.
        const int h = (B - T) >> 1;
        if (shape == kBoth) {
            RoundThumb(s, L, T, R, B);
            grip = RvRect{L + 1, T + 1, R - 1, B - 1};
        } else if (shape == kPointUp) {
            s.Poly(kOutline, {{L + h - 1, T}, {L, T + h - 1}, {L, B - h}, {L + h - 1, B - 1}, {R - 2, B - 1},
                              {R - 1, B - 2}, {R - 1, T + 1}, {R - 2, T}, {L + h - 2, T}});
            s.Flood(L + h, T + h);
            s.Line(kLight2, L + 1, T + h - 1, L + h, T);
            s.Line(kLight1, L + 1, T + h + 1, L + 1, T + h - 1);
            s.Line(kLight1, L + h, T + 1, R - 2, T + 1);
            s.Poly(kDark1, {{L + 2, B - h + 1}, {L + h - 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
            grip = RvRect{L + 2, T + 1, R, B};
        } else {
            s.Poly(kOutline, {{L, T + 1}, {L, B - 2}, {L + 1, B - 1}, {R - h, B - 1}, {R - 1, B - h},
                              {R - 1, T + h - 1}, {R - h, T}, {L, T}});
            s.Flood(L + h, T + h);
            s.Poly(kLight1, {{L + 1, B - 2}, {L + 1, T + 1}, {R - h + 1, T + 1}});
            s.Pixel(kLight2, L + 1, T + 1);
            s.Line(kDark1, L + 2, B - 2, R - h, B - 2);
            s.Poly(kDark1, {{R - 2, T + h}, {R - 2, T + h - 1}, {R - h, T + 1}});
            s.Line(kDark2, R - h, B - 2, R - 1, B - h - 1);
            grip = RvRect{L, T + 1, R - 1, B};
        }
        if (bEnabled && B - T > 5)
            VerticalGrip(s, grip, B - T);
    }
    return s.list;
}

// Draws the groove first and the selection over it. The selection is measured on the full item
// rectangle, not on the inset one used for the groove.
std::vector<Stroke> ChannelStrokes(const RvRect& item, bool bHorizontal, bool bEmptyRange, int nSelStart,
                                   int nSelEnd, int nMin, int nMax)
{
    Strokes s;
    int L = item.left, T = item.top, R = item.right, B = item.bottom;
    if (!bEmptyRange) {
        T += 1;
        B -= 1;
    }
    if (bHorizontal) {
        L += 1;
        R -= 1;
        B += 1;
    } else {
        T += 1;
        B -= 1;
    }
    // A groove of three pixels or less across has no room for a rounded body, so it is made up of
    // the edge lines alone.
    const bool bThick = bHorizontal ? B - T > 3 : R - L > 3;
    if (bThick)
        s.Round(kMidShadow, kChannel, RvRect{L, T, R, B});
    s.Poly(kMidFace, {{L - 1, B - 2}, {L - 1, T + 1}, {L + 1, T - 1}, {R - 1, T - 1}});
    s.Poly(kHighlight, {{L, B - 1}, {L + 1, B}, {R - 1, B}, {R - 1, B - 1}, {R, B - 1}, {R, T + 1}, {R - 2, T - 1}});

    // A selection on an empty range has no place on the channel.
    if (nSelStart < nSelEnd && nMax != nMin) {
        // Calculating in double keeps the fraction and avoids overflow of the product. For a width
        // of 200, a range of 0 to 100 and a selection of 25 to 75, sPos is 50 and ePos 150. The
        // fill then runs from left + 52 to left + 148, two pixels short at both ends.
        const double len = bHorizontal ? item.right - item.left : item.bottom - item.top;
        const int sPos = static_cast<int>(len * (nSelStart - nMin) / (nMax - nMin));
        const int ePos = static_cast<int>(len * (nSelEnd - nMin) / (nMax - nMin));
        if (bHorizontal)
            s.Fill(kSelection, RvRect{item.left + sPos + 2, item.top + 2, item.left + ePos - 2, item.bottom - 1});
        else
            s.Fill(kSelection, RvRect{item.left + 1, item.top + sPos + 2, item.right - 1, item.top + ePos - 2});
    }
    return s.list;
}

}  // namespace shadedslider
}  // namespace mfc
