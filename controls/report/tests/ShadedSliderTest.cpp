/*
 * Checks the shaded slider's colour arithmetic and its drawing without a window. The stroke
 * functions return lists of drawing steps, so the tests count strokes by ink and kind or pick out
 * the selection's fill rectangle and compare its edges.
 */
#include "report/ShadedSlider.h"

#include <gtest/gtest.h>

namespace {

using namespace mfc;
using namespace mfc::shadedslider;

// Red sits in the low byte and blue in the third, as in a Windows COLORREF.
constexpr Color Rgb(int r, int g, int b)
{
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

TEST(ShadedSlider, ColoursMoveByTheStepWithinEachChannel)
{
    // The step is 51 per channel, and a channel that would leave 0..255 keeps its value instead of
    // being clamped: 192 becomes 243, 204 becomes 255, but 205 would reach 256 and stays.
    EXPECT_EQ(LightenColor(Rgb(192, 204, 205)), Rgb(243, 255, 205));
    EXPECT_EQ(DarkenColor(Rgb(50, 51, 255)), Rgb(50, 0, 204));
    // Half the difference is added to the first colour, rounding down: 128 + (127 >> 1) = 191 and
    // 128 + (-128 >> 1) = 64.
    EXPECT_EQ(MiddleColor(Rgb(128, 128, 128), Rgb(64, 255, 0)), Rgb(96, 191, 64));
    EXPECT_EQ(MiddleColor(Rgb(1, 0, 0), Rgb(0, 0, 0)), Rgb(0, 0, 0));  // (0 - 1) >> 1 is -1
}

int Count(const std::vector<Stroke>& strokes, Ink ink, Stroke::Kind kind)
{
    int n = 0;
    for (const Stroke& s : strokes)
        n += s.ink == ink && s.kind == kind;
    return n;
}

TEST(ShadedSlider, GripRidgesFollowTheThumbsWidth)
{
    // Single lines are counted here. For kBoth the light ones fall from 4 to 2 to 0 as the width
    // goes from 11 to 8 to 5; the disabled pointer's 2 light and 1 dark belong to its bevel.
    struct Case {
        int width;
        ThumbShape shape;
        bool enabled;
        int light, dark;
    } cases[] = {
        {11, kBoth, true, 4, 3},     {8, kBoth, true, 2, 2},       {5, kBoth, true, 0, 0},
        {11, kPointDown, false, 2, 1}, {11, kPointUp, true, 4 + 2, 3},
    };
    for (const Case& c : cases) {
        const auto strokes = ThumbStrokes(RvRect{10, 0, 10 + c.width, 21}, c.shape, c.enabled);
        EXPECT_EQ(Count(strokes, kLight1, Stroke::kLine), c.light) << c.width << " " << c.shape;
        EXPECT_EQ(Count(strokes, kDark2, Stroke::kLine), c.dark) << c.width << " " << c.shape;
    }
    // A disabled thumb keeps its bevel and loses its grip; a pointer thumb 5
    // pixels wide has its outline and fill only.
    const auto narrow = ThumbStrokes(RvRect{0, 0, 5, 21}, kPointDown, true);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0].kind, Stroke::kPolyline);
    EXPECT_EQ(narrow[1].kind, Stroke::kFloodFill);
    // A vertical slider's thumb (wider than tall) has horizontal ridges.
    const auto wide = ThumbStrokes(RvRect{0, 0, 21, 11}, kBoth, true);
    EXPECT_EQ(Count(wide, kLight1, Stroke::kLine), 4);
    for (const Stroke& s : wide) {
        if (s.ink == kLight1 && s.kind == Stroke::kLine) {
            EXPECT_EQ(s.points[0].y, s.points[1].y);
        }
    }
}

TEST(ShadedSlider, SelectionFillsItsShareOfTheChannel)
{
    // Returns the edges of the first filled rectangle, or an empty vector when no selection is
    // drawn.
    auto fill = [](int start, int end, int min, int max, bool horizontal) {
        const RvRect channel = horizontal ? RvRect{0, 10, 200, 14} : RvRect{10, 0, 14, 200};
        for (const Stroke& s : ChannelStrokes(channel, horizontal, false, start, end, min, max))
            if (s.kind == Stroke::kFillRect)
                return std::vector<int>{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
        return std::vector<int>{};
    };
    // On a 200-pixel channel 25 and 75 of 100 lie at 50 and 150; the fill stays 2 pixels inside
    // them, at 52 and 148.
    EXPECT_EQ(fill(25, 75, 0, 100, true), (std::vector<int>{52, 12, 148, 13}));
    // A selection whose start lies past its end draws nothing.
    EXPECT_EQ(fill(75, 25, 0, 100, true), std::vector<int>{});
    EXPECT_EQ(fill(0, 0, 5, 5, true), std::vector<int>{});
    EXPECT_EQ(fill(3, 7, 5, 5, true), std::vector<int>{});  // an empty range draws no selection
    EXPECT_EQ(fill(-50, 0, -100, 0, false), (std::vector<int>{11, 102, 13, 198}));
}

}  // namespace
