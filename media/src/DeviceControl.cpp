/*
 * Remembers which camera, microphone and playback device the user chose, with levels and mutes, in
 * the application profile, and carries the settings over to DirectShow filters. The volume and
 * mute setters wrap the filter's mixer pins in FilterLines, or its IBasicAudio in
 * BasicAudioOutput, and hand the wrapper and the profile to a shared rule. Binding a microphone or
 * playback device by name also applies its stored settings at once; a camera is bound as it is,
 * and its format is set separately through SetStreamFormat.
 */
#include "lmcore/DeviceControl.h"

#include <afxwin.h>
#include <uuids.h>

#include <memory>
#include <vector>

#include "DeviceRules.h"
#include "SpeechFilterInterfaces.h"
#include "MediaTypes.h"
#include "lmcore/DeviceRoutines.h"

namespace core {

namespace {

using namespace profile;

// The profile of the application object of this process; defaults and no
// writes while there is none.
class AppProfile : public ProfileStore {
public:
    int GetInt(const char* section, const char* entry, int defaultValue) override
    {
        CWinApp* app = AfxGetApp();
        // GetProfileInt returns an unsigned value; the cast brings a stored negative back, so
        // 4294966696 reads as -600.
        return app ? int(app->GetProfileInt(section, entry, defaultValue)) : defaultValue;
    }
    void WriteInt(const char* section, const char* entry, int value) override
    {
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileInt(section, entry, value);
    }
    std::string GetString(const char* section, const char* entry) override
    {
        CWinApp* app = AfxGetApp();
        return app ? std::string(app->GetProfileString(section, entry, "").GetString()) : std::string();
    }
    void WriteString(const char* section, const char* entry, const std::string& value) override
    {
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileString(section, entry, value.c_str());
    }
};

std::string PinId(IPin* pin)
{
    // QueryId allocates the id for the caller, so it is freed here once its text has been narrowed
    // and copied; a pin that gives none yields an empty string.
    LPWSTR id = nullptr;
    std::string text;
    if (SUCCEEDED(pin->QueryId(&id)) && id) {
        text = static_cast<const char*>(CString(id));
        CoTaskMemFree(id);
    }
    return text;
}

// An input pin of a capture device that answers IAMAudioInputMixer.
class MixerLine : public InputLine {
public:
    MixerLine(IPin* pin, IAMAudioInputMixerPtr mixer) : m_pin(pin), m_mixer(std::move(mixer)) {}
    std::string Id() override { return PinId(m_pin); }
    void SetEnable(bool enable) override { m_mixer->put_Enable(enable ? TRUE : FALSE); }
    void SetMixLevel(double level) override { m_mixer->put_MixLevel(level); }

private:
    IPinPtr m_pin;
    IAMAudioInputMixerPtr m_mixer;
};

// The mixer lines of a filter, in pin order.
class FilterLines {
public:
    explicit FilterLines(IBaseFilter* filter)
    {
        IEnumPinsPtr pins;
        if (!filter || FAILED(filter->EnumPins(&pins)) || !pins)
            return;
        IPinPtr pin;
        while (pins->Next(1, &pin, nullptr) == S_OK) {
            PIN_DIRECTION direction;
            // Declared inside the loop so that each pin starts with a null mixer and cannot
            // inherit the one before.
            IAMAudioInputMixerPtr mixer;
            if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_INPUT ||
                FAILED(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer))) || !mixer)
                continue;
            m_owned.push_back(std::make_unique<MixerLine>(pin, mixer));
            // These raw pointers stay valid while m_owned grows, because the vector moves the
            // unique_ptr objects and not the lines they own.
            m_lines.push_back(m_owned.back().get());
        }
    }
    // Null without a filter: the rule then does nothing.
    static const InputLines* Of(IBaseFilter* filter, const FilterLines& lines)
    {
        // Points into the lines argument, which must outlive the rule's use of it; callers
        // therefore keep a named local. A filter without mixer pins gives an empty list here, not
        // null.
        return filter ? &lines.m_lines : nullptr;
    }

private:
    std::vector<std::unique_ptr<MixerLine>> m_owned;
    InputLines m_lines;
};

class BasicAudioOutput : public VolumeOutput {
public:
    // Borrows the interface without adding a reference: the caller keeps it alive for as long as
    // the output is used.
    explicit BasicAudioOutput(IBasicAudio* audio) : m_audio(audio) {}
    void PutVolume(long volume) override { m_audio->put_Volume(volume); }

private:
    IBasicAudio* m_audio;
};

