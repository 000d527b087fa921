/*
 * Computes the wizard's numbers and choices from plain arguments. No function here keeps state, so
 * they can be called in any order. CaptureLevelValue turns a level, such as one limited by
 * HintedCaptureLevel, into a slider position. MeterSpans maps meter values to pixels in integer
 * arithmetic alone.
 */
#include "WizardRules.h"

#include <algorithm>
#include <cctype>

namespace wizard {

// A font height of 12 gives 49, raised to 50, and so 52; a height of 13 gives 51 and so 53.
int BandHeight(int fontHeight) { return std::max(2 * fontHeight + 25, 50) + 2; }

std::string FolderOfPath(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// Level -10 gives -570 and -99 gives -5643; -100 then jumps to -10000, DirectShow's silence.
long PlaybackVolume(int level, bool mute) { return mute || level == -100 ? -10000L : level * 57L; }

double HintedCaptureLevel(double stored, long step) {
    double level = stored + step * 0.01;
    if (level < 0.1)
        level = 0.1;
    if (level > 1.0)
        level = 1.0;
    return level;
}

// A thousandth of slack absorbs the float's representation error, so that
// every slider position 0 .. 1000 stores itself (0.251f alone truncates to 250).
int CaptureLevelValue(float level) { return static_cast<int>(static_cast<double>(level) * 1000.0 + 0.001); }

namespace {

// The casts to unsigned char matter: tolower is undefined for the negative values that a signed
// char can hold.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

}  // namespace

int FindPrefixEntry(const std::vector<std::string>& entries, std::string_view name) {
    if (name.empty() || entries.empty())
        return -1;
    const size_t count = entries.size();
    for (size_t step = 0; step < count; ++step) {
        // With three entries the order is 1, 2, 0; with a single entry it is 0 at once.
        size_t i = (1 + step) % count;
        if (StartsWithNoCase(entries[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string MicrophoneLine(const std::vector<std::string>& lines) {
    std::string found;
    for (const std::string& line : lines) {
        std::string upper(line);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find("MIC") != std::string::npos)
            found = line;
    }
    return found;
}

std::vector<MeterSpan> MeterSpans(const MeterState& s, int height) {
    std::vector<MeterSpan> spans;
    // Widened before subtracting, so that extreme int bounds cannot overflow.
    const long long range = static_cast<long long>(s.max) - s.min;
    // Both lambdas below divide by the range, so an empty one must leave here.
    if (range == 0) {
        spans.push_back({MeterSpan::BackMiddle, 0, height});
        return spans;
    }
    // Heights of a value above the minimum and of a plain difference,
    // truncated towards zero.
    auto at = [&](long long value) { return static_cast<int>((value - s.min) * height / range); };
    auto span = [&](long long difference) { return static_cast<int>(difference * height / range); };

    const int lowTop = at(s.low);
    // Measured down from the top, so truncation can put it a pixel away from at(s.high): with
    // range 10 .. 78, high 70 and height 100 it is 100 - 11 = 89, while at(70) is 88.
    const int highBottom = height - span(static_cast<long long>(s.max) - s.high);
    spans.push_back({MeterSpan::BackLow, 0, lowTop});
    spans.push_back({MeterSpan::BackMiddle, lowTop, highBottom});
    spans.push_back({MeterSpan::BackHigh, highBottom, height});

    if (s.pos != s.min) {
        // The low bar stops at the lower threshold; the middle and high bars take over from there.
        const int firstTop = at(std::min(s.pos, s.low));
        spans.push_back({MeterSpan::BarLow, 0, firstTop});
        if (s.pos > s.low && s.pos <= s.high) {
            spans.push_back({MeterSpan::BarMiddle, firstTop, at(s.pos)});
        } else if (s.pos > s.high) {
            const int middleTop = at(s.high);
            spans.push_back({MeterSpan::BarMiddle, firstTop, middleTop});
            spans.push_back(
                {MeterSpan::BarHigh, middleTop, middleTop + span(static_cast<long long>(s.pos) - s.high)});
        }
    }
    return spans;
}

}  // namespace wizard
