/*
 * Packs a packet with its number and granule position into one sample and unpacks it again. Each
 * field takes the narrowest of 2, 4 or 8 bytes that holds it, and the flags byte records the
 * choice, so Parse finds the packet from that byte and the sample length. A negative granule
 * position is left out. The sizing functions and Write must pick widths by the same rule, or the
 * capacity check would not match what is written.
 */
#include "VorbisSampleHeader.h"

#include <climits>
#include <cstring>

namespace VorbisSampleHeader {

namespace {

constexpr std::size_t kWidths[4] = {0, 2, 4, 8};

// Width code of a value seen as an unsigned 64-bit number.
unsigned WidthCode(uint64_t value)
{
    // 0xFFFF gives code 1, 0x10000 code 2 and 0x100000000 code 3. Zero still gets code 1, and a
    // negative packet number, seen as unsigned, takes 8 bytes.
    if (value >> 32)
        return 3;
    return value > 0xFFFF ? 2 : 1;
}

void PutField(uint8_t* p, uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

uint64_t GetField(const uint8_t* p, std::size_t width)
{
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= uint64_t(p[i]) << (8 * i);
    return value;
}

}  // namespace

std::size_t HeaderLength(const ogg_packet& packet)
{
    std::size_t length = 1 + kWidths[WidthCode(uint64_t(packet.packetno))];
    if (packet.granulepos >= 0)
        length += kWidths[WidthCode(uint64_t(packet.granulepos))];
    return length;
}

std::size_t FramedSize(const ogg_packet& packet)
{
    // Packet number 5, granule position 70000 and 100 bytes of data give a header of 1 + 2 + 4 = 7
    // and a sample of 108.
    return HeaderLength(packet) + 1 + std::size_t(packet.bytes > 0 ? packet.bytes : 0);
}

std::size_t Write(uint8_t* sample, std::size_t capacity, const ogg_packet& packet)
{
    // FramedSize counts a negative length as 0, so it has to be refused before the size is taken.
    if (packet.bytes < 0 || (packet.bytes > 0 && !packet.packet))
        return 0;
    std::size_t size = FramedSize(packet);
    if (!sample || size > capacity)
        return 0;

    uint8_t flags = 0;
    if (packet.b_o_s)
        flags |= kBeginOfStream;
    if (packet.e_o_s)
        flags |= kEndOfStream;
    unsigned numberCode = WidthCode(uint64_t(packet.packetno));
    flags |= uint8_t(numberCode << 2);
    std::size_t at = 1;
    PutField(sample + at, uint64_t(packet.packetno), kWidths[numberCode]);
    at += kWidths[numberCode];
    if (packet.granulepos >= 0) {
        unsigned granuleCode = WidthCode(uint64_t(packet.granulepos));
        flags |= uint8_t(granuleCode << 4);
        PutField(sample + at, uint64_t(packet.granulepos), kWidths[granuleCode]);
        at += kWidths[granuleCode];
    }
    // The flags go in last, once both width codes are known. Number code 1 and granule code 2 give
    // 0x24.
    sample[0] = flags;
    sample[at++] = kSeparator;
    if (packet.bytes)
        std::memcpy(sample + at, packet.packet, std::size_t(packet.bytes));
    return size;
}

std::optional<ogg_packet> Parse(const uint8_t* sample, std::size_t length)
{
    if (!sample || length == 0)
        return std::nullopt;
    uint8_t flags = sample[0];
    std::size_t numberWidth = kWidths[(flags >> 2) & 3];
    std::size_t granuleWidth = kWidths[(flags >> 4) & 3];
    std::size_t headerLength = 1 + numberWidth + granuleWidth;
    // This also keeps the subtraction below from wrapping. A length of exactly headerLength + 1
    // passes and gives an empty packet.
    if (length < headerLength + 1)
        return std::nullopt;
    // ogg_packet counts bytes in a long, which may be 32 bits wide.
    std::size_t packetLength = length - headerLength - 1;
    if (packetLength > std::size_t(LONG_MAX))
        return std::nullopt;

    ogg_packet packet{};
    packet.b_o_s = (flags & kBeginOfStream) ? 1 : 0;
    packet.e_o_s = (flags & kEndOfStream) ? 1 : 0;
    packet.packetno = ogg_int64_t(GetField(sample + 1, numberWidth));
    packet.granulepos = ogg_int64_t(GetField(sample + 1 + numberWidth, granuleWidth));
    packet.packet = const_cast<unsigned char*>(sample + headerLength + 1);
    packet.bytes = long(packetLength);
    return packet;
}

}  // namespace VorbisSampleHeader
