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
    EXPECT_THROW(dsp.InitSynthesis(info), ogg::OggException);
    EXPECT_FALSE(dsp.IsInitialized());
}

}  // namespace
