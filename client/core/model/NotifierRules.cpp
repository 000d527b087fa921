/*
 * Decides, per event, whether a sound plays, whether an alert shows, and which sound file and
 * alert text go with it. The event name links the parts: it is the profile entry read in both
 * sections and the base name of the default sound file. No state is kept between calls, so a
 * changed setting counts from the next event on. The formatters build narrow text, widen it
 * through ToWide and append text that is already UTF-16 as it stands.
 */
#include "model/NotifierRules.h"

#include <iterator>

#include "model/Lookup.h"
#include "wire/TextConversion.h"

namespace {

constexpr const char* kSound = "Sound";
constexpr const char* kAlertWnd = "AlertWnd";

// Indexed by NOTIFY_EVENT, so the order must follow the enum. The names are also stored profile
// entries; renaming one would orphan the settings saved under it.
constexpr const char* kEventNames[] = {"Online", "Message", "ConfInv", "ConfStart", "Error", "VMessage"};

// Compares the online state alone: 0x52 & 0x38 is 16, so the other status bits do not matter.
bool IsNA(uint32_t ownStatus) { return (ownStatus & 0x38) == 16; }

size_t WideLength(const WideChar* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

// Cuts to at most limit units without leaving half of a surrogate pair.
void CutTo(WideString& text, size_t limit) {
  if (text.size() <= limit) return;
  size_t n = limit;
  // A high surrogate in the last kept place would lose its partner, so it goes too: a pair at 4350
  // and 4351 under the limit 4351 leaves 4350 units.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  text.resize(n);
}

}  // namespace

const char* GetEventName(NOTIFY_EVENT event) {
  return event >= 0 && event < static_cast<int>(std::size(kEventNames)) ? kEventNames[event] : "";
}

bool IsSoundEnabled(IProfileStore& profile, uint32_t ownStatus) {
  return profile.GetInt(kSound, "Enable", 1) != 0 &&
         (profile.GetInt(kSound, "NADisable", 1) == 0 || !IsNA(ownStatus));
}

bool IsAlertEnabled(IProfileStore& profile, const char* eventName, uint32_t ownStatus) {
  return profile.GetInt(kAlertWnd, "Enable", 1) != 0 && profile.GetInt(kAlertWnd, eventName, 1) != 0 &&
         (profile.GetInt(kAlertWnd, "NADisable", 1) == 0 || !IsNA(ownStatus));
}

std::string GetEventSound(IProfileStore& profile, const char* eventName, const std::string& programFolder) {
  std::string value = profile.GetString(kSound, eventName, "1");
  if (value == "1") return programFolder + "\\Sounds\\" + eventName + ".wav";
  return value;
}

void SetEventSound(IProfileStore& profile, const char* eventName, const char* path) {
  // Null is stored as an empty text, since WriteString removes the entry on null and a missing
  // entry reads back as "1", the default sound.
  profile.WriteString(kSound, eventName, path ? path : "");
}

WideString ToWide(const std::string& text) {
  // The first call, without a buffer, yields the length; the second fills the string.
  WideString wide(wire::NarrowToWide(text.data(), text.size(), nullptr, 0), WideChar(0));
  if (!wide.empty()) wire::NarrowToWide(text.data(), text.size(), wide.data(), wide.size());
  return wide;
}

WideString FormatOnlineAlert(const std::string& name, uint32_t statusFlags) {
  return ToWide(name + " is " + GetStatusName((statusFlags >> 3) & 7));
}

WideString FormatMessageAlert(const std::string& sender, const WideChar* text) {
  WideString alert = ToWide("Message from " + sender + ":\r\n");
  if (text) alert.append(text, WideLength(text));
  // The limit covers the heading as well as the message text.
  CutTo(alert, kMessageAlertLimit);
  return alert;
}

WideString FormatConfInvAlert(const std::string& caller) {
  return ToWide("You are invited for a conference session by " + caller);
}

WideString FormatConfStartAlert(const std::string& peer) {
  return ToWide("Conference session with " + peer + " has been started");
}

WideString FormatVMessageAlert(const std::string& sender, const WideChar* subject) {
  WideString alert = ToWide("New Video Message from " + sender + ":\r\n");
  if (subject) alert.append(subject, WideLength(subject));
  return alert;
}

WideString FormatUnreadVMessagesAlert(int count) {
  return ToWide("You have " + std::to_string(count) + " unread video message(s)!");
}
