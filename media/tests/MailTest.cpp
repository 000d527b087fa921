// Video-mail record and playback graphs and the file preview, with the
// stand-in camera, microphone, speakers and file writer.
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <lmtest/TempDir.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "GraphBuild.h"

namespace {

using core::CDShowHelper;
using core::StateSlot;

// What the flag word (the file's second little-endian 32-bit word) of an
// ".AV3" recording says.
struct Av3Flags {
    bool audio = false, video = false, codecMode = false, vorbis = false;
    unsigned width = 0, height = 0;
};

std::optional<Av3Flags> ReadFlags(const std::string& path)
{
    const std::string bytes = lmtest::TempDir::read(path);
    if (bytes.size() < 8)
        return std::nullopt;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= uint32_t(uint8_t(bytes[4 + i])) << (8 * i);
    Av3Flags f;
    f.audio = word >> 8 & 1;
    f.video = word >> 9 & 1;
    f.height = word >> 10 & 0x3FF;
    f.width = word >> 20 & 0x3FF;
    f.codecMode = word >> 30 & 1;
    f.vorbis = word >> 31 & 1;
    return f;
}

// The video records of an ".AV3" recording, in file order.
std::vector<CodedFrame> VideoRecords(const std::string& path)
{
    const std::string bytes = lmtest::TempDir::read(path);
    std::vector<CodedFrame> frames;
    if (bytes.size() < 8)
        return frames;
    auto word = [&](size_t at) {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return w;
    };
    const size_t headerSize = word(4) & 0xFF;
    for (size_t at = uint8_t(bytes[3]); headerSize >= 4 && at + headerSize <= bytes.size();) {
        const uint32_t record = word(at);
        const size_t length = record & 0xFFFF;
        const size_t payload = at + headerSize;
        if (payload + length > bytes.size())
            break;
        if (record >> 31)
            frames.push_back({(record >> 30 & 1) != 0,
                              std::vector<uint8_t>(bytes.begin() + long(payload), bytes.begin() + long(payload + length))});
        at = payload + length;
    }
    return frames;
}

// A WAV file of a 440 Hz tone: PCM mono 8000 Hz, 8 bits.
std::string ToneWav(double seconds)
{
    const uint32_t samples = uint32_t(8000 * seconds);
    std::string data;
    for (uint32_t i = 0; i < samples; ++i)
        data.push_back(char(uint8_t(128 + 60 * std::sin(2 * 3.14159265 * 440 * i / 8000.0))));
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + u32(36 + samples) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) +
           u16(1) + u16(8) + "data" + u32(samples) + data;
}

class MailTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(engine->Start(notes.Handle()), 1);
        engine->SetRecordNotifyWindow(notes.Handle());
        engine->SetPlaybackNotifyWindow(notes.Handle());
    }
    void TearDown() override
    {
        engine->SetMailRecordParams(0x01, 0, "", nullptr, "", "", 0, 0, 0);
        engine->SetMailPlaybackParams(0x01, 0, "", nullptr, "");
        engine->SetPreviewParams(0x01, 0, "", nullptr);
        PumpUntil([&] {
            return engine->GetStreamState(STREAM_MAIL_RECORD) == 0 && engine->GetStreamState(STREAM_MAIL_PLAYBACK) == 0;
        });
        EngineTest::TearDown();
    }

    void Record(const std::string& path, HWND selfView, const std::string& camera, int bandwidthClass = 3,
                int preference = 2)
    {
        engine->SetMailRecordParams(0xFF, 1, path, selfView, kMicrophone, camera, 2400, preference, bandwidthClass);
    }
    void StopRecording()
    {
        engine->SetMailRecordParams(0x01, 0, "", nullptr, "", "", 0, 0, 0);
        PumpUntil([&] { return LastNoted(StateSlot::Record) == 0; });
    }
    // The last state notified for a file stream; -1 before any.
    int LastNoted(StateSlot slot)
    {
        const std::vector<unsigned> states = notes.States(slot);
        return states.empty() ? -1 : int(states.back());
    }

    lmtest::TempDir dir{"lmcore-mail"};
};

class MailRecord : public MailTest {};
class MailPlayback : public MailTest {};
class MailNoWriter : public MailTest {};
class FilePreview : public MailTest {};
class CameraPages : public MailTest {};

