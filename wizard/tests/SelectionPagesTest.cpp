// The selection pages with the stand-in devices: skipping in both
// directions, what leaving, skipping and Back write to the profile, the
// microphone's input lines, the camera list and the troubleshooting dialog.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include "DeviceSettings.h"
#include "PageSupport.h"
#include "TroubleDlg.h"
#include "WizardTestSupport.h"

using namespace wiztest;

namespace {

const char kSpeakers[] = "Lumaro Test Speakers";
const char kMicrophone[] = "Lumaro Test Microphone";
const char kCamera[] = "Lumaro Test Camera";

std::string Selected(CComboBox& list) { return std::string(SelectedText(list)); }

// Walks over the skipped speaker steps in both directions. Skipping is a flag on the sheet: step 3
// refuses activation while it is set, so Next and Back pass over it, and arriving on step 2 clears
// it.
TEST(SelectionPages, SkipOnStepTwoAndBackFromStepFourLandOnStepTwo) {
    WizardFixture f;
    WriteProfile("Devices", "AudioOut", kSpeakers);
    f.Show();
    f.Next();
    ASSERT_EQ(f.Step(), 2);
    EXPECT_EQ(std::string(f.sheet().GetStepTitle()), "Step 2");
    EXPECT_EQ(TextOf(f.sheet().m_hWnd), "Tarvo Audio and Video Tuning Wizard");
    EXPECT_TRUE(f.BackEnabled());
    EXPECT_EQ(Selected(f.wizard().audioOut.m_devices), kSpeakers);

    // The jump to step 4 may come only after the click has been handled, so the test pumps
    // messages until it arrives.
    f.wizard().audioOut.SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED));
    ASSERT_TRUE(PumpUntil([&] { return f.Step() == 4; }));
    EXPECT_TRUE(f.sheet().m_bAudioOutSkipped);
    EXPECT_EQ(ProfileString("Devices", "AudioOut"), "");  // skipping stores an empty name

    f.Back();
    ASSERT_EQ(f.Step(), 2);  // step 3 refuses while skipped
    EXPECT_EQ(ProfileString("Devices", "Audio"), "<absent>");  // Back from step 4 stores nothing
    EXPECT_EQ(ProfileString("Devices", "AudioLine"), "<absent>");
    EXPECT_FALSE(f.sheet().m_bAudioOutSkipped);  // cleared on activation

    // Nothing stored now: the default entry is looked for and, absent, nothing selected.
    f.wizard().audioOut.FillList();
    CComboBox& list = f.wizard().audioOut.m_devices;
    ASSERT_GT(list.GetCount(), 0);
    // FindStringExact gives -1 for a missing entry, the same value GetCurSel gives for no
    // selection, so the comparison holds whether or not this machine lists the default device.
    int defaultIndex = list.FindStringExact(-1, "Default DirectSound Device");
    EXPECT_EQ(list.GetCurSel(), defaultIndex);
    // Chooses a device again so that Back has a name to store and step 3 opens on the way forward.
    list.SetCurSel(list.FindStringExact(-1, kSpeakers));
    f.Back();
    ASSERT_EQ(f.Step(), 1);
    EXPECT_EQ(ProfileString("Devices", "AudioOut"), kSpeakers);  // Back stores too
    f.Next();
    f.Next();
    EXPECT_EQ(f.Step(), 3);  // no longer skipped
}

// The stored text is shorter than the device name and in lower case, yet must still select it.
TEST(SelectionPages, StoredPlaybackNameSelectsByPrefixInAnyCase) {
    WizardFixture f;
    WriteProfile("Devices", "AudioOut", "lumaro test spea");
    f.Show();
    f.Next();
    EXPECT_EQ(Selected(f.wizard().audioOut.m_devices), kSpeakers);
}

