#pragma once
// The device controls of LmCore: the user's camera, microphone (with its
// input line) and playback device, and the capture and playback levels.
// They keep nothing in memory: every value lives in the application's
// profile, section "Devices", so a value written anywhere (the tuning
// wizard included) is seen at once by every instance.

#include <afxcoll.h>

#include <string>

#include "lmcore/ComInterfaces.h"
#include "lmcore/LmCoreApi.h"

namespace core {

class LMCORE_API CVideoDeviceControl {
public:
    std::string GetSelectedDevice();
    void SetSelectedDevice(std::string& name);
    // Appends the friendly names of the video input category: 0, or E_FAIL
    // when it has none.
    long GetDevicesList(CStringArray& names);
    // Binds the camera of that friendly name: 0, or E_FAIL.
    long GetDevice(const std::string& name, IBaseFilterPtr& out);
    // 1 when the pin's current format is DV video.
    int IsDVSource(IAMStreamConfigPtr config);
    // Asks a non-DV camera for 160 x 120 RGB24: 1 when the camera takes the
    // format it is given.
    int SetStreamFormat(IAMStreamConfigPtr config);
};

class LMCORE_API CAudioInDeviceControl {
public:
    std::string GetSelectedDevice();
    void SetSelectedDevice(std::string& name);
    CString GetSelectedLine();
    void SetSelectedLine(std::string& line);
    int GetMute();
    float GetVolume();
    int GetSilenceLevel();
    // Store the level (0..1) or mute, then apply the input-line rule to the
    // filter's lines (none without a filter).
    void SetVolume(float level, IBaseFilter* filter);
    void SetMute(int mute, IBaseFilter* filter);
    void SetSilenceLevel(int level, IBaseFilter* filter);
    // The identifiers of the filter's input pins.
    long GetDeviceLinesList(IBaseFilter* filter, CStringArray& lines);
    long GetDevicesList(CStringArray& names);
    // Binds the capture device and applies the stored line, level and mute.
    long GetDevice(std::string& name, IBaseFilterPtr& out);

protected:
    void update_in_device(float level, int mute, IBaseFilter* filter);
};

class LMCORE_API CAudioOutDeviceControl {
public:
    std::string GetSelectedDevice();
    void SetSelectedDevice(std::string& name);
    int GetMute();
    long GetPlaybackVolume();
    // Store the level (-100..0) or mute, then set the device's volume.
    void SetPlaybackVolume(long level, IBasicAudioPtr audio);
    void SetMute(int mute, IBaseFilter* filter);
    // The balance the filter's IBasicAudio reports (0 without one), which is
    // also remembered; without a filter the remembered value.
    long GetBalance(IBaseFilter* filter);
    long GetDevicesList(CStringArray& names);
    // Binds the renderer and applies the stored level and mute.
    long GetDevice(std::string& name, IBaseFilterPtr& out);

protected:
    void update_in_device(long level, int mute, IBasicAudioPtr audio);

private:
    long m_balance = 0;
};

}  // namespace core
