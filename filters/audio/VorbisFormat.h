#pragma once
// Format blocks of the audio media types the Vorbis filters offer and accept,
// as their little-endian bytes: the Vorbis type's block carrying the three
// header packets, and the two PCM blocks. The media-type fields around them
// belong to the filters.

#include <vorbis/codec.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A class identifier in its memory layout (Data1..Data4).
struct FormatGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    friend bool operator==(const FormatGuid&, const FormatGuid&) = default;
};

// Subtype of the Vorbis audio media type, and the sub-format of its block.
inline constexpr FormatGuid kVorbisSubtype = {
    0x9E62DE4B, 0xF1D5, 0x46E6, {0x9C, 0x4A, 0x33, 0x96, 0x71, 0x84, 0xAF, 0xD3}};
// KSDATAFORMAT_SUBTYPE_PCM.
inline constexpr FormatGuid kPcmSubFormat = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// The fields of a WAVEFORMATEX (with the WAVEFORMATEXTENSIBLE part when the
// block holds one).
struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // Present from 40 bytes on.
    bool extensible = false;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    FormatGuid subFormat = {};
};

// Reads the wave format at the start of a block of `length` bytes: nothing
// when it is shorter than the 16 bytes that every wave format has.
std::optional<WaveFormat> ReadWaveFormat(const uint8_t* block, std::size_t length);

// The PCM type rule's test of a format block: tag 1 in at least 16 bytes, or
// tag 0xFFFE in at least 40 bytes with the PCM sub-format.
std::optional<WaveFormat> ReadPcmFormat(const uint8_t* block, std::size_t length);

// The short PCM block: an 18-byte WAVEFORMATEX. The media type's sample size
// is its block align.
std::vector<uint8_t> BuildPcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// The extensible PCM block: a 40-byte WAVEFORMATEXTENSIBLE.
std::vector<uint8_t> BuildPcmFormatExtensible(uint16_t channels, uint32_t rate, uint16_t bits,
                                              uint32_t channelMask);

// The Vorbis type's format block: a WAVEFORMATEXTENSIBLE, the lengths of the
// identification, comment and setup header packets, the packets, and a pad
// byte that keeps the size even.
class VorbisFormatBlock {
public:
    static constexpr std::size_t kFixedSize = 52;

    // Total size of a block holding packets of these lengths; nothing when
    // the block could not be described (its extra size is 16 bits).
    static std::optional<std::size_t> SizeFor(uint64_t identification, uint64_t comment,
                                              uint64_t setup);

    // Builds a block from the stream's channels, rate and nominal bit rate
    // and its three header packets; throws std::length_error when the packets
    // are too long for one block.
    static VorbisFormatBlock Build(uint16_t channels, uint32_t rate, long nominalBitrate,
                                   uint16_t blockAlign, const ogg_packet& identification,
                                   const ogg_packet& comment, const ogg_packet& setup);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    const uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

// A format block that passed the validity rule: tag 0xFFFE, the Vorbis
// sub-format, and a stated length that holds all three packets. It points
// into the caller's bytes.
class VorbisFormatView {
public:
    // Nothing when the block fails the rule (and must not be read).
    static std::optional<VorbisFormatView> Read(const uint8_t* block, std::size_t length);

    const WaveFormat& Format() const { return format_; }
    uint16_t Channels() const { return format_.channels; }
    uint32_t Rate() const { return format_.samplesPerSec; }

    // The three header packets in decoding order: identification, comment,
    // setup. The packets point into the block, which libvorbis only reads.
    std::array<ogg_packet, 3> HeaderPackets() const;

private:
    WaveFormat format_;
    const uint8_t* packets_[3] = {};
    uint32_t lengths_[3] = {};
};
