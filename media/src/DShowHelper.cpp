/*
 * Runs the DirectShow graphs of calls, file preview and video mail on one graph thread, which a
 * host starts and stops. A setter stores the host's values in a parameter block and posts a
 * message; the thread's loop picks the matching builder, and Rebuild holds the common order of
 * retiring the old graph, building the new one and publishing references to it. State changes on
 * the way are stored and posted to a host window. Parameters, states, live references and rebuilds
 * have separate locks. CreateCDShowHelper hands out one shared engine, and Stop destroys it, so
 * the host's pointer is dead once Stop answers 1.
 */
#include "DShowHelper.h"

#include <com/format.h>
#include <com/trace.h>

#include <mutex>
#include <new>

#include "GraphBuild.h"

namespace core {

namespace {

// The process's engine and its graph thread (0 while none runs).
CDShowHelper* g_engine = nullptr;
// Guards g_engine between the factory, which fills it, and the destructor, which clears it.
std::mutex g_engineMutex;
std::atomic<DWORD> g_graphThreadId{0};

// Hands a failure code of the host's thread to the graph thread (wParam the
// HRESULT, lParam the code text, which is static).
constexpr UINT kStoreErrorMessage = WM_APP + 1;

constexpr DWORD kStartTimeoutMs = 5000;
constexpr DWORD kStopTimeoutMs = 10000;
// The timer wakes the message loop about four times a second, and each tick polls the statistics.
constexpr UINT kTimerMs = 250;

// Waits for an object, letting messages that other threads send to this one
// through (a renderer window owned by a window of this thread sends them
// while it is set up or torn down); posted messages and input stay queued.
DWORD WaitLettingSentMessagesThrough(HANDLE object, DWORD timeoutMs)
{
    // The unsigned subtraction below stays right when the tick counter wraps: a start of
    // 0xFFFFFFF0 and a current tick of 0x10 give 0x20, so 32 ms have passed.
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        const DWORD left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        const DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, left, QS_SENDMESSAGE);
        // With one handle, WAIT_OBJECT_0 + 1 means a sent message is pending. Other results
        // (signalled, timed out, failed) go straight to the caller.
        if (result != WAIT_OBJECT_0 + 1)
            return result;
        MSG msg;
        // The peek itself delivers the pending sent messages to their window procedures; the
        // filter and PM_NOREMOVE leave the rest of the queue alone.
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        // With the time used up, one last look at the object decides. Without this a steady stream
        // of sent messages could keep the loop going past its limit.
        if (left == 0)
            return WaitForSingleObject(object, 0);
    }
}

