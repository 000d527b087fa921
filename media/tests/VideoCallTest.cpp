// The call's video graphs with the stand-in camera, the older compressor and
// decoder, the network render filter and the stand-in network source; the
// renderer windows belong to the graph thread and are owned by windows of
// the test's thread.
#include <winsock2.h>

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <support/MediaTestSupport.h>

#include "GraphBuild.h"

namespace {

using core::CDShowHelper;
using core::StateSlot;

// Identifies the filter by class id, not by its name in the graph. Null or a failing GetClassID
// counts as no renderer, so the result of PeerOf can be passed in unchecked.
bool IsVideoRenderer(IBaseFilter* filter)
{
    CLSID clsid{};
    return filter && SUCCEEDED(filter->GetClassID(&clsid)) && IsEqualCLSID(clsid, CLSID_VideoRenderer);
}

// Walks all the filters of the graph until one has the renderer's class id. A null graph or a
// failed enumeration gives false.
bool HasVideoRenderer(IFilterGraph* graph)
{
    IEnumFiltersPtr filters;
    if (!graph || FAILED(graph->EnumFilters(&filters)))
        return false;
    IBaseFilterPtr filter;
    // Taking the address of the smart pointer releases the filter it held, so each turn drops the
    // previous one. The fetched count may be null because one filter is asked for at a time.
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        if (IsVideoRenderer(filter))
            return true;
    }
    return false;
}

