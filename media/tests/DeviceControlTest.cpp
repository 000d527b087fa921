// The device controls and routines with the stand-in devices.
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include "MediaTypes.h"
#include "lmcore/DeviceRoutines.h"

namespace {

// Each test runs with COM initialised on its thread and an empty device profile, so what a test
// finds in the profile is what it stored itself or a default.
class DeviceControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when the thread is already
        // initialised. That result needs its own CoUninitialize too, and TearDown makes it.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // A null entry name deletes the whole section. Without this, a device, line or level
        // stored by one test would reach the next and break the checks on defaults.
        AfxGetApp()->WriteProfileString("Devices", nullptr, nullptr);
    }
    void TearDown() override { CoUninitialize(); }

    static bool Contains(const CStringArray& names, const std::string& name)
    {
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            if (names[i] == name.c_str())
                return true;
        }
        return false;
    }
};

// A pin's mixer state.
struct LineState {
    // Both fields start at -1, which is neither TRUE nor FALSE and no valid level. A pin or mixer
    // that was not found therefore fails a check for FALSE or 0.0 instead of passing it.
    BOOL enable = -1;
    double level = -1;
};

// Reads a line back from the filter itself, not from the control under test. The id given to
// FindPin is the same text that GetDeviceLinesList returns for the line.
LineState Line(IBaseFilter* filter, LPCWSTR id)
{
    LineState state;
    IPinPtr pin;
    if (FAILED(filter->FindPin(id, &pin)) || !pin)
        return state;
    IAMAudioInputMixerPtr mixer;
    pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
    if (mixer) {
        mixer->get_Enable(&state.enable);
        mixer->get_MixLevel(&state.level);
    }
    return state;
}

IAMStreamConfigPtr CaptureConfig(IBaseFilter* camera)
{
    IEnumPinsPtr pins;
    camera->EnumPins(&pins);
    IPinPtr pin;
    IAMStreamConfigPtr config;
    // Taking the address of the smart pointer releases the pin of the previous round, so the loop
    // leaks none. Next may get a null count only because one pin is asked for at a time.
    while (pins && pins->Next(1, &pin, nullptr) == S_OK) {
        if (SUCCEEDED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) && config)
            break;
    }
    // Null when no pin offers the interface, so callers must check before use.
    return config;
}

