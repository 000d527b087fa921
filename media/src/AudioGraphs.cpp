// The call's audio graphs (microphone -> Vorbis encoder -> network render
// filter; network source -> Vorbis decoder -> audio renderer) and the host's
// volume, mute and balance operations on them.
#include "GraphBuild.h"

namespace core {

namespace {

constexpr UINT kLevelHintMessage = CORE_NOTIFY_LEVEL_HINT;
constexpr int kFramesPerPacket = 20;

// Two capture buffers of 40 speech frames, when the encoder frames speech.
void SuggestSpeechBuffers(IPin* capturePin, IBaseFilter* encoder)
{
    IAMBufferNegotiationPtr negotiation = QueryOptional<IAMBufferNegotiationPtr>(capturePin);
    ISpeechFramingPtr framing = QueryOptional<ISpeechFramingPtr>(encoder);
    if (!negotiation || !framing)
        return;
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

void CDShowHelper::ConfigureNetworkSource(GraphBuild& b, IBaseFilter* source, uint32_t ipv4, int replyWait,
                                          uint32_t relayId, uint16_t port, bool video, int width, int height)
{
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

HRESULT CDShowHelper::BuildAudioReceiveGraph()
{
    AUDIO_RECEIVE_PARAMS p;
    {
        Locked lock(m_paramLock);
        p = m_audioReceive;
    }
    return Rebuild(kAudioReceiveRoute, p.enable != 0, [&](GraphBuild& b) {
        IBaseFilterPtr source = b.Create(CLSID_NetworkSourceFilter, L"AudioSource", "CR_ASRC", "AF_ASRC");
        ConfigureNetworkSource(b, source, p.ipv4, p.replyWait, p.relayId, p.port, false, 0, 0);
        IBaseFilterPtr decoder = b.Create(CLSID_VorbisDecompressor, L"AudioDecoder", "CR_ADEC", "AF_ADEC");
        if (PeerVersion() >= 2) {
            if (ISpeechFramingPtr framing = QueryOptional<ISpeechFramingPtr>(decoder))
                framing->SetFramesPerPacket(kFramesPerPacket);
        }
        IBaseFilterPtr renderer;
        if (!p.device.empty()) {
            m_audioOut.GetDevice(p.device, renderer);
            b.Require(renderer, "CR_APB");
            b.Add(renderer, L"AudioPlayback", "AF_APB");
            b.live.namedRenderer = true;
        }
        IPinPtr out = b.FindPin(source, PINDIR_OUTPUT, nullptr, nullptr, 1, "CONN_ASRCNOPIN");
        IPinPtr in = b.FindPin(decoder, PINDIR_INPUT, nullptr, nullptr, 0, "CONN_ADECNOPIN");
        b.Connect(out, in, "CONN_ASRC2DEC");
        b.Render(nullptr, &MEDIATYPE_Audio, decoder, nullptr, renderer, "CONN_ADEC2PB");
        if (!renderer) {
            // The system's default renderer plays at the stored level and mute too.
            renderer = DownstreamFilter(decoder);
            if (renderer)
                m_audioOut.SetMute(m_audioOut.GetMute(), renderer);
        }
        b.live.renderer = renderer;
        b.Run("AMCR_NOIFACE", "AMC_RUN");
    });
}

HRESULT CDShowHelper::BuildAudioSendGraph()
{
    AUDIO_SEND_PARAMS p;
    {
        Locked lock(m_paramLock);
        p = m_audioSend;
    }
    return Rebuild(kAudioSendRoute, p.enable != 0, [&](GraphBuild& b) {
        IBaseFilterPtr capture;
        m_audioIn.GetDevice(p.device, capture);
        b.Require(capture, "CR_ACAP");
        b.Add(capture, L"AudioCapture", "AF_ACAP");
        IBaseFilterPtr encoder = b.Create(CLSID_VorbisCompressor, L"AudioEncoder", "CR_AENC", "AF_AENC");
        IPinPtr capturePin =
            b.FindPin(capture, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, 0, "SET_CAPNOPIN");
        SuggestSpeechBuffers(capturePin, encoder);
        if (ILevelHintWindowPtr hint = QueryOptional<ILevelHintWindowPtr>(encoder))
            hint->SetLevelWindow(p.automaticVolume ? HWND(m_owner) : nullptr, kLevelHintMessage);
        if (ISpeechNoiseSuppressionPtr noise = QueryOptional<ISpeechNoiseSuppressionPtr>(encoder))
            noise->SetNoiseSuppression(p.speechDetector);

        IBaseFilterPtr render = b.Create(CLSID_KOVIRRender, L"AudioRender", "CR_AREND", "AF_AREND");
        IRenderAddressPtr address = QueryOptional<IRenderAddressPtr>(render);
        b.Require(address, "SET_AREND");
        // The filter refuses a broadcast or unreadable destination.
        b.Check(address->SetAddress(DottedAddress(p.ipv4).c_str()), "SET_AREND");
        if (IRenderReplyWaitPtr wait = QueryOptional<IRenderReplyWaitPtr>(render))
            wait->SetReplyWait(p.replyWait);
        IRenderPortsPtr ports = QueryOptional<IRenderPortsPtr>(render);
        b.Require(ports, "SET_APORTS");
        ports->SetAudioPort(p.port);
        if (p.relayId != 0) {
            IRenderTargetPtr target = QueryOptional<IRenderTargetPtr>(render);
            b.Require(target, "SET_VPORTS");
            target->SetTarget(p.ipv4, p.port);
            target->SetAudioPrefix(p.relayId);
        }

        b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, capture, nullptr, encoder, "CONN_ACAP2ENC");
        IPinPtr out = b.FindPin(encoder, PINDIR_OUTPUT, nullptr, &MEDIATYPE_Audio, 0, "CONN_AENCNOPIN");
        IPinPtr in = b.FindPin(render, PINDIR_INPUT, nullptr, nullptr, 1, "CONN_ARENDNOPIN");
        b.Connect(out, in, "CONN_AENC2REND");
        b.live.capture = capture;
        b.live.encoder = encoder;
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

// ---- host operations on the running audio graphs ---------------------------

void CDShowHelper::ApplyLevelHint(int automaticVolume)
{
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
    try {
        IBaseFilterPtr renderer = Live(kGraphAudioReceive).renderer;
        if (!renderer)
            renderer = Live(kGraphPreview).renderer;
        m_audioOut.SetPlaybackVolume(level, QueryOptional<IBasicAudioPtr>(renderer));
    } catch (...) {
    }
}

long CDShowHelper::GetBalance()
{
    IBaseFilterPtr renderer = Live(kGraphAudioReceive).renderer;
    return renderer ? m_audioOut.GetBalance(renderer) : 0;
}

}  // namespace core
