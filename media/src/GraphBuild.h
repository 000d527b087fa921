#pragma once
// One graph under construction: each step either succeeds or stores its
// code text as the engine's last error and ends the build with its HRESULT
// (E_FAIL where the step has none).

#include "DShowHelper.h"
#include "FilterInterfaces.h"

namespace core {

// Ends a build; the code text is already stored.
struct StepFailure {
    HRESULT hr;
};

class GraphBuild {
public:
    GraphBuild(CDShowHelper& engine, ICaptureGraphBuilder2Ptr& builder) : builder(builder), m_engine(engine) {}

    // The graph of the stream's builder, made by CreateGraph.
    void CreateGraph();

    void Check(HRESULT hr, const char* code)
    {
        if (FAILED(hr))
            Fail(hr, code);
    }
    template <class Pointer>
    void Require(const Pointer& p, const char* code)
    {
        if (!p)
            Fail(E_FAIL, code);
    }
    [[noreturn]] void Fail(HRESULT hr, const char* code);
    // Ends the build on a failure of a step that stored its own code.
    void Propagate(HRESULT hr)
    {
        if (FAILED(hr))
            throw StepFailure{hr};
    }

    // Creates a filter by class identifier and adds it under that name.
    IBaseFilterPtr Create(REFCLSID clsid, LPCWSTR name, const char* createCode, const char* addCode);
    void Add(IBaseFilter* filter, LPCWSTR name, const char* code);
    IPinPtr FindPin(IBaseFilter* filter, PIN_DIRECTION direction, const GUID* category, const GUID* type, int index,
                    const char* code, bool unconnected = false);
    void Connect(IPin* out, IPin* in, const char* code);
    // ICaptureGraphBuilder2::RenderStream; a capture stream is connected pin
    // to pin instead.
    void Render(const GUID* category, const GUID* type, IBaseFilter* source, IBaseFilter* intermediate,
                IBaseFilter* sink, const char* code);
    // IMediaControl::Run.
    void Run(const char* noInterfaceCode, const char* runCode);

    // Stops what a failed build left running (a failed Run leaves paused
    // filters behind) and releases the graph.
    void Abandon();

    ICaptureGraphBuilder2Ptr& builder;
    IGraphBuilderPtr graph;
    LiveGraph live;
    bool countsCompletion = false;

private:
    void RenderCapture(const GUID* type, IBaseFilter* source, IBaseFilter* intermediate, IBaseFilter* sink,
                       const char* code);

    CDShowHelper& m_engine;
};

// Stops every filter of a graph one by one.
void StopEachFilter(IFilterGraph* graph);
// The first filter of the graph that answers IBasicAudio: its audio
// renderer.
IBaseFilterPtr FindAudioRenderer(IFilterGraph* graph);
// A graph has a renderer that reports the end of its stream.
bool HasCountedRenderer(IFilterGraph* graph);

}  // namespace core