// Takes the microphone page through its three outcomes: a line chosen by the page itself, a line
// chosen from the profile, and both names emptied by Skip.
TEST(SelectionPages, StepFourPreselectsTheMicrophoneLineAndStoresOnNext) {
    WizardFixture f;
    WriteProfile("Devices", "Audio", kMicrophone);
    f.Show();
    // Jumps straight to step 4, so the pages before it are not visited and store nothing.
    f.sheet().SetActivePage(CMorvaneDlg::StepAudioIn);
    ASSERT_EQ(f.Step(), 4);
    CWAudioSelDevIN& page = f.wizard().audioIn;
    EXPECT_EQ(Selected(page.m_devices), kMicrophone);
    EXPECT_TRUE(page.m_lines.IsWindowEnabled());
    ASSERT_EQ(page.m_lines.GetCount(), 3);
    EXPECT_EQ(Selected(page.m_lines), "Mic Boost");  // the last line containing "MIC"
    f.Next();
    EXPECT_EQ(f.Step(), 5);
    EXPECT_EQ(ProfileString("Devices", "Audio"), kMicrophone);
    EXPECT_EQ(ProfileString("Devices", "AudioLine"), "Mic Boost");

    // A stored line is preselected over the microphone candidate.
    f.Back();
    ASSERT_EQ(f.Step(), 4);
    WriteProfile("Devices", "AudioLine", "line in");
    // The lists were filled when the step was activated, before the profile changed, so the lines
    // are read again by hand. The match ignores case: "line in" selects "Line In".
    page.FillLines();
    EXPECT_EQ(Selected(page.m_lines), "Line In");

    // Skip stores empty names for both.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED));
    ASSERT_TRUE(PumpUntil([&] { return f.Step() == 6; }));  // step 5 refuses while skipped
    EXPECT_EQ(ProfileString("Devices", "Audio"), "");
    EXPECT_EQ(ProfileString("Devices", "AudioLine"), "");
}

// The mixer lines of a bound microphone: identifier, enabled, level.
struct Line {
    std::string id;
    BOOL enabled;
    double level;
};

// Walks the filter's pins in order and keeps those that offer the mixer interface, so pins without
// one drop out. The order matters, because the test below compares the lines by index.
std::vector<Line> LinesOf(IBaseFilter* filter) {
    std::vector<Line> lines;
    IEnumPins* pins = nullptr;
    filter->EnumPins(&pins);
    IPin* pin = nullptr;
    // Next gives S_FALSE once the pins run out, which ends the loop; each pin it hands out is
    // released at the bottom.
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        IAMAudioInputMixer* mixer = nullptr;
        if (SUCCEEDED(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer)))) {
            LPWSTR id = nullptr;
            pin->QueryId(&id);
            char text[64] = {};
            WideCharToMultiByte(CP_ACP, 0, id, -1, text, sizeof text, nullptr, nullptr);
            // QueryId allocates the text for the caller, who must free it.
            CoTaskMemFree(id);
            // The line starts as disabled with level -1, and these values stay if the mixer cannot
            // report its own.
            Line line{text, FALSE, -1};
            mixer->get_Enable(&line.enabled);
            mixer->get_MixLevel(&line.level);
            lines.push_back(line);
            mixer->Release();
        }
        pin->Release();
    }
    pins->Release();
    return lines;
}