// Gives DispatchMessage something harmless to call for the thread timer; the polling is done
// earlier, when the loop passes WM_TIMER to HandleThreadMessage.
void CALLBACK IgnoreTimer(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

// The third value is an index into m_stats, so the four call streams own entries 0 to 3, and -1
// keeps Rebuild from resetting any entry.
const CDShowHelper::StreamRoute CDShowHelper::kVideoReceiveRoute = {kGraphVideoReceive, StateSlot::VideoReceive, 0,
                                                                    false};
const CDShowHelper::StreamRoute CDShowHelper::kAudioReceiveRoute = {kGraphAudioReceive, StateSlot::AudioReceive, 1,
                                                                    false};
const CDShowHelper::StreamRoute CDShowHelper::kVideoSendRoute = {kGraphVideoSend, StateSlot::VideoSend, 2, true};
const CDShowHelper::StreamRoute CDShowHelper::kAudioSendRoute = {kGraphAudioSend, StateSlot::AudioSend, 3, true};
const CDShowHelper::StreamRoute CDShowHelper::kPreviewRoute = {kGraphPreview, StateSlot::Preview, -1, false};
const CDShowHelper::StreamRoute CDShowHelper::kPlaybackRoute = {kGraphPlayback, StateSlot::Playback, -1, false};
const CDShowHelper::StreamRoute CDShowHelper::kRecordRoute = {kGraphRecord, StateSlot::Record, -1, false};

// ---- life ------------------------------------------------------------------

CDShowHelper::CDShowHelper()
{
    // Both events are manual-reset: once set they stay set, so Start has to reset them before it
    // makes another thread.
    m_startEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Locked lock(m_stateLock);
    m_states = StreamStates();
}

CDShowHelper::~CDShowHelper()
{
    if (m_startEvent)
        CloseHandle(m_startEvent);
    if (m_stopEvent)
        CloseHandle(m_stopEvent);
    if (m_thread)
        CloseHandle(m_thread);
    {
        std::lock_guard<std::mutex> lock(g_engineMutex);
        // An engine constructed directly, not through the factory, must not clear the shared
        // pointer to another one.
        if (g_engine == this)
            g_engine = nullptr;
    }
    g_graphThreadId = 0;
    // The graph thread released its graphs when it ended; graphs that a
    // host built without one are stopped and released here.
    m_recordRenderer = static_cast<IBaseFilter*>(nullptr);
    m_playbackRenderer = static_cast<IBaseFilter*>(nullptr);
    for (int slot = kGraphCount - 1; slot >= 0; --slot)
        TearDown(GraphSlot(slot));
}

// A zero-time wait on the thread handle: a timeout means the thread has not ended yet. Without a
// handle the answer is false.
bool CDShowHelper::ThreadAlive() const
{
    return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}

// Answers 1 once the new thread has reported that it can take messages, and 0 when a thread is
// already alive, cannot be created or does not report within kStartTimeoutMs.
int CDShowHelper::Start(HWND owner)
{
    if (ThreadAlive())
        return 0;
    // An earlier thread has ended but its handle is still open; it is closed here before the
    // member is overwritten.
    if (m_thread) {
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    for (int kind = 0; kind < 4; ++kind)
        m_stats[kind].SetWindow(owner);
    m_owner = owner;
    // A start event left set by an earlier run would end the wait below before the new thread has
    // its message queue.
    ResetEvent(m_startEvent);
    ResetEvent(m_stopEvent);
    m_quitRequested = false;
    DWORD id = 0;
    m_thread = CreateThread(nullptr, 0, GraphThreadProc, this, 0, &id);
    if (!m_thread)
        return 0;
    m_threadId = id;
    g_graphThreadId = id;
    if (WaitLettingSentMessagesThrough(m_startEvent, kStartTimeoutMs) == WAIT_OBJECT_0)
        return 1;
    // The thread is asked to end rather than killed; while it lives, Start
    // keeps answering 0.
    m_quitRequested = true;
    // The flag and the message cover different moments. Before the thread has a queue this post
    // fails and the thread finds the flag; after it has checked the flag, WM_QUIT ends its loop.
    PostThreadMessage(id, WM_QUIT, 0, 0);
    g_graphThreadId = 0;
    return 0;
}

// On 1 the engine has deleted itself. On 0 the graph thread did not finish in time, and the object
// stays because that thread still uses it.
int CDShowHelper::Stop()
{
    if (!ThreadAlive()) {
        delete this;
        return 1;
    }
    // These calls must come before the thread id is cleared, since the setters post through it.
    // Their messages are then queued ahead of WM_QUIT, so the loop handles them first.
    SetAudioReceiveParams(0x01, 0, std::string(), 0, 0, 0, 0, 0);
    SetAudioSendParams(0x01, 0, std::string(), 0, 0, 0, 0, 0, 0, 0);
    SetVideoReceiveParams(0x01, 0, nullptr, 0, 0, 0, 0, 0, 0, 0);
    SetVideoSendParams(0x01, 0, std::string(), nullptr, 0, 0, 0, 0, 0, 0);
    g_graphThreadId = 0;
    // The member still holds the id that was just cleared in g_graphThreadId, so this message gets
    // through while PostToGraphThread already refuses others.
    PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
    if (WaitLettingSentMessagesThrough(m_stopEvent, kStopTimeoutMs) != WAIT_OBJECT_0)
        return 0;
    delete this;
    return 1;
}

// Answers FALSE while no thread id is set or when the post fails. The parameter setters ignore the
// result: their values are stored either way, but no rebuild is queued then.
BOOL CDShowHelper::PostToGraphThread(UINT message)
{
    const DWORD id = g_graphThreadId;
    return id ? PostThreadMessage(id, message, 0, 0) : FALSE;
}

// ---- graph thread --------------------------------------------------------

DWORD WINAPI CDShowHelper::GraphThreadProc(void* context)
{
    auto* self = static_cast<CDShowHelper*>(context);
    CoInitialize(nullptr);
    MSG msg;
    // Peeking makes Windows create this thread's message queue. It must exist before the start
    // event is set, because PostThreadMessage fails for a thread without one.
    PeekMessage(&msg, nullptr, 0x400, 0x400, PM_NOREMOVE);
    if (self->m_quitRequested) {
        CoUninitialize();
        return 0;
    }
    SetEvent(self->m_startEvent);
    // A timer without a window posts WM_TIMER with a null window handle, which is how the loop
    // recognises it as work for the engine. KillTimer needs the id returned here.
    const UINT_PTR timer = SetTimer(nullptr, 0, kTimerMs, IgnoreTimer);
    const int result = self->RunGraphThreadLoop();
    KillTimer(nullptr, timer);
    // Must come before the stop event, after which the engine may be gone, and before
    // CoUninitialize, while COM is still available to this thread.
    self->ReleaseAllGraphs();
    // Stop may destroy the engine as soon as the event is set.
    HANDLE stopped = self->m_stopEvent;
    SetEvent(stopped);
    CoUninitialize();
    return DWORD(result);
}

int CDShowHelper::RunGraphThreadLoop()
{
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        // A null window handle marks a message posted to the thread itself. Messages for windows
        // of this thread, such as renderer windows, pass on to DispatchMessage.
        if (!msg.hwnd && msg.message == kStoreErrorMessage)
            StoreError(reinterpret_cast<const char*>(msg.lParam), HRESULT(msg.wParam));
        else if (!msg.hwnd)
            HandleThreadMessage(msg.message);
        DispatchMessage(&msg);
    }
    return 1;
}

// The message says which work to do and carries no values; a builder takes them from its parameter
// block when it runs, so it sees the newest ones even if more changes were stored after the post.
void CDShowHelper::HandleThreadMessage(UINT message)
{
    try {
        switch (message) {
        case CORE_MSG_AUDIO_RECEIVE: BuildAudioReceiveGraph(); break;
        case CORE_MSG_AUDIO_SEND: BuildAudioSendGraph(); break;
        case CORE_MSG_VIDEO_RECEIVE: BuildVideoReceiveGraph(); break;
        case CORE_MSG_VIDEO_SEND: BuildVideoSendGraph(); break;
        case CORE_MSG_FILE_PREVIEW: BuildPreviewGraph(); break;
        case CORE_MSG_MAIL_PLAYBACK: BuildMailPlaybackGraph(); break;
        case CORE_MSG_MAIL_RECORD: BuildMailRecordGraph(); break;
        case CORE_MSG_RECEIVE_WINDOW: LayoutReceiveVideo(); break;
        case CORE_MSG_RECORD_WINDOW: LayoutRecordPreview(); break;
        case CORE_MSG_POLL_STATISTICS:
        case WM_TIMER: PollStatistics(); break;
        default: break;
        }
    } catch (...) {
        // A builder ends its own failures; nothing may end the thread.
    }
}

// Graphs the host left running when the thread ends (video mail, preview)
// are released on the thread that made them.
void CDShowHelper::ReleaseAllGraphs()
{
    Locked lock(m_graphLock);
    for (int slot = 0; slot < kGraphCount; ++slot)
        TearDown(GraphSlot(slot));
}

// ---- rebuilds -------------------------------------------------------------

HRESULT CDShowHelper::CreateGraph(ICaptureGraphBuilder2Ptr& builder, IGraphBuilderPtr& graph)
{
    // Both references are dropped first, so that after a failure neither still names a graph of an
    // earlier build.
    builder = static_cast<ICaptureGraphBuilder2*>(nullptr);
    graph = static_cast<IGraphBuilder*>(nullptr);
    HRESULT hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&builder));
    if (FAILED(hr)) {
        SetError("CR_CGB", hr);
        return hr;
    }
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void**>(&graph));
    if (FAILED(hr)) {
        SetError("CR_FG", hr);
        return hr;
    }
    // Ties the two together: StopGraph, FindGraphFilter and TearDown later get the graph from the
    // builder alone.
    hr = builder->SetFiltergraph(graph);
    if (FAILED(hr)) {
        SetError("SFG", hr);
        return hr;
    }
    return S_OK;
}

