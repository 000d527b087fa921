// The options pages' rules that need no window: the conversions and clamps
// between stored settings and controls, the checks of typed ports and
// addresses, and the autostart value.
#pragma once

#include <cstdint>
#include <string>

#include "model/Presence.h"

constexpr int ClampToRange(int value, int lower, int upper) {
  return value < lower ? lower : (value > upper ? upper : value);
}

// Spin and slider ranges of the pages.
constexpr int kRetryDelayMin = 1, kRetryDelayMax = 600;  // seconds
constexpr int kNADelayMin = 1, kNADelayMax = 90;         // minutes

// Defaults of the pages' settings.
constexpr int kDefaultServerPort = 1972;
constexpr int kDefaultRetryDelay = 30;
constexpr int kDefaultVideoInPort = 1976;
constexpr int kDefaultAudioInPort = 1977;
constexpr int kDefaultCallControlPort = 1972;
constexpr int kDefaultNADelay = 300;  // seconds

// "ContactList\NADelay" is stored in seconds and edited in whole minutes.
int NADelayMinutes(int storedSeconds);
int NADelaySeconds(int minutes);

// "ContactList\LastStatus": kAutomaticStatus (-1) is the automatic mode, else
// the manual status (0 Offline, 8 Online, 16 N/A). The value to write: -1 in
// the automatic mode, else the kept manual status, a kept -1 becoming Online.
int ManualStatusToWrite(bool automatic, int keptStatus);

// "Firewall\AccessMethod": an item index 0..2; any other value selects none.
int AccessMethodIndex(int stored);
constexpr int kAccessMethodPortMappings = 2;

// The Firewalls page's access methods ("Firewall\AccessMethod" 0..2).
extern const char* const kAccessMethodNames[3];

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
