// Draws the message windows' pictures for their resource script:
//   MessageArt <output folder>
// writes lm_format_toolbar.bmp (the input pane's tool bar: font, bold,
// italic, underline, text colour and smiley, 16 x 16 each, on the light grey
// of a button face), lm_message.ico and lm_archive.ico (the frames' icons, 32
// and 16 pixels, 32 bits with alpha) and lm_status_test.ico (a plain disc the
// tests give the status icons that the program's own script holds).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill) : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y * w + x)] = c;
  }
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
  int w, h;
  std::vector<Rgba> px;
};

const Rgba kFace{192, 192, 192, 255};
const Rgba kInk{0, 0, 0, 255};
const Rgba kClear{0, 0, 0, 0};

const char* const kA[7] = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
const char* const kB[7] = {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "};
const char* const kI[7] = {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "};
const char* const kU[7] = {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Bottom-up 24-bit BMP.
std::string Bmp(const Canvas& c) {
  const int stride = (c.w * 3 + 3) / 4 * 4;
  std::string out = "BM";
  Put32(out, 54 + static_cast<unsigned>(stride * c.h));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(c.w));
  Put32(out, static_cast<unsigned>(c.h));
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = c.h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < c.w; ++x) {
      const Rgba& p = c.px[static_cast<size_t>(y * c.w + x)];
      row += static_cast<char>(p.b);
      row += static_cast<char>(p.g);
      row += static_cast<char>(p.r);
    }
    row.resize(static_cast<size_t>(stride), '\0');
    out += row;
  }
  return out;
}

// An icon file of 32-bit images with alpha (the AND masks all clear).
std::string Ico(const std::vector<Canvas>& images) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(images.size()));
  std::vector<std::string> bodies;
  for (const Canvas& c : images) {
    std::string body;
    Put32(body, 40);
    Put32(body, static_cast<unsigned>(c.w));
    Put32(body, static_cast<unsigned>(c.h * 2));
    Put16(body, 1);
    Put16(body, 32);
    for (int i = 0; i < 6; ++i) Put32(body, 0);
    for (int y = c.h - 1; y >= 0; --y)
      for (int x = 0; x < c.w; ++x) {
        const Rgba& p = c.px[static_cast<size_t>(y * c.w + x)];
        body += static_cast<char>(p.b);
        body += static_cast<char>(p.g);
        body += static_cast<char>(p.r);
        body += static_cast<char>(p.a);
      }
    body.append(static_cast<size_t>((c.w + 31) / 32 * 4 * c.h), '\0');
    bodies.push_back(body);
  }
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out += static_cast<char>(images[i].w == 256 ? 0 : images[i].w);
    out += static_cast<char>(images[i].h == 256 ? 0 : images[i].h);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<unsigned>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<unsigned>(bodies[i].size());
  }
  for (const std::string& body : bodies) out += body;
  return out;
}

// A shape drawn by a predicate over the unit square, in sizes 32 and 16.
std::vector<Canvas> Icon(const std::function<bool(double, double, Rgba&)>& shape) {
  std::vector<Canvas> images;
  for (int size : {32, 16}) {
    Canvas c(size, size, kClear);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Rgba colour = kClear;
        if (shape((x + 0.5) / size, (y + 0.5) / size, colour)) c.Set(x, y, colour);
      }
    images.push_back(c);
  }
  return images;
}

bool Write(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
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

  const bool ok = Write(folder + "/lm_format_toolbar.bmp", Bmp(bar)) && Write(folder + "/lm_message.ico", Ico(message)) &&
                  Write(folder + "/lm_archive.ico", Ico(archive)) && Write(folder + "/lm_status_test.ico", Ico(status));
  if (!ok) std::fprintf(stderr, "MessageArt: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
