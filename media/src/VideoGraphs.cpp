// The call's video graphs (camera -> smart tee -> older compressor ->
// network render filter with the self view; network source -> older decoder
// -> video renderer in the host's window), the encoder preset, the key-frame
// request, the camera's pages and its capture size.
#include "GraphBuild.h"
#include "MediaTypes.h"
#include "lmcore/DeviceRoutines.h"

namespace core {

namespace {

// WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr long kVideoWindowStyle = 0x46000000;
constexpr long kOaTrue = -1;  // OLE automation TRUE
// This size goes to FitVideoRect for both the send graph's self view and the record preview; the
// camera's real size is not asked for.
constexpr int kSelfViewWidth = 160;
constexpr int kSelfViewHeight = 120;

}  // namespace

// Each set names the error reported for one step of PlaceVideoWindow. The self view reports its
// message drain step under the owner code.
const CDShowHelper::WindowCodes CDShowHelper::kSelfViewCodes = {"MIRR_OWNER", "MIRR_OWNER", "MIRR_STYLE", "MIRR_POS",
                                                                "MIRR_VIS"};
const CDShowHelper::WindowCodes CDShowHelper::kReceiveCodes = {"VIEW_OWNER", "VIEW_DRAIN", "VIEW_STYLE", "VIEW_POS",
                                                               "VIEW_VIS"};
// The null drain entry does more than leave a step unnamed: PlaceVideoWindow then skips
// put_MessageDrain for this window.
const CDShowHelper::WindowCodes CDShowHelper::kPlaybackCodes = {"MIRR_OWNER", nullptr, "MIRR_STYLE", "MIRR_POS",
                                                                "MIRR_VIS"};

HRESULT CDShowHelper::ApplyEncoderPreset(IBaseFilter* compressor, int bandwidthClass, int preference)
{
    // The leading :: is needed, because the plain name would find this member instead of the free
    // function.
    return ::ApplyEncoderPreset(compressor, bandwidthClass, preference, false);
}

// Returns its failure instead of raising it through a GraphBuild; BuildVideoSendGraph passes the
// result to b.Propagate. A call that succeeds but yields a null pointer is turned into E_FAIL, so
// S_OK means that the two filters are really connected.
HRESULT CDShowHelper::ConnectEncoderToRender(ICaptureGraphBuilder2* builder, IBaseFilter* encoder,
                                             IBaseFilter* render)
{
    IGraphBuilderPtr graph;
    HRESULT hr = builder ? builder->GetFiltergraph(&graph) : E_POINTER;
    if (FAILED(hr) || !graph) {
        SetError("CONN_BADGRAPH", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    IPinPtr out, in;
    hr = builder->FindPin(encoder, PINDIR_OUTPUT, nullptr, &MEDIATYPE_Video, FALSE, 0, &out);
    if (FAILED(hr) || !out) {
        SetError("CONN_VENCNOPIN", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = builder->FindPin(render, PINDIR_INPUT, nullptr, nullptr, FALSE, 0, &in);
    if (FAILED(hr) || !in) {
        SetError("CONN_VRENDNOPIN", hr);
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Connect may put further filters between the two pins when they share no media type, which
    // ConnectDirect would not do.
    hr = graph->Connect(out, in);
    if (FAILED(hr)) {
        SetError("CONN_VENC2REND", hr);
        return hr;
    }
    return S_OK;
}

// Call this after the video path is rendered: the graph's IVideoWindow passes its calls on to a
// video renderer, and they fail while there is none. The code uses the pointer straight after
// b.Require, so it counts on Require not returning for a null one.
void CDShowHelper::PlaceVideoWindow(GraphBuild& b, HWND window, const RECT& rect, const WindowCodes& codes)
{
    IVideoWindowPtr video = QueryOptional<IVideoWindowPtr>(b.graph);
    b.Require(video, "MIRR_NOIFACE");
    b.Check(video->put_Owner(reinterpret_cast<OAHWND>(window)), codes.owner);
    if (codes.drain)
        b.Check(video->put_MessageDrain(reinterpret_cast<OAHWND>(window)), codes.drain);
    b.Check(video->put_WindowStyle(kVideoWindowStyle), codes.style);
    // SetWindowPosition takes a width and a height, not the far corner: a rectangle of 10, 20,
    // 170, 140 becomes 10, 20, 160, 120.
    b.Check(video->SetWindowPosition(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
            codes.position);
    // The style has no WS_VISIBLE bit, so showing is a step of its own, done once the owner, style
    // and place are set.
    b.Check(video->put_Visible(kOaTrue), codes.visible);
}

IBaseFilterPtr CDShowHelper::AddCamera(GraphBuild& b, const std::string& name, bool& dv)
{
    IBaseFilterPtr camera;
    // The result of GetDevice is not looked at; a camera pointer still null is what counts as
    // failure.
    m_videoDevice.GetDevice(name, camera);
    b.Require(camera, "CR_VCAP");
    b.Add(camera, L"VideoCapture", "AF_VCAP");
    IAMStreamConfigPtr config;
    b.Check(b.builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, IID_IAMStreamConfig,
                                     reinterpret_cast<void**>(&config)),
            "SET_VCAPNOIFACE");
    b.Require(config, "SET_VCAPNOIFACE");
    // A DV camera keeps its own format, and dv tells the caller to put a decoder in the path. For
    // other cameras a format that cannot be set fails the build.
    dv = m_videoDevice.IsDVSource(config) != 0;
    if (!dv && !m_videoDevice.SetStreamFormat(config))
        b.Fail(E_FAIL, "SET_VSTRMCFG");
    return camera;
}

IBaseFilterPtr CDShowHelper::AddDVDecoder(GraphBuild& b)
{
    IBaseFilterPtr decoder = b.Create(CLSID_DVVideoCodec, L"DVDecodeer", "CR_VDVDEC", "AF_VDVDEC");
    IIPDVDecPtr display = QueryOptional<IIPDVDecPtr>(decoder);
    b.Require(display, "SET_VDVDECNOIFACE");
    // An eighth of the DV picture per side.
    b.Check(display->put_IPDisplay(DVRESOLUTION_DC), "SET_VDVDEC");
    return decoder;
}

// ---- send -------------------------------------------------------------------

HRESULT CDShowHelper::BuildVideoSendGraph()
{
    // One copy serves the whole build, so a change of parameters in the meantime cannot mix old
    // and new values in one graph.
    const VIDEO_SEND_PARAMS p = CopyBlock(m_videoSend);
    return Rebuild(kVideoSendRoute, WantsVideoSendGraph(p), [&](GraphBuild& b) {
        // The address and the window choose the shape of the graph. With both, a tee feeds the
        // encoder and the self view; with the window alone, the camera is rendered straight to the
        // screen; with the address alone, the camera feeds the encoder without a tee. The last
        // branch uses encoder and render unchecked, so it relies on WantsVideoSendGraph to refuse
        // a block that has neither.
        const bool sending = p.ipv4 != 0;
        const bool selfView = p.selfView != nullptr;
        bool dv = false;
        IBaseFilterPtr camera = AddCamera(b, p.camera, dv);

        IBaseFilterPtr tee, encoder, dvDecoder, render;
        if (sending && selfView)
            tee = b.Create(CLSID_SmartTee, L"SmartTee", "CR_VTEE", "AF_VTEE");
        if (sending) {
            encoder = b.Create(CLSID_YqjCompressorFilter, L"VideoEncoder", "CR_VENC", "AF_VENC");
            // Just a sending graph gets this decoder. A self view alone leaves finding a path to
            // the renderer to the graph builder.
            if (dv)
                dvDecoder = AddDVDecoder(b);
            render = b.Create(CLSID_KOVIRRender, L"VideoRender", "CR_VREND", "AF_VREND");
            ConfigureRenderFilter(b, render, p.ipv4, p.replyWait, p.port, p.relayId, true);
            b.Check(ApplyEncoderPreset(encoder, p.bandwidthClass, p.preference), "SET_VENCPARAM");
            // Below version 2 the compressor stays as the preset left it. From version 2 on the
            // codec mode is chosen from the same class and preference, after the preset has been
            // applied.
            if (PeerVersion() >= 2) {
                ICompressorSettingsPtr settings = QueryOptional<ICompressorSettingsPtr>(encoder);
                b.Require(settings, "SET_VENCNOIFACE");
                b.Check(settings->SetCodecMode(CodecModeFor(p.bandwidthClass, p.preference)), "SET_VENCDTYPE");
            }
        }

        if (sending && selfView) {
            // dvDecoder is null unless the camera is DV, and then no filter is named between
            // camera and tee.
            b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, dvDecoder, tee, "CONN_VCAP2TEE");
            // No category is given, so each render from the tee takes an output that is still
            // free: the first goes to the encoder, the second to the self view. Swapping the two
            // would swap the outputs.
            b.Render(nullptr, &MEDIATYPE_Video, tee, nullptr, encoder, "CONN_VTEE2ENC");
            // The compressor's output is connected before the tee's other
            // output is rendered: rendering from the tee also takes any open
            // output downstream of it.
            b.Propagate(ConnectEncoderToRender(b.builder, encoder, render));
            b.Render(nullptr, &MEDIATYPE_Video, tee, nullptr, nullptr, "CONN_VTEE2MIRR");
        } else if (selfView) {
            // The send-only branch below reports this same code, so the code alone does not tell
            // which of the two shapes failed.
            b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, nullptr, nullptr, "CONN_VCAP2MIRR");
        } else {
            b.Render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, dvDecoder, encoder, "CONN_VCAP2MIRR");
            b.Propagate(ConnectEncoderToRender(b.builder, encoder, render));
        }
        // The window is placed between rendering and running: earlier there is no renderer to
        // place, later a picture could show outside the host's window.
        if (selfView) {
            RECT rect;
            FitVideoRect(rect, p.selfView, kSelfViewWidth, kSelfViewHeight);
            PlaceVideoWindow(b, p.selfView, rect, kSelfViewCodes);
        }
        // RequestKeyFrame finds the compressor through this entry. It is null for a graph that
        // shows just the self view.
        b.live.encoder = encoder;
        b.Run("MCR_NOIFACE", "MC_RUN");
    });
}

// ---- receive -------------------------------------------------------------

HRESULT CDShowHelper::BuildVideoReceiveGraph()
{
    const VIDEO_RECEIVE_PARAMS p = CopyBlock(m_videoReceive);
    return Rebuild(kVideoReceiveRoute, p.enable != 0, [&](GraphBuild& b) {
        IBaseFilterPtr source = b.Create(CLSID_NetworkSourceFilter, L"VideoSource", "CR_VSRC", "AF_VSRC");
        ConfigureNetworkSource(b, source, p.ipv4, p.replyWait, p.relayId, p.port, true, p.width, p.height);
        IBaseFilterPtr decoder = b.Create(CLSID_YqjDecoderFilter, L"VideoDecoder", "CR_VDEC", "AF_VDEC");
        IDecoderPostProcessingPtr post = QueryOptional<IDecoderPostProcessingPtr>(decoder);
        b.Require(post, "SET_VDECNOIFACE");
        // The decoder is set up before its pins are connected, because a connection settles the
        // media type between two filters.
        b.Check(post->SetCodecMode(p.codecMode), "SET_VDECDT");
        b.Check(post->SetPostProcessing(1, 0), "SET_VDECFLT");
        // The low 16 bits of each side are passed on: 352 stays 352, and 65888 would also become
        // 352. FitVideoRect below gets the values unmasked.
        b.Check(post->SetOutputSize(p.width & 0xFFFF, p.height & 0xFFFF), "SET_VDECSZ");
        IPinPtr out = b.FindPin(source, PINDIR_OUTPUT, nullptr, nullptr, 0, "CONN_VSRCNOPIN");
        IPinPtr in = b.FindPin(decoder, PINDIR_INPUT, nullptr, nullptr, 0, "CONN_VDECNOPIN");
        b.Connect(out, in, "CONN_VSRC2DEC");
        // With no target filter named, the graph builder brings in the video renderer whose window
        // is placed below.
        b.Render(nullptr, &MEDIATYPE_Video, decoder, nullptr, nullptr, "CONN_VDEC2VPB");
        RECT rect;
        FitVideoRect(rect, p.window, p.width, p.height);
        PlaceVideoWindow(b, p.window, rect, kReceiveCodes);
        b.Run("VMC_NOIFACE", "VMC_RUN");
    });
}

// ---- refits -------------------------------------------------------------------

void CDShowHelper::RefitVideoWindow(GraphSlot slot, HWND window, int width, int height)
{
    // A graph that is not built is no error here: the refit ends without setting an error code,
    // and both callers return 0 regardless. Owner, style and visibility stay as the build set
    // them.
    IGraphBuilderPtr graph;
    if (!m_builders[slot] || FAILED(m_builders[slot]->GetFiltergraph(&graph)) || !graph)
        return;
    IVideoWindowPtr video = QueryOptional<IVideoWindowPtr>(graph);
    if (!video)
        return;
    RECT rect;
    FitVideoRect(rect, window, width, height);
    video->SetWindowPosition(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

HRESULT CDShowHelper::LayoutReceiveVideo()
{
    // Reads the current block, not the one the graph was built with, so a new window size or
    // picture size takes effect without a rebuild.
    const VIDEO_RECEIVE_PARAMS p = CopyBlock(m_videoReceive);
    RefitVideoWindow(kGraphVideoReceive, p.window, p.width, p.height);
    return 0;
}

HRESULT CDShowHelper::LayoutRecordPreview()
{
    RefitVideoWindow(kGraphRecord, CopyBlock(m_mailRecord).selfView, kSelfViewWidth, kSelfViewHeight);
    return 0;
}

// ---- host operations ------------------------------------------------------

HRESULT CDShowHelper::RequestKeyFrame(int code)
{
    // Other codes are accepted and do nothing.
    if (code != 0)
        return S_OK;
    // The compressor the send graph published; the host never waits for a
    // graph that the graph thread is building or tearing down.
    const LiveGraph live = Live(kGraphVideoSend);
    if (!live.graph)
        return E_FAIL;
    // A graph that shows just the self view has no compressor, and the host can tell this from
    // having no graph at all, which gives E_FAIL.
    if (!live.encoder)
        return VFW_E_NOT_FOUND;
    ICodecStatisticsPtr statistics = QueryOptional<ICodecStatisticsPtr>(live.encoder);
    if (!statistics)
        return E_FAIL;
    statistics->RequestKeyIfZero(0, 0);
    return S_OK;
}

int CDShowHelper::ShowCameraProperties()
{
    IBaseFilterPtr camera;
    if (m_videoDevice.GetDevice(m_videoDevice.GetSelectedDevice(), camera) != 0 || !camera)
        return 0;
    ISpecifyPropertyPagesPtr specify = QueryOptional<ISpecifyPropertyPagesPtr>(camera);
    CAUUID pages{};
    if (!specify || FAILED(specify->GetPages(&pages)))
        return 0;
    if (pages.cElems > 0) {
        IUnknown* object = camera;
        // This call returns when the user closes the dialog, so the calling thread is held until
        // then.
        OleCreatePropertyFrame(m_owner, 20, 20, nullptr, 1, &object, pages.cElems, pages.pElems, 0, 0, nullptr);
    }
    // GetPages allocates the array and the caller must free it, also when it lists no pages;
    // CoTaskMemFree accepts null. The result is 1 in that case too, though no dialog was shown.
    CoTaskMemFree(pages.pElems);
    return 1;
}

HRESULT CDShowHelper::GetCaptureSize(int size[2])
{
    // Cleared first, so each failing return leaves 0 by 0 and not a stale size.
    size[0] = size[1] = 0;
    try {
        ICaptureGraphBuilder2Ptr builder;
        IGraphBuilderPtr graph;
        // A temporary graph that is not run; it exists so that FindInterface can search the
        // camera's pins. The smart pointers release it on every way out.
        HRESULT hr = CreateGraph(builder, graph);
        if (FAILED(hr))
            return hr;
        IBaseFilterPtr camera;
        if (m_videoDevice.GetDevice(CopyBlock(m_videoSend).camera, camera) != 0 || !camera) {
            SetError("CR_VCAP", E_FAIL);
            return E_FAIL;
        }
        if (FAILED(hr = graph->AddFilter(camera, nullptr))) {
            SetError("AF_VCAP", hr);
            return hr;
        }
        IAMStreamConfigPtr config;
        hr = builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera, IID_IAMStreamConfig,
                                    reinterpret_cast<void**>(&config));
        if (FAILED(hr) || !config) {
            SetError("SET_VCAPNOIFACE", hr);
            return FAILED(hr) ? hr : E_FAIL;
        }
        // Unlike in AddCamera, a refusal is not a failure here: GetFormat below reports whatever
        // format is in force, and that is the size wanted.
        m_videoDevice.SetStreamFormat(config);
        OwnedMediaType format;
        hr = config->GetFormat(format.Out());
        const BITMAPINFOHEADER* bitmap = format.Bitmap();
        // Bitmap is also null for a format block that is not video-info. If GetFormat itself
        // succeeded, the result is then E_FAIL.
        if (FAILED(hr) || !bitmap) {
            SetError("SET_VSTRMCFG", hr);
            return FAILED(hr) ? hr : E_FAIL;
        }
        const CaptureSize captured = CaptureSizeOf(bitmap->biWidth, bitmap->biHeight, IsDVVideo(*format.Get()));
        size[0] = captured.width;
        size[1] = captured.height;
        return S_OK;
    } catch (...) {
        // Exceptions end here, so the caller sees just an HRESULT; this path sets no error code.
        return E_FAIL;
    }
}

}  // namespace core