TEST_F(DeviceControl, ListsHoldTheStandInsAfterWhatWasThere)
{
    core::CVideoDeviceControl video;
    core::CAudioInDeviceControl audioIn;
    core::CAudioOutDeviceControl audioOut;
    CStringArray cameras, microphones, renderers;
    // The entry added beforehand shows whether the list is appended to or cleared. Names are
    // looked up rather than counted, as the machine may have devices of its own.
    cameras.Add(CString("kept"));
    EXPECT_EQ(video.GetDevicesList(cameras), 0);
    EXPECT_EQ(cameras[0], "kept");
    EXPECT_TRUE(Contains(cameras, kCamera));
    EXPECT_EQ(audioIn.GetDevicesList(microphones), 0);
    EXPECT_TRUE(Contains(microphones, kMicrophone));
    EXPECT_EQ(audioOut.GetDevicesList(renderers), 0);
    EXPECT_TRUE(Contains(renderers, kSpeakers));

    // A category without devices.
    const GUID empty = {0x1c2d3e4f, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
    CStringArray none;
    none.Add(CString("kept"));
    // An empty category is reported as E_FAIL, not as success with nothing added, and the array
    // keeps its one earlier entry.
    EXPECT_EQ(EnumDeviceNames(empty, none), E_FAIL);
    EXPECT_EQ(none.GetSize(), 1);
}

TEST_F(DeviceControl, BindingByExactFriendlyName)
{
    core::CVideoDeviceControl video;
    IBaseFilterPtr camera;
    EXPECT_EQ(video.GetDevice(kCamera, camera), 0);
    EXPECT_TRUE(camera);
    IBaseFilterPtr other;
    // The near misses are an empty name, another letter case and a trailing space. Each must fail,
    // so the comparison neither folds case nor trims.
    for (const char* name : {"", "lumaro test camera", "Lumaro Test Camera ", "No Such Camera"}) {
        EXPECT_EQ(video.GetDevice(name, other), E_FAIL) << name;
        EXPECT_FALSE(other) << name;
    }
    // A failed bind leaves what the pointer held.
    IBaseFilterPtr held = camera;
    EXPECT_EQ(BindDeviceByName(CLSID_VideoInputDeviceCategory, "No Such Camera", held), E_FAIL);
    EXPECT_EQ(held.GetInterfacePtr(), camera.GetInterfacePtr());
}

TEST_F(DeviceControl, SelectedDevicesLiveInTheProfile)
{
    core::CVideoDeviceControl video;
    core::CAudioInDeviceControl audioIn;
    core::CAudioOutDeviceControl audioOut;
    std::string camera = kCamera, microphone = kMicrophone, line = "Mic Boost";
    video.SetSelectedDevice(camera);
    audioIn.SetSelectedDevice(microphone);
    audioIn.SetSelectedLine(line);
    CWinApp* app = AfxGetApp();
    EXPECT_EQ(app->GetProfileString("Devices", "Video"), kCamera.c_str());
    EXPECT_EQ(app->GetProfileString("Devices", "Audio"), kMicrophone.c_str());
    EXPECT_EQ(audioIn.GetSelectedLine(), "Mic Boost");
    // The other direction: the entry is written straight to the profile and read through the
    // control. The name belongs to no device here, so the getter returns it without looking the
    // device up.
    app->WriteProfileString("Devices", "AudioOut", "Somebody's Speakers");
    EXPECT_EQ(audioOut.GetSelectedDevice(), "Somebody's Speakers");
    // Defaults.
    EXPECT_FLOAT_EQ(audioIn.GetVolume(), 0.5f);
    EXPECT_EQ(audioIn.GetMute(), 0);
    EXPECT_EQ(audioIn.GetSilenceLevel(), 30);
    EXPECT_EQ(audioOut.GetPlaybackVolume(), -50);
    EXPECT_EQ(audioOut.GetMute(), 0);
}

TEST_F(DeviceControl, InputLineRuleOnTheMicrophonesLines)
{
    core::CAudioInDeviceControl audioIn;
    std::string name = kMicrophone;
    IBaseFilterPtr microphone;
    ASSERT_EQ(audioIn.GetDevice(name, microphone), 0);
    CStringArray lines;
    EXPECT_EQ(audioIn.GetDeviceLinesList(microphone, lines), 0);
    // Fatal, because the indexed reads below need all three entries.
    ASSERT_EQ(lines.GetSize(), 3);
    EXPECT_EQ(lines[0], "Line In");
    EXPECT_EQ(lines[1], "Microphone");
    EXPECT_EQ(lines[2], "Mic Boost");
    // No line selected: the lines keep what the device had.
    audioIn.SetVolume(0.9f, microphone);
    // The two lines start in different states, so a call that switched all lines on or all off
    // would show here.
    EXPECT_EQ(Line(microphone, L"Microphone").enable, TRUE);
    EXPECT_EQ(Line(microphone, L"Line In").enable, FALSE);

    std::string boost = "Mic Boost";
    audioIn.SetSelectedLine(boost);
    audioIn.SetVolume(0.3f, microphone);
    // The volume is stored in thousandths: 0.3 becomes 300. The profile returns an unsigned value,
    // hence the suffix.
    EXPECT_EQ(AfxGetApp()->GetProfileInt("Devices", "AudioInLevel", 0), 300u);
    LineState selected = Line(microphone, L"Mic Boost");
    EXPECT_EQ(selected.enable, TRUE);
    // The level travels as a float, and 0.3f widened to double is about 0.30000001, so an exact
    // comparison with 0.3 would fail.
    EXPECT_NEAR(selected.level, 0.3, 1e-6);
    // Selecting a line is exclusive. Microphone was enabled above and is now switched off,
    // although only Mic Boost was named.
    EXPECT_EQ(Line(microphone, L"Microphone").enable, FALSE);
    EXPECT_EQ(Line(microphone, L"Line In").enable, FALSE);

    // Muting switches the selected line off and sets its level to 0, but the stored 300 stays. The
    // fresh bind below depends on that.
    audioIn.SetMute(1, microphone);
    selected = Line(microphone, L"Mic Boost");
    EXPECT_EQ(selected.enable, FALSE);
    EXPECT_EQ(selected.level, 0.0);
    EXPECT_EQ(audioIn.GetMute(), 1);

    // A fresh bind applies the stored line, level and mute.
    audioIn.SetMute(0, nullptr);
    IBaseFilterPtr again;
    ASSERT_EQ(audioIn.GetDevice(name, again), 0);
    selected = Line(again, L"Mic Boost");
    EXPECT_EQ(selected.enable, TRUE);
    EXPECT_NEAR(selected.level, 0.3, 1e-6);
    EXPECT_EQ(Line(again, L"Microphone").enable, FALSE);
}

TEST_F(DeviceControl, PlaybackDeviceTakesTheStoredLevel)
{
    core::CAudioOutDeviceControl audioOut;
    // Stored before the bind, since GetDevice is what applies it. Levels are whole decibels and
    // IBasicAudio counts hundredths, so -20 becomes -2000.
    AfxGetApp()->WriteProfileInt("Devices", "AudioOutLevel", -20);
    std::string name = kSpeakers;
    IBaseFilterPtr speakers;
    ASSERT_EQ(audioOut.GetDevice(name, speakers), 0);
    IBasicAudioPtr audio;
    speakers->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    ASSERT_TRUE(audio);
    long volume = 0;
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -2000);

    audioOut.SetPlaybackVolume(-30, audio);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -3000);
    audioOut.SetMute(1, speakers);
    audio->get_Volume(&volume);
    // -10000 is the interface's silence. The stored level stays at -30, as the next check shows.
    EXPECT_EQ(volume, -10000);
    EXPECT_EQ(audioOut.GetPlaybackVolume(), -30);
    // While muted, a new level is stored but the output stays silent. Unmuting then applies the
    // latest level, -10 as -1000, and not the -30 from before the mute.
    audioOut.SetPlaybackVolume(-10, audio);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -10000);
    audioOut.SetMute(0, speakers);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -1000);

    audio->put_Balance(250);
    EXPECT_EQ(audioOut.GetBalance(speakers), 250);
    // Without a device the answer is the balance left by the previous call, so these two checks
    // must stay in this order.
    EXPECT_EQ(audioOut.GetBalance(nullptr), 250);
}

