// The video test pages with the stand-in camera and the real codec filters:
// the mirror, the camera's settings pages, the plain camera's question, the
// codec test graph and the troubleshooting dialog it opens on failure.
#include <gtest/gtest.h>

#include "VideoTestPages.h"
#include "WizardTestSupport.h"

#include <lmvideo/CodecFilters.h>
#include <support/DShowTestSupport.h>

using namespace wiztest;

namespace {

// The tests write this name to the Devices/Video setting, and the pages look the camera up by it.
const char kCamera[] = "Lumaro Test Camera";

// A null graph counts as not running, so a test can pass a page's Graph() without checking it
// first. GetState waits up to two seconds for a pending change of state. If the graph has no media
// control, the state keeps its initial State_Stopped and the answer is false.
bool Running(IGraphBuilder* graph) {
    if (!graph)
        return false;
    IMediaControl* control = nullptr;
    OAFilterState state = State_Stopped;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
        control->GetState(2000, &state);
        control->Release();
    }
    return state == State_Running;
}

// Reads a value from win.ini. The fallback "<absent>" keeps a missing entry apart from an empty
// one.
std::string WinIni(const char* section, const char* value) {
    char text[64] = {};
    ::GetProfileStringA(section, value, "<absent>", text, sizeof text);
    return text;
}

// Answers every box and dialog of the thread but the sheet with a button,
// noting their captions and texts.
struct Answers {
    // An Answers object has to outlive the driver that runs its Step, because the step holds a
    // pointer to it. The tests declare it first, so it is destroyed last.
    explicit Answers(CWnd& sheet) : sheet(sheet) {}
    CWnd& sheet;
    // Read again for each box, so a test can change the answer while the driver is already
    // running.
    int yesOrNo = IDYES;
    std::vector<std::string> seen;  // "caption: text"

    // The step returns true in both cases, which keeps the driver polling: one Answers object
    // serves a whole series of boxes.
    std::function<bool()> Step() {
        return [this] {
            // The driver may tick before the sheet has a window. Nothing is looked up until there
            // is a handle to leave out of the search.
            HWND box = sheet.m_hWnd ? FindOtherDialog(sheet.m_hWnd) : nullptr;
            if (!box)
                return true;
            std::string caption = TextOf(box);
            // The troubleshooting dialog shows its reason in control 1058, while the other boxes
            // are read as message boxes. The text is taken before the answer, since answering
            // closes the box.
            std::string text = caption == "Video Capture Device Troubleshooting Tips" ? TextOf(::GetDlgItem(box, 1058))
                                                                                     : MessageBoxText(box);
            seen.push_back(caption + ": " + text);
            // Warning and Error boxes are clicked synchronously. Other dialogs get a posted
            // WM_CLOSE, which their own modal loop takes from the queue before the next timer
            // tick.
            if (caption == "Warning")
                Click(box, yesOrNo);
            else if (caption == "Error")
                Click(box, IDOK);
            else
                ::PostMessageA(box, WM_CLOSE, 0, 0);
            return true;
        };
    }
};

// Constructing the fixture clears the stored settings, so each test writes its own in its body,
// before the page that reads them opens.
class VideoPages : public ::testing::Test {
protected:
    // Shows the sheet at its first step and then jumps straight to the wanted one, without passing
    // through the pages between.
    void Start(int step) {
        f.Show();
        f.sheet().SetActivePage(step);
    }
    WizardFixture f;
};

