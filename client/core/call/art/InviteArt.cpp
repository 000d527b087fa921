// Draws the invitation list's two icons as ICO files, for the call windows'
// resource script:
//   InviteArt <incoming.ico> <outgoing.ico>
// Each is one 16 x 16 image of 32 bits per pixel with its mask: a disc with a
// white arrow, green and pointing left for an invitation received, blue and
// pointing right for one sent. Pixels outside the disc are transparent.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 16;

struct Rgb {
  std::uint8_t r, g, b;
};

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, unsigned value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Whether (x, y) lies on the arrow; rows 0 at the top. The arrow points
// right; `left` mirrors it.
bool OnArrow(int x, int y, bool left) {
  if (left) x = kSize - 1 - x;
  const bool shaft = y >= 7 && y <= 8 && x >= 4 && x <= 8;
  const int reach = 11 - (y < 8 ? 7 - y : y - 8);  // the head narrows away from rows 7 and 8
  const bool head = x >= 9 && x <= reach && y >= 4 && y <= 11;
  return shaft || head;
}

bool Write(const char* path, Rgb disc, bool left) {
  const unsigned maskStride = 4;  // 16 bits padded to 32
  const unsigned imageBytes = 40 + kSize * kSize * 4 + kSize * maskStride;
  std::vector<std::uint8_t> out;
  // ICONDIR and its one entry.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, imageBytes);
  Put32(out, 22);
  // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, kSize * 2);
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  std::vector<bool> inside(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) inside[y * kSize + x] = std::hypot(x - 7.5, y - 7.5) <= 7.2;
  }
  // Colour rows, bottom up, as blue, green, red, alpha.
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; ++x) {
      const bool in = inside[y * kSize + x];
      const Rgb ink = OnArrow(x, y, left) ? Rgb{255, 255, 255} : disc;
      out.push_back(in ? ink.b : 0);
      out.push_back(in ? ink.g : 0);
      out.push_back(in ? ink.r : 0);
      out.push_back(in ? 255 : 0);
    }
  }
  // Mask rows, bottom up: a set bit is transparent.
  for (int y = kSize - 1; y >= 0; --y) {
    unsigned bits = 0;
    for (int x = 0; x < kSize; ++x) {
      if (!inside[y * kSize + x]) bits |= 0x8000u >> x;
    }
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
    out.push_back(0);
    out.push_back(0);
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: InviteArt <incoming.ico> <outgoing.ico>\n");
    return 2;
  }
  if (!Write(argv[1], Rgb{40, 150, 40}, true) || !Write(argv[2], Rgb{60, 120, 230}, false)) {
    std::fprintf(stderr, "InviteArt: cannot write the icons\n");
    return 1;
  }
  return 0;
}
