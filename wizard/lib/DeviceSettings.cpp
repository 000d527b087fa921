/*
 * Keeps device names and levels in the application profile and carries them over to DirectShow
 * filters. The level setters write the profile first and then adjust the filter they are given, if
 * there is one; the audio bind functions work the other way and apply the stored levels to a newly
 * bound filter. Input lines are reached through the filter's pins, and the format functions work
 * on a camera's stream configuration. Profile access goes through AfxGetApp, so the application
 * object must exist first.
 */
#include "DeviceSettings.h"

#include <lmcore/DeviceRoutines.h>
#include <SpeechFilterInterfaces.h>

#include "WizardRules.h"

namespace {

const char kDevices[] = "Devices";

CWinApp* App() { return AfxGetApp(); }

CString ReadName(LPCTSTR value) { return App()->GetProfileString(kDevices, value, ""); }
void WriteName(LPCTSTR value, const CString& name) { App()->WriteProfileString(kDevices, value, name); }
int ReadInt(LPCTSTR value, int fallback) { return static_cast<int>(App()->GetProfileInt(kDevices, value, fallback)); }

// The pin's identifier as ANSI text.
CString PinId(IPin* pin) {
    LPWSTR id = nullptr;
    CString text;
    if (SUCCEEDED(pin->QueryId(&id)) && id) {
        // The length -1 makes the size include the terminator, so "Mic" gives 4 and an empty
        // identifier gives 1, which is left as empty text.
        int size = WideCharToMultiByte(CP_ACP, 0, id, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            WideCharToMultiByte(CP_ACP, 0, id, -1, text.GetBuffer(size), size, nullptr, nullptr);
            text.ReleaseBuffer();
        }
        // QueryId hands the string to its caller, who must free it with the COM allocator.
        CoTaskMemFree(id);
    }
    return text;
}

bool IsInputPin(IPin* pin) {
    // Starting from output makes a pin whose query fails count as no input.
    PIN_DIRECTION direction = PINDIR_OUTPUT;
    return SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT;
}

// Calls visit for every pin of the filter.
template <class Visit>
HRESULT ForEachPin(IBaseFilter* filter, Visit visit) {
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr))
        return hr;
    IPin* pin = nullptr;
    // The visitor borrows the pin: the reference ends right after the call, so a visitor that
    // keeps the pin must add its own.
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        visit(pin);
        pin->Release();
    }
    pins->Release();
    return S_OK;
}

}  // namespace

void FreeMediaType(AM_MEDIA_TYPE* mt) {
    if (!mt)
        return;
    // The format block and the pUnk reference are owned by the structure and must go before it.
    // The structure itself must come from the COM allocator, so this does not suit a media type on
    // the stack.
    if (mt->cbFormat && mt->pbFormat)
        CoTaskMemFree(mt->pbFormat);
    if (mt->pUnk)
        mt->pUnk->Release();
    CoTaskMemFree(mt);
}

CString CDeviceSettings::GetSelectedVideo() { return ReadName("Video"); }
// The value "Audio" holds the capture device; the playback device is under "AudioOut".
CString CDeviceSettings::GetSelectedAudioIn() { return ReadName("Audio"); }
CString CDeviceSettings::GetSelectedAudioOut() { return ReadName("AudioOut"); }
CString CDeviceSettings::GetSelectedLine() { return ReadName("AudioLine"); }
void CDeviceSettings::SetSelectedVideo(const CString& name) { WriteName("Video", name); }
void CDeviceSettings::SetSelectedAudioIn(const CString& name) { WriteName("Audio", name); }
void CDeviceSettings::SetSelectedAudioOut(const CString& name) { WriteName("AudioOut", name); }
void CDeviceSettings::SetSelectedLine(const CString& name) { WriteName("AudioLine", name); }

