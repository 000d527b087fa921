/*
 * Packs media samples into datagrams and unpacks them, converts IPv4 addresses between dotted text
 * and host-order numbers, and keeps one sender's destination. Build and Parse share one layout and
 * hold no state; nothing in a datagram tells whether a prefix is present, so the receiver has to
 * know. StreamDestination starts from a configured address, and OfferProbe checks an arriving
 * datagram with the reply probe and peer endpoint tests before it takes over the source port.
 */
#include "MediaDatagram.h"

#include <cstdio>
#include <cstring>

namespace MediaDatagram {

std::size_t Build(uint8_t* out, std::size_t capacity, uint32_t prefix, uint8_t sequenceByte,
                  const uint8_t* payload, std::size_t size)
{
    if (size == 0 || size > kMaxPayload || !payload || !out)
        return 0;
    std::size_t prefixSize = prefix ? kPrefixSize : 0;
    std::size_t length = prefixSize + 1 + size;
    if (length > capacity)
        return 0;
    // Lowest byte first, whatever the machine's byte order: prefix 0x01020304 goes out as 04 03 02
    // 01.
    for (std::size_t i = 0; i < prefixSize; ++i)
        out[i] = uint8_t(prefix >> (8 * i));
    out[prefixSize] = sequenceByte;
    std::memcpy(out + prefixSize + 1, payload, size);
    return length;
}

std::optional<Parsed> Parse(const uint8_t* data, std::size_t length, bool withPrefix)
{
    std::size_t prefixSize = withPrefix ? kPrefixSize : 0;
    // The minimum is one sequence byte and one payload byte, 6 bytes with a prefix. Testing it
    // first keeps the unsigned subtraction from wrapping.
    if (!data || length < prefixSize + 2 || length - prefixSize - 1 > kMaxPayload)
        return std::nullopt;
    Parsed d;
    for (std::size_t i = 0; i < prefixSize; ++i)
        d.prefix |= uint32_t(data[i]) << (8 * i);
    d.sequence = uint8_t(data[prefixSize] >> 1);
    d.sync = (data[prefixSize] & 1) != 0;
    // Points into the caller's buffer, which must outlive the result.
    d.payload = data + prefixSize + 1;
    d.size = length - prefixSize - 1;
    return d;
}

}  // namespace MediaDatagram

namespace Ipv4 {

std::optional<uint32_t> Parse(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);

    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        unsigned value = 0;
        // Stops after a fourth digit, enough to refuse "1234" below while keeping value far from
        // overflow.
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 4)
            value = value * 10 + unsigned(text[digits++] - '0');
        // Leading zeros would read as octal elsewhere: such texts are refused.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[0] == '0'))
            return std::nullopt;
        address = address << 8 | value;
        text.remove_prefix(digits);
    }
    // Text left after the fourth number, as in "1.2.3.4.5", makes the whole address invalid.
    if (!text.empty())
        return std::nullopt;
    return address;
}

void Format(uint32_t address, char* out)
{
    std::snprintf(out, 16, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
}

bool IsPeerEndpoint(uint32_t address, uint16_t port, const std::vector<uint32_t>& subnetBroadcasts)
{
    if (port == 0 || address == kAny || address == kBroadcast || IsMulticast(address))
        return false;
    for (uint32_t broadcast : subnetBroadcasts) {
        if (address == broadcast)
            return false;
    }
    return true;
}

}  // namespace Ipv4

StreamDestination::StreamDestination(std::optional<uint32_t> address, uint16_t port, bool replyWait)
    : port_(port), replyWait_(replyWait)
{
    // A refused address leaves address_ empty, so CanSend() is false although the port is kept.
    if (address && IsAllowed(*address))
        address_ = address;
}

std::optional<uint32_t> StreamDestination::ParseAddress(std::string_view text)
{
    auto address = Ipv4::Parse(text);
    if (!address || !IsAllowed(*address))
        return std::nullopt;
    return address;
}

bool StreamDestination::OfferProbe(const uint8_t* data, std::size_t length, uint32_t sourceAddress,
                                   uint16_t sourcePort, const std::vector<uint32_t>& subnetBroadcasts)
{
    // The source must already be the configured address, so a probe can change the port but not
    // the host.
    if (!replyWait_ || !address_ || !ReplyProbe::Is(data, length) || sourceAddress != *address_ ||
        !Ipv4::IsPeerEndpoint(sourceAddress, sourcePort, subnetBroadcasts))
        return false;
    address_ = sourceAddress;
    port_ = sourcePort;
    // Ends the wait, so later probes fail the first test and the port stays as it is.
    replyWait_ = false;
    return true;
}