TEST_F(MailRecord, RecordedMessagePlaysBackToTheEnd)
{
    VideoHost selfView(160, 120), picture(320, 240);
    const std::string path = (dir / "message.av3").string();
    Record(path, selfView.Handle(), kCamera);
    ASSERT_TRUE(Settles(STREAM_MAIL_RECORD)) << notes.FailureCode(StateSlot::Record);

    // The compressor feeds the file writer's first input, the tee's preview
    // the engine's own renderer; the self view waits for a refit.
    IBaseFilterPtr writer = EngineFilter(engine, core::kGraphRecord, L"FileRender");
    IBaseFilterPtr tee = EngineFilter(engine, core::kGraphRecord, L"SmartTee");
    ASSERT_TRUE(writer);
    ASSERT_TRUE(tee);
    EXPECT_EQ(PeerOf(writer, L"VideoInput").GetInterfacePtr(),
              EngineFilter(engine, core::kGraphRecord, L"VideoEncoder").GetInterfacePtr());
    EXPECT_EQ(PeerOf(writer, L"AudioInput").GetInterfacePtr(),
              EngineFilter(engine, core::kGraphRecord, L"AudioEncoder").GetInterfacePtr());
    EXPECT_EQ(PeerOf(tee, L"Preview").GetInterfacePtr(),
              EngineFilter(engine, core::kGraphRecord, L"VideoRender").GetInterfacePtr());
    RECT shown = PlaceInHost(selfView.Handle());
    EXPECT_TRUE(shown.right - shown.left <= 0 || shown.left < 0);
    EXPECT_EQ(engine->UpdateRecordPreviewWindow(), TRUE);
    EXPECT_TRUE(PumpUntil([&] { return SameRect(PlaceInHost(selfView.Handle()), RECT{0, 0, 160, 120}); }));

    EXPECT_TRUE(PumpUntil([&] { return Statistics(engine, 5).bytes > 0 && Statistics(engine, 7).bytes > 0; }));
    EXPECT_GT(notes.Count(CORE_NOTIFY_STATISTICS), 2);
    PumpFor(1500);
    StopRecording();
    EXPECT_EQ(notes.States(StateSlot::Record), (std::vector<unsigned>{1, 2, 3, 0}));

    auto flags = ReadFlags(path);
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->audio);
    EXPECT_TRUE(flags->video);
    EXPECT_TRUE(flags->codecMode);  // class 3 at frame rate: mode 1
    EXPECT_TRUE(flags->vorbis);
    EXPECT_EQ(flags->width, 160u);
    EXPECT_EQ(flags->height, 120u);

    const long long before = SpeakersPlayed();
    engine->SetMailPlaybackParams(0xFF, 1, path, picture.Handle(), kSpeakers);
    ASSERT_TRUE(Settles(STREAM_MAIL_PLAYBACK)) << notes.FailureCode(StateSlot::Playback);
    EXPECT_TRUE(SameRect(PlaceInHost(picture.Handle()), RECT{0, 0, 320, 240}));
    // The same parameters again change nothing.
    engine->SetMailPlaybackParams(0xFF, 1, path, picture.Handle(), kSpeakers);
    ASSERT_TRUE(PumpUntil([&] { return LastNoted(StateSlot::Playback) == 0; }));
    EXPECT_EQ(notes.States(StateSlot::Playback), (std::vector<unsigned>{1, 2, 3, 0}));
    EXPECT_GT(SpeakersPlayed(), before);
    // The end cleared the enable: the same call plays the message again.
    engine->SetMailPlaybackParams(0xFF, 1, path, picture.Handle(), kSpeakers);
    EXPECT_TRUE(Settles(STREAM_MAIL_PLAYBACK));
}

