/*
 * Builds a DirectShow graph step by step and turns a failed step into a StepFailure exception, so
 * building code reads as a straight sequence without result checks. CreateGraph comes first, since
 * the later steps use the builder and graph it fills; filters are then added and connected, and
 * Run comes last. A caller that catches StepFailure can use Abandon to stop and release what was
 * built. The free functions search or stop the filters of a graph and accept null.
 */
#include "GraphBuild.h"

namespace core {

void GraphBuild::CreateGraph()
{
    HRESULT hr = m_engine.CreateGraph(builder, graph);
    // Thrown without SetError, so this step itself stores no code text.
    if (FAILED(hr))
        throw StepFailure{hr};
}

void GraphBuild::Fail(HRESULT hr, const char* code)
{
    m_engine.SetError(code, hr);
    throw StepFailure{hr};
}

IBaseFilterPtr GraphBuild::Create(REFCLSID clsid, LPCWSTR name, const char* createCode, const char* addCode)
{
    IBaseFilterPtr filter;
    HRESULT hr = filter.CreateInstance(clsid, nullptr, CLSCTX_ALL);
    // A success without a pointer would pass Check, so it is turned into a failure first.
    if (SUCCEEDED(hr) && !filter)
        hr = E_NOINTERFACE;
    Check(hr, createCode);
    Add(filter, name, addCode);
    return filter;
}

void GraphBuild::Add(IBaseFilter* filter, LPCWSTR name, const char* code)
{
    // A null filter is reported under the step's own code and does not reach the graph.
    if (!filter)
        Fail(E_POINTER, code);
    Check(graph->AddFilter(filter, name), code);
}

IPinPtr GraphBuild::FindPin(IBaseFilter* filter, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                            int index, const char* code, bool unconnected)
{
    IPinPtr pin;
    HRESULT hr = builder->FindPin(filter, direction, category, type, unconnected, index, &pin);
    if (SUCCEEDED(hr) && !pin)
        hr = E_FAIL;
    Check(hr, code);
    return pin;
}

void GraphBuild::Connect(IPin* out, IPin* in, const char* code)
{
    Check(graph->Connect(out, in), code);
}

void GraphBuild::Render(const GUID* category, const GUID* type, IBaseFilter* source, IBaseFilter* intermediate,
                        IBaseFilter* sink, const char* code)
{
    if (category && IsEqualGUID(*category, PIN_CATEGORY_CAPTURE)) {
        RenderCapture(type, source, intermediate, sink, code);
        return;
    }
    Check(builder->RenderStream(category, type, source, intermediate, sink), code);
}

void GraphBuild::RenderCapture(const GUID* type, IBaseFilter* source, IBaseFilter* intermediate, IBaseFilter* sink,
                               const char* code)
{
    // Straight from the capture pin: the builder puts a smart tee of its own
    // behind a device without a preview pin, which copies every buffer once
    // more and takes a semaphore for each.
    IPinPtr out = FindPin(source, PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, type, 0, code, true);
    // With an intermediate the chain is source to intermediate to sink, and out moves on to the
    // intermediate's free output; without one, out is still the source's capture pin.
    if (intermediate) {
        Connect(out, FindPin(intermediate, PINDIR_INPUT, nullptr, nullptr, 0, code, true), code);
        out = FindPin(intermediate, PINDIR_OUTPUT, nullptr, nullptr, 0, code, true);
    }
    // Without a sink the graph manager renders the pin, adding filters as it needs them.
    if (sink)
        Connect(out, FindPin(sink, PINDIR_INPUT, nullptr, nullptr, 0, code, true), code);
    else
        Check(graph->Render(out), code);
}

void GraphBuild::Run(const char* noInterfaceCode, const char* runCode)
{
    IMediaControlPtr control = QueryOptional<IMediaControlPtr>(graph);
    Require(control, noInterfaceCode);
    countsCompletion = HasCountedRenderer(graph);
    Check(control->Run(), runCode);
}

// Works on a half-made graph too, as both pointers may be null. Filters are stopped before the
// graph is released, and an exception from StopGraph is swallowed so that the rest still runs.
// builder is a reference, so clearing it also clears the stream's own pointer.
void GraphBuild::Abandon()
{
    if (builder) {
        try {
            CDShowHelper::StopGraph(builder);
        } catch (...) {
        }
    }
    if (graph)
        StopEachFilter(graph);
    live = LiveGraph();
    graph = static_cast<IGraphBuilder*>(nullptr);
    builder = static_cast<ICaptureGraphBuilder2*>(nullptr);
}

void StopEachFilter(IFilterGraph* graph)
{
    IEnumFiltersPtr filters;
    if (!graph || FAILED(graph->EnumFilters(&filters)) || !filters)
        return;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK)
        filter->Stop();
}

IBaseFilterPtr FindAudioRenderer(IFilterGraph* graph)
{
    IEnumFiltersPtr filters;
    if (!graph || FAILED(graph->EnumFilters(&filters)) || !filters)
        return nullptr;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        if (QueryOptional<IBasicAudioPtr>(filter))
            return filter;
    }
    return nullptr;
}

namespace {

bool HasOutputPin(IBaseFilter* filter)
{
    IEnumPinsPtr pins;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return false;
    IPinPtr pin;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT)
            return true;
    }
    return false;
}

}  // namespace

bool HasCountedRenderer(IFilterGraph* graph)
{
    IEnumFiltersPtr filters;
    if (!graph || FAILED(graph->EnumFilters(&filters)) || !filters)
        return false;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        // As the graph manager counts them: a renderer by its flags, or a
        // seekable filter without outputs.
        if (IAMFilterMiscFlagsPtr flags = QueryOptional<IAMFilterMiscFlagsPtr>(filter)) {
            // A filter that answers this interface is judged by its flags alone; the seeking test
            // is for filters that do not.
            if (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER)
                return true;
        } else if (QueryOptional<IMediaSeekingPtr>(filter) && !HasOutputPin(filter)) {
            return true;
        }
    }
    return false;
}

}  // namespace core