// Answers 0 in every case; a null builder or one without a graph simply leaves nothing to stop.
HRESULT CDShowHelper::StopGraph(ICaptureGraphBuilder2* builder)
{
    IGraphBuilderPtr graph;
    if (!builder || FAILED(builder->GetFiltergraph(&graph)) || !graph)
        return 0;
    if (IMediaControlPtr control = QueryOptional<IMediaControlPtr>(graph))
        control->Stop();
    return 0;
}

IBaseFilterPtr CDShowHelper::FindGraphFilter(ICaptureGraphBuilder2* builder, LPCWSTR name)
{
    IGraphBuilderPtr graph;
    if (!builder || FAILED(builder->GetFiltergraph(&graph)) || !graph)
        return nullptr;
    IBaseFilterPtr filter;
    if (FAILED(graph->FindFilterByName(name, &filter)))
        return nullptr;
    return filter;
}

// Leaves an empty rectangle when there is no window, a picture side is 0 or the client area cannot
// be read. Otherwise FitPicture places the picture within the client area's width and height.
void CDShowHelper::FitVideoRect(RECT& rect, HWND window, int width, int height)
{
    SetRectEmpty(&rect);
    RECT client;
    if (!window || !width || !height || !GetClientRect(window, &client))
        return;
    const PictureRect fit = FitPicture(client.right - client.left, client.bottom - client.top, width, height);
    rect = {fit.left, fit.top, fit.right, fit.bottom};
}

