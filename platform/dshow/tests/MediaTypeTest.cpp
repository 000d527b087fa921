/*
 * Tests the value helpers of the layer: media types and their format blocks, matching against
 * partial types, the mapping from FOURCC codes to subtype GUIDs, bitmap sizes and reference times.
 * The tests share no state and need no COM setup; most compare results with constants worked out
 * by hand. Format blocks are changed through one copy and read through another to prove that they
 * are separate.
 */
#include <gtest/gtest.h>

#include <lmdshow/BaseClasses.h>

#include <cstring>

namespace {

TEST(MediaType, CopiesOwnTheirFormatBlock) {
    CMediaType a(&MEDIATYPE_Video);
    a.SetSubtype(&MEDIASUBTYPE_RGB24);
    a.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(a.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    ASSERT_NE(vih, nullptr);
    vih->bmiHeader.biWidth = 160;

    CMediaType b(a);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.Format(), b.Format());
    // Changing the copy must leave a at 160, which the type made from a below confirms.
    reinterpret_cast<VIDEOINFOHEADER*>(b.Format())->bmiHeader.biWidth = 176;
    EXPECT_TRUE(a != b);

    AM_MEDIA_TYPE* task = CreateMediaType(&a);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->cbFormat, sizeof(VIDEOINFOHEADER));
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(task->pbFormat)->bmiHeader.biWidth, 160);
    // Frees both the format block and the structure that CreateMediaType allocated.
    DeleteMediaType(task);

    // Growing keeps the leading bytes.
    ASSERT_NE(a.ReallocFormatBuffer(sizeof(VIDEOINFO)), nullptr);
    EXPECT_EQ(a.FormatLength(), sizeof(VIDEOINFO));
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(a.Format())->bmiHeader.biWidth, 160);
    a.ResetFormatBuffer();
    EXPECT_EQ(a.Format(), nullptr);
    EXPECT_EQ(a.FormatLength(), 0u);
}

TEST(MediaType, PartialTypesMatchOnTheFieldsTheyGive) {
    CMediaType full(&MEDIATYPE_Audio);
    full.SetSubtype(&MEDIASUBTYPE_PCM);
    full.SetFormatType(&FORMAT_WaveFormatEx);
    // Mono, 8000 samples a second at 8 bits, hence 8000 bytes a second and a block of 1 byte.
    WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    ASSERT_TRUE(full.SetFormat(reinterpret_cast<BYTE*>(&wfx), sizeof wfx));

    struct Case {
        const GUID* major;
        const GUID* sub;
        bool matches;
    } cases[] = {
        {&GUID_NULL, &GUID_NULL, true},
        {&MEDIATYPE_Audio, &GUID_NULL, true},
        {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, true},
        {&MEDIATYPE_Video, &GUID_NULL, false},
        {&MEDIATYPE_Audio, &MEDIASUBTYPE_RGB24, false},
    };
    for (const Case& c : cases) {
        CMediaType partial(c.major);
        partial.SetSubtype(c.sub);
        // Holds even when major type and subtype are both given, because the format type is still
        // unset. GUID_NULL in a field matches anything.
        EXPECT_TRUE(partial.IsPartiallySpecified());
        EXPECT_EQ(full.MatchesPartial(&partial), c.matches);
    }
    EXPECT_FALSE(full.IsPartiallySpecified());
    EXPECT_TRUE(full.MatchesPartial(&full));
}

TEST(MediaType, FourccMapsToItsSubtypeGuid) {
    // "XK40" and "YQJ3" as the codec filters register them.
    const GUID xk40 = {0x30344B58, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    // The code's first character is the lowest byte: Y is 0x59, Q 0x51, J 0x4A and 3 0x33, which
    // reads 0x334A5159 as a number.
    const GUID yqj3 = {0x334A5159, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    EXPECT_TRUE(IsEqualGUID(FOURCCMap(MAKEFOURCC('X', 'K', '4', '0')), xk40));
    EXPECT_TRUE(IsEqualGUID(FOURCCMap(MAKEFOURCC('Y', 'Q', 'J', '3')), yqj3));
    EXPECT_EQ(FOURCCMap(&yqj3).GetFOURCC(), static_cast<DWORD>(MAKEFOURCC('Y', 'Q', 'J', '3')));
    EXPECT_TRUE(IsEqualGUID(FOURCCMap(WAVE_FORMAT_PCM), MEDIASUBTYPE_PCM));
}

TEST(MediaType, BitmapSizesPadRowsToFourBytes) {
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD size;
    } cases[] = {
        {160, 120, 24, 57600},
        {161, 120, 24, 484 * 120},   // 483 bytes padded to 484
        {160, -120, 24, 57600},      // top-down counts its rows the same
        {176, 144, 16, 50688},
        {1, 1, 8, 4},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER bih{};
        bih.biSize = sizeof bih;
        bih.biWidth = c.width;
        bih.biHeight = c.height;
        bih.biBitCount = c.bits;
        // Rows are rounded up to whole 32-bit units: 161 pixels of 24 bits are 483 bytes, stored
        // as 484. A single 8-bit pixel takes 4 bytes.
        EXPECT_EQ(GetBitmapSize(&bih), c.size) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(DIBSIZE(bih), c.size);
    }
    VIDEOINFO vi{};
    EXPECT_EQ(HEADER(&vi), &vi.bmiHeader);
}

TEST(RefTime, ConvertsMillisecondsAndUnits) {
    // The argument's type selects the constructor: a LONG is milliseconds, a REFERENCE_TIME is
    // units of 100 ns. 1500 ms become 15000000 units, and UNITS / 2 adds 500 ms.
    CRefTime t(LONG{1500});
    EXPECT_EQ(t.GetUnits(), 15000000);
    EXPECT_EQ(t.Millisecs(), 1500);
    t += CRefTime(REFERENCE_TIME{UNITS / 2});
    EXPECT_EQ(t.Millisecs(), 2000);
}

}  // namespace