bool CDeviceSettings::GetPlaybackMute() { return ReadInt("AudioOutMute", 0) != 0; }
int CDeviceSettings::GetPlaybackLevel() { return ReadInt("AudioOutLevel", -50); }
bool CDeviceSettings::GetCaptureMute() { return ReadInt("AudioInMute", 0) != 0; }
// The profile holds whole thousandths: the fallback 500 reads back as 0.5.
float CDeviceSettings::GetCaptureLevel() { return static_cast<float>(ReadInt("AudioInLevel", 500) * 0.001); }
// This spelling is the stored key and SetSilenceLevel writes the same one; changing it in one
// place would separate reading from writing.
int CDeviceSettings::GetSilenceLevel() { return ReadInt("SilenseLevel", 30); }

void CDeviceSettings::ApplyPlaybackVolume(int level, bool mute, IBasicAudio* audio) {
    if (audio)
        audio->put_Volume(wizard::PlaybackVolume(level, mute));
}

void CDeviceSettings::SetPlaybackLevel(int level, IBaseFilter* filter) {
    // The level is stored even when there is no filter or it lacks IBasicAudio; BindAudioOutDevice
    // then applies it at the next bind. A stored mute stays in force while the level changes.
    App()->WriteProfileInt(kDevices, "AudioOutLevel", level);
    IBasicAudio* audio = nullptr;
    if (filter && SUCCEEDED(filter->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio))) && audio) {
        ApplyPlaybackVolume(level, GetPlaybackMute(), audio);
        audio->Release();
    }
}

void CDeviceSettings::SetCaptureLevel(float level, IBaseFilter* filter) {
    App()->WriteProfileInt(kDevices, "AudioInLevel", wizard::CaptureLevelValue(level));
    // The filter gets the level as passed in, while the profile keeps the converted integer.
    ApplyInputLine(level, GetCaptureMute(), filter);
}

void CDeviceSettings::SetSilenceLevel(int level, IBaseFilter* filter) {
    App()->WriteProfileInt(kDevices, "SilenseLevel", level);
    ISpeechLevel* speech = nullptr;
    if (filter && SUCCEEDED(filter->QueryInterface(IID_ISpeechLevel, reinterpret_cast<void**>(&speech))) && speech) {
        speech->SetSilenceLevel(static_cast<float>(level));
        speech->Release();
    }
}

void CDeviceSettings::ApplyInputLine(float level, bool mute, IBaseFilter* filter) {
    if (!filter)
        return;
    const CString line = GetSelectedLine();
    // With no line chosen, the device's mixer is left exactly as it is.
    if (line.IsEmpty())
        return;
    ForEachPin(filter, [&](IPin* pin) {
        if (!IsInputPin(pin))
            return;
        IAMAudioInputMixer* mixer = nullptr;
        // Input pins without a mixer interface are passed over.
        if (FAILED(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer))) || !mixer)
            return;
        // The stored line is compared with the same identifier text that GetInputLines returns.
        // With that line at 0.5 and not muted, its pin is enabled at 0.5 and the other mixer pins
        // are disabled; muted, it is disabled too and its level set to 0.
        if (PinId(pin) == line) {
            mixer->put_Enable(mute ? FALSE : TRUE);
            mixer->put_MixLevel(mute ? 0.0 : static_cast<double>(level));
        } else {
            mixer->put_Enable(FALSE);
        }
        mixer->Release();
    });
}

HRESULT CDeviceSettings::GetVideoDevices(CStringArray& names) {
    return EnumDeviceNames(CLSID_VideoInputDeviceCategory, names);
}

HRESULT CDeviceSettings::GetAudioInDevices(CStringArray& names) {
    return EnumDeviceNames(CLSID_AudioInputDeviceCategory, names);
}

HRESULT CDeviceSettings::GetAudioOutDevices(CStringArray& names) {
    return EnumDeviceNames(CLSID_AudioRendererCategory, names);
}

namespace {

// Binds a device of the category by friendly name into *filter.
HRESULT Bind(REFCLSID category, const CString& name, IBaseFilter** filter) {
    if (name.IsEmpty())
        return E_FAIL;
    // *filter must come in as null or a valid reference. The old filter is released after the new
    // one is bound, so a failed bind leaves the caller's filter in place. Detach passes the new
    // reference to the caller.
    IBaseFilterPtr bound;
    HRESULT hr = BindDeviceByName(category, name, bound);
    if (SUCCEEDED(hr)) {
        if (*filter)
            (*filter)->Release();
        *filter = bound.Detach();
    }
    return hr;
}

}  // namespace

