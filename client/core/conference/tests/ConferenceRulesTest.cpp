/*
 * Runs tables of inputs through the call window's rule functions and compares what comes back,
 * creating no window, stream or device. The volume, statistics and failure text rows stand alone,
 * while the zoom steps carry the video's bottom edge from one step to the next. The settings rule
 * writes to the session it is given, so its test starts each row from a matching session and
 * options, edits one copy of the options and applies them twice.
 */
#include <gtest/gtest.h>

#include "conference/ConferenceRules.h"

namespace {

// Capture positions 0 to 31 map linearly to 0 to 1, and playback positions -100 to 0 map to
// themselves. Anything outside goes to the nearer end, so 40 gives 1.0 and -150 gives -100.
TEST(ConferenceRules, VolumeSlidersAreClampedBeforeTheyBecomeLevels) {
  const struct {
    long position;
    float level;
  } capture[] = {{-5, 0.0f}, {0, 0.0f}, {15, 15.0f / 31.0f}, {31, 1.0f}, {40, 1.0f}};
  for (const auto& c : capture) EXPECT_FLOAT_EQ(CaptureLevelFromSlider(c.position), c.level) << c.position;

  const struct {
    long position;
    long level;
  } playback[] = {{5, 0}, {0, 0}, {-50, -50}, {-100, -100}, {-150, -100}};
  for (const auto& c : playback) EXPECT_EQ(PlaybackLevelFromSlider(c.position), c.level) << c.position;

  EXPECT_EQ(CaptureSliderFromLevel(1.0f), 31);
  EXPECT_EQ(CaptureSliderFromLevel(0.52f), 16);  // 16.12, truncated
}

// A step of 4 moves the level by 0.02 within 0.15 to 1.0. From 0.16 down the sum is 0.14, which is
// held at 0.15 and still counts as a change; from 0.15 the result equals the start, so nothing
// changed.
TEST(ConferenceRules, AutomaticVolumeStepsStayWithinTheirLimitsAndSkipUnchangedLevels) {
  const struct {
    float current;
    int step;
    bool changed;
    float next;
  } cases[] = {
      {0.5f, 4, true, 0.52f},   {0.5f, -4, true, 0.48f}, {0.16f, -4, true, 0.15f}, {0.15f, -4, false, 0.15f},
      {0.99f, 4, true, 1.0f},   {1.0f, 4, false, 1.0f},  {0.5f, 0, false, 0.5f},
      {0.05f, 0, true, 0.15f},  // a level below the limit is raised
  };
  for (const auto& c : cases) {
    // No valid level is -1, so the check below also proves that the function writes the level when
    // it returns false.
    float next = -1.0f;
    EXPECT_EQ(AutoVolumeStep(c.current, c.step, next), c.changed) << c.current << " " << c.step;
    EXPECT_FLOAT_EQ(next, c.next) << c.current << " " << c.step;
  }
}

TEST(ConferenceRules, ZoomGrowsTheVideoFrom75To135DialogUnitsAndTheWindowFollows) {
  EXPECT_EQ(VideoHeightDialogUnits(false, false), 75);
  EXPECT_EQ(VideoHeightDialogUnits(true, false), 75);  // no call: never zoomed
  EXPECT_EQ(VideoHeightDialogUnits(false, true), 75);
  EXPECT_EQ(VideoHeightDialogUnits(true, true), 135);

  // 2 pixels per vertical dialog unit; the form's video window is 87 units
  // high at 38 units from the top.
  const int unit = 2;
  const int top = 38 * unit;
  int bottom = top + 87 * unit;
  int windowHeight = 700;
  const struct {
    bool zoomed;
    bool inCall;
    int shiftUnits;
  } steps[] = {{true, false, -12}, {true, true, 60}, {true, true, 0}, {false, true, -60}, {true, true, 60},
               {true, false, -60}};
  // The shift is the wanted height less the present one, so the order of the steps matters. The
  // video starts at 174 pixels; the first step wants 75 * 2 = 150 and gives -24, the next wants
  // 270 and gives 120, and repeating it gives 0.
  for (const auto& s : steps) {
    const int shift = VideoLayoutShift(top, bottom, VideoHeightDialogUnits(s.zoomed, s.inCall) * unit);
    EXPECT_EQ(shift, s.shiftUnits * unit);
    bottom += shift;
    windowHeight += shift;
  }
  EXPECT_EQ(bottom - top, 75 * unit);
  // The zooms in and out cancel, which leaves just the first shift of -12 units: 700 - 24 = 676.
  EXPECT_EQ(windowHeight, 700 - 12 * unit);
}

// Byte counts are divided by 1024, and 4000000000 would not fit a signed 32-bit number. Rates are
// rounded to one decimal, but frame rates are cut, so 14.9 shows as 14.
TEST(ConferenceRules, StatisticsTexts) {
  EXPECT_EQ(FormatAudioRate(7.0f), "5.0 Kbps");
  EXPECT_EQ(FormatAudioRate(0.0f), "0.0 Kbps");
  EXPECT_EQ(FormatStreamKilobytes(1536), "1.5 Kb");
  EXPECT_EQ(FormatStreamKilobytes(0), "0.0 Kb");
  EXPECT_EQ(FormatStreamKilobytes(4000000000u), "3906250.0 Kb");
  EXPECT_EQ(FormatVideoRate(32.26f), "32.3 Kbps");
  EXPECT_EQ(FormatFrameRate(14.9f), "14 fps");
  EXPECT_EQ(FormatFrameRate(0.0f), "0 fps");
}

// The states are four packed bytes, and a 4 in one of them means failure; without one the text is
// empty even when a code is given. The capture device code matches in either case but only as a
// whole, so CR_VCAPX is reported as a step.
TEST(ConferenceRules, AFailedStreamNamesTheCaptureDeviceOrTheFailedStep) {
  const struct {
    uint32_t states;
    const char* code;
    const char* text;
  } cases[] = {
      {0x02020202, "CR_VCAP", ""},  // all running
      {0x03030303, nullptr, ""},
      {0x00000400, "cr_vcap", "Failed to initialize video capture device."},
      {0x04000000, "CONN_VCAP2TEE", "Failed to start streaming:\nCONN_VCAP2TEE"},
      {0x00000004, nullptr, "Failed to start streaming:\n"},
      {0x00040000, "CR_VCAPX", "Failed to start streaming:\nCR_VCAPX"},
  };
  for (const auto& c : cases) EXPECT_EQ(StreamFailureText(c.states, c.code), c.text) << std::hex << c.states;
}

CALL_SESSION RunningSession() {
  CALL_SESSION session{};
  session.started = true;
  session.ownAudioRate = 2400;
  session.ownVideoSend = session.ownAudioSend = session.ownVideoReceive = session.ownAudioReceive = true;
  session.ownPreference = 1;
  session.ownBandwidth = 1;
  session.autoVolume = 0;
  session.speechDetector = 2;
  return session;
}

// Has to agree with RunningSession in the values both set, or the "nothing" row would report a
// change.
CALL_OPTIONS SameOptions() {
  CALL_OPTIONS options{};
  options.audioRate = 2400;
  options.videoSend = options.audioSend = options.videoReceive = options.audioReceive = true;
  options.preference = 1;
  options.bandwidth = 1;
  options.processing = 1;
  options.autoVolume = false;
  options.speechDetector = 2;
  return options;
}

// Phase 1 wins over phase 4: the audio rate alone gives 4, but together with the bandwidth it
// gives 1. Automatic volume and the speech detector set their own flags and leave the phase at 0.
TEST(ConferenceRules, ChangedSettingsBecomeMediaCallsAndAPhase) {
  using Edit = void (*)(CALL_OPTIONS&);
  const struct {
    const char* what;
    Edit edit;
    bool autoVolume, speech, audioRate, restartVideo;
    int phase;
  } cases[] = {
      {"nothing", [](CALL_OPTIONS&) {}, false, false, false, false, 0},
      {"automatic volume", [](CALL_OPTIONS& o) { o.autoVolume = true; }, true, false, false, false, 0},
      {"speech detector", [](CALL_OPTIONS& o) { o.speechDetector = 0; }, false, true, false, false, 0},
      {"audio rate alone", [](CALL_OPTIONS& o) { o.audioRate = 3600; }, false, false, true, false, 4},
      {"preference", [](CALL_OPTIONS& o) { o.preference = 2; }, false, false, false, true, 1},
      {"bandwidth", [](CALL_OPTIONS& o) { o.bandwidth = 4; }, false, false, false, true, 1},
      {"audio rate and bandwidth",
       [](CALL_OPTIONS& o) {
         o.audioRate = 1200;
         o.bandwidth = 0;
       },
       false, false, true, true, 1},
      {"video receive", [](CALL_OPTIONS& o) { o.videoReceive = false; }, false, false, false, false, 1},
      {"audio send", [](CALL_OPTIONS& o) { o.audioSend = false; }, false, false, false, false, 1},
      {"processing alone", [](CALL_OPTIONS& o) { o.processing = 0; }, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    CALL_SESSION session = RunningSession();
    CALL_OPTIONS options = SameOptions();
    c.edit(options);
    const SETTINGS_CHANGE change = ApplySettingsChange(session, options);
    EXPECT_EQ(change.autoVolume, c.autoVolume) << c.what;
    EXPECT_EQ(change.speechDetector, c.speech) << c.what;
    EXPECT_EQ(change.audioRate, c.audioRate) << c.what;
    EXPECT_EQ(change.restartVideo, c.restartVideo) << c.what;
    EXPECT_EQ(change.phase, c.phase) << c.what;
    // The session holds the new values: the same settings again change nothing.
    const SETTINGS_CHANGE again = ApplySettingsChange(session, options);
    // Switching a stream on or off shows in the phase alone, so this check is the one that proves
    // the session took over those values.
    EXPECT_EQ(again.phase, 0) << c.what;
    EXPECT_FALSE(again.autoVolume || again.speechDetector || again.audioRate || again.restartVideo) << c.what;
  }
}

}  // namespace
