// The wide-text layout over a fixed-width device: every character 10 pixels
// wide, lines 16 high (2 more with external leading), "..." 25 wide.
#include "DrawTextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mfc::logic;

struct Run {
    int x, y;
    std::wstring text;  // L"..." for an ellipsis
    bool clipped;
    bool operator==(const Run&) const = default;
};

// Lets gtest print the runs when a comparison fails. Each wide character is narrowed to a char,
// which is enough for the ASCII texts used here.
std::ostream& operator<<(std::ostream& os, const Run& r) {
    return os << "(" << r.x << "," << r.y << ",\"" << std::string(r.text.begin(), r.text.end()) << "\","
              << r.clipped << ")";
}

// Stores draw calls in order instead of painting, so that a test can compare them with positions
// worked out by hand from the fixed widths.
class FixedDevice : public TextDevice {
public:
    std::vector<Run> runs;
    int measurements = 0;
    int failAfter = -1;  // measurements that succeed before one fails

    bool Metrics(int& height, int& externalLeading) override {
        height = 16;
        externalLeading = 2;
        return true;
    }
    bool Measure(const wchar_t*, int count, int& width) override {
        // A negative failAfter turns failing off. A refused call is not counted, so the device
        // goes on failing: with 2, the first two calls succeed and the third and later ones return
        // false.
        if (failAfter >= 0 && measurements >= failAfter)
            return false;
        ++measurements;
        width = 10 * count;
        return true;
    }
    bool MeasureEllipsis(int& width) override {
        // Not a multiple of the character width, so a cut can leave a remainder: 50 pixels less 25
        // leaves 25, which holds two characters, and the dots then start at 20.
        width = 25;
        return true;
    }
    void Draw(int x, int y, const wchar_t* text, int count, const TextRect&, bool clipped) override {
        runs.push_back({x, y, std::wstring(text, static_cast<size_t>(count)), clipped});
    }
    void DrawEllipsis(int x, int y, const TextRect&, bool clipped) override {
        runs.push_back({x, y, L"...", clipped});
    }
};

// height is the value LayoutText must return, and runs are the exact draw calls in order; an empty
// list means that nothing may be drawn.
struct Case {
    const char* name;
    const wchar_t* text;
    TextRect rect;
    unsigned format;
    int height;
    std::vector<Run> runs;
};

constexpr unsigned kWrap = dt::kWordBreak;
constexpr unsigned kEdit = dt::kWordBreak | dt::kEditControl;