TEST_F(VideoPages, MirrorRunsAndAdjustOpensTheCameraPages) {
    WriteProfile("Devices", "Video", kCamera);
    Start(CMorvaneDlg::StepMirror);
    CWVideoAdjustCam& page = f.wizard().mirror;
    ASSERT_EQ(f.Step(), 7);
    EXPECT_FALSE(f.NextEnabled());
    // The graph need not exist as soon as the page is active, so the test pumps messages until it
    // does.
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr; }));
    EXPECT_TRUE(page.GetDlgItem(1006)->IsWindowEnabled());
    EXPECT_TRUE(Running(page.Graph()));
    EXPECT_TRUE(page.m_strLastError.IsEmpty());
    // The renderer's window lives in the mirror frame.
    EXPECT_NE(::GetWindow(page.m_mirror.m_hWnd, GW_CHILD), nullptr);

    // Button 1005 opens the camera's settings. It stays disabled until 1006 confirms the picture,
    // and the same click enables Next.
    EXPECT_FALSE(page.GetDlgItem(1005)->IsWindowEnabled());
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED));
    EXPECT_TRUE(f.NextEnabled());
    ASSERT_TRUE(page.GetDlgItem(1005)->IsWindowEnabled());

    bool frameShown = false;
    // The settings frame runs modally inside the click below, so the driver has to be in place
    // beforehand. It keeps polling while there is no frame, posts the close once and then ends by
    // returning false.
    ModalDriver driver([&] {
        HWND frame = FindOtherDialog(f.sheet().m_hWnd);
        if (!frame)
            return true;
        frameShown = true;
        ::PostMessageA(frame, WM_CLOSE, 0, 0);
        return false;
    });
    // This returns only after the frame has closed, so frameShown can be checked without further
    // pumping.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED));
    EXPECT_TRUE(frameShown);

    f.Next();
    EXPECT_EQ(f.Step(), 8);
    EXPECT_TRUE(f.sheet().m_bMirrorConfirmed);
    EXPECT_EQ(page.Graph(), nullptr);  // torn down on leaving
}

TEST_F(VideoPages, NoOpensTheTroubleshootingDialog) {
    WriteProfile("Devices", "Video", kCamera);
    Start(CMorvaneDlg::StepMirror);
    CWVideoAdjustCam& page = f.wizard().mirror;
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr; }));
    Answers answers(f.sheet());
    ModalDriver driver(answers.Step());
    // The dialog opens inside this call and the driver closes it there. Comparing the whole list
    // afterwards also shows that no second box came up.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED));
    EXPECT_EQ(answers.seen, std::vector<std::string>{"Video Capture Device Troubleshooting Tips: Camera is not working"});
    EXPECT_FALSE(f.NextEnabled());
}

TEST_F(VideoPages, APlainCameraAsksBeforeTheMirror) {
    WriteProfile("Devices", "Video", kCamera);
    // The camera takes its options from this win.ini section, so the entry has to be there before
    // the page builds its graph.
    ASSERT_TRUE(::WriteProfileStringA("LmTestCamera", "Plain", "1"));
    Answers answers(f.sheet());
    // Installed before the page opens, because the question is modal and would otherwise wait for
    // an answer that never comes.
    ModalDriver driver(answers.Step());
    Start(CMorvaneDlg::StepMirror);
    CWVideoAdjustCam& mirror = f.wizard().mirror;
    ASSERT_TRUE(PumpUntil([&] { return mirror.Graph() != nullptr; }));
    ASSERT_EQ(answers.seen.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text between this start and the closing question is not compared.
    EXPECT_EQ(answers.seen[0].rfind("Warning: Your video capture if not capble of adjusting of output stream "
                                    "format.\nWorking with camera default format",
                                    0),
              0u)
        << answers.seen[0];
    EXPECT_NE(answers.seen[0].find("\nContinue test?"), std::string::npos);
    EXPECT_TRUE(Running(mirror.Graph()));  // the capture-only camera mirrors through the builder's own tee

    // Confirming the picture enables the settings button here too, but clicking that button brings
    // an error box in place of a settings frame.
    mirror.SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED));
    mirror.SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED));
    ASSERT_TRUE(PumpUntil([&] { return answers.seen.size() == 2; }));
    EXPECT_EQ(answers.seen[1], "Error: There is no setting dialog for this camera available");

    // A No to the question fails the mirror with the wizard's own description.
    answers.yesOrNo = IDNO;
    // Leaving the mirror and coming back builds its graph anew, which asks the question again. The
    // two boxes already seen become four: the warning, answered No, and then the troubleshooting
    // dialog.
    f.Back();
    f.Next();
    ASSERT_EQ(f.Step(), 7);
    ASSERT_TRUE(PumpUntil([&] { return answers.seen.size() == 4; }));
    EXPECT_EQ(answers.seen[2].rfind("Warning: ", 0), 0u);
    EXPECT_EQ(answers.seen[3], "Video Capture Device Troubleshooting Tips: The camera's output format cannot be set.");
    EXPECT_EQ(mirror.Graph(), nullptr);
}

