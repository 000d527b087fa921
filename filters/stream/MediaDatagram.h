#pragma once
// UDP media datagrams of the network render filters and their receivers: an
// optional 4-byte relay stream prefix, a sequence byte (7-bit sequence number
// and sync bit), then one media sample. Also the one-byte reply probe with
// which a receiver turns a waiting sender towards itself, and the rules for
// the destination a sender may use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace MediaDatagram {

inline constexpr std::size_t kMaxPayload = 32000;
inline constexpr std::size_t kPrefixSize = 4;
inline constexpr std::size_t kMaxSize = kPrefixSize + 1 + kMaxPayload;

// (sequence << 1) | sync, for a sequence number of 0..127.
inline constexpr uint8_t SequenceByte(uint8_t sequence, bool sync)
{
    return uint8_t((sequence & 0x7F) << 1 | (sync ? 1 : 0));
}

// Builds a datagram into `out`; a prefix of 0 is left out. Returns its
// length, or 0 when the payload is empty, longer than kMaxPayload, or the
// datagram does not fit into `capacity` bytes.
std::size_t Build(uint8_t* out, std::size_t capacity, uint32_t prefix, uint8_t sequenceByte,
                  const uint8_t* payload, std::size_t size);

struct Parsed {
    uint32_t prefix = 0;
    uint8_t sequence = 0;
    bool sync = false;
    const uint8_t* payload = nullptr;
    std::size_t size = 0;
};

// Reads a datagram that carries the relay prefix or not, as the receiver
// expects; nothing when it holds no sample of 1..kMaxPayload bytes.
std::optional<Parsed> Parse(const uint8_t* data, std::size_t length, bool withPrefix);

}  // namespace MediaDatagram

// Sequence numbers of one sender: 0 after every opening, 127 followed by 0.
class DatagramSequence {
public:
    uint8_t Next()
    {
        uint8_t sequence = next_;
        next_ = uint8_t((next_ + 1) & 0x7F);
        return sequence;
    }
    void Restart() { next_ = 0; }
    // Returns the number Next() gave last.
    void TakeBack() { next_ = uint8_t((next_ - 1) & 0x7F); }

private:
    uint8_t next_ = 0;
};

namespace ReplyProbe {

inline constexpr uint8_t kByte = 'B';

// Exactly one byte "B".
inline bool Is(const uint8_t* data, std::size_t length) { return length == 1 && data && data[0] == kByte; }

// The port a sender listens on for probes: its destination port + 2; none
// when that is past the last port.
inline std::optional<uint16_t> PortFor(uint16_t destinationPort)
{
    if (destinationPort > 0xFFFF - 2)
        return std::nullopt;
    return uint16_t(destinationPort + 2);
}

}  // namespace ReplyProbe

namespace Ipv4 {

inline constexpr uint32_t kAny = 0;
inline constexpr uint32_t kBroadcast = 0xFFFFFFFF;

// A dotted "a.b.c.d" text of four decimal numbers 0..255 (no leading zeros,
// blanks around it ignored) in host byte order; nothing for any other text.
std::optional<uint32_t> Parse(std::string_view text);

// The dotted text of an address; `out` holds at least 16 bytes.
void Format(uint32_t address, char* out);

inline constexpr bool IsMulticast(uint32_t address) { return (address >> 28) == 0xE; }

// One peer's end of a datagram exchange, as the source of a reply probe or
// the target of one: neither 0.0.0.0, nor multicast (224/4), nor the
// broadcast address or one of the local subnets' broadcast addresses, and a
// port other than 0.
bool IsPeerEndpoint(uint32_t address, uint16_t port, const std::vector<uint32_t>& subnetBroadcasts);

}  // namespace Ipv4

// Where one sender's datagrams go: a configured IPv4 address and port, whose
// port the first reply probe from that address may replace while the sender
// waits for one. Neither 0.0.0.0 nor the broadcast address is a destination;
// without an address the sender sends nothing.
class StreamDestination {
public:
    StreamDestination() = default;
    StreamDestination(std::optional<uint32_t> address, uint16_t port, bool replyWait);

    // An address a sender may be configured with: any but 0.0.0.0 and
    // broadcast (loopback included).
    static bool IsAllowed(uint32_t address) { return address != Ipv4::kAny && address != Ipv4::kBroadcast; }
    // The configured address from a text: nothing when it does not parse or
    // names an address that is not allowed.
    static std::optional<uint32_t> ParseAddress(std::string_view text);

    bool CanSend() const { return address_.has_value(); }
    std::optional<uint32_t> Address() const { return address_; }
    uint16_t Port() const { return port_; }
    bool WaitsForReply() const { return replyWait_; }

    // A datagram that arrived on the probe port. While the sender waits, a
    // reply probe from the destination's address and a peer's port (see
    // Ipv4::IsPeerEndpoint) makes its source the destination and ends the
    // wait; returns true then. Anything else changes nothing.
    bool OfferProbe(const uint8_t* data, std::size_t length, uint32_t sourceAddress, uint16_t sourcePort,
                    const std::vector<uint32_t>& subnetBroadcasts = {});

private:
    std::optional<uint32_t> address_;
    uint16_t port_ = 0;
    bool replyWait_ = false;
};
