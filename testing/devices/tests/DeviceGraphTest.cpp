// The stand-in devices in graphs of the system's filter graph manager and
// capture graph builder, found as the media library finds them.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include <algorithm>
#include <string>

#include "DeviceTestSupport.h"

namespace {

// Each test runs in the multithreaded apartment. The references are locals of the test bodies, so
// they are released before TearDown closes COM.
class DeviceGraphTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// Looks each device up twice, by listing its category and by binding to its friendly name, then
// compares the class ID so that a device of the same name from elsewhere does not pass.
TEST_F(DeviceGraphTest, DeviceEnumeratorListsTheStandInsByFriendlyName) {
    struct Case {
        const CLSID* category;
        LPCWSTR name;
        const CLSID* clsid;
    } cases[] = {
        {&CLSID_VideoInputDeviceCategory, LM_TEST_CAMERA_NAME, &CLSID_LmTestCamera},
        {&CLSID_AudioInputDeviceCategory, LM_TEST_MICROPHONE_NAME, &CLSID_LmTestMicrophone},
        {&CLSID_AudioRendererCategory, LM_TEST_SPEAKERS_NAME, &CLSID_LmTestSpeakers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        std::vector<std::wstring> names = DeviceNames(*c.category);
        EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end());
        Ref<IBaseFilter> device;
        ASSERT_EQ(BindDevice(*c.category, c.name, device.out()), S_OK);
        CLSID clsid{};
        ASSERT_EQ(device->GetClassID(&clsid), S_OK);
        EXPECT_TRUE(IsEqualCLSID(clsid, *c.clsid));
    }
}

// Drives the camera through a tee into two branches, a recording sink that counts frames and a
// default video renderer, and takes the graph from running to paused, running again and stopped.
TEST_F(DeviceGraphTest, CameraRunsPausesAndStopsThroughSmartTeeIntoVideoRenderer) {
    TestGraph g;
    ASSERT_TRUE(g.graph && g.builder);
    Ref<IBaseFilter> camera, tee, sinkRef;
    ASSERT_EQ(BindDevice(CLSID_VideoInputDeviceCategory, LM_TEST_CAMERA_NAME, camera.out()), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_SmartTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, tee.outVoid()), S_OK);
    // The graph is given sinkRef; the plain pointer serves to read what the sink has received.
    auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Video)), sinkRef);
    ASSERT_EQ(g.graph->AddFilter(camera.get(), L"VideoCapture"), S_OK);
    ASSERT_EQ(g.graph->AddFilter(tee.get(), L"SmartTee"), S_OK);
    ASSERT_EQ(g.graph->AddFilter(sinkRef.get(), L"Sink"), S_OK);

    // The capture format as the media library sets it: the current one at 160x120.
    Ref<IAMStreamConfig> config;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), IID_IAMStreamConfig,
                                       config.outVoid()),
              S_OK);
    AM_MEDIA_TYPE* format = nullptr;
    // GetFormat allocates the media type for the caller, so it is freed with DeleteMediaType once
    // SetFormat has returned.
    ASSERT_EQ(config->GetFormat(&format), S_OK);
    ASSERT_EQ(config->SetFormat(format), S_OK);
    DeleteMediaType(format);

    // Three calls build the graph: camera to tee, one tee output to the sink, then another tee
    // output with no renderer named, for which the builder picks the default one.
    ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), nullptr, tee.get()),
              S_OK);
    ASSERT_EQ(g.builder->RenderStream(nullptr, &MEDIATYPE_Video, tee.get(), nullptr, sinkRef.get()), S_OK);
    ASSERT_EQ(g.builder->RenderStream(nullptr, &MEDIATYPE_Video, tee.get(), nullptr, nullptr), S_OK);
    Ref<IVideoWindow> window;
    // The graph manager passes this call on to a renderer with a window, so success shows that the
    // last RenderStream added one.
    ASSERT_EQ(g.graph->QueryInterface(IID_IVideoWindow, window.outVoid()), S_OK);
    EXPECT_EQ(window->put_Visible(OATRUE), S_OK);

    const DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_TRUE(WaitUntil([&] { return sink->Samples().size() >= 5; }));
    OAFilterState state = State_Stopped;
    EXPECT_TRUE(SUCCEEDED(g.control->GetState(2000, &state)));
    EXPECT_EQ(state, State_Running);
    ASSERT_TRUE(SUCCEEDED(g.control->Pause()));
    // A live source answers VFW_S_CANT_CUE while paused, which is a success code but not S_OK,
    // hence SUCCEEDED here and S_OK only after Stop.
    EXPECT_TRUE(SUCCEEDED(g.control->GetState(2000, &state)));
    EXPECT_EQ(state, State_Paused);
    // Counted once the graph is paused, so that the wait after the second Run needs a frame beyond
    // those already recorded.
    const size_t paused = sink->Samples().size();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_TRUE(WaitUntil([&] { return sink->Samples().size() > paused; }));
    ASSERT_EQ(g.control->Stop(), S_OK);
    const DWORD ran = GetTickCount() - start;
    EXPECT_EQ(g.control->GetState(2000, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);

    CMediaType type = sink->ConnectedType();
    ASSERT_TRUE(IsEqualGUID(*type.FormatType(), FORMAT_VideoInfo));
    const BITMAPINFOHEADER* bih = HEADER(type.Format());
    EXPECT_EQ(bih->biWidth, 160);
    EXPECT_EQ(bih->biHeight, 120);
    EXPECT_EQ(bih->biBitCount, 24);

    // About 15 frames a second, each of them full and different from the last.
    std::vector<ReceivedSample> frames = sink->Samples();
    ASSERT_GE(frames.size(), 5u);
    // The limit is 15 frames a second with half as many again, plus 5. For 1000 ms that is 15 * 3
    // / 2 = 22 in whole numbers, so 27 frames.
    EXPECT_LE(frames.size(), 5 + 15 * ran / 1000 * 3 / 2) << ran << " ms";
    for (size_t i = 1; i < frames.size(); ++i) {
        // A full 24-bit frame is 160 * 120 * 3 = 57600 bytes; a row of 480 bytes is a multiple of
        // 4 and needs no padding.
        EXPECT_EQ(frames[i].length, 160 * 120 * 3);
        EXPECT_NE(frames[i].checksum, frames[i - 1].checksum);
    }
}

