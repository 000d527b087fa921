// The shaded slider's drawing without a device: its derived colours, and the
// thumb and channel as lists of strokes (lines, pixels, shapes and fills) in
// the colours they are drawn in. The window replays the strokes.
#pragma once

#include "report/ReportTypes.h"

#include <cstdint>
#include <vector>

namespace mfc {
namespace shadedslider {

// Colours as the platform's COLORREF (0x00BBGGRR).
using Color = std::uint32_t;

constexpr int kColorStep = 51;

// Per channel: plus the step unless the sum would reach 256.
LMREPORT_API Color LightenColor(Color cr);
// Per channel: minus the step unless the channel is below it.
LMREPORT_API Color DarkenColor(Color cr);
// Per channel: a + (b - a) / 2 by an arithmetic shift.
LMREPORT_API Color MiddleColor(Color a, Color b);

// The pens and brushes the strokes name.
enum Ink {
    kOutline,     // COLOR_WINDOWFRAME
    kThumb,
    kLight1,
    kLight2,
    kDark1,
    kDark2,
    kMidShadow,   // middle of COLOR_BTNSHADOW and COLOR_3DDKSHADOW
    kMidFace,     // middle of COLOR_BTNFACE and COLOR_BTNSHADOW
    kHighlight,   // COLOR_BTNHIGHLIGHT
    kChannel,
    kSelection,
};

struct Stroke {
    enum Kind {
        kLine,       // points[0] to points[1], end point excluded
        kPolyline,   // through all points
        kPixel,      // points[0]
        kRoundRect,  // rect with 2 x 2 corners, pen ink and brush fill
        kFrame3d,    // rect: ink top-left, ink2 bottom-right
        kFloodFill,  // from points[0] with the brush ink up to the outline colour
        kFillRect,   // rect with the brush ink
    };
    Kind kind = kLine;
    Ink ink = kOutline;
    Ink ink2 = kOutline;  // kFrame3d's bottom-right, kRoundRect's brush
    std::vector<RvPoint> points;
    RvRect rect;
};

// Shapes of the thumb.
enum ThumbShape {
    kBoth,       // TBS_BOTH
    kPointUp,    // TBS_TOP on a horizontal slider, TBS_LEFT (pointing left) on a vertical one
    kPointDown,  // otherwise: pointing down or right
};

// A thumb taller than wide is a horizontal slider's thumb.
LMREPORT_API std::vector<Stroke> ThumbStrokes(const RvRect& thumb, ThumbShape shape, bool bEnabled);

// The channel; bEmptyRange when both range bounds are 0; bHorizontal when
// the thumb is taller than wide. The selection is filled only for a range
// that is not empty and a start below the end.
LMREPORT_API std::vector<Stroke> ChannelStrokes(const RvRect& item, bool bHorizontal, bool bEmptyRange, int nSelStart,
                                                int nSelEnd, int nMin, int nMax);

}  // namespace shadedslider
}  // namespace mfc
