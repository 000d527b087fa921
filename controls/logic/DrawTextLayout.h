#pragma once
// Layout of wide text in a rectangle with word wrap and ellipses, as the
// wide-text drawing routine does it, over an injected device: the device
// measures prefixes and draws runs, so the layout runs and is tested
// without a window system.

#include <cstdint>

namespace mfc::logic {

// DrawText format flags honoured by the layout (the system's values).
namespace dt {
constexpr unsigned kCenter = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kVCenter = 0x4;
constexpr unsigned kBottom = 0x8;
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kSingleLine = 0x20;
constexpr unsigned kNoClip = 0x100;
constexpr unsigned kExternalLeading = 0x200;
constexpr unsigned kCalcRect = 0x400;
constexpr unsigned kEditControl = 0x2000;
constexpr unsigned kEndEllipsis = 0x8000;
constexpr unsigned kWordEllipsis = 0x40000;
}  // namespace dt

struct TextRect {
    int left, top, right, bottom;
};

// What the layout needs of a device context. A failing measurement ends
// the layout (the routine then returns 0; what was drawn stays).
class TextDevice {
public:
    virtual ~TextDevice() = default;
    virtual bool Metrics(int& height, int& externalLeading) = 0;
    virtual bool Measure(const wchar_t* text, int count, int& width) = 0;
    virtual bool MeasureEllipsis(int& width) = 0;
    // A run of text (clip: clip to the rectangle), then "..." right after it.
    virtual void Draw(int x, int y, const wchar_t* text, int count, const TextRect& clip, bool clipped) = 0;
    virtual void DrawEllipsis(int x, int y, const TextRect& clip, bool clipped) = 0;
};

// Lays out and draws count characters (count < 0: up to the terminating
// zero) as DrawText would with format; returns the height of the text
// (bottom of the last line minus rect.top), 0 when a measurement fails.
// With dt::kCalcRect nothing is drawn and rect receives the extent.
int LayoutText(TextDevice& device, const wchar_t* text, int count, TextRect& rect, unsigned format);

// The characters before the first space, tab, CR or LF, at most n.
int FindWordLen(const wchar_t* p, int n);
// Steps over the separator at p: FALSE when the line goes on (a space or
// tab), TRUE when it ends (nothing left, LF, CR, or a CR LF pair).
bool GotoNextWord(const wchar_t*& p, int& n);

}  // namespace mfc::logic
