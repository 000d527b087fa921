// A call's media between two graphs of this process over loopback: the
// network render filter sends, the stand-in network source receives,
// directly, after a reply probe, or through the stand-in relay.
#include <gtest/gtest.h>

#include <lmtest/MediaStandIns.h>
#include <lmtest/RelayStandIn.h>
#include <lmtest/TestDevices.h>
#include <support/MediaTestSupport.h>

#include "QNaudio.h"
#include "StreamInterfaces.h"

namespace {

class CallStreamTest : public ::testing::Test {
protected:
    // The worker threads of the filters share the multithreaded apartment with the test. Writing a
    // null value deletes the AddressTo entry, so a setting left by an earlier run cannot steer a
    // test.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        WriteProfileStringA("KVNetwork", "AddressTo", nullptr);
    }
    // Runs after the test body has returned, so the interface references held in its locals are
    // released before COM goes away.
    void TearDown() override { CoUninitialize(); }
};

// A port the system hands out now, for a filter that binds it later; a
// video sender also binds the port two above for reply probes.
uint16_t FreePort()
{
    const uint16_t port = FreePortWithProbePort();
    // 0 means that no suitable pair of ports was found. The expectation records the failure but
    // still lets the caller go on.
    EXPECT_NE(port, 0);
    return port;
}

// Microphone, Vorbis encoder and network render filter: the audio send graph.
struct AudioSend {
    // Declared first and so destroyed last: the references below are dropped before the graph is.
    TestGraph g;
    Ref<IBaseFilter> microphone, encoder, render;
    Ref<IRenderAddress> address;
    Ref<IRenderPorts> ports;
    Ref<IRenderTarget> target;
    Ref<IRenderReplyWait> replyWait;

    AudioSend()
    {
        // Fatal assertions cannot be used in a constructor, so a filter that fails to be created
        // is recorded here without ending the test.
        EXPECT_EQ(CreateFilter(CLSID_LmTestMicrophone, microphone.out()), S_OK);
        EXPECT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
        EXPECT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
        render->QueryInterface(IID_IRenderAddress, address.outVoid());
        render->QueryInterface(IID_IRenderPorts, ports.outVoid());
        render->QueryInterface(IID_IRenderTarget, target.outVoid());
        render->QueryInterface(IID_IRenderReplyWait, replyWait.outVoid());
        g.Add(microphone.get(), L"AudioCapture");
        g.Add(encoder.get(), L"AudioEncoder");
        g.Add(render.get(), L"AudioRender");
    }
    HRESULT Connect()
    {
        // The builder may put converters between the microphone and the encoder. The link to the
        // render filter is made by pin name, as it needs none.
        HRESULT hr = g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, microphone.get(), nullptr,
                                             encoder.get());
        return SUCCEEDED(hr) ? g.Connect(encoder.get(), L"XForm Out", render.get(), L"AudioInput") : hr;
    }
};

// A scripted video stream into the network render filter: the video send graph.
struct VideoSend {
    TestGraph g;
    Ref<IBaseFilter> source, render;
    Ref<IRenderAddress> address;
    Ref<IRenderPorts> ports;
    Ref<IRenderTarget> target;
    Ref<IRenderReplyWait> replyWait;

    VideoSend()
    {
        // Frame i holds 300 + i % 50 bytes, and each tenth frame is a sync point: frame 57 has 307
        // bytes and is none, frame 60 has 310 and is one. The generator does not end by itself, so
        // the stream runs until the graph stops.
        Hold(new ScriptedSource(CodedVideoType(MAKEFOURCC('Y', 'Q', 'J', '3'), 160, 120),
                                [](int i) -> std::optional<ScriptedSource::Sample> {
                                    return ScriptedSource::Sample{std::vector<uint8_t>(300 + i % 50, uint8_t(i)),
                                                                  i % 10 == 0, 30};
                                }),
             source);
        EXPECT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
        render->QueryInterface(IID_IRenderAddress, address.outVoid());
        render->QueryInterface(IID_IRenderPorts, ports.outVoid());
        render->QueryInterface(IID_IRenderTarget, target.outVoid());
        render->QueryInterface(IID_IRenderReplyWait, replyWait.outVoid());
        g.Add(source.get(), L"Source");
        g.Add(render.get(), L"VideoRender");
    }
    HRESULT Connect() { return g.Connect(source.get(), L"Out", render.get(), L"VideoInput"); }
};

