// The call's audio graphs (microphone -> Vorbis encoder -> network render
// filter; network source -> Vorbis decoder -> audio renderer) and the host's
// volume, mute and balance operations on them.
#include "GraphBuild.h"

namespace core {

namespace {

constexpr UINT kLevelHintMessage = CORE_NOTIFY_LEVEL_HINT;
// Encoder and decoder both get this count; the decoder gets it when AddAudioOutput is called with
// framing set.
constexpr int kFramesPerPacket = 20;

// Two capture buffers of 40 speech frames, when the encoder frames speech.
void SuggestSpeechBuffers(IPin* capturePin, IBaseFilter* encoder)
{
    // The pin must accept buffer wishes and the encoder must frame speech; if either interface is
    // missing, buffers and framing stay as they are.
    IAMBufferNegotiationPtr negotiation = QueryOptional<IAMBufferNegotiationPtr>(capturePin);
    ISpeechFramingPtr framing = QueryOptional<ISpeechFramingPtr>(encoder);
    if (!negotiation || !framing)
        return;
    // Kept as the size if GetFrameSize stores nothing. With 160 the buffer becomes 160 * 40 = 6400
    // bytes.
    int frameSize = 160;
    framing->GetFrameSize(&frameSize);
    ALLOCATOR_PROPERTIES properties{};
    negotiation->GetAllocatorProperties(&properties);
    properties.cBuffers = 2;
    properties.cbBuffer = frameSize * 40;
    properties.cbAlign = 2;
    properties.cbPrefix = 0;
    negotiation->SuggestAllocatorProperties(&properties);
    framing->SetFramesPerPacket(kFramesPerPacket);
}

}  // namespace

// ---- steps of the audio, video and video-mail graphs ---------------------

void CDShowHelper::ConfigureNetworkSource(GraphBuild& b, IBaseFilter* source, uint32_t ipv4, int replyWait,
                                          uint32_t relayId, uint16_t port, bool video, int width, int height)
{
    // Interfaces asked for inside an if are optional and skipped when the filter lacks them. The
    // relay target below is different: once a relay id is given, the source has to offer it.
    if (ISourceAddressPtr address = QueryOptional<ISourceAddressPtr>(source)) {
        address->SetPeerAddress(DottedAddress(ipv4).c_str());
        address->SetOwnerWindow(m_owner);
    }
    if (IRenderReplyWaitPtr wait = QueryOptional<IRenderReplyWaitPtr>(source))
        wait->SetReplyWait(replyWait);
    if (relayId != 0) {
        IRenderTargetPtr target = QueryOptional<IRenderTargetPtr>(source);
        b.Require(target, "SET_VPORTS");
        target->SetTarget(ipv4, port);
        if (video)
            target->SetVideoPrefix(relayId);
        else
            target->SetAudioPrefix(relayId);
    }
    if (video) {
        if (ISourceVideoFormatPtr format = QueryOptional<ISourceVideoFormatPtr>(source))
            format->SetPictureSize(DWORD(width), DWORD(height));
    }
}

void CDShowHelper::ConfigureRenderFilter(GraphBuild& b, IBaseFilter* render, uint32_t ipv4, int replyWait,
                                         uint16_t port, uint32_t relayId, bool video)
{
    // Unlike the network source, the render filter must offer both the address and the port
    // interface; each goes through Require before it is used. The reply wait stays optional.
    IRenderAddressPtr address = QueryOptional<IRenderAddressPtr>(render);
    const char* addressCode = video ? "SET_VREND" : "SET_AREND";
    b.Require(address, addressCode);
    // The filter refuses a broadcast or unreadable destination.
    b.Check(address->SetAddress(DottedAddress(ipv4).c_str()), addressCode);
    if (IRenderReplyWaitPtr wait = QueryOptional<IRenderReplyWaitPtr>(render))
        wait->SetReplyWait(replyWait);
    IRenderPortsPtr ports = QueryOptional<IRenderPortsPtr>(render);
    b.Require(ports, video ? "SET_VPORTS" : "SET_APORTS");
    if (video)
        ports->SetVideoPort(port);
    else
        ports->SetAudioPort(port);
    // The relay target comes in addition to the address and port above, which are set with or
    // without a relay id.
    if (relayId != 0) {
        IRenderTargetPtr target = QueryOptional<IRenderTargetPtr>(render);
        b.Require(target, "SET_VPORTS");
        target->SetTarget(ipv4, port);
        if (video)
            target->SetVideoPrefix(relayId);
        else
            target->SetAudioPrefix(relayId);
    }
}

CDShowHelper::AudioCapture CDShowHelper::AddAudioCapture(GraphBuild& b, const std::string& device)
{
    AudioCapture audio;
    // GetDevice works on a copy, so the caller's string cannot change through it.
    std::string name = device;
    m_audioIn.GetDevice(name, audio.capture);
    b.Require(audio.capture, "CR_ACAP");
    b.Add(audio.capture, L"AudioCapture", "AF_ACAP");
    audio.encoder = b.Create(CLSID_VorbisCompressor, L"AudioEncoder", "CR_AENC", "AF_AENC");
    IPinPtr capturePin =
        b.FindPin(audio.capture, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, 0, "SET_CAPNOPIN");
    // Comes before ConnectAudioCapture, because DirectShow takes a suggestion for allocator
    // properties only while the pin is unconnected.
    SuggestSpeechBuffers(capturePin, audio.encoder);
    return audio;
}

void CDShowHelper::ConnectAudioCapture(GraphBuild& b, const AudioCapture& audio, IBaseFilter* sink)
{
    // The capture pin is rendered as far as the encoder; the encoder's output is then joined to
    // the sink pin to pin. Capture filter and encoder come from AddAudioCapture, and the sink has
    // to be in the graph by now.
    b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, audio.capture, nullptr, audio.encoder, "CONN_ACAP2ENC");
    IPinPtr out = b.FindPin(audio.encoder, PINDIR_OUTPUT, nullptr, &MEDIATYPE_Audio, 0, "CONN_AENCNOPIN");
    IPinPtr in = b.FindPin(sink, PINDIR_INPUT, nullptr, nullptr, 1, "CONN_ARENDNOPIN");
    b.Connect(out, in, "CONN_AENC2REND");
}