HRESULT CDeviceSettings::BindVideoDevice(const CString& name, IBaseFilter** filter) {
    return Bind(CLSID_VideoInputDeviceCategory, name, filter);
}

HRESULT CDeviceSettings::BindAudioInDevice(const CString& name, IBaseFilter** filter) {
    HRESULT hr = Bind(CLSID_AudioInputDeviceCategory, name, filter);
    // Puts the stored line, level and mute on the new filter, so callers need no separate step
    // after binding.
    if (SUCCEEDED(hr) && *filter)
        ApplyInputLine(GetCaptureLevel(), GetCaptureMute(), *filter);
    return hr;
}

HRESULT CDeviceSettings::BindAudioOutDevice(const CString& name, IBaseFilter** filter) {
    HRESULT hr = Bind(CLSID_AudioRendererCategory, name, filter);
    if (SUCCEEDED(hr) && *filter) {
        IBasicAudio* audio = nullptr;
        // A renderer without IBasicAudio still counts as bound; it just keeps its own volume.
        if (SUCCEEDED((*filter)->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio))) && audio) {
            ApplyPlaybackVolume(GetPlaybackLevel(), GetPlaybackMute(), audio);
            audio->Release();
        }
    }
    return hr;
}

HRESULT CDeviceSettings::GetInputLines(IBaseFilter* filter, CStringArray& lines) {
    if (!filter)
        return E_POINTER;
    return ForEachPin(filter, [&](IPin* pin) {
        // Identifiers are appended; the caller empties the array if it wants a fresh list.
        if (IsInputPin(pin))
            lines.Add(PinId(pin));
    });
}

bool CDeviceSettings::IsDVFormat(IAMStreamConfig* config) {
    AM_MEDIA_TYPE* mt = nullptr;
    if (!config || FAILED(config->GetFormat(&mt)) || !mt)
        return false;
    // Both GUIDs must match, so DV data described by another format type answers false.
    bool dv = IsEqualGUID(mt->formattype, FORMAT_VideoInfo) && IsEqualGUID(mt->subtype, MEDIASUBTYPE_dvsd);
    FreeMediaType(mt);
    return dv;
}

bool CDeviceSettings::SetCaptureFormat(IAMStreamConfig* config) {
    // A compressed format the camera is only asked to size to 176x144.
    static const GUID kSizedOnly = {0x5259424c, 0x8f7e, 0x4427, {0x90, 0x4a, 0x12, 0xad, 0xd7, 0xc4, 0x35, 0xc2}};
    AM_MEDIA_TYPE* mt = nullptr;
    if (!config || FAILED(config->GetFormat(&mt)) || !mt)
        return false;
    // The size check must come before the cast, as the header is read and written in place. bih
    // refers into the format block, so the changes below are part of what SetFormat receives.
    if (IsEqualGUID(mt->formattype, FORMAT_VideoInfo) && mt->pbFormat && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        BITMAPINFOHEADER& bih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
        if (IsEqualGUID(mt->subtype, MEDIASUBTYPE_dvsd)) {
            // passed back as it is
        } else if (IsEqualGUID(mt->subtype, kSizedOnly)) {
            bih.biWidth = 176;
            bih.biHeight = 144;
        } else {
            // A consistent RGB24 type: subtype and sizes follow the header.
            bih.biWidth = 160;
            bih.biHeight = 120;
            bih.biBitCount = 24;
            bih.biCompression = BI_RGB;
            // 57600 bytes: a row of 160 pixels takes 480 bytes, already a multiple of four, so no
            // row padding is added.
            bih.biSizeImage = 160 * 120 * 3;
            mt->majortype = MEDIATYPE_Video;
            mt->subtype = MEDIASUBTYPE_RGB24;
            mt->lSampleSize = 160 * 120 * 3;
        }
    }
    // Formats left untouched above are sent back too, and the result still tells whether the
    // camera took them. The media type is freed either way.
    bool ok = SUCCEEDED(config->SetFormat(mt));
    FreeMediaType(mt);
    return ok;
}
