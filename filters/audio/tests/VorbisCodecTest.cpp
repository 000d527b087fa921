/*
 * Checks the C++ wrappers over libogg and libvorbis at their error paths: which text and code an
 * exception carries, and what state an object is left in after success or failure. Inputs are
 * built by hand with the C structures, so the wrappers are compared with the libraries' own
 * results. The tests share nothing and can run in any order.
 */
#include "VorbisCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OggException, NamesTheLibraryCodes)
{
    struct Case {
        int code;
        const char* name;
    };
    // The last two rows cover the fallback: -131 and -2 get the generic text, while Code() still
    // returns the number that was passed in.
    const Case cases[] = {
        {-1, "false (OV_FALSE)"},
        {-3, "Data hole (OV_HOLE)"},
        {-128, "Error while reading"},
        {-129, "Fault"},
        {-130, "Implementation error"},
        {-132, "No vorbis data"},
        {-133, "Bad header"},
        {-134, "Wrong version"},
        {-135, "No audio data"},
        {-136, "Bad packet"},
        {-137, "Bad link"},
        {-138, "File is not seekable (OV_NOSEEK)"},
        {-131, "Unknown error code value"},
        {-2, "Unknown error code value"},
    };
    for (const auto& c : cases) {
        ogg::OggException bare(c.code);
        EXPECT_STREQ(bare.what(), c.name) << c.code;
        EXPECT_EQ(bare.Code(), c.code);
        ogg::OggException withContext(c.code, "Error in block synthesis");
        EXPECT_EQ(std::string(withContext.what()), std::string("Error in block synthesis: ") + c.name);
    }
}

TEST(OggInfo, RefusedHeaderPacketThrowsWithItsContext)
{
    ogg::Info info;
    ogg::Comment comment;
    // The type byte 1 is right for an identification header, but the six bytes after it are not
    // "vorbis", so libvorbis answers -132 before it looks at anything else.
    unsigned char junk[] = {0x01, 'n', 'o', 't', 'v', 'o', 'r', 'b', 'i', 's'};
    ogg_packet packet{};
    packet.packet = junk;
    packet.bytes = sizeof junk;
    packet.b_o_s = 1;
    packet.granulepos = -1;
    try {
        info.HeaderIn(comment, packet);
        FAIL() << "header accepted";
    } catch (const ogg::OggException& e) {
        EXPECT_EQ(e.Code(), -132);
        EXPECT_STREQ(e.what(), "Error while parsing header packet: No vorbis data");
    }
}

TEST(OggDspState, SynthesisWithoutHeadersFails)
{
    ogg::Info info;
    ogg::DspState dsp;
    // No header has been parsed into info, so there is no codec setup to start from. The failed
    // call must also leave the state reporting itself as uninitialised.
    EXPECT_THROW(dsp.InitSynthesis(info), ogg::OggException);
    EXPECT_FALSE(dsp.IsInitialized());
}

TEST(OggPushPacketInput, TakesThePagesOfOneStream)
{
    // One page of stream 77 holding one packet, made with libogg's writer.
    ogg_stream_state writer;
    ASSERT_EQ(ogg_stream_init(&writer, 77), 0);
    unsigned char bytes[] = {1, 2, 3};
    ogg_packet packet{};
    packet.packet = bytes;
    packet.bytes = sizeof bytes;
    packet.b_o_s = 1;
    ASSERT_EQ(ogg_stream_packetin(&writer, &packet), 0);
    ogg_page page;
    // Flush emits a page however little is queued. The page points into the writer's own buffers,
    // so it has to be consumed before the writer is cleared or written to again.
    ASSERT_NE(ogg_stream_flush(&writer, &page), 0);

    ogg::PushPageInput sync;
    ogg::PushPacketInput input;
    EXPECT_FALSE(input.IsInitialized());
    // The stream state is set up by the first page, which also fixes the serial number that later
    // pages must carry.
    input.PageIn(page);
    EXPECT_TRUE(input.IsInitialized());
    ogg_packet out;
    ASSERT_EQ(ogg_stream_packetout(input.get(), &out), 1);
    EXPECT_EQ(out.bytes, 3);

    ogg_stream_clear(&writer);
    // The same packet can go in again because ogg_stream_packetin copied its bytes. Only the
    // serial number differs from the first page.
    ASSERT_EQ(ogg_stream_init(&writer, 78), 0);
    ASSERT_EQ(ogg_stream_packetin(&writer, &packet), 0);
    ASSERT_NE(ogg_stream_flush(&writer, &page), 0);
    try {
        input.PageIn(page);
        FAIL() << "page of another stream taken";
    } catch (const ogg::OggException& e) {
        // libogg returns -1 for a page with a foreign serial number, which the exception table
        // words as OV_FALSE.
        EXPECT_STREQ(e.what(), "Error in ogg_stream_pagein: false (OV_FALSE)");
    }
    ogg_stream_clear(&writer);
}

}  // namespace
