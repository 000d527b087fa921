// The system windows' rules without windows: the updater's command line and
// the quick-reference list's layout and keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sysw {

// A text that can go into the updater's command line as it is: not empty,
// without whitespace, '"' or control characters, not starting with '/'.
// Anything else would add or shift the updater's arguments.
bool IsPlainUpdaterArgument(const std::string& text);

// "\"<copy>\" /u U /d D /v <version> /o O", then " /p P" when P is not empty.
// False, with out empty, when one of the texts is not plain or the line would
// exceed what a process can be given.
bool BuildUpdaterCommandLine(const std::string& copyPath, const std::string& u, const std::string& d,
                             uint32_t version, const std::string& o, const std::string& p, std::string& out);
constexpr size_t kCommandLineLimit = 32767;

// Quick-reference rows: the text height plus its external leading, at least
// 17, plus 2; the list is that per link plus 4.
int QuickRefRowHeight(int textHeight, int externalLeading);
int QuickRefContentHeight(int rowHeight, size_t links);

// The link hovered after Up (down false) or Down: the previous or next one,
// kept inside the list; with none hovered (-1), the first. -1 for no links.
int QuickRefMove(int hover, size_t links, bool down);

struct HIT_BOX {
  int left, top, right, bottom;
};
// The index of the box that holds the point, or -1.
int QuickRefHitTest(const std::vector<HIT_BOX>& boxes, int x, int y);

}  // namespace sysw
