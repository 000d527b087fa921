/*
 * Breaks wide text into lines and hands each one to the device, or in a calculating pass just
 * records how large the result would be. LayoutText builds a Layout, whose Run reads the font's
 * line height, sets the lower limit and picks one of three paths: a single line, word wrap, or
 * lines split at CR and LF. Each path chooses a run of characters, passes it to Emit and ends in
 * Finish, which gives the height. The widest line gathers in the Layout as lines are emitted, and
 * LayoutText reads it to decide on a second pass.
 */
#include "DrawTextLayout.h"

#include <climits>
#include <cwchar>

namespace mfc::logic {

namespace {

// Thrown by the measuring helpers and caught in LayoutText, so the line loops need no error checks
// of their own.
struct MeasureFailed {};

bool IsBreak(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// One object serves one Run: the widest line is not reset between runs and Run edits the format.
// The rectangle is the caller's own, so Finish changes it in place.
class Layout {
public:
    Layout(TextDevice& device, TextRect& rect, unsigned format) : m_device(device), m_rect(rect), m_format(format) {}

    int Run(const wchar_t* text, int count) {
        int height = 0;
        int tmExternal = 0;
        if (!m_device.Metrics(height, tmExternal))
            throw MeasureFailed{};
        m_lineHeight = height + ((m_format & dt::kExternalLeading) ? tmExternal : 0);
        if (m_format & dt::kSingleLine)
            m_format &= ~dt::kWordBreak;
        m_lower = m_rect.bottom;
        // Edit-control text gets whole lines. With top 0, bottom 30 and line height 16 the limit
        // is 15, so a line starts at 0 but none at 16; without the flag the limit is 30 and the
        // second line starts too.
        if (m_format & dt::kEditControl)
            m_lower = m_rect.bottom - m_lineHeight + 1;
        // Without a lower limit the loops run to the end of the text. This test comes last because
        // it must override the edit-control limit.
        if (m_format & (dt::kNoClip | dt::kCalcRect))
            m_lower = INT_MAX;
        m_width = m_rect.right - m_rect.left;
        if (m_format & dt::kSingleLine)
            return SingleLine(text, count);
        if (m_format & dt::kWordBreak)
            return WordWrap(text, count);
        return Lines(text, count);
    }

    int Widest() const { return m_widest; }

private:
    // "..." is measured once, when a line first needs it.
    int Ellipsis() {
        if (m_ellipsis < 0 && !m_device.MeasureEllipsis(m_ellipsis))
            throw MeasureFailed{};
        return m_ellipsis;
    }

    int Width(const wchar_t* p, int n) {
        if (n <= 0)
            return 0;
        int cx = 0;
        if (!m_device.Measure(p, n, cx))
            throw MeasureFailed{};
        return cx;
    }

    // The longest prefix of p (at most n) whose width plus extra fits.
    int LongestFit(const wchar_t* p, int n, int extra) {
        // Binary search, which relies on widths not shrinking as the prefix grows. The middle is
        // rounded up: with lo 3 and hi 4 it is 4, so either branch narrows the range, whereas
        // rounding down would give 3 and loop for ever. The result is 0 when not even one
        // character fits.
        int lo = 0;
        int hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (Width(p, mid) + extra <= m_width)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    void Emit(int y, const wchar_t* p, int n, int width, bool ellipsis) {
        const int lineWidth = width + (ellipsis ? Ellipsis() : 0);
        // Recorded before the calculating pass returns, because Finish needs the widest line even
        // though nothing is drawn.
        if (lineWidth > m_widest)
            m_widest = lineWidth;
        if (m_format & dt::kCalcRect)
            return;
        int x = m_rect.left;
        if (m_format & dt::kCenter)
            x = (m_rect.left + m_rect.right - lineWidth) >> 1;
        else if (m_format & dt::kRight)
            x = m_rect.right - lineWidth;
        const bool clipped = !(m_format & dt::kNoClip);
        if (n > 0)
            m_device.Draw(x, y, p, n, m_rect, clipped);
        if (ellipsis)
            m_device.DrawEllipsis(x + width, y, m_rect, clipped);
    }

    int Finish(int bottom) {
        if (m_format & dt::kCalcRect) {
            m_rect.right = m_rect.left + m_widest;
            m_rect.bottom = bottom;
        }
        // Counted from the top of the rectangle, so the space above a shifted single line is
        // included: in a height of 40 a centred line of 16 starts at 12 and the result is 28.
        return bottom - m_rect.top;
    }

    int SingleLine(const wchar_t* text, int count) {
        int top = m_rect.top;
        if (m_format & dt::kVCenter)
            top = (m_rect.top + m_rect.bottom - m_lineHeight) / 2;
        else if (m_format & dt::kBottom)
            top = m_rect.bottom - m_lineHeight;
        int n = count;
        int width = Width(text, n);
        bool ellipsis = false;
        if (width > m_width && (m_format & (dt::kEndEllipsis | dt::kWordEllipsis))) {
            n = LongestFit(text, count, Ellipsis());
            width = Width(text, n);
            ellipsis = true;
        }
        Emit(top, text, n, width, ellipsis);
        return Finish(top + m_lineHeight);
    }

    // Each round fills one line from p, with n characters left. p and n move past what the line
    // consumed while lineLen counts what it shows, so a separator or a cut-off tail can be
    // consumed without being drawn.
    int WordWrap(const wchar_t* text, int count) {
        const wchar_t* p = text;
        int n = count;
        int y = m_rect.top;
        while (y < m_lower && n > 0) {
            const wchar_t* lineStart = p;
            int lineLen = 0;
            int lineWidth = 0;
            bool ellipsis = false;
            const int wordLen = FindWordLen(p, n);
            const int wordWidth = Width(p, wordLen);
            if (wordWidth > m_width && (m_format & dt::kWordEllipsis)) {
                lineLen = LongestFit(p, wordLen, Ellipsis());
                lineWidth = Width(p, lineLen);
                ellipsis = true;
                // The hidden rest of the cut word is consumed here and does not carry over to the
                // next line.
                p += wordLen;
                n -= wordLen;
                GotoNextWord(p, n);
            } else if (wordWidth > m_width && (m_format & dt::kEditControl)) {
                // At least one character, so that every line makes progress.
                lineLen = LongestFit(p, wordLen, 0);
                if (lineLen == 0 && wordLen > 0)
                    lineLen = 1;
                lineWidth = Width(p, lineLen);
                p += lineLen;
                n -= lineLen;
            } else {
                // The first word is taken even when it is too wide. Emit then records its full
                // width, which is what makes LayoutText widen the rectangle in a calculating pass.
                p += wordLen;
                n -= wordLen;
                lineLen = wordLen;
                lineWidth = wordWidth;
                bool lineEnds = GotoNextWord(p, n);
                while (!lineEnds) {
                    const int nextLen = FindWordLen(p, n);
                    // Measured from the start of the line so that the spaces between words count.
                    // With "ab" taken and "cd" next, p stands 3 characters in and the candidate is
                    // 5 long.
                    const int candidate = static_cast<int>(p - lineStart) + nextLen;
                    const int candidateWidth = Width(lineStart, candidate);
                    // p is already past the space, so that space neither ends this line nor begins
                    // the next.
                    if (candidateWidth > m_width)
                        break;  // the word starts the next line
                    p += nextLen;
                    n -= nextLen;
                    lineLen = candidate;
                    lineWidth = candidateWidth;
                    lineEnds = GotoNextWord(p, n);
                }
            }
            // Needs text left over and a next line that would start at or below the limit.
            if ((m_format & dt::kEndEllipsis) && !ellipsis && n > 0 && y + m_lineHeight >= m_lower) {
                // The last visible line shows as much as fits before "...".
                const wchar_t* end = text + count;
                const int ellipsisWidth = Ellipsis();
                if (lineWidth + ellipsisWidth < m_width) {
                    // Filling goes character by character and may stop inside a word, but it does
                    // not cross a line break.
                    while (lineStart + lineLen < end) {
                        const wchar_t next = lineStart[lineLen];
                        if (next == L'\r' || next == L'\n')
                            break;
                        const int w = Width(lineStart, lineLen + 1);
                        if (w + ellipsisWidth > m_width)
                            break;
                        ++lineLen;
                        lineWidth = w;
                    }
                } else {
                    while (lineLen > 0 && lineWidth + ellipsisWidth > m_width) {
                        --lineLen;
                        lineWidth = Width(lineStart, lineLen);
                    }
                }
                ellipsis = true;
            }
            Emit(y, lineStart, lineLen, lineWidth, ellipsis);
            y += m_lineHeight;
        }
        return Finish(y);
    }

    int Lines(const wchar_t* text, int count) {
        const wchar_t* p = text;
        int n = count;
        int y = m_rect.top;
        while (y < m_lower && n > 0) {
            int len = 0;
            while (len < n && p[len] != L'\r' && p[len] != L'\n')
                ++len;
            const wchar_t* line = p;
            p += len;
            n -= len;
            // Takes one break, so two LFs in a row give an empty line that still adds its height.
            GotoNextWord(p, n);
            int width = Width(line, len);
            bool ellipsis = false;
            const bool lastOfText = n == 0;
            const bool lastVisible = n > 0 && y + m_lineHeight >= m_lower;
            if (width > m_width && ((m_format & dt::kWordEllipsis) || lastOfText ||
                                    ((m_format & dt::kEndEllipsis) && lastVisible))) {
                len = LongestFit(line, len, Ellipsis());
                width = Width(line, len);
                ellipsis = true;
            }
            Emit(y, line, len, width, ellipsis);
            y += m_lineHeight;
        }
        return Finish(y);
    }

    TextDevice& m_device;
    TextRect& m_rect;
    unsigned m_format;
    int m_lineHeight = 0;
    int m_lower = 0;
    int m_ellipsis = -1;
    int m_width = 0;
    int m_widest = 0;
};

}  // namespace

int FindWordLen(const wchar_t* p, int n) {
    int len = 0;
    while (len < n && !IsBreak(p[len]))
        ++len;
    return len;
}

// p must stand on a separator or at the end: an ordinary character would be skipped and reported
// as a line end.
bool GotoNextWord(const wchar_t*& p, int& n) {
    if (n <= 0)
        return true;
    const wchar_t c = *p;
    if (c == L' ' || c == L'\t') {
        ++p;
        --n;
        return false;
    }
    // A CR ends the line; with an LF after it the pair counts once.
    int step = (c == L'\r' && n >= 2 && p[1] == L'\n') ? 2 : 1;
    p += step;
    n -= step;
    return true;
}

int LayoutText(TextDevice& device, const wchar_t* text, int count, TextRect& rect, unsigned format) {
    if (!text)
        count = 0;
    else if (count < 0)
        count = static_cast<int>(std::wcslen(text));
    try {
        // Run overwrites rect when it finishes, so the original is kept for the comparison and the
        // second pass.
        const TextRect given = rect;
        Layout layout(device, rect, format);
        const int height = layout.Run(text, count);
        // A word wider than the rectangle widens it: the wrap is computed again.
        if ((format & dt::kCalcRect) && (format & dt::kWordBreak) && !(format & dt::kSingleLine) &&
            layout.Widest() > given.right - given.left) {
            // For a width of 40 and a longest word of 55, the second pass wraps at 55. Shorter
            // words may now share a line, so the height has to be computed afresh.
            rect = given;
            rect.right = given.left + layout.Widest();
            Layout again(device, rect, format);
            return again.Run(text, count);
        }
        return height;
    } catch (const MeasureFailed&) {
        return 0;
    }
}

}  // namespace mfc::logic
