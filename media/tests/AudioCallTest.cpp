// The call's audio graphs of one engine talking to itself over loopback:
// stand-in microphone, Vorbis encoder, network render filter, stand-in
// network source, Vorbis decoder and stand-in or system speakers.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <lmtest/RelayStandIn.h>

#include "GraphBuild.h"
#include "support/EngineTestSupport.h"

namespace {

using core::CDShowHelper;
using core::GraphSlot;
using core::StateSlot;

class AudioTest : public EngineTest {
protected:
    void EnableReceive(const std::string& device, DWORD ipv4 = kPeerLoopback, WORD port = 0, DWORD relay = 0,
                       int replyWait = 1)
    {
        engine->SetAudioReceiveParams(0xFF, 1, device, 2400, replyWait, ipv4, port, relay);
    }
    // Port and address are in the opposite order from EnableReceive, as they are in the two engine
    // calls. Both are plain integers, so the compiler would not notice a swap.
    void EnableSend(WORD port, DWORD ipv4 = kPeerLoopback, DWORD relay = 0, int replyWait = 1,
                    const std::string& device = kMicrophone)
    {
        engine->SetAudioSendParams(0xFF, 1, device, 2400, replyWait, port, ipv4, 0, 0, relay);
    }
};

// The empty classes give each group its own suite name while sharing the helpers above.
class AudioCall : public AudioTest {};
class AudioErrors : public AudioTest {};
class AudioLevels : public AudioTest {};

TEST_F(AudioCall, LoopbackCallPlaysAndStopEndsItAtOnce)
{
    const uint16_t port = FreeUdpPort();
    SetNetSourcePort(false, port);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    EnableReceive(kSpeakers);
    EnableSend(port);
    ASSERT_TRUE(Settles(STREAM_AUDIO_RECEIVE)) << notes.FailureCode(StateSlot::AudioReceive);
    ASSERT_TRUE(Settles(STREAM_AUDIO_SEND)) << notes.FailureCode(StateSlot::AudioSend);

    // Growth is measured from a reading taken once both streams have settled, so sound counted
    // earlier cannot satisfy the test.
    const long long before = SpeakersPlayed();
    EXPECT_TRUE(PumpUntil([&] { return SpeakersPlayed() > before + 8000; }));
    // Kinds 1 and 3 are the entries PollStatistics fills from the audio source and the audio
    // render filter.
    EXPECT_TRUE(PumpUntil([&] { return Moving(Statistics(engine, 1)) && Moving(Statistics(engine, 3)); }));
    EXPECT_GT(notes.Count(CORE_NOTIFY_STATISTICS), 4);
    // The kinds of other streams stay zero.
    EXPECT_EQ(Statistics(engine, 0).bytes, 0u);
    EXPECT_EQ(Statistics(engine, 2).bytes, 0u);

    const DWORD start = GetTickCount();
    EXPECT_EQ(engine->Stop(), 1);
    engine = nullptr;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it
    // gives 512.
    EXPECT_LT(GetTickCount() - start, 5000u);
    // Notifications posted during Stop still have to be pumped before the list is compared.
    PumpFor(200);
    // Each value is a state shifted by 16 for receive or 24 for send: 0x00020000 is receive in
    // state 2, 0x03000000 is send in state 3. Off is 0 for both streams, so just its position
    // tells whose it is. The send stream passes through 3 and 0 before it is built, and Stop ends
    // receive before send.
    EXPECT_EQ(notes.Conference(), (std::vector<WPARAM>{0x00010000, 0x00020000, 0x03000000, 0, 0x01000000,
                                                       0x02000000, 0x00030000, 0, 0x03000000, 0}));
    // Idle modules show that the graphs were released and not merely stopped.
    EXPECT_TRUE(ModuleIdle("LmTestDevices.dll"));
    EXPECT_TRUE(ModuleIdle("QNaudio.dll"));
    EXPECT_TRUE(ModuleIdle("LmMediaStandIns.dll"));
}

TEST_F(AudioCall, ThroughTheRelay)
{
    RelayStandIn relay;
    ASSERT_TRUE(relay.Start(kRelayLoopback, 0, 0));
    constexpr DWORD kStream = 0x11223344;
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    // Both ends give the same stream number, by which the relay can match them, but use different
    // relay ports: one to receive from, one to send to.
    EnableReceive(kSpeakers, kRelayLoopback, relay.ReceivePort(), kStream, 0);
    EnableSend(relay.SendPort(), kRelayLoopback, kStream, 0);
    ASSERT_TRUE(Settles(STREAM_AUDIO_RECEIVE)) << notes.FailureCode(StateSlot::AudioReceive);
    ASSERT_TRUE(Settles(STREAM_AUDIO_SEND)) << notes.FailureCode(StateSlot::AudioSend);
    const long long before = SpeakersPlayed();
    EXPECT_TRUE(PumpUntil([&] { return SpeakersPlayed() > before + 8000; }));
    EXPECT_TRUE(PumpUntil([&] { return Moving(Statistics(engine, 1)) && Moving(Statistics(engine, 3)); }));
    // Sound alone would not prove the route; the registration and the forwarded count show that it
    // went through the relay.
    EXPECT_TRUE(relay.IsRegistered(kStream));
    EXPECT_GT(relay.Forwarded(), 10u);
}

// A UDP port held on every address, as another program would.
class TakenPort {
public:
    TakenPort()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        // A zeroed address and port mean every local address and a port picked by the system.
        // getsockname then reads that port back, in network byte order, hence ntohs.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        bind(m_socket, reinterpret_cast<sockaddr*>(&any), sizeof any);
        int length = sizeof any;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&any), &length);
        port = ntohs(any.sin_port);
    }
    ~TakenPort() { Release(); }
    // May be called more than once: a test frees the port early and the destructor calls it again.
    // The port number is kept, so the test can still use it afterwards.
    void Release()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    uint16_t port = 0;

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// The builders run on the test's thread here (no graph thread), so that
// each build's result is seen.
TEST_F(AudioErrors, EachFailedStepEndsItsStreamWithItsCode)
{
    struct Case {
        const char* what;
        std::function<void(CDShowHelper*)> set;
        // Selects the builder, the stream state and the live graph that the loop below checks.
        bool send;
        HRESULT hr;
        const char* code;
    } cases[] = {
        {"unknown microphone",
         [](CDShowHelper* e) { e->SetAudioSendParams(0xFF, 1, "No Such Microphone", 2400, 0, 5000, kPeerLoopback, 0, 0, 0); },
         true, E_FAIL, "CR_ACAP"},
        {"no microphone named",
         [](CDShowHelper* e) { e->SetAudioSendParams(0xFF, 1, "", 2400, 0, 5000, kPeerLoopback, 0, 0, 0); }, true,
         E_FAIL, "CR_ACAP"},
        {"broadcast destination",
         [](CDShowHelper* e) { e->SetAudioSendParams(0xFF, 1, kMicrophone, 2400, 0, 5000, 0xFFFFFFFF, 0, 0, 0); },
         true, E_INVALIDARG, "SET_AREND"},
        {"unknown playback device",
         [](CDShowHelper* e) { e->SetAudioReceiveParams(0xFF, 1, "No Such Speakers", 2400, 0, kPeerLoopback, 0, 0); },
         false, E_FAIL, "CR_APB"},
    };
    // The cases share one engine, so each one also has to work after the failure before it and
    // leave its own code in LastError.
    for (const Case& c : cases) {
        c.set(engine);
        const HRESULT hr = c.send ? engine->BuildAudioSendGraph() : engine->BuildAudioReceiveGraph();
        EXPECT_EQ(hr, c.hr) << c.what;
        EXPECT_STREQ(engine->LastError(), c.code) << c.what;
        // State 4 is a failed stream; one that was built and runs is in state 2, as the next test
        // shows.
        EXPECT_EQ(engine->GetStreamState(c.send ? STREAM_AUDIO_SEND : STREAM_AUDIO_RECEIVE), 4) << c.what;
        EXPECT_FALSE(engine->LiveGraphOf(c.send ? core::kGraphAudioSend : core::kGraphAudioReceive)) << c.what;
        // Nothing of the failed graph lives on.
        EXPECT_TRUE(ModuleIdle("LmTestDevices.dll")) << c.what;
        EXPECT_TRUE(ModuleIdle("QNaudio.dll")) << c.what;
        // The broadcast case is the one that gets as far as configuring the render filter, so this
        // module matters most there.
        EXPECT_TRUE(ModuleIdle("KOVIRRender.dll")) << c.what;
    }
}

