// The wizard's device settings: the choices and levels it shares with the
// client in the profile section "Devices", and the routines that list, bind
// and adjust DirectShow devices by friendly name.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include <lmcore/ComInterfaces.h>

class CDeviceSettings {
public:
    static CString GetSelectedVideo();
    static CString GetSelectedAudioIn();
    static CString GetSelectedAudioOut();
    static CString GetSelectedLine();
    static void SetSelectedVideo(const CString& name);
    static void SetSelectedAudioIn(const CString& name);
    static void SetSelectedAudioOut(const CString& name);
    static void SetSelectedLine(const CString& name);

    static bool GetPlaybackMute();
    static int GetPlaybackLevel();
    static bool GetCaptureMute();
    static float GetCaptureLevel();
    static int GetSilenceLevel();

    // put_Volume of the playback level; nothing without an interface.
    static void ApplyPlaybackVolume(int level, bool mute, IBasicAudio* audio);
    static void SetPlaybackLevel(int level, IBaseFilter* filter);
    static void SetCaptureLevel(float level, IBaseFilter* filter);
    static void SetSilenceLevel(int level, IBaseFilter* filter);
    // Enables the stored input line of a capture device at the level and
    // switches its other mixer lines off.
    static void ApplyInputLine(float level, bool mute, IBaseFilter* filter);

    static HRESULT GetVideoDevices(CStringArray& names);
    static HRESULT GetAudioInDevices(CStringArray& names);
    static HRESULT GetAudioOutDevices(CStringArray& names);
    static HRESULT BindVideoDevice(const CString& name, IBaseFilter** filter);
    static HRESULT BindAudioInDevice(const CString& name, IBaseFilter** filter);
    static HRESULT BindAudioOutDevice(const CString& name, IBaseFilter** filter);
    // Identifiers of the filter's input pins, in pin order.
    static HRESULT GetInputLines(IBaseFilter* filter, CStringArray& lines);

    static bool IsDVFormat(IAMStreamConfig* config);
    // Asks the camera for 160x120 RGB24 (176x144 for one compressed format;
    // DV and non-video-info formats as they are); true when SetFormat succeeded.
    static bool SetCaptureFormat(IAMStreamConfig* config);
};

// Frees a media type that a DirectShow call handed out.
void FreeMediaType(AM_MEDIA_TYPE* mt);
