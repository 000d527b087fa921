// The tuning wizard's rules that need no window: caption band size, meter
// geometry, volume and level arithmetic, the codec-mode rule and the list
// preselection. Portable, tested natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wizard {

// Height of the sheet's caption band for the look's font height.
int BandHeight(int fontHeight);

// The folder of a program path without its trailing separator: the text up
// to the last backslash or slash; a path without either gives "".
std::string FolderOfPath(std::string_view path);

// IBasicAudio volume of a playback level (-100 .. 0): -10000 when muted or
// at -100, else 57 hundredths of a decibel per step.
long PlaybackVolume(int level, bool mute);

// Capture level after a level hint of `step` hundredths: kept within 0.1 .. 1.0.
double HintedCaptureLevel(double stored, long step);

// "AudioInLevel" of a capture level 0 .. 1: thousandths, truncated.
int CaptureLevelValue(float level);

// The entry a combo box's string search selects: the first that begins
// with `name` in any case, searching from the second entry on and then the
// first; -1 when none does or the name is empty.
int FindPrefixEntry(const std::vector<std::string>& entries, std::string_view name);

// The microphone line among a device's input lines: the last one that
// contains "MIC" in upper case; "" when none does.
std::string MicrophoneLine(const std::vector<std::string>& lines);

// What the level meter paints inside its frame, as spans measured in pixels
// from the bottom of the inner rectangle (height H).
struct MeterSpan {
    enum Kind { BackLow, BackMiddle, BackHigh, BarLow, BarMiddle, BarHigh };
    Kind kind;
    int from;  // lower edge
    int to;    // upper edge (may lie above H for a value above the maximum)
    bool operator==(const MeterSpan&) const = default;
};

struct MeterState {
    int min = 0, max = 100, pos = 0, low = 0, high = 100;
};

// The backgrounds first, then the bars, in painting order. An empty range
// (max = min) gives the middle background over the whole height.
std::vector<MeterSpan> MeterSpans(const MeterState& state, int height);

}  // namespace wizard