TEST_F(DeviceGraphTest, CameraPreviewIsRenderedThroughTheGraphBuilder) {
    TestGraph g;
    Ref<IBaseFilter> camera;
    ASSERT_EQ(BindDevice(CLSID_VideoInputDeviceCategory, LM_TEST_CAMERA_NAME, camera.out()), S_OK);
    ASSERT_EQ(g.graph->AddFilter(camera.get(), L"VideoCapture"), S_OK);
    // Only success is asked for, not S_OK: the builder has other success codes, such as the one
    // for a preview made through a Smart Tee.
    HRESULT hr = g.builder->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, camera.get(), nullptr, nullptr);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    OAFilterState state = State_Stopped;
    // S_OK means that the change to running is complete, within 5 seconds at most.
    EXPECT_EQ(g.control->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(g.control->Stop(), S_OK);
}

// Picks a size by its capability index before connecting, and checks that both the connection and
// the delivered frames have that size.
TEST_F(DeviceGraphTest, CameraDeliversTheSizeSetThroughStreamConfig) {
    TestGraph g;
    Ref<IBaseFilter> camera, sinkRef;
    ASSERT_EQ(BindDevice(CLSID_VideoInputDeviceCategory, LM_TEST_CAMERA_NAME, camera.out()), S_OK);
    auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Video)), sinkRef);
    g.graph->AddFilter(camera.get(), L"VideoCapture");
    g.graph->AddFilter(sinkRef.get(), L"Sink");
    Ref<IAMStreamConfig> config;
    ASSERT_EQ(g.builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), IID_IAMStreamConfig,
                                       config.outVoid()),
              S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    // Index 2 is the 320 x 240 entry. The type returned with it is passed to SetFormat unchanged,
    // and must be set before RenderStream fixes the connection's format.
    ASSERT_EQ(config->GetStreamCaps(2, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
    EXPECT_EQ(caps.InputSize.cx, 320);
    ASSERT_EQ(config->SetFormat(mt), S_OK);
    DeleteMediaType(mt);
    ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), nullptr, sinkRef.get()),
              S_OK);

    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_TRUE(WaitUntil([&] { return !sink->Samples().empty(); }));
    // A running camera keeps its format.
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    // The type just read from the camera is refused too, so it is the running state and not the
    // format that matters.
    EXPECT_EQ(config->SetFormat(mt), VFW_E_NOT_STOPPED);
    DeleteMediaType(mt);
    g.control->Stop();
    std::vector<ReceivedSample> frames = sink->Samples();
    ASSERT_FALSE(frames.empty());
    // 320 * 240 * 3 is 230400 bytes, four times the frame of the 160 x 120 default.
    EXPECT_EQ(frames[0].length, 320 * 240 * 3);
    EXPECT_EQ(HEADER(sink->ConnectedType().Format())->biWidth, 320);
}

