/*
 * Pins down the codec's colour conversion, lifting wavelet, chroma damping and output row copying
 * with exact numbers. The work goes in two steps: the plain routines are held to hand-worked
 * values or to formulas in full integers, and then the kernels in each table, with the plain one
 * at index 0, must give the same result as the plain code on random input. The checks under k == 0
 * therefore carry the others, since a wrong plain routine would make the comparisons worthless.
 * Generators start from fixed seeds, so a failing trial comes back on the next run.
 */
#include "codec/ColourConversion.h"
#include "codec/Wavelet.h"
#include "Planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace lmvideo;

namespace {

// One pixel in byte order with its expected results. The luma bytes have fields of their own
// because they are not always the Y sample: for white the plain Y is 255 but the luma byte is 254,
// and the offset Y of 319 becomes a byte capped at 255.
struct ForwardCase {
    uint8_t c0, c1, c2;
    int16_t plain[3];
    int16_t offset[3];
    uint8_t luma, lumaOffset;
};

// A sample within 256 of 0, or of the full 16 bits with the extremes often.
int16_t TestSample(std::mt19937& rng, bool full) {
    // Values at which 16-bit sums, differences and negation wrap or saturate. About one full-range
    // draw in three comes from this list, as uniform draws would rarely hit them.
    static const int16_t extremes[] = {32767, -32768, -32767, 0, 1, -1};
    // The subtraction runs in unsigned arithmetic and the cast keeps the low 16 bits: a draw of 0
    // wraps to a huge number whose low half is 0xFF00, which is -256. The range is -256 to 255.
    if (!full)
        return static_cast<int16_t>(rng() % 512 - 256);
    return rng() % 3 ? static_cast<int16_t>(rng()) : extremes[rng() % 6];
}

}  // namespace

TEST(ColourConversion, ForwardValues) {
    // Traced for 255, 0, 0: Y is 9798 * 255 >> 15 = 76, the second plane is -5527 * 255 >> 15 =
    // -44 because the shift rounds down, and the third is 16384 * 255 >> 15 = 127. The offset form
    // shifts chroma by 14 instead, so it holds twice the scale: -87 + 32 = -55 and 255 + 32 = 287.
    const ForwardCase cases[] = {
        {0, 0, 0, {0, 0, 0}, {64, 32, 32}, 0, 64},
        {255, 0, 0, {76, -44, 127}, {140, -55, 287}, 76, 140},
        {255, 255, 255, {255, 0, 0}, {319, 32, 32}, 254, 255},
        {0, 0, 255, {29, 127, -21}, {93, 287, -10}, 29, 93},
        {10, 200, 30, {123, -53, -82}, {187, -74, -131}, 123, 187},
    };
    for (const ForwardCase& c : cases) {
        const uint8_t pixel[3] = {c.c0, c.c1, c.c2};
        int16_t plain[3], offset[3];
        uint8_t luma, lumaOffset;
        // The converters write through three plane pointers. With a single pixel each plane is one
        // sample long, so neighbouring elements of one array can serve as the three planes.
        int16_t* const plainPlanes[3] = {plain, plain + 1, plain + 2};
        int16_t* const offsetPlanes[3] = {offset, offset + 1, offset + 2};
        ConvertRgbToYCbCrPlain(plainPlanes, pixel, 1);
        ConvertRgbToYCbCrOffset(offsetPlanes, pixel, 1);
        ExtractLuma(&luma, pixel, 1);
        ExtractLumaOffset(&lumaOffset, pixel, 1);
        // The casts to int make the trace print numbers; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.c0) << "," << int(c.c1) << "," << int(c.c2));
        EXPECT_EQ(std::vector<int16_t>(plain, plain + 3), std::vector<int16_t>(c.plain, c.plain + 3));
        EXPECT_EQ(std::vector<int16_t>(offset, offset + 3), std::vector<int16_t>(c.offset, c.offset + 3));
        EXPECT_EQ(luma, c.luma);
        EXPECT_EQ(lumaOffset, c.lumaOffset);
    }
}

TEST(ColourConversion, PackedFormStaysWithinOneAndInverseComesBack) {
    std::mt19937 rng(7);
    std::vector<uint8_t> rgb(3 * 4096);
    for (auto& b : rgb)
        b = static_cast<uint8_t>(rng());
    // All three forms are made from the same pixels, so the packed samples can be held against the
    // plain ones and each inverse against its own source bytes.
    Planes plain(4096), packed(4096), offset(4096);
    ConvertRgbToYCbCrPlain(plain.At().data(), rgb.data(), 4096);
    ConvertRgbToYCbCrPacked(packed.At().data(), rgb.data(), 4096);
    ConvertRgbToYCbCrOffset(offset.At().data(), rgb.data(), 4096);
    std::vector<uint8_t> back(rgb.size()), backOffset(rgb.size());
    ConvertYCbCrToRgb(plain.At().data(), back.data(), 4096);
    ConvertYCbCrOffsetToRgb(offset.At().data(), backOffset.data(), 4096);
    // Packed weights differ from the plain ones by at most one in two of the three terms. That
    // moves a sum by no more than 510 out of 32768, so after the shift the samples can differ by
    // one step at most.
    for (size_t i = 0; i < 4096; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(std::abs(plain.plane[c][i] - packed.plane[c][i]), 1) << i;
    // The way back is not exact, since Y and both chroma samples were rounded down on the way
    // there and the inverse products are rounded down again. The bounds limit what these roundings
    // may add up to.
    for (size_t i = 0; i < rgb.size(); ++i) {
        ASSERT_LE(std::abs(back[i] - rgb[i]), 3) << i;
        ASSERT_LE(std::abs(backOffset[i] - rgb[i]), 4) << i;
    }
}

TEST(ColourConversion, InverseClampsAndPacks565) {
    // One pixel: its three samples as planes of one sample each.
    auto planes = [](const int16_t* s) { return std::array<const int16_t*, 3>{s, s + 1, s + 2}; };
    // Without chroma the three channels equal Y, so 300 has to be cut to 255 in each of them.
    const int16_t bright[3] = {300, 0, 0};
    uint8_t rgb[3];
    ConvertYCbCrToRgb(planes(bright).data(), rgb, 1);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 255);

    // These are exactly the amounts the offset form adds, so they stand for a pixel whose samples
    // are all zero.
    const int16_t black[3] = {64, 32, 32};
    ConvertYCbCrOffsetToRgb(planes(black).data(), rgb, 1);
    // The OR is zero only if all three bytes are, so one check covers the pixel.
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);

    // c0 lands in the low five bits, c2 in the high five.
    const int16_t sample[3] = {76, -44, 127};  // converted from c0 = 255
    // Worked through: c0 = 76 + (22970 * 127 >> 14) = 76 + 178 = 254, c1 = 76 - 76 = 0, and c2 =
    // 76 - 78 = -2, clamped to 0. The source 255 comes back as 254, which still gives 31 in five
    // bits.
    ConvertYCbCrToRgb(planes(sample).data(), rgb, 1);
    uint8_t pixel[2];
    ConvertYCbCrToRgb565(planes(sample).data(), pixel, 1);
    // The pixel is stored low byte first. It is put together by hand so that the check does not
    // depend on the machine's byte order.
    const unsigned v = pixel[0] | pixel[1] << 8;
    EXPECT_EQ(v, (rgb[0] >> 3) | (rgb[1] >> 2) << 5 | (rgb[2] >> 3) << 11);
    EXPECT_EQ(v & 0x1F, 0x1Fu);
    EXPECT_EQ(v >> 11, 0u);
}

