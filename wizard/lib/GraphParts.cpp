/*
 * Creates a DirectShow graph, puts filters into it, runs it and takes it down again. Create has to
 * come first: without a graph, Add and Run return E_UNEXPECTED and Find returns null.
 * PlaceVideoWindow stands apart and works on any object that offers IVideoWindow.
 */
#include "GraphParts.h"

HRESULT CTestGraph::Create() {
    Release();
    HRESULT hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                                  m_builder.OutVoid());
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder, m_graph.OutVoid());
    // If a step fails, the objects made so far stay until the next Create or Release, so Exists
    // can be true after a failure.
    if (SUCCEEDED(hr))
        hr = m_builder->SetFiltergraph(m_graph.Get());
    return hr;
}

void CTestGraph::Release() {
    if (m_graph) {
        ComRef<IMediaControl> control;
        if (SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, control.OutVoid())))
            control->Stop();
        // Filters a failed run left paused are stopped one by one.
        ComRef<IEnumFilters> filters;
        // Next adds a reference to each filter, which is dropped here once the filter is stopped.
        if (SUCCEEDED(m_graph->EnumFilters(filters.Out()))) {
            IBaseFilter* filter = nullptr;
            while (filters->Next(1, &filter, nullptr) == S_OK) {
                filter->Stop();
                filter->Release();
            }
        }
    }
    m_builder.Reset();
    m_graph.Reset();
}

IBaseFilter* CTestGraph::Find(LPCWSTR name) const {
    IBaseFilter* filter = nullptr;
    if (m_graph && SUCCEEDED(m_graph->FindFilterByName(name, &filter)))
        return filter;
    return nullptr;
}

HRESULT CTestGraph::Add(IBaseFilter* filter, LPCWSTR name) {
    if (!m_graph)
        return E_UNEXPECTED;
    if (!filter)
        return E_POINTER;
    return m_graph->AddFilter(filter, name);
}

HRESULT CTestGraph::CreateAndAdd(REFCLSID clsid, LPCWSTR name, IBaseFilter** filter) {
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(filter));
    if (FAILED(hr))
        return hr;
    // If adding fails, the caller still holds the created filter and must release it.
    return Add(*filter, name);
}

HRESULT CTestGraph::Run() {
    if (!m_graph)
        return E_UNEXPECTED;
    ComRef<IMediaControl> control;
    HRESULT hr = m_graph->QueryInterface(IID_IMediaControl, control.OutVoid());
    return SUCCEEDED(hr) ? control->Run() : hr;
}

HRESULT PlaceVideoWindow(IUnknown* owner, CWnd& frame) {
    if (!owner)
        return E_POINTER;
    ComRef<IVideoWindow> window;
    HRESULT hr = owner->QueryInterface(IID_IVideoWindow, window.OutVoid());
    if (FAILED(hr))
        return hr;
    CRect client;
    frame.GetClientRect(&client);
    // The owner comes first, because the position below is relative to its client area.
    if (FAILED(hr = window->put_Owner(reinterpret_cast<OAHWND>(frame.GetSafeHwnd()))))
        return hr;
    if (FAILED(hr = window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)))
        return hr;
    // A 162x122 client area gives a 160x120 video at (1, 1).
    if (FAILED(hr = window->SetWindowPosition(1, 1, client.Width() - 2, client.Height() - 2)))
        return hr;
    return window->put_Visible(-1);  // OATRUE
}
