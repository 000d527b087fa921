/*
 * Reads and writes wave-format blocks as little-endian bytes, for PCM and for the Vorbis type.
 * Numbers are put together byte by byte, so neither the alignment of the block nor the byte order
 * of the machine matters. Builders and readers share one layout: the basic fields in the first 18
 * bytes, the extensible part up to 40, three packet lengths at 40 to 51, and the packets from 52
 * on. Build works out the size before it writes. Read walks the same layout back and keeps
 * pointers into the caller's bytes, so those must outlive the view and the header packets taken
 * from it.
 */
#include "VorbisFormat.h"

#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t Get32(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, uint16_t(v));
    Put16(p + 2, uint16_t(v >> 16));
}

// The first three fields are little-endian numbers, while the last eight bytes are copied in their
// stored order.
FormatGuid GetGuid(const uint8_t* p)
{
    FormatGuid g;
    g.data1 = Get32(p);
    g.data2 = Get16(p + 4);
    g.data3 = Get16(p + 6);
    std::memcpy(g.data4, p + 8, 8);
    return g;
}

void PutGuid(uint8_t* p, const FormatGuid& g)
{
    Put32(p, g.data1);
    Put16(p + 4, g.data2);
    Put16(p + 6, g.data3);
    std::memcpy(p + 8, g.data4, 8);
}

// Writes the 18 bytes of a WAVEFORMATEX.
void PutWaveFormat(uint8_t* p, uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytesPerSec,
                   uint16_t blockAlign, uint16_t bits, uint16_t extraSize)
{
    Put16(p, tag);
    Put16(p + 2, channels);
    Put32(p + 4, rate);
    Put32(p + 8, avgBytesPerSec);
    Put16(p + 12, blockAlign);
    Put16(p + 14, bits);
    Put16(p + 16, extraSize);
}

// Writes the extensible part (valid bits, channel mask, sub-format) at 18.
void PutExtensible(uint8_t* p, uint16_t validBits, uint32_t channelMask, const FormatGuid& subFormat)
{
    Put16(p + 18, validBits);
    Put32(p + 20, channelMask);
    PutGuid(p + 24, subFormat);
}

constexpr std::size_t kWaveFormatExSize = 18;
constexpr std::size_t kExtensibleSize = 40;

}  // namespace

std::optional<WaveFormat> ReadWaveFormat(const uint8_t* block, std::size_t length)
{
    // Sixteen bytes reach to the end of bitsPerSample. The extra-size field at 16 is not read, so
    // a block without it is accepted.
    if (!block || length < 16)
        return std::nullopt;
    WaveFormat f;
    f.tag = Get16(block);
    f.channels = Get16(block + 2);
    f.samplesPerSec = Get32(block + 4);
    f.avgBytesPerSec = Get32(block + 8);
    f.blockAlign = Get16(block + 12);
    f.bitsPerSample = Get16(block + 14);
    // The length alone decides this, not the tag. A long block with tag 1 gets these fields filled
    // too, so a caller has to test the tag before using them.
    if (length >= kExtensibleSize) {
        f.extensible = true;
        f.validBitsPerSample = Get16(block + 18);
        f.channelMask = Get32(block + 20);
        f.subFormat = GetGuid(block + 24);
    }
    return f;
}

std::optional<WaveFormat> ReadPcmFormat(const uint8_t* block, std::size_t length)
{
    auto f = ReadWaveFormat(block, length);
    if (!f)
        return std::nullopt;
    if (f->tag == kWaveFormatPcm)
        return f;
    // With tag 0xFFFE and fewer than 40 bytes the sub-format was never read, so the block is
    // refused.
    if (f->tag == kWaveFormatExtensible && f->extensible && f->subFormat == kPcmSubFormat)
        return f;
    return std::nullopt;
}

std::vector<uint8_t> BuildPcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> block(kWaveFormatExSize);
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes per frame, and at 44100 Hz 176400 bytes
    // per second.
    auto blockAlign = uint16_t(channels * bits / 8);
    PutWaveFormat(block.data(), kWaveFormatPcm, channels, rate, rate * blockAlign, blockAlign, bits, 0);
    return block;
}

std::vector<uint8_t> BuildPcmFormatExtensible(uint16_t channels, uint32_t rate, uint16_t bits,
                                              uint32_t channelMask)
{
    std::vector<uint8_t> block(kExtensibleSize);
    auto blockAlign = uint16_t(channels * bits / 8);
    // The extra size counts the bytes after the first 18, here 40 - 18 = 22.
    PutWaveFormat(block.data(), kWaveFormatExtensible, channels, rate, rate * blockAlign, blockAlign, bits,
                  uint16_t(kExtensibleSize - kWaveFormatExSize));
    PutExtensible(block.data(), bits, channelMask, kPcmSubFormat);
    return block;
}

