#include "DShowTestSupport.h"

#include <evcode.h>

TestGraph::TestGraph() {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.outVoid());
    CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                     builder.outVoid());
    if (graph) {
        graph->QueryInterface(IID_IMediaControl, control.outVoid());
        graph->QueryInterface(IID_IMediaEvent, events.outVoid());
        if (builder)
            builder->SetFiltergraph(graph.get());
    }
}

HRESULT TestGraph::Add(IBaseFilter* filter, LPCWSTR name) { return graph->AddFilter(filter, name); }

HRESULT TestGraph::Connect(IBaseFilter* from, LPCWSTR out, IBaseFilter* to, LPCWSTR in) {
    Ref<IPin> output(FindPinOf(from, out));
    Ref<IPin> input(FindPinOf(to, in));
    if (!output || !input)
        return VFW_E_NOT_FOUND;
    return graph->ConnectDirect(output.get(), input.get(), nullptr);
}

long TestGraph::WaitForCompletion(long ms) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(ms);
    for (;;) {
        long left = static_cast<long>(deadline - GetTickCount());
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        HRESULT hr = events->GetEvent(&code, &p1, &p2, left < 0 ? 0 : left);
        if (hr == E_ABORT && left > 0) {
            // The event handle may stay signalled with the queue empty.
            Sleep(5);
            continue;
        }
        if (hr != S_OK)
            return 0;
        events->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT)
            return code;
    }
}

IPin* FindPinOf(IBaseFilter* filter, LPCWSTR name) {
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}
