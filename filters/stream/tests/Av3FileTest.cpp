/*
 * Tests the ".AV3" format code from single header words up to whole files in memory, and the
 * pacing of playback. FileBuilder lays out files by hand, so the reader is tested without relying
 * on the writer and can be given damaged input; ReadStream then collects the payloads of one
 * stream. Each stream is read by a reader of its own over the same file. The last test closes the
 * circle by reading back what Av3Writer wrote.
 */
#include "Av3File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Av3Info, FlagWordFields)
{
    // From the low end: 8 bits of record header size (8), one bit each for audio (1) and video
    // (0), 10 bits of height (0x078 = 120), 10 bits of width (0x0A0 = 160), then one bit each for
    // codecMode (0) and vorbisAudio (1).
    auto info = Av3Info::FromFlags(0x8A01E108);
    EXPECT_EQ(info.recordHeaderSize, 8u);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_EQ(info.height, 120u);
    EXPECT_EQ(info.width, 160u);
    EXPECT_FALSE(info.codecMode);
    EXPECT_TRUE(info.vorbisAudio);
    EXPECT_EQ(info.ToFlags(), 0x8A01E108u);

    // Every field at its maximum fills the word, 8 + 1 + 1 + 10 + 10 + 1 + 1 = 32 bits, so no bit
    // is left unassigned.
    Av3Info all{.recordHeaderSize = 255, .hasAudio = true, .hasVideo = true, .height = 1023, .width = 1023,
                .codecMode = true, .vorbisAudio = true};
    EXPECT_EQ(all.ToFlags(), 0xFFFFFFFFu);
    Av3Info wide = info;
    // 1024 needs an eleventh bit. ToFlags must give no value rather than let it spill into
    // codecMode.
    wide.width = 1024;
    EXPECT_FALSE(wide.ToFlags());
}

TEST(Av3FileHeader, Bytes)
{
    // The first three bytes are arbitrary: Parse accepts them and Write must give them back. Then
    // come the offset byte and the flags word, low byte first.
    const uint8_t bytes[] = {'x', 'y', 'z', 12, 0x08, 0xE1, 0x01, 0x8A};
    auto header = Av3FileHeader::Parse(bytes, sizeof bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->firstRecordOffset, 12);
    EXPECT_EQ(header->flags, 0x8A01E108u);
    uint8_t out[8];
    header->Write(out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_FALSE(Av3FileHeader::Parse(bytes, 7));
}

TEST(Av3RecordHeader, Words)
{
    struct Case {
        uint32_t word;
        uint16_t length, delta;
        bool sync;
        Av3Stream stream;
    };
    // Bits 0-15 hold the length, 16-29 the delta, bit 30 the sync flag and bit 31 the stream.
    // 0x00280000 is thus an empty audio record 40 ms after the last, and 16383 is the largest
    // delta 14 bits can state.
    const Case cases[] = {
        {0x00280000, 0, 40, false, Av3Stream::Audio},
        {0xFFFFFFFF, 65535, 16383, true, Av3Stream::Video},
        {0xC0000100, 256, 0, true, Av3Stream::Video},
        {0x40010002, 2, 1, true, Av3Stream::Audio},
    };
    for (const auto& c : cases) {
        auto h = Av3RecordHeader::Unpack(c.word);
        EXPECT_EQ(h.payloadLength, c.length) << std::hex << c.word;
        EXPECT_EQ(h.deltaMs, c.delta) << std::hex << c.word;
        EXPECT_EQ(h.sync, c.sync) << std::hex << c.word;
        EXPECT_EQ(h.stream, c.stream) << std::hex << c.word;
        EXPECT_EQ(h.Pack(), c.word);
    }
}

// Builds a file byte by byte: header, then records.
struct FileBuilder {
    std::vector<uint8_t> bytes;

    FileBuilder(unsigned recordHeaderSize, uint8_t firstRecordOffset = 8)
    {
        Av3FileHeader header;
        header.firstRecordOffset = firstRecordOffset;
        // Sets the audio, video and vorbisAudio bits; the size goes into the low byte and must
        // stay below 256.
        header.flags = 0x80000300 | recordHeaderSize;
        bytes.resize(8);
        header.Write(bytes.data());
        // Filler between header and first record, so a reader that ignores the offset meets wrong
        // bytes. An offset below 8 would cut the header itself.
        bytes.resize(firstRecordOffset, 0xEE);
    }
    // Neither the length in `word` nor `headerSize` is compared with the payload or the file
    // header, so a test can make a record that contradicts them. `headerSize` must be at least 4,
    // or the resize would cut into the word just written.
    FileBuilder& Record(uint32_t word, unsigned headerSize, const std::string& payload)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
        bytes.resize(bytes.size() + headerSize - 4, 0xEE);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
};

// Payloads of one stream, read to its end; "!" marks a record whose payload
// could not be read.
std::vector<std::string> ReadStream(Av3MemoryFile& file, Av3Stream stream)
{
    Av3Reader reader;
    EXPECT_TRUE(reader.Open(file, stream));
    std::vector<std::string> payloads;
    while (auto record = reader.Next()) {
        // Sized by the record's own header, so an empty record gives "" and still counts as a
        // record.
        std::string payload(record->header.payloadLength, '\0');
        if (!reader.ReadPayload(*record, reinterpret_cast<uint8_t*>(payload.data())))
            payload = "!";
        payloads.push_back(payload);
    }
    return payloads;
}

TEST(Av3Reader, WalksEachStreamPastTheOther)
{
    // 12-byte record headers: the reader skips the 8 further bytes.
    FileBuilder f(12, 16);
    // The empty audio record in the middle must be returned, not taken for the end of the stream.
    f.Record(0x00000002, 12, "a1").Record(0x80000003, 12, "v01").Record(0x00280000, 12, "")
        .Record(0xC0000003, 12, "v02").Record(0x00280002, 12, "a3");
    Av3MemoryFile file(f.bytes);
    EXPECT_EQ(ReadStream(file, Av3Stream::Audio), (std::vector<std::string>{"a1", "", "a3"}));
    EXPECT_EQ(ReadStream(file, Av3Stream::Video), (std::vector<std::string>{"v01", "v02"}));
}

TEST(Av3Reader, DamagedFilesEndOrFailWithoutLeavingTheFile)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> audio;
    };
    // The second word claims 16 payload bytes where 5 follow: the record is still returned, but
    // reading its payload fails, hence the "!" expected below.
    auto truncatedRecord = FileBuilder(8).Record(0x00000002, 8, "a1").Record(0x00000010, 8, "short").bytes;
    auto cutHeader = FileBuilder(8).Record(0x00000002, 8, "a1").bytes;
    // Five bytes of an 8-byte record header.
    cutHeader.insert(cutHeader.end(), {0x01, 0x00, 0x00, 0x00, 0x00});
    // The video record claims 65535 bytes; skipping it takes the audio reader past the end, which
    // must simply end the stream.
    auto skipPastEnd = FileBuilder(8).Record(0x00000002, 8, "a1").Record(0x8000FFFF, 8, "v").bytes;
    auto offsetPastEnd = FileBuilder(8, 200).bytes;
    offsetPastEnd.resize(100);

    const Case cases[] = {
        {"a record longer than the rest of the file", truncatedRecord, {"a1", "!"}},
        {"a record header cut short", cutHeader, {"a1"}},
        {"the other stream's record runs past the end", skipPastEnd, {"a1"}},
        {"first record beyond the end", offsetPastEnd, {}},
        {"no records", FileBuilder(8).bytes, {}},
    };
    for (const auto& c : cases) {
        Av3MemoryFile file(c.bytes);
        EXPECT_EQ(ReadStream(file, Av3Stream::Audio), c.audio) << c.what;
    }
}

