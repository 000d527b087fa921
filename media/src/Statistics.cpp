// Statistics of the network and file streams, read once a second on the
// graph thread, and the media events of every graph.
#include "GraphBuild.h"

namespace core {

// ---- CStat --------------------------------------------------------------------

void CStat::SetWindow(HWND window)
{
    Locked lock(*this);
    m_window = window;
    m_figures.ForgetCounts();
    if (window)
        PostMessage(window, CORE_NOTIFY_STATISTICS, 0, 0);
}

void CStat::Reset()
{
    Locked lock(*this);
    m_figures.Reset();
    if (HWND window = m_window)
        PostMessage(window, CORE_NOTIFY_STATISTICS, 0, 0);
}

int CStat::Update(IFilterGraph* graph, LPCWSTR name, BOOL video)
{
    Locked lock(*this);
    IBaseFilterPtr filter;
    if (!graph || FAILED(graph->FindFilterByName(name, &filter)) || !filter)
        return 0;
    IAVStatPtr stat = QueryOptional<IAVStatPtr>(filter);
    DWORD samples = 0, bytes = 0, failures = 0, elapsed = 0;
    if (!stat || FAILED(stat->GetStat(video, &samples, &bytes, &failures, &elapsed)))
        return 0;
    return m_figures.Update(samples, bytes, elapsed) ? 1 : 0;
}

void CStat::CopyTo(STREAM_STATISTICS& out)
{
    Locked lock(*this);
    out.elapsed = m_figures.elapsed;
    out.frameRate = m_figures.frameRate;
    out.bitRate = m_figures.bitRate;
    out.bytes = m_figures.bytesSinceReset;
}

void CDShowHelper::GetStatistics(STREAM_STATISTICS& out, int kind)
{
    if (kind >= 0 && kind < 8)
        m_stats[kind].CopyTo(out);
}

// ---- poll -----------------------------------------------------------------------

namespace {

// The event code of each graph (the conference codes are the state shifts).
constexpr int kEventsVideoReceive = 0;
constexpr int kEventsVideoSend = 8;
constexpr int kEventsAudioReceive = 16;
constexpr int kEventsAudioSend = 24;
constexpr int kEventsPreview = 255;
constexpr int kEventsPlayback = 511;
constexpr int kEventsRecord = 767;

IFilterGraphPtr GraphOf(ICaptureGraphBuilder2* builder)
{
    IGraphBuilderPtr graph;
    if (!builder || FAILED(builder->GetFiltergraph(&graph)) || !graph)
        return nullptr;
    return IFilterGraphPtr(static_cast<IFilterGraph*>(graph.GetInterfacePtr()));
}

}  // namespace

HRESULT CDShowHelper::PollStatistics()
{
    Locked lock(m_graphLock);
    if (m_pollCounter++ % 4 != 0)
        return 0;
    struct Visit {
        GraphSlot slot;
        int statKind;
        LPCWSTR name;
        BOOL video;
        int events;
    };
    // The order in which the graphs are visited.
    static constexpr Visit kVisits[] = {
        {kGraphAudioReceive, 1, L"AudioSource", FALSE, kEventsAudioReceive},
        {kGraphVideoReceive, 0, L"VideoSource", TRUE, kEventsVideoReceive},
        {kGraphAudioSend, 3, L"AudioRender", FALSE, kEventsAudioSend},
        {kGraphVideoSend, 2, L"VideoRender", TRUE, kEventsVideoSend},
        {kGraphPreview, -1, nullptr, FALSE, kEventsPreview},
        {kGraphPlayback, -1, nullptr, FALSE, kEventsPlayback},
    };
    for (const Visit& visit : kVisits) {
        IFilterGraphPtr graph = GraphOf(m_builders[visit.slot]);
        if (!graph)
            continue;
        if (visit.statKind >= 0 && m_stats[visit.statKind].Update(graph, visit.name, visit.video)) {
            if (HWND owner = m_owner)
                PostMessage(owner, CORE_NOTIFY_STATISTICS, 0, 0);
        }
        HandleGraphEvents(graph, visit.events);
    }
    if (IFilterGraphPtr graph = GraphOf(m_builders[kGraphRecord])) {
        const int video = m_stats[7].Update(graph, L"FileRender", TRUE);
        const int audio = m_stats[5].Update(graph, L"FileRender", FALSE);
        if (video || audio) {
            if (HWND window = m_recordWindow)
                PostMessage(window, CORE_NOTIFY_STATISTICS, 0, 0);
        }
        HandleGraphEvents(graph, kEventsRecord);
    }
    return 0;
}

void CDShowHelper::HandleGraphEvents(IFilterGraph* graph, int code)
{
    IMediaEventExPtr events = QueryOptional<IMediaEventExPtr>(graph);
    if (!events)
        return;
    // The graph's event handle stays signalled after its queue is empty:
    // events are taken until none is waiting.
    bool complete = false;
    long event = 0;
    LONG_PTR param1 = 0, param2 = 0;
    while (events->GetEvent(&event, &param1, &param2, 0) == S_OK) {
        if (event == EC_COMPLETE)
            complete = true;
        events->FreeEventParams(event, param1, param2);
    }
    events = static_cast<IMediaEventEx*>(nullptr);
    if (!complete)
        return;
    switch (code) {
    case kEventsPreview: CompleteStream(kGraphPreview); break;
    case kEventsPlayback: CompleteStream(kGraphPlayback); break;
    case kEventsRecord: CompleteStream(kGraphRecord); break;
    default: break;  // the call graphs run until the host ends them
    }
}

// A file stream whose graph reported its end: stopping, released, its
// enable cleared (so a later enable builds it again), off. A graph without
// a renderer that reports its end (an audio-only recording) never ends so.
void CDShowHelper::CompleteStream(GraphSlot slot)
{
    if (!m_countsCompletion[slot])
        return;
    const StateSlot state = slot == kGraphPreview    ? StateSlot::Preview
                            : slot == kGraphPlayback ? StateSlot::Playback
                                                     : StateSlot::Record;
    SetState(state, CORE_STATE_STOPPING);
    TearDown(slot);
    {
        Locked lock(m_paramLock);
        if (slot == kGraphPreview)
            m_preview.enable = 0;
        else if (slot == kGraphPlayback)
            m_mailPlayback.enable = 0;
        else
            m_mailRecord.enable = 0;
    }
    SetState(state, CORE_STATE_OFF);
}

}  // namespace core