TEST_F(VideoPages, APlainCameraKeepsItsFormatInTheCodecTestWithoutAQuestion) {
    WriteProfile("Devices", "Video", kCamera);
    ASSERT_TRUE(::WriteProfileStringA("LmTestCamera", "Plain", "1"));
    Answers answers(f.sheet());
    ModalDriver driver(answers.Step());
    Start(CMorvaneDlg::StepCodec);
    CWVideoTestCoder& coder = f.wizard().coder;
    // A box ends the wait as well as a graph does, so an unexpected question shows up in the next
    // check and not as a timeout.
    ASSERT_TRUE(PumpUntil([&] { return coder.Graph() != nullptr || !answers.seen.empty(); }));
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_TRUE(Running(coder.Graph())) << std::string(coder.m_strLastError);
}

TEST_F(VideoPages, CodecTestRunsTheCallsCodecWithThePreset) {
    WriteProfile("Devices", "Video", kCamera);
    Answers answers(f.sheet());  // a failure's dialog must not hold the test
    ModalDriver driver(answers.Step());
    ::WriteProfileStringA("RORovadado", nullptr, nullptr);
    ::WriteProfileStringA("AVDecompress", nullptr, nullptr);
    // Both win.ini sections were deleted just above, so the values read further down must have
    // been written by this run.
    Start(CMorvaneDlg::StepCodec);
    CWVideoTestCoder& page = f.wizard().coder;
    ASSERT_EQ(f.Step(), 8);
    EXPECT_TRUE(f.NextEnabled());
    EXPECT_EQ(page.m_bandwidth.GetCurSel(), 1);  // the stored default
    EXPECT_EQ(page.m_preference.GetCurSel(), 2);
    // Either outcome ends the wait. A failed build then reports the page's own error text through
    // the next assertion.
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr || !page.m_strLastError.IsEmpty(); }));
    ASSERT_TRUE(Running(page.Graph())) << std::string(page.m_strLastError);
    // Class 1 with "Frame rate"; the decoder's post-processing.
    EXPECT_EQ(WinIni("RORovadado", "Channel"), "1500");
    EXPECT_EQ(WinIni("RORovadado", "KeySize"), "460");
    EXPECT_EQ(WinIni("RORovadado", "RateControl"), "1");
    EXPECT_EQ(WinIni("AVDecompress", "Resampling"), "1");
    EXPECT_EQ(WinIni("AVDecompress", "DiffBlur"), "1");
    EXPECT_NE(::GetWindow(page.m_source.m_hWnd, GW_CHILD), nullptr);
    EXPECT_NE(::GetWindow(page.m_result.m_hWnd, GW_CHILD), nullptr);

    // Another bit rate rebuilds the test with it.
    page.m_bandwidth.SetCurSel(3);
    // SetCurSel sends no notification, so the test sends CBN_SELCHANGE itself. The rebuild is
    // complete when the call returns, as the next line expects a running graph without pumping.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1050, CBN_SELCHANGE), reinterpret_cast<LPARAM>(page.m_bandwidth.m_hWnd));
    ASSERT_TRUE(Running(page.Graph())) << std::string(page.m_strLastError);
    EXPECT_EQ(WinIni("RORovadado", "Channel"), "6000");
    EXPECT_EQ(WinIni("RORovadado", "KeySize"), "820");
    // GetProfileInt returns its fallback when the entry is missing. No list index can be -7, so
    // getting it back shows that the new choice was not stored. The cast matches the function's
    // UINT result.
    EXPECT_EQ(AfxGetApp()->GetProfileInt("VideoOptions", "Bandwidth", -7), static_cast<UINT>(-7));  // only read

    f.Next();
    EXPECT_EQ(page.Graph(), nullptr);
}

// The filter's first pin of that direction, with a reference, or null.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION direction) {
    IEnumPins* pins = nullptr;
    if (!filter || FAILED(filter->EnumPins(&pins)))
        return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    // Testing found first stops the loop before another pin is fetched. Pins of the other
    // direction are released here, while the matching one keeps the reference that Next gave and
    // passes it to the caller.
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION own;
        if (SUCCEEDED(pin->QueryDirection(&own)) && own == direction)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

