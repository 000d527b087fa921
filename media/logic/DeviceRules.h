#pragma once
// The device choices and levels of the application profile (section
// "Devices") and the rules by which stored levels reach a device: the
// input-line rule of the capture device and the playback volume. The
// profile and the devices are reached through small interfaces, so the
// rules run without Windows.

#include <string>
#include <vector>

namespace core {

namespace profile {
inline constexpr char kSection[] = "Devices";
inline constexpr char kVideo[] = "Video";
inline constexpr char kAudio[] = "Audio";
inline constexpr char kAudioLine[] = "AudioLine";
inline constexpr char kAudioOut[] = "AudioOut";
inline constexpr char kAudioInLevel[] = "AudioInLevel";
inline constexpr int kAudioInLevelDefault = 500;
inline constexpr char kAudioInMute[] = "AudioInMute";
inline constexpr char kAudioOutLevel[] = "AudioOutLevel";
inline constexpr int kAudioOutLevelDefault = -50;
inline constexpr char kAudioOutMute[] = "AudioOutMute";
inline constexpr char kSilenceLevel[] = "SilenseLevel";
inline constexpr int kSilenceLevelDefault = 30;
}  // namespace profile

// Typed values of the application profile; each call is one read or write.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int GetInt(const char* section, const char* entry, int defaultValue) = 0;
    virtual void WriteInt(const char* section, const char* entry, int value) = 0;
    virtual std::string GetString(const char* section, const char* entry) = 0;
    virtual void WriteString(const char* section, const char* entry, const std::string& value) = 0;
};

// One input line (mixer pin) of a capture device.
class InputLine {
public:
    virtual ~InputLine() = default;
    virtual std::string Id() = 0;
    virtual void SetEnable(bool enable) = 0;
    virtual void SetMixLevel(double level) = 0;
};
using InputLines = std::vector<InputLine*>;

// The volume of a playback device, hundredths of a decibel.
class VolumeOutput {
public:
    virtual ~VolumeOutput() = default;
    virtual void PutVolume(long volume) = 0;
};

// "AudioInLevel" of a capture volume 0..1: volume x 1000, truncated.
int CaptureLevelValue(float volume);
// The stored capture volume 0..1.
float StoredCaptureVolume(ProfileStore& profile);
// The playback volume of a level -100..0: level x 100, or -10000 muted.
long PlaybackVolumeValue(long level, int mute);

// The input-line rule, given the lines of a capture device (null: no
// device, nothing happens). With "AudioLine" empty no line changes;
// otherwise the named line records (enabled unless muted, mix level the
// volume, 0 when muted) and every other line is switched off.
void ApplyInputLine(ProfileStore& profile, float volume, int mute, const InputLines* lines);

// The capture operations of the device control: store, then apply the
// input-line rule with the stored level and mute.
void StoreCaptureVolume(ProfileStore& profile, float volume, const InputLines* lines);
void StoreCaptureMute(ProfileStore& profile, int mute, const InputLines* lines);
void ApplyStoredCapture(ProfileStore& profile, const InputLines* lines);

// The playback operations: store, then set the device volume from the
// stored level and mute (nothing without a device).
void StorePlaybackVolume(ProfileStore& profile, long level, VolumeOutput* output);
void StorePlaybackMute(ProfileStore& profile, int mute, VolumeOutput* output);
void ApplyStoredPlayback(ProfileStore& profile, VolumeOutput* output);

}  // namespace core
