// Draws the control library's bitmaps as BMP files, for its resource script:
//   SmileyArt <output folder>
// writes smileys.bmp and menuglyph.bmp.
// The smiley strip: 30 faces of 18 x 18 side by side (540 x 18), 8 bits per
// pixel with a 256-entry palette, on a light grey field (204, 204, 204);
// pure black is the strip's transparent colour, so no face uses it.
// The menu glyph: 15 x 17, 16 colours, magenta background, a black triangle
// pointing right in columns 6 to 9 and rows 5 to 11.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {

using art::Rgba;

// Palette of the strip; index 0 stays black (transparent, unused).
enum Ink : std::uint8_t { kBlack, kField, kFace, kLine, kRed, kWhite, kBlue, kPink, kGreen, kBrown, kGold };
// The order must match Ink, because an Ink value is stored directly as the pixel's palette index:
// kRed is 4, and entry 4 is (220, 30, 30).
const Rgba kPalette[] = {{0, 0, 0},       {204, 204, 204}, {255, 214, 40},  {92, 60, 8},
                         {220, 30, 30},   {255, 255, 255}, {60, 120, 230},  {250, 150, 170},
                         {40, 150, 40},   {150, 90, 40},   {255, 245, 140}};

constexpr int kCell = 18;
constexpr int kCount = 30;

// One byte per pixel for the whole strip, stored row by row across all 30 cells. Select sets the
// cell that later drawing goes to, and drawing coordinates are relative to that cell, from 0 to
// 17.
class Strip {
public:
    Strip() : m_pixels(kCell * kCell * kCount, kField) {}
    void Select(int cell) { m_x0 = cell * kCell; }
    // Points outside the cell are dropped, so a feature cannot spill into the neighbouring face.
    // In cell 2 the point (3, 1) is stored at 1 * 540 + 36 + 3 = 579.
    void Px(int x, int y, Ink ink) {
        if (x >= 0 && x < kCell && y >= 0 && y < kCell)
            m_pixels[static_cast<size_t>(y * kCell * kCount + m_x0 + x)] = ink;
    }
    // Both end columns are drawn.
    void Row(int x0, int x1, int y, Ink ink) {
        for (int x = x0; x <= x1; ++x)
            Px(x, y, ink);
    }
    void Points(std::initializer_list<std::pair<int, int>> points, Ink ink) {
        for (auto [x, y] : points)
            Px(x, y, ink);
    }
    // A disc with an outline, centred in the cell.
    void Face(Ink fill) {
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                // The centre 8.5 lies midway between columns 0 and 17, which keeps the disc
                // symmetric. In column 8, row 0 is about 8.5 away and stays field, row 1 at about
                // 7.5 is outline, and row 2 at about 6.5 is filled.
                const double d = std::hypot(x - 8.5, y - 8.5);
                if (d <= 8.4)
                    Px(x, y, d >= 7.4 ? kLine : fill);
            }
        }
    }
    // Copies the 324 pixels of one cell into a string, so that whole faces can be compared in a
    // set.
    std::string Cell(int cell) const {
        std::string bytes;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                bytes += static_cast<char>(m_pixels[static_cast<size_t>(y * kCell * kCount + cell * kCell + x)]);
        return bytes;
    }
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }

private:
    std::vector<std::uint8_t> m_pixels;
    int m_x0 = 0;
};