// The codec test's compressor, led away from its decoder into a recording
// sink with its mode byte on: the codec mode of the frames it codes.
int CodedMode(IGraphBuilder* graph) {
    // The result is the mode all the coded frames share, or -1 when a step fails, frames are too
    // few or their modes differ. The page's graph is left rebuilt around the sink, so one built
    // graph serves for one call.
    Ref<IMediaControl> control;
    Ref<IBaseFilter> encoder, decoder, result;
    if (FAILED(graph->QueryInterface(IID_IMediaControl, control.outVoid())) ||
        FAILED(graph->FindFilterByName(L"Encoder", encoder.out())) ||
        FAILED(graph->FindFilterByName(L"Decoder", decoder.out())) ||
        FAILED(graph->FindFilterByName(L"Result", result.out())))
        return -1;
    // Filters are taken out and pins reconnected only while the graph is stopped. Removing the
    // decoder also disconnects the encoder's output, which the sink needs free.
    control->Stop();
    // The decoder and its window go: a renderer without pictures would hold
    // the graph paused.
    graph->RemoveFilter(decoder.get());
    graph->RemoveFilter(result.get());
    Ref<IPin> out(PinOf(encoder.get(), PINDIR_OUTPUT));
    Ref<IBaseFilter> sinkRef;
    // sinkRef is the interface handed to the graph, and sink is the same object by its own type,
    // for its pin and its samples.
    auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Video)), sinkRef);
    Ref<ICompressorOption> option;
    // The conditions run in order and stop at the first failure: the sink joins the graph before
    // it is connected, and the mode byte is on before the graph runs, so the first frame already
    // carries it.
    if (!out || FAILED(graph->AddFilter(sinkRef.get(), L"Sink")) ||
        FAILED(graph->ConnectDirect(out.get(), sink->GetPin(0), nullptr)) ||
        FAILED(encoder->QueryInterface(IID_ICompressorOption, option.outVoid())) ||
        FAILED(option->SetModeByte(TRUE)) || FAILED(control->Run()))
        return -1;
    // Frames the rate control holds back come as empty samples.
    auto coded = [&] {
        std::vector<ReceivedSample> frames;
        for (const ReceivedSample& sample : sink->Samples()) {
            // With the mode byte on, a sample of length 1 has room for nothing else. Two bytes are
            // the least that counts as a coded frame.
            if (sample.length >= 2)
                frames.push_back(sample);
        }
        return frames;
    };
    // The list is collected afresh on each poll. Three frames are required so that the comparison
    // below has something to compare, and the long limit leaves time for frames held back.
    if (!PumpUntil([&] { return coded().size() >= 3; }, 60000))
        return -1;
    // The graph is still running, so one copy is taken and both the comparison and the result use
    // it.
    const std::vector<ReceivedSample> frames = coded();
    for (const ReceivedSample& frame : frames) {
        if (frame.first != frames[0].first)
            return -1;
    }
    return frames[0].first;
}

TEST_F(VideoPages, CodecTestCodesInItsPresetsModeFromAConsistentFormat) {
    WriteProfile("Devices", "Video", kCamera);
    // The camera starts at another size: the format it gets is 160 x 120
    // RGB24 with the sizes of that, whatever it had.
    ::WriteProfileStringA("LmTestCamera", "Width", "320");
    ::WriteProfileStringA("LmTestCamera", "Height", "240");
    Answers answers(f.sheet());
    ModalDriver driver(answers.Step());
    Start(CMorvaneDlg::StepCodec);
    CWVideoTestCoder& page = f.wizard().coder;
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr || !page.m_strLastError.IsEmpty(); }));
    struct Case {
        int bandwidth;  // the list's entry
        int mode;       // the preset's codec mode with "Frame rate"
    } cases[] = {{1, 0}, {3, 1}};
    // The list already stands at entry 1, so the first pass tests the graph built on opening the
    // page. The second pass selects entry 3, and that rebuild also replaces the graph CodedMode
    // took apart.
    for (const Case& c : cases) {
        if (page.m_bandwidth.GetCurSel() != c.bandwidth) {
            page.m_bandwidth.SetCurSel(c.bandwidth);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(1050, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(page.m_bandwidth.m_hWnd));
        }
        ASSERT_TRUE(Running(page.Graph())) << std::string(page.m_strLastError);
        EXPECT_EQ(page.m_preference.GetCurSel(), 2);

        Ref<IBaseFilter> camera;
        ASSERT_EQ(page.Graph()->FindFilterByName(L"Capture", camera.out()), S_OK);
        Ref<IPin> capture(PinOf(camera.get(), PINDIR_OUTPUT));
        ASSERT_TRUE(capture);
        // ConnectionMediaType fills this with a copy whose format block and pUnk belong to the
        // caller. The bitmap header below points into that block, so it is read before the block
        // is freed.
        AM_MEDIA_TYPE type = {};
        ASSERT_EQ(capture->ConnectionMediaType(&type), S_OK);
        ASSERT_TRUE(type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER));
        const BITMAPINFOHEADER& bitmap = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
        EXPECT_TRUE(IsEqualGUID(type.subtype, MEDIASUBTYPE_RGB24));
        EXPECT_EQ(bitmap.biWidth, 160);
        EXPECT_EQ(bitmap.biHeight, 120);
        // A row is 160 * 3 = 480 bytes, already a multiple of four, so there is no padding: 480 *
        // 120 = 57600 bytes.
        EXPECT_EQ(bitmap.biSizeImage, 160u * 120u * 3u);
        EXPECT_EQ(type.lSampleSize, 160u * 120u * 3u);
        ::CoTaskMemFree(type.pbFormat);
        if (type.pUnk)
            type.pUnk->Release();

        // Comes last in the pass, because it removes the decoder and the result window from the
        // graph.
        EXPECT_EQ(CodedMode(page.Graph()), c.mode) << c.bandwidth;
    }
}

