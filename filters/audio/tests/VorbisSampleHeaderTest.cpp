/*
 * Checks how an Ogg packet is framed into one media sample and read back. A sample is a flags
 * byte, a packet number and a granule position of variable width, one more byte, then the payload.
 * Write and Parse are run against each other and against fixed bytes, so a change made to both
 * sides alike still shows.
 */
#include "VorbisSampleHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Not const, because ogg_packet holds a non-const pointer to its data.
unsigned char kPayload[] = {0xAA, 0xBB, 0xCC};

ogg_packet Packet(ogg_int64_t packetno, ogg_int64_t granulepos, int bos = 0, int eos = 0)
{
    ogg_packet p{};
    p.packet = kPayload;
    p.bytes = sizeof kPayload;
    p.packetno = packetno;
    p.granulepos = granulepos;
    p.b_o_s = bos;
    p.e_o_s = eos;
    return p;
}

TEST(VorbisSampleHeader, FieldWidthsFollowTheValues)
{
    struct Case {
        ogg_int64_t packetno, granulepos;
        uint8_t flags;
        std::size_t headerLength;
        ogg_int64_t granuleRead;  // an absent granule field reads as 0
    };
    // Bits 2-3 of the flags give the packet number's width and bits 4-5 the granule's: 1, 2 or 3
    // stands for 2, 4 or 8 bytes. For {5, 65536}, 0x24 means 2 and 4 bytes, so the header is 1 + 2
    // + 4 = 7. A negative granule is left out, while a negative packet number takes the full 8
    // bytes.
    const Case cases[] = {
        {65535, -1, 0x04, 3, 0},
        {65536, -1, 0x08, 5, 0},
        {ogg_int64_t(1) << 32, -1, 0x0C, 9, 0},
        {5, 0, 0x14, 5, 0},
        {5, 65536, 0x24, 7, 65536},
        {0xFFFFFFFF, 0xFFFFFFFF, 0x28, 9, 0xFFFFFFFF},
        {-1, ogg_int64_t(1) << 40, 0x3C, 17, ogg_int64_t(1) << 40},
        {5, -7, 0x04, 3, 0},
    };
    for (const auto& c : cases) {
        auto packet = Packet(c.packetno, c.granulepos);
        SCOPED_TRACE(testing::Message() << c.packetno << " / " << c.granulepos);
        EXPECT_EQ(VorbisSampleHeader::HeaderLength(packet), c.headerLength);
        std::vector<uint8_t> sample(64);
        std::size_t size = VorbisSampleHeader::Write(sample.data(), sample.size(), packet);
        ASSERT_EQ(size, c.headerLength + 1 + sizeof kPayload);
        EXPECT_EQ(sample[0], c.flags);
        EXPECT_EQ(sample[c.headerLength], 8);

        auto read = VorbisSampleHeader::Parse(sample.data(), size);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->packetno, c.packetno);
        EXPECT_EQ(read->granulepos, c.granuleRead);
        ASSERT_EQ(read->bytes, long(sizeof kPayload));
        EXPECT_EQ(std::memcmp(read->packet, kPayload, sizeof kPayload), 0);
    }
}

TEST(VorbisSampleHeader, BytesOfOneSample)
{
    auto packet = Packet(65535, 0, 1, 1);
    uint8_t sample[16];
    ASSERT_EQ(VorbisSampleHeader::Write(sample, sizeof sample, packet), 9u);
    // 0x17 is 0x14 for the two 2-byte fields plus the two low bits for the begin and end marks.
    const uint8_t expected[] = {0x17, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(std::memcmp(sample, expected, sizeof expected), 0);
    auto read = VorbisSampleHeader::Parse(sample, 9);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->b_o_s, 1);
    EXPECT_EQ(read->e_o_s, 1);
}

TEST(VorbisSampleHeader, ShortSamplesHoldNoPacket)
{
    // Flags say a 4-byte packet number and an 8-byte granule: header 13 bytes.
    std::vector<uint8_t> sample(14, 0);
    sample[0] = 0x38;
    EXPECT_FALSE(VorbisSampleHeader::Parse(sample.data(), 0));
    EXPECT_FALSE(VorbisSampleHeader::Parse(nullptr, 14));
    EXPECT_FALSE(VorbisSampleHeader::Parse(sample.data(), 13));
    // The 14th byte is the one that follows the header, so the packet is present but has no
    // payload. That differs from the 13-byte sample, which yields no packet.
    auto empty = VorbisSampleHeader::Parse(sample.data(), 14);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes, 0);
}

TEST(VorbisSampleHeader, WriterKeepsToTheCapacity)
{
    auto packet = Packet(1, 1);
    std::vector<uint8_t> sample(VorbisSampleHeader::FramedSize(packet));
    // The framed size is 5 + 1 + 3 = 9 bytes; with room for 8 the writer reports 0 instead of a
    // partial sample.
    EXPECT_EQ(VorbisSampleHeader::Write(sample.data(), sample.size() - 1, packet), 0u);
    EXPECT_EQ(VorbisSampleHeader::Write(sample.data(), sample.size(), packet), sample.size());
    EXPECT_EQ(VorbisSampleHeader::FramedSize(Packet(-1, ogg_int64_t(1) << 40)),
              VorbisSampleHeader::kMaxOverhead + sizeof kPayload);
}

}  // namespace
