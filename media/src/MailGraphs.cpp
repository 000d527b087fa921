// The video-mail record graph (camera -> smart tee -> current compressor
// and microphone -> Vorbis encoder into the file writer, with the self view;
// without a file a camera preview), the playback graph (".AV3" file source
// -> current decoder and Vorbis decoder -> renderers) and the file preview.
#include "GraphBuild.h"

#include <string>

namespace core {

namespace {

// The audio rate that makes BuildMailRecordGraph pass true as the last argument of SetFile.
constexpr int kRecordAudioRate = 2400;

// Converts from the ANSI code page. The length includes the terminator: "a.avi" gives 6, and the
// string is sized to 5. A failed conversion gives an empty string.
std::wstring WidePath(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    return wide;
}

}  // namespace

// The parameters choose the shape: a path and a camera give a recording, with sound if a
// microphone is named; a path and only a microphone give a sound recording; a camera without a
// path gives a silent preview. Failed steps leave the lambda by exception, which nothing here
// catches, so it passes to Rebuild.
HRESULT CDShowHelper::BuildMailRecordGraph()
{
    MAIL_RECORD_PARAMS p;
    IBaseFilterPtr videoRenderer;
    {
        // Copied under the lock, so the build works on one consistent set of values and this lock
        // is not held while it runs.
        Locked lock(m_paramLock);
        p = m_mailRecord;
        videoRenderer = m_recordRenderer;
    }
    if (p.enable) {
        m_stats[5].SetWindow(m_recordWindow);
        m_stats[7].SetWindow(m_recordWindow);
    }
    return Rebuild(kRecordRoute, p.enable != 0, [&](GraphBuild& b) {
        const bool toFile = !p.path.empty();
        const bool audio = !p.audioDevice.empty() && toFile;
        const bool video = !p.camera.empty();
        const int codecMode = CodecModeFor(p.bandwidthClass, p.preference);

        AudioCapture sound;
        if (audio) {
            sound = AddAudioCapture(b, p.audioDevice);
            // A recording takes the microphone unmuted at the stored level.
            m_audioIn.SetMute(0, sound.capture);
        }

        // Null unless the branch below fills them; a null dvDecoder later tells Render to connect
        // the camera without an intermediate.
        IBaseFilterPtr camera, tee, encoder, dvDecoder;
        if (video) {
            bool dv = false;
            camera = AddCamera(b, p.camera, dv);
            if (toFile) {
                tee = b.Create(CLSID_SmartTee, L"SmartTee", "CR_VTEE", "AF_VTEE");
                encoder = b.Create(CLSID_XkCompressorFilter, L"VideoEncoder", "CR_VENC", "AF_VENC");
                b.Check(ApplyEncoderPreset(encoder, p.bandwidthClass, p.preference), "SET_VENCPARAM");
                ICompressorSettingsPtr settings = QueryOptional<ICompressorSettingsPtr>(encoder);
                b.Require(settings, "SET_VENCNOIFACE");
                // Set explicitly from the same codecMode that SetFile gets below, so the encoder
                // and the file agree on the mode.
                b.Check(settings->SetCodecMode(codecMode), "SET_VENCDTYPE");
            }
            b.Add(videoRenderer, L"VideoRender", "AF_VREND");
            if (dv)
                dvDecoder = AddDVDecoder(b);
        }

        IBaseFilterPtr writer;
        if (toFile) {
            writer = b.Create(CLSID_FileRender, L"FileRender", "CR_VREND", "AF_VREND");
            IFileRenderSetupPtr setup = QueryOptional<IFileRenderSetupPtr>(writer);
            b.Require(setup, "SET_RENDERNOIFACE");
            b.Check(setup->SetFile(p.path.c_str(), codecMode, p.audioRate == kRecordAudioRate), "SET_RENDCUSTOM");
        }

        if (video) {
            if (!toFile) {
                // Without a file there is no tee: the camera feeds the renderer directly, or
                // through the DV decoder when one was added.
                b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, dvDecoder, videoRenderer, "CONN_VCAP2TEE");
            } else {
                b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, dvDecoder, tee, "CONN_VCAP2TEE");
                b.Render(nullptr, &MEDIATYPE_Video, tee, nullptr, encoder, "CONN_VTEE2ENC");
                // As in the call's send graph: the compressor is connected
                // before the tee's other output is rendered.
                b.Propagate(ConnectEncoderToRender(b.builder, encoder, writer));
                b.Render(nullptr, &MEDIATYPE_Video, tee, nullptr, videoRenderer, "CONN_VTEE2MIRR");
            }
        }
        // audio implies a file, so writer is set here.
        if (audio)
            ConnectAudioCapture(b, sound, writer);
        if (video) {
            // A recording's self view stays hidden until the host asks for a refit.
            RECT rect{};
            if (!toFile)
                FitVideoRect(rect, p.selfView, 160, 120);
            PlaceVideoWindow(b, p.selfView, rect, kSelfViewCodes);
        }
        // Started last, once the pins are connected and the window is placed.
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

// Plays a recorded file. The header is read before the rest is built, because it decides which
// branches are needed, how the decoder is set up and how large the picture is; a file with sound
// only creates no video decoder, and one without sound adds no audio output.
HRESULT CDShowHelper::BuildMailPlaybackGraph()
{
    MAIL_PLAYBACK_PARAMS p;
    IBaseFilterPtr videoRenderer;
    {
        Locked lock(m_paramLock);
        p = m_mailPlayback;
        videoRenderer = m_playbackRenderer;
    }
    if (p.enable) {
        m_stats[4].SetWindow(m_playbackWindow);
        m_stats[6].SetWindow(m_playbackWindow);
    }
    return Rebuild(kPlaybackRoute, p.enable != 0, [&](GraphBuild& b) {
        IBaseFilterPtr source;
        HRESULT hr = source.CreateInstance(CLSID_KOVIRFileSource, nullptr, CLSCTX_ALL);
        // The condition groups as (FAILED(hr) || source), so a failure keeps its own code and a
        // success without a pointer becomes E_NOINTERFACE.
        b.Check(FAILED(hr) || source ? hr : E_NOINTERFACE, "CR_MOSRC");
        b.Add(source, L"FileSource", "AF_VDEC");
        IAVFileReaderPtr reader = QueryOptional<IAVFileReaderPtr>(source);
        b.Require(reader, "SET_FRNOIFACE");
        BYTE hasAudio = 0, hasVideo = 0, codecMode = 0, audioDecoder = 0;
        // The starting size, in force if ReadHeader does not write another.
        WORD width = 160, height = 120;
        b.Check(reader->ReadHeader(p.path.c_str(), &hasAudio, &hasVideo, &codecMode, &audioDecoder, &width, &height),
                "SET_FRINIT");

        if (hasVideo) {
            IBaseFilterPtr decoder = b.Create(CLSID_XkDecoderFilter, L"VideoDecoder", "CR_VDEC", "AF_VDEC");
            b.Add(videoRenderer, L"VideoRender", "AF_VREND");
            IDecoderPostProcessingPtr post = QueryOptional<IDecoderPostProcessingPtr>(decoder);
            b.Require(post, "SET_MODECNOIFACE");
            // The decoder gets its mode, post-processing and size before its pins are connected. A
            // refusal is reported as E_FAIL, whatever the setter returned.
            if (FAILED(post->SetCodecMode(codecMode)))
                b.Fail(E_FAIL, "SET_MODECDT");
            if (FAILED(post->SetPostProcessing(1, 0)))
                b.Fail(E_FAIL, "SET_MODECFLT");
            if (FAILED(post->SetOutputSize(width, height)))
                b.Fail(E_FAIL, "SET_MODECSZ");
            IPinPtr out = b.FindPin(source, PINDIR_OUTPUT, nullptr, nullptr, 0, "CONN_VSRCNOPIN");
            IPinPtr in = b.FindPin(decoder, PINDIR_INPUT, nullptr, nullptr, 0, "CONN_VDECNOPIN");
            b.Connect(out, in, "CONN_VSRC2DEC");
            b.Render(nullptr, &MEDIATYPE_Video, decoder, nullptr, videoRenderer, "CONN_VDEC2VPB");
        }
        if (hasAudio) {
            // Only the Vorbis audio that the flag marks can be decoded.
            if (!audioDecoder)
                b.Fail(E_FAIL, "AF_ADEC");
            AddAudioOutput(b, source, p.device, true, 0);
        }
        if (hasVideo && p.window) {
            RECT rect;
            FitVideoRect(rect, p.window, width, height);
            PlaceVideoWindow(b, p.window, rect, kPlaybackCodes);
        }
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

// Leaves the choice of filters for the file to the graph manager; the window, the audio renderer
// and the start are handled here.
HRESULT CDShowHelper::BuildPreviewGraph()
{
    const PREVIEW_PARAMS p = CopyBlock(m_preview);
    return Rebuild(kPreviewRoute, p.enable != 0, [&](GraphBuild& b) {
        b.Check(b.graph->RenderFile(WidePath(p.path).c_str(), nullptr), "CONN_RENDERFILE");
        if (p.window) {
            IVideoWindowPtr video = QueryOptional<IVideoWindowPtr>(b.graph);
            b.Require(video, "MIRR_NOIFACE");
            // A file without pictures has no video window to place.
            const HRESULT owner = video->put_Owner(reinterpret_cast<OAHWND>(p.window));
            if (owner != E_NOINTERFACE) {
                b.Check(owner, "MIRR_OWNER");
                RECT rect;
                FitVideoRect(rect, p.window, 160, 120);
                PlaceVideoWindow(b, p.window, rect, kSelfViewCodes);
            }
        }
        // Searched for after RenderFile, since the filters do not exist before; null when none
        // answers IBasicAudio.
        b.live.renderer = FindAudioRenderer(b.graph);
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

}  // namespace core
