#pragma once
// The media engine behind CDShowHelperAbstr: the parameter blocks, the graph
// thread, the stream states and statistics, and the graph builders.
//
// Threads. The host's thread calls every operation. Setters store into the
// parameter blocks under the parameter lock and post a thread message; the
// graph thread copies a block under the same lock and builds from the copy,
// holding the graph lock (its own) for a whole rebuild or poll. Renderer
// windows of the call graphs belong to the graph thread and are owned by
// host windows, so their set-up and teardown send messages to the host's
// thread: the host never waits for anything the graph thread holds while it
// creates or tears down filters. Host operations on running graphs (volume,
// mute, balance, key frame) use references the builders publish under the
// live lock after a build and withdraw before a teardown, and call the
// filters outside it; the host's waits for the graph thread (Start, Stop)
// let sent messages through.

#include <afxmt.h>

#include <atomic>
#include <functional>
#include <string>

#include "EngineRules.h"
#include "StreamParams.h"
#include "lmcore/ComInterfaces.h"
#include "lmcore/DShowHelper.h"
#include "lmcore/DeviceControl.h"

namespace core {

// Holds a critical section for a scope.
class Locked {
public:
    explicit Locked(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~Locked() { m_section.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CCriticalSection& m_section;
};

// The numbers of one statistics kind, guarded by its own lock.
class LMCORE_API CStat : public CCriticalSection {
public:
    CStat() = default;
    // Stores the window, restarts the sample and byte counts, and posts
    // CORE_NOTIFY_STATISTICS to it.
    void SetWindow(HWND window);
    // All numbers to zero; posts CORE_NOTIFY_STATISTICS to the window.
    void Reset();
    // Reads the counters of the graph's filter of that name: 1 when the
    // numbers moved.
    int Update(IFilterGraph* graph, LPCWSTR name, BOOL video);
    void CopyTo(STREAM_STATISTICS& out);
    HWND Window() const { return m_window; }

private:
    std::atomic<HWND> m_window{nullptr};
    StatFigures m_figures;
};

// The graphs of the engine, in the order of their builder references.
enum GraphSlot {
    kGraphVideoReceive,
    kGraphVideoSend,
    kGraphAudioReceive,
    kGraphAudioSend,
    kGraphPreview,
    kGraphPlayback,
    kGraphRecord,
    kGraphCount
};

// What host operations may use of a running graph.
struct LiveGraph {
    IFilterGraphPtr graph;
    IBaseFilterPtr capture;   // "AudioCapture" of the audio send graph
    IBaseFilterPtr encoder;   // "AudioEncoder" or "VideoEncoder"
    IBaseFilterPtr renderer;  // the audio renderer of a receive or preview graph
};

class GraphBuild;

class LMCORE_API CDShowHelper : public CDShowHelperAbstr {
public:
    CDShowHelper();
    ~CDShowHelper() override;
    CDShowHelper(const CDShowHelper&) = delete;
    CDShowHelper& operator=(const CDShowHelper&) = delete;

    // CDShowHelperAbstr
    int Start(HWND owner) override;
    int GetStreamState(int kind) override;
    int IsPreviewOnly() override;
    HWND GetPreviewWindow() override;
    HRESULT GetCaptureSize(int size[2]) override;
    HRESULT RequestKeyFrame(int code) override;
    void SetPlaybackNotifyWindow(HWND window) override;
    void SetRecordNotifyWindow(HWND window) override;
    int ShowCameraProperties() override;
    int GetCaptureMute() override;
    float GetCaptureVolume() override;
    void SetCaptureMute(int mute) override;
    void SetCaptureVolume(float level) override;
    int GetCodecMode(int bandwidthClass, int preference) override;
    int GetPlaybackMute() override;
    void SetPlaybackMute(int mute) override;
    long GetPlaybackVolume() override;
    long GetBalance() override;
    void SetPlaybackVolume(long level) override;
    int UpdateReceiveVideoWindow() override;
    int UpdateRecordPreviewWindow() override;
    int SetVideoSendParams(int mask, int enable, const std::string& camera, HWND selfView, int preference,
                           int bandwidthClass, WORD port, DWORD ipv4, int replyWait, DWORD relayId) override;
    int SetVideoReceiveParams(int mask, int enable, HWND window, int codecMode, int replyWait, DWORD ipv4, int width,
                              int height, WORD port, DWORD relayId) override;
    int SetAudioSendParams(int mask, int enable, const std::string& device, int audioRate, int replyWait, WORD port,
                           DWORD ipv4, int automaticVolume, int speechDetector, DWORD relayId) override;
    int SetAudioReceiveParams(int mask, int enable, const std::string& device, int audioRate, int replyWait,
                              DWORD ipv4, WORD port, DWORD relayId) override;
    int SetPreviewParams(int mask, int enable, const std::string& path, HWND window) override;
    int SetMailPlaybackParams(int mask, int enable, const std::string& path, HWND window,
                              const std::string& device) override;
    int SetMailRecordParams(int mask, int enable, const std::string& path, HWND selfView,
                            const std::string& audioDevice, const std::string& camera, int audioRate, int preference,
                            int bandwidthClass) override;
    int Stop() override;
    void SetPeerVersion(int version) override;
    void GetStatistics(STREAM_STATISTICS& out, int kind) override;

    // Graph operations every builder uses.
    HRESULT CreateGraph(ICaptureGraphBuilder2Ptr& builder, IGraphBuilderPtr& graph);
    static HRESULT StopGraph(ICaptureGraphBuilder2* builder);
    static IBaseFilterPtr FindGraphFilter(ICaptureGraphBuilder2* builder, LPCWSTR name);
    static void FitVideoRect(RECT& rect, HWND window, int width, int height);
    // The compressor's preset of a bandwidth class and preference (the codec
    // mode is left to GetCodecMode): 0 or E_FAIL.
    static HRESULT ApplyEncoderPreset(IBaseFilter* compressor, int bandwidthClass, int preference);
    // Connects the compressor's video output to the render filter's first
    // input; stores its own codes.
    HRESULT ConnectEncoderToRender(ICaptureGraphBuilder2* builder, IBaseFilter* encoder, IBaseFilter* render);

    // The graph builders and refits (graph thread).
    HRESULT BuildAudioReceiveGraph();
    HRESULT BuildAudioSendGraph();
    HRESULT BuildVideoReceiveGraph();
    HRESULT BuildVideoSendGraph();
    HRESULT BuildPreviewGraph();
    HRESULT BuildMailPlaybackGraph();
    HRESULT BuildMailRecordGraph();
    HRESULT LayoutReceiveVideo();
    HRESULT LayoutRecordPreview();
    HRESULT PollStatistics();
    void HandleGraphEvents(IFilterGraph* graph, int code);

    // The filter graph of a running stream (null while it has none), for
    // tests that look into the engine's graphs.
    IFilterGraphPtr LiveGraphOf(GraphSlot slot);
    // The last failed step's code text.
    const char* LastError() const { return m_lastError.load(); }

private:
    friend class GraphBuild;

    // How a stream is rebuilt.
    struct StreamRoute {
        GraphSlot graph;
        StateSlot state;
        int statKind;          // reset at every rebuild; -1: none
        bool alwaysStopping;   // posts state 3 even without an old graph
    };
    static const StreamRoute kAudioReceiveRoute, kAudioSendRoute, kVideoReceiveRoute, kVideoSendRoute,
        kPreviewRoute, kPlaybackRoute, kRecordRoute;

    static DWORD WINAPI GraphThreadProc(void* context);
    int RunGraphThreadLoop();
    void HandleThreadMessage(UINT message);
    void ReleaseAllGraphs();
    bool ThreadAlive() const;
    BOOL PostToGraphThread(UINT message);

    // The common rebuild order; `build` adds the stream's filters to a graph
    // that CreateGraph made and runs it.
    HRESULT Rebuild(const StreamRoute& route, bool wanted, const std::function<void(GraphBuild&)>& build);
    void TearDown(GraphSlot slot);
    void Publish(GraphSlot slot, LiveGraph live);
    LiveGraph Live(GraphSlot slot);
    void CompleteStream(GraphSlot slot);

    void SetState(StateSlot slot, unsigned state);
    void NotifyState(StateSlot slot, unsigned state);
    // Stores a failed step's code text (static), on the graph thread.
    void SetError(const char* code, HRESULT hr);
    void StoreError(const char* code, HRESULT hr);

    // The codes of the steps that place a video window.
    struct WindowCodes {
        const char* owner;
        const char* drain;  // null: no message drain is set
        const char* style;
        const char* position;
        const char* visible;
    };
    static const WindowCodes kSelfViewCodes, kReceiveCodes, kPlaybackCodes;
    void PlaceVideoWindow(GraphBuild& build, HWND window, const RECT& rect, const WindowCodes& codes);
    void RefitVideoWindow(GraphSlot slot, HWND window, int width, int height);

    // A copy of a parameter block, taken under the parameter lock.
    template <class Block>
    Block CopyBlock(const Block& block)
    {
        Locked lock(m_paramLock);
        return block;
    }

    // Steps the builders share.
    void ConfigureNetworkSource(GraphBuild& build, IBaseFilter* source, uint32_t ipv4, int replyWait,
                                uint32_t relayId, uint16_t port, bool video, int width, int height);
    void ConfigureRenderFilter(GraphBuild& build, IBaseFilter* render, uint32_t ipv4, int replyWait, uint16_t port,
                               uint32_t relayId, bool video);
    struct AudioCapture {
        IBaseFilterPtr capture;
        IBaseFilterPtr encoder;
    };
    // The bound microphone and the Vorbis encoder, added to the graph.
    AudioCapture AddAudioCapture(GraphBuild& build, const std::string& device);
    // Microphone to encoder, encoder to the sink's second (audio) input.
    void ConnectAudioCapture(GraphBuild& build, const AudioCapture& audio, IBaseFilter* sink);
    // The bound camera, added and set to its capture format; `dv` tells a
    // DV camera (which keeps its format).
    IBaseFilterPtr AddCamera(GraphBuild& build, const std::string& name, bool& dv);
    // The DV decoder at a DC-only display size.
    IBaseFilterPtr AddDVDecoder(GraphBuild& build);
    // The Vorbis decoder after the source's audio pin and the renderer (the
    // named one, else the system's default), which gets the stored level and
    // the given mute; the renderer.
    IBaseFilterPtr AddAudioOutput(GraphBuild& build, IBaseFilter* source, const std::string& device, bool framing,
                                  int mute);
    void ApplyLevelHint(int automaticVolume);
    void ApplyNoiseSuppression(int speechDetector);
    unsigned PeerVersion() const { return unsigned(m_peerVersion.load()); }

    CVideoDeviceControl m_videoDevice;
    CAudioInDeviceControl m_audioIn;
    CAudioOutDeviceControl m_audioOut;

    StreamStates m_states;        // under the state lock
    unsigned m_pollCounter = 0;   // graph thread
    std::atomic<const char*> m_lastError{""};

    HANDLE m_startEvent = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    std::atomic<bool> m_quitRequested{false};

    CCriticalSection m_graphLock;
    CCriticalSection m_stateLock;
    CStat m_stats[8];
    std::atomic<int> m_peerVersion{2};

    std::atomic<HWND> m_owner{nullptr};
    std::atomic<HWND> m_playbackWindow{nullptr};
    std::atomic<HWND> m_recordWindow{nullptr};

    CCriticalSection m_paramLock;
    VIDEO_SEND_PARAMS m_videoSend;
    VIDEO_RECEIVE_PARAMS m_videoReceive;
    AUDIO_SEND_PARAMS m_audioSend;
    AUDIO_RECEIVE_PARAMS m_audioReceive;
    PREVIEW_PARAMS m_preview;
    MAIL_PLAYBACK_PARAMS m_mailPlayback;
    MAIL_RECORD_PARAMS m_mailRecord;

    ICaptureGraphBuilder2Ptr m_builders[kGraphCount];  // graph thread
    bool m_countsCompletion[kGraphCount] = {};         // the graph has a renderer that reports its end
    IBaseFilterPtr m_playbackRenderer;                 // under the parameter lock
    IBaseFilterPtr m_recordRenderer;                   // under the parameter lock

    CCriticalSection m_liveLock;
    LiveGraph m_live[kGraphCount];
};

}  // namespace core
