// Draws the invitation list's two icons as ICO files, for the call windows'
// resource script:
//   InviteArt <output folder>
// writes invite_in.ico and invite_out.ico. Each is one 16 x 16 image of 32
// bits per pixel with its mask: a disc with a white arrow, green and pointing
// left for an invitation received, blue and pointing right for one sent.
// Pixels outside the disc are transparent.
#include <cmath>
#include <cstdio>
#include <string>

#include "ArtFiles.h"

namespace {

constexpr int kSize = 16;

// Whether (x, y) lies on the arrow; rows 0 at the top. The arrow points
// right; `left` mirrors it.
bool OnArrow(int x, int y, bool left) {
  if (left) x = kSize - 1 - x;
  const bool shaft = y >= 7 && y <= 8 && x >= 4 && x <= 8;
  const int reach = 11 - (y < 8 ? 7 - y : y - 8);  // the head narrows away from rows 7 and 8
  const bool head = x >= 9 && x <= reach && y >= 4 && y <= 11;
  return shaft || head;
}

bool Write(const std::string& path, art::Rgba disc, bool left) {
  art::Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (std::hypot(x - 7.5, y - 7.5) <= 7.2) image.Set(x, y, OnArrow(x, y, left) ? art::Opaque(255, 255, 255) : disc);
  return art::WriteFile(path, art::Ico({image}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: InviteArt <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!Write(folder + "/invite_in.ico", art::Opaque(40, 150, 40), true) ||
      !Write(folder + "/invite_out.ico", art::Opaque(60, 120, 230), false)) {
    std::fprintf(stderr, "InviteArt: cannot write the icons\n");
    return 1;
  }
  return 0;
}