// The compressor codes in the mode of the class and preference (its mode
// byte, switched on here, tells which), and the file's header gives the
// playback's decoder that mode. A compressor left in its initial mode 1
// shows in mode 0.
TEST_F(MailRecord, FramesAreCodedInTheModeTheHeaderGivesThePlayback)
{
    VideoHost selfView(160, 120);
    struct Case {
        int bandwidthClass, preference, mode;
    } cases[] = {{1, 1, 0}, {3, 2, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(engine->GetCodecMode(c.bandwidthClass, c.preference), c.mode);
        notes.Clear();
        const std::string path = (dir / ("mode" + std::to_string(c.mode) + ".av3")).string();
        Record(path, selfView.Handle(), kCamera, c.bandwidthClass, c.preference);
        ASSERT_TRUE(Settles(STREAM_MAIL_RECORD)) << notes.FailureCode(StateSlot::Record);
        {
            IBaseFilterPtr encoder = EngineFilter(engine, core::kGraphRecord, L"VideoEncoder");
            IAVStatPtr written =
                core::QueryOptional<IAVStatPtr>(EngineFilter(engine, core::kGraphRecord, L"FileRender"));
            ASSERT_TRUE(written);
            auto videoBytes = [&] {
                DWORD samples = 0, bytes = 0, failures = 0, elapsed = 0;
                written->GetStat(TRUE, &samples, &bytes, &failures, &elapsed);
                return bytes;
            };
            ASSERT_TRUE(SwitchModeByteOn(encoder));
            // A key frame and several more (the budgets are below 1000 bytes a frame).
            const DWORD from = videoBytes();
            ASSERT_TRUE(PumpUntil([&] { return videoBytes() >= from + 6000; }, 60000)) << c.mode;
        }
        StopRecording();
        EXPECT_TRUE(FramesShowMode(VideoRecords(path), c.mode)) << c.mode;
        auto flags = ReadFlags(path);
        ASSERT_TRUE(flags);
        EXPECT_EQ(flags->codecMode, c.mode != 0);
    }
}

// A failure of the host's capture-size query is stored by the graph thread
// between its rebuilds, never inside one, where it could take the place of
// that rebuild's own failure code in its notice.
TEST_F(MailRecord, TheHostsQueryFailureWaitsForTheRebuildUnderWay)
{
    VideoHost selfView(160, 120);
    engine->SetVideoSendParams(0x02, 1, "No Such Camera", nullptr, 1, 1, 1976, 0, 0, 0);  // no send graph
    // The record rebuild places the self view, whose renderer window this
    // thread made: it waits inside the rebuild for this thread, which lets
    // nothing through until the query has failed.
    Record((dir / "meanwhile.av3").string(), selfView.Handle(), kCamera);
    ASSERT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 20000, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
    ASSERT_EQ(engine->GetStreamState(STREAM_MAIL_RECORD), 1);
    int size[2] = {-1, -1};
    EXPECT_EQ(engine->GetCaptureSize(size), E_FAIL);
    EXPECT_STREQ(engine->LastError(), "");
    ASSERT_TRUE(Settles(STREAM_MAIL_RECORD)) << notes.FailureCode(StateSlot::Record);
    EXPECT_TRUE(PumpUntil([&] { return std::string(engine->LastError()) == "CR_VCAP"; }));
}

TEST_F(MailRecord, AudioOnlyRecordingRunsUntilDisabled)
{
    const std::string path = (dir / "voice.av3").string();
    Record(path, nullptr, "");
    ASSERT_TRUE(Settles(STREAM_MAIL_RECORD)) << notes.FailureCode(StateSlot::Record);
    EXPECT_FALSE(EngineFilter(engine, core::kGraphRecord, L"VideoEncoder"));
    EXPECT_TRUE(PumpUntil([&] { return Statistics(engine, 5).bytes > 0; }));
    // No renderer waits for the end of its stream, so the graph may report
    // the end at once: here it reports it as it would without one.
    IFilterGraphPtr graph = engine->LiveGraphOf(core::kGraphRecord);
    ASSERT_TRUE(graph);
    IMediaEventExPtr events = core::QueryOptional<IMediaEventExPtr>(graph);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->CancelDefaultHandling(EC_COMPLETE), S_OK);
    IMediaEventSink* sink = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)), S_OK);
    EXPECT_EQ(sink->Notify(EC_COMPLETE, S_OK, 0), S_OK);
    sink->Release();
    events = static_cast<IMediaEventEx*>(nullptr);
    graph = static_cast<IFilterGraph*>(nullptr);
    // Each poll of the graph's events posts the moving statistics first:
    // after two more the end has been taken.
    const int polls = notes.Count(CORE_NOTIFY_STATISTICS);
    EXPECT_TRUE(PumpUntil([&] { return notes.Count(CORE_NOTIFY_STATISTICS) >= polls + 2; }));
    EXPECT_EQ(engine->GetStreamState(STREAM_MAIL_RECORD), 2);
    EXPECT_EQ(Statistics(engine, 7).bytes, 0u);
    StopRecording();
    EXPECT_EQ(notes.States(StateSlot::Record), (std::vector<unsigned>{1, 2, 3, 0}));
    auto flags = ReadFlags(path);
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->audio);
    EXPECT_FALSE(flags->video);
    EXPECT_TRUE(flags->vorbis);
}

TEST_F(MailPlayback, UnplayableFilesFailTheirStream)
{
    // Audio recorded, but not the Vorbis audio the decoder takes.
    const std::string crafted = dir.write("crafted.av3", std::string("AV3\x08\x08\x01\x00\x00", 8)).string();
    engine->SetMailPlaybackParams(0xFF, 1, crafted, nullptr, "");
    ASSERT_TRUE(PumpUntil([&] { return LastNoted(StateSlot::Playback) == 4; }));
    PumpFor(100);
    EXPECT_EQ(notes.FailureCode(StateSlot::Playback), "AF_ADEC");
    EXPECT_TRUE(ModuleIdle("QNaudio.dll"));

    notes.Clear();
    engine->SetMailPlaybackParams(0x02, 1, (dir / "missing.av3").string(), nullptr, "");
    ASSERT_TRUE(PumpUntil([&] { return notes.States(StateSlot::Playback).size() >= 3; }));
    PumpFor(100);
    EXPECT_EQ(notes.States(StateSlot::Playback), (std::vector<unsigned>{0, 1, 4}));
    EXPECT_EQ(notes.FailureCode(StateSlot::Playback), "SET_FRINIT");
}

