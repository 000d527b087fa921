// The device controls' rules over a profile and devices of the test's own.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "DeviceRules.h"

namespace {

using namespace core;

// Keeps both kinds of entry in public maps keyed "section/entry", such as "Devices/AudioInLevel",
// so a test can seed a value without going through the rules. A missing number yields the caller's
// default and a missing string an empty one.
class FakeProfile : public ProfileStore {
public:
    int GetInt(const char* section, const char* entry, int defaultValue) override
    {
        auto it = ints.find(Key(section, entry));
        return it == ints.end() ? defaultValue : it->second;
    }
    void WriteInt(const char* section, const char* entry, int value) override { ints[Key(section, entry)] = value; }
    std::string GetString(const char* section, const char* entry) override
    {
        auto it = strings.find(Key(section, entry));
        return it == strings.end() ? std::string() : it->second;
    }
    void WriteString(const char* section, const char* entry, const std::string& value) override
    {
        strings[Key(section, entry)] = value;
    }
    // Looks only in "Devices" and is empty for an entry never written, so a stored value cannot be
    // confused with a default.
    std::optional<int> Int(const char* entry)
    {
        auto it = ints.find(Key("Devices", entry));
        return it == ints.end() ? std::nullopt : std::optional<int>(it->second);
    }

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;

private:
    static std::string Key(const char* section, const char* entry) { return std::string(section) + "/" + entry; }
};

struct FakeLine : InputLine {
    explicit FakeLine(std::string id) : id(std::move(id)) {}
    std::string Id() override { return id; }
    void SetEnable(bool on) override { enable = on; }
    void SetMixLevel(double value) override { level = value; }

    std::string id;
    // Empty until the setter is called, which separates a line left alone from one set to false or
    // 0.
    std::optional<bool> enable;
    std::optional<double> level;
};

struct FakeVolume : VolumeOutput {
    void PutVolume(long value) override { volume = value; }
    std::optional<long> volume;
};

TEST(DeviceRules, CaptureLevelIsTheVolumeTimesAThousandTruncated)
{
    // The fraction is dropped, not rounded: 0.0015 gives 1.5 and stores 1, and 0.9999 gives 999.9
    // and stores 999. For 0.7f the product must be rounded to float first. In double it is about
    // 699.99999 and would truncate to 699.
    struct Case {
        float volume;
        int stored;
    } cases[] = {{0.5f, 500}, {0.0015f, 1}, {0.7f, 700}, {0.3f, 300}, {1.0f, 1000}, {0.0f, 0}, {0.9999f, 999}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptureLevelValue(c.volume), c.stored) << c.volume;
}

TEST(DeviceRules, CaptureVolumeWithoutADeviceIsOnlyStored)
{
    FakeProfile p;
    // A line is selected, so only the null lines argument keeps the calls below from applying
    // anything.
    p.strings["Devices/AudioLine"] = "Microphone";
    EXPECT_FLOAT_EQ(StoredCaptureVolume(p), 0.5f);  // default 500
    StoreCaptureVolume(p, 0.25f, nullptr);
    EXPECT_EQ(p.Int("AudioInLevel"), 250);
    EXPECT_FLOAT_EQ(StoredCaptureVolume(p), 0.25f);
    StoreCaptureMute(p, 7, nullptr);
    EXPECT_EQ(p.Int("AudioInMute"), 7);  // stored unchanged
}

TEST(DeviceRules, InputLineRule)
{
    struct Case {
        const char* selected;
        float volume;
        int mute;
        // Expected per line A, B, C: enable (-1 untouched) and level (-1 untouched).
        int enable[3];
        double level[3];
    } cases[] = {
        {"B", 0.3f, 0, {0, 1, 0}, {-1, 0.3, -1}},
        {"B", 0.3f, 1, {0, 0, 0}, {-1, 0.0, -1}},
        {"A", 1.0f, 0, {1, 0, 0}, {1.0, -1, -1}},
        {"", 0.3f, 0, {-1, -1, -1}, {-1, -1, -1}},
        {"Gone", 0.3f, 0, {0, 0, 0}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        FakeProfile p;
        p.strings["Devices/AudioLine"] = c.selected;
        FakeLine a("A"), b("B"), cl("C");
        InputLines lines{&a, &b, &cl};
        // Volume and mute come from the arguments, and only the selected line from the profile. An
        // empty selection touches nothing, but a name that matches no line, "Gone", switches every
        // line off.
        ApplyInputLine(p, c.volume, c.mute, &lines);
        FakeLine* all[] = {&a, &b, &cl};
        for (int i = 0; i < 3; ++i) {
            if (c.enable[i] < 0)
                EXPECT_FALSE(all[i]->enable) << c.selected << " line " << i;
            else
                EXPECT_EQ(all[i]->enable, c.enable[i] != 0) << c.selected << " line " << i;
            // Lines that are not selected are disabled, but their level is never set.
            if (c.level[i] < 0)
                EXPECT_FALSE(all[i]->level) << c.selected << " line " << i;
            else
                EXPECT_NEAR(all[i]->level.value_or(-9), c.level[i], 1e-6) << c.selected << " line " << i;
        }
    }
}

TEST(DeviceRules, StoringAppliesTheStoredCounterpart)
{
    FakeProfile p;
    p.strings["Devices/AudioLine"] = "B";
    p.ints["Devices/AudioInMute"] = 1;
    FakeLine a("A"), b("B");
    InputLines lines{&a, &b};
    // Stores 800 although the line gets 0.0, because the volume is applied together with the
    // stored mute. Clearing the mute below then finds the 800 and sets 0.8.
    StoreCaptureVolume(p, 0.8f, &lines);  // still muted
    EXPECT_EQ(b.enable, false);
    EXPECT_EQ(b.level, 0.0);
    StoreCaptureMute(p, 0, &lines);  // the stored level comes back
    EXPECT_EQ(b.enable, true);
    EXPECT_NEAR(b.level.value_or(-1), 0.8, 1e-6);
    EXPECT_EQ(a.enable, false);

    // Written past the rules, so the line keeps 0.8 until ApplyStoredCapture reads the entry: 400
    // becomes 0.4.
    p.ints["Devices/AudioInLevel"] = 400;
    ApplyStoredCapture(p, &lines);
    EXPECT_NEAR(b.level.value_or(-1), 0.4, 1e-6);
}

TEST(DeviceRules, PlaybackVolume)
{
    FakeProfile p;
    FakeVolume out;
    StorePlaybackVolume(p, -20, &out);
    EXPECT_EQ(out.volume, -2000);
    EXPECT_EQ(p.Int("AudioOutLevel"), -20);

    p.ints["Devices/AudioOutMute"] = 1;
    // The mute wins on the output, yet -30 is stored. Unmuting turns it into -30 * 100 = -3000.
    StorePlaybackVolume(p, -30, &out);
    EXPECT_EQ(out.volume, -10000);
    EXPECT_EQ(p.Int("AudioOutLevel"), -30);

    StorePlaybackMute(p, 0, &out);
    EXPECT_EQ(out.volume, -3000);
    EXPECT_EQ(p.Int("AudioOutMute"), 0);

    FakeProfile fresh;
    FakeVolume applied;
    // Nothing is stored, so both defaults apply: not muted, and -50 * 100 = -5000.
    ApplyStoredPlayback(fresh, &applied);
    EXPECT_EQ(applied.volume, -5000);  // default level -50
    StorePlaybackMute(fresh, 1, nullptr);
    EXPECT_EQ(fresh.Int("AudioOutMute"), 1);
}

}  // namespace
