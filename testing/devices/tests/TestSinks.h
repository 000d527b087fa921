// Filters of the device tests, built on the base layer: a sink that records
// what reaches it, and a finite PCM source.
#pragma once

#include <lmdshow/BaseClasses.h>

#include <string>
#include <vector>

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

struct SinkSample {
    REFERENCE_TIME start = -1;
    bool timed = false;
    LONG length = 0;
    DWORD checksum = 0;
    BYTE low = 255, high = 0;  // smallest and largest byte
};

// Renderer with one input pin "In" for any type of one major type.
class RecordingSink : public CBaseFilter, public IAMFilterMiscFlags {
public:
    explicit RecordingSink(const GUID& majorType);
    ~RecordingSink() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    std::vector<SinkSample> Samples();
    CMediaType ConnectedType();
    IMemAllocator* Allocator();

private:
    class InputPin;
    CCritSec m_lock;
    CCritSec m_samplesLock;
    InputPin* m_pin;
    GUID m_major;
    std::vector<SinkSample> m_samples;
};

// Source of `buffers` buffers of 8-bit mono 8000 Hz PCM, 100 ms each.
class PcmSource : public CSource {
public:
    explicit PcmSource(int buffers);
};

// A filter graph manager with its capture graph builder.
struct Graph {
    Ref<IGraphBuilder> graph;
    Ref<ICaptureGraphBuilder2> builder;
    Ref<IMediaControl> control;
    Ref<IMediaEvent> events;

    Graph();
    // Takes events until one that ends the stream; its code, 0 on time-out.
    long WaitForCompletion(long ms);
};

// Creates a filter of the layer made with new, with one reference.
template <class T>
T* Hold(T* filter, Ref<IBaseFilter>& holder) {
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, holder.outVoid());
    return filter;
}

// The device of a category with this friendly name, bound through the
// system device enumerator.
HRESULT BindDevice(const CLSID& category, LPCWSTR name, IBaseFilter** filter);
std::vector<std::wstring> DeviceNames(const CLSID& category);
IPin* PinOf(IBaseFilter* filter, LPCWSTR name);