// Many cases turn on exact fits. Seven characters fill 70 pixels, so "aaa bbb" stays whole and
// "ccc" moves to y = 16. At 135 wide the ellipsis leaves 110, the eleven characters of "aaaa bbbb
// c"; at 150 it leaves 125, room for twelve, and the dots start at 120. In a rectangle 40 high,
// two lines end at 32 and a third would end at 48: the edit-control flag drops it, plain word wrap
// draws it.
TEST(DrawTextLayout, DrawsAsTheFlagsAsk) {
    // "abc" is 30 wide, so 71 of 101 pixels are free: it starts at 71 when right aligned and at 35
    // when centred. With bottom alignment or vertical centring the returned height includes the
    // offset from the top: 34 + 16 = 50, and 4 + 16 = 20.
    const Case cases[] = {
        {"empty text, word wrap", L"", {0, 0, 100, 100}, kWrap, 0, {}},
        {"empty text, single line", L"", {0, 0, 100, 100}, dt::kSingleLine, 16, {}},
        {"three words wrap before the third", L"aaa bbb ccc", {0, 0, 70, 100}, kWrap, 32,
         {{0, 0, L"aaa bbb", true}, {0, 16, L"ccc", true}}},
        {"two spaces stay on their line", L"ab  cd", {0, 0, 60, 100}, kWrap, 16, {{0, 0, L"ab  cd", true}}},
        {"a long word breaks under the edit-control flag", L"abcdefghij", {0, 0, 40, 100}, kEdit, 48,
         {{0, 0, L"abcd", true}, {0, 16, L"efgh", true}, {0, 32, L"ij", true}}},
        {"a long word ends in an ellipsis", L"abcdefghij next", {0, 0, 40, 100}, kWrap | dt::kWordEllipsis, 32,
         {{0, 0, L"a", true}, {10, 0, L"...", true}, {0, 16, L"next", true}}},
        {"a long word is drawn whole without either flag", L"abcdefghij", {0, 0, 40, 100}, kWrap, 16,
         {{0, 0, L"abcdefghij", true}}},
        {"the last visible line is filled up to the ellipsis", L"aaaa bbbb cccc dddd", {0, 0, 135, 16},
         kWrap | dt::kEndEllipsis, 16, {{0, 0, L"aaaa bbbb c", true}, {110, 0, L"...", true}}},
        {"the last visible line gives way to the ellipsis", L"aaaa bbbb cccc dddd", {0, 0, 150, 16},
         kWrap | dt::kEndEllipsis, 16, {{0, 0, L"aaaa bbbb cc", true}, {120, 0, L"...", true}}},
        {"nothing is appended across a line end", L"aaaa\r\nbbbb cccc", {0, 0, 135, 16},
         kWrap | dt::kEndEllipsis, 16, {{0, 0, L"aaaa", true}, {40, 0, L"...", true}}},
        {"single line cut with an end ellipsis, centred vertically", L"abcdef", {0, 0, 55, 25},
         dt::kSingleLine | dt::kVCenter | dt::kEndEllipsis, 20, {{0, 4, L"abc", true}, {30, 4, L"...", true}}},
        {"the edit-control flag draws whole lines only", L"a\nb\nc", {0, 0, 50, 40}, kEdit, 32,
         {{0, 0, L"a", true}, {0, 16, L"b", true}}},
        {"without it the last line is drawn clipped", L"a\nb\nc", {0, 0, 50, 40}, kWrap, 48,
         {{0, 0, L"a", true}, {0, 16, L"b", true}, {0, 32, L"c", true}}},
        {"a lone CR ends a line and keeps the next character", L"ab\rcd", {0, 0, 100, 100}, 0, 32,
         {{0, 0, L"ab", true}, {0, 16, L"cd", true}}},
        {"a lone CR in word wrap", L"ab\rcd", {0, 0, 100, 100}, kWrap, 32,
         {{0, 0, L"ab", true}, {0, 16, L"cd", true}}},
        {"a CR LF pair counts once", L"ab\r\ncd", {0, 0, 100, 100}, 0, 32,
         {{0, 0, L"ab", true}, {0, 16, L"cd", true}}},
        {"centred by an arithmetic shift", L"abc", {0, 0, 101, 20}, dt::kCenter | dt::kSingleLine, 16,
         {{35, 0, L"abc", true}}},
        {"centre wins over right", L"abc", {0, 0, 101, 20}, dt::kCenter | dt::kRight | dt::kSingleLine, 16,
         {{35, 0, L"abc", true}}},
        {"right aligned", L"abc", {0, 0, 101, 20}, dt::kRight | dt::kSingleLine, 16, {{71, 0, L"abc", true}}},
        {"bottom aligned single line", L"abc", {0, 0, 100, 50}, dt::kBottom | dt::kSingleLine, 50,
         {{0, 34, L"abc", true}}},
        {"external leading adds to the line height", L"a\nb", {0, 0, 100, 100},
         dt::kExternalLeading, 36, {{0, 0, L"a", true}, {0, 18, L"b", true}}},
        {"no clipping", L"abc", {0, 0, 10, 10}, dt::kNoClip | dt::kSingleLine, 16, {{0, 0, L"abc", false}}},
        {"the last line of the text is cut in line mode", L"abcdefgh", {0, 0, 50, 100}, 0, 16,
         {{0, 0, L"ab", true}, {20, 0, L"...", true}}},
        {"single line keeps CR and LF in its line", L"a\nb", {0, 0, 100, 100}, dt::kSingleLine, 16,
         {{0, 0, L"a\nb", true}}},
    };
    for (const Case& c : cases) {
        // A fresh device for each case, or runs of earlier cases would pile up in the comparison.
        FixedDevice device;
        TextRect rect = c.rect;
        EXPECT_EQ(LayoutText(device, c.text, -1, rect, c.format), c.height) << c.name;
        EXPECT_EQ(device.runs, c.runs) << c.name;
    }
}

