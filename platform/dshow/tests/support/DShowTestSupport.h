// Helpers of the graph tests of the base layer and of the filters built on
// it: scoped COM references and a graph of the system's filter graph manager.
#pragma once

#include <lmdshow/BaseClasses.h>

// Holds a COM reference for a test's scope.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T** out() { reset(); return &m_p; }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// Takes the first reference on a filter of the layer made with new.
template <class T>
T* Hold(T* filter, Ref<IBaseFilter>& holder) {
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, holder.outVoid());
    return filter;
}

// A filter graph manager with its capture graph builder, control and events.
struct TestGraph {
    Ref<IGraphBuilder> graph;
    Ref<ICaptureGraphBuilder2> builder;
    Ref<IMediaControl> control;
    Ref<IMediaEvent> events;

    TestGraph();
    HRESULT Add(IBaseFilter* filter, LPCWSTR name);
    // Connects output pin `out` of one filter directly to input pin `in` of another.
    HRESULT Connect(IBaseFilter* from, LPCWSTR out, IBaseFilter* to, LPCWSTR in);
    // Takes events until one that ends the stream (EC_COMPLETE or an abort);
    // its code, or 0 on time-out.
    long WaitForCompletion(long ms);
};

// The pin of that name, with a reference, or null.
IPin* FindPinOf(IBaseFilter* filter, LPCWSTR name);