// Binds the microphone with different profile values and reads back what the binding set on its
// lines. At most the stored line is switched on; muting switches that one off as well and sets its
// level to 0.
TEST(SelectionPages, BindingTheMicrophoneProgramsItsInputLines) {
    WizardFixture f;
    struct Case {
        const char* stored;
        int mute;
        bool enabled[3];  // Line In, Microphone, Mic Boost
        double microphoneLevel;
    } cases[] = {
        {"Microphone", 0, {false, true, false}, 0.3},
        {"Microphone", 1, {false, false, false}, 0.0},
        {"Nothing like it", 0, {false, false, false}, -1},  // no pin carries it: every line off
    };
    for (const Case& c : cases) {
        WriteProfile("Devices", "AudioLine", c.stored);
        // The stored level is in thousandths: 300 becomes the mix level 0.3 expected in the first
        // case.
        WriteProfile("Devices", "AudioInLevel", 300);
        WriteProfile("Devices", "AudioInMute", c.mute);
        IBaseFilter* filter = nullptr;
        ASSERT_EQ(CDeviceSettings::BindAudioInDevice(kMicrophone, &filter), S_OK);
        std::vector<Line> lines = LinesOf(filter);
        filter->Release();
        ASSERT_EQ(lines.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i].enabled != FALSE, c.enabled[i]) << c.stored << " " << lines[i].id;
        // A negative level marks the case in which no line was chosen and no level is checked.
        if (c.microphoneLevel >= 0) {
            // The tolerance covers float rounding: 0.3 as a float is off by about 0.00000001.
            EXPECT_NEAR(lines[1].level, c.microphoneLevel, 1e-6) << c.stored;
        }
    }
    IBaseFilter* filter = nullptr;
    // An empty name is an error and does not stand for a default device. The pointer must still be
    // null after both failed calls.
    EXPECT_EQ(CDeviceSettings::BindAudioInDevice("", &filter), E_FAIL);
    EXPECT_EQ(CDeviceSettings::BindVideoDevice("No Such Camera", &filter), E_FAIL);
    EXPECT_EQ(filter, nullptr);
}

// Checks that Next follows the camera selection, then skips the camera: steps 7 and 8 are passed
// over both ways, and returning to step 6 clears the skip.
TEST(SelectionPages, CameraStepEnablesNextForAListedCameraAndSkipsTheVideoSteps) {
    WizardFixture f;
    f.Show();
    f.sheet().SetActivePage(CMorvaneDlg::StepCamera);
    ASSERT_EQ(f.Step(), 6);
    CWVideoSelDevice& page = f.wizard().camera;
    EXPECT_EQ(Selected(page.m_devices), kCamera);  // the last one listed, nothing stored
    EXPECT_TRUE(f.NextEnabled());
    page.m_devices.SetCurSel(-1);
    // Selecting from code sends no change notification, so the page gets it by hand; only then can
    // it disable Next.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1002, CBN_SELCHANGE), reinterpret_cast<LPARAM>(page.m_devices.m_hWnd));
    EXPECT_FALSE(f.NextEnabled());

    page.SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED));
    ASSERT_TRUE(PumpUntil([&] { return f.Step() == 9; }));  // steps 7 and 8 refuse
    EXPECT_EQ(ProfileString("Devices", "Video"), "");
    EXPECT_EQ(std::string(f.sheet().GetStepTitle()), "Step 9");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(f.sheet().m_hWnd, ID_WIZFINISH)));

    f.Back();
    ASSERT_EQ(f.Step(), 6);  // steps 8 and 7 refuse backwards too
    EXPECT_FALSE(f.sheet().m_bVideoSkipped);
    // Skipping stored an empty name, which selects nothing by itself, so the page picks the last
    // listed camera again and Next then stores it.
    EXPECT_EQ(Selected(page.m_devices), kCamera);
    f.Next();
    EXPECT_EQ(ProfileString("Devices", "Video"), kCamera);
}

// Both buttons close the dialog with IDOK, so only the step reached tells them apart: 1026 leads
// to step 6 and 1027 to step 9.
TEST(SelectionPages, TroubleshootingButtonsJumpToCameraAndLastStep) {
    WizardFixture f;
    f.Show();
    struct Case {
        int button;
        int step;
    } cases[] = {{1026, 6}, {1027, 9}};
    for (const Case& c : cases) {
        // Each case starts from the first step, so the step reached comes from this button and not
        // from the case before.
        f.sheet().SetActivePage(CMorvaneDlg::StepWelcome);
        CTroubleDlg dialog(&f.sheet(), &f.sheet());
        dialog.m_strError = "Failed to initialize capture device: 80004005";
        std::string shown;
        // Set up before DoModal, which does not return until the driver has pressed the button.
        // The text it picks up must be the error given to the dialog.
        ModalDriver driver(PressIn("Video Capture Device Troubleshooting Tips", c.button, shown, 1058));
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, "Failed to initialize capture device: 80004005");
        EXPECT_EQ(f.Step(), c.step);
    }
}

}  // namespace
