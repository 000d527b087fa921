/*
 * Keeps capture and playback levels and mutes in the profile and carries them on to a device. A
 * store function writes its one value first, reads the partner value back from the profile and
 * hands both on, so volume and mute may change in either order. The two apply functions write
 * nothing and replay what is stored. A null device or line list does not stop the write.
 */
#include "DeviceRules.h"

namespace core {

using namespace profile;

int CaptureLevelValue(float volume)
{
    // Single precision, as the level is handed over, so that 0.7 stores 700.
    return int(volume * 1000.0f);
}

float StoredCaptureVolume(ProfileStore& p)
{
    return float(p.GetInt(kSection, kAudioInLevel, kAudioInLevelDefault)) * 0.001f;
}

long PlaybackVolumeValue(long level, int mute)
{
    // The default level -50 gives -5000, that is -50 dB; level -100 gives -10000, the same value
    // as mute.
    return mute ? -10000L : level * 100L;
}

void ApplyInputLine(ProfileStore& p, float volume, int mute, const InputLines* lines)
{
    if (!lines)
        return;
    const std::string selected = p.GetString(kSection, kAudioLine);
    if (selected.empty())
        return;
    for (InputLine* line : *lines) {
        if (line->Id() == selected) {
            line->SetEnable(!mute);
            line->SetMixLevel(mute ? 0.0 : double(volume));
        } else {
            // A stored id that matches no line leaves the whole list switched off.
            line->SetEnable(false);
        }
    }
}

void StoreCaptureVolume(ProfileStore& p, float volume, const InputLines* lines)
{
    p.WriteInt(kSection, kAudioInLevel, CaptureLevelValue(volume));
    const int mute = p.GetInt(kSection, kAudioInMute, 0);
    // The lines get the volume as passed, while a later replay uses the truncated one: 0.1239 is
    // stored as 123 and comes back as 0.123.
    ApplyInputLine(p, volume, mute, lines);
}

void StoreCaptureMute(ProfileStore& p, int mute, const InputLines* lines)
{
    p.WriteInt(kSection, kAudioInMute, mute);
    ApplyInputLine(p, StoredCaptureVolume(p), mute, lines);
}

void ApplyStoredCapture(ProfileStore& p, const InputLines* lines)
{
    ApplyInputLine(p, StoredCaptureVolume(p), p.GetInt(kSection, kAudioInMute, 0), lines);
}

void StorePlaybackVolume(ProfileStore& p, long level, VolumeOutput* output)
{
    p.WriteInt(kSection, kAudioOutLevel, int(level));
    const int mute = p.GetInt(kSection, kAudioOutMute, 0);
    if (output)
        output->PutVolume(PlaybackVolumeValue(level, mute));
}

void StorePlaybackMute(ProfileStore& p, int mute, VolumeOutput* output)
{
    p.WriteInt(kSection, kAudioOutMute, mute);
    const long level = p.GetInt(kSection, kAudioOutLevel, kAudioOutLevelDefault);
    if (output)
        output->PutVolume(PlaybackVolumeValue(level, mute));
}

void ApplyStoredPlayback(ProfileStore& p, VolumeOutput* output)
{
    if (!output)
        return;
    const long level = p.GetInt(kSection, kAudioOutLevel, kAudioOutLevelDefault);
    output->PutVolume(PlaybackVolumeValue(level, p.GetInt(kSection, kAudioOutMute, 0)));
}

}  // namespace core