TEST(ColourConversion, EveryInverseKernelGivesThePlainBytes) {
    // Samples over the whole 16-bit range, near the usual values, near them
    // but for one chroma sample at either side of the edges of the 16-bit
    // paths (within -8192...8191 after the offset form's change), and luma
    // over the whole range with the usual chroma; pixel counts with and
    // without a tail, some over several runs of the plain loops.
    std::mt19937 rng(33);
    // The older configuration must stay on the plain kernel whatever else the table offers.
    EXPECT_STREQ(InverseKernelFor(CodecConfig::Older).name, "plain");
    for (int k = 0; k < InverseKernelCount(); ++k) {
        const InverseKernel& kernel = InverseKernelAt(k);
        for (int trial = 0; trial < 300; ++trial) {
            // One trial in ten may run to 1200 pixels and the others stop at 100, which mixes long
            // runs with many different tail lengths.
            const size_t pixels = 1 + rng() % (trial % 10 == 0 ? 1200 : 100);
            // 0 takes all planes from the whole 16-bit range, 1 uses only usual values, 2 adds one
            // edge value in a chroma plane, and 3 widens luma alone.
            const int kind = trial % 4;
            Planes samples(pixels);
            for (int c = 0; c < 3; ++c)
                for (auto& v : samples.plane[c])
                    v = static_cast<int16_t>(kind == 0 || (kind == 3 && c == 0) ? rng() : rng() % 700 - 200);
            if (kind == 2) {
                // The first four lie on both sides of the limits as they stand. The next four do
                // so after the offset form's change: (16415 - 32) >> 1 = 8191 but (16416 - 32) >>
                // 1 = 8192, and (-16352 - 32) >> 1 = -8192 but (-16353 - 32) >> 1 = -8193. Kind 2
                // comes up every fourth trial, so trial / 4 walks through the list in turn.
                const int16_t edges[] = {8191, 8192, -8192, -8193, 16415, 16416, -16352, -16353, 32767, -32768};
                samples.plane[1 + rng() % 2][rng() % pixels] = edges[trial / 4 % std::size(edges)];
            }
            for (bool offset : {false, true}) {
                std::vector<uint8_t> expected(3 * pixels), got(3 * pixels);
                (offset ? ConvertYCbCrOffsetToRgb : ConvertYCbCrToRgb)(samples.At().data(), expected.data(), pixels);
                // Expected bytes come from the plain functions for all kernels, so tying them to
                // the formulas during the first kernel's trials is enough.
                if (k == 0) {
                    // The plain bytes follow the inverse formulas pixel by pixel.
                    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
                    std::vector<uint8_t> formula(3 * pixels);
                    for (size_t i = 0; i < pixels; ++i) {
                        int y = samples.plane[0][i], cb = samples.plane[1][i], cr = samples.plane[2][i];
                        if (offset) {
                            // Luma wraps at 16 bits here: -32768 - 64 becomes 32704 and clamps to
                            // white, not black. A kernel that saturated the subtraction would fail
                            // on the full-range trials. Chroma is left in full integers.
                            y = static_cast<int16_t>(y - 64);
                            // Undoes the doubled chroma scale of the offset form: 287 gives 255 >>
                            // 1 = 127, the sample the plain form holds for the same pixel.
                            cb = (cb - 32) >> 1;
                            cr = (cr - 32) >> 1;
                        }
                        formula[3 * i] = clamp(y + ((22970 * cr) >> 14));
                        formula[3 * i + 1] = clamp(y + ((-5638 * cb - 11700 * cr) >> 14));
                        formula[3 * i + 2] = clamp(y + ((29032 * cb) >> 14));
                    }
                    ASSERT_EQ(expected, formula) << (offset ? "offset" : "plain") << " formula, " << pixels << " pixels";
                }
                (offset ? kernel.offset : kernel.plain)(samples.At().data(), got.data(), pixels);
                ASSERT_EQ(got, expected) << kernel.name << (offset ? " offset" : "");
            }
        }
    }
}

