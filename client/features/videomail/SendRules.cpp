/*
 * Derives the send window's enabled controls, its size estimate and its list of recent addresses
 * from values passed in, keeping nothing between calls. SendControls asks RecipientValid whether
 * sending is possible, and EstimatedKbPerMinute relies on ClampSetting for a usable table index.
 */
#include "videomail/SendRules.h"

#include <cctype>

namespace {

// Estimated message size (kb/min) by the slider's bandwidth class.
constexpr int kEstimatedKbPerMinute[] = {60, 100, 200, 400, 900};
constexpr int kAudioOnlyKbPerMinute = 15;
constexpr size_t kRememberedAddresses = 10;

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for a negative char, hence the cast to unsigned.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

bool RecipientValid(const SEND_STATE& state) {
  if (state.byContact) return state.contactSelected;
  if (state.byEmail) return state.emailEntered;
  return false;
}

SEND_CONTROLS SendControls(const SEND_STATE& s) {
  SEND_CONTROLS c{};
  c.recordShowsStop = s.connected && s.recording;
  c.previewShowsStop = s.connected && s.previewing;
  if (!s.connected) return c;
  // Record does not test recording, nor preview previewing: each must stay enabled to serve as its
  // own Stop.
  c.record = !s.sending && !s.previewing && !s.forward;
  c.send = !s.sending && !s.recording && !s.previewing && !s.nothingRecorded && !s.fileClosing && RecipientValid(s);
  c.preview = !s.recording && !s.sending && !s.nothingRecorded && !s.forward && !s.fileClosing;
  c.slider = !s.recording && !s.sending && !s.previewing && !s.forward && !s.audioOnly;
  c.quality = c.slider;
  c.type = !s.recording && !s.sending && !s.previewing && !s.forward;
  c.radios = !s.sending;
  c.subject = !s.sending;
  c.contacts = s.byContact && !s.sending;
  c.email = s.byEmail && !s.sending;
  c.showProgress = s.sending;
  return c;
}

int EstimatedKbPerMinute(bool audioOnly, int sliderPosition) {
  if (audioOnly) return kAudioOnlyKbPerMinute;
  // Clamping to 4 keeps the index inside the five entries; both -1 and 7 read 900.
  return kEstimatedKbPerMinute[ClampSetting(sliderPosition, 4)];
}

int ClampSetting(int value, int limit) { return value > limit || value < 0 ? limit : value; }

std::vector<std::string> RememberAddress(const std::string& address, const std::vector<std::string>& entries) {
  std::vector<std::string> remembered{address};
  for (const std::string& entry : entries) {
    // The new address counts toward the ten, so at most nine older entries follow it.
    if (remembered.size() == kRememberedAddresses) break;
    if (!entry.empty() && !EqualNoCase(entry, address)) remembered.push_back(entry);
  }
  return remembered;
}
