/*
 * Computes volumes, heights, texts and setting changes from plain values, without touching a
 * window or a media device. No state is kept between calls. ApplySettingsChange writes the new
 * values into the session it is given and reports what differed, and its caller then acts on the
 * streams.
 */
#include "conference/ConferenceRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kAutoVolumeStep = 0.005f;
constexpr float kAutoVolumeMin = 0.15f;
constexpr float kAutoVolumeMax = 1.0f;
// Audio rates of the statistics window are shown at 5/7.
constexpr float kAudioRateShown = 0.71428573f;
constexpr unsigned kStateFailed = 4;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// After the loop both texts must stand at their end, so "CR_V" does not match "CR_VCAP". The casts
// keep tolower defined for characters above 127.
bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

}  // namespace

float CaptureLevelFromSlider(long position) {
  return static_cast<float>(std::clamp(position, 0L, kCaptureSliderMax)) / static_cast<float>(kCaptureSliderMax);
}

// Not clamped, so the level must lie within 0..1. Level 0.5 gives 15.5 and so position 15.
long CaptureSliderFromLevel(float level) { return static_cast<long>(level * static_cast<float>(kCaptureSliderMax)); }

long PlaybackLevelFromSlider(long position) { return std::clamp(position, kPlaybackSliderMin, 0L); }

bool AutoVolumeStep(float current, int step, float& next) {
  // From 0.5 a step of -4 gives 0.48. A level of 0.1 is raised to 0.15 even by step 0 and counts
  // as a change.
  next = std::min(std::max(current + static_cast<float>(step) * kAutoVolumeStep, kAutoVolumeMin), kAutoVolumeMax);
  return next != current;
}

int VideoHeightDialogUnits(bool zoomed, bool inCall) {
  return zoomed && inCall ? kVideoHeightZoomed : kVideoHeightNormal;
}

// The new bottom minus the old one: top 10, bottom 85 and height 135 give 60. Negative when the
// window shrinks.
int VideoLayoutShift(int videoTop, int videoBottom, int newHeight) { return videoTop + newHeight - videoBottom; }

std::string FormatFrameRate(float framesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%i fps", static_cast<int>(framesPerSecond));
  return text;
}

std::string FormatVideoRate(float kilobitsPerSecond) { return Format("%.1f Kbps", kilobitsPerSecond); }

std::string FormatAudioRate(float kilobitsPerSecond) {
  return Format("%.1f Kbps", kilobitsPerSecond * kAudioRateShown);
}

std::string FormatStreamKilobytes(uint32_t bytes) { return Format("%.1f Kb", static_cast<double>(bytes) / 1024.0); }

std::string StreamFailureText(uint32_t packedStates, const char* code) {
  bool failed = false;
  // 0x00040000 has a 4 in its third byte, so audio receive has failed.
  for (int shift = 0; shift < 32; shift += 8) failed = failed || ((packedStates >> shift) & 0xFF) == kStateFailed;
  if (!failed) return std::string();
  if (code && EqualsIgnoringCase(code, "CR_VCAP")) return "Failed to initialize video capture device.";
  return std::string("Failed to start streaming:\n") + (code ? code : "");
}

SETTINGS_CHANGE ApplySettingsChange(CALL_SESSION& session, const CALL_OPTIONS& options) {
  SETTINGS_CHANGE change;
  const uint8_t autoVolume = options.autoVolume ? 1 : 0;
  if (session.autoVolume != autoVolume) {
    session.autoVolume = autoVolume;
    change.autoVolume = true;
  }
  if (session.speechDetector != options.speechDetector) {
    session.speechDetector = options.speechDetector;
    change.speechDetector = true;
  }
  if (session.ownAudioRate != options.audioRate) {
    session.ownAudioRate = options.audioRate;
    change.audioRate = true;
    // The offer cases below come later and overwrite this: a new rate together with a new
    // bandwidth sends one offer, not an update.
    change.phase = kPhaseUpdate;
  }
  if (session.ownPreference != options.preference) {
    session.ownPreference = options.preference;
    change.restartVideo = true;
    change.phase = kPhaseOffer;
  }
  if (session.ownBandwidth != options.bandwidth) {
    session.ownBandwidth = options.bandwidth;
    change.restartVideo = true;
    change.phase = kPhaseOffer;
  }
  if (session.ownAudioReceive != options.audioReceive || session.ownVideoReceive != options.videoReceive ||
      session.ownAudioSend != options.audioSend || session.ownVideoSend != options.videoSend) {
    session.ownAudioReceive = options.audioReceive;
    session.ownVideoReceive = options.videoReceive;
    session.ownAudioSend = options.audioSend;
    session.ownVideoSend = options.videoSend;
    change.phase = kPhaseOffer;
  }
  return change;
}