// Plays the microphone into the speakers for about a second of sound, and checks the pace through
// the exported byte count and the settings through the graph.
TEST_F(DeviceGraphTest, MicrophoneCapturePinFeedsTheSpeakersAtTheirRate) {
    TestGraph g;
    Ref<IBaseFilter> mic, speakers;
    ASSERT_EQ(BindDevice(CLSID_AudioInputDeviceCategory, LM_TEST_MICROPHONE_NAME, mic.out()), S_OK);
    ASSERT_EQ(BindDevice(CLSID_AudioRendererCategory, LM_TEST_SPEAKERS_NAME, speakers.out()), S_OK);
    g.graph->AddFilter(mic.get(), L"AudioCapture");
    g.graph->AddFilter(speakers.get(), L"AudioPlayback");

    Ref<IPin> capture;
    // FALSE and 0 ask for the first matching pin, whether connected or not.
    ASSERT_EQ(g.builder->FindPin(mic.get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, FALSE, 0,
                                 capture.out()),
              S_OK);
    LPWSTR id = nullptr;
    ASSERT_EQ(capture->QueryId(&id), S_OK);
    EXPECT_STREQ(id, L"Capture");
    CoTaskMemFree(id);

    ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, mic.get(), nullptr, speakers.get()),
              S_OK);
    // The first type, 8-bit mono 8000 Hz, is the one that connects.
    AM_MEDIA_TYPE connected{};
    // The structure is the caller's own and only its format block is allocated, so FreeMediaType
    // is used here rather than DeleteMediaType.
    ASSERT_EQ(capture->ConnectionMediaType(&connected), S_OK);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(connected.pbFormat);
    EXPECT_EQ(wfx->wBitsPerSample, 8);
    EXPECT_EQ(wfx->nSamplesPerSec, 8000u);
    EXPECT_EQ(wfx->nChannels, 1);
    FreeMediaType(connected);

    LmTestSpeakersState before{}, after{};
    // The byte count is not reset between runs, so the test works with the difference from this
    // reading.
    ASSERT_TRUE(LmReadTestSpeakersState(&before));
    const DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    LmTestSpeakersState playing{};
    EXPECT_TRUE(WaitUntil([&] {
        // 8000 bytes are one second of 8-bit mono sound at 8000 Hz.
        return LmReadTestSpeakersState(&playing) && playing.bytesPlayed - before.bytesPlayed >= 8000;
    }));
    Ref<IBasicAudio> audio;
    // Volume and balance are set on the graph manager, which hands them to the audio renderer. The
    // speakers' own interface is asked further down to show that they arrived.
    ASSERT_EQ(g.graph->QueryInterface(IID_IBasicAudio, audio.outVoid()), S_OK);
    EXPECT_EQ(audio->put_Volume(-2000), S_OK);
    EXPECT_EQ(audio->put_Balance(300), S_OK);
    g.control->Stop();
    const DWORD ran = GetTickCount() - start;
    ASSERT_TRUE(LmReadTestSpeakersState(&after));
    // 8000 bytes a second, give or take the speakers' lead: a second of
    // sound took about a second.
    long long played = after.bytesPlayed - before.bytesPlayed;
    // A run of 1200 ms allows 9600 + 4000 = 13600 bytes. The speakers' lead of 100 ms accounts for
    // 800 of the extra 4000; the rest is slack for whole samples and timing.
    EXPECT_LE(played, 8000LL * ran / 1000 + 4000) << ran << " ms";
    EXPECT_EQ(after.volume, -2000);
    EXPECT_EQ(after.balance, 300);
    long volume = 0;
    Ref<IBasicAudio> own;
    ASSERT_EQ(speakers->QueryInterface(IID_IBasicAudio, own.outVoid()), S_OK);
    ASSERT_EQ(own->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -2000);
}

