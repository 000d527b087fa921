// Class factories and registration of the stand-in devices: COM servers,
// and each device in its system device category under its friendly name.
#include <lmdshow/BaseClasses.h>
#include <lmtest/TestDevices.h>

#include "Camera.h"
#include "CameraFormatPage.h"
#include "Microphone.h"
#include "Speakers.h"

// The base classes find the classes to create and register through this array and g_cTemplates, by
// these names. The entries carry no filter setup data, so the categories and pins come from
// kDevices below.
CFactoryTemplate g_Templates[] = {
    {LM_TEST_CAMERA_NAME, &CLSID_LmTestCamera, CTestCamera::CreateInstance, nullptr},
    {LM_TEST_MICROPHONE_NAME, &CLSID_LmTestMicrophone, CTestMicrophone::CreateInstance, nullptr},
    {LM_TEST_SPEAKERS_NAME, &CLSID_LmTestSpeakers, CTestSpeakers::CreateInstance, nullptr},
    {L"Lumaro Test Camera Format Page", &CLSID_LmTestCameraFormatPage, CCameraFormatPage::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

const AMOVIESETUP_MEDIATYPE kVideoTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24}};
const AMOVIESETUP_MEDIATYPE kAudioTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};

// The four flags are rendered, output, zero instances allowed and many instances allowed: this is
// one output pin.
const AMOVIESETUP_PIN kCameraPins[] = {
    {const_cast<LPWSTR>(L"Capture"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVideoTypes}};
const AMOVIESETUP_PIN kMicrophonePins[] = {
    {const_cast<LPWSTR>(L"Capture"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kAudioTypes}};
// Here the first flag is TRUE and the second FALSE: an input pin whose data is rendered.
const AMOVIESETUP_PIN kSpeakersPins[] = {{const_cast<LPWSTR>(L"Audio Input pin (rendered)"), TRUE, FALSE, FALSE,
                                          FALSE, &CLSID_NULL, nullptr, 1, kAudioTypes}};

// Devices are never picked by automatic graph building.
const AMOVIESETUP_FILTER kCamera = {&CLSID_LmTestCamera, LM_TEST_CAMERA_NAME, MERIT_DO_NOT_USE, 1, kCameraPins};
const AMOVIESETUP_FILTER kMicrophone = {&CLSID_LmTestMicrophone, LM_TEST_MICROPHONE_NAME, MERIT_DO_NOT_USE, 1,
                                        kMicrophonePins};
const AMOVIESETUP_FILTER kSpeakers = {&CLSID_LmTestSpeakers, LM_TEST_SPEAKERS_NAME, MERIT_DO_NOT_USE, 1,
                                      kSpeakersPins};

// The format page is missing here because it is only a COM server, not a device that belongs in a
// category.
const FilterInCategory kDevices[] = {
    {&kCamera, &CLSID_VideoInputDeviceCategory},
    {&kMicrophone, &CLSID_AudioInputDeviceCategory},
    {&kSpeakers, &CLSID_AudioRendererCategory},
};

}  // namespace

STDAPI DllRegisterServer() {
    // The COM servers go first, so a device never appears in a category before its class can be
    // created.
    HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr))
        return hr;
    return RegisterFiltersInCategories(kDevices, TRUE);
}

STDAPI DllUnregisterServer() {
    // Undoes the registration in reverse order. Both steps run even if the first fails, and the
    // first failure is the one reported.
    HRESULT devices = RegisterFiltersInCategories(kDevices, FALSE);
    HRESULT servers = AMovieDllRegisterServer2(FALSE);
    return FAILED(devices) ? devices : servers;
}