TEST(ColourConversion, EveryForwardKernelGivesThePlainSamples) {
    // Random pixels and the extremes, counts with and without a tail.
    std::mt19937 rng(34);
    EXPECT_STREQ(ForwardKernelFor(CodecConfig::Older).name, "plain");
    // Index 0 is the plain kernel, which the loop below also compares with itself.
    const ForwardKernel& plain = ForwardKernelAt(0);
    for (int k = 0; k < ForwardKernelCount(); ++k) {
        const ForwardKernel& kernel = ForwardKernelAt(k);
        for (int trial = 0; trial < 300; ++trial) {
            const size_t pixels = 1 + rng() % (trial % 10 == 0 ? 1031 : 70);
            // Every third trial uses only the bytes 0 and 255, which push the weighted sums to
            // their largest and smallest values.
            std::vector<uint8_t> rgb(3 * pixels);
            for (auto& b : rgb)
                b = static_cast<uint8_t>(trial % 3 == 0 ? (rng() % 2) * 255 : rng());
            // Pointers to members let one loop body run the same form from both kernels.
            for (auto form : {&ForwardKernel::packed, &ForwardKernel::offset}) {
                Planes expected(pixels), got(pixels);
                (plain.*form)(expected.At().data(), rgb.data(), pixels);
                (kernel.*form)(got.At().data(), rgb.data(), pixels);
                ASSERT_EQ(got.plane, expected.plane) << kernel.name;
            }
            for (auto form : {&ForwardKernel::luma, &ForwardKernel::lumaOffset}) {
                std::vector<uint8_t> expected(pixels), got(pixels);
                (plain.*form)(expected.data(), rgb.data(), pixels);
                (kernel.*form)(got.data(), rgb.data(), pixels);
                ASSERT_EQ(got, expected) << kernel.name;
            }
            // Conversion and luma in one pass: the two of them.
            const struct {
                // Each row names two separate routines and the combined one that must equal them.
                // The last row pairs packed planes with the offset luma, so the luma form cannot
                // be derived from the plane form.
                ForwardFunction planes;
                LumaFunction luma;
                ForwardLumaFunction both;
            } passes[] = {{ConvertRgbToYCbCrPacked, ExtractLuma, kernel.packedWithLuma},
                          {ConvertRgbToYCbCrOffset, ExtractLumaOffset, kernel.offsetWithLuma},
                          {ConvertRgbToYCbCrPacked, ExtractLumaOffset, kernel.packedWithLumaOffset}};
            for (const auto& pass : passes) {
                Planes expected(pixels), got(pixels);
                std::vector<uint8_t> expectedLuma(pixels), gotLuma(pixels);
                pass.planes(expected.At().data(), rgb.data(), pixels);
                pass.luma(expectedLuma.data(), rgb.data(), pixels);
                pass.both(got.At().data(), gotLuma.data(), rgb.data(), pixels);
                ASSERT_EQ(got.plane, expected.plane) << kernel.name;
                ASSERT_EQ(gotLuma, expectedLuma) << kernel.name;
            }
        }
    }
}

TEST(ColourConversion, PlainConversionWithLumaMatchesPixelFormulas) {
    // Runs of pixels longer than the loops' steps, with and without a tail;
    // the expected samples are the formulas worked per pixel.
    std::mt19937 rng(35);
    // Lengths just below, at and just above 64 and 128 show mistakes where a block loop hands over
    // to its tail; a length of 1 is all tail.
    for (size_t pixels : {1u, 63u, 64u, 65u, 127u, 128u, 129u, 300u, 1031u}) {
        std::vector<uint8_t> rgb(3 * pixels);
        for (auto& b : rgb)
            b = static_cast<uint8_t>(rng() % 5 == 0 ? (rng() % 2) * 255 : rng());
        Planes plain(pixels), offset(pixels);
        std::vector<uint8_t> luma(pixels), lumaOffset(pixels), lumaAlone(pixels), lumaOffsetAlone(pixels);
        // With the older configuration and false, the planes must come out in the plain form while
        // the luma bytes still follow the packed weights, as the checks below require.
        ConvertRgbToYCbCrWithLuma(CodecConfig::Older, false, plain.At().data(), luma.data(), rgb.data(), pixels);
        Planes plainWith(pixels);
        std::vector<uint8_t> lumaOffsetWith(pixels);
        ConvertRgbToYCbCrWithLumaOffset(CodecConfig::Older, plainWith.At().data(), lumaOffsetWith.data(), rgb.data(), pixels);
        // Both calls share the plane conversion and differ only in the luma bytes, so the planes
        // must agree.
        EXPECT_EQ(plainWith.plane, plain.plane);
        ForwardKernelAt(0).offsetWithLuma(offset.At().data(), lumaOffset.data(), rgb.data(), pixels);
        ExtractLuma(lumaAlone.data(), rgb.data(), pixels);
        ExtractLumaOffset(lumaOffsetAlone.data(), rgb.data(), pixels);
        for (size_t i = 0; i < pixels; ++i) {
            const int c0 = rgb[3 * i], c1 = rgb[3 * i + 1], c2 = rgb[3 * i + 2];
            // These weights add up to 32768, so a grey pixel keeps its value exactly. The packed
            // ones below add up to 32766, which takes white to 254.
            const int y = (9798 * c0 + 19235 * c1 + 3735 * c2) >> 15;
            // Each row's weights cancel (16384 - 10857 - 5527 = 0 and 16384 - 13719 - 2665 = 0),
            // so a grey pixel has zero chroma.
            const int b = 16384 * c2 - 10857 * c1 - 5527 * c0, r = 16384 * c0 - 13719 * c1 - 2665 * c2;
            const int packed = (9797 * c0 + 19234 * c1 + 3735 * c2) >> 15;
            SCOPED_TRACE(testing::Message() << pixels << " pixels, at " << i);
            ASSERT_EQ(plain.plane[0][i], y);
            ASSERT_EQ(plain.plane[1][i], b >> 15);
            ASSERT_EQ(plain.plane[2][i], r >> 15);
            ASSERT_EQ(offset.plane[0][i], y + 64);
            // A shift of 14 keeps one more bit of chroma than the plain form's 15, which is why
            // this sample cannot be had by adding 32 to the plain one.
            ASSERT_EQ(offset.plane[1][i], (b >> 14) + 32);
            ASSERT_EQ(offset.plane[2][i], (r >> 14) + 32);
            ASSERT_EQ(luma[i], packed);
            ASSERT_EQ(lumaAlone[i], packed);
            // The cap matters from 192 on, where adding 64 would pass 255 and wrap in a byte.
            ASSERT_EQ(lumaOffset[i], std::min(packed + 64, 255));
            ASSERT_EQ(lumaOffsetAlone[i], std::min(packed + 64, 255));
            ASSERT_EQ(lumaOffsetWith[i], std::min(packed + 64, 255));
        }
    }
}

