#pragma once
// The ".AV3" recording: an 8-byte file header (three free bytes, the offset
// of the first record, a flags word) followed by the records of a video and
// an audio stream, interleaved, each a 32-bit record header, further header
// bytes up to the file's record-header size, and the payload.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class Av3Stream { Audio, Video };

// What the flags word says of a file.
struct Av3Info {
    unsigned recordHeaderSize = 8;  // bits 0-7
    bool hasAudio = false;          // bit 8
    bool hasVideo = false;          // bit 9
    unsigned height = 0;            // bits 10-19
    unsigned width = 0;             // bits 20-29
    bool codecMode = false;         // bit 30
    bool vorbisAudio = false;       // bit 31

    static Av3Info FromFlags(uint32_t flags);
    // Nothing when a value does not fit its field.
    std::optional<uint32_t> ToFlags() const;
};

struct Av3FileHeader {
    static constexpr std::size_t kSize = 8;
    // Smallest record header: the 32-bit record header word.
    static constexpr unsigned kMinRecordHeaderSize = 4;

    uint8_t tag[3] = {'A', 'V', '3'};  // not read by the system
    uint8_t firstRecordOffset = kSize;
    uint32_t flags = 0;

    Av3Info Info() const { return Av3Info::FromFlags(flags); }

    // Nothing when fewer than kSize bytes are given.
    static std::optional<Av3FileHeader> Parse(const uint8_t* data, std::size_t length);
    void Write(uint8_t* out) const;
};

struct Av3RecordHeader {
    static constexpr unsigned kMaxDeltaMs = 16383;

    uint16_t payloadLength = 0;  // bits 0-15
    uint16_t deltaMs = 0;        // bits 16-29: since the previous record of the stream
    bool sync = false;           // bit 30
    Av3Stream stream = Av3Stream::Audio;  // bit 31: 1 video

    static Av3RecordHeader Unpack(uint32_t word);
    uint32_t Pack() const;
};

// Random access to the bytes of a file being read.
class Av3Input {
public:
    virtual ~Av3Input() = default;
    virtual uint64_t Size() = 0;
    // Reads exactly `size` bytes at `offset`; false when that fails.
    virtual bool ReadAt(uint64_t offset, void* dest, std::size_t size) = 0;
};

// Writing of a file being recorded.
class Av3Output {
public:
    virtual ~Av3Output() = default;
    // Writes `size` bytes at `offset`; false when that fails.
    virtual bool WriteAt(uint64_t offset, const void* data, std::size_t size) = 0;
};

// A file held in memory.
class Av3MemoryFile : public Av3Input, public Av3Output {
public:
    Av3MemoryFile() = default;
    explicit Av3MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    uint64_t Size() override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* dest, std::size_t size) override;
    bool WriteAt(uint64_t offset, const void* data, std::size_t size) override;

private:
    std::vector<uint8_t> bytes_;
};

// Reads the records of one stream, skipping the other stream's. Every read
// lies inside the file and every step moves forward, whatever the headers
// say.
class Av3Reader {
public:
    struct Record {
        Av3RecordHeader header;
        uint64_t payloadOffset = 0;
    };

    // Reads the file header. False when the file is shorter than it, or its
    // record headers would be shorter than the record header word.
    bool Open(Av3Input& input, Av3Stream stream);
    const Av3FileHeader& Header() const { return header_; }

    // The next record of the stream; nothing at the end of the file or when
    // a record header is cut short, which ends the stream.
    std::optional<Record> Next();

    // Reads the record's payload (payloadLength bytes); false when the file
    // ends inside it.
    bool ReadPayload(const Record& record, uint8_t* dest);

private:
    Av3Input* input_ = nullptr;
    Av3Stream stream_ = Av3Stream::Audio;
    Av3FileHeader header_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

// Real-time pacing of one stream being played: each record is due its delta
// after the previous one, counted from the moment the stream started; video
// is held back 200 ms behind audio. Tick counts may wrap.
class Av3Pacer {
public:
    static constexpr uint32_t kVideoDelayMs = 200;

    void Start(uint32_t nowMs) { clock_ = nowMs; }
    // Milliseconds to wait before the record with this delta is due (0 when
    // it is already late); moves the stream clock on by the delta.
    uint32_t Delay(uint32_t deltaMs, uint32_t nowMs, Av3Stream stream);

private:
    uint32_t clock_ = 0;
};

// Writes an ".AV3" file: a provisional header, the records as they come, and
// the completed header at the end.
class Av3Writer {
public:
    static constexpr unsigned kRecordHeaderSize = 8;

    explicit Av3Writer(Av3Output& output) : output_(output) {}

    // Writes the provisional header; both stream clocks start at `startMs`.
    bool Begin(uint32_t startMs);
    // Appends one record of the stream stamped `timeMs`. False when the
    // payload is longer than a record holds or the write fails.
    bool Write(Av3Stream stream, uint32_t timeMs, bool sync, const uint8_t* payload, std::size_t size);
    // Whether records of the stream were written.
    bool HasRecords(Av3Stream stream) const { return written_[Index(stream)]; }
    // Writes the completed header; its record-header size is the writer's.
    // False when a value does not fit the flags word or the write fails.
    bool Finish(Av3Info info);

private:
    static int Index(Av3Stream stream) { return stream == Av3Stream::Video ? 1 : 0; }

    Av3Output& output_;
    uint64_t position_ = 0;
    uint32_t clock_[2] = {};
    bool written_[2] = {};
};