// Features, drawn in an 18 x 18 cell.
void Eyes(Strip& s) { s.Points({{6, 6}, {6, 7}, {11, 6}, {11, 7}}, kLine); }
void ClosedEyes(Strip& s) {
    s.Row(5, 7, 7, kLine);
    s.Row(10, 12, 7, kLine);
}
void Wink(Strip& s) {
    s.Points({{6, 6}, {6, 7}}, kLine);
    s.Row(10, 12, 7, kLine);
}
void WideEyes(Strip& s) {
    // Each eye is a white 3 x 3 block starting at this column. The pupil goes in last, at (6, 6)
    // and (11, 6), since the white would cover it.
    for (int x : {5, 10}) {
        s.Row(x, x + 2, 5, kWhite);
        s.Row(x, x + 2, 6, kWhite);
        s.Row(x, x + 2, 7, kWhite);
        s.Px(x + 1, 6, kLine);
    }
}
void XEyes(Strip& s) {
    for (int x : {5, 10})
        s.Points({{x, 5}, {x + 2, 5}, {x + 1, 6}, {x, 7}, {x + 2, 7}}, kLine);
}
void Glasses(Strip& s) {
    s.Row(3, 14, 5, kLine);
    // The lenses span columns 4 to 7 and 10 to 13, under a bar that reaches one column further on
    // both sides.
    for (int x : {4, 10}) {
        s.Row(x, x + 3, 6, kLine);
        s.Row(x, x + 3, 7, kLine);
    }
}
void AngryBrows(Strip& s) { s.Points({{4, 4}, {5, 5}, {6, 5}, {13, 4}, {12, 5}, {11, 5}}, kLine); }
void Smile(Strip& s) { s.Points({{5, 11}, {6, 12}, {7, 13}, {8, 13}, {9, 13}, {10, 13}, {11, 12}, {12, 11}}, kLine); }
void Frown(Strip& s) { s.Points({{5, 14}, {6, 13}, {7, 12}, {8, 12}, {9, 12}, {10, 12}, {11, 13}, {12, 14}}, kLine); }
void Grin(Strip& s) {
    s.Row(5, 12, 11, kLine);
    // The white teeth lie between the dark mouth corners in columns 5 and 12, which the next line
    // draws.
    s.Row(6, 11, 12, kWhite);
    s.Points({{5, 12}, {12, 12}}, kLine);
    s.Row(7, 10, 13, kRed);
    s.Points({{6, 13}, {11, 13}}, kLine);
    s.Row(7, 10, 14, kLine);
}
void Straight(Strip& s) { s.Row(6, 11, 12, kLine); }
void OMouth(Strip& s) { s.Points({{8, 11}, {9, 11}, {7, 12}, {10, 12}, {7, 13}, {10, 13}, {8, 14}, {9, 14}}, kLine); }
void Skewed(Strip& s) { s.Points({{5, 13}, {6, 13}, {7, 12}, {8, 12}, {9, 12}, {10, 11}, {11, 11}, {12, 10}}, kLine); }
void Kiss(Strip& s) { s.Points({{8, 11}, {9, 11}, {7, 12}, {10, 12}, {8, 13}, {9, 13}}, kRed); }
void Tongue(Strip& s) {
    Smile(s);
    // The tongue starts in row 14, just below the lowest row of the smile.
    s.Points({{9, 14}, {10, 14}, {9, 15}, {10, 15}}, kPink);
}
void Smug(Strip& s) { s.Points({{5, 12}, {6, 12}, {7, 12}, {8, 12}, {9, 12}, {10, 12}, {11, 11}, {12, 10}}, kLine); }
void Cheeks(Strip& s) { s.Points({{3, 10}, {4, 10}, {13, 10}, {14, 10}}, kRed); }
void Tears(Strip& s) { s.Points({{5, 9}, {5, 10}, {12, 9}, {12, 10}}, kBlue); }
// All of these pixels lie outside the disc, on the grey field.
void Halo(Strip& s) {
    s.Row(5, 12, 0, kGold);
    s.Points({{4, 1}, {13, 1}}, kGold);
}
// The lowest pixels, (4, 2) and (13, 2), replace part of the outline and join the horns to the
// head, so the face must be drawn first.
void Horns(Strip& s) { s.Points({{3, 0}, {3, 1}, {4, 2}, {14, 0}, {14, 1}, {13, 2}}, kRed); }
void BuckTeeth(Strip& s) {
    Straight(s);
    s.Points({{8, 13}, {9, 13}, {8, 14}, {9, 14}}, kWhite);
}

