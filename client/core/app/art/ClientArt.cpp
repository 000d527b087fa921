// Draws the client's icons, menu bitmaps and cursor for its resource script:
//   ClientArt <output folder>
// Icons are written with 16 x 16 and 32 x 32 images (48 x 48 as well for the
// header animation's large icon), 32 bits per pixel with alpha and an AND
// mask. Menu item bitmaps are 16 x 16, 24 bits, on light grey (192, 192, 192),
// the colour menus replace by their own. The banner is 15 x 160, the call
// window's video placeholder 160 x 120. The cursor
// is a 32 x 32 monochrome pointing hand with its hot spot at the fingertip.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {

using art::kClear;
using art::Opaque;
using art::Rgba;

constexpr Rgba kMenuGrey{192, 192, 192, 255};

// Each shape tests pixel centres, (x + 0.5) / Scale(), against design coordinates, so one drawing
// serves every icon size: pixel 0 samples 0.5 on a 16-pixel canvas and 0.25 on a 32-pixel one. The
// scale comes from the width alone, so a 160 x 120 canvas is 16 x 12 units. Edges are hard, and
// opaque shapes drawn later cover earlier ones.
class Canvas : public art::Image {
 public:
  using Image::Image;
  // Shapes in units of a 16-pixel design, scaled to the canvas.
  double Scale() const { return w / 16.0; }
  // Only pixels of the canvas are visited, so a disc may reach past the edge: the one at y 15 with
  // radius 6 in menu_profile.bmp is simply cut off at the bottom.
  void Disc(double cx, double cy, double r, Rgba c) {
    const double s = Scale();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::hypot((x + 0.5) / s - cx, (y + 0.5) / s - cy) <= r)
          Set(x, y, c);
  }
  // The width is taken inwards from r: radius 6 with width 1.5 colours distances from 4.5 to 6.
  void Ring(double cx, double cy, double r, double width, Rgba c) {
    const double s = Scale();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d = std::hypot((x + 0.5) / s - cx, (y + 0.5) / s - cy);
        if (d <= r && d >= r - width)
          Set(x, y, c);
      }
  }
  // Both edges are inclusive, and a pixel counts only if its centre lies inside. At 16 pixels, x
  // from 7.4 to 8.6 takes columns 7 and 8 (centres 7.5 and 8.5), and y from 11 to 13.5 takes rows
  // 11 to 13.
  void Box(double x0, double y0, double x1, double y1, Rgba c) {
    const double s = Scale();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double fx = (x + 0.5) / s, fy = (y + 0.5) / s;
        if (fx >= x0 && fx <= x1 && fy >= y0 && fy <= y1)
          Set(x, y, c);
      }
  }
  // A filled triangle.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgba c) {
    const double s = Scale();
    // A cross product whose sign tells on which side of the edge the point lies; zero means on its
    // line.
    auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
      return (px - x1) * (y0 - y1) - (x0 - x1) * (py - y1);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double fx = (x + 0.5) / s, fy = (y + 0.5) / s;
        const double d1 = side(fx, fy, ax, ay, bx, by), d2 = side(fx, fy, bx, by, cx, cy),
                     d3 = side(fx, fy, cx, cy, ax, ay);
        // Inside, the three signs agree; mixed signs mean outside. Testing for both signs lets
        // callers give the corners in either turning direction, and zeros keep the edges inside.
        // For Camera's triangle the point (12.5, 8.5) gives 7, 14 and 7 and is drawn, while (8.5,
        // 8.5) gives -7 for the first edge and 42 for the second and is not.
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive))
          Set(x, y, c);
      }
  }
};

using Drawing = std::function<void(Canvas&)>;

// The drawing runs afresh for each size instead of one image being resized, so it must not depend
// on a particular pixel count. Whatever it leaves untouched stays kClear.
bool WriteIcon(const std::string& path, const Drawing& draw, std::vector<int> sizes = {16, 32}) {
  std::vector<art::Image> images;
  for (int size : sizes) {
    Canvas c(size, size, kClear);
    draw(c);
    images.push_back(c);
  }
  return art::WriteFile(path, art::Ico(images));
}

