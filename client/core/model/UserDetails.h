// USER_DETAILS: one user's public record as the server describes it, the
// model that contacts, profiles and searches share.
#pragma once

#include <cstdint>
#include <string>

#include "wire/Records.h"

// Online state of the status flags (bits 3-5) and the other status bits.
enum USER_STATUS : uint32_t {
  STATUS_OFFLINE = 0,
  STATUS_ONLINE = 8,
  STATUS_NA = 16,
  STATUS_CONFERENCING = 24,
  STATUS_TRANSLATING = 32,
};
constexpr uint32_t kOnlineStateMask = 0x38;
constexpr uint32_t kStatusReceivedBit = 0x02;  // set in every status word the session receives
constexpr uint32_t kVideoCaptureBit = 0x40;
constexpr uint32_t kAudioCaptureBit = 0x80;
constexpr uint32_t kStatusUnknown = 0xFFFFFFFF;

constexpr uint32_t OnlineState(uint32_t flags) { return flags & kOnlineStateMask; }

struct USER_DETAILS {
  explicit USER_DETAILS(uint32_t id = 0);
  // From a MSG_USER_DETAILS or MSG_USER_LIST reply.
  explicit USER_DETAILS(const MSG_USER_DETAILS_RECORD& record);

  // Takes the record's fields; the user id and the renamed flag stay, and the
  // display name follows the user name unless renamed is set.
  void UpdateFromRecord(const MSG_USER_DETAILS_RECORD& record);

  uint32_t userId;
  std::string displayName;
  std::string userName;
  std::string lastName;
  std::string firstName;
  std::string email;
  std::string country;
  std::string city;
  std::string state;
  uint16_t countryCode;  // two ASCII letters, the first in the low byte; 0 unknown
  uint16_t secondCode;   // carried, not interpreted
  int thirdCode;         // carried, not interpreted
  uint32_t status;
  bool renamed;
};

// The display name of a record made from an id alone.
extern const char* const kNewUserName;