// A wanted stream goes through stopping, off and starting, then running or failed; an unwanted one
// ends at off with S_OK. The stopping step is left out when there is no old graph, unless the
// route asks for it.
HRESULT CDShowHelper::Rebuild(const StreamRoute& route, bool wanted, const std::function<void(GraphBuild&)>& build)
{
    Locked graphLock(m_graphLock);
    if (route.statKind >= 0)
        m_stats[route.statKind].Reset();
    if (m_builders[route.graph] || route.alwaysStopping)
        SetState(route.state, CORE_STATE_STOPPING);
    TearDown(route.graph);
    SetState(route.state, CORE_STATE_OFF);
    if (!wanted)
        return S_OK;
    SetState(route.state, CORE_STATE_STARTING);
    GraphBuild graph(*this, m_builders[route.graph]);
    HRESULT hr = S_OK;
    try {
        graph.CreateGraph();
        build(graph);
        graph.live.graph = graph.graph;
        m_countsCompletion[route.graph] = graph.countsCompletion;
        // Published last, after the build has returned without throwing, so host operations find
        // no references to a half-built graph.
        Publish(route.graph, graph.live);
    } catch (const StepFailure& failure) {
        // A step can be reported as failed with a code that counts as success. S_FALSE, for
        // example, is 1 and would pass the FAILED test below as a running stream, so it becomes
        // E_FAIL.
        hr = FAILED(failure.hr) ? failure.hr : E_FAIL;
    } catch (...) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        graph.Abandon();
        SetState(route.state, CORE_STATE_FAILED);
    } else {
        SetState(route.state, CORE_STATE_RUNNING);
    }
    return hr;
}

// Withdraws the published references before it stops anything, so host operations that begin now
// find nothing. An empty slot is fine: the function returns once it sees no builder.
void CDShowHelper::TearDown(GraphSlot slot)
{
    LiveGraph withdrawn;
    {
        Locked lock(m_liveLock);
        // This copy keeps the filters referenced while the slot is emptied, so no last release
        // runs under the live lock; the copy is let go after the lock is free.
        withdrawn = m_live[slot];
        m_live[slot] = LiveGraph();
    }
    withdrawn = LiveGraph();
    m_countsCompletion[slot] = false;
    ICaptureGraphBuilder2Ptr& builder = m_builders[slot];
    if (!builder)
        return;
    // An exception while stopping must not skip the release of the graph and the builder below.
    try {
        StopGraph(builder);
    } catch (...) {
    }
    IGraphBuilderPtr graph;
    if (SUCCEEDED(builder->GetFiltergraph(&graph)) && graph)
        StopEachFilter(graph);
    graph = static_cast<IGraphBuilder*>(nullptr);
    builder = static_cast<ICaptureGraphBuilder2*>(nullptr);
}

