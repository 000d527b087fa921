/*
 * Runs filters in the system's filter graph and records what reaches the end of the chain. A test
 * adds filters to a TestGraph, connects pins by name, runs it and waits for completion, then reads
 * the RecordingSink. The sink's pin fills the record on the streaming thread while the test may be
 * reading, so m_samplesLock guards samples and the end-of-stream count, apart from the filter's
 * own m_lock.
 */
#include "DShowTestSupport.h"

#include <evcode.h>

#include <algorithm>

#include "lmtest/MessagePump.h"

TestGraph::TestGraph() {
    // COM must already be initialised on this thread. Failures are not reported here but leave the
    // references null, so a test can check them.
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
    // A direct connection inserts no converter between the pins, and the null type leaves the
    // choice to them. The Ref objects release both pins on return.
    return graph->ConnectDirect(output.get(), input.get(), nullptr);
}

long TestGraph::WaitForCompletion(long ms) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(ms);
    for (;;) {
        // The unsigned difference read as signed survives the tick counter's wrap: from 0xFFFFFF00
        // with 1000 ms the deadline is 0x2E8, and 1000 are still left.
        long left = static_cast<long>(deadline - GetTickCount());
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        // A negative rest becomes 0, since -1 would mean an endless wait; an event already queued
        // is still taken.
        HRESULT hr = events->GetEvent(&code, &p1, &p2, left < 0 ? 0 : left);
        if (hr == E_ABORT && left > 0) {
            // The event handle may stay signalled with the queue empty.
            Sleep(5);
            continue;
        }
        if (hr != S_OK)
            return 0;
        // Parameters are freed for every event taken, including those that do not end the wait.
        // The code is a plain number and stays usable.
        events->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT)
            return code;
    }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) { return lmtest::WaitUntil(done, timeoutMs); }

IPin* FindPinOf(IBaseFilter* filter, LPCWSTR name) {
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}

class RecordingSink::InputPin : public CRenderedInputPin {
public:
    InputPin(RecordingSink* sink, HRESULT* phr)
        : CRenderedInputPin("Recording input", sink, &sink->m_lock, phr, L"In"), m_sink(sink) {}

    HRESULT CheckMediaType(const CMediaType* pmt) override { return m_sink->m_accepts(*pmt) ? S_OK : S_FALSE; }

    STDMETHODIMP Receive(IMediaSample* sample) override {
        // The base class goes first; a sample it does not answer with S_OK, as during a flush, is
        // not recorded.
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        ReceivedSample r;
        r.timeResult = sample->GetTime(&r.start, &r.stop);
        // Only the result is kept, as it tells whether the sample carried media times.
        LONGLONG mediaStart, mediaStop;
        r.mediaTimeResult = sample->GetMediaTime(&mediaStart, &mediaStop);
        r.sync = sample->IsSyncPoint() == S_OK;
        r.discontinuity = sample->IsDiscontinuity() == S_OK;
        r.preroll = sample->IsPreroll() == S_OK;
        r.length = sample->GetActualDataLength();
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        for (LONG i = 0; i < r.length; ++i) {
            // The sum depends on byte order and wraps at 32 bits: bytes 1, 2 give 33, but 2, 1
            // give 63.
            r.checksum = r.checksum * 31 + data[i];
            r.low = std::min(r.low, data[i]);
            r.high = std::max(r.high, data[i]);
        }
        if (r.length >= 2) {
            r.first = data[0];
            r.second = data[1];
        }
        // The lock covers just the append, so the loop over the data never holds up a reader.
        CAutoLock lock(&m_sink->m_samplesLock);
        m_sink->m_samples.push_back(r);
        return S_OK;
    }

    STDMETHODIMP EndOfStream() override {
        {
            // Counting comes before the base call, which can signal completion, so a test woken by
            // that event already sees the new count. The inner scope frees the lock before that
            // call.
            CAutoLock lock(&m_sink->m_samplesLock);
            ++m_sink->m_endOfStreams;
        }
        return CRenderedInputPin::EndOfStream();
    }

private:
    RecordingSink* m_sink;
};

RecordingSink::Accepts RecordingSink::Subtype(DWORD fourcc) {
    return [fourcc](const CMediaType& mt) {
        return IsEqualGUID(*mt.Type(), MEDIATYPE_Video) && IsEqualGUID(*mt.Subtype(), FOURCCMap(fourcc));
    };
}

RecordingSink::Accepts RecordingSink::Major(const GUID& type) {
    return [type](const CMediaType& mt) { return IsEqualGUID(*mt.Type(), type); };
}

RecordingSink::RecordingSink(Accepts accepts, LPUNKNOWN pUnk)
    : CBaseFilter("Recording sink", pUnk, &m_lock, GUID_NULL), m_accepts(std::move(accepts)) {
    HRESULT hr = S_OK;
    // The pin is made in the body, when the lock and the predicate it uses have been constructed.
    m_pin = new InputPin(this, &hr);
}

// The pin goes while the members it points into still exist.
RecordingSink::~RecordingSink() { delete m_pin; }

HRESULT STDMETHODCALLTYPE RecordingSink::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags))
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* RecordingSink::GetPin(int n) { return n == 0 ? m_pin : nullptr; }

std::vector<ReceivedSample> RecordingSink::Samples() {
    // The caller gets a copy, so it can walk the list while more samples arrive.
    CAutoLock lock(&m_samplesLock);
    return m_samples;
}

int RecordingSink::EndOfStreamCount() {
    CAutoLock lock(&m_samplesLock);
    return m_endOfStreams;
}

CMediaType RecordingSink::ConnectedType() {
    // The connection belongs to the filter's state, so this takes m_lock and not the samples'
    // lock.
    CAutoLock lock(&m_lock);
    return m_pin->CurrentMediaType();
}

IMemAllocator* RecordingSink::Allocator() { return m_pin->PeekAllocator(); }