TEST_F(MailNoWriter, RecordingFailsWhileThePreviewStillRuns)
{
    ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{265C3387-85FE-4072-93A2-3208A2CE8BC4}"), ERROR_SUCCESS);
    IBaseFilterPtr writer;
    ASSERT_TRUE(FAILED(writer.CreateInstance(CLSID_FileRender, nullptr, CLSCTX_ALL)));

    VideoHost selfView(320, 240);
    Record((dir / "lost.av3").string(), selfView.Handle(), kCamera);
    ASSERT_TRUE(PumpUntil([&] { return LastNoted(StateSlot::Record) == 4; }));
    PumpFor(100);
    EXPECT_EQ(notes.FailureCode(StateSlot::Record), "CR_VREND");

    notes.Clear();
    engine->SetMailRecordParams(0x02, 1, "", selfView.Handle(), kMicrophone, kCamera, 2400, 2, 3);
    ASSERT_TRUE(PumpUntil([&] { return notes.States(StateSlot::Record).size() >= 3; }));
    ASSERT_EQ(notes.States(StateSlot::Record), (std::vector<unsigned>{0, 1, 2})) << notes.FailureCode(StateSlot::Record);
    EXPECT_FALSE(EngineFilter(engine, core::kGraphRecord, L"AudioCapture"));
    EXPECT_FALSE(EngineFilter(engine, core::kGraphRecord, L"VideoEncoder"));
    // The camera preview fitted 160 x 120 into the window.
    EXPECT_TRUE(PumpUntil([&] { return SameRect(PlaceInHost(selfView.Handle()), RECT{0, 0, 320, 240}); }));
}

TEST_F(FilePreview, AWaveFilePlaysToItsEndAndTextIsRefused)
{
    VideoHost window(160, 120);
    const std::string wav = dir.write("tone.wav", ToneWav(2.0)).string();
    engine->SetPreviewParams(0xFF, 1, wav, window.Handle());
    ASSERT_TRUE(PumpUntil([&] { return notes.States(StateSlot::Preview).size() >= 2; }));
    ASSERT_EQ(notes.States(StateSlot::Preview), (std::vector<unsigned>{1, 2})) << notes.FailureCode(StateSlot::Preview);
    // Without a call, the playback volume reaches the preview.
    engine->SetPlaybackVolume(-20);
    IFilterGraphPtr graph = engine->LiveGraphOf(core::kGraphPreview);
    IBasicAudioPtr audio = core::QueryOptional<IBasicAudioPtr>(graph);
    long volume = 0;
    ASSERT_TRUE(audio);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -2000);
    graph = static_cast<IFilterGraph*>(nullptr);
    audio = static_cast<IBasicAudio*>(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return notes.States(StateSlot::Preview).size() >= 4; }));
    EXPECT_EQ(notes.States(StateSlot::Preview), (std::vector<unsigned>{1, 2, 3, 0}));

    notes.Clear();
    const std::string text = dir.write("notes.txt", "Not a media file.\r\n").string();
    engine->SetPreviewParams(0xFF, 1, text, window.Handle());
    ASSERT_TRUE(PumpUntil([&] { return notes.States(StateSlot::Preview).size() >= 2; }));
    EXPECT_EQ(notes.States(StateSlot::Preview), (std::vector<unsigned>{1, 4}));
    EXPECT_EQ(notes.FailureCode(StateSlot::Preview), "CONN_RENDERFILE");
}

// Closes the camera's property frame once its page shows.
bool g_pageSeen = false;

BOOL CALLBACK FindPageText(HWND window, LPARAM found)
{
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    if (std::strcmp(text, "Capture &size:") == 0)
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

BOOL CALLBACK CloseFrameWithPage(HWND window, LPARAM)
{
    bool found = false;
    EnumChildWindows(window, FindPageText, reinterpret_cast<LPARAM>(&found));
    if (found) {
        g_pageSeen = true;
        PostMessage(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

void CALLBACK LookForFrame(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), CloseFrameWithPage, 0);
}

TEST_F(CameraPages, TheSelectedCamerasPageShowsUntilClosed)
{
    EXPECT_EQ(engine->ShowCameraProperties(), 0);  // no camera selected
    AfxGetApp()->WriteProfileString("Devices", "Video", kCamera.c_str());
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, LookForFrame);
    g_pageSeen = false;
    EXPECT_EQ(engine->ShowCameraProperties(), 1);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_pageSeen);
}

}  // namespace