// Draws picture n into its own cell. The disc comes first and the features go over it, each later
// call overwriting earlier pixels; the rose is the one picture without a disc and returns before
// the switch. A number without a case would leave a bare face.
void Draw(Strip& s, int n) {
    s.Select(n);
    if (n == 21) {  // @};- a rose
        for (int y = 2; y <= 7; ++y)
            s.Row(6 + (y == 2 || y == 7), 11 - (y == 2 || y == 7), y, kRed);
        s.Points({{8, 4}, {9, 5}}, kBrown);
        for (int y = 8; y <= 16; ++y)
            s.Px(9 - (y > 12), y, kGreen);
        s.Points({{10, 11}, {11, 10}, {7, 14}, {6, 13}}, kGreen);
        return;
    }
    s.Face(n == 27 ? kBrown : kFace);
    switch (n) {
    case 0: Eyes(s); Smile(s); break;                                   // :)
    case 1: Eyes(s); Frown(s); break;                                   // :(
    case 2: Wink(s); Smile(s); break;                                   // ;)
    case 3: Eyes(s); Grin(s); break;                                    // :D
    case 4: Eyes(s); Skewed(s); break;                                  // :-/
    case 5: Wink(s); Kiss(s); break;                                    // :-*
    case 6: ClosedEyes(s); Smile(s); Cheeks(s); break;                  // :">
    case 7: Eyes(s); Tongue(s); break;                                  // :p
    case 8: WideEyes(s); OMouth(s); break;                              // :O
    case 9: XEyes(s); AngryBrows(s); Frown(s); break;                   // X-(
    case 10: Eyes(s); Smug(s); break;                                   // :>
    case 11: Glasses(s); Smile(s); break;                               // B-)
    case 12: Eyes(s); AngryBrows(s); Smile(s); Horns(s); break;         // >:)
    case 13: Eyes(s); Tears(s); Frown(s); break;                        // :((
    case 14: ClosedEyes(s); Grin(s); break;                             // :))
    case 15: Eyes(s); Straight(s); break;                               // :|
    case 16: Eyes(s); Smile(s); Halo(s); break;                         // 0:)
    case 17: Eyes(s); BuckTeeth(s); break;                              // :B
    // These rows have the face's own colour, so they show only in column 16, where they open the
    // outline in rows 8 and 9. That gap is what sets this picture apart from number 15, which has
    // the same eyes and mouth.
    case 18: Eyes(s); Straight(s); s.Row(13, 16, 9, kFace); s.Row(14, 16, 8, kFace); break;  // =; a raised hand
    case 19: ClosedEyes(s); OMouth(s); s.Points({{13, 1}, {14, 1}, {14, 2}, {13, 3}, {14, 3}}, kBlue); break;  // I-)
    case 20: WideEyes(s); OMouth(s); s.Points({{2, 2}, {3, 1}, {15, 2}, {14, 1}}, kWhite); break;  // 3:-O
    case 22: Eyes(s); Smile(s); s.Points({{6, 0}, {6, 1}, {11, 0}, {11, 1}}, kGreen); break;  // =:)
    // The brim in row 2 crosses the top of the disc, and the crown fills rows 0 and 1 above it.
    case 23: Eyes(s); Smile(s); s.Row(3, 14, 2, kBrown); s.Row(6, 11, 0, kBrown); s.Row(6, 11, 1, kBrown); break;
    case 24: WideEyes(s); s.Points({{7, 11}, {10, 11}, {8, 12}, {9, 12}, {7, 13}, {10, 13}}, kLine); break;  // 8-X
    case 25: Eyes(s); Smile(s); s.Points({{8, 9}, {9, 9}, {8, 10}, {9, 10}}, kRed); break;  // :o)
    case 26: Eyes(s); Smile(s); s.Points({{7, 9}, {8, 9}, {9, 9}, {10, 9}}, kPink); s.Points({{8, 10}, {9, 10}}, kPink); break;
    case 27: Eyes(s); Grin(s); break;                                   // :(|) a monkey
    case 28: Eyes(s); Straight(s); s.Points({{14, 3}, {14, 4}, {13, 5}, {14, 5}}, kBlue); break;  // :-!
    case 29: Eyes(s); s.Points({{6, 11}, {11, 11}, {7, 12}, {10, 12}, {8, 13}, {9, 13}, {7, 14}, {10, 14}, {6, 15}, {11, 15}}, kRed); break;
    default: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        // Exit code 2 stands for wrong usage, 1 for a duplicate face or a failed write.
        return 2;
    }
    const std::string folder = argv[1];
    Strip strip;
    std::set<std::string> faces;
    for (int n = 0; n < kCount; ++n) {
        Draw(strip, n);
        // The insertion fails if an earlier cell has exactly the same pixels. This stops the
        // program before either file is written.
        if (!faces.insert(strip.Cell(n)).second) {
            std::fprintf(stderr, "smiley %d looks like another one\n", n);
            return 1;
        }
    }
    const std::vector<Rgba> palette(std::begin(kPalette), std::end(kPalette));
    if (!art::WriteFile(folder + "/smileys.bmp", art::Bmp(kCell * kCount, kCell, 8, palette, strip.Pixels())))
        return 1;

    // Menu glyph: index 0 black, 1 magenta.
    constexpr int w = 15;
    constexpr int h = 17;
    // Starts as all background, index 1; the loops below then set the triangle to index 0.
    std::vector<std::uint8_t> glyph(w * h, 1);
    for (int y = 5; y <= 11; ++y) {
        // Rows 5 to 11 get widths 1, 2, 3, 4, 3, 2, 1. All start at column 6, so the tip is at
        // column 9 in row 8.
        const int width = 4 - std::abs(y - 8);
        for (int x = 6; x < 6 + width; ++x)
            glyph[static_cast<size_t>(y * w + x)] = 0;
    }
    // If this write fails, smileys.bmp has already been written and stays in the folder.
    if (!art::WriteFile(folder + "/menuglyph.bmp", art::Bmp(w, h, 4, {{0, 0, 0, 0}, {255, 0, 255, 0}}, glyph)))
        return 1;
    return 0;
}