TEST(ColourConversion, PlainFormsFollowTheirRowsForEveryPairOfChannels) {
    // Every (c0, c1) with c2 at either end and at random: each form against
    // its rows worked per pixel in 32 bits.
    std::mt19937 rng(36);
    // Three rounds over the 65536 pairs of c0 and c1, one for each way of choosing c2.
    const size_t pixels = 3 * 65536;
    std::vector<uint8_t> rgb(3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        // The casts keep one byte each, so the pair repeats every 65536 pixels. Pixel 65537 has c0
        // = 1, c1 = 0 and c2 = 255.
        rgb[3 * i] = static_cast<uint8_t>(i);
        rgb[3 * i + 1] = static_cast<uint8_t>(i >> 8);
        // Each sum rises or falls steadily with c2, so the two ends give its extremes for every
        // pair; the random round looks at values in between.
        rgb[3 * i + 2] = static_cast<uint8_t>(i < 65536 ? 0 : i < 2 * 65536 ? 255 : rng());
    }
    Planes plain(pixels), packed(pixels), offset(pixels), packedWith(pixels), offsetWith(pixels);
    std::vector<uint8_t> luma(pixels), lumaOffset(pixels), lumaWith(pixels), lumaOffsetWith(pixels);
    ConvertRgbToYCbCrPlain(plain.At().data(), rgb.data(), pixels);
    ConvertRgbToYCbCrPacked(packed.At().data(), rgb.data(), pixels);
    ConvertRgbToYCbCrOffset(offset.At().data(), rgb.data(), pixels);
    ExtractLuma(luma.data(), rgb.data(), pixels);
    ExtractLumaOffset(lumaOffset.data(), rgb.data(), pixels);
    // The combined passes get buffers of their own, so their output is judged separately from that
    // of the single passes.
    ForwardKernelAt(0).packedWithLuma(packedWith.At().data(), lumaWith.data(), rgb.data(), pixels);
    ForwardKernelAt(0).offsetWithLuma(offsetWith.At().data(), lumaOffsetWith.data(), rgb.data(), pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const int c0 = rgb[3 * i], c1 = rgb[3 * i + 1], c2 = rgb[3 * i + 2];
        const int y = 9798 * c0 + 19235 * c1 + 3735 * c2, yp = 9797 * c0 + 19234 * c1 + 3735 * c2;
        // The packed rows leave a remainder of 1 for grey where the plain rows cancel, but even
        // 255 >> 15 is 0, so grey still has zero chroma.
        const int b = 16384 * c2 - 10857 * c1 - 5527 * c0, bp = 16384 * c2 - 10856 * c1 - 5527 * c0;
        const int r = 16384 * c0 - 13719 * c1 - 2665 * c2, rp = 16384 * c0 - 13719 * c1 - 2664 * c2;
        const int16_t expectPlain[3] = {int16_t(y >> 15), int16_t(b >> 15), int16_t(r >> 15)};
        const int16_t expectPacked[3] = {int16_t(yp >> 15), int16_t(bp >> 15), int16_t(rp >> 15)};
        // Y can reach 319 and chroma 287 in this form, more than a byte holds, so the planes stay
        // 16 bits wide.
        const int16_t expectOffset[3] = {int16_t((y >> 15) + 64), int16_t((b >> 14) + 32), int16_t((r >> 14) + 32)};
        SCOPED_TRACE(testing::Message() << c0 << "," << c1 << "," << c2);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(plain.plane[c][i], expectPlain[c]);
            ASSERT_EQ(packed.plane[c][i], expectPacked[c]);
            ASSERT_EQ(packedWith.plane[c][i], expectPacked[c]);
            ASSERT_EQ(offset.plane[c][i], expectOffset[c]);
            ASSERT_EQ(offsetWith.plane[c][i], expectOffset[c]);
        }
        ASSERT_EQ(luma[i], yp >> 15);
        ASSERT_EQ(lumaWith[i], yp >> 15);
        ASSERT_EQ(lumaOffset[i], std::min((yp >> 15) + 64, 255));
        ASSERT_EQ(lumaOffsetWith[i], std::min((yp >> 15) + 64, 255));
    }
}

