// The data of a one-to-one call: the start request, the 28-byte media block of
// the call-control protocol, the running call's state record and the call
// options read from the profile, with the constants and texts of the call.
// Portable: no platform headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/MasterMessages.h"  // CALL_TYPE, CALL_START_INFO

constexpr uint32_t kCallProtocolVersion = 4;
constexpr uint16_t kCallListenPort = 1972;
constexpr uint16_t kRelaySendPort = 1973;
constexpr uint16_t kRelayReceivePort = 1974;
constexpr uint16_t kDefaultVideoReceivePort = 1976;
constexpr uint16_t kDefaultAudioReceivePort = 1977;
constexpr uint32_t kMaxConnectAttempts = 6;  // the first and five retries
constexpr uint32_t kPeerDataSubtype = 2;

// Timers of the call view.
constexpr unsigned kTimerConnectRetry = 1;
constexpr unsigned kTimerNoAnswer = 2;
constexpr unsigned kTimerCallClock = 3;
// The grace of a peer's identification that came from another address than
// the invitation announced.
constexpr unsigned kTimerHeldPeer = 4;

// Call-button icons.
constexpr int kIconCall = 255;
constexpr int kIconHangUp = 266;

// User id of the service's welcome account.
constexpr uint32_t kServiceUserId = 1;

// Texts the call shows or sends.
inline constexpr char kTextNoResources[] = "Could not start session due to the lack of system resources.";
inline constexpr char kTextListenFailed[] =
    "Could not start session due to the failure to create listening socket.";
inline constexpr char kTextUnableToConnect[] = "Unable to establish connection with the remote computer.";
inline constexpr char kTextNoAnswer[] = "There was no answer from the remote party.";
inline constexpr char kTextConnectionLost[] = "Connection with the remote computer was lost.";
inline constexpr char kTextPeerClosed[] = "Other party closed the session.";
inline constexpr char kTextCollision[] = "Network collision. Other party closed connection";
inline constexpr char kTextRelayUnresolved[] = "Could not resolve media relay host name.";
inline constexpr char kCaptionCalling[] = "Calling...";
inline constexpr char kCaptionIdle[] = "Welcome to Tarvo Lumaro";
inline constexpr char kButtonHangUp[] = "Hang up";
inline constexpr char kButtonCall[] = "Call";
inline constexpr char kUnknownUser[] = "Unknown User";

// The relay host used when the profile names none.
inline constexpr char kDefaultRelayHost[] = "replicator.tarvo.invalid";

// The media block carried as the blob of MSG_PEER_DATA.
struct MEDIA_PARAMS {
  uint8_t bandwidth;   // bandwidth class 0..4
  uint8_t processing;  // carried, not used by the receiver
  uint8_t preference;  // 0 image quality, 1 balance, 2 frame rate
  uint8_t phase;       // 1 offer (answered), 2 answer, 4 update
  uint32_t videoSend;
  uint32_t audioSend;
  uint32_t videoReceive;
  uint32_t audioReceive;
  uint16_t width;   // capture size when the sender sends video, else 0
  uint16_t height;
};

constexpr size_t kMediaParamsSize = 28;
constexpr uint8_t kPhaseOffer = 1;
constexpr uint8_t kPhaseAnswer = 2;
constexpr uint8_t kPhaseUpdate = 4;

// Little-endian, reserved bytes zero.
void EncodeMediaParams(const MEDIA_PARAMS& params, uint8_t (&bytes)[kMediaParamsSize]);
// False unless size is exactly 28.
bool DecodeMediaParams(const uint8_t* bytes, size_t size, MEDIA_PARAMS& params);

// An opaque reference to the contact's history opened for appending; 0 none.
using CallHistory = uintptr_t;

// The state of one call; all fields zero at creation.
struct CALL_SESSION {
  uint32_t peerId;
  bool started;
  uint32_t peerVersion;
  uint32_t peerAddress;  // network byte order; 0: this side listens
  uint16_t peerPort;
  uint32_t connectFailures;
  bool ownVideoSend;
  bool ownAudioSend;
  bool ownVideoReceive;
  bool ownAudioReceive;
  uint32_t ownPreference;
  uint32_t ownBandwidth;
  uint32_t ownProcessing;
  uint32_t ownAudioRate;
  uint16_t ownVideoPort;
  uint16_t ownAudioPort;
  uint8_t autoVolume;
  uint32_t speechDetector;
  uint32_t peerVideoSend;
  uint32_t peerAudioSend;
  uint32_t peerVideoReceive;
  uint32_t peerAudioReceive;
  uint32_t peerPreference;
  uint32_t peerBandwidth;
  uint32_t peerProcessing;
  uint32_t peerAudioRate;
  uint16_t peerVideoPort;
  uint16_t peerAudioPort;
  int16_t peerWidth;
  int16_t peerHeight;
  CallHistory history;
  int64_t startTime;  // seconds since 1970
};

// The call options of the profile, as the session and a settings change read them.
struct CALL_OPTIONS {
  uint32_t audioRate;
  bool videoSend;  // the setting and a usable camera
  bool audioSend;  // the setting and a usable microphone
  bool videoReceive;
  bool audioReceive;
  uint32_t bandwidth;   // clamped to 0..4
  uint32_t preference;  // clamped to 0..2
  uint32_t processing;
  bool autoVolume;
  uint32_t speechDetector;
};

// "AudioOptions\Compression": 0 gives 1200, 2 gives 3600, anything else 2400.
uint32_t AudioRateFromCompression(int compression);
bool IsValidAudioRate(uint32_t rate);
// A peer picture side of a stream that is to be shown.
bool IsValidPictureSide(int side);

// "Time on Call: hh:mm:ss" for the seconds since the start.
std::string FormatCallClock(uint64_t elapsedSeconds);

// Whether an address (network byte order) can be a peer's: not 0.x.x.x, not
// the broadcast address, not multicast.
bool IsUsableNetworkOrderAddress(uint32_t networkOrderAddress);
// The same, and a port 1..65535: a target that can be connected to.
bool IsConnectableTarget(uint32_t networkOrderAddress, uint32_t port);
// The same test of the address alone for a value in host byte order.
bool IsUsableHostOrderAddress(uint32_t hostOrderAddress);
// Dotted text of an address in network byte order.
std::string FormatNetworkAddress(uint32_t networkOrderAddress);