void ApplyPlayback(ProfileStore& p, IBasicAudio* audio)
{
    if (!audio)
        return;
    BasicAudioOutput output(audio);
    ApplyStoredPlayback(p, &output);
}

IBasicAudioPtr AudioOf(IBaseFilter* filter)
{
    IBasicAudioPtr audio;
    if (filter)
        filter->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    return audio;
}

}  // namespace

// ---- camera ------------------------------------------------------------------

std::string CVideoDeviceControl::GetSelectedDevice()
{
    return AppProfile().GetString(kSection, kVideo);
}

void CVideoDeviceControl::SetSelectedDevice(std::string& name)
{
    AppProfile().WriteString(kSection, kVideo, name);
}

long CVideoDeviceControl::GetDevicesList(CStringArray& names)
{
    return EnumDeviceNames(CLSID_VideoInputDeviceCategory, names);
}

long CVideoDeviceControl::GetDevice(const std::string& name, IBaseFilterPtr& out)
{
    // An empty name is what an unset profile entry reads as; it fails here before any device is
    // enumerated, and out keeps its value.
    if (name.empty())
        return E_FAIL;
    return BindDeviceByName(CLSID_VideoInputDeviceCategory, name.c_str(), out);
}

int CVideoDeviceControl::IsDVSource(IAMStreamConfigPtr config)
{
    if (!config)
        return 0;
    OwnedMediaType type;
    if (FAILED(config->GetFormat(type.Out())) || !type)
        return 0;
    return IsDVVideo(*type.Get()) ? 1 : 0;
}

// Only a VideoInfo format that is not DV is changed to 160 x 120; a DV or other format is handed
// back to the device as it was read. Returns 1 when the device accepts the format, otherwise 0.
int CVideoDeviceControl::SetStreamFormat(IAMStreamConfigPtr config)
{
    if (!config)
        return 0;
    OwnedMediaType current;
    if (FAILED(config->GetFormat(current.Out())) || !current)
        return 0;
    AM_MEDIA_TYPE* wanted = current.Get();
    // Declared outside the branch because wanted may point into it until SetFormat has returned.
    OwnedMediaType offered;
    if (IsEqualGUID(wanted->formattype, FORMAT_VideoInfo) && !IsDVVideo(*wanted)) {
        // The camera's own 160 x 120 RGB24 entry when it lists one, else the
        // current format made consistently into 160 x 120 RGB24.
        offered = FindCaptureFormat(config, 160, 120);
        if (offered)
            wanted = offered.Get();
        else if (!MakeRgb24(*wanted, 160, 120))
            return 0;
    }
    return SUCCEEDED(config->SetFormat(wanted)) ? 1 : 0;
}

// ---- microphone --------------------------------------------------------------

std::string CAudioInDeviceControl::GetSelectedDevice()
{
    return AppProfile().GetString(kSection, kAudio);
}

void CAudioInDeviceControl::SetSelectedDevice(std::string& name)
{
    AppProfile().WriteString(kSection, kAudio, name);
}

CString CAudioInDeviceControl::GetSelectedLine()
{
    return CString(AppProfile().GetString(kSection, kAudioLine).c_str());
}

void CAudioInDeviceControl::SetSelectedLine(std::string& line)
{
    AppProfile().WriteString(kSection, kAudioLine, line);
}

int CAudioInDeviceControl::GetMute()
{
    // Any nonzero entry counts as muted, so a stored 5 is reported as 1 and a missing entry as 0.
    return AppProfile().GetInt(kSection, kAudioInMute, 0) ? 1 : 0;
}

float CAudioInDeviceControl::GetVolume()
{
    AppProfile p;
    return StoredCaptureVolume(p);
}

int CAudioInDeviceControl::GetSilenceLevel()
{
    return AppProfile().GetInt(kSection, kSilenceLevel, kSilenceLevelDefault);
}

void CAudioInDeviceControl::SetVolume(float level, IBaseFilter* filter)
{
    AppProfile p;
    FilterLines lines(filter);
    StoreCaptureVolume(p, level, FilterLines::Of(filter, lines));
}

void CAudioInDeviceControl::SetMute(int mute, IBaseFilter* filter)
{
    AppProfile p;
    FilterLines lines(filter);
    StoreCaptureMute(p, mute, FilterLines::Of(filter, lines));
}

// The level is stored before the filter is looked at, so it is remembered even when there is no
// filter or it does not answer ISpeechLevel.
void CAudioInDeviceControl::SetSilenceLevel(int level, IBaseFilter* filter)
{
    AppProfile().WriteInt(kSection, kSilenceLevel, level);
    if (!filter)
        return;
    ISpeechLevel* speech = nullptr;
    if (SUCCEEDED(filter->QueryInterface(IID_ISpeechLevel, reinterpret_cast<void**>(&speech))) && speech) {
        speech->SetSilenceLevel(float(level));
        speech->Release();
    }
}

