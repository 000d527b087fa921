// The audio test pages with the stand-in devices and the real Vorbis
// filters: the speaker test plays "test.wav" to the end, the microphone loop
// plays through the codec, and the sliders store and apply their levels.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include "WizardTestSupport.h"

using namespace wiztest;

namespace {

const char kSpeakers[] = "Lumaro Test Speakers";
const char kMicrophone[] = "Lumaro Test Microphone";
// "test.wav": three seconds of 16-bit mono PCM at 22050 Hz.
constexpr long long kToneBytes = 3LL * 22050 * 2;

// Gives -1 when the state cannot be read, which no real byte count equals.
long long BytesPlayed() {
    LmTestSpeakersState state{};
    return LmReadTestSpeakersState(&state) ? state.bytesPlayed : -1;
}

// DirectShow volumes run from -10000 to 0, so the 1 for a failed read can never pass for a real
// level.
long SpeakersVolume() {
    LmTestSpeakersState state{};
    return LmReadTestSpeakersState(&state) ? state.volume : 1;
}

// Setting a slider's position from code sends no notification, so the scroll message that a drag
// would cause is sent to the page by hand, with the slider's window as its source.
void MoveSlider(CPropertyPage& page, CSliderCtrl& slider, int position) {
    slider.SetPos(position);
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider.m_hWnd));
}

// Mix level of one input line of a filter, or -1.
double MixLevel(IBaseFilter* filter, const wchar_t* line) {
    double level = -1;
    IPin* pin = nullptr;
    // FindPin and QueryInterface each hand over a reference, released below in reverse order. The
    // level stays -1 when the filter is null, the pin is missing or it has no mixer.
    if (filter && SUCCEEDED(filter->FindPin(line, &pin))) {
        IAMAudioInputMixer* mixer = nullptr;
        if (SUCCEEDED(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer)))) {
            mixer->get_MixLevel(&level);
            mixer->Release();
        }
        pin->Release();
    }
    return level;
}

// The filter comes back with a reference that the caller must release. It is null when there is no
// graph yet or no filter of that name in it.
IBaseFilter* Find(IGraphBuilder* graph, const wchar_t* name) {
    IBaseFilter* filter = nullptr;
    if (graph)
        graph->FindFilterByName(name, &filter);
    return filter;
}

// Follows one speaker test from the click to its natural end, then leaves the step and returns.
// Next opens as soon as the test starts and stays open afterwards, because it depends on the test
// having been started and not on its running.
TEST(AudioPages, SpeakerTestPlaysTheToneToTheEndAndEnablesNext) {
    WizardFixture f;
    WriteProfile("Devices", "AudioOut", kSpeakers);
    f.Show();
    f.Next();
    f.Next();
    ASSERT_EQ(f.Step(), 3);
    CWAudioTestPlayback& page = f.wizard().playback;
    EXPECT_EQ(std::string(f.sheet().GetStepSubtitle()), "Test your speaker and playback volume.");
    EXPECT_FALSE(f.NextEnabled());  // not tested yet
    EXPECT_EQ(page.m_volume.GetPos(), -50);

    // SendMessage returns only after the page has handled the click, so the checks below need no
    // pumping.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED));
    ASSERT_TRUE(page.IsTesting());
    EXPECT_TRUE(f.sheet().m_bSpeakerTested);
    EXPECT_TRUE(f.NextEnabled());
    EXPECT_FALSE(page.m_test.IsWindowEnabled());
    EXPECT_TRUE(page.m_stop.IsWindowEnabled());
    EXPECT_EQ(SpeakersVolume(), -50 * 57);  // the stored level, applied when bound

    // Moving the slider during the test both reaches the device and stores the position: -99 * 57
    // = -5643 hundredths of a decibel.
    MoveSlider(page, page.m_volume, -99);
    EXPECT_EQ(SpeakersVolume(), -5643);
    EXPECT_EQ(ProfileInt("Devices", "AudioOutLevel"), -99);

    // The stand-in speakers cannot seek: the test ends on the completion event.
    ASSERT_TRUE(PumpUntil([&] { return !page.IsTesting(); }, 30000));
    // The tone has 3 * 22050 * 2 = 132300 bytes. The check asks for nine tenths, 119070, so a
    // slightly short count at the end does not fail it.
    EXPECT_GE(BytesPlayed(), kToneBytes * 9 / 10);
    EXPECT_TRUE(page.m_test.IsWindowEnabled());
    EXPECT_FALSE(page.m_stop.IsWindowEnabled());
    EXPECT_TRUE(f.NextEnabled());

    // Later visits keep Next enabled.
    f.Back();
    f.Next();
    ASSERT_EQ(f.Step(), 3);
    EXPECT_TRUE(f.NextEnabled());
    EXPECT_EQ(page.m_volume.GetPos(), -99);
}