// Lets go of a running graph without calling Stop, once for each kind of capture device. The test
// passes only if the teardown returns.
TEST_F(DeviceGraphTest, GraphReleasedWhileRunningEndsTheCaptureThreads) {
    for (const CLSID* clsid : {&CLSID_LmTestCamera, &CLSID_LmTestMicrophone}) {
        TestGraph g;
        Ref<IBaseFilter> device, sinkRef;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, device.outVoid()), S_OK);
        const GUID& major = IsEqualCLSID(*clsid, CLSID_LmTestCamera) ? MEDIATYPE_Video : MEDIATYPE_Audio;
        auto* sink = Hold(new RecordingSink(RecordingSink::Major(major)), sinkRef);
        g.graph->AddFilter(device.get(), L"Capture");
        g.graph->AddFilter(sinkRef.get(), L"Sink");
        ASSERT_EQ(g.Connect(device.get(), L"Capture", sinkRef.get(), L"In"), S_OK);
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        // Released while its capture thread delivers.
        EXPECT_TRUE(WaitUntil([&] { return !sink->Samples().empty(); }));
        // The control, events and builder references keep the graph alive, so they go first. The
        // device and the sink are released last, after the graph has given up its own references.
        g.control.reset();
        g.events.reset();
        g.builder.reset();
        g.graph.reset();
        device.reset();
        sinkRef.reset();
    }
}

// Checks that the end of a finite stream reaches the application as EC_COMPLETE, and not before
// the sound has been paced.
TEST_F(DeviceGraphTest, SpeakersCompleteTheGraphAfterPlayingAFiniteStream) {
    TestGraph g;
    Ref<IBaseFilter> src, speakers;
    Hold(new PcmSource(5), src);
    ASSERT_EQ(CoCreateInstance(CLSID_LmTestSpeakers, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               speakers.outVoid()),
              S_OK);
    g.graph->AddFilter(src.get(), L"Source");
    g.graph->AddFilter(speakers.get(), L"AudioPlayback");
    Ref<IPin> out(FindPinOf(src.get(), L"Out"));
    Ref<IPin> in(FindPinOf(speakers.get(), L"Audio Input pin (rendered)"));
    ASSERT_TRUE(out && in);
    // A direct connection adds no filter in between, so the speakers must accept the source's type
    // themselves.
    ASSERT_EQ(g.graph->ConnectDirect(out.get(), in.get(), nullptr), S_OK);

    // Half a second of sound takes about half a second to play.
    DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
    DWORD took = GetTickCount() - start;
    // The bound is below half a second because a sample is taken at its start, up to 100 ms early,
    // and the end of the stream does not wait for the last one to play out.
    EXPECT_GE(took, 300u);
    g.control->Stop();
}

}  // namespace
