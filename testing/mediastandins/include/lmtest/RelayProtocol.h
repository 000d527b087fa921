#pragma once
// How the stand-in media replicator (relay) and the stand-in network source
// talk. Senders send their media datagrams, each starting with the 4-byte
// little-endian relay stream id, to the relay's send port. A receiver
// registers for one stream id by sending a registration datagram from its
// receiving socket to the relay's receive port, and repeats it every
// kRegisterIntervalMs while it runs; the relay forwards each datagram of
// that id, prefix kept, from its receive port to the address and port the
// latest registration came from. Datagrams of ids nobody registered for
// are dropped. Stream id 0 means "no relay" and is never registered.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace RelayProtocol {

inline constexpr uint16_t kSendPort = 1973;
inline constexpr uint16_t kReceivePort = 1974;
inline constexpr uint32_t kRegisterIntervalMs = 1000;

// Registration: "LMRG", then the stream id, little-endian.
inline constexpr std::size_t kRegisterSize = 8;
inline constexpr uint8_t kRegisterMagic[4] = {'L', 'M', 'R', 'G'};

inline void BuildRegister(uint32_t streamId, uint8_t out[kRegisterSize])
{
    for (int i = 0; i < 4; ++i)
        out[i] = kRegisterMagic[i];
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(streamId >> (8 * i));
}

// The stream id of a registration; nothing for any other datagram.
inline std::optional<uint32_t> ParseRegister(const uint8_t* data, std::size_t length)
{
    if (length != kRegisterSize)
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        if (data[i] != kRegisterMagic[i])
            return std::nullopt;
    }
    uint32_t id = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    if (id == 0)
        return std::nullopt;
    return id;
}

// The stream id at the start of a sender's datagram; nothing when it is too
// short to carry a sample or the id is 0.
inline std::optional<uint32_t> StreamIdOf(const uint8_t* data, std::size_t length)
{
    if (length < 6)
        return std::nullopt;
    uint32_t id = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    if (id == 0)
        return std::nullopt;
    return id;
}

}  // namespace RelayProtocol