TEST_F(AudioErrors, ATakenReceivePortFailsTheRunAndARebuildPlaysOnceItIsFree)
{
    TakenPort taken;
    SetNetSourcePort(false, taken.port);
    EnableReceive(kSpeakers, kPeerLoopback, 0, 0, 0);
    // The exact result is left open. The code checked next shows that the graph was built and that
    // running it was the step that failed.
    EXPECT_TRUE(FAILED(engine->BuildAudioReceiveGraph()));
    EXPECT_STREQ(engine->LastError(), "AMC_RUN");
    EXPECT_EQ(engine->GetStreamState(STREAM_AUDIO_RECEIVE), 4);
    // The paused filters were stopped and released with the graph.
    EXPECT_TRUE(ModuleIdle("LmMediaStandIns.dll"));
    EXPECT_TRUE(ModuleIdle("QNaudio.dll"));
    EXPECT_TRUE(ModuleIdle("LmTestDevices.dll"));

    // The parameters are still stored, so building again is enough; EnableReceive is not repeated.
    taken.Release();
    EXPECT_EQ(engine->BuildAudioReceiveGraph(), S_OK);
    EXPECT_EQ(engine->GetStreamState(STREAM_AUDIO_RECEIVE), 2);
    EnableSend(taken.port, kPeerLoopback, 0, 0);
    EXPECT_EQ(engine->BuildAudioSendGraph(), S_OK);
    const long long before = SpeakersPlayed();
    EXPECT_TRUE(PumpUntil([&] { return SpeakersPlayed() > before + 8000; }));
}