// The rectangle is fitted to the text and keeps its top left corner. Empty text in single-line
// mode still counts one line, 7 + 16 = 23. In the widening case the ten-letter word forces 100
// pixels; "ab" with the word would need 130, and so would the word with "cd", so there are three
// lines.
TEST(DrawTextLayout, CalcRectGivesTheExtentWithoutDrawing) {
    struct {
        const char* name;
        const wchar_t* text;
        TextRect rect;
        unsigned format;
        int height;
        TextRect result;
    } cases[] = {
        {"empty, word wrap", L"", {5, 7, 100, 100}, kWrap, 0, {5, 7, 5, 7}},
        {"empty, single line", L"", {5, 7, 100, 100}, dt::kSingleLine, 16, {5, 7, 5, 23}},
        {"wrapped words", L"aaa bbb ccc", {0, 0, 75, 10}, kWrap, 32, {0, 0, 70, 32}},
        {"a word wider than the rectangle widens it and wraps again", L"ab abcdefghij cd", {0, 0, 40, 10}, kWrap,
         48, {0, 0, 100, 48}},
        // Not even one character fits: each line still takes one, so the
        // layout ends.
        {"edit control in a rectangle narrower than a character", L"abc", {0, 0, 5, 0}, kEdit, 48,
         {0, 0, 10, 48}},
    };
    for (const auto& c : cases) {
        FixedDevice device;
        TextRect rect = c.rect;
        EXPECT_EQ(LayoutText(device, c.text, -1, rect, c.format | dt::kCalcRect), c.height) << c.name;
        EXPECT_EQ(rect.left, c.result.left) << c.name;
        EXPECT_EQ(rect.top, c.result.top) << c.name;
        EXPECT_EQ(rect.right, c.result.right) << c.name;
        EXPECT_EQ(rect.bottom, c.result.bottom) << c.name;
        EXPECT_TRUE(device.runs.empty()) << c.name;
    }
}

TEST(DrawTextLayout, NoClipWithTheEditControlFlagEndsToo) {
    FixedDevice device;
    // Each character takes a line of its own although only 5 pixels are there, giving 3 * 16 = 48.
    // All three are drawn despite the zero height, because clipping is off.
    TextRect rect{0, 0, 5, 0};
    EXPECT_EQ(LayoutText(device, L"abc", 3, rect, kEdit | dt::kNoClip), 48);
    EXPECT_EQ(device.runs.size(), 3u);
}

TEST(DrawTextLayout, CountLimitsTheText) {
    FixedDevice device;
    TextRect rect{0, 0, 100, 100};
    EXPECT_EQ(LayoutText(device, L"abcdef", 3, rect, dt::kSingleLine), 16);
    ASSERT_EQ(device.runs.size(), 1u);
    EXPECT_EQ(device.runs[0].text, L"abc");
}

TEST(DrawTextLayout, AFailedMeasurementEndsWithZeroAndKeepsWhatWasDrawn) {
    FixedDevice device;
    // The lines "a" and "b" use up the two good measurements and are drawn; the third line fails.
    // A result of 0 therefore does not mean that nothing was drawn.
    device.failAfter = 2;
    TextRect rect{0, 0, 100, 100};
    EXPECT_EQ(LayoutText(device, L"a\nb\nc\nd", -1, rect, 0), 0);
    EXPECT_EQ(device.runs.size(), 2u);
}

TEST(DrawTextLayout, WordSteps) {
    const wchar_t text[] = L"ab \r\ncd\rx";
    EXPECT_EQ(FindWordLen(text, 9), 2);
    EXPECT_EQ(FindWordLen(text, 1), 1);
    const wchar_t* p = text + 2;
    // The count must go with the pointer: 9 characters without the terminator, less the 2 skipped.
    int n = 7;
    EXPECT_FALSE(GotoNextWord(p, n));  // the space
    EXPECT_EQ(p, text + 3);
    EXPECT_TRUE(GotoNextWord(p, n));  // CR LF
    EXPECT_EQ(p, text + 5);
    p = text + 7;
    n = 2;
    EXPECT_TRUE(GotoNextWord(p, n));  // a lone CR
    EXPECT_EQ(*p, L'x');
    // With nothing left the call reports true, as at a line end, and leaves the pointer where it
    // is.
    n = 0;
    EXPECT_TRUE(GotoNextWord(p, n));
    EXPECT_EQ(*p, L'x');
}

}  // namespace