TEST_F(VideoPages, AStoredBandwidthOutsideTheListBuildsWithClassMinusOne) {
    WriteProfile("Devices", "Video", kCamera);
    // Entry 7 lies beyond the list, so nothing is selected. Channel is set to 1234 beforehand as a
    // marker: if it survives, the build wrote no bit rate, while RateControl is still written.
    WriteProfile("VideoOptions", "Bandwidth", 7);
    ::WriteProfileStringA("RORovadado", "Channel", "1234");
    Answers answers(f.sheet());
    ModalDriver driver(answers.Step());
    Start(CMorvaneDlg::StepCodec);
    CWVideoTestCoder& page = f.wizard().coder;
    EXPECT_EQ(page.m_bandwidth.GetCurSel(), -1);
    ASSERT_TRUE(PumpUntil([&] { return page.Graph() != nullptr || !answers.seen.empty(); }));
    EXPECT_TRUE(Running(page.Graph())) << std::string(page.m_strLastError);
    EXPECT_EQ(WinIni("RORovadado", "Channel"), "1234");  // no preset row for the class
    EXPECT_EQ(WinIni("RORovadado", "RateControl"), "1");
}

TEST_F(VideoPages, AMissingCameraOpensTheTroubleshootingDialogWhoseButtonsJump) {
    // Each button of the dialog leads to another step of the wizard: 1026 to step 6 and 1027 to
    // step 9.
    struct Case {
        int button;
        int step;
    } cases[] = {{1026, 6}, {1027, 9}};
    f.Show();
    WriteProfile("Devices", "Video", "No Such Camera");
    for (const Case& c : cases) {
        std::string shown;
        // PressIn ends its driver after one click, so each case needs a new one. It writes to
        // shown by reference, which is why shown is declared before the driver.
        ModalDriver driver(PressIn("Video Capture Device Troubleshooting Tips", c.button, shown, 1058));
        f.sheet().SetActivePage(CMorvaneDlg::StepCodec);
        ASSERT_TRUE(PumpUntil([&] { return driver.Done(); }));
        // The number is the HRESULT E_FAIL in hexadecimal.
        EXPECT_EQ(shown, "Failed to initialize capture device: 80004005");
        EXPECT_EQ(f.Step(), c.step);
        EXPECT_EQ(f.wizard().coder.Graph(), nullptr);
    }
}

TEST(VideoPagesRules, DecoderSetupAndCodes) {
    // Codes come out as eight upper-case hexadecimal digits without a prefix. A null decoder is
    // refused with E_FAIL.
    EXPECT_EQ(std::string(FormatHResult(E_FAIL)), "80004005");
    EXPECT_EQ(std::string(FormatHResult(0x8004025F)), "8004025F");
    EXPECT_EQ(SetupDecoder(nullptr, 2, 2), E_FAIL);
}

}  // namespace