// The stand-in network source with the stream's decoder side.
struct Receive {
    TestGraph g;
    Ref<IBaseFilter> source, decoder, sink;
    Ref<ISourceAddress> address;
    Ref<IRenderReplyWait> replyWait;
    Ref<IRenderTarget> target;
    Ref<ISourceVideoFormat> format;
    Ref<ILmNetSourcePorts> ports;
    Ref<IAVStat> stat;
    // One of the two is set, according to the stream received, and the other stays null. They are
    // plain pointers to the filter that sink refers to.
    PcmSink* pcm = nullptr;
    RecordingSink* frames = nullptr;

    explicit Receive(bool video)
    {
        EXPECT_EQ(CreateFilter(CLSID_NetworkSourceFilter, source.out()), S_OK);
        source->QueryInterface(IID_ISourceAddress, address.outVoid());
        source->QueryInterface(IID_IRenderReplyWait, replyWait.outVoid());
        source->QueryInterface(IID_IRenderTarget, target.outVoid());
        source->QueryInterface(IID_ISourceVideoFormat, format.outVoid());
        source->QueryInterface(IID_ILmNetSourcePorts, ports.outVoid());
        source->QueryInterface(IID_IAVStat, stat.outVoid());
        g.Add(source.get(), video ? L"VideoSource" : L"AudioSource");
        if (video) {
            // Coded video goes into the sink as it arrives, with no decoder between, so a test can
            // check the frames' lengths and sync points. The decoder reference stays empty in this
            // case.
            frames = Hold(new RecordingSink(RecordingSink::Subtype(MAKEFOURCC('y', 'q', 'j', '3'))), sink);
            g.Add(sink.get(), L"VideoRender");
        } else {
            pcm = Hold(new PcmSink, sink);
            EXPECT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
            g.Add(decoder.get(), L"AudioDecoder");
            g.Add(sink.get(), L"AudioPlayback");
        }
    }
    // The pins as the media library finds them: by index, 0 video, 1 audio.
    HRESULT Connect(bool video)
    {
        Ref<IPin> out;
        HRESULT hr = g.builder->FindPin(source.get(), PINDIR_OUTPUT, nullptr, nullptr, FALSE, video ? 0 : 1, out.out());
        if (FAILED(hr))
            return hr;
        Ref<IPin> in(FindPinOf(video ? sink.get() : decoder.get(), video ? L"In" : L"Input"));
        hr = g.graph->Connect(out.get(), in.get());
        // Video is complete with this one link. Audio still needs the link from the decoder to the
        // sink.
        if (FAILED(hr) || video)
            return hr;
        return g.Connect(decoder.get(), L"PCM Output", sink.get(), L"In");
    }
};

