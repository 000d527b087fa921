/*
 * Pure functions that the system windows call with plain values, so that the rules can be checked
 * without a window. Nothing is kept between calls.
 */
#include "system/SystemRules.h"

#include <algorithm>

namespace sysw {

bool IsPlainUpdaterArgument(const std::string& text) {
  if (text.empty() || text.front() == '/') return false;
  // Unsigned, so that bytes from 0x80 up count as plain and not as negative control characters.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F || c == '"') return false;
  }
  return true;
}

bool BuildUpdaterCommandLine(const std::string& copyPath, const std::string& u, const std::string& d,
                             uint32_t version, const std::string& o, const std::string& p, std::string& out) {
  out.clear();
  // The path is the only quoted part: it may hold spaces, but a quote would end it early.
  if (copyPath.find('"') != std::string::npos) return false;
  for (const std::string* text : {&u, &d, &o}) {
    if (!IsPlainUpdaterArgument(*text)) return false;
  }
  if (!p.empty() && !IsPlainUpdaterArgument(p)) return false;
  std::string line = "\"" + copyPath + "\" /u " + u + " /d " + d + " /v " + std::to_string(version) + " /o " + o;
  if (!p.empty()) line += " /p " + p;
  // One place stays free for the terminating zero.
  if (line.size() >= kCommandLineLimit) return false;
  out = std::move(line);
  return true;
}

int QuickRefRowHeight(int textHeight, int externalLeading) {
  // A text height of 13 without leading gives 19; three such rows make a list of 61.
  return std::max(textHeight + externalLeading, 17) + 2;
}

int QuickRefContentHeight(int rowHeight, size_t links) { return rowHeight * static_cast<int>(links) + 4; }

int QuickRefMove(int hover, size_t links, bool down) {
  if (links == 0) return -1;
  if (hover < 0 || static_cast<size_t>(hover) >= links) return 0;
  if (down) return std::min(hover + 1, static_cast<int>(links) - 1);
  return std::max(hover - 1, 0);
}

int QuickRefHitTest(const std::vector<HIT_BOX>& boxes, int x, int y) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const HIT_BOX& box = boxes[i];
    // Right and bottom are exclusive, so touching rows share no point.
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sysw
