#include "MediaDatagram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(MediaDatagram, LayoutWithAndWithoutPrefix)
{
    const uint8_t payload[] = {0xDE, 0xAD};
    uint8_t out[MediaDatagram::kMaxSize];

    // The length is 4 prefix bytes + 1 sequence byte + 2 payload bytes = 7. The sequence byte
    // holds the number in its upper seven bits and the sync flag in bit 0: 5 << 1 | 1 = 0x0B. The
    // prefix is written low byte first.
    ASSERT_EQ(MediaDatagram::Build(out, sizeof out, 7, MediaDatagram::SequenceByte(5, true), payload, 2), 7u);
    const uint8_t withPrefix[] = {0x07, 0x00, 0x00, 0x00, 0x0B, 0xDE, 0xAD};
    EXPECT_EQ(std::memcmp(out, withPrefix, sizeof withPrefix), 0);
    auto parsed = MediaDatagram::Parse(out, 7, true);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->prefix, 7u);
    EXPECT_EQ(parsed->sequence, 5);
    EXPECT_TRUE(parsed->sync);
    EXPECT_EQ(parsed->size, 2u);
    // The payload is not copied: the result points into the buffer that was parsed, so that buffer
    // must outlive it.
    EXPECT_EQ(parsed->payload, out + 5);

    // A prefix of 0 means that no prefix is written, so the length drops to 1 + 2 = 3. 127 is the
    // highest number that fits beside the flag: 127 << 1 = 0xFE.
    ASSERT_EQ(MediaDatagram::Build(out, sizeof out, 0, MediaDatagram::SequenceByte(127, false), payload, 2), 3u);
    const uint8_t plain[] = {0xFE, 0xDE, 0xAD};
    EXPECT_EQ(std::memcmp(out, plain, sizeof plain), 0);
    // The caller has to say whether a prefix is present; here the same kind of bytes is read with
    // the flag off, and the payload starts at offset 1.
    parsed = MediaDatagram::Parse(out, 3, false);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sequence, 127);
    EXPECT_FALSE(parsed->sync);
    EXPECT_EQ(parsed->payload, out + 1);
}

TEST(MediaDatagram, SampleSizeLimits)
{
    // One byte over the limit, so that the refused 32001-byte case still names memory that exists.
    std::vector<uint8_t> payload(MediaDatagram::kMaxPayload + 1, 0x55);
    std::vector<uint8_t> out(MediaDatagram::kMaxSize + 8);
    struct Case {
        std::size_t size;
        uint32_t prefix;
        std::size_t capacity;
        std::size_t length;
    };
    // A return of 0 means that nothing was built; a payload is not cut to fit. With a prefix, 10
    // bytes need 4 + 1 + 10 = 15, so a capacity of 14 is refused and 15 is just enough.
    const Case cases[] = {
        {0, 0, out.size(), 0},
        {32000, 0, out.size(), 32001},
        {32000, 9, out.size(), 32005},
        {32001, 0, out.size(), 0},
        {10, 9, 14, 0},
        {10, 9, 15, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaDatagram::Build(out.data(), c.capacity, c.prefix, 0, payload.data(), c.size), c.length)
            << c.size << " bytes, capacity " << c.capacity;

    // The payload must hold 1 to 32000 bytes after the header. One byte without a prefix, or five
    // with one, leaves it empty; 32002 without a prefix leaves 32001.
    EXPECT_FALSE(MediaDatagram::Parse(out.data(), 1, false));
    EXPECT_FALSE(MediaDatagram::Parse(out.data(), 5, true));
    EXPECT_TRUE(MediaDatagram::Parse(out.data(), 6, true));
    EXPECT_TRUE(MediaDatagram::Parse(out.data(), 32005, true));
    EXPECT_FALSE(MediaDatagram::Parse(out.data(), 32002, false));
}

TEST(DatagramSequence, WrapsAfter127AndRestarts)
{
    DatagramSequence sequence;
    std::vector<uint8_t> numbers;
    for (int i = 0; i < 129; ++i)
        numbers.push_back(sequence.Next());
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[127], 127);
    EXPECT_EQ(numbers[128], 0);  // the 129th datagram
    // Without the restart the number after this one would be 2.
    sequence.Next();
    sequence.Restart();
    EXPECT_EQ(sequence.Next(), 0);
}