TEST(Av3Reader, RefusesFilesThatCannotBeWalked)
{
    // The record word takes 4 bytes, so a smaller record header cannot hold it. Next() must also
    // yield nothing after the failed Open.
    for (unsigned size : {0u, 1u, 3u}) {
        Av3MemoryFile file(FileBuilder(size).Record(0x00000000, 4, "").bytes);
        Av3Reader reader;
        EXPECT_FALSE(reader.Open(file, Av3Stream::Audio)) << "record header size " << size;
        EXPECT_FALSE(reader.Next());
    }
    // Seven bytes, one short of a file header.
    Av3MemoryFile shortFile(std::vector<uint8_t>{'A', 'V', '3', 8, 0x08, 0x01, 0x00});
    Av3Reader reader;
    EXPECT_FALSE(reader.Open(shortFile, Av3Stream::Audio));
}

TEST(Av3Pacer, ReproducesTheRecordSpacing)
{
    Av3Pacer audio, video;
    audio.Start(1000);
    video.Start(1000);
    // The due time is the start plus the sum of the deltas, not the last call plus a delta: 1000,
    // 1040, then 1080, which at 1040 leaves 40 ms.
    EXPECT_EQ(audio.Delay(0, 1000, Av3Stream::Audio), 0u);
    EXPECT_EQ(audio.Delay(40, 1000, Av3Stream::Audio), 40u);
    EXPECT_EQ(audio.Delay(40, 1040, Av3Stream::Audio), 40u);
    // Video written at the same moment as the audio goes 200 ms later.
    EXPECT_EQ(video.Delay(40, 1000, Av3Stream::Video), 240u);
    // A reader that fell behind does not wait and catches up.
    EXPECT_EQ(audio.Delay(40, 1500, Av3Stream::Audio), 0u);
    // The late call before this one moved the due time to 1120 only; 400 more makes 1520, 20 ms
    // after 1500. Being late does not shift the schedule.
    EXPECT_EQ(audio.Delay(400, 1500, Av3Stream::Audio), 20u);

    Av3Pacer wrapping;
    // 16 ms before the tick count wraps: 40 ms later is 0x18, and the next due time is 0x40. At
    // 0x100 that is past, and the difference must count as late, not as a huge unsigned wait.
    wrapping.Start(0xFFFFFFF0);
    EXPECT_EQ(wrapping.Delay(40, 0xFFFFFFF0, Av3Stream::Audio), 40u);
    EXPECT_EQ(wrapping.Delay(40, 0x00000018, Av3Stream::Audio), 40u);  // the tick count wrapped
    EXPECT_EQ(wrapping.Delay(0, 0x00000100, Av3Stream::Audio), 0u);
}