bool WriteBitmap(const std::string& path, int width, int height, const Drawing& draw) {
  Canvas c(width, height, kMenuGrey);
  draw(c);
  // The 24-bit file has no alpha, so a pixel left fully clear has to become the background grey
  // here.
  for (Rgba& p : c.px)
    if (p.a == 0)
      p = kMenuGrey;
  return art::WriteFile(path, art::Bmp(c));
}

// A 32 x 32 monochrome cursor: '#' black, '.' white, anything else clear.
bool WriteCursor(const std::string& path, const std::vector<std::string>& rows, int hotX, int hotY) {
  // The two masks together give each pixel: AND 1 with XOR 0 keeps the screen, AND 0 with XOR 0 is
  // black, AND 0 with XOR 1 is white.
  std::string xorMask, andMask;
  // Bitmap rows are stored from the bottom up, so the last row goes first.
  for (int y = 31; y >= 0; --y) {
    // Four bytes hold the 32 pixels of a row, starting out as fully transparent.
    std::string xr(4, '\0'), ar(4, '\xFF');
    for (int x = 0; x < 32; ++x) {
      // Rows may be short or missing altogether; everything beyond them is clear, so the design
      // needs no padding.
      const char ch = y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[static_cast<size_t>(y)].size())
                          ? rows[static_cast<size_t>(y)][static_cast<size_t>(x)]
                          : ' ';
      // The leftmost pixel is the highest bit of its byte. The hand's top row has '#' at x 5 and
      // 6, bits 0x04 and 0x02, which turns the first AND byte from 0xFF into 0xF9.
      const char bit = static_cast<char>(0x80 >> (x % 8));
      if (ch == '#' || ch == '.')
        ar[static_cast<size_t>(x / 8)] = static_cast<char>(ar[static_cast<size_t>(x / 8)] & ~bit);
      if (ch == '.')
        xr[static_cast<size_t>(x / 8)] = static_cast<char>(xr[static_cast<size_t>(x / 8)] | bit);
    }
    xorMask += xr;
    andMask += ar;
  }
  std::string image;
  // The cursor format counts both masks in the height, hence 64 for 32 visible rows. Each mask is
  // 32 rows of 4 bytes, so the size given is 256.
  art::PutInfoHeader(image, 32, 64, 1, static_cast<unsigned>(xorMask.size() + andMask.size()), 2);
  art::Put32(image, 0x00000000);  // black
  art::Put32(image, 0x00FFFFFF);  // white
  // The format expects the XOR mask before the AND mask.
  image += xorMask + andMask;
  std::string out;
  art::Put16(out, 0);
  art::Put16(out, 2);  // a cursor
  art::Put16(out, 1);
  // The directory entry gives the visible size, 32 x 32, not the doubled height of the bitmap
  // header.
  out += static_cast<char>(32);
  out += static_cast<char>(32);
  out += '\0';
  out += '\0';
  // In a cursor's directory entry the hot spot takes the two fields that an icon uses for planes
  // and bit count.
  art::Put16(out, static_cast<unsigned>(hotX));
  art::Put16(out, static_cast<unsigned>(hotY));
  art::Put32(out, static_cast<unsigned>(image.size()));
  // The image starts right after the 6-byte header and its single 16-byte entry, at offset 22.
  art::Put32(out, 6 + 16);
  return art::WriteFile(path, out + image);
}

// A status disc in a colour, with a light rim.
Drawing StatusDisc(Rgba fill, Rgba rim) {
  // Captured by value, because the returned drawing is run after fill and rim have gone out of
  // scope.
  return [=](Canvas& c) {
    // The smaller fill on top leaves a rim 1.2 units wide, so the rim has to be drawn first.
    c.Disc(8, 8, 6.5, rim);
    c.Disc(8, 8, 5.3, fill);
    c.Disc(6.5, 6.2, 1.6, Opaque(255, 255, 255));
  };
}

void Camera(Canvas& c, Rgba body) {
  c.Box(1.5, 5, 10.5, 12, body);
  c.Triangle(10.5, 8.5, 14.5, 5, 14.5, 12, body);
  c.Disc(5, 8.5, 1.6, Opaque(255, 255, 255));
}

void Microphone(Canvas& c, Rgba body) {
  // The discs of radius 2 round off both ends of the box, so the head reaches from 0.5 down to 11,
  // where the stem begins.
  c.Box(6, 2, 10, 9, body);
  c.Disc(8, 2.5, 2, body);
  c.Disc(8, 9, 2, body);
  c.Box(7.4, 11, 8.6, 13.5, body);
  c.Box(5, 13.5, 11, 14.5, body);
}

