// The options pages' rules that need no window: the conversions and clamps
// between stored settings and controls, the checks of typed ports and
// addresses, the autostart value, and the Sounds page's decisions about the
// names in its selector.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/NotifierRules.h"
#include "model/Presence.h"

constexpr int ClampToRange(int value, int lower, int upper) {
  return value < lower ? lower : (value > upper ? upper : value);
}

// Spin and slider ranges of the pages.
constexpr int kRetryDelayMin = 1, kRetryDelayMax = 600;  // seconds
constexpr int kNADelayMin = 1, kNADelayMax = 90;         // minutes
constexpr int kAlertDelayMin = 0, kAlertDelayMax = 90;   // seconds
constexpr int kProcessingMax = 3;
constexpr int kCompressionMax = 2;
constexpr int kBandwidthMax = 4;

// Defaults of the pages' settings.
constexpr int kDefaultServerPort = 1972;
constexpr int kDefaultRetryDelay = 30;
constexpr int kDefaultVideoInPort = 1976;
constexpr int kDefaultAudioInPort = 1977;
constexpr int kDefaultCallControlPort = 1972;
constexpr int kDefaultNADelay = 300;  // seconds
constexpr int kDefaultAlertDelay = 10;
constexpr int kDefaultBandwidth = 1;

// "ContactList\NADelay" is stored in seconds and edited in whole minutes.
int NADelayMinutes(int storedSeconds);
int NADelaySeconds(int minutes);

// "ContactList\LastStatus": kAutomaticStatus (-1) is the automatic mode, else
// the manual status (0 Offline, 8 Online, 16 N/A). The value to write: -1 in
// the automatic mode, else the kept manual status, a kept -1 becoming Online.
int ManualStatusToWrite(bool automatic, int keptStatus);

// "AlertWnd\Place": an item index 0..4; any other value selects the first.
int AlertPlacementIndex(int stored);
// "Firewall\AccessMethod": an item index 0..2; any other value selects none.
int AccessMethodIndex(int stored);
constexpr int kAccessMethodPortMappings = 2;

// The Conference page's names of the bandwidth classes 0..4.
extern const char* const kBandwidthNames[kBandwidthMax + 1];
// The Alert Windows page's placements ("AlertWnd\Place" 0..4).
extern const char* const kAlertPlacementNames[5];
// The Firewalls page's access methods ("Firewall\AccessMethod" 0..2).
extern const char* const kAccessMethodNames[3];

// The events of the Sounds and Alert Windows pages, in the notifier's order.
struct SOUND_EVENT {
  const char* displayText;
  NOTIFY_EVENT event;
};
extern const SOUND_EVENT kSoundEventTable[6];

// A typed port: at most five decimal digits, naming 1..65535.
bool ParsePortText(const std::string& text, unsigned& port);
// A dotted IPv4 address: exactly four decimal parts of 0..255 without leading
// zeros (read alike by the system's own parser); the value in
// network byte order as a 32-bit number (the first part in the low byte).
bool ParseDottedAddress(const std::string& text, uint32_t& networkOrder);
// An address the client may announce as its own: dotted, and neither
// 0.0.0.0 nor 255.255.255.255.
bool IsAnnounceableAddress(const std::string& text);

// The autostart value "Tarvo Lumaro": the client's path in double quotes.
std::string AutostartCommand(const std::string& programFolder);
// Whether a stored autostart value names the client: the quoted or the
// unquoted path, in any letter case.
bool IsAutostartCommand(const std::string& stored, const std::string& programFolder);

// The Sounds page's selector.
extern const char* const kNoSoundText;  // "(None)", the selector's first item
constexpr size_t kPathLimit = 260;      // characters, the terminating zero included
// The listing pattern of the (short) sound folder, "<folder>\*.wav"; empty
// when it does not fit the path limit.
std::string SoundFolderPattern(const std::string& folder);
// What the selector shows for an event's path: the file name alone when the
// path lies in the listed folder (exact comparison), else the whole path;
// empty for no sound (the selector then selects "(None)").
std::string SoundSelectorText(const std::string& path, const std::string& listedFolder);
// A name committed from the selector: tried in the listed folder, then as a
// path of its own. Refused (no sound, and the user is told unless the name
// is "(None)" in any case) when neither is an existing plain file.
struct SOUND_COMMIT {
  std::string path;  // empty: no sound
  bool refused;      // no such file: the selector goes back to "(None)", the user is told
};
SOUND_COMMIT CommitSoundName(const std::string& listedFolder, const std::string& text,
                             const std::function<bool(const std::string&)>& isPlainFile);
