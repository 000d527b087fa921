/*
 * Packs, unpacks and walks the AV3 recording format. On the reading side Av3Reader takes the file
 * header from an Av3Input, steps from record to record by the lengths they state and returns those
 * of one stream, and Av3Pacer turns their deltas into waiting times. On the writing side Av3Writer
 * needs Begin, then the records, then Finish, which replaces the provisional header. Fields are
 * range-checked or limited before they are packed, as an oversized value would run into its
 * neighbour's bits.
 */
#include "Av3File.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the value byte by byte, low byte first, so neither the host's byte order nor the
// pointer's alignment matters.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Serves both as the largest width or height and as the mask of their 10-bit fields.
constexpr uint32_t kPictureLimit = 1023;

}  // namespace

Av3Info Av3Info::FromFlags(uint32_t flags)
{
    // Example: 0x1403C308 is a record header of 8 bytes, audio and video present, height 240 and
    // width 320.
    Av3Info info;
    info.recordHeaderSize = flags & 0xFF;
    info.hasAudio = (flags >> 8) & 1;
    info.hasVideo = (flags >> 9) & 1;
    info.height = (flags >> 10) & kPictureLimit;
    info.width = (flags >> 20) & kPictureLimit;
    info.codecMode = (flags >> 30) & 1;
    info.vorbisAudio = (flags >> 31) & 1;
    return info;
}

std::optional<uint32_t> Av3Info::ToFlags() const
{
    // A width of 1024 would set bit 30, which is codecMode.
    if (recordHeaderSize > 0xFF || width > kPictureLimit || height > kPictureLimit)
        return std::nullopt;
    return uint32_t(recordHeaderSize) | uint32_t(hasAudio) << 8 | uint32_t(hasVideo) << 9 | height << 10 |
           width << 20 | uint32_t(codecMode) << 30 | uint32_t(vorbisAudio) << 31;
}

std::optional<Av3FileHeader> Av3FileHeader::Parse(const uint8_t* data, std::size_t length)
{
    if (!data || length < kSize)
        return std::nullopt;
    Av3FileHeader header;
    std::memcpy(header.tag, data, 3);
    header.firstRecordOffset = data[3];
    header.flags = Get32(data + 4);
    return header;
}

void Av3FileHeader::Write(uint8_t* out) const
{
    std::memcpy(out, tag, 3);
    out[3] = firstRecordOffset;
    Put32(out + 4, flags);
}

Av3RecordHeader Av3RecordHeader::Unpack(uint32_t word)
{
    Av3RecordHeader header;
    header.payloadLength = uint16_t(word);
    header.deltaMs = uint16_t((word >> 16) & kMaxDeltaMs);
    header.sync = (word >> 30) & 1;
    header.stream = (word >> 31) ? Av3Stream::Video : Av3Stream::Audio;
    return header;
}

uint32_t Av3RecordHeader::Pack() const
{
    // A longer delta is cut to 16383; unlimited, it would spill into the sync bit.
    return uint32_t(payloadLength) | uint32_t(std::min<unsigned>(deltaMs, kMaxDeltaMs)) << 16 |
           uint32_t(sync) << 30 | uint32_t(stream == Av3Stream::Video) << 31;
}

bool Av3MemoryFile::ReadAt(uint64_t offset, void* dest, std::size_t size)
{
    // Compares by subtraction, since offset + size could wrap round and pass the test.
    if (offset > bytes_.size() || size > bytes_.size() - offset)
        return false;
    if (size)
        std::memcpy(dest, bytes_.data() + offset, size);
    return true;
}

bool Av3MemoryFile::WriteAt(uint64_t offset, const void* data, std::size_t size)
{
    if (offset > bytes_.max_size() - size)
        return false;
    // Writing beyond the end fills the gap with zeros; writing inside the file leaves its length
    // as it is.
    if (offset + size > bytes_.size())
        bytes_.resize(std::size_t(offset + size));
    if (size)
        std::memcpy(bytes_.data() + offset, data, size);
    return true;
}

bool Av3Reader::Open(Av3Input& input, Av3Stream stream)
{
    // Cleared first, so after a failed Open the reader returns no records instead of going on with
    // the previous input.
    input_ = nullptr;
    uint8_t bytes[Av3FileHeader::kSize];
    uint64_t size = input.Size();
    if (size < sizeof bytes || !input.ReadAt(0, bytes, sizeof bytes))
        return false;
    auto header = Av3FileHeader::Parse(bytes, sizeof bytes);
    // Record headers shorter than their own word would walk backwards.
    if (header->Info().recordHeaderSize < Av3FileHeader::kMinRecordHeaderSize)
        return false;
    input_ = &input;
    stream_ = stream;
    header_ = *header;
    size_ = size;
    position_ = header->firstRecordOffset;
    return true;
}