// Stops the test by its button, then moves the slider. The position must still go to the profile
// although no graph is left to take it.
TEST(AudioPages, StopEndsTheSpeakerTestAndTheSliderOnlyStoresWithoutOne) {
    WizardFixture f;
    WriteProfile("Devices", "AudioOut", kSpeakers);
    f.Show();
    f.sheet().SetActivePage(CMorvaneDlg::StepSpeakers);
    CWAudioTestPlayback& page = f.wizard().playback;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED));
    ASSERT_TRUE(page.IsTesting());
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1045, BN_CLICKED));
    EXPECT_FALSE(page.IsTesting());
    MoveSlider(page, page.m_volume, -100);
    EXPECT_EQ(ProfileInt("Devices", "AudioOutLevel"), -100);
    // -10000 is full silence in DirectShow, so the speakers must still hold some other level.
    EXPECT_NE(SpeakersVolume(), -10000);  // no device reached
}

TEST(AudioPages, SpeakerTestWithoutADeviceSaysSo) {
    WizardFixture f;
    f.Show();
    f.sheet().SetActivePage(CMorvaneDlg::StepSpeakers);
    CWAudioTestPlayback& page = f.wizard().playback;
    std::string message;
    // The driver must exist before the click: the error box runs its own message loop inside
    // SendMessage, which returns only once the box is dismissed.
    ModalDriver driver(PressIn("Error", IDOK, message));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED));
    EXPECT_EQ(message, "Failed open audio output device");
    // A failed start must not count as a test, so the flag stays clear and Next stays disabled.
    EXPECT_FALSE(f.sheet().m_bSpeakerTested);
    EXPECT_FALSE(f.NextEnabled());
}

class MicrophoneLoop : public ::testing::Test {
protected:
    // The profile is written before the wizard is shown, so the pages find these values when they
    // load. The stored compression of 5 lies outside the list on purpose.
    void SetUp() override {
        WriteProfile("Devices", "AudioOut", kSpeakers);
        WriteProfile("Devices", "Audio", kMicrophone);
        WriteProfile("Devices", "AudioLine", "Microphone");
        WriteProfile("AudioOptions", "Compression", 5);
        f.Show();
    }
    WizardFixture f;
};

// Runs the whole loop from microphone to speakers, checks the page's starting values, moves the
// level while it plays, and checks what leaving the step stores.
TEST_F(MicrophoneLoop, RunsThroughTheVorbisFiltersToTheSpeakers) {
    // Sets the flag directly instead of playing the tone; with it the loop uses the chosen
    // speakers and not the default renderer.
    f.sheet().m_bSpeakerTested = 1;
    f.sheet().SetActivePage(CMorvaneDlg::StepMicrophone);
    ASSERT_EQ(f.Step(), 5);
    CWAudioTestCapture& page = f.wizard().capture;
    // No input level has been stored, so 500 is the page's own default.
    EXPECT_EQ(page.m_volume.GetPos(), 500);
    EXPECT_EQ(page.m_meter.GetRangeMin(), 10);
    EXPECT_EQ(page.m_meter.GetRangeMax(), 78);
    EXPECT_EQ(page.m_meter.GetLowThreshold(), 30);
    EXPECT_EQ(page.m_bitrate.GetCurSel(), -1);  // a stored 5 selects nothing
    EXPECT_EQ(page.m_detector.GetCurSel(), 2);
    // The graph appears only after messages have been pumped, not at once on activation.
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr; }));
    IBaseFilter* render = Find(page.Graph(), L"render");
    ASSERT_TRUE(render);  // the stand-in speakers, as the speaker test ran
    render->Release();
    // Counts from the present total, so bytes played earlier cannot satisfy the wait.
    const long long before = BytesPlayed();
    ASSERT_TRUE(PumpUntil([&] { return BytesPlayed() > before + 4000; }));
    EXPECT_EQ(ProfileInt("Devices", "SilenseLevel"), 30);  // written back when the loop started

    MoveSlider(page, page.m_volume, 437);
    EXPECT_EQ(ProfileInt("Devices", "AudioInLevel"), 437);
    IBaseFilter* capture = Find(page.Graph(), L"capture");
    // The expected value goes through float because 0.437 has no exact float form; comparing with
    // the double 0.437 would fail.
    EXPECT_DOUBLE_EQ(MixLevel(capture, L"Microphone"), static_cast<double>(0.437f));
    if (capture)
        capture->Release();

    // Leaving the step takes the graph down and stores the controls. The list had no selection, so
    // -1 replaces the stored 5.
    f.Back();
    EXPECT_EQ(page.Graph(), nullptr);
    EXPECT_EQ(ProfileInt("Devices", "AudioAutoVolume"), 0);
    EXPECT_EQ(ProfileInt("AudioOptions", "Compression"), -1);
    EXPECT_EQ(ProfileInt("AudioOptions", "SpeechDetector"), 2);
}

