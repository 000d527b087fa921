/*
 * Checks the conversion between one float array per channel and interleaved PCM in both
 * directions, for the 8-bit unsigned and the 16-bit little-endian form. The expected values are
 * exact, so they fix the scaling, the clamping and the channel order that callers get.
 */
#include "VorbisPcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(VorbisPcm, FloatToPcmLimits)
{
    struct Case {
        float s;
        int16_t pcm16;
        uint8_t pcm8;
    };
    // In 16 bits the scale is 32767 and the fraction is dropped: 0.5 * 32767 = 16383.5 is expected
    // as 16383. So -1.0 gives -32767, and -32768 appears when -2.0 is clamped. NaN must come out
    // as silence, 0 or 128.
    const Case cases[] = {
        {1.0f, 32767, 255},       {-1.0f, -32767, 0},       {0.0f, 0, 128},
        {0.5f, 16383, 192},       {-0.00001f, 0, 128},       {2.0f, 32767, 255},
        {-2.0f, -32768, 0},       {1e30f, 32767, 255},       {std::numeric_limits<float>::quiet_NaN(), 0, 128},
    };
    for (const auto& c : cases) {
        float value = c.s;
        float* channels[] = {&value};
        uint8_t out16[2], out8[1];
        VorbisPcm::FromFloat(channels, 1, 1, 16, out16);
        VorbisPcm::FromFloat(channels, 1, 1, 8, out8);
        EXPECT_EQ(int16_t(out16[0] | out16[1] << 8), c.pcm16) << c.s;
        EXPECT_EQ(out8[0], c.pcm8) << c.s;
    }
}

TEST(VorbisPcm, PcmToFloatDeinterleaves)
{
    // Two channels, two frames.
    const uint8_t pcm8[] = {0, 255, 128, 64};
    float left[2], right[2];
    float* out[] = {left, right};
    VorbisPcm::ToFloat(pcm8, 2, 2, 8, out);
    EXPECT_FLOAT_EQ(left[0], -1.0f);
    EXPECT_FLOAT_EQ(right[0], 0.9921875f);
    EXPECT_FLOAT_EQ(left[1], 0.0f);
    EXPECT_FLOAT_EQ(right[1], -0.5f);

    // Low byte first: 0x00, 0x80 is 0x8000 = -32768, which gives -1.0, and 0xFF, 0xFF is -1.
    const uint8_t pcm16[] = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF};
    VorbisPcm::ToFloat(pcm16, 2, 2, 16, out);
    EXPECT_FLOAT_EQ(left[0], -1.0f);
    EXPECT_FLOAT_EQ(right[0], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(left[1], 0.5f);
    EXPECT_FLOAT_EQ(right[1], -1.0f / 32768.0f);
}

TEST(VorbisPcm, InterleavesChannels)
{
    float left[] = {1.0f, 0.0f}, right[] = {-1.0f, 0.5f};
    float* in[] = {left, right};
    uint8_t out[4];
    VorbisPcm::FromFloat(in, 2, 2, 8, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 128);
    EXPECT_EQ(out[3], 192);
}

}  // namespace
