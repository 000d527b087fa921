// Draws the feature windows' icons at build time (a program of the build
// machine): each icon in 16 x 16 and 32 x 32, 32-bit with an alpha channel.
//   profile.ico   the user profile windows (a person)
//   about.ico     About, system message and update windows (an "i" in a disc)
//   link.ico      the quick-reference links (a page with a question mark)
//   directory.ico the directory and White Pages windows (a magnifier)
#include <cmath>
#include <cstdio>
#include <string>

#include "ArtFiles.h"

namespace {

using Colour = art::Rgba;
using art::kClear;

// A shape in unit coordinates (0..1 across the icon): the colour of a point.
using Shape = Colour (*)(double x, double y);

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

Colour Profile(double x, double y) {
  const Colour body{60, 90, 170, 255}, outline{30, 45, 100, 255};
  const double head = Distance(x, y, 0.5, 0.32);
  if (head < 0.17) return head > 0.13 ? outline : Colour{240, 200, 160, 255};
  const double shoulders = Distance(x, y, 0.5, 0.98);
  if (y < 0.95 && shoulders < 0.42) return shoulders > 0.37 ? outline : body;
  return kClear;
}

Colour About(double x, double y) {
  const double d = Distance(x, y, 0.5, 0.5);
  if (d > 0.46) return kClear;
  if (d > 0.40) return {20, 70, 160, 255};
  const bool dot = Distance(x, y, 0.5, 0.28) < 0.07;
  const bool stem = std::fabs(x - 0.5) < 0.06 && y > 0.40 && y < 0.76;
  return dot || stem ? Colour{255, 255, 255, 255} : Colour{40, 110, 210, 255};
}

Colour Link(double x, double y) {
  if (x < 0.18 || x > 0.82 || y < 0.08 || y > 0.92) return kClear;
  if (x < 0.23 || x > 0.77 || y < 0.13 || y > 0.87) return {90, 90, 110, 255};
  const double ring = Distance(x, y, 0.5, 0.40);
  const bool hook = ring > 0.10 && ring < 0.17 && (y < 0.42 || x > 0.5);
  const bool stem = std::fabs(x - 0.5) < 0.04 && y > 0.50 && y < 0.62;
  const bool dot = Distance(x, y, 0.5, 0.73) < 0.05;
  return hook || stem || dot ? Colour{30, 80, 200, 255} : Colour{255, 255, 250, 255};
}

Colour Directory(double x, double y) {
  const double d = Distance(x, y, 0.42, 0.42);
  if (d < 0.22) return {200, 230, 255, 255};
  if (d < 0.30) return {50, 60, 80, 255};
  // The handle from the lens down to the right.
  const double along = (x - 0.42 + y - 0.42) / std::sqrt(2.0);
  const double across = std::fabs(x - y) / std::sqrt(2.0);
  if (along > 0.28 && along < 0.62 && across < 0.07) return {120, 70, 30, 255};
  return kClear;
}

bool WriteIcon(const std::string& path, Shape shape) {
  return art::WriteFile(path, art::Ico({art::Sample(16, shape), art::Sample(32, shape)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: feature_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = WriteIcon(folder + "/profile.ico", Profile) && WriteIcon(folder + "/about.ico", About) &&
                  WriteIcon(folder + "/link.ico", Link) && WriteIcon(folder + "/directory.ico", Directory);
  return ok ? 0 : 1;
}
