// The arithmetic and texts of the call window, its mini windows and the
// signed-in view's call half that need no window: volume sliders and the
// automatic microphone volume, the zoomed video height, the statistics
// fields, the text of a failed stream and the call settings changed during a
// call. Portable: no platform headers.
#pragma once

#include <cstdint>
#include <string>

#include "call/CallSession.h"

// Volume sliders: the capture slider runs 0..31, the playback slider -100..0.
constexpr long kCaptureSliderMax = 31;
constexpr long kPlaybackSliderMin = -100;
// The capture level (0..1) of a capture slider position, clamped first.
float CaptureLevelFromSlider(long position);
// The capture slider position of a level: level × 31, truncated.
long CaptureSliderFromLevel(float level);
// The playback level of a playback slider position, clamped to -100..0.
long PlaybackLevelFromSlider(long position);

// The automatic microphone volume: the level after a level hint's step
// (current + step × 0.005, kept within 0.15..1.0). False when it equals the
// current level, so that nothing is set.
bool AutoVolumeStep(float current, int step, float& next);

// The received-video window's height in dialog units: taller when zoomed
// during a call.
constexpr int kVideoHeightNormal = 75;
constexpr int kVideoHeightZoomed = 135;
int VideoHeightDialogUnits(bool zoomed, bool inCall);

// The layout's shift of everything below the received-video window (and of
// the call window's height) when that window, top and bottom in pixels, gets
// the new height.
int VideoLayoutShift(int videoTop, int videoBottom, int newHeight);

// The statistics window's texts.
std::string FormatFrameRate(float framesPerSecond);  // "%i fps", truncated
std::string FormatVideoRate(float kilobitsPerSecond);  // "%.1f Kbps"
// Audio rates are shown at 5/7 of the measured rate.
std::string FormatAudioRate(float kilobitsPerSecond);
std::string FormatStreamKilobytes(uint32_t bytes);  // "%.1f Kb" of bytes / 1024

// The conference state notification: one state byte per stream (bits 0-7
// video receive, 8-15 video send, 16-23 audio receive, 24-31 audio send).
// The alert text when any of them failed (state 4), else empty: the capture
// text for "CR_VCAP" (any case), else "Failed to start streaming:" and the
// code on the next line.
std::string StreamFailureText(uint32_t packedStates, const char* code);

// What a change of the call settings during a started call does. The
// session takes the new values; the caller then sets the media streams in
// this order and, with a phase, sends the media parameters.
struct SETTINGS_CHANGE {
  bool autoVolume = false;      // audio send: automatic volume (mask 0x40)
  bool speechDetector = false;  // audio send: speech detector (mask 0x80)
  bool audioRate = false;       // audio send: microphone and rate (mask 0x06)
  bool restartVideo = false;    // video send without destination, video receive off
  int phase = 0;                // 0: nothing to send; 1 offer; 4 update
};
SETTINGS_CHANGE ApplySettingsChange(CALL_SESSION& session, const CALL_OPTIONS& options);
