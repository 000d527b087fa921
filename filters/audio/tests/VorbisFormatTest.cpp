/*
 * Checks the byte layout and the validity rules of the Vorbis and PCM format blocks without any
 * filter or COM object. Vorbis blocks are built from three short header packets, read back through
 * the view, and then damaged one field at a time. Offsets are checked against raw bytes, so a
 * builder and a reader sharing the same mistake would not pass. The small helpers read and write
 * little-endian fields independently of the code under test.
 */
#include "VorbisFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

uint16_t Get16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t Get32(const std::vector<uint8_t>& b, std::size_t at)
{
    // Each half is widened to unsigned before the shift, so a high half of 0x8000 or more doesn't
    // run into the sign bit.
    return uint32_t(Get16(b, at)) | uint32_t(Get16(b, at + 2)) << 16;
}

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// The packet borrows the string's bytes, so the string has to outlive it and keep its length.
// Fields not set here are zero.
ogg_packet Packet(std::string& bytes)
{
    ogg_packet p{};
    p.packet = reinterpret_cast<unsigned char*>(bytes.data());
    p.bytes = long(bytes.size());
    return p;
}

// A block with header packets "ident" (5), "comment!" (8) and "setup" (5).
struct SmallBlock {
    // The strings must stay declared ahead of block: members are initialised in order of
    // declaration, and Build reads all three.
    std::string ident = "ident", comment = "comment!", setup = "setup";
    VorbisFormatBlock block = VorbisFormatBlock::Build(1, 8000, 25200, 1, Packet(ident), Packet(comment),
                                                       Packet(setup));
};

TEST(VorbisFormatBlock, LayoutOfTheBlock)
{
    SmallBlock s;
    const auto& b = s.block.Bytes();
    // The fixed part is 52 bytes: 18 for the basic wave format, 22 for the extensible part and 12
    // for three packet lengths. The packets add 5 + 8 + 5 = 18.
    ASSERT_EQ(b.size(), 52u + 18u);
    EXPECT_EQ(Get16(b, 0), 0xFFFE);
    EXPECT_EQ(Get16(b, 2), 1);
    EXPECT_EQ(Get32(b, 4), 8000u);
    EXPECT_EQ(Get32(b, 8), 25200u / 8);
    EXPECT_EQ(Get16(b, 12), 1);
    EXPECT_EQ(Get16(b, 14), 0);
    // The extra size counts what follows the first 18 bytes, here 70 - 18 = 52.
    EXPECT_EQ(Get16(b, 16), b.size() - 18);
    EXPECT_EQ(Get16(b, 18), 0);
    EXPECT_EQ(Get32(b, 20), 1u);
    const uint8_t subtype[16] = {0x4B, 0xDE, 0x62, 0x9E, 0xD5, 0xF1, 0xE6, 0x46,
                                 0x9C, 0x4A, 0x33, 0x96, 0x71, 0x84, 0xAF, 0xD3};
    EXPECT_EQ(std::memcmp(b.data() + 24, subtype, 16), 0);
    EXPECT_EQ(Get32(b, 40), 5u);
    EXPECT_EQ(Get32(b, 44), 8u);
    EXPECT_EQ(Get32(b, 48), 5u);
    // The packets follow each other without separators, so only the three lengths tell where one
    // ends.
    EXPECT_EQ(std::string(b.begin() + 52, b.end()), "identcomment!setup");
}

TEST(VorbisFormatBlock, SizeIsAlwaysEven)
{
    // 30 + 68 + 2476 = 2574 is even and needs no padding. One byte more gives 2575, and the pad
    // byte brings the block to 2628.
    EXPECT_EQ(VorbisFormatBlock::SizeFor(30, 68, 2476), 52u + 2574u);
    EXPECT_EQ(VorbisFormatBlock::SizeFor(30, 68, 2477), 52u + 2575u + 1u);
    EXPECT_EQ(VorbisFormatBlock::SizeFor(1, 0, 0), 54u);

    // An empty packet is allowed and just gets a length of zero. The pad byte counts in the extra
    // size as well: 58 - 18 = 40.
    std::string a = "abc", c = "", d = "de";  // odd sum: one pad byte
    auto block = VorbisFormatBlock::Build(2, 44100, 128000, 1, Packet(a), Packet(c), Packet(d));
    EXPECT_EQ(block.size(), 52u + 5u + 1u);
    EXPECT_EQ(Get32(block.Bytes(), 20), 3u);  // channel mask of two channels
    EXPECT_EQ(Get16(block.Bytes(), 16), block.size() - 18);
}

TEST(VorbisFormatBlock, PacketsTooLongForOneBlockAreRefused)
{
    // 2^32 does not fit a 32-bit length field and would be stored as 0 if it were cut down.
    EXPECT_FALSE(VorbisFormatBlock::SizeFor(0x100000000ull, 0, 0));
    // The extra size is 34 plus the packets: 66000 gives 66034, above 65535, while the 65400 of
    // the next case gives 65434 and fits.
    EXPECT_FALSE(VorbisFormatBlock::SizeFor(30000, 30000, 6000));  // extra size beyond 16 bits
    EXPECT_TRUE(VorbisFormatBlock::SizeFor(30000, 30000, 5400));
    std::string big(70000, 'x'), small = "x";
    // Where SizeFor answers with an empty result, Build throws.
    EXPECT_THROW(VorbisFormatBlock::Build(1, 8000, 8000, 1, Packet(big), Packet(small), Packet(small)),
                 std::length_error);
}