TEST_F(CallStreamTest, AudioReceivedLatePlaysOnTheReceiversOwnClock)
{
    // Both ends are given this same port: the sender as its destination, the receiver as the one
    // to bind.
    const uint16_t port = FreePort();
    AudioSend send;
    ASSERT_EQ(send.address->SetAddress("127.0.0.1"), S_OK);
    ASSERT_EQ(send.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(send.ports->SetAudioPort(port), S_OK);
    ASSERT_EQ(send.Connect(), S_OK);

    Receive receive(false);
    ASSERT_EQ(receive.address->SetPeerAddress("127.0.0.1"), S_OK);
    ASSERT_EQ(receive.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(receive.ports->SetLocalPort(FALSE, port), S_OK);
    ASSERT_EQ(receive.Connect(false), S_OK);

    ASSERT_TRUE(SUCCEEDED(send.g.control->Run()));
    // The receiver has not been started yet, so what is sent meanwhile is lost to it. At 8000
    // samples a second the sender's granule positions are about 24000 further on by the time it
    // listens.
    Sleep(3000);
    ASSERT_TRUE(SUCCEEDED(receive.g.control->Run()));
    WORD bound = 0;
    EXPECT_EQ(receive.ports->GetLocalPort(FALSE, &bound), S_OK);
    EXPECT_EQ(bound, port);
    // Starts at 1, so that the 0 expected below must have been written by the call.
    WORD videoBound = 1;
    EXPECT_EQ(receive.ports->GetLocalPort(TRUE, &videoBound), S_OK);
    EXPECT_EQ(videoBound, 0);  // only the connected pin binds
    DWORD samples = 0, bytes = 0, failures = 0, elapsed = 0;
    // Waits for datagrams counted by the source as well as for sound decoded from them; 8000
    // values are one second of it.
    EXPECT_TRUE(WaitUntil([&] {
        return receive.stat->GetStat(FALSE, &samples, &bytes, &failures, &elapsed) == S_OK && samples > 10 &&
               receive.pcm->Values().size() > 8000;
    }));
    receive.g.control->Stop();
    send.g.control->Stop();

    EXPECT_GT(samples, 10u);
    std::vector<float> values = receive.pcm->Values();
    ASSERT_GT(values.size(), 8000u);
    // The first 800 values, a tenth of a second, are left out, so the codec's start does not
    // disturb the measurement.
    EXPECT_NEAR(ToneFrequency(values, 8000, 800), 440.0, 10.0);
    // Three seconds of the sender's stream had gone by: the receiver's
    // first sound is due at once all the same.
    auto times = receive.pcm->SampleTimes();
    ASSERT_FALSE(times.empty());
    // UNITS is one second in steps of 100 ns, 10,000,000. On the sender's clock the first sample
    // would start near 30,000,000 and fail here.
    EXPECT_LT(times.front().start, UNITS);
}

TEST_F(CallStreamTest, VideoFlowsAfterTheReceiversReplyProbe)
{
    const uint16_t port = FreePort();
    VideoSend send;
    // 0.0.0.0 is no destination: the peer's address is; its probe may move
    // the port.
    EXPECT_EQ(send.address->SetAddress("0.0.0.0"), E_INVALIDARG);
    ASSERT_EQ(send.address->SetAddress("127.0.0.1"), S_OK);
    ASSERT_EQ(send.ports->SetVideoPort(port), S_OK);
    ASSERT_EQ(send.Connect(), S_OK);

    Receive receive(true);
    EXPECT_EQ(receive.address->SetPeerAddress("0.0.0.0"), E_INVALIDARG);
    ASSERT_EQ(receive.address->SetPeerAddress("127.0.0.1"), S_OK);
    // Makes the receiver probe its peer while nothing has arrived. The sender listens for probes
    // two ports above its video port, which is why FreePort looks for a pair.
    ASSERT_EQ(receive.replyWait->SetReplyWait(TRUE), S_OK);
    ASSERT_EQ(receive.ports->SetLocalPort(TRUE, port), S_OK);
    // Set before connecting, because the size is part of the media type the pins agree on. It
    // differs from the source's default of 160 by 120, so a setting that was ignored would show.
    ASSERT_EQ(receive.format->SetPictureSize(176, 144), S_OK);
    ASSERT_EQ(receive.Connect(true), S_OK);
    CMediaType type = receive.frames->ConnectedType();
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.Format());
    EXPECT_EQ(info->bmiHeader.biWidth, 176);
    EXPECT_EQ(info->bmiHeader.biHeight, 144);

    ASSERT_TRUE(SUCCEEDED(send.g.control->Run()));
    ASSERT_TRUE(SUCCEEDED(receive.g.control->Run()));
    EXPECT_TRUE(WaitUntil([&] { return receive.frames->Samples().size() > 10; }));
    receive.g.control->Stop();
    send.g.control->Stop();

    auto samples = receive.frames->Samples();
    ASSERT_GT(samples.size(), 10u);
    // The script makes frames of 300 to 349 bytes, so two datagrams joined into one sample, or a
    // frame cut short, would fall outside the bounds.
    for (const ReceivedSample& s : samples) {
        // One sample per datagram, the key-frame bit as the sync point.
        EXPECT_GE(s.length, 300);
        EXPECT_LT(s.length, 350);
        EXPECT_EQ(s.sync, s.first % 10 == 0) << int(s.first);
    }
}

TEST_F(CallStreamTest, BothStreamsReachTheirReceiversThroughTheRelay)
{
    // Declared before the graphs, so it outlives them. With port 0 the system picks both ports,
    // which are read back below, and the test cannot clash with a relay on the fixed ones.
    RelayStandIn relay;
    ASSERT_TRUE(relay.Start(kLoopback, 0, 0));
    // Both streams enter the relay by the same port, so the ids alone keep them apart. Each
    // receiver must be given the id of its sender.
    constexpr DWORD kAudioId = 0x11223344, kVideoId = 0x55;

    AudioSend audioSend;
    VideoSend videoSend;
    for (auto* target : {audioSend.target.get(), videoSend.target.get()})
        ASSERT_EQ(target->SetTarget(kLoopback, relay.SendPort()), S_OK);
    ASSERT_EQ(audioSend.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(videoSend.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(audioSend.target->SetAudioPrefix(kAudioId), S_OK);
    ASSERT_EQ(videoSend.target->SetVideoPrefix(kVideoId), S_OK);
    ASSERT_EQ(audioSend.Connect(), S_OK);
    ASSERT_EQ(videoSend.Connect(), S_OK);

    Receive audio(false), video(true);
    for (Receive* r : {&audio, &video}) {
        ASSERT_EQ(r->address->SetPeerAddress("127.0.0.1"), S_OK);
        ASSERT_EQ(r->replyWait->SetReplyWait(FALSE), S_OK);
        // No local port is set: the relay learns where to send from the source address of the
        // registration.
        ASSERT_EQ(r->target->SetTarget(kLoopback, relay.ReceivePort()), S_OK);
    }
    ASSERT_EQ(audio.target->SetAudioPrefix(kAudioId), S_OK);
    ASSERT_EQ(video.target->SetVideoPrefix(kVideoId), S_OK);
    ASSERT_EQ(audio.Connect(false), S_OK);
    ASSERT_EQ(video.Connect(true), S_OK);

    // The receivers run first, so that they can register early: the relay drops datagrams for an
    // id it does not know yet.
    ASSERT_TRUE(SUCCEEDED(audio.g.control->Run()));
    ASSERT_TRUE(SUCCEEDED(video.g.control->Run()));
    ASSERT_TRUE(SUCCEEDED(audioSend.g.control->Run()));
    ASSERT_TRUE(SUCCEEDED(videoSend.g.control->Run()));
    // Each path has its own condition, as the forwarded count alone could come from one stream;
    // 4000 values are half a second of sound.
    EXPECT_TRUE(WaitUntil([&] {
        return relay.Forwarded() > 20 && audio.pcm->Values().size() > 4000 && video.frames->Samples().size() > 10;
    }));
    audioSend.g.control->Stop();
    videoSend.g.control->Stop();
    audio.g.control->Stop();
    video.g.control->Stop();

    // Asked while the relay still runs, because stopping it clears the registrations.
    EXPECT_TRUE(relay.IsRegistered(kAudioId));
    EXPECT_TRUE(relay.IsRegistered(kVideoId));
    EXPECT_GT(relay.Forwarded(), 20u);
    std::vector<float> values = audio.pcm->Values();
    ASSERT_GT(values.size(), 4000u);
    EXPECT_NEAR(ToneFrequency(values, 8000, 800), 440.0, 10.0);
    EXPECT_GT(video.frames->Samples().size(), 10u);
}

}  // namespace
