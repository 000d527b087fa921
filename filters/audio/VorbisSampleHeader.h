#pragma once
// Framing of one Vorbis packet in one media sample: a flags byte, the packet
// number in 2, 4 or 8 bytes, the granule position in 0, 2, 4 or 8 bytes, the
// byte 8, then the packet.

#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace VorbisSampleHeader {

// Flags byte: bit 0 b_o_s, bit 1 e_o_s, bits 2-3 and 4-5 the width codes of
// the packet-number and granule fields (0 absent, 1: 2, 2: 4, 3: 8 bytes).
inline constexpr uint8_t kBeginOfStream = 0x01;
inline constexpr uint8_t kEndOfStream = 0x02;
inline constexpr uint8_t kSeparator = 8;
// Largest header plus the separator byte.
inline constexpr std::size_t kMaxOverhead = 18;

// Length of the header for a packet (flags byte and both fields, without the
// separator byte).
std::size_t HeaderLength(const ogg_packet& packet);

// Size of the framed sample: header, separator byte and packet.
std::size_t FramedSize(const ogg_packet& packet);

// Frames the packet into `sample`; returns the sample's data length, or 0
// when the packet does not fit into `capacity` bytes.
std::size_t Write(uint8_t* sample, std::size_t capacity, const ogg_packet& packet);

// Reads a framed sample. The packet points into the sample (libvorbis only
// reads it); an absent granule field reads as 0. Nothing when the sample is
// shorter than its header and separator byte.
std::optional<ogg_packet> Parse(const uint8_t* sample, std::size_t length);

}  // namespace VorbisSampleHeader
