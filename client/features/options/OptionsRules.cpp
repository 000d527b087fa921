/*
 * Converts between stored settings and what the pages show, and checks typed text, without
 * touching a window or the profile. Digit parsing is shared by ports and address parts, and the
 * autostart and sound name checks share one case-insensitive comparison. Functions with an output
 * parameter set it only on success, so a caller's value survives refused input. File existence is
 * asked through a callback.
 */
#include "options/OptionsRules.h"

#include <cctype>

const char* const kBandwidthNames[kBandwidthMax + 1] = {
    "9.6 KBits Wireless", "28.8, 33.6 KBits Dialup", "56.6 KBits Dialup", "ISDN, Cable, DSL", "T1, LAN"};

const char* const kAlertPlacementNames[5] = {
    "Near taskbar's status area (tray)", "rigth-bottom display corner", "right-top display corner",
    "left-bottom display corner", "left-top display corner"};

const char* const kAccessMethodNames[3] = {"Direct", "Generic NAT", "Generic NAT + Port mappings"};

const SOUND_EVENT kSoundEventTable[6] = {
    {"Online Alert", NOTIFY_ONLINE},
    {"Incoming Instant Message", NOTIFY_MESSAGE},
    {"Incoming Conference Invitation", NOTIFY_CONF_INV},
    {"Conference Start", NOTIFY_CONF_START},
    {"Failed to connect to TarvoConnection Server. Please try again. ", NOTIFY_ERROR},
    {"Incoming Video Message", NOTIFY_VMESSAGE},
};

const char* const kNoSoundText = "(None)";

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Equal lengths are required first, which keeps b[i] in range in the loop.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters for characters above 127: tolower is undefined for negative values other
    // than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Decimal digits only, at most `maxDigits` of them, into value.
bool ParseDigits(const std::string& text, size_t maxDigits, bool leadingZero, unsigned& value) {
  // The length limit also prevents overflow below: callers pass at most 5 digits, so value cannot
  // exceed 99999.
  if (text.empty() || text.size() > maxDigits || (!leadingZero && text.size() > 1 && text[0] == '0')) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

std::string ClientPath(const std::string& programFolder) { return programFolder + "\\Lumaro.exe"; }

}  // namespace

// Division drops partial minutes: a stored 330 shows as 5 and is written back as 300.
int NADelayMinutes(int storedSeconds) { return storedSeconds / 60; }

int NADelaySeconds(int minutes) { return minutes * 60; }

int ManualStatusToWrite(bool automatic, int keptStatus) {
  if (automatic) return kAutomaticStatus;
  // Writing a kept -1 here would switch the automatic mode back on.
  return keptStatus == kAutomaticStatus ? 8 : keptStatus;
}

int AlertPlacementIndex(int stored) { return stored >= 0 && stored <= 4 ? stored : 0; }

int AccessMethodIndex(int stored) { return stored >= 0 && stored <= 2 ? stored : -1; }

bool ParsePortText(const std::string& text, unsigned& port) {
  unsigned value = 0;
  if (!ParseDigits(text, 5, true, value) || value < 1 || value > 65535) return false;
  port = value;
  return true;
}

bool ParseDottedAddress(const std::string& text, uint32_t& networkOrder) {
  uint32_t value = 0;
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = text.find('.', start);
    const bool last = part == 3;
    // The first three parts need a dot after them and the fourth must have none, so "1.2.3" and
    // "1.2.3.4.5" both fail here.
    if (last != (dot == std::string::npos)) return false;
    unsigned number = 0;
    // No leading zeros: the system's own parser reads them as octal.
    if (!ParseDigits(text.substr(start, last ? std::string::npos : dot - start), 3, false, number) ||
        number > 255)
      return false;
    value |= static_cast<uint32_t>(number) << (8 * part);
    start = dot + 1;
  }
  networkOrder = value;
  return true;
}

bool IsAnnounceableAddress(const std::string& text) {
  uint32_t value = 0;
  return ParseDottedAddress(text, value) && value != 0 && value != 0xFFFFFFFFu;
}

std::string AutostartCommand(const std::string& programFolder) { return "\"" + ClientPath(programFolder) + "\""; }

bool IsAutostartCommand(const std::string& stored, const std::string& programFolder) {
  return EqualNoCase(stored, AutostartCommand(programFolder)) || EqualNoCase(stored, ClientPath(programFolder));
}

std::string SoundFolderPattern(const std::string& folder) {
  std::string pattern = folder + "\\*.wav";
  return pattern.size() < kPathLimit ? pattern : std::string();
}

std::string SoundSelectorText(const std::string& path, const std::string& listedFolder) {
  const size_t slash = path.rfind('\\');
  // The text before the last backslash must equal the whole folder, so a file in a subfolder keeps
  // its full path.
  if (slash != std::string::npos && path.compare(0, slash, listedFolder) == 0)
    return path.substr(slash + 1);
  return path;
}

SOUND_COMMIT CommitSoundName(const std::string& listedFolder, const std::string& text,
                             const std::function<bool(const std::string&)>& isPlainFile) {
  const std::string inFolder = listedFolder + "\\" + text;
  // The listed folder wins over a same-named file elsewhere; a typed full path normally fails here
  // and is matched by the next test.
  if (isPlainFile(inFolder)) return {inFolder, false};
  if (isPlainFile(text)) return {text, false};
  return {std::string(), !EqualNoCase(text, kNoSoundText)};
}