TEST_F(AudioLevels, MuteAndVolumeReachTheDefaultRenderer)
{
    const uint16_t port = FreeUdpPort();
    SetNetSourcePort(false, port);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    EnableReceive("");
    ASSERT_TRUE(Settles(STREAM_AUDIO_RECEIVE)) << notes.FailureCode(StateSlot::AudioReceive);
    IFilterGraphPtr graph = engine->LiveGraphOf(core::kGraphAudioReceive);
    ASSERT_TRUE(graph);
    IBasicAudioPtr audio;
    graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    ASSERT_TRUE(audio);
    long volume = 0;
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -5000);  // the stored default level, applied at the build

    // Mute is the lowest volume, -10000, and not a separate switch on the renderer.
    engine->SetPlaybackMute(1);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -10000);
    EXPECT_EQ(engine->GetPlaybackMute(), 1);
    // While muted a new volume is just stored. Unmuting then applies it: -20 decibels becomes
    // -2000, because the renderer counts in hundredths.
    engine->SetPlaybackVolume(-20);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -10000);
    EXPECT_EQ(engine->GetPlaybackVolume(), -20);
    engine->SetPlaybackMute(0);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, -2000);

    EXPECT_EQ(engine->GetBalance(), 0);
    // Set on the graph behind the engine's back, which shows that GetBalance reads the live
    // renderer and not a stored value.
    ASSERT_EQ(audio->put_Balance(-600), S_OK);
    EXPECT_EQ(engine->GetBalance(), -600);
}

