// The encoder presets over a compressor of the test's own.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "EncoderPresets.h"

namespace {

using namespace core;

// Holds one set of values that Read hands out and Write replaces, and records the calls. Each call
// can be made to fail through its flag.
class FakeCompressor : public CompressorAccess {
public:
    bool Read(CompressorValues& v) override
    {
        ++reads;
        // The values are copied even when the read is set to fail, so the return value is the
        // caller's only sign of failure.
        v = values;
        return readOk;
    }
    bool Write(const CompressorValues& v) override
    {
        values = v;
        ++writes;
        return writeOk;
    }
    bool SetCodecMode(int mode) override
    {
        codecMode = mode;
        // Judged at the moment of the call by whether anything has been written yet. It starts
        // false, so it also stays false if the mode is never set.
        modeSetBeforeWrite = writes == 0;
        return modeOk;
    }

    CompressorValues values = Initial();
    int reads = 0, writes = 0;
    std::optional<int> codecMode;
    bool modeSetBeforeWrite = false;
    bool readOk = true, writeOk = true, modeOk = true;

    // Apart from block, vector and maximum frame rate, which presets leave alone, these values
    // differ from all those a preset writes. A field that still holds its initial value was
    // therefore not touched.
    static CompressorValues Initial()
    {
        CompressorValues v;
        v.keySize = 111, v.diffSize = 222, v.channel = 333, v.block = 8, v.vector = 16, v.frameRate = 7.5f;
        v.maxFrameRate = 25.0f, v.rateControl = 0, v.sad = 44, v.fluctuation = 55, v.kps = 9;
        return v;
    }
};

// class, Channel, preference, KeySize, DiffSize, FrameRate, SAD, Fluctuation, KPS
struct Row {
    int bandwidthClass, channel, preference, keySize, diffSize;
    float frameRate;
    int sad, fluctuation, kps;
};
// All five classes with their three preferences. The channel depends on the class alone. DiffSize
// is either half of KeySize or 0, and in the rows with 0, SAD and Fluctuation are 0 too and KPS
// equals the frame rate.
const Row kRows[] = {
    {0, 1100, 0, 880, 0, 1.0f, 0, 0, 1},        {0, 1100, 1, 500, 250, 3.0f, 12, 7, 1},
    {0, 1100, 2, 440, 220, 5.0f, 21, 7, 1},     {1, 1500, 0, 1300, 650, 2.0f, 25, 7, 1},
    {1, 1500, 1, 520, 260, 5.0f, 12, 7, 1},     {1, 1500, 2, 460, 230, 6.0f, 21, 7, 1},
    {2, 3000, 0, 1500, 0, 2.0f, 0, 0, 2},       {2, 3000, 1, 1300, 650, 5.0f, 12, 7, 1},
    {2, 3000, 2, 640, 320, 9.0f, 21, 7, 1},     {3, 6000, 0, 1500, 0, 4.0f, 0, 0, 4},
    {3, 6000, 1, 1380, 690, 9.0f, 21, 7, 1},    {3, 6000, 2, 820, 410, 15.0f, 30, 14, 1},
    {4, 11000, 0, 2900, 0, 5.0f, 0, 0, 5},      {4, 11000, 1, 3000, 1500, 9.0f, 21, 7, 1},
    {4, 11000, 2, 2050, 1025, 15.0f, 30, 14, 1},
};

// Three fields must keep their values from Initial(). The rate control must have gone from 0 to 1,
// which happens even for a class outside the table.
void ExpectKept(const CompressorValues& v)
{
    EXPECT_EQ(v.block, 8);
    EXPECT_EQ(v.vector, 16);
    EXPECT_EQ(v.maxFrameRate, 25.0f);
    EXPECT_EQ(v.rateControl, 1);
}

TEST(EncoderPresets, EveryRow)
{
    for (const Row& r : kRows) {
        // A fresh compressor for each row, so no value from the row before can satisfy a check and
        // the write count starts at 0.
        FakeCompressor c;
        EXPECT_TRUE(ApplyEncoderPresetTo(c, r.bandwidthClass, r.preference, false));
        SCOPED_TRACE(testing::Message() << "class " << r.bandwidthClass << " preference " << r.preference);
        EXPECT_EQ(c.values.channel, r.channel);
        EXPECT_EQ(c.values.keySize, r.keySize);
        EXPECT_EQ(c.values.diffSize, r.diffSize);
        // An exact comparison is sound because the rates are small whole numbers, which a float
        // holds exactly.
        EXPECT_EQ(c.values.frameRate, r.frameRate);
        EXPECT_EQ(c.values.sad, r.sad);
        EXPECT_EQ(c.values.fluctuation, r.fluctuation);
        EXPECT_EQ(c.values.kps, r.kps);
        ExpectKept(c.values);
        EXPECT_EQ(c.writes, 1);
        EXPECT_FALSE(c.codecMode);  // the library's copy leaves the mode alone
    }
}

TEST(EncoderPresets, OutOfRangeClassAndPreference)
{
    const CompressorValues initial = FakeCompressor::Initial();
    FakeCompressor preference;
    // A valid class with an unknown preference still sets the class's channel, 6000, and leaves
    // the sizes and rates alone. The call counts as a success.
    EXPECT_TRUE(ApplyEncoderPresetTo(preference, 3, 3, false));
    EXPECT_EQ(preference.values.channel, 6000);
    EXPECT_EQ(preference.values.keySize, initial.keySize);
    EXPECT_EQ(preference.values.diffSize, initial.diffSize);
    EXPECT_EQ(preference.values.frameRate, initial.frameRate);
    EXPECT_EQ(preference.values.kps, initial.kps);
    ExpectKept(preference.values);

    // Without a valid class not even the channel changes, though preference 1 is valid. The call
    // still succeeds and writes the rate control.
    for (int bandwidthClass : {5, -1}) {
        FakeCompressor c;
        EXPECT_TRUE(ApplyEncoderPresetTo(c, bandwidthClass, 1, false));
        EXPECT_EQ(c.values.channel, initial.channel);
        EXPECT_EQ(c.values.keySize, initial.keySize);
        EXPECT_EQ(c.values.sad, initial.sad);
        ExpectKept(c.values);
    }
}

TEST(EncoderPresets, TheWizardsCopySetsTheCodecModeFirst)
{
    // The mode follows both values: class 2 needs preference 2 for mode 1, while class 3 has it
    // from preference 1. Classes outside the table, such as 5, 9 and -1, get mode 1.
    struct Case {
        int bandwidthClass, preference, mode;
    } cases[] = {{0, 2, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 1}, {3, 0, 0}, {3, 1, 1}, {3, 2, 1},
                 {4, 1, 1}, {4, 2, 1}, {4, 0, 0}, {5, 0, 1}, {9, 2, 1}, {3, 3, 0}, {-1, 0, 1}};
    for (const Case& k : cases) {
        FakeCompressor c;
        EXPECT_TRUE(ApplyEncoderPresetTo(c, k.bandwidthClass, k.preference, true));
        // The recorded mode is empty until it is set, so this also fails if the call was never
        // made.
        EXPECT_EQ(c.codecMode, k.mode) << k.bandwidthClass << "/" << k.preference;
        EXPECT_TRUE(c.modeSetBeforeWrite);
    }
}

TEST(EncoderPresets, AFailingCallEndsTheRoutine)
{
    FakeCompressor unreadable;
    unreadable.readOk = false;
    // Nothing may be written after a failed read, as the fields a preset keeps would be unknown.
    EXPECT_FALSE(ApplyEncoderPresetTo(unreadable, 1, 1, true));
    EXPECT_EQ(unreadable.writes, 0);
    FakeCompressor refusesMode;
    refusesMode.modeOk = false;
    // A refused mode ends the routine before the write, so the compressor keeps its old values.
    EXPECT_FALSE(ApplyEncoderPresetTo(refusesMode, 3, 2, true));
    EXPECT_EQ(refusesMode.writes, 0);
    FakeCompressor unwritable;
    unwritable.writeOk = false;
    // The mode step is switched off here, so the false result can come only from the write.
    EXPECT_FALSE(ApplyEncoderPresetTo(unwritable, 3, 2, false));
}

}  // namespace