// The pixels a window shows now.
std::vector<COLORREF> Pixels(HWND window)
{
    // Stays empty for a null or vanished window; callers have to rule that out before they read a
    // difference as movement.
    std::vector<COLORREF> pixels;
    RECT client;
    if (!window || !GetClientRect(window, &client))
        return pixels;
    HDC dc = GetDC(window);
    // One sample in each 8 by 8 square, taken near its middle, since GetPixel is slow. A 320 by
    // 240 client area gives 40 by 30, or 1200 samples.
    for (int y = 4; y < client.bottom; y += 8) {
        for (int x = 4; x < client.right; x += 8)
            pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(window, dc);
    return pixels;
}

class VideoTest : public EngineTest {
protected:
    // Mask 0xFF offers all fields, and unchanged ones cause nothing. Mind the order: this helper
    // takes the bandwidth class before the preference, while the engine's setter takes the
    // preference first. An ipv4 of 0 with a window asks for self view only.
    void SendVideo(HWND selfView, DWORD ipv4, WORD port, int bandwidthClass = 1, int preference = 1)
    {
        engine->SetVideoSendParams(0xFF, 1, kCamera, selfView, preference, bandwidthClass, port, ipv4, 0, 0);
    }
    // The sender is fixed to the loopback peer. The codec mode should come from GetCodecMode for
    // the sender's class and preference; 99 makes the stream fail.
    void ReceiveVideo(HWND window, int codecMode, int width = 160, int height = 120)
    {
        engine->SetVideoReceiveParams(0xFF, 1, window, codecMode, 0, kPeerLoopback, width, height, 0, 0);
    }
};

// Three names for one fixture, so that each group of tests can be picked by its own filter.
class VideoSend : public VideoTest {};
class VideoCall : public VideoTest {};
class VideoErrors : public VideoTest {};

TEST_F(VideoSend, ThePresetReachesTheOlderCompressor)
{
    IBaseFilterPtr compressor;
    ASSERT_EQ(compressor.CreateInstance(CLSID_YqjCompressorFilter, nullptr, CLSCTX_ALL), S_OK);
    EXPECT_EQ(CDShowHelper::ApplyEncoderPreset(compressor, 3, 2), S_OK);
    // Reads the values back through the filter's own interface, so the test covers what arrived in
    // the compressor and not just the preset table.
    ICompressorSettingsPtr settings = core::QueryOptional<ICompressorSettingsPtr>(compressor);
    ASSERT_TRUE(settings);
    int keySize, diffSize, channel, block, rateControl, sad, fluctuation;
    BYTE vector, kps;
    float frameRate, maxFrameRate;
    ASSERT_EQ(settings->GetSettings(&keySize, &diffSize, &channel, &block, &vector, &frameRate, &maxFrameRate,
                                    &rateControl, &sad, &fluctuation, &kps),
              S_OK);
    EXPECT_EQ(channel, 6000);
    EXPECT_EQ(keySize, 820);
    EXPECT_EQ(diffSize, 410);
    EXPECT_EQ(frameRate, 15.0f);
    EXPECT_EQ(sad, 30);
    EXPECT_EQ(fluctuation, 14);
    EXPECT_EQ(kps, 1);
    EXPECT_EQ(rateControl, 1);
    // A real filter of another kind: the preset has to report E_FAIL for it.
    IBaseFilterPtr notACompressor;
    ASSERT_EQ(notACompressor.CreateInstance(CLSID_SmartTee, nullptr, CLSCTX_ALL), S_OK);
    EXPECT_EQ(CDShowHelper::ApplyEncoderPreset(notACompressor, 3, 2), E_FAIL);
}

TEST_F(VideoSend, SelfViewOnlyFillsItsWindowWithoutCompressor)
{
    VideoHost host(320, 240);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    // No address and no port, only a window: this is what makes the graph a preview.
    SendVideo(host.Handle(), 0, 0);
    ASSERT_TRUE(Settles(STREAM_VIDEO_SEND)) << notes.FailureCode(StateSlot::VideoSend);
    EXPECT_EQ(engine->IsPreviewOnly(), 1);
    IFilterGraphPtr graph = engine->LiveGraphOf(core::kGraphVideoSend);
    ASSERT_TRUE(graph);
    for (LPCWSTR name : {L"VideoEncoder", L"VideoRender", L"SmartTee", L"DVDecodeer"})
        EXPECT_FALSE(EngineFilter(engine, core::kGraphVideoSend, name)) << static_cast<const char*>(CString(name));
    EXPECT_TRUE(HasVideoRenderer(graph));
    // The camera's 160 by 120 has the same 4:3 shape as the 320 by 240 host, so the picture covers
    // it without borders.
    const RECT position = PlaceInHost(host.Handle());
    EXPECT_EQ(position.left, 0);
    EXPECT_EQ(position.top, 0);
    EXPECT_EQ(position.right, 320);
    EXPECT_EQ(position.bottom, 240);
    // Key frames need a compressor.
    EXPECT_EQ(engine->RequestKeyFrame(1), S_OK);
    // Only the argument 0 fails for lack of a compressor; with 1 the same graph has just answered
    // S_OK.
    EXPECT_TRUE(FAILED(engine->RequestKeyFrame(0)));
    // Starts at -1 so that a call which returns S_OK without writing the size is noticed.
    int size[2] = {-1, -1};
    EXPECT_EQ(engine->GetCaptureSize(size), S_OK);
    EXPECT_EQ(size[0], 160);
    EXPECT_EQ(size[1], 120);
}

TEST_F(VideoSend, SendingWithSelfViewGoesThroughTheTee)
{
    VideoHost host(160, 120);
    LoopbackSocket peer;
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    SendVideo(host.Handle(), kPeerLoopback, peer.Port());
    ASSERT_TRUE(Settles(STREAM_VIDEO_SEND)) << notes.FailureCode(StateSlot::VideoSend);
    EXPECT_EQ(engine->IsPreviewOnly(), 0);
    IBaseFilterPtr tee = EngineFilter(engine, core::kGraphVideoSend, L"SmartTee");
    IBaseFilterPtr encoder = EngineFilter(engine, core::kGraphVideoSend, L"VideoEncoder");
    IBaseFilterPtr render = EngineFilter(engine, core::kGraphVideoSend, L"VideoRender");
    ASSERT_TRUE(tee);
    ASSERT_TRUE(encoder);
    ASSERT_TRUE(render);
    // Follows the wiring pin by pin: the tee's Capture pin leads to the encoder and its Preview
    // pin to the renderer. Swapped pins would still show a picture, but the network would get the
    // branch from which the tee may drop frames.
    EXPECT_EQ(PeerOf(tee, L"Capture").GetInterfacePtr(), encoder.GetInterfacePtr());
    EXPECT_TRUE(IsVideoRenderer(PeerOf(tee, L"Preview")));
    EXPECT_EQ(PeerOf(render, L"VideoInput").GetInterfacePtr(), encoder.GetInterfacePtr());
    // The camera feeds this tee itself, not one the builder put before it.
    EXPECT_EQ(PeerOf(EngineFilter(engine, core::kGraphVideoSend, L"VideoCapture"), L"Capture").GetInterfacePtr(),
              tee.GetInterfacePtr());
    EXPECT_TRUE(peer.Receive(10000));
    EXPECT_TRUE(PumpUntil([&] { return Moving(Statistics(engine, 2)); }));
}

TEST_F(VideoSend, RequestedKeyFrameIsTheNextFrameSent)
{
    LoopbackSocket peer;
    EXPECT_EQ(engine->RequestKeyFrame(0), E_FAIL);  // no send graph
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    // Class 3 at image quality: many delta frames between key frames.
    SendVideo(nullptr, kPeerLoopback, peer.Port(), 3, 1);
    ASSERT_TRUE(Settles(STREAM_VIDEO_SEND)) << notes.FailureCode(StateSlot::VideoSend);
    // The first byte is a header whose lowest bit marks a sync point; the coded frame begins at
    // the second byte, which is 0 in a key frame. The size test comes first so that a short
    // datagram is not read past its end.
    auto isKey = [](const LoopbackSocket::Datagram& d) { return d.data.size() > 1 && d.data[1] == 0x00; };
    // Wait for a run of delta frames.
    int deltas = 0;
    // A key frame sets the count back: delta, delta, key, delta counts 1, 2, 0, 1. Three deltas in
    // a row show that the stream is between key frames, so one that follows the request can be put
    // down to it. The limit of 200 keeps the loop finite.
    for (int i = 0; i < 200 && deltas < 3; ++i) {
        // Rate control holds the first frame back for a few seconds.
        auto d = peer.Receive(10000);
        ASSERT_TRUE(d);
        deltas = isKey(*d) ? 0 : deltas + 1;
    }
    ASSERT_EQ(deltas, 3);
    EXPECT_EQ(engine->RequestKeyFrame(0), S_OK);
    // A frame already on its way may come first.
    auto first = peer.Receive(2000);
    auto second = peer.Receive(2000);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(isKey(*first) || isKey(*second));
    // Holds for either kind of frame: the sync bit must be set on a key frame and clear on a delta
    // frame.
    EXPECT_EQ((first->data[0] & 1) != 0, isKey(*first));  // the key frame is the sync point
}

// The compressor codes in the mode that the class and preference agree on
// (its mode byte, switched on here, tells which). A compressor left in its
// initial mode 1 shows in mode 0.
TEST_F(VideoSend, SentFramesAreCodedInTheAgreedMode)
{
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    struct Case {
        int bandwidthClass, preference, mode;
    } cases[] = {{1, 1, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        // Ties the table to the engine's own rule, so that a changed rule fails here and not later
        // as a puzzling frame mismatch.
        ASSERT_EQ(engine->GetCodecMode(c.bandwidthClass, c.preference), c.mode);
        // Null in the first round, the previous round's encoder in the second. Holding the
        // reference also keeps its address from being reused, so a different pointer below really
        // means a new encoder.
        const IBaseFilterPtr before = EngineFilter(engine, core::kGraphVideoSend, L"VideoEncoder");
        LoopbackSocket peer;
        SendVideo(nullptr, kPeerLoopback, peer.Port(), c.bandwidthClass, c.preference);
        IBaseFilterPtr encoder;
        // State 2 alone would not do: in the second round the stream is still in that state from
        // the first. Only a new encoder proves that the graph was rebuilt with this case's
        // settings.
        ASSERT_TRUE(PumpUntil([&] {
            encoder = EngineFilter(engine, core::kGraphVideoSend, L"VideoEncoder");
            return engine->GetStreamState(STREAM_VIDEO_SEND) == 2 && encoder && encoder != before;
        })) << notes.FailureCode(StateSlot::VideoSend);
        // Has to be repeated in each round, since the rebuilt graph has a new encoder.
        ASSERT_TRUE(SwitchModeByteOn(encoder));
        std::vector<CodedFrame> frames;
        for (int i = 0; i < 200 && !FramesShowMode(frames, c.mode); ++i) {
            auto d = peer.Receive(10000);
            ASSERT_TRUE(d) << c.mode;
            ASSERT_GT(d->data.size(), 1u);
            // Splits the header from the frame: its sync bit is kept as a flag and the coded data
            // starts one byte later.
            frames.push_back({(d->data[0] & 1) != 0, std::vector<uint8_t>(d->data.begin() + 1, d->data.end())});
        }
        EXPECT_TRUE(FramesShowMode(frames, c.mode)) << c.mode;
    }
}

TEST_F(VideoErrors, UnagreedCodecModeFailsTheReceiveStream)
{
    VideoHost host(160, 120);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    ReceiveVideo(host.Handle(), 99);
    ASSERT_TRUE(PumpUntil([&] { return engine->GetStreamState(STREAM_VIDEO_RECEIVE) == 4; }));
    // The state can be read before its notifications have reached this thread, so messages are
    // pumped a little longer.
    PumpFor(100);
    EXPECT_EQ(notes.FailureCode(StateSlot::VideoReceive), "SET_VDECDT");
    // Video receive reports in the lowest byte: 1 first, then 4, the failed state seen above.
    EXPECT_EQ(notes.Conference(), (std::vector<WPARAM>{1, 4}));
    // A refused destination fails the send stream.
    SendVideo(nullptr, 0xFFFFFFFF, 1976);
    ASSERT_TRUE(PumpUntil([&] { return engine->GetStreamState(STREAM_VIDEO_SEND) == 4; }));
    PumpFor(100);
    EXPECT_EQ(notes.FailureCode(StateSlot::VideoSend), "SET_VREND");
    // Enabled with neither address nor window: no graph, no notification.
    notes.Clear();
    engine->SetVideoSendParams(0xFF, 1, kCamera, nullptr, 1, 1, 1976, 0, 0, 0);
    PumpUntil([&] { return engine->GetStreamState(STREAM_VIDEO_SEND) == 0; });
    // That no further notification comes can only be shown by waiting, hence a fixed pause after
    // the state has reached 0.
    PumpFor(500);
    // Video send reports in the second byte, so 0x0300 is a 3 for that stream, followed by 0.
    EXPECT_EQ(notes.Conference(), (std::vector<WPARAM>{0x0300, 0}));  // the failed state leaves
    int size[2] = {-1, -1};
    // Mask 0x02 changes the camera name alone, so there is still no graph to ask. The size query
    // must then fail for the unknown camera and overwrite the -1 with 0.
    engine->SetVideoSendParams(0x02, 1, "No Such Camera", nullptr, 1, 1, 1976, 0, 0, 0);
    EXPECT_EQ(engine->GetCaptureSize(size), E_FAIL);
    EXPECT_EQ(size[0], 0);
    // Stored by the graph thread.
    EXPECT_TRUE(PumpUntil([&] { return std::string(engine->LastError()) == "CR_VCAP"; }));
}

TEST_F(VideoCall, LoopbackCallShowsAMovingPictureAndStopsAtOnce)
{
    VideoHost selfView(160, 120), received(320, 240);
    const uint16_t videoPort = FreeUdpPort(), audioPort = FreeUdpPort();
    SetNetSourcePort(true, videoPort);
    SetNetSourcePort(false, audioPort);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    // Class 1 and preference 1 are also the defaults of SendVideo, so both ends use the same mode.
    // Change them together.
    const int mode = engine->GetCodecMode(1, 1);
    engine->SetAudioReceiveParams(0xFF, 1, kSpeakers, 2400, 1, kPeerLoopback, 0, 0);
    engine->SetAudioSendParams(0xFF, 1, kMicrophone, 2400, 1, audioPort, kPeerLoopback, 0, 0, 0);
    ReceiveVideo(received.Handle(), mode);
    SendVideo(selfView.Handle(), kPeerLoopback, videoPort);
    for (int kind : {STREAM_AUDIO_RECEIVE, STREAM_AUDIO_SEND, STREAM_VIDEO_RECEIVE, STREAM_VIDEO_SEND})
        ASSERT_TRUE(Settles(kind)) << kind << " " << engine->LastError();
    EXPECT_TRUE(PumpUntil([&] { return Moving(Statistics(engine, 0)) && Moving(Statistics(engine, 2)); }));

    // The received picture fills the window and moves.
    const RECT position = PlaceInHost(received.Handle());
    EXPECT_EQ(position.left, 0);
    EXPECT_EQ(position.right, 320);
    EXPECT_EQ(position.bottom, 240);
    const std::vector<COLORREF> before = Pixels(RendererWindow(received.Handle()));
    // An empty first sample would differ from any later picture and let the next check pass
    // without movement.
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(PumpUntil([&] { return Pixels(RendererWindow(received.Handle())) != before; }));
    // A wider window: the host asks for a refit.
    RECT frame = {0, 0, 480, 240};
    // Adds the window's frame to the rectangle, so that the client area and not the outer window
    // becomes 480 by 240.
    AdjustWindowRect(&frame, GetWindowLong(received.Handle(), GWL_STYLE), FALSE);
    SetWindowPos(received.Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(engine->UpdateReceiveVideoWindow(), TRUE);
    // At a height of 240 the 4:3 picture is 320 wide. The remaining 160 is split evenly, which
    // puts it from 80 to 400.
    EXPECT_TRUE(PumpUntil([&] { return SameRect(PlaceInHost(received.Handle()), RECT{80, 0, 400, 240}); }));

    notes.Clear();
    const DWORD start = GetTickCount();
    EXPECT_EQ(engine->Stop(), 1);
    // Lies inside the timed span, so any cost of letting the engine go counts towards the five
    // seconds. The unsigned tick difference stays right if the counter wraps.
    engine = nullptr;
    EXPECT_LT(GetTickCount() - start, 5000u);
    PumpFor(200);
    // Each stream reports 3 in its own byte and then 0. The order matters: the two audio streams
    // in the upper bytes end first, then video receive, and video send last.
    EXPECT_EQ(notes.Conference(),
              (std::vector<WPARAM>{0x00030000, 0, 0x03000000, 0, 0x00000003, 0, 0x00000300, 0}));
}

TEST_F(VideoCall, HostRequestsDuringSendRebuildsNeverWait)
{
    VideoHost selfView(160, 120);
    LoopbackSocket peer;
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    SendVideo(selfView.Handle(), kPeerLoopback, peer.Port());
    ASSERT_TRUE(Settles(STREAM_VIDEO_SEND)) << engine->LastError();
    DWORD slowest = 0;
    int builds = 0;
    // Starting from preference 1, the rounds set 0, 1, 2, 0, 1, 2, so each differs from the one
    // before. An equal value would be no change, and the wait for a rebuild would run out.
    for (int round = 0; round < 6; ++round) {
        // Each change rebuilds the graph with its renderer window.
        engine->SetVideoSendParams(0x08, 1, kCamera, selfView.Handle(), round % 3, 1, peer.Port(), kPeerLoopback, 0,
                                   0);
        // Just after the setter returns, the old graph may still report state 2. Only a 2 that
        // follows some other state counts as the finished rebuild.
        bool sawBuild = false;
        PumpUntil([&] {
            for (int i = 0; i < 5; ++i) {
                // Times the group of calls together, so the limit below applies to their sum, not
                // to each one.
                const DWORD t = GetTickCount();
                engine->RequestKeyFrame(0);
                EXPECT_EQ(engine->GetPreviewWindow(), selfView.Handle());
                engine->IsPreviewOnly();
                STREAM_STATISTICS s;
                engine->GetStatistics(s, 2);
                slowest = std::max(slowest, GetTickCount() - t);
            }
            const int state = engine->GetStreamState(STREAM_VIDEO_SEND);
            sawBuild = sawBuild || state != 2;
            // State 4 ends the wait as well, so a failed build shows up as a missing count instead
            // of a long timeout.
            return sawBuild && (state == 2 || state == 4);
        });
        builds += engine->GetStreamState(STREAM_VIDEO_SEND) == 2;
    }
    EXPECT_EQ(builds, 6);
    EXPECT_LT(slowest, 1000u);
}

}  // namespace