TEST_F(AudioLevels, NamedSpeakersTakeTheStoredLevelAndMute)
{
    // Written before the graph is built, since the build applies the stored level: -20 arrives as
    // -2000.
    AfxGetApp()->WriteProfileInt("Devices", "AudioOutLevel", -20);
    const uint16_t port = FreeUdpPort();
    SetNetSourcePort(false, port);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    EnableReceive(kSpeakers);
    ASSERT_TRUE(Settles(STREAM_AUDIO_RECEIVE)) << notes.FailureCode(StateSlot::AudioReceive);
    EXPECT_EQ(SpeakersVolume(), -2000);
    engine->SetPlaybackMute(1);
    EXPECT_EQ(SpeakersVolume(), -10000);
    engine->SetPlaybackVolume(-30);
    EXPECT_EQ(SpeakersVolume(), -10000);
    engine->SetPlaybackMute(0);
    EXPECT_EQ(SpeakersVolume(), -3000);
    EXPECT_EQ(engine->GetPlaybackVolume(), -30);

    // Without a receive graph the values are only stored.
    engine->SetAudioReceiveParams(0x01, 0, kSpeakers, 2400, 1, kPeerLoopback, 0, 0);
    // The graph thread takes the graph down later, so the test waits; setting the level too early
    // would still reach the old graph.
    ASSERT_TRUE(PumpUntil([&] { return !engine->LiveGraphOf(core::kGraphAudioReceive); }));
    engine->SetPlaybackMute(1);
    engine->SetPlaybackVolume(-40);
    EXPECT_EQ(engine->GetPlaybackMute(), 1);
    EXPECT_EQ(engine->GetPlaybackVolume(), -40);
    // The speakers keep the last level they were given, although mute and -40 are now stored.
    EXPECT_EQ(SpeakersVolume(), -3000);
    EXPECT_EQ(engine->GetBalance(), 0);
}

TEST_F(AudioLevels, CaptureLevelReachesTheRunningMicrophone)
{
    // The line has to be stored before the microphone is bound, as the engine picks it up there.
    AfxGetApp()->WriteProfileString("Devices", "AudioLine", "Mic Boost");
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    EnableSend(FreeUdpPort(), kPeerLoopback, 0, 0);
    ASSERT_TRUE(Settles(STREAM_AUDIO_SEND)) << notes.FailureCode(StateSlot::AudioSend);
    IBaseFilterPtr microphone = EngineFilter(engine, core::kGraphAudioSend, L"AudioCapture");
    ASSERT_TRUE(microphone);
    // The capture pin feeds the encoder itself, with no tee copying between.
    EXPECT_EQ(PeerOf(microphone, L"Capture").GetInterfacePtr(),
              EngineFilter(engine, core::kGraphAudioSend, L"AudioEncoder").GetInterfacePtr());
    auto line = [&](LPCWSTR id) {
        IPinPtr pin;
        microphone->FindPin(id, &pin);
        IAMAudioInputMixerPtr mixer;
        if (pin)
            pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
        // Starting at -1 keeps a missing pin or mixer apart from a line that is switched off: -1
        // is not FALSE, so the checks below would fail.
        std::pair<BOOL, double> state{-1, -1};
        if (mixer) {
            mixer->get_Enable(&state.first);
            mixer->get_MixLevel(&state.second);
        }
        return state;
    };
    // The stored line and level came with the bind.
    EXPECT_EQ(line(L"Mic Boost"), std::make_pair(BOOL(TRUE), 0.5));
    EXPECT_EQ(line(L"Microphone").first, FALSE);

    engine->SetCaptureVolume(0.25f);
    // 0.25 has an exact binary form, so the float given to the engine equals the double read back.
    EXPECT_EQ(line(L"Mic Boost"), std::make_pair(BOOL(TRUE), 0.25));
    EXPECT_FLOAT_EQ(engine->GetCaptureVolume(), 0.25f);
    engine->SetCaptureMute(1);
    // Capture mute both disables the line and sets its level to zero, unlike playback mute, which
    // works through the volume alone.
    EXPECT_EQ(line(L"Mic Boost"), std::make_pair(BOOL(FALSE), 0.0));
    EXPECT_EQ(engine->GetCaptureMute(), 1);
    // Lines other than the stored one stay off through the changes of volume and mute.
    EXPECT_EQ(line(L"Line In").first, FALSE);
}

}  // namespace
