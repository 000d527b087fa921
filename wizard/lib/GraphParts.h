// The filter graph and capture graph builder that a test page builds on the
// UI thread, and the small COM helpers its steps share.
#pragma once

#include <afxwin.h>

#include <lmcore/ComInterfaces.h>

// Holds one COM reference.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    void Reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T** Out() {
        Reset();
        return &m_p;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// A page's graph: the filter graph manager joined to a capture graph builder.
class CTestGraph {
public:
    ~CTestGraph() { Release(); }

    // Stops and releases any previous graph, then creates both objects and
    // joins them.
    HRESULT Create();
    // Stops the graph when it has one and releases graph and builder.
    void Release();

    bool Exists() const { return m_graph.Get() != nullptr; }
    IGraphBuilder* Graph() const { return m_graph.Get(); }
    ICaptureGraphBuilder2* Builder() const { return m_builder.Get(); }

    // The filter of that name, with a reference, or null.
    IBaseFilter* Find(LPCWSTR name) const;
    // Adds a filter; a null filter is E_POINTER.
    HRESULT Add(IBaseFilter* filter, LPCWSTR name);
    // Creates a filter by class identifier and adds it.
    HRESULT CreateAndAdd(REFCLSID clsid, LPCWSTR name, IBaseFilter** filter);
    HRESULT Run();

private:
    ComRef<IGraphBuilder> m_graph;
    ComRef<ICaptureGraphBuilder2> m_builder;
};

// Places the video window of a renderer (or of the whole graph) into a
// frame: child styles, one pixel inside its client area, visible.
HRESULT PlaceVideoWindow(IUnknown* owner, CWnd& frame);