void Envelope(Canvas& c, Rgba paper, Rgba line) {
  // The outline is what remains of the larger shape under the smaller one: the paper box leaves a
  // 0.8-unit border, and the paper triangle, ending at 8 instead of 9, leaves the V of the flap.
  // Changing the order would hide the lines.
  c.Box(1.5, 4, 14.5, 12.5, line);
  c.Box(2.3, 4.8, 13.7, 11.7, paper);
  c.Triangle(2.3, 4.8, 13.7, 4.8, 8, 9, line);
  c.Triangle(3.5, 4.8, 12.5, 4.8, 8, 8, paper);
}

void Handset(Canvas& c, Rgba disc, Rgba handset, bool down) {
  c.Disc(8, 8, 7.5, disc);
  // The two end pieces hang below the bar when down is set and stand above it otherwise.
  if (down) {
    c.Box(3.5, 7, 12.5, 9.5, handset);
    c.Box(3, 8.5, 5.5, 11, handset);
    c.Box(10.5, 8.5, 13, 11, handset);
  } else {
    c.Box(3.5, 6.5, 12.5, 9, handset);
    c.Box(3, 5, 5.5, 7.5, handset);
    c.Box(10.5, 5, 13, 7.5, handset);
  }
}

void Speaker(Canvas& c, Rgba body) {
  c.Box(2, 6, 5, 10, body);
  c.Triangle(4, 8, 10, 2.5, 10, 13.5, body);
  c.Ring(9, 8, 6, 1, body);
}

// A magnifying glass, with a plus (zoom in) or a minus.
void Magnifier(Canvas& c, Rgba body, bool plus) {
  c.Ring(6.5, 6.5, 5, 1.4, body);
  // The handle is a slanted four-cornered bar made of two triangles that share the diagonal from
  // (9.5, 10.5) to (15, 14); inclusive edges leave no gap along it.
  c.Triangle(9.5, 10.5, 10.5, 9.5, 15, 14, body);
  c.Triangle(9.5, 10.5, 15, 14, 14, 15, body);
  c.Box(4, 6, 9, 7, body);
  if (plus) c.Box(6, 4, 7, 9, body);
}

struct NamedIcon {
  const char* name;
  Drawing draw;
  std::vector<int> sizes;
};

}  // namespace