void CDShowHelper::Publish(GraphSlot slot, LiveGraph live)
{
    Locked lock(m_liveLock);
    m_live[slot] = std::move(live);
}

// The copy holds its own references, so the filters stay valid for the caller even if TearDown
// empties the slot a moment later.
LiveGraph CDShowHelper::Live(GraphSlot slot)
{
    Locked lock(m_liveLock);
    return m_live[slot];
}

IFilterGraphPtr CDShowHelper::LiveGraphOf(GraphSlot slot)
{
    return Live(slot).graph;
}

// ---- states and errors --------------------------------------------------

void CDShowHelper::SetState(StateSlot slot, unsigned state)
{
    // Held over both the store and the post, so notices enter the queue in the order the states
    // were set. Posting does not wait for the receiver.
    Locked lock(m_stateLock);
    if (m_states.Set(slot, state))
        NotifyState(slot, state);
}

void CDShowHelper::NotifyState(StateSlot slot, unsigned state)
{
    // Just the failed state carries text. The receiver gets a bare pointer, which works because
    // the code texts are static.
    const LPARAM text = state == CORE_STATE_FAILED ? reinterpret_cast<LPARAM>(m_lastError.load()) : 0;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM value = state;
    switch (slot) {
    case StateSlot::Preview:
        window = m_owner;
        message = CORE_NOTIFY_PREVIEW_STATE;
        break;
    case StateSlot::Playback:
        window = m_playbackWindow;
        message = CORE_NOTIFY_PLAYBACK_STATE;
        break;
    case StateSlot::Record:
        window = m_recordWindow;
        message = CORE_NOTIFY_RECORD_STATE;
        break;
    default:
        window = m_owner;
        message = CORE_NOTIFY_CONFERENCE_STATE;
        // The conference streams share one message, so the shift tells them apart. With a shift of
        // 8, for instance, state 3 would go out as 0x300.
        value = WPARAM(state) << ConferenceShift(slot);
        break;
    }
    if (window)
        PostMessage(window, message, value, text);
}

void CDShowHelper::SetError(const char* code, HRESULT hr)
{
    // The code text is written on the graph thread only, between two of its
    // rebuilds, so that a failure notice carries its own build's code: a
    // failure on another thread (the host's capture-size query) is handed
    // over while a graph thread runs.
    const DWORD graphThread = g_graphThreadId;
    // If the post fails the code is stored right here instead, so the error is not lost.
    if (graphThread && graphThread != GetCurrentThreadId() &&
        PostThreadMessage(graphThread, kStoreErrorMessage, WPARAM(hr), reinterpret_cast<LPARAM>(code)))
        return;
    StoreError(code, hr);
}

void CDShowHelper::StoreError(const char* code, HRESULT hr)
{
    // Keeps the pointer and not a copy, so callers must pass text that lives as long as the
    // process.
    m_lastError = code;
    if (g_pLogTracer && g_pLogTracer->enabled) {
        *g_pLogTracer << com::format("media: step %s failed (0x%08lX)\r\n", code, static_cast<unsigned long>(hr));
        // The traced text ended in a line break, so the next entry begins a new line.
        g_pLogTracer->atLineStart = true;
    }
}

int CDShowHelper::GetStreamState(int kind)
{
    Locked lock(m_stateLock);
    return int(m_states.GetByKind(kind));
}

// ---- setters ----------------------------------------------------------------

int CDShowHelper::SetVideoSendParams(int mask, int enable, const std::string& camera, HWND selfView, int preference,
                                     int bandwidthClass, WORD port, DWORD ipv4, int replyWait, DWORD relayId)
{
    // The setters share one pattern: gather the arguments, let the Store function apply them under
    // the parameter lock by mask, and post a rebuild if it reports a change. They answer 1 whether
    // or not a rebuild was queued.
    VIDEO_SEND_PARAMS v;
    v.enable = enable;
    v.camera = camera;
    v.selfView = selfView;
    v.preference = preference;
    v.bandwidthClass = bandwidthClass;
    v.port = port;
    v.ipv4 = ipv4;
    v.replyWait = replyWait;
    v.relayId = relayId;
    unsigned changed;
    {
        Locked lock(m_paramLock);
        changed = StoreVideoSend(m_videoSend, mask, v);
    }
    // Posted after the lock is free, since the graph thread needs the same lock to copy the block.
    if (changed)
        PostToGraphThread(CORE_MSG_VIDEO_SEND);
    return 1;
}

