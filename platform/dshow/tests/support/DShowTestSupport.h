// Helpers of the graph tests of the base layer and of the filters built on
// it: scoped COM references and a graph of the system's filter graph manager.
#pragma once

#include <lmdshow/BaseClasses.h>

#include <functional>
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

// A property frame's side of a page, kept on the test's stack: notes the
// status changes the page reports (the last one, every flag seen, and how
// often the page said it was dirty).
class PageSite : public IPropertyPageSite {
public:
    DWORD lastStatus = 0;
    DWORD status = 0;
    int dirty = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPageSite)) {
            *ppv = static_cast<IPropertyPageSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD flags) override {
        lastStatus = flags;
        status |= flags;
        if (flags & PROPPAGESTATUS_DIRTY)
            ++dirty;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* locale) override {
        *locale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** container) override {
        *container = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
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

// Polls `done` until it holds or `timeoutMs` has passed; its last answer.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000);

// What a RecordingSink saw of one sample.
struct ReceivedSample {
    HRESULT timeResult = S_OK;       // of GetTime
    REFERENCE_TIME start = -1, stop = -1;
    HRESULT mediaTimeResult = S_OK;  // of GetMediaTime
    bool sync = false, discontinuity = false, preroll = false;
    LONG length = 0;
    BYTE first = 0, second = 0;      // the first two bytes
    BYTE low = 255, high = 0;        // the smallest and largest byte
    DWORD checksum = 0;
};

// Renderer with one input pin "In" for the types its predicate accepts; it
// records every sample and answers IAMFilterMiscFlags as a renderer.
class RecordingSink : public CBaseFilter, public IAMFilterMiscFlags {
public:
    using Accepts = std::function<bool(const CMediaType&)>;
    static Accepts Subtype(DWORD fourcc);   // video of this FOURCC subtype
    static Accepts Major(const GUID& type);  // anything of this major type

    explicit RecordingSink(Accepts accepts, LPUNKNOWN pUnk = nullptr);
    ~RecordingSink() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    std::vector<ReceivedSample> Samples();
    int EndOfStreamCount();
    CMediaType ConnectedType();
    IMemAllocator* Allocator();

private:
    class InputPin;
    CCritSec m_lock;
    CCritSec m_samplesLock;
    InputPin* m_pin;
    Accepts m_accepts;
    std::vector<ReceivedSample> m_samples;
    int m_endOfStreams = 0;
};