std::optional<Av3Reader::Record> Av3Reader::Next()
{
    if (!input_)
        return std::nullopt;
    const unsigned headerSize = header_.Info().recordHeaderSize;
    // Each pass moves on by at least one record header, and never past the end.
    while (position_ <= size_ && size_ - position_ >= headerSize) {
        uint8_t word[4];
        if (!input_->ReadAt(position_, word, sizeof word))
            break;
        Record record;
        record.header = Av3RecordHeader::Unpack(Get32(word));
        // The header size comes from the file and may exceed the 4-byte word; the extra bytes are
        // skipped. With a record at 8, a header of 8 and a payload of 100, the payload starts at
        // 16 and the next record at 116.
        record.payloadOffset = position_ + headerSize;
        // A payload cut short puts the position beyond the end. The loop therefore tests position_
        // <= size_ before it subtracts, and ReadPayload refuses such a record.
        position_ = record.payloadOffset + record.header.payloadLength;
        if (record.header.stream == stream_)
            return record;
    }
    position_ = size_;
    return std::nullopt;
}

bool Av3Reader::ReadPayload(const Record& record, uint8_t* dest)
{
    std::size_t length = record.header.payloadLength;
    if (!input_ || record.payloadOffset > size_ || length > size_ - record.payloadOffset)
        return false;
    return input_->ReadAt(record.payloadOffset, dest, length);
}

uint32_t Av3Pacer::Delay(uint32_t deltaMs, uint32_t nowMs, Av3Stream stream)
{
    uint32_t now = nowMs - (stream == Av3Stream::Video ? kVideoDelayMs : 0);
    // The clock moves by the deltas and not to the current time, so a late record shortens the
    // following waits instead of delaying the rest. Started at 1000, a delta of 40 asked for at
    // 1010 waits 30 ms for audio and 230 ms for video. The signed difference stays right when the
    // tick count wraps.
    uint32_t target = clock_ + deltaMs;
    clock_ = target;
    auto wait = int32_t(target - now);
    return wait > 0 ? uint32_t(wait) : 0;
}

bool Av3Writer::Begin(uint32_t startMs)
{
    clock_[0] = clock_[1] = startMs;
    written_[0] = written_[1] = false;
    Av3FileHeader header;
    // The record-header size is already valid here, so a recording that never reaches Finish can
    // still be walked by Av3Reader.
    header.flags = kRecordHeaderSize;
    uint8_t bytes[Av3FileHeader::kSize];
    header.Write(bytes);
    position_ = header.firstRecordOffset;
    return output_.WriteAt(0, bytes, sizeof bytes);
}

bool Av3Writer::Write(Av3Stream stream, uint32_t timeMs, bool sync, const uint8_t* payload, std::size_t size)
{
    if (size > 0xFFFF || (size && !payload))
        return false;
    int index = Index(stream);
    // A stamp before the previous one counts as no time; a gap longer than a
    // record can state is caught up over the following records.
    auto elapsed = int32_t(timeMs - clock_[index]);
    // After a gap of 20000 ms the record states 16383 and the clock moves by just that, which
    // leaves 3617 ms for the next one.
    uint32_t delta = std::min<uint32_t>(elapsed > 0 ? uint32_t(elapsed) : 0, Av3RecordHeader::kMaxDeltaMs);

    Av3RecordHeader header;
    header.payloadLength = uint16_t(size);
    header.deltaMs = uint16_t(delta);
    header.sync = sync;
    header.stream = stream;
    uint8_t bytes[kRecordHeaderSize] = {};
    Put32(bytes, header.Pack());
    if (!output_.WriteAt(position_, bytes, sizeof bytes) ||
        (size && !output_.WriteAt(position_ + sizeof bytes, payload, size)))
        return false;
    // Position and clock move after both writes have succeeded, so the next record overwrites a
    // failed one.
    position_ += sizeof bytes + size;
    clock_[index] += delta;
    written_[index] = true;
    return true;
}

bool Av3Writer::Finish(Av3Info info)
{
    info.recordHeaderSize = kRecordHeaderSize;
    auto flags = info.ToFlags();
    if (!flags)
        return false;
    Av3FileHeader header;
    header.flags = *flags;
    uint8_t bytes[Av3FileHeader::kSize];
    header.Write(bytes);
    return output_.WriteAt(0, bytes, sizeof bytes);
}