TEST(VorbisFormatView, GivesTheHeaderPacketsInOrder)
{
    SmallBlock s;
    auto view = VorbisFormatView::Read(s.block.data(), s.block.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Channels(), 1);
    EXPECT_EQ(view->Rate(), 8000u);
    auto packets = view->HeaderPackets();
    const char* texts[] = {"ident", "comment!", "setup"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(packets[i].packet), std::size_t(packets[i].bytes)),
                  texts[i]);
        // Only the first packet is marked as the beginning of the stream, since libvorbis expects
        // that mark on the identification header.
        EXPECT_EQ(packets[i].b_o_s, i == 0 ? 1 : 0);
        EXPECT_EQ(packets[i].e_o_s, 0);
        EXPECT_EQ(packets[i].granulepos, -1);
        EXPECT_EQ(packets[i].packetno, i);
    }
}

TEST(VorbisFormatView, BlocksThatFailTheValidityRuleAreNotRead)
{
    SmallBlock s;
    const auto good = s.block.Bytes();
    const std::size_t needed = 52 + 18;
    // The untouched block must read, so each failure below is due to its own patch or length.
    ASSERT_TRUE(VorbisFormatView::Read(good.data(), needed));

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> patch;
        std::size_t length;  // stated format length
    };
    auto none = [](std::vector<uint8_t>&) {};
    // The wrapping case adds up to 0x200000010. Cut to 32 bits that is 16, which is less than the
    // 18 bytes present, so a sum kept in 32 bits would accept it.
    const Case cases[] = {
        {"shorter than the fixed part", none, 51},
        {"stated length one byte short", none, needed - 1},
        {"other format tag", [](auto& b) { b[0] = 0x01, b[1] = 0x00; }, needed},
        {"other sub-format", [](auto& b) { b[24] ^= 1; }, needed},
        {"lengths whose sum wraps in 32 bits",
         [](auto& b) { Put32(b, 40, 0xFFFFFFF0), Put32(b, 44, 0xFFFFFFF0), Put32(b, 48, 0x30); }, needed},
        {"setup packet past the end", [](auto& b) { Put32(b, 48, 0x80000000); }, needed},
    };
    for (const auto& c : cases) {
        // Each case patches a fresh copy, so damage does not add up from one to the next.
        auto bytes = good;
        c.patch(bytes);
        EXPECT_FALSE(VorbisFormatView::Read(bytes.data(), c.length)) << c.what;
    }
    EXPECT_FALSE(VorbisFormatView::Read(nullptr, needed));
    EXPECT_FALSE(VorbisFormatView::Read(good.data(), 0));
}

TEST(PcmFormat, ShortAndExtensibleBlocks)
{
    // Two channels of 16 bits make a 4-byte frame, and 8000 of those make 32000 bytes per second.
    auto shortBlock = BuildPcmFormat(2, 8000, 16);
    ASSERT_EQ(shortBlock.size(), 18u);
    auto f = ReadPcmFormat(shortBlock.data(), shortBlock.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tag, 1);
    EXPECT_EQ(f->channels, 2);
    EXPECT_EQ(f->samplesPerSec, 8000u);
    EXPECT_EQ(f->blockAlign, 4);
    EXPECT_EQ(f->avgBytesPerSec, 32000u);
    EXPECT_EQ(f->bitsPerSample, 16);
    EXPECT_EQ(Get16(shortBlock, 16), 0);

    auto ext = BuildPcmFormatExtensible(1, 8000, 8, 0);
    ASSERT_EQ(ext.size(), 40u);
    f = ReadPcmFormat(ext.data(), ext.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tag, 0xFFFE);
    EXPECT_EQ(f->blockAlign, 1);
    EXPECT_EQ(f->avgBytesPerSec, 8000u);
    EXPECT_EQ(f->validBitsPerSample, 8);
    EXPECT_EQ(f->channelMask, 0u);
    EXPECT_EQ(f->subFormat, kPcmSubFormat);
    // 22 is the extensible part alone, 40 - 18; the plain block above states 0.
    EXPECT_EQ(Get16(ext, 16), 22);
}

TEST(PcmFormat, PcmRule)
{
    auto shortBlock = BuildPcmFormat(1, 8000, 8);
    auto ext = BuildPcmFormatExtensible(1, 8000, 16, 0);
    auto vorbisSub = ext;
    // One changed byte is enough: the sub-format has to match PCM in full.
    vorbisSub[24] = 0x4B;
    auto floatTag = shortBlock;
    floatTag[0] = 3;

    // Sixteen bytes reach to the end of the bits-per-sample field, so a plain PCM block may omit
    // the extra size. At 15 that field is cut short.
    EXPECT_TRUE(ReadPcmFormat(shortBlock.data(), 16));
    EXPECT_FALSE(ReadPcmFormat(shortBlock.data(), 15));
    EXPECT_FALSE(ReadPcmFormat(nullptr, 18));
    EXPECT_FALSE(ReadPcmFormat(floatTag.data(), 18));
    EXPECT_TRUE(ReadPcmFormat(ext.data(), 40));
    EXPECT_FALSE(ReadPcmFormat(ext.data(), 39));
    EXPECT_FALSE(ReadPcmFormat(vorbisSub.data(), 40));
}

}  // namespace