std::optional<std::size_t> VorbisFormatBlock::SizeFor(uint64_t identification, uint64_t comment,
                                                      uint64_t setup)
{
    // Each length is at most 32 bits, so the sum cannot wrap in 64 bits.
    if (identification > UINT32_MAX || comment > UINT32_MAX || setup > UINT32_MAX)
        return std::nullopt;
    uint64_t total = kFixedSize + identification + comment + setup;
    // An odd total grows by one: packets of 30, 45 and 4000 bytes give 52 + 4075 = 4127, so 4128.
    total += total & 1;
    // The total is at least 52, so the subtraction cannot wrap. The largest even total that passes
    // is 65552.
    if (total - kWaveFormatExSize > UINT16_MAX)
        return std::nullopt;
    return std::size_t(total);
}

VorbisFormatBlock VorbisFormatBlock::Build(uint16_t channels, uint32_t rate, long nominalBitrate,
                                           uint16_t blockAlign, const ogg_packet& identification,
                                           const ogg_packet& comment, const ogg_packet& setup)
{
    const ogg_packet* packets[3] = {&identification, &comment, &setup};
    // A negative length would become a huge number in the casts below, and a length without data
    // would make the copy read from null. An empty packet may have a null pointer.
    for (const auto* packet : packets)
        if (packet->bytes < 0 || (packet->bytes > 0 && !packet->packet))
            throw std::length_error("Vorbis header packet without data");
    auto size = SizeFor(uint64_t(identification.bytes), uint64_t(comment.bytes), uint64_t(setup.bytes));
    if (!size)
        throw std::length_error("Vorbis header packets too long for a format block");

    VorbisFormatBlock result;
    auto& b = result.bytes_;
    // The zero fill also supplies the pad byte, which the loop below never writes.
    b.assign(*size, 0);
    PutWaveFormat(b.data(), kWaveFormatExtensible, channels, rate, uint32_t(nominalBitrate / 8), blockAlign,
                  0, uint16_t(*size - kWaveFormatExSize));
    // One mask bit is set per channel: 2 channels give 3, 6 give 0x3F. From 32 channels on the
    // shift would be undefined, so the mask is all ones.
    PutExtensible(b.data(), 0, channels >= 32 ? UINT32_MAX : (1u << channels) - 1, kVorbisSubtype);
    std::size_t at = kFixedSize;
    for (int i = 0; i < 3; ++i) {
        auto length = std::size_t(packets[i]->bytes);
        Put32(b.data() + 40 + 4 * i, uint32_t(length));
        if (length)
            std::memcpy(b.data() + at, packets[i]->packet, length);
        at += length;
    }
    return result;
}

std::optional<VorbisFormatView> VorbisFormatView::Read(const uint8_t* block, std::size_t length)
{
    if (!block || length < VorbisFormatBlock::kFixedSize)
        return std::nullopt;
    // The length check above guarantees a value here, and also that the extensible part was read.
    auto format = ReadWaveFormat(block, length);
    if (format->tag != kWaveFormatExtensible || format->subFormat != kVorbisSubtype)
        return std::nullopt;

    VorbisFormatView view;
    view.format_ = *format;
    uint64_t end = VorbisFormatBlock::kFixedSize;
    for (int i = 0; i < 3; ++i) {
        uint32_t packetLength = Get32(block + 40 + 4 * i);
        // ogg_packet counts bytes in a long, which may be 32 bits wide.
        if (packetLength > uint32_t(LONG_MAX))
            return std::nullopt;
        view.packets_[i] = block + end;
        view.lengths_[i] = packetLength;
        end += packetLength;
    }
    // The sum of three 32-bit lengths cannot wrap in 64 bits, so one test after the loop covers
    // all three packets. Bytes left over, such as the pad byte, are allowed.
    if (end > length)
        return std::nullopt;
    return view;
}

std::array<ogg_packet, 3> VorbisFormatView::HeaderPackets() const
{
    std::array<ogg_packet, 3> packets{};
    for (int i = 0; i < 3; ++i) {
        auto& p = packets[i];
        p.packet = const_cast<unsigned char*>(packets_[i]);
        p.bytes = long(lengths_[i]);
        // libvorbis accepts an identification header only from a packet marked as the beginning of
        // the stream.
        p.b_o_s = i == 0 ? 1 : 0;
        p.e_o_s = 0;
        p.granulepos = -1;
        p.packetno = i;
    }
    return packets;
}
