// Draws the message windows' pictures for their resource script:
//   MessageArt <output folder>
// writes lm_format_toolbar.bmp (the input pane's tool bar: font, bold,
// italic, underline, text colour and smiley, 16 x 16 each, on the light grey
// of a button face), lm_message.ico and lm_archive.ico (the frames' icons, 32
// and 16 pixels, 32 bits with alpha) and lm_status_test.ico (a plain disc the
// tests give the status icons that the program's own script holds).
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {

using art::kClear;
using art::Rgba;

class Canvas : public art::Image {
 public:
  using Image::Image;
  void Fill(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  // A 5 x 7 glyph from rows of '#', scaled by `scale`, at (x, y).
  void Glyph(int x, int y, const char* const rows[7], int scale, Rgba c, int slant = 0) {
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col)
        if (rows[r][col] == '#') {
          const int shift = slant ? (6 - r) / 3 : 0;
          Fill(x + col * scale + shift, y + r * scale, x + col * scale + shift + scale - 1, y + r * scale + scale - 1, c);
        }
  }
};

const Rgba kFace{192, 192, 192, 255};
const Rgba kInk{0, 0, 0, 255};

const char* const kA[7] = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
const char* const kB[7] = {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "};
const char* const kI[7] = {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "};
const char* const kU[7] = {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};

// A shape drawn by a predicate over the unit square, in sizes 32 and 16.
std::string Icon(const std::function<bool(double, double, Rgba&)>& shape) {
  const auto colour = [&](double x, double y) {
    Rgba c = kClear;
    return shape(x, y, c) ? c : kClear;
  };
  return art::Ico({art::Sample(32, colour), art::Sample(16, colour)});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MessageArt <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];

  // Tool bar: font, bold, italic, underline, text colour, smiley.
  Canvas bar(96, 16, kFace);
  bar.Glyph(1, 2, kA, 2, kInk);
  bar.Fill(11, 9, 14, 9, kInk);
  bar.Fill(12, 10, 14, 14, kInk);  // a small second letter beside the large one
  bar.Glyph(16 + 3, 1, kB, 2, kInk);
  bar.Glyph(16 + 4, 1, kB, 2, kInk);  // doubled: bold
  bar.Glyph(32 + 3, 1, kI, 2, kInk, 1);
  bar.Glyph(48 + 3, 0, kU, 2, kInk);
  bar.Fill(48 + 2, 15, 48 + 13, 15, kInk);
  bar.Glyph(64 + 3, 0, kA, 2, kInk);
  bar.Fill(64 + 1, 14, 64 + 14, 15, Rgba{220, 0, 0, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double d = std::hypot(x - 7.5, y - 7.5);
      if (d <= 7.2) bar.Set(80 + x, y, d >= 6.2 ? Rgba{90, 60, 0, 255} : Rgba{255, 214, 40, 255});
    }
  bar.Fill(80 + 5, 5, 80 + 5, 6, kInk);
  bar.Fill(80 + 10, 5, 80 + 10, 6, kInk);
  for (int x = 4; x <= 11; ++x) bar.Set(80 + x, x == 4 || x == 11 ? 9 : 10 + (x >= 6 && x <= 9), kInk);

  // The message frame: a blue speech bubble.
  const auto message = Icon([](double x, double y, Rgba& c) {
    const double dx = (x - 0.5) / 0.46, dy = (y - 0.42) / 0.34;
    const bool bubble = dx * dx + dy * dy <= 1.0;
    const bool tail = y > 0.6 && y < 0.95 && x > 0.2 && x < 0.42 && (x - 0.2) > (y - 0.6) * 0.6;
    if (!bubble && !tail) return false;
    c = (dx * dx + dy * dy > 0.8 && bubble) ? Rgba{20, 60, 150, 255} : Rgba{70, 130, 230, 255};
    if (bubble && std::fabs(y - 0.42) < 0.04 && x > 0.25 && x < 0.75) c = Rgba{255, 255, 255, 255};
    return true;
  });
  // The archive frame: a brown book with light pages.
  const auto archive = Icon([](double x, double y, Rgba& c) {
    if (x < 0.12 || x > 0.88 || y < 0.1 || y > 0.9) return false;
    c = x < 0.24 ? Rgba{100, 50, 20, 255} : Rgba{160, 90, 40, 255};
    if (x > 0.3 && x < 0.82 && y > 0.18 && y < 0.82) c = Rgba{250, 245, 225, 255};
    if (x > 0.36 && x < 0.76 && y > 0.18 && y < 0.82 && static_cast<int>(y * 12) % 2 == 0) c = Rgba{120, 120, 120, 255};
    return true;
  });
  const auto status = Icon([](double x, double y, Rgba& c) {
    if (std::hypot(x - 0.5, y - 0.5) > 0.45) return false;
    c = Rgba{128, 128, 128, 255};
    return true;
  });

  const bool ok = art::WriteFile(folder + "/lm_format_toolbar.bmp", art::Bmp(bar)) &&
                  art::WriteFile(folder + "/lm_message.ico", message) && art::WriteFile(folder + "/lm_archive.ico", archive) &&
                  art::WriteFile(folder + "/lm_status_test.ico", status);
  if (!ok) std::fprintf(stderr, "MessageArt: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