// Here the tested flag is left clear, so the chosen speakers are not put into the graph under the
// name "render", yet the loop must still run.
TEST_F(MicrophoneLoop, PlaysThroughTheDefaultRendererWhenTheSpeakersWereNotTested) {
    f.sheet().SetActivePage(CMorvaneDlg::StepMicrophone);
    CWAudioTestCapture& page = f.wizard().capture;
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr; }));
    IBaseFilter* render = Find(page.Graph(), L"render");
    EXPECT_EQ(render, nullptr);
    if (render)
        render->Release();
    OAFilterState state = State_Stopped;
    IMediaControl* control = nullptr;
    ASSERT_EQ(page.Graph()->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    // GetState may wait up to a second for a pending state change, so a graph still starting is
    // not read too early.
    control->GetState(1000, &state);
    control->Release();
    EXPECT_EQ(state, State_Running);
}

// Sends the level hints by hand. They are ignored while the box is clear; once it is checked, the
// slider is locked and the hints move the level.
TEST_F(MicrophoneLoop, LevelHintsMoveTheLevelOnlyUnderAutomaticVolume) {
    WriteProfile("Devices", "AudioInLevel", 980);
    f.sheet().SetActivePage(CMorvaneDlg::StepMicrophone);
    CWAudioTestCapture& page = f.wizard().capture;
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr; }));
    page.SendMessage(WM_LEVEL_HINT, 0, 4);
    EXPECT_EQ(ProfileInt("Devices", "AudioInLevel"), 980);  // the box is clear

    page.CheckDlgButton(1059, BST_CHECKED);
    // CheckDlgButton only changes the box's look and sends no click, so the page is told
    // separately.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1059, BN_CLICKED));
    EXPECT_FALSE(page.m_volume.IsWindowEnabled());
    page.SendMessage(WM_LEVEL_HINT, 0, 4);
    // A hint of 4 takes 980 to 1000 here, a move of 20; further down, -4 takes 120 to 100, the
    // same distance.
    EXPECT_EQ(ProfileInt("Devices", "AudioInLevel"), 1000);
    EXPECT_EQ(page.m_volume.GetPos(), 1000);
    // The slider still stands at 1000. Ending at 100 shows that a hint starts from the stored
    // level and not from the slider.
    WriteProfile("Devices", "AudioInLevel", 120);
    page.SendMessage(WM_LEVEL_HINT, 0, -4);
    EXPECT_EQ(ProfileInt("Devices", "AudioInLevel"), 100);

    f.Back();
    EXPECT_EQ(ProfileInt("Devices", "AudioAutoVolume"), 1);
}

// With the tested flag set, the stored speakers are required: an empty name gives an error, with
// no fall back to the default renderer.
TEST_F(MicrophoneLoop, AnEmptyPlaybackDeviceAfterASpeakerTestFailsTheLoop) {
    f.sheet().m_bSpeakerTested = 1;
    WriteProfile("Devices", "AudioOut", "");
    std::string message;
    ModalDriver driver(PressIn("Error", IDOK, message));
    f.sheet().SetActivePage(CMorvaneDlg::StepMicrophone);
    ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
    EXPECT_EQ(message, "Failed to open audio render device");
}

}  // namespace