int CDShowHelper::SetVideoReceiveParams(int mask, int enable, HWND window, int codecMode, int replyWait, DWORD ipv4,
                                        int width, int height, WORD port, DWORD relayId)
{
    VIDEO_RECEIVE_PARAMS v;
    v.enable = enable;
    v.window = window;
    v.codecMode = codecMode;
    v.replyWait = replyWait;
    v.ipv4 = ipv4;
    v.width = width;
    v.height = height;
    v.port = port;
    v.relayId = relayId;
    unsigned changed;
    {
        Locked lock(m_paramLock);
        changed = StoreVideoReceive(m_videoReceive, mask, v);
    }
    if (changed)
        PostToGraphThread(CORE_MSG_VIDEO_RECEIVE);
    return 1;
}

int CDShowHelper::SetAudioSendParams(int mask, int enable, const std::string& device, int audioRate, int replyWait,
                                     WORD port, DWORD ipv4, int automaticVolume, int speechDetector, DWORD relayId)
{
    AUDIO_SEND_PARAMS v;
    v.enable = enable;
    v.device = device;
    v.audioRate = audioRate;
    v.replyWait = replyWait;
    v.port = port;
    v.ipv4 = ipv4;
    v.automaticVolume = automaticVolume;
    v.speechDetector = speechDetector;
    v.relayId = relayId;
    unsigned changed;
    {
        Locked lock(m_paramLock);
        changed = StoreAudioSend(m_audioSend, mask, v);
    }
    // These two settings are applied at once on the caller's thread. The graph is rebuilt just for
    // changes within kAudioSendRebuildBits; others leave it running.
    if (changed & kAudioSendAutomaticVolume)
        ApplyLevelHint(automaticVolume);
    if (changed & kAudioSendSpeechDetector)
        ApplyNoiseSuppression(speechDetector);
    if (changed & kAudioSendRebuildBits)
        PostToGraphThread(CORE_MSG_AUDIO_SEND);
    return 1;
}

int CDShowHelper::SetAudioReceiveParams(int mask, int enable, const std::string& device, int audioRate,
                                        int replyWait, DWORD ipv4, WORD port, DWORD relayId)
{
    AUDIO_RECEIVE_PARAMS v;
    v.enable = enable;
    v.device = device;
    v.audioRate = audioRate;
    v.replyWait = replyWait;
    v.ipv4 = ipv4;
    v.port = port;
    v.relayId = relayId;
    unsigned changed;
    {
        Locked lock(m_paramLock);
        changed = StoreAudioReceive(m_audioReceive, mask, v);
    }
    if (changed)
        PostToGraphThread(CORE_MSG_AUDIO_RECEIVE);
    return 1;
}

int CDShowHelper::SetPreviewParams(int mask, int enable, const std::string& path, HWND window)
{
    PREVIEW_PARAMS v;
    v.enable = enable;
    v.path = path;
    v.window = window;
    unsigned changed;
    {
        Locked lock(m_paramLock);
        changed = StorePreview(m_preview, mask, v);
    }
    if (changed)
        PostToGraphThread(CORE_MSG_FILE_PREVIEW);
    return 1;
}

namespace {

// A new Video Renderer object on the caller's thread, or none.
IBaseFilterPtr NewVideoRenderer()
{
    IBaseFilterPtr renderer;
    if (FAILED(renderer.CreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_ALL)))
        return nullptr;
    return renderer;
}

}  // namespace