TEST(SubbandLayout, ListedSizes) {
    struct Case {
        int width, height, levels, llWidth, llHeight;
    };
    // Sides are halved, rounding up, while both are above 3. For 176 x 144 that gives 88 x 72, 44
    // x 36, 22 x 18, 11 x 9, 6 x 5 and 3 x 3, so six levels. For 3 x 10 the short side stops it at
    // once, and the low band is the whole picture.
    const Case cases[] = {{176, 144, 6, 3, 3}, {160, 120, 6, 3, 2}, {128, 96, 5, 4, 3}, {320, 240, 7, 3, 2},
                          {352, 288, 7, 3, 3}, {8, 8, 2, 2, 2},     {4, 4, 1, 2, 2},    {3, 10, 0, 3, 10}};
    for (const Case& c : cases) {
        const CSubbandLayout layout(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(layout.Levels(), c.levels);
        EXPECT_EQ(layout.LowBandWidth(), c.llWidth);
        EXPECT_EQ(layout.LowBandHeight(), c.llHeight);
    }
    const CSubbandLayout qcif(176, 144);
    // Level 0 is the last split made, 6 x 5 into 3 + 3 columns and 3 + 2 rows, with the extra row
    // on the low side. Higher indexes go towards the full picture, and level 5 splits 176 x 144
    // itself.
    const SubbandLevel& coarsest = qcif.Level(0);
    EXPECT_EQ(coarsest.lowWidth, 3);
    EXPECT_EQ(coarsest.highWidth, 3);
    EXPECT_EQ(coarsest.lowHeight, 3);
    EXPECT_EQ(coarsest.highHeight, 2);
    const SubbandLevel& finest = qcif.Level(5);
    EXPECT_EQ(finest.lowWidth, 88);
    EXPECT_EQ(finest.highHeight, 72);
}

TEST(Lifting, FirstUpdateRoundingDiffersBetweenConfigurations) {
    // Both start from the pair 1, 4. The high sample is 4 - 1 = 3, as the only even neighbour
    // predicts it alone. The current rounding then gives 1 + ((3 + 3 + 2) >> 2) = 3, while the
    // older one adds 1 and gives 2.
    int16_t older[2] = {1, 4}, current[2] = {1, 4};
    LiftForward53(older, 2, 1, LiftRounding::Older);
    LiftForward53(current, 2, 1, LiftRounding::Current);
    EXPECT_EQ(older[0], 2);
    EXPECT_EQ(older[1], 3);
    EXPECT_EQ(current[0], 3);
    EXPECT_EQ(current[1], 3);
    // The inverse needs the rounding used on the way forward, because it has to subtract the same
    // amount from the even sample.
    LiftInverse53(older, 2, 1, LiftRounding::Older);
    LiftInverse53(current, 2, 1, LiftRounding::Current);
    EXPECT_EQ(older[0], 1);
    EXPECT_EQ(current[0], 1);
    EXPECT_EQ(current[1], 4);
}

TEST(Wavelet, OddRowPassesItsLastSampleThroughAfterTheLowPart) {
    // Four equal rows of 10 20 30 40 50: the row lifts to low 10 33 50 and
    // high 0 10; the equal rows leave no vertical detail.
    std::vector<int16_t> picture(5 * 4 * 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(y * 5 + x) * 3 + c] = static_cast<int16_t>(10 * (x + 1));
    CWaveletTransform(5, 4, LiftRounding::Current).Forward(picture.data());
    // Only the first four samples are lifted: the highs are 20 - 20 = 0 and 40 - 30 = 10, the lows
    // 10 and 30 + ((0 + 10 + 2) >> 2) = 33. The 50 takes no part and lands between lows and highs.
    // A 5 x 4 picture has a single level, so no later pass alters this.
    const int16_t expected[5] = {10, 33, 50, 0, 10};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(picture[(y * 5 + x) * 3 + 2], y < 2 ? expected[x] : 0) << x << "," << y;
}

TEST(Wavelet, ForwardThenInverseIsLosslessForOddAndEvenSizes) {
    std::mt19937 rng(3);
    // Odd sides pass a sample through, and 162 turns odd after one halving. 3 x 3 has no level, so
    // the transform has nothing to do there.
    const int sizes[][2] = {{4, 4}, {5, 7}, {8, 8}, {11, 9}, {17, 33}, {162, 120}, {176, 144}, {3, 3}};
    for (const auto& size : sizes)
        for (LiftRounding rounding : {LiftRounding::Current, LiftRounding::Older}) {
            const int w = size[0], h = size[1];
            std::vector<int16_t> picture(static_cast<size_t>(w) * h * 3);
            for (auto& v : picture)
                v = static_cast<int16_t>(static_cast<int>(rng() % 601) - 300);
            const std::vector<int16_t> original = picture;
            CWaveletTransform transform(w, h, rounding);
            ASSERT_EQ(transform.Forward(picture.data()), 0);
            // Guards against a transform that does nothing, which would pass the round trip. It
            // applies only where at least one level exists.
            if (w > 3 && h > 3) {
                EXPECT_NE(picture, original);
            }
            ASSERT_EQ(transform.Inverse(picture.data()), 0);
            EXPECT_EQ(picture, original) << w << "x" << h << (rounding == LiftRounding::Older ? " older" : "");
        }
}

TEST(Wavelet, TransformEqualsTheOneDimensionalLiftingRunByRun) {
    // The transform's row and column passes against the plain run lifting
    // with its de-interleaving, on full 16-bit samples (sums wrap).
    auto forwardRun = [](std::vector<int16_t> run, LiftRounding rounding) {
        // Lifting needs whole pairs, so m drops the last sample of an odd run.
        const int n = static_cast<int>(run.size()), m = n & ~1;
        LiftForward53(run.data(), m, 1, rounding);
        std::vector<int16_t> out;
        for (int i = 0; i < m; i += 2)
            out.push_back(run[static_cast<size_t>(i)]);
        if (n & 1)  // the passed-through last sample follows the low part
            out.push_back(run[static_cast<size_t>(n - 1)]);
        for (int i = 1; i < m; i += 2)
            out.push_back(run[static_cast<size_t>(i)]);
        return out;
    };
    std::mt19937 rng(17);
    const int sizes[][2] = {{4, 4}, {5, 7}, {12, 9}, {19, 16}, {40, 33}};
    for (const auto& size : sizes)
        for (LiftRounding rounding : {LiftRounding::Current, LiftRounding::Older}) {
            const int w = size[0], h = size[1];
            std::vector<int16_t> picture(static_cast<size_t>(w) * h * 3);
            for (auto& v : picture)
                v = static_cast<int16_t>(rng());
            std::vector<int16_t> expected = picture;
            // Each round works on the low block left by the one before, c by d in the top left
            // corner, while the row step stays the full width w.
            for (int c = w, d = h; c > 3 && d > 3; c = (c + 1) / 2, d = (d + 1) / 2)
                for (int k = 0; k < 3; ++k) {
                    // Rows come before columns. Both steps round, so the other order could give
                    // different samples.
                    for (int r = 0; r < d; ++r) {
                        std::vector<int16_t> run;
                        for (int x = 0; x < c; ++x)
                            run.push_back(expected[(static_cast<size_t>(r) * w + x) * 3 + k]);
                        run = forwardRun(run, rounding);
                        for (int x = 0; x < c; ++x)
                            expected[(static_cast<size_t>(r) * w + x) * 3 + k] = run[static_cast<size_t>(x)];
                    }
                    for (int x = 0; x < c; ++x) {
                        std::vector<int16_t> run;
                        for (int r = 0; r < d; ++r)
                            run.push_back(expected[(static_cast<size_t>(r) * w + x) * 3 + k]);
                        run = forwardRun(run, rounding);
                        for (int r = 0; r < d; ++r)
                            expected[(static_cast<size_t>(r) * w + x) * 3 + k] = run[static_cast<size_t>(r)];
                    }
                }
            CWaveletTransform transform(w, h, rounding);
            std::vector<int16_t> got = picture;
            ASSERT_EQ(transform.Forward(got.data()), 0);
            EXPECT_EQ(got, expected) << w << "x" << h;
            // Wrapped sums do no harm to the round trip: the inverse subtracts the same amounts
            // modulo 65536 and lands on the original samples.
            ASSERT_EQ(transform.Inverse(got.data()), 0);
            EXPECT_EQ(got, picture) << w << "x" << h;
        }
}

TEST(Wavelet, EveryLiftKernelGivesThePlainSteps) {
    // Full 16-bit samples (the sums wrap), every length up to a few vectors
    // of 16.
    std::mt19937 rng(18);
    EXPECT_STREQ(LiftKernelFor(CodecConfig::Older).name, "plain");
    const LiftKernel& plain = LiftKernelAt(0);
    using Step = void (*)(int16_t*, const int16_t*, const int16_t*, const int16_t*, int);
    for (int k = 0; k < LiftKernelCount(); ++k) {
        const LiftKernel& kernel = LiftKernelAt(k);
        for (int trial = 0; trial < 800; ++trial) {
            // Includes 0, where a kernel must leave its output alone, and goes up to 79.
            const int n = static_cast<int>(rng() % 80);
            // One element more than the steps need. It keeps the buffers non-empty at n = 0, and
            // since whole vectors are compared, a kernel that changed element n would be noticed.
            std::vector<int16_t> x(2 * n + 1), a(n + 1), b(n + 1);
            for (auto* v : {&x, &a, &b})
                for (auto& s : *v)
                    s = TestSample(rng, trial % 2);
            const Step steps[][2] = {{plain.unpredict, kernel.unpredict}, {plain.unupdate, kernel.unupdate}};
            if (k == 0) {  // the plain steps against their sums in full integers
                std::vector<int16_t> unpredicted(n), unupdated(n);
                plain.unpredict(unpredicted.data(), x.data(), a.data(), b.data(), n);
                plain.unupdate(unupdated.data(), x.data(), a.data(), b.data(), n);
                for (int i = 0; i < n; ++i) {
                    // The sum needs 17 bits: 32767 + 1 halves to 16384 here, while a sum wrapped
                    // at 16 bits would give -16384. Only the final result is cut to 16 bits.
                    ASSERT_EQ(unpredicted[i], static_cast<int16_t>(x[i] + ((a[i] + b[i]) >> 1))) << "n " << n;
                    ASSERT_EQ(unupdated[i], static_cast<int16_t>(x[i] - ((a[i] + b[i] + 2) >> 2))) << "n " << n;
                }
            }
            for (const auto& step : steps) {
                std::vector<int16_t> expected(n + 1), got(n + 1);
                step[0](expected.data(), x.data(), a.data(), b.data(), n);
                step[1](got.data(), x.data(), a.data(), b.data(), n);
                ASSERT_EQ(got, expected) << kernel.name << " n " << n;
                // Refills the output with the input, so that the second call reads and writes the
                // same memory. A kernel that reads a sample after overwriting it fails here.
                std::copy(x.begin(), x.begin() + n, got.begin());  // in place: out is x
                step[1](got.data(), got.data(), a.data(), b.data(), n);
                ASSERT_EQ(got, expected) << kernel.name << " in place, n " << n;
            }
            std::vector<int16_t> even(x.begin(), x.begin() + n + 1), evenK = even;
            std::vector<int16_t> run(2 * n + 1), runK(2 * n + 1);
            // Longer than 2 * n by one, so that the odd row below can take its addend from add + 1
            // and still find 2 * n samples.
            std::vector<int16_t> addend(2 * n + 1);
            for (auto& s : addend)
                s = static_cast<int16_t>(rng());
            // Each expansion runs first without a prediction and then with one added to its
            // samples.
            for (const int16_t* add : {static_cast<const int16_t*>(nullptr), static_cast<const int16_t*>(addend.data())}) {
                std::vector<int16_t> scratch(n + 1);
                plain.expand(a.data(), run.data(), n, add, scratch.data());
                kernel.expand(a.data(), runK.data(), n, add, scratch.data());
                ASSERT_EQ(runK, run) << kernel.name << " expand n " << n;
                if (k == 0)  // the plain expansion against its sums
                    for (int i = 0; i < 2 * n; ++i) {
                        // Even places copy a low sample and odd places take the mean of two, with
                        // the last one repeated at the end: 10, 20 expands to 10, 15, 20, 20. This
                        // equals the inverse lift of a row whose high part is all zero, since the
                        // update term (0 + 0 + 2) >> 2 is 0.
                        const int j = i / 2, l = a[j], r = a[std::min(j + 1, n - 1)];
                        ASSERT_EQ(run[i], static_cast<int16_t>((i % 2 ? (l + r) >> 1 : l) + (add ? add[i] : 0))) << "n " << n;
                    }
                // Here n low samples sit at the start of the buffer that receives 2 * n results,
                // so a kernel must not overwrite low samples it has yet to read.
                std::copy(a.begin(), a.begin() + n, runK.begin());  // in place: run is low
                kernel.expand(runK.data(), runK.data(), n, add, scratch.data());
                ASSERT_EQ(runK, run) << kernel.name << " expand in place, n " << n;
                // The expansion of the means: that of the averaged run.
                std::vector<int16_t> means(n + 1);
                // With no vertical detail an odd row is the mean of the low rows around it.
                // expandMean must equal averaging first and expanding after, and expandTwo must
                // give the even and the odd row from one call.
                plain.average(means.data(), a.data(), b.data(), n);
                plain.expand(means.data(), run.data(), n, add, scratch.data());
                kernel.expandMean(a.data(), b.data(), runK.data(), n, add, scratch.data());
                ASSERT_EQ(runK, run) << kernel.name << " expand means n " << n;
                // Both at once, the odd row with an addend of its own.
                const int16_t* addOdd = add ? add + 1 : nullptr;
                std::vector<int16_t> twoEven(2 * n + 1), twoOdd(2 * n + 1), twoEvenK(2 * n + 1), twoOddK(2 * n + 1);
                plain.expand(a.data(), twoEven.data(), n, add, scratch.data());
                plain.expandMean(a.data(), b.data(), twoOdd.data(), n, addOdd, scratch.data());
                kernel.expandTwo(a.data(), b.data(), twoEvenK.data(), twoOddK.data(), n, add, addOdd, scratch.data());
                ASSERT_EQ(twoEvenK, twoEven) << kernel.name << " expand two n " << n;
                ASSERT_EQ(twoOddK, twoOdd) << kernel.name << " expand two n " << n;
            }
            plain.average(even.data(), a.data(), b.data(), n);
            kernel.average(evenK.data(), a.data(), b.data(), n);
            ASSERT_EQ(evenK, even) << kernel.name;
            std::vector<int16_t> inPlace = b;  // out is b
            kernel.average(inPlace.data(), a.data(), inPlace.data(), n);
            // Only the first n samples count here, because inPlace keeps b's own last element and
            // even keeps x's.
            ASSERT_TRUE(std::equal(inPlace.begin(), inPlace.begin() + n, even.begin())) << kernel.name << " in place, n " << n;
            std::vector<int16_t> sparse(n + 1, 0);
            // One trial in three stays all zero. In the others a single small value sits at a
            // random place, so a kernel that misses a lane or the tail gives the wrong answer.
            if (n > 0 && trial % 3)
                sparse[rng() % n] = static_cast<int16_t>(1 + rng() % 3);
            ASSERT_EQ(kernel.anyNonzero(sparse.data(), n), plain.anyNonzero(sparse.data(), n)) << kernel.name;
            // The coder's limited samples and their squares, with extremes.
            std::vector<int16_t> p(n + 1), r(n + 1);
            for (auto* v : {&p, &r})
                for (auto& s : *v)
                    s = TestSample(rng, true);
            // A null reference means the samples are limited as they are; otherwise the reference
            // is subtracted first.
            for (const int16_t* ref : {static_cast<const int16_t*>(nullptr), static_cast<const int16_t*>(r.data())})
                for (bool squares : {false, true}) {
                    std::vector<int16_t> expected = p, got = p;
                    const uint64_t sum = plain.limit(expected.data(), ref, n, squares);
                    if (k == 0) {  // the plain samples and sum against full integers
                        uint64_t full = 0;
                        for (int i = 0; i < n; ++i) {
                            // The difference is taken in full integers before the cut: 32767 -
                            // (-32768) = 65535 becomes 32767. Without a reference -32768 becomes
                            // -32767, so the range is the same on both sides of zero.
                            const int v = std::clamp(p[i] - (ref ? ref[i] : 0), -32767, 32767);
                            ASSERT_EQ(expected[i], v) << "n " << n;
                            // One square can reach 32767 * 32767, just under 2^30, so five of them
                            // already overflow 32 bits and the sum has to be 64 bits wide.
                            full += static_cast<uint64_t>(int64_t{v} * v);
                        }
                        // When squares are not asked for, the sum must be 0, not merely ignored.
                        ASSERT_EQ(sum, squares ? full : 0) << "n " << n;
                    }
                    ASSERT_EQ(kernel.limit(got.data(), ref, n, squares), sum) << kernel.name << " n " << n;
                    ASSERT_EQ(got, expected) << kernel.name << " n " << n;
                }
        }
    }
}

TEST(Wavelet, EveryRowAndColumnKernelLiftsLikeThePlainSums) {
    // Odd and even rows of full 16-bit samples (the sums wrap) against the
    // plain run lifting, de-interleaved; the last sample of an odd row is
    // the caller's and stays out of the comparison.
    std::mt19937 rng(19);
    for (int k = 0; k < LiftKernelCount(); ++k) {
        const LiftKernel& kernel = LiftKernelAt(k);
        // Starts at 4, the shortest side the transform still splits, and runs through each length
        // so that all tail sizes occur.
        for (int n = 4; n <= 140; ++n)
            for (int trial = 0; trial < 4; ++trial) {
                std::vector<int16_t> in(n), row(n), scratch(n);
                for (auto& s : in)
                    s = TestSample(rng, trial % 2);
                std::vector<int16_t> run = in;
                // The high part starts at low, not at half. For n = 5 the lows fill 0 and 1, the
                // highs 3 and 4, and place 2 is left for the sample passed through.
                const int half = n / 2, low = (n + 1) / 2;
                LiftForward53(run.data(), 2 * half, 1, LiftRounding::Current);
                kernel.forwardRow(in.data(), row.data(), n, scratch.data());
                for (int j = 0; j < half; ++j) {
                    ASSERT_EQ(row[j], run[2 * j]) << kernel.name << " n " << n << " low " << j;
                    ASSERT_EQ(row[low + j], run[2 * j + 1]) << kernel.name << " n " << n << " high " << j;
                }
                // And back in place, with an addend and without.
                std::vector<int16_t> addend(n), lifted = row, back(n + 16);
                for (auto& s : addend)
                    s = static_cast<int16_t>(rng());
                // Bit 1 of the trial picks the addend and bit 0 the value range, so the four
                // trials cover each combination once.
                const bool add = trial & 2;
                // Turns the de-interleaved row back into picture order within row itself; the last
                // argument is a separate buffer of n + 16 samples.
                kernel.inverseRow(row.data(), n, add ? addend.data() : nullptr, back.data());
                for (int i = 0; i < 2 * half; ++i)
                    ASSERT_EQ(row[i], static_cast<int16_t>(in[i] + (add ? addend[i] : 0))) << kernel.name << " n " << n;
                // For an odd n the inverse must leave the last place as it was, still holding a
                // high sample. Setting the passed-through sample there is the caller's task.
                if (n & 1) {
                    ASSERT_EQ(row[n - 1], lifted[n - 1]) << kernel.name << " n " << n;
                }
            }
        // A column pass's row pair against its sums in full integers, with
        // the high row above and without it.
        for (int n = 1; n <= 40; ++n)
            for (int trial = 0; trial < 8; ++trial) {
                std::vector<int16_t> x0(n), x1(n), x2(n), before(n);
                for (auto* v : {&x0, &x1, &x2, &before})
                    for (auto& s : *v)
                        s = TestSample(rng, trial % 2);
                const bool above = trial & 2;
                std::vector<int16_t> low(n), high(n);
                kernel.columnPair(low.data(), high.data(), x0.data(), x1.data(), x2.data(), above ? before.data() : nullptr, n);
                for (int i = 0; i < n; ++i) {
                    // Wrapped to 16 bits before the update uses it, because the wrapped value is
                    // the one stored in the high row and read again by the inverse.
                    const int16_t h = static_cast<int16_t>(x1[i] - ((x0[i] + x2[i]) >> 1));
                    ASSERT_EQ(high[i], h) << kernel.name << " n " << n;
                    // At the top edge there is no high row above, so this pair's own high sample
                    // counts twice: (h + h + 2) >> 2.
                    ASSERT_EQ(low[i], static_cast<int16_t>(x0[i] + (((above ? before[i] : h) + h + 2) >> 2)))
                        << kernel.name << " n " << n;
                }
            }
    }
}

TEST(Wavelet, SparseInverseSkipsOnlyRowsThatAreZero) {
    // A residual's inverse told where the coefficients lie (first column and
    // levels per row) equals the one that scans every row, with or without a
    // prediction added, in both roundings.
    std::mt19937 rng(31);
    for (LiftRounding rounding : {LiftRounding::Current, LiftRounding::Older})
        for (auto [w, h] : {std::pair{16, 16}, {24, 17}, {33, 40}, {64, 48}}) {
            CWaveletTransform transform(w, h, rounding);
            const CSubbandLayout& layout = transform.Layout();
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<int16_t> coefficients(w * h, 0), addend(w * h);
                for (auto& v : addend)
                    v = static_cast<int16_t>(rng() % 512 - 256);
                // The low band is filled in each trial, as in a real picture; the few strays set
                // afterwards may fall anywhere in the plane.
                for (int y = 0; y < layout.LowBandHeight(); ++y)
                    for (int x = 0; x < layout.LowBandWidth(); ++x)
                        coefficients[y * w + x] = static_cast<int16_t>(rng() % 256);
                for (int k = static_cast<int>(rng() % 12); k > 0; --k)
                    coefficients[rng() % coefficients.size()] = static_cast<int16_t>(rng() % 64 - 32);
                // A row without coefficients keeps the value w, one past its last column, and no
                // level bits.
                std::vector<int> first(h, w);
                std::vector<uint32_t> levels(h, 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        if (coefficients[y * w + x] == 0)
                            continue;
                        first[y] = std::min(first[y], x);
                        // Bit i says that the row has a coefficient in the high columns of level
                        // i, with level 0 the coarsest. For w = 16 the splits are 2 + 2, 4 + 4 and
                        // 8 + 8, so column 9 sets bit 2 and column 1 sets none.
                        for (int i = 0; i < layout.Levels(); ++i)
                            if (x >= layout.Level(i).lowWidth && x < layout.Level(i).lowWidth + layout.Level(i).highWidth)
                                levels[y] |= 1u << i;
                    }
                for (const int16_t* add : {static_cast<const int16_t*>(nullptr), static_cast<const int16_t*>(addend.data())}) {
                    // told starts with noise, so a row that is skipped but not written would keep
                    // stale samples and show up as a difference.
                    std::vector<int16_t> scanned(w * h), told(w * h);  // the last picture's samples
                    for (auto& v : told)
                        v = static_cast<int16_t>(rng());
                    // A null first makes the inverse scan the rows for itself; this result is the
                    // reference for the call that is told.
                    transform.InversePlane(coefficients.data(), w, scanned.data(), w, nullptr, add);
                    transform.InversePlane(coefficients.data(), w, told.data(), w, first.data(), add, levels.data());
                    ASSERT_EQ(told, scanned) << w << "x" << h << " trial " << trial;
                }
            }
        }
}