IBaseFilterPtr CDShowHelper::AddAudioOutput(GraphBuild& b, IBaseFilter* source, const std::string& device,
                                            bool framing, int mute)
{
    IBaseFilterPtr decoder = b.Create(CLSID_VorbisDecompressor, L"AudioDecoder", "CR_ADEC", "AF_ADEC");
    if (framing) {
        if (ISpeechFramingPtr speech = QueryOptional<ISpeechFramingPtr>(decoder))
            speech->SetFramesPerPacket(kFramesPerPacket);
    }
    IBaseFilterPtr renderer;
    // An empty name leaves the renderer null for the Render call below. A given name that yields
    // no filter runs into Require and does not fall back to the default device.
    if (!device.empty()) {
        std::string name = device;
        m_audioOut.GetDevice(name, renderer);
        b.Require(renderer, "CR_APB");
        b.Add(renderer, L"AudioPlayback", "AF_APB");
    }
    IPinPtr out = b.FindPin(source, PINDIR_OUTPUT, nullptr, nullptr, 1, "CONN_ASRCNOPIN");
    IPinPtr in = b.FindPin(decoder, PINDIR_INPUT, nullptr, nullptr, 0, "CONN_ADECNOPIN");
    b.Connect(out, in, "CONN_ASRC2DEC");
    // Without a named renderer the graph takes the system's default one.
    b.Render(nullptr, &MEDIATYPE_Audio, decoder, nullptr, renderer, "CONN_ADEC2PB");
    // The default renderer enters the graph during Render, so the search can find it only from
    // here on. Without the search the mute would not reach a default device.
    if (!renderer)
        renderer = FindAudioRenderer(b.graph);
    if (renderer)
        m_audioOut.SetMute(mute, renderer);
    // Null when the search finds nothing; users of the live renderer have to allow for that.
    return renderer;
}

// ---- the call's audio graphs ---------------------------------------------

HRESULT CDShowHelper::BuildAudioReceiveGraph()
{
    // One copy serves the whole build, so a later change to the block does not mix into it. The
    // lambda holds the copy by reference and must not run after this function has returned.
    const AUDIO_RECEIVE_PARAMS p = CopyBlock(m_audioReceive);
    return Rebuild(kAudioReceiveRoute, p.enable != 0, [&](GraphBuild& b) {
        IBaseFilterPtr source = b.Create(CLSID_NetworkSourceFilter, L"AudioSource", "CR_ASRC", "AF_ASRC");
        ConfigureNetworkSource(b, source, p.ipv4, p.replyWait, p.relayId, p.port, false, 0, 0);
        // The source is configured before AddAudioOutput connects its output. Speech framing is
        // asked for from peer version 2 on, and the current mute is passed along so that a rebuilt
        // graph starts with it.
        b.live.renderer = AddAudioOutput(b, source, p.device, PeerVersion() >= 2, m_audioOut.GetMute());
        b.Run("AMCR_NOIFACE", "AMC_RUN");
    });
}

