/*
 * Packs the call's media block into its 28 wire bytes and back, and checks or formats the rates,
 * picture sides, addresses and times that a call handles. The functions keep no state, so they can
 * be called in any order. The byte helpers shift values instead of copying the struct, so the
 * layout depends neither on the machine's byte order nor on padding. The address checks bring a
 * value into octets, first octet first, and then share one test.
 */
#include "call/CallSession.h"

#include <cstdio>
#include <cstring>

namespace {

// Low byte first: 1972 is 0x07B4 and is stored as B4 07.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Each byte is widened before its shift, because a byte of 128 or more shifted left by 24 does not
// fit a signed int.
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The four octets of an address stored in network byte order, first octet first.
void Octets(uint32_t networkOrderAddress, uint8_t (&octets)[4]) {
  // The value already lies in memory with its first octet first. Shifts would reverse it on a
  // little-endian machine.
  std::memcpy(octets, &networkOrderAddress, 4);
}

bool IsUsableFirstOctets(const uint8_t (&octets)[4]) {
  if (octets[0] == 0) return false;                     // "this network"
  if (octets[0] >= 224 && octets[0] <= 239) return false;  // multicast
  return !(octets[0] == 255 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255);
}

}  // namespace

void EncodeMediaParams(const MEDIA_PARAMS& params, uint8_t (&bytes)[kMediaParamsSize]) {
  // Bytes 24 to 27 belong to no field, so without this they would carry whatever the caller's
  // buffer held.
  std::memset(bytes, 0, sizeof(bytes));
  bytes[0] = params.bandwidth;
  bytes[1] = params.processing;
  bytes[2] = params.preference;
  bytes[3] = params.phase;
  Put32(bytes + 4, params.videoSend);
  Put32(bytes + 8, params.audioSend);
  Put32(bytes + 12, params.videoReceive);
  Put32(bytes + 16, params.audioReceive);
  Put16(bytes + 20, params.width);
  Put16(bytes + 22, params.height);
}

bool DecodeMediaParams(const uint8_t* bytes, size_t size, MEDIA_PARAMS& params) {
  // A refusal comes before the first write, so params keeps its old values. True vouches for the
  // size, not for the range of a field.
  if (!bytes || size != kMediaParamsSize) return false;
  params.bandwidth = bytes[0];
  params.processing = bytes[1];
  params.preference = bytes[2];
  params.phase = bytes[3];
  params.videoSend = Get32(bytes + 4);
  params.audioSend = Get32(bytes + 8);
  params.videoReceive = Get32(bytes + 12);
  params.audioReceive = Get32(bytes + 16);
  params.width = Get16(bytes + 20);
  params.height = Get16(bytes + 22);
  return true;
}

uint32_t AudioRateFromCompression(int compression) {
  switch (compression) {
    case 0: return 1200;
    case 2: return 3600;
    default: return 2400;
  }
}

bool IsValidAudioRate(uint32_t rate) { return rate == 1200 || rate == 2400 || rate == 3600; }

bool IsValidPictureSide(int side) { return side >= 1 && side <= 2048; }

std::string FormatCallClock(uint64_t elapsed) {
  // For 3725 this gives 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as
  // 01:02:05. Hours do not wrap at a day.
  const uint64_t hours = elapsed / 3600;
  const uint64_t minutes = elapsed / 60 - hours * 60;
  const uint64_t seconds = elapsed - (elapsed / 60) * 60;
  char text[64];
  std::snprintf(text, sizeof(text), "Time on Call: %02llu:%02llu:%02llu",
                static_cast<unsigned long long>(hours), static_cast<unsigned long long>(minutes),
                static_cast<unsigned long long>(seconds));
  return text;
}

bool IsUsableNetworkOrderAddress(uint32_t networkOrderAddress) {
  uint8_t octets[4];
  Octets(networkOrderAddress, octets);
  return IsUsableFirstOctets(octets);
}

bool IsConnectableTarget(uint32_t networkOrderAddress, uint32_t port) {
  // The port arrives in 32 bits so that 65537 is refused here instead of being cut to 1.
  return IsUsableNetworkOrderAddress(networkOrderAddress) && port >= 1 && port <= 65535;
}

bool IsUsableHostOrderAddress(uint32_t hostOrderAddress) {
  const uint8_t octets[4] = {static_cast<uint8_t>(hostOrderAddress >> 24),
                             static_cast<uint8_t>(hostOrderAddress >> 16),
                             static_cast<uint8_t>(hostOrderAddress >> 8),
                             static_cast<uint8_t>(hostOrderAddress)};
  return IsUsableFirstOctets(octets);
}

std::string FormatNetworkAddress(uint32_t networkOrderAddress) {
  uint8_t octets[4];
  Octets(networkOrderAddress, octets);
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
  return text;
}