TEST(Wavelet, DampChromaClearsTheFinestHighBandAndHalvesOneRow) {
    const int w = 16, h = 16;
    std::vector<int16_t> planes[3];
    for (auto& p : planes)
        p.assign(w * h, 7);
    int16_t* pointers[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    const int widths[3] = {w, w, w}, heights[3] = {h, h, h};
    const int flags[3] = {0, 1, 4};  // 16 x 16 has three levels: flag 4 leaves its plane alone
    DampChroma(pointers, widths, heights, flags);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The finest split of 16 x 16 is at 8: columns 8 to 15 of the upper rows are cleared,
            // row 8 as the first of the lower half goes from 7 to 2 over its full width, and the
            // rest stays as it was.
            const int expected = y < 8 ? (x < 8 ? 7 : 0) : y == 8 ? 2 : 7;
            ASSERT_EQ(planes[1][y * w + x], expected) << x << "," << y;
            ASSERT_EQ(planes[0][y * w + x], 7);
            ASSERT_EQ(planes[2][y * w + x], 7);
        }
}

TEST(OutputRows, CopiesAtTheSampleStrideAndFillsUncoveredPixels) {
    // A 2 x 2 picture into a 3 x 3 sample: RGB24 rows of 12 bytes (9 padded).
    const uint8_t picture[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The fill value appears nowhere in the picture, so a byte that was not written can be
    // recognised.
    std::vector<uint8_t> out(36, 0xEE);
    // The result counts picture bytes without padding, 3 * 3 * 3 = 27, although the rows lie 12
    // bytes apart in the sample.
    EXPECT_EQ(WriteOutputRows(picture, 2, 2, out.data(), out.size(), 3, 3, kPictureRgb24), 27u);
    // The missing third pixel repeats the last one of its row (4, 5, 6), and the missing third row
    // repeats the second row in the same way.
    const uint8_t row0[9] = {1, 2, 3, 4, 5, 6, 4, 5, 6};
    const uint8_t row1[9] = {7, 8, 9, 10, 11, 12, 10, 11, 12};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9), std::vector<uint8_t>(row0, row0 + 9));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 21), std::vector<uint8_t>(row1, row1 + 9));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 24, out.begin() + 33), std::vector<uint8_t>(row1, row1 + 9));
    EXPECT_EQ(out[9], 0xEE);  // row padding untouched

    const uint8_t picture565[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> out565(24, 0xEE);  // rows of 8 bytes for 3 pixels
    // Two bytes per pixel give 3 * 3 * 2 = 18. Byte 4 is the repeated pixel's first byte (3), byte
    // 13 its second byte in the next row (8), and byte 21 the same in the repeated row.
    EXPECT_EQ(WriteOutputRows(picture565, 2, 2, out565.data(), out565.size(), 3, 3, kPictureRgb565), 18u);
    EXPECT_EQ(out565[4], 3);
    EXPECT_EQ(out565[13], 8);
    EXPECT_EQ(out565[16 + 5], 8);

    // An unknown format and a sample too small for the rows both report 0 bytes. In the second
    // call the stated size of 20 decides, not the real 36.
    EXPECT_EQ(WriteOutputRows(picture, 2, 2, out.data(), out.size(), 3, 3, 5), 0u);
    EXPECT_EQ(WriteOutputRows(picture, 2, 2, out.data(), 20, 3, 3, kPictureRgb24), 0u);
}
