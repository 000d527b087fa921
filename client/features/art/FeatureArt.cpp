// Draws the feature windows' icons at build time (a program of the build
// machine): each icon in 16 x 16 and 32 x 32 (the mailbox rows' in 16 x 16
// only), 32-bit with an alpha channel.
//   profile.ico      the user profile windows (a person)
//   about.ico        About, system message and update windows (an "i" in a disc)
//   link.ico         the quick-reference links (a page with a question mark)
//   directory.ico    the directory and White Pages windows (a magnifier)
//   vmail_recv.ico   the video message receive window (an envelope, a play sign)
//   vmail_send.ico   the video message send window (an envelope, a record sign)
//   vmail_unread.ico a mailbox row not yet played (a closed yellow envelope)
//   vmail_read.ico   a mailbox row played (an open grey envelope)
#include <algorithm>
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

// Distance from (x, y) to the segment from a to b.
double ToSegment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Distance(x, y, ax + t * dx, ay + t * dy);
}

// An envelope across the icon, its flap folded down (closed) or up (open).
Colour Envelope(double x, double y, Colour paper, Colour line, bool open) {
  constexpr double kLeft = 0.06, kRight = 0.94, kBottom = 0.88, kLine = 0.045, kBorder = 0.075;
  const double top = open ? 0.40 : 0.22;
  const double fold = open ? 0.68 : 0.60;
  if (open && y >= 0.06 && y < top) {  // the open flap above the body
    if (ToSegment(x, y, kLeft, top, 0.5, 0.06) < kLine || ToSegment(x, y, kRight, top, 0.5, 0.06) < kLine)
      return line;
    const double half = (y - 0.06) / (top - 0.06) * (kRight - kLeft) / 2;
    return std::fabs(x - 0.5) < half ? paper : kClear;
  }
  if (x < kLeft || x > kRight || y < top || y > kBottom) return kClear;
  if (x < kLeft + kBorder || x > kRight - kBorder || y < top + kBorder || y > kBottom - kBorder) return line;
  if (ToSegment(x, y, kLeft, top, 0.5, fold) < kLine || ToSegment(x, y, kRight, top, 0.5, fold) < kLine)
    return line;
  return paper;
}

Colour MailEnvelope(double x, double y) { return Envelope(x, y, {255, 255, 255, 255}, {30, 90, 170, 255}, false); }

// A badge at the lower right corner over the envelope.
bool InBadge(double x, double y) { return Distance(x, y, 0.72, 0.72) < 0.27; }

Colour MailReceive(double x, double y) {
  if (!InBadge(x, y)) return MailEnvelope(x, y);
  // A play sign: a white triangle pointing right on green.
  const bool play = x > 0.62 && x < 0.86 && std::fabs(y - 0.72) < (0.86 - x) * 0.55;
  return play ? Colour{255, 255, 255, 255} : Colour{40, 150, 60, 255};
}

Colour MailSend(double x, double y) {
  if (!InBadge(x, y)) return MailEnvelope(x, y);
  // A record sign: a red dot on white.
  return Distance(x, y, 0.72, 0.72) < 0.17 ? Colour{210, 30, 30, 255} : Colour{255, 255, 255, 255};
}

Colour MailUnread(double x, double y) { return Envelope(x, y, {255, 220, 90, 255}, {90, 90, 90, 255}, false); }
Colour MailRead(double x, double y) { return Envelope(x, y, {210, 210, 210, 255}, {110, 110, 110, 255}, true); }

bool WriteIcon(const std::string& path, Shape shape) {
  return art::WriteFile(path, art::Ico({art::Sample(16, shape), art::Sample(32, shape)}));
}

bool WriteSmallIcon(const std::string& path, Shape shape) {
  return art::WriteFile(path, art::Ico({art::Sample(16, shape)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: feature_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = WriteIcon(folder + "/profile.ico", Profile) && WriteIcon(folder + "/about.ico", About) &&
                  WriteIcon(folder + "/link.ico", Link) && WriteIcon(folder + "/directory.ico", Directory) &&
                  WriteIcon(folder + "/vmail_recv.ico", MailReceive) && WriteIcon(folder + "/vmail_send.ico", MailSend) &&
                  WriteSmallIcon(folder + "/vmail_unread.ico", MailUnread) &&
                  WriteSmallIcon(folder + "/vmail_read.ico", MailRead);
  return ok ? 0 : 1;
}
