// The wizard's window-free rules, case by case.
#include <gtest/gtest.h>

#include "EncoderPresets.h"
#include "WizardRules.h"

namespace wizard {
namespace {

// The cases fit twice the font height plus 27, with 52 as the least: 13 gives 53 and 20 gives 67,
// while 12 would give 51 and 8 would give 43, and both are raised to 52.
TEST(WizardRules, BandHeightFollowsTheFontHeight) {
    struct Case { int font, band; } cases[] = {{12, 52}, {13, 53}, {8, 52}, {20, 67}};
    for (const Case& c : cases)
        EXPECT_EQ(BandHeight(c.font), c.band) << c.font;
}

// Either kind of slash separates, and the last one of either kind counts. The folder comes back
// without that slash, so a path with no slash, or with only a leading one, gives an empty string.
TEST(WizardRules, FolderOfPathCutsAtTheLastSeparator) {
    struct Case { const char* path; const char* folder; } cases[] = {
        {"C:\\Program Files\\Tarvo\\TarvoTuning.exe", "C:\\Program Files\\Tarvo"},
        {"C:/wiz/TarvoTuning.exe", "C:/wiz"},
        {"C:\\a/b\\c.exe", "C:\\a/b"},
        {"TarvoTuning.exe", ""},
        {"\\TarvoTuning.exe", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

// Bandwidths outside the list, such as -1 and 7, give mode 1 here. Within it the preference
// matters too: class 2 gives 1 with preference 2 but 0 with preference 1.
TEST(WizardRules, DecoderCodecModeFollowsThePresetRule) {
    // The decoder set-up takes the preset's rule; the wizard's cases.
    struct Case { int bandwidth, preference, mode; } cases[] = {
        {-1, 2, 1}, {7, 0, 1}, {2, 2, 1}, {2, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::PresetCodecMode(c.bandwidth, c.preference), c.mode) << c.bandwidth << "/" << c.preference;
}

// Each level step is worth 57, so -99 gives -5643 and -50 gives -2850. Level -100 does not follow
// that line to -5700 but drops to -10000, the same value that mute gives at level -20.
TEST(WizardRules, PlaybackVolume) {
    struct Case { int level; bool mute; long volume; } cases[] = {
        {-99, false, -5643}, {-100, false, -10000}, {0, false, 0}, {-50, false, -2850}, {-20, true, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackVolume(c.level, c.mute), c.volume) << c.level;
}

// A step of 4 moves the level by 0.04. The result is held between 0.1 and 1.0: 0.98 would reach
// 1.02 and stops at 1.0, and 0.12 would fall to 0.08 and stops at 0.1.
TEST(WizardRules, LevelHintStaysWithinTheRange) {
    struct Case { double stored; long step; double level; } cases[] = {
        {0.98, 4, 1.0}, {0.12, -4, 0.1}, {0.5, 4, 0.54}, {0.5, -4, 0.46},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HintedCaptureLevel(c.stored, c.step), c.level) << c.stored << " " << c.step;
}

TEST(WizardRules, CaptureLevelValueKeepsEverySliderPosition) {
    // Most multiples of 0.001 have no exact float, and one that falls just below its true value
    // could truncate to the position before. That is why each of the 1001 positions is tried.
    for (int position = 0; position <= 1000; ++position)
        ASSERT_EQ(CaptureLevelValue(static_cast<float>(position * 0.001)), position);
    EXPECT_EQ(CaptureLevelValue(0.0015f), 1);  // truncated, not rounded
}

// The comparison ignores case and needs only the start of an entry. The first entry is tried last,
// the order a combo box uses when asked to search after index 0. An empty name finds nothing,
// although it is a prefix of every entry.
TEST(WizardRules, PrefixSearchStartsAtTheSecondEntryAndWraps) {
    const std::vector<std::string> list = {"Speakers", "SPEAKERS (USB)", "Default DirectSound Device", "Line"};
    struct Case { const char* name; int index; } cases[] = {
        {"Speakers", 1},             // the second entry matches before the first
        {"speakers (usb)", 1},
        {"default", 2},
        {"Lin", 3},
        {"Spe", 1},
        {"Headset", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPrefixEntry(list, c.name), c.index) << c.name;
    EXPECT_EQ(FindPrefixEntry({"Camera A", "Other"}, "camera"), 0);  // wraps to the first
    EXPECT_EQ(FindPrefixEntry({"Only"}, "Only"), 0);
    EXPECT_EQ(FindPrefixEntry({}, "x"), -1);
}

// Case is ignored and a later match replaces an earlier one, so "Mic Boost" wins over
// "Microphone". Without a match the name is empty.
TEST(WizardRules, MicrophoneLineIsTheLastContainingMic) {
    EXPECT_EQ(MicrophoneLine({"Line In", "Microphone", "Mic Boost"}), "Mic Boost");
    EXPECT_EQ(MicrophoneLine({"mic front", "Line In"}), "mic front");
    EXPECT_EQ(MicrophoneLine({"Line In", "CD"}), "");
}

std::vector<MeterSpan> Spans(MeterState s, int height) { return MeterSpans(s, height); }

TEST(WizardRules, MeterGeometry) {
    using K = MeterSpan::Kind;
    // A state lists minimum, maximum, position, low and high threshold, and spans count up from
    // the bottom. The order is compared too: backgrounds come before the bars painted over them.
    // In the last case a third of 10 truncates to 3, so the top background starts at 10 - 3 = 7,
    // while the bar for position 2 ends at 20 / 3 = 6.
    struct Case {
        const char* what;
        MeterState state;
        int height;
        std::vector<MeterSpan> spans;
    } cases[] = {
        {"empty range: backgrounds only", {50, 50, 60, 55, 58}, 50, {{K::BackMiddle, 0, 50}}},
        {"value at the minimum: backgrounds only", {10, 78, 10, 30, 70}, 68,
         {{K::BackLow, 0, 20}, {K::BackMiddle, 20, 60}, {K::BackHigh, 60, 68}}},
        {"below the low threshold", {0, 100, 20, 30, 70}, 50,
         {{K::BackLow, 0, 15}, {K::BackMiddle, 15, 35}, {K::BackHigh, 35, 50}, {K::BarLow, 0, 10}}},
        {"between the thresholds", {0, 100, 50, 30, 70}, 50,
         {{K::BackLow, 0, 15}, {K::BackMiddle, 15, 35}, {K::BackHigh, 35, 50}, {K::BarLow, 0, 15},
          {K::BarMiddle, 15, 25}}},
        {"at the high threshold", {0, 100, 70, 30, 70}, 50,
         {{K::BackLow, 0, 15}, {K::BackMiddle, 15, 35}, {K::BackHigh, 35, 50}, {K::BarLow, 0, 15},
          {K::BarMiddle, 15, 35}}},
        {"above the maximum runs past the top", {0, 100, 150, 30, 70}, 50,
         {{K::BackLow, 0, 15}, {K::BackMiddle, 15, 35}, {K::BackHigh, 35, 50}, {K::BarLow, 0, 15},
          {K::BarMiddle, 15, 35}, {K::BarHigh, 35, 75}}},
        {"heights truncate towards zero", {0, 3, 2, 1, 2}, 10,
         {{K::BackLow, 0, 3}, {K::BackMiddle, 3, 7}, {K::BackHigh, 7, 10}, {K::BarLow, 0, 3},
          {K::BarMiddle, 3, 6}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Spans(c.state, c.height), c.spans) << c.what;
}

}  // namespace
}  // namespace wizard