HRESULT CDShowHelper::BuildAudioSendGraph()
{
    const AUDIO_SEND_PARAMS p = CopyBlock(m_audioSend);
    return Rebuild(kAudioSendRoute, p.enable != 0, [&](GraphBuild& b) {
        const AudioCapture audio = AddAudioCapture(b, p.device);
        // With automatic volume off the window is null. ApplyLevelHint makes the same call on a
        // running graph, so the two have to stay in step.
        if (ILevelHintWindowPtr hint = QueryOptional<ILevelHintWindowPtr>(audio.encoder))
            hint->SetLevelWindow(p.automaticVolume ? HWND(m_owner) : nullptr, kLevelHintMessage);
        if (ISpeechNoiseSuppressionPtr noise = QueryOptional<ISpeechNoiseSuppressionPtr>(audio.encoder))
            noise->SetNoiseSuppression(p.speechDetector);
        IBaseFilterPtr render = b.Create(CLSID_KOVIRRender, L"AudioRender", "CR_AREND", "AF_AREND");
        ConfigureRenderFilter(b, render, p.ipv4, p.replyWait, p.port, p.relayId, false);
        ConnectAudioCapture(b, audio, render);
        // The capture setters and the two Apply functions look up these filters through Live,
        // which lets them act without a rebuild.
        b.live.capture = audio.capture;
        b.live.encoder = audio.encoder;
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

// ---- host operations on the running audio graphs ---------------------------

void CDShowHelper::ApplyLevelHint(int automaticVolume)
{
    // The value is not stored here; a later BuildAudioSendGraph takes its own from the m_audioSend
    // block.
    IBaseFilterPtr encoder = Live(kGraphAudioSend).encoder;
    if (ILevelHintWindowPtr hint = QueryOptional<ILevelHintWindowPtr>(encoder))
        hint->SetLevelWindow(automaticVolume ? HWND(m_owner) : nullptr, kLevelHintMessage);
}

void CDShowHelper::ApplyNoiseSuppression(int speechDetector)
{
    IBaseFilterPtr encoder = Live(kGraphAudioSend).encoder;
    if (ISpeechNoiseSuppressionPtr noise = QueryOptional<ISpeechNoiseSuppressionPtr>(encoder))
        noise->SetNoiseSuppression(speechDetector);
}

int CDShowHelper::GetCaptureMute()
{
    return m_audioIn.GetMute();
}

float CDShowHelper::GetCaptureVolume()
{
    return m_audioIn.GetVolume();
}

void CDShowHelper::SetCaptureMute(int mute)
{
    IBaseFilterPtr capture = Live(kGraphAudioSend).capture;
    m_audioIn.SetMute(mute, capture);
}

void CDShowHelper::SetCaptureVolume(float level)
{
    // Level and filter go to m_audioIn together; GetCaptureVolume asks the same object for the
    // level.
    IBaseFilterPtr capture = Live(kGraphAudioSend).capture;
    m_audioIn.SetVolume(level, capture);
}

int CDShowHelper::GetPlaybackMute()
{
    return m_audioOut.GetMute();
}

long CDShowHelper::GetPlaybackVolume()
{
    return m_audioOut.GetPlaybackVolume();
}

void CDShowHelper::SetPlaybackMute(int mute)
{
    // Stored in any case; applied to the receive graph's renderer, named or
    // the system's default.
    IBaseFilterPtr renderer = Live(kGraphAudioReceive).renderer;
    m_audioOut.SetMute(mute, renderer);
}

void CDShowHelper::SetPlaybackVolume(long level)
{
    // Exceptions end here, so the caller gets no sign of a failed change.
    try {
        IBaseFilterPtr renderer = Live(kGraphAudioReceive).renderer;
        // When the receive graph has no renderer, the volume goes to that of the preview graph
        // instead.
        if (!renderer)
            renderer = Live(kGraphPreview).renderer;
        m_audioOut.SetPlaybackVolume(level, QueryOptional<IBasicAudioPtr>(renderer));
    } catch (...) {
    }
}

long CDShowHelper::GetBalance()
{
    IBaseFilterPtr renderer = Live(kGraphAudioReceive).renderer;
    // Without a renderer the result is 0, which in DirectShow also stands for a centred balance.
    return renderer ? m_audioOut.GetBalance(renderer) : 0;
}

}  // namespace core