void CAudioInDeviceControl::update_in_device(float level, int mute, IBaseFilter* filter)
{
    AppProfile p;
    FilterLines lines(filter);
    ApplyInputLine(p, level, mute, FilterLines::Of(filter, lines));
}

// Appends the input pin ids to lines without clearing it, and returns 0 on every path, so the
// array alone shows what was found. Unlike FilterLines it also lists pins without a mixer. The ids
// come from PinId, as those of MixerLine::Id do, so a line picked from this list can be compared
// with a mixer line.
long CAudioInDeviceControl::GetDeviceLinesList(IBaseFilter* filter, CStringArray& lines)
{
    IEnumPinsPtr pins;
    if (!filter || FAILED(filter->EnumPins(&pins)) || !pins)
        return 0;
    IPinPtr pin;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT)
            lines.Add(CString(PinId(pin).c_str()));
    }
    return 0;
}

long CAudioInDeviceControl::GetDevicesList(CStringArray& names)
{
    return EnumDeviceNames(CLSID_AudioInputDeviceCategory, names);
}

long CAudioInDeviceControl::GetDevice(std::string& name, IBaseFilterPtr& out)
{
    if (name.empty())
        return E_FAIL;
    HRESULT hr = BindDeviceByName(CLSID_AudioInputDeviceCategory, name.c_str(), out);
    if (hr == S_OK) {
        AppProfile p;
        FilterLines lines(out);
        ApplyStoredCapture(p, FilterLines::Of(out, lines));
    }
    return hr;
}

// ---- playback device ------------------------------------------------------

std::string CAudioOutDeviceControl::GetSelectedDevice()
{
    return AppProfile().GetString(kSection, kAudioOut);
}

void CAudioOutDeviceControl::SetSelectedDevice(std::string& name)
{
    AppProfile().WriteString(kSection, kAudioOut, name);
}

int CAudioOutDeviceControl::GetMute()
{
    return AppProfile().GetInt(kSection, kAudioOutMute, 0) ? 1 : 0;
}

long CAudioOutDeviceControl::GetPlaybackVolume()
{
    return AppProfile().GetInt(kSection, kAudioOutLevel, kAudioOutLevelDefault);
}

void CAudioOutDeviceControl::SetPlaybackVolume(long level, IBasicAudioPtr audio)
{
    AppProfile p;
    BasicAudioOutput output(audio);
    // Passing null in place of the wrapper keeps PutVolume from being reached with a null m_audio.
    StorePlaybackVolume(p, level, audio ? &output : nullptr);
}

void CAudioOutDeviceControl::SetMute(int mute, IBaseFilter* filter)
{
    AppProfile p;
    IBasicAudioPtr audio = AudioOf(filter);
    BasicAudioOutput output(audio);
    StorePlaybackMute(p, mute, audio ? &output : nullptr);
}

void CAudioOutDeviceControl::update_in_device(long level, int mute, IBasicAudioPtr audio)
{
    if (audio)
        audio->put_Volume(PlaybackVolumeValue(level, mute));
}

// With a filter, reads the balance afresh and remembers it, a failed read counting as 0; without
// one, returns the last remembered value. After a read of -500 a null filter gives -500, but after
// a filter without IBasicAudio it gives 0.
long CAudioOutDeviceControl::GetBalance(IBaseFilter* filter)
{
    if (!filter)
        return m_balance;
    long balance = 0;
    IBasicAudioPtr audio = AudioOf(filter);
    if (!audio || FAILED(audio->get_Balance(&balance)))
        balance = 0;
    m_balance = balance;
    return m_balance;
}

long CAudioOutDeviceControl::GetDevicesList(CStringArray& names)
{
    return EnumDeviceNames(CLSID_AudioRendererCategory, names);
}

long CAudioOutDeviceControl::GetDevice(std::string& name, IBaseFilterPtr& out)
{
    if (name.empty())
        return E_FAIL;
    HRESULT hr = BindDeviceByName(CLSID_AudioRendererCategory, name.c_str(), out);
    if (hr == S_OK) {
        AppProfile p;
        // The temporary from AudioOf lives until the call ends, which is as long as ApplyPlayback
        // borrows its pointer.
        ApplyPlayback(p, AudioOf(out));
    }
    return hr;
}

}  // namespace core