TEST(Av3Writer, WrittenFilePlaysBack)
{
    Av3MemoryFile file;
    Av3Writer writer(file);
    ASSERT_TRUE(writer.Begin(5000));
    ASSERT_TRUE(writer.Write(Av3Stream::Audio, 5020, true, reinterpret_cast<const uint8_t*>("p0"), 2));
    ASSERT_TRUE(writer.Write(Av3Stream::Video, 5033, true, reinterpret_cast<const uint8_t*>("key"), 3));
    ASSERT_TRUE(writer.Write(Av3Stream::Audio, 5060, true, reinterpret_cast<const uint8_t*>("p1"), 2));
    ASSERT_TRUE(writer.Write(Av3Stream::Video, 5100, false, reinterpret_cast<const uint8_t*>("delta1"), 6));
    // Earlier than the audio stamp before it (5060), which remains the reference for the next
    // delta.
    ASSERT_TRUE(writer.Write(Av3Stream::Audio, 5050, true, reinterpret_cast<const uint8_t*>("p2"), 2));
    ASSERT_TRUE(writer.Write(Av3Stream::Audio, 30000, true, reinterpret_cast<const uint8_t*>("p3"), 2));
    ASSERT_TRUE(writer.Write(Av3Stream::Audio, 30040, true, nullptr, 0));
    // One byte more than the 16-bit length field can state. The refused record must leave nothing
    // in the file, as the end of the video stream shows below.
    std::vector<uint8_t> tooLong(65536);
    EXPECT_FALSE(writer.Write(Av3Stream::Video, 30100, false, tooLong.data(), tooLong.size()));
    EXPECT_TRUE(writer.HasRecords(Av3Stream::Audio));
    EXPECT_TRUE(writer.HasRecords(Av3Stream::Video));

    // Until Finish, the flags word holds just the record header size, which is enough for a reader
    // to open the file.
    Av3Reader provisional;
    ASSERT_TRUE(provisional.Open(file, Av3Stream::Audio));
    EXPECT_EQ(provisional.Header().flags, 8u);

    Av3Info info;
    info.hasAudio = info.hasVideo = info.codecMode = info.vorbisAudio = true;
    info.width = 1024;
    info.height = 120;
    // A refused Finish leaves the writer usable: the corrected call below succeeds.
    EXPECT_FALSE(writer.Finish(info));
    info.width = 160;
    info.recordHeaderSize = 0;  // the writer states its own
    ASSERT_TRUE(writer.Finish(info));
    Av3Reader reader;
    ASSERT_TRUE(reader.Open(file, Av3Stream::Audio));
    EXPECT_EQ(reader.Header().flags, 0xCA01E308u);

    // Deltas per stream; a stamp before the previous one counts as none, and
    // a long gap is stated in steps of at most 16383 ms.
    struct Expected {
        std::string payload;
        unsigned delta;
    };
    // From 5060 to 30000 is 24940 ms, of which p3 can state 16383, so the reference moves to 21443
    // only. The empty record at 30040 then carries the remaining 8597 and the stream is back on
    // time.
    const Expected audio[] = {{"p0", 20}, {"p1", 40}, {"p2", 0}, {"p3", 16383}, {"", 8597}};
    for (const auto& e : audio) {
        auto record = reader.Next();
        ASSERT_TRUE(record);
        std::string payload(record->header.payloadLength, '\0');
        ASSERT_TRUE(reader.ReadPayload(*record, reinterpret_cast<uint8_t*>(payload.data())));
        EXPECT_EQ(payload, e.payload);
        EXPECT_EQ(record->header.deltaMs, e.delta) << e.payload;
        EXPECT_TRUE(record->header.sync);
    }
    EXPECT_FALSE(reader.Next());

    Av3Reader videoReader;
    ASSERT_TRUE(videoReader.Open(file, Av3Stream::Video));
    auto key = videoReader.Next();
    auto delta = videoReader.Next();
    ASSERT_TRUE(key && delta);
    // Counted from Begin (5033 - 5000); the next is counted from this video record (5100 - 5033 =
    // 67), whatever audio lies between.
    EXPECT_EQ(key->header.deltaMs, 33);
    EXPECT_TRUE(key->header.sync);
    EXPECT_EQ(delta->header.deltaMs, 67);
    EXPECT_FALSE(delta->header.sync);
    EXPECT_FALSE(videoReader.Next());
}

}  // namespace