TEST_F(DeviceControl, CaptureFormatIs160x120Rgb24)
{
    core::CVideoDeviceControl video;
    IBaseFilterPtr camera;
    ASSERT_EQ(video.GetDevice(kCamera, camera), 0);
    IAMStreamConfigPtr config = CaptureConfig(camera);
    ASSERT_TRUE(config);
    // The camera first set to another size.
    core::OwnedMediaType large;
    // GetFormat hands over a media type that the caller has to free. It is rewritten in place as
    // 320 x 240 and given back, so the 160 x 120 found later cannot be the camera's initial
    // format.
    ASSERT_EQ(config->GetFormat(large.Out()), S_OK);
    ASSERT_TRUE(core::MakeRgb24(*large.Get(), 320, 240));
    ASSERT_EQ(config->SetFormat(large.Get()), S_OK);

    EXPECT_EQ(video.IsDVSource(config), 0);
    EXPECT_EQ(video.IsDVSource(nullptr), 0);
    // Here 1 means success and 0 failure, as the null case at the end shows, while GetDevice
    // returns 0 for success.
    EXPECT_EQ(video.SetStreamFormat(config), 1);
    core::OwnedMediaType now;
    ASSERT_EQ(config->GetFormat(now.Out()), S_OK);
    const BITMAPINFOHEADER* bitmap = now.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->biWidth, 160);
    EXPECT_EQ(bitmap->biHeight, 120);
    EXPECT_EQ(bitmap->biBitCount, 24);
    // 160 pixels of 3 bytes make rows of 480 bytes, already a multiple of four, so no row padding
    // adds to the 57600 bytes.
    EXPECT_EQ(bitmap->biSizeImage, 160u * 120 * 3);
    EXPECT_TRUE(IsEqualGUID(now.Get()->subtype, MEDIASUBTYPE_RGB24));
    EXPECT_EQ(now.Get()->lSampleSize, 160u * 120 * 3);
    EXPECT_EQ(video.SetStreamFormat(nullptr), 0);
}

}  // namespace
