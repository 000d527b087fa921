/*
 * Checks the engine's calculations on plain numbers, with no graph, device or window. The codec
 * mode, picture placement, capture size and address text are pure functions, run over tables of
 * inputs and expected results. The stream states and statistics keep state between calls, so their
 * tests are sequences in which each step depends on the ones before. Both also report whether a
 * call changed anything, and the tests check that result along with the stored values.
 */
#include <gtest/gtest.h>

#include "EngineRules.h"

namespace {

using namespace core;

TEST(CodecMode, ByClassAndPreference)
{
    // Classes 0 and 1 give mode 0 whatever the preference, even 9. Class 2 gives 0 for preferences
    // 0 and 1 only, and classes 3 and 4 for preference 0 only. Everything else, including a class
    // outside 0 to 4, gives 1.
    struct Case {
        int bandwidthClass, preference, mode;
    } cases[] = {
        {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0},  {2, 0, 0},  {2, 1, 0},
        {2, 2, 1}, {3, 0, 0}, {3, 1, 1}, {3, 2, 1}, {4, 0, 0}, {4, 1, 1},  {4, 2, 1},  {5, 0, 1},
        {-1, 0, 1}, {2, 7, 1}, {2, -3, 1}, {0, 9, 0}, {4, 3, 1}, {1000, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodecModeFor(c.bandwidthClass, c.preference), c.mode) << c.bandwidthClass << "/" << c.preference;
}

TEST(FitPicture, CentredInTheWindow)
{
    // The picture keeps its shape and fractions are dropped. In 320 x 200, a 160 x 120 picture is
    // 200 high and 266 wide, so left is (320 - 266) / 2 = 27 and right 293. In 300 x 300, 176 x
    // 144 gives height 245, and 245 * 176 / 144 gives 299, one pixel short of the window.
    struct Case {
        int cw, ch, width, height;
        // A picture size of zero or less expects the empty rectangle, so such input must not reach
        // a division.
        PictureRect rect;
    } cases[] = {
        {320, 200, 160, 120, {27, 0, 293, 200}},
        {100, 300, 160, 120, {0, 112, 100, 187}},
        {320, 240, 160, 120, {0, 0, 320, 240}},
        {160, 120, 320, 240, {0, 0, 160, 120}},
        {300, 300, 176, 144, {0, 27, 299, 272}},  // 299 x 245
        {0, 0, 160, 120, {0, 0, 0, 0}},
        {320, 240, 0, 120, {}},
        {320, 240, 160, 0, {}},
        {320, 240, -160, 120, {}},
        {1920, 1080, 65535, 65535, {420, 0, 1500, 1080}},
    };
    for (const Case& c : cases) {
        PictureRect r = FitPicture(c.cw, c.ch, c.width, c.height);
        EXPECT_EQ(r, c.rect) << c.cw << "x" << c.ch << " " << c.width << "x" << c.height << ": " << r.left << ","
                             << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(CaptureSize, DVCamerasDeliverAnEighth)
{
    // For DV, 720 / 8 is 90 but the width comes out as 88, while the height is a plain eighth with
    // the fraction dropped: 487 gives 60. Other sources pass unchanged, including the negative
    // height of a top-down bitmap.
    struct Case {
        int width, height;
        bool dv;
        int outWidth, outHeight;
    } cases[] = {
        {720, 480, true, 88, 60}, {720, 576, true, 88, 72}, {720, 487, true, 88, 60},
        {160, 120, false, 160, 120}, {320, -240, false, 320, -240},
    };
    for (const Case& c : cases) {
        const CaptureSize size = CaptureSizeOf(c.width, c.height, c.dv);
        EXPECT_EQ(size.width, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.outHeight) << c.width << "x" << c.height;
    }
}

TEST(DottedAddress, BytesInMemoryOrder)
{
    // The lowest byte is printed first: 0x7F is 127, then two zeros, then 1.
    EXPECT_EQ(DottedAddress(0x0100007F), "127.0.0.1");  // 127.0.0.1 in network order
    EXPECT_EQ(DottedAddress(0x7F000001), "1.0.0.127");  // the same in host order
    EXPECT_EQ(DottedAddress(0), "0.0.0.0");
    EXPECT_EQ(DottedAddress(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(DottedAddress(0x0A01A8C0), "192.168.1.10");
}

TEST(StreamStates, EachConferenceStreamHasItsOwnByte)
{
    StreamStates s;
    EXPECT_TRUE(s.Set(StateSlot::VideoReceive, 1));
    EXPECT_TRUE(s.Set(StateSlot::VideoSend, 2));
    EXPECT_TRUE(s.Set(StateSlot::AudioReceive, 3));
    EXPECT_TRUE(s.Set(StateSlot::AudioSend, 4));
    // From the lowest byte up: video receive, video send, audio receive, audio send.
    EXPECT_EQ(s.ConferenceWord(), 0x04030201u);
    // The same state again is not a change, whatever the other bytes hold.
    EXPECT_FALSE(s.Set(StateSlot::VideoSend, 2));
    EXPECT_FALSE(s.Set(StateSlot::AudioSend, 4));
    EXPECT_TRUE(s.Set(StateSlot::AudioReceive, 0));
    EXPECT_EQ(s.ConferenceWord(), 0x04000201u);
    EXPECT_FALSE(s.Set(StateSlot::AudioReceive, 0));

    // A slot starts at 0, so setting 0 first is no change.
    EXPECT_FALSE(s.Set(StateSlot::Preview, 0));
    EXPECT_TRUE(s.Set(StateSlot::Playback, 2));
    EXPECT_TRUE(s.Set(StateSlot::Record, 4));
    EXPECT_FALSE(s.Set(StateSlot::Record, 4));
    // The playback and record states are kept outside the word, which still holds its earlier
    // value.
    EXPECT_EQ(s.ConferenceWord(), 0x04000201u);
}

TEST(StreamStates, ByKind)
{
    StreamStates s;
    s.Set(StateSlot::VideoReceive, 1);
    s.Set(StateSlot::AudioReceive, 2);
    s.Set(StateSlot::VideoSend, 3);
    s.Set(StateSlot::AudioSend, 4);
    s.Set(StateSlot::Playback, 2);
    s.Set(StateSlot::Record, 3);
    s.Set(StateSlot::Preview, 1);
    // The kinds do not follow the byte order: kind 1 is audio receive, which has the third byte,
    // and kind 2 is video send. The preview was set to 1 but has no kind, so 6 and 7 give 0, as
    // does -1.
    const unsigned expected[] = {1, 2, 3, 4, 2, 3};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(s.GetByKind(kind), expected[kind]) << kind;
    EXPECT_EQ(s.GetByKind(6), 0u);
    EXPECT_EQ(s.GetByKind(7), 0u);
    EXPECT_EQ(s.GetByKind(-1), 0u);
}

TEST(StatFigures, FirstReadingAfterAResetOnlyTakesTheTime)
{
    StatFigures f;
    // The arguments are the sample count, the byte count and the time in milliseconds. With no
    // earlier reading there is no difference to take, so the 5000 bytes become the baseline and
    // are not counted.
    EXPECT_FALSE(f.Update(10, 5000, 3000));
    EXPECT_EQ(f.elapsed, 3000u);
    EXPECT_EQ(f.frameRate, 0.0f);
    EXPECT_EQ(f.bytesSinceReset, 0u);
    // One second later: 5 samples and 1024 bytes.
    EXPECT_TRUE(f.Update(15, 6024, 4000));
    EXPECT_FLOAT_EQ(f.frameRate, 5.0f);
    // The unit is 1024 bits per second: 1024 bytes * 8 / 1024 over one second is 8. The next
    // reading has 3072 bytes over two seconds, which gives 12.
    EXPECT_FLOAT_EQ(f.bitRate, 8.0f);
    EXPECT_EQ(f.bytesSinceReset, 1024u);
    // 2 s with 3072 bytes and 30 samples.
    EXPECT_TRUE(f.Update(45, 9096, 6000));
    EXPECT_FLOAT_EQ(f.frameRate, 15.0f);
    EXPECT_FLOAT_EQ(f.bitRate, 12.0f);
    EXPECT_EQ(f.bytesSinceReset, 4096u);
}

TEST(StatFigures, StillCountersReportOnlyTheDropToZero)
{
    StatFigures f;
    f.Update(0, 0, 1000);
    EXPECT_TRUE(f.Update(10, 2048, 2000));
    // Nothing moved, but the rates changed from their last values to 0, and that counts as a
    // change. The next still reading finds them at 0 already and returns false.
    EXPECT_TRUE(f.Update(10, 2048, 3000));  // the rates fell to 0
    EXPECT_EQ(f.frameRate, 0.0f);
    EXPECT_EQ(f.bitRate, 0.0f);
    EXPECT_FALSE(f.Update(10, 2048, 4000));
    // No time passed: nothing is computed, the counts are taken.
    EXPECT_FALSE(f.Update(20, 4096, 4000));
    EXPECT_EQ(f.lastSamples, 20u);
    // The 2048 bytes that arrived without any time passing become the new baseline but are not
    // added to the total.
    EXPECT_EQ(f.bytesSinceReset, 2048u);
}

TEST(StatFigures, CountersThatWrapAreUnsignedDifferences)
{
    StatFigures f;
    // All three counters start just below the 32-bit limit. Unsigned subtraction still gives the
    // true steps: 5 samples, 1024 + 1024 = 2048 bytes, and 1000 ms although the time wraps to 744.
    f.Update(0xFFFFFFFE, 0xFFFFFC00, 0xFFFFFF00);
    EXPECT_TRUE(f.Update(3, 1024, 0xFFFFFF00 + 1000));
    EXPECT_FLOAT_EQ(f.frameRate, 5.0f);
    EXPECT_FLOAT_EQ(f.bitRate, 16.0f);
    EXPECT_EQ(f.bytesSinceReset, 2048u);
}

TEST(StatFigures, ANewWindowRestartsOnlyTheCounts)
{
    StatFigures f;
    f.Update(0, 0, 1000);
    f.Update(5, 1024, 2000);
    // Only the two baselines go to 0. The time, the rates and the byte total stay, whereas Reset
    // below clears those as well.
    f.ForgetCounts();
    EXPECT_EQ(f.lastSamples, 0u);
    EXPECT_EQ(f.lastBytes, 0u);
    EXPECT_EQ(f.elapsed, 2000u);
    EXPECT_FLOAT_EQ(f.frameRate, 5.0f);
    EXPECT_EQ(f.bytesSinceReset, 1024u);
    f.Reset();
    EXPECT_EQ(f.elapsed, 0u);
    EXPECT_EQ(f.bitRate, 0.0f);
    EXPECT_EQ(f.bytesSinceReset, 0u);
}

}  // namespace