int main(int argc, char** argv) {
  // The exit code is 2 for wrong arguments, 1 for a file that cannot be written and 0 when
  // everything is done.
  if (argc != 2) {
    std::fprintf(stderr, "usage: ClientArt <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const Rgba green = Opaque(40, 170, 60), grey = Opaque(150, 150, 150), rim = Opaque(90, 90, 90);
  const Rgba yellow = Opaque(240, 190, 30), blue = Opaque(50, 110, 220), purple = Opaque(140, 70, 190);
  const Rgba red = Opaque(210, 40, 40), dark = Opaque(40, 40, 60), white = Opaque(255, 255, 255);
  const Rgba faint = Opaque(200, 200, 200), brand = Opaque(30, 90, 170);

  // The lambdas hold the colours by reference, which works because they are run before main
  // returns; a table that outlived main's locals would need copies.
  const std::vector<NamedIcon> icons = {
      {"app.ico", [&](Canvas& c) { c.Disc(8, 8, 7.5, brand); Camera(c, white); }, {16, 32, 48}},
      {"disconnected.ico", [&](Canvas& c) { c.Disc(8, 8, 7.5, grey); Camera(c, faint); }, {16, 32}},
      {"connecting1.ico", [&](Canvas& c) { c.Disc(8, 8, 7.5, brand); c.Ring(8, 8, 6, 1.5, yellow); }, {16, 32}},
      {"connecting2.ico", [&](Canvas& c) { c.Disc(8, 8, 7.5, brand); c.Disc(8, 8, 3, yellow); }, {16, 32}},
      {"offline.ico", StatusDisc(grey, rim), {16, 32}},
      {"online.ico", StatusDisc(green, Opaque(20, 100, 30)), {16, 32}},
      {"na.ico", StatusDisc(yellow, Opaque(150, 110, 10)), {16, 32}},
      {"conferencing.ico", StatusDisc(blue, Opaque(20, 60, 140)), {16, 32}},
      {"translating.ico", StatusDisc(purple, Opaque(80, 30, 120)), {16, 32}},
      {"unknown.ico", [&](Canvas& c) { c.Ring(8, 8, 6.5, 1.3, rim); }, {16, 32}},
      {"audio.ico", [&](Canvas& c) { Microphone(c, dark); }, {16, 32}},
      {"video.ico", [&](Canvas& c) { Camera(c, dark); }, {16, 32}},
      {"call.ico", [&](Canvas& c) { Handset(c, green, white, false); }, {16, 32}},
      {"hangup.ico", [&](Canvas& c) { Handset(c, red, white, true); }, {16, 32}},
      {"call_off.ico", [&](Canvas& c) { Handset(c, faint, white, false); }, {16, 32}},
      {"hangup_off.ico", [&](Canvas& c) { Handset(c, faint, white, true); }, {16, 32}},
      {"globe.ico", [&](Canvas& c) {
         c.Disc(8, 8, 7, brand);
         c.Ring(8, 8, 7, 0.8, white);
         c.Box(1, 7.6, 15, 8.4, white);
         c.Box(7.6, 1, 8.4, 15, white);
       }, {16, 32, 48}},
      {"spark.ico", [&](Canvas& c) { c.Disc(8, 8, 6, yellow); c.Disc(8, 8, 3, white); }, {16, 32}},
      {"vmail.ico", [&](Canvas& c) { Envelope(c, white, brand); }, {16, 32}},
      {"speaker.ico", [&](Canvas& c) { Speaker(c, dark); }, {16, 32}},
      {"send.ico", [&](Canvas& c) {
         // The white triangle cuts a notch into the left edge of the arrow, so it must come
         // second.
         c.Triangle(1.5, 2, 14.5, 8, 1.5, 14, brand);
         c.Triangle(1.5, 7, 8, 8, 1.5, 9, white);
       }, {16, 32}},
      {"zoom.ico", [&](Canvas& c) { Magnifier(c, dark, true); }, {16, 32}},
      {"zoomed.ico", [&](Canvas& c) { Magnifier(c, dark, false); }, {16, 32}},
  };
  // The first failure ends the run; files written before it stay in the folder.
  for (const NamedIcon& icon : icons) {
    if (!WriteIcon(dir + "/" + icon.name, icon.draw, icon.sizes)) {
      std::fprintf(stderr, "ClientArt: cannot write %s\n", icon.name);
      return 1;
    }
  }

  const std::vector<std::pair<const char*, Drawing>> bitmaps = {
      {"menu_restore.bmp", [&](Canvas& c) { c.Box(2, 3, 14, 13, dark); c.Box(3, 5, 13, 12, white); }},
      {"menu_exit.bmp", [&](Canvas& c) {
         // Two triangles sharing the line from (2, 2) to (14, 14) make one slanted bar of the
         // cross.
         c.Triangle(2, 2, 4, 2, 14, 14, red);
         c.Triangle(2, 2, 14, 12, 14, 14, red);
         // The same bar mirrored about x = 8: each x becomes 16 - x.
         c.Triangle(12, 2, 14, 2, 2, 14, red);
         c.Triangle(14, 2, 2, 12, 2, 14, red);
       }},
      {"menu_offline.bmp", StatusDisc(grey, rim)},
      {"menu_na.bmp", StatusDisc(yellow, Opaque(150, 110, 10))},
      {"menu_online.bmp", StatusDisc(green, Opaque(20, 100, 30))},
      {"menu_call.bmp", [&](Canvas& c) { Handset(c, green, white, false); }},
      {"menu_message.bmp", [&](Canvas& c) {
         c.Box(1.5, 2.5, 14.5, 10.5, brand);
         c.Box(2.5, 3.5, 13.5, 9.5, white);
         c.Triangle(4, 10.5, 8, 10.5, 4, 14, brand);
       }},
      {"menu_vmail.bmp", [&](Canvas& c) { Camera(c, brand); }},
      {"menu_email.bmp", [&](Canvas& c) { Envelope(c, white, dark); }},
      {"menu_archive.bmp", [&](Canvas& c) {
         c.Box(2, 2, 14, 14, Opaque(150, 100, 40));
         c.Box(3.5, 4, 12.5, 5, white);
         c.Box(3.5, 7, 12.5, 8, white);
         c.Box(3.5, 10, 12.5, 11, white);
       }},
      {"menu_profile.bmp", [&](Canvas& c) { c.Disc(8, 5, 3, brand); c.Disc(8, 15, 6, brand); }},
      {"menu_rename.bmp", [&](Canvas& c) {
         c.Triangle(3, 13, 5, 13, 3, 11, dark);
         // The pencil's body is a four-cornered bar split along the line from (4, 11) to (14, 5);
         // the dark triangle before it is the tip.
         c.Triangle(4, 11, 12, 3, 14, 5, Opaque(230, 150, 30));
         c.Triangle(4, 11, 14, 5, 6, 13, Opaque(230, 150, 30));
       }},
      {"menu_delete.bmp", [&](Canvas& c) {
         c.Box(4, 4, 12, 14, dark);
         c.Box(5, 5, 11, 13, faint);
         c.Box(3, 2.5, 13, 3.5, dark);
         c.Box(6.5, 1.5, 9.5, 2.5, dark);
       }},
      {"menu_ignore.bmp", [&](Canvas& c) { c.Ring(8, 8, 6.5, 1.6, red); c.Triangle(3, 4.5, 4.5, 3, 13, 11.5, red); c.Triangle(3, 4.5, 13, 11.5, 11.5, 13, red); }},
  };
  for (const auto& [name, draw] : bitmaps) {
    if (!WriteBitmap(dir + "/" + name, 16, 16, draw)) {
      std::fprintf(stderr, "ClientArt: cannot write %s\n", name);
      return 1;
    }
  }
  // The received-video window's placeholder: a camera on the window's grey.
  if (!WriteBitmap(dir + "/placeholder.bmp", 160, 120, [&](Canvas& c) {
        // At 160 pixels wide one unit is 10 pixels, so 16 x 12 units fill the whole image and the
        // next box covers pixels 30 to 104 across and 35 to 84 down.
        c.Box(0, 0, 16, 12, Opaque(174, 178, 182));
        c.Box(3, 3.5, 10.5, 8.5, Opaque(120, 124, 130));
        c.Triangle(10.5, 6, 13.5, 3.5, 13.5, 8.5, Opaque(120, 124, 130));
        // Drawn in the background's colour, the lens looks like a hole in the camera.
        c.Disc(5.5, 6, 1.2, Opaque(174, 178, 182));
      })) {
    std::fprintf(stderr, "ClientArt: cannot write placeholder.bmp\n");
    return 1;
  }
  // The menus' side banner: a vertical gradient from the brand colour down.
  if (!WriteBitmap(dir + "/banner.bmp", 15, 160, [&](Canvas& c) {
        // Works in pixels, not design units, since every row has its own colour.
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) {
            // Dividing by 159, the last row's index, makes t run from exactly 0 to 1: the top row
            // is (30, 90, 170), the same as brand, and the bottom row (150, 200, 230).
            const double t = y / 159.0;
            c.Set(x, y, Opaque(static_cast<int>(30 + t * 120), static_cast<int>(90 + t * 110), 170 + static_cast<int>(t * 60)));
          }
      })) {
    std::fprintf(stderr, "ClientArt: cannot write banner.bmp\n");
    return 1;
  }

  // The design is 19 rows of at most 16 characters; WriteCursor leaves the rest of the 32 x 32
  // area clear.
  const std::vector<std::string> hand = {
      "     ##",         "    #..#",        "    #..#",        "    #..#",        "    #..#",
      "    #..###",      "    #..#..###",   "    #..#..#..##", " ## #..#..#..#.#", "#..##........#.#",
      "#...#..........#", " #.............#", "  #............#", "  #...........#",  "   #..........#",
      "   #.........#",  "    #........#",  "    #........#",  "    ##########",
  };
  // Column 5 of row 0 is the left of the two pixels that form the fingertip; shifting the design
  // means moving these numbers with it.
  if (!WriteCursor(dir + "/hand.cur", hand, 5, 0)) {
    std::fprintf(stderr, "ClientArt: cannot write hand.cur\n");
    return 1;
  }
  return 0;
}