TEST(DatagramSequence, TakeBackReusesTheNumberAcrossTheWrap)
{
    DatagramSequence sequence;
    // These calls use up 0 to 126, which puts the next call on the last number before the wrap.
    for (int i = 0; i < 127; ++i)
        sequence.Next();
    ASSERT_EQ(sequence.Next(), 127);
    // After 127 the sequence already stands at 0, so taking back has to step from 0 to 127 and not
    // below zero.
    sequence.TakeBack();
    EXPECT_EQ(sequence.Next(), 127);
    EXPECT_EQ(sequence.Next(), 0);
    sequence.TakeBack();
    EXPECT_EQ(sequence.Next(), 0);
}

TEST(ReplyProbe, OnlyOneByteB)
{
    // The array holds two Bs so that the calls differ in length alone: the same first byte counts
    // as a probe at length 1, but not at 2 or 0.
    const uint8_t b[] = {'B', 'B'}, a[] = {'A'};
    EXPECT_TRUE(ReplyProbe::Is(b, 1));
    EXPECT_FALSE(ReplyProbe::Is(b, 2));
    EXPECT_FALSE(ReplyProbe::Is(a, 1));
    EXPECT_FALSE(ReplyProbe::Is(b, 0));
    // The probe port lies two above the given port. 65534 + 2 does not fit in 16 bits, so the
    // result is empty instead of wrapping to 0.
    EXPECT_EQ(ReplyProbe::PortFor(1976), 1978);
    EXPECT_EQ(ReplyProbe::PortFor(65533), 65535);
    EXPECT_FALSE(ReplyProbe::PortFor(65534));
}