// Unlike the call streams, video mail gets its renderer made here on the host's thread and handed
// to the graph thread through a member.
int CDShowHelper::SetMailPlaybackParams(int mask, int enable, const std::string& path, HWND window,
                                        const std::string& device)
{
    MAIL_PLAYBACK_PARAMS v;
    v.enable = enable;
    v.path = path;
    v.window = window;
    v.device = device;
    unsigned changed;
    int wanted;
    {
        Locked lock(m_paramLock);
        changed = StoreMailPlayback(m_mailPlayback, mask, v);
        // Read from the stored block and not from the argument, because the mask may have left the
        // stored enable value unchanged.
        wanted = m_mailPlayback.enable;
    }
    if (!changed)
        return 1;
    // Made outside the parameter lock, so the graph thread is not held up meanwhile. If creation
    // fails the member becomes null and the rebuild is still posted.
    IBaseFilterPtr renderer = wanted ? NewVideoRenderer() : nullptr;
    {
        Locked lock(m_paramLock);
        // After the swap the local variable holds the previous renderer, which can then be
        // released without the lock.
        std::swap(renderer, m_playbackRenderer);
    }
    renderer = static_cast<IBaseFilter*>(nullptr);  // the old one, released on this thread
    PostToGraphThread(CORE_MSG_MAIL_PLAYBACK);
    return 1;
}

int CDShowHelper::SetMailRecordParams(int mask, int enable, const std::string& path, HWND selfView,
                                      const std::string& audioDevice, const std::string& camera, int audioRate,
                                      int preference, int bandwidthClass)
{
    MAIL_RECORD_PARAMS v;
    v.enable = enable;
    v.path = path;
    v.selfView = selfView;
    v.audioDevice = audioDevice;
    v.camera = camera;
    v.audioRate = audioRate;
    v.preference = preference;
    v.bandwidthClass = bandwidthClass;
    unsigned changed;
    int wanted;
    {
        Locked lock(m_paramLock);
        changed = StoreMailRecord(m_mailRecord, mask, v);
        wanted = m_mailRecord.enable;
    }
    if (!changed)
        return 1;
    // Same hand-over as for playback: turning recording off stores a null renderer, and the old
    // one is released on this thread before the rebuild is posted.
    IBaseFilterPtr renderer = wanted ? NewVideoRenderer() : nullptr;
    {
        Locked lock(m_paramLock);
        std::swap(renderer, m_recordRenderer);
    }
    renderer = static_cast<IBaseFilter*>(nullptr);
    PostToGraphThread(CORE_MSG_MAIL_RECORD);
    return 1;
}

// ---- simple queries ---------------------------------------------------------

int CDShowHelper::IsPreviewOnly()
{
    Locked lock(m_paramLock);
    // The qualifier picks the free function; without it the name would find this method.
    return core::IsPreviewOnly(m_videoSend) ? 1 : 0;
}

HWND CDShowHelper::GetPreviewWindow()
{
    Locked lock(m_paramLock);
    return m_videoSend.selfView;
}

void CDShowHelper::SetPlaybackNotifyWindow(HWND window)
{
    // An atomic store without a lock; NotifyState reads it for each notice, so the new window
    // counts from the next playback state on.
    m_playbackWindow = window;
}

void CDShowHelper::SetRecordNotifyWindow(HWND window)
{
    m_recordWindow = window;
}

int CDShowHelper::GetCodecMode(int bandwidthClass, int preference)
{
    return CodecModeFor(bandwidthClass, preference);
}

void CDShowHelper::SetPeerVersion(int version)
{
    // Stored without a message to the graph thread, so setting it rebuilds nothing by itself.
    m_peerVersion = version;
}

int CDShowHelper::UpdateReceiveVideoWindow()
{
    // Nonzero means the request was queued, not that the window has been moved yet; the graph
    // thread does the layout later.
    return PostToGraphThread(CORE_MSG_RECEIVE_WINDOW);
}

int CDShowHelper::UpdateRecordPreviewWindow()
{
    return PostToGraphThread(CORE_MSG_RECORD_WINDOW);
}

}  // namespace core

// ---- factory ----------------------------------------------------------------

CDShowHelperAbstr* CreateCDShowHelper()
{
    // Repeated calls get the same engine until Stop deletes it; the destructor clears the pointer
    // and the next call makes a fresh one. The answer is null when its memory cannot be allocated.
    std::lock_guard<std::mutex> lock(core::g_engineMutex);
    if (!core::g_engine)
        core::g_engine = new (std::nothrow) core::CDShowHelper();
    return core::g_engine;
}