TEST(Ipv4, DottedTexts)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> address;
    };
    // Blanks and tabs around the text are accepted, but not inside it. Each of the four parts must
    // be 0 to 255 without a leading zero, which some parsers would read as octal.
    const Case cases[] = {
        {"10.0.0.5", 0x0A000005},
        {" 127.0.0.1\t", 0x7F000001},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        {"192.168.100.200", 0xC0A864C8},
        {"", std::nullopt},
        {"localhost", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.1000", std::nullopt},
        {"010.0.0.1", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1.2. 3.4", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ipv4::Parse(c.text), c.address) << '"' << c.text << '"';

    char text[16];
    Ipv4::Format(0xC0A864C8, text);
    EXPECT_STREQ(text, "192.168.100.200");
    Ipv4::Format(0xFFFFFFFF, text);
    EXPECT_STREQ(text, "255.255.255.255");
}

TEST(StreamDestination, BroadcastAndUnparsableTextsAreNoDestination)
{
    EXPECT_EQ(StreamDestination::ParseAddress("10.0.0.5"), 0x0A000005u);
    // This text is a valid address for Ipv4::Parse; the refusal is a rule of the destination.
    EXPECT_FALSE(StreamDestination::ParseAddress("255.255.255.255"));
    EXPECT_FALSE(StreamDestination::ParseAddress("not an address"));

    StreamDestination broadcast(Ipv4::kBroadcast, 1976, true);
    EXPECT_FALSE(broadcast.Address());
    EXPECT_FALSE(broadcast.CanSend());
    StreamDestination none(std::nullopt, 1976, true);
    EXPECT_FALSE(none.CanSend());
    const uint8_t probe[] = {'B'};
    // A probe can redirect a sender that has an address, but it cannot supply a missing one.
    EXPECT_FALSE(none.OfferProbe(probe, 1, 0x0A000005, 40000));
    EXPECT_FALSE(none.CanSend());
}

TEST(StreamDestination, FirstProbeFromThePeerRetargets)
{
    const uint8_t probe[] = {'B', 'B'}, other[] = {'A'};
    StreamDestination d(0x0A000005, 1977, true);
    EXPECT_TRUE(d.CanSend());
    // Three refusals, for length, content and source address. None of them uses up the wait,
    // because the valid probe below is still accepted.
    EXPECT_FALSE(d.OfferProbe(probe, 2, 0x0A000005, 40000));
    EXPECT_FALSE(d.OfferProbe(other, 1, 0x0A000005, 40000));
    EXPECT_FALSE(d.OfferProbe(probe, 1, 0x0A000006, 40000));
    EXPECT_EQ(d.Port(), 1977);

    EXPECT_TRUE(d.OfferProbe(probe, 1, 0x0A000005, 40000));
    EXPECT_EQ(d.Address(), 0x0A000005u);
    EXPECT_EQ(d.Port(), 40000);
    EXPECT_FALSE(d.WaitsForReply());
    // The first accepted probe ended the wait, so a later one from the same host leaves the port
    // at 40000.
    EXPECT_FALSE(d.OfferProbe(probe, 1, 0x0A000005, 40001));
    EXPECT_EQ(d.Port(), 40000);
}

TEST(StreamDestination, ProbesAreIgnoredWithoutReplyWait)
{
    const uint8_t probe[] = {'B'};
    StreamDestination d(0x0A000005, 1977, false);
    EXPECT_FALSE(d.OfferProbe(probe, 1, 0x0A000005, 40000));
    EXPECT_EQ(d.Port(), 1977);
}

TEST(StreamDestination, AnyAddressIsNoDestination)
{
    const uint8_t probe[] = {'B'};
    EXPECT_FALSE(StreamDestination::IsAllowed(Ipv4::kAny));
    EXPECT_FALSE(StreamDestination::ParseAddress("0.0.0.0"));
    EXPECT_EQ(StreamDestination::ParseAddress("127.0.0.1"), 0x7F000001u);
    StreamDestination d(Ipv4::kAny, 1976, true);
    EXPECT_FALSE(d.CanSend());
    EXPECT_FALSE(d.OfferProbe(probe, 1, 0xC0A80102, 5000));
    EXPECT_FALSE(d.CanSend());
}

// Where a reply probe may come from: one peer's address and port.
TEST(ReplyProbe, OnlyAPeersEndpointRetargets)
{
    // A subnet's broadcast address cannot be told from the number alone, since it depends on the
    // netmask, so the caller passes in the local ones.
    const std::vector<uint32_t> subnetBroadcasts = {0xC0A801FF, 0x0A00FFFF};  // 192.168.1.255, 10.0.255.255
    struct Case {
        uint32_t address;
        uint16_t port;
        bool taken;
    };
    const Case cases[] = {
        {0x0A000005, 40000, true},   // 10.0.0.5
        {0x7F000001, 1976, true},    // loopback
        {0xC0A801FE, 1, true},       // 192.168.1.254
        {0x0A000005, 0, false},      // port 0
        {0x00000000, 40000, false},  // 0.0.0.0
        {0xE0000001, 40000, false},  // 224.0.0.1
        {0xEFFFFFFA, 1900, false},   // 239.255.255.250
        {0xFFFFFFFF, 40000, false},  // limited broadcast
        {0xC0A801FF, 40000, false},  // a local subnet's broadcast
        {0x0A00FFFF, 40000, false},
    };
    const uint8_t probe[] = {'B'};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << ':' << std::dec << c.port);
        EXPECT_EQ(Ipv4::IsPeerEndpoint(c.address, c.port, subnetBroadcasts), c.taken);
        // A sender configured with that very address (where one may be).
        StreamDestination d(c.address, 1977, true);
        if (!d.CanSend())
            continue;
        EXPECT_EQ(d.OfferProbe(probe, 1, c.address, c.port, subnetBroadcasts), c.taken);
        EXPECT_EQ(d.Port(), c.taken ? c.port : 1977);
        // A refused probe leaves the sender waiting, so a proper one may still come.
        EXPECT_EQ(d.WaitsForReply(), !c.taken);
    }
}

}  // namespace
