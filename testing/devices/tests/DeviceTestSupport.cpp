/*
 * Supplies device tests with a finite run of silent PCM and with lookup of installed devices by
 * friendly name. PcmSource creates one PcmStream, whose worker thread calls FillBuffer until
 * S_FALSE ends the stream. DeviceNames and BindDevice both walk a category through ForEachDevice,
 * whose visitor returns true to stop. COM must already be initialized on the calling thread;
 * otherwise nothing is visited, giving an empty list or E_FAIL.
 */
#include "DeviceTestSupport.h"

#include <string>

namespace {

class PcmStream : public CSourceStream {
public:
    PcmStream(PcmSource* filter, int buffers, HRESULT* phr)
        : CSourceStream("PCM stream", phr, filter, L"Out"), m_buffers(buffers) {}

    HRESULT GetMediaType(CMediaType* pmt) override {
        pmt->InitMediaType();
        pmt->SetType(&MEDIATYPE_Audio);
        pmt->SetSubtype(&MEDIASUBTYPE_PCM);
        pmt->SetFormatType(&FORMAT_WaveFormatEx);
        WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
        pmt->SetFormat(reinterpret_cast<BYTE*>(&wfx), sizeof wfx);
        pmt->SetSampleSize(1);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* request) override {
        request->cBuffers = 4;
        // At 8000 bytes per second this is 100 ms; FillBuffer writes exactly 800 bytes, so both
        // sizes and its time step must change together.
        request->cbBuffer = 800;
        ALLOCATOR_PROPERTIES actual;
        return alloc->SetProperties(request, &actual);
    }
    HRESULT OnThreadCreate() override {
        // Each start of the worker thread replays the full count from time zero.
        m_sent = 0;
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample* sample) override {
        if (m_sent >= m_buffers)
            return S_FALSE;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        FillMemory(data, 800, 0x80);
        sample->SetActualDataLength(800);
        // UNITS is one second in 100 ns steps: with m_sent at 2 the sample spans 2,000,000 to
        // 3,000,000, or 200 to 300 ms.
        REFERENCE_TIME start = m_sent * (UNITS / 10), stop = start + UNITS / 10;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        ++m_sent;
        return S_OK;
    }

private:
    int m_buffers;
    int m_sent = 0;
};

}  // namespace

PcmSource::PcmSource(int buffers) : CSource("PCM source", nullptr, GUID_NULL) {
    HRESULT hr = S_OK;
    // The base constructor adds the pin to the filter, which deletes it later, so no pointer is
    // kept.
    new PcmStream(this, buffers, &hr);
}

namespace {

template <class F>
void ForEachDevice(const CLSID& category, F&& visit) {
    Ref<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                devices.outVoid())))
        return;
    Ref<IEnumMoniker> monikers;
    // An empty category yields S_FALSE and no enumerator, which a FAILED check would let through.
    if (devices->CreateClassEnumerator(category, monikers.out(), 0) != S_OK)
        return;
    for (;;) {
        Ref<IMoniker> moniker;
        if (monikers->Next(1, moniker.out(), nullptr) != S_OK)
            return;
        Ref<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())))
            continue;
        VARIANT name;
        VariantInit(&name);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR) {
            bool stop = visit(std::wstring(name.bstrVal), moniker.get());
            VariantClear(&name);
            if (stop)
                return;
        }
    }
}

}  // namespace

std::vector<std::wstring> DeviceNames(const CLSID& category) {
    std::vector<std::wstring> names;
    ForEachDevice(category, [&](const std::wstring& name, IMoniker*) {
        names.push_back(name);
        return false;
    });
    return names;
}

HRESULT BindDevice(const CLSID& category, LPCWSTR name, IBaseFilter** filter) {
    // Remains E_FAIL when no name matches; the first match ends the walk even if binding it fails.
    HRESULT hr = E_FAIL;
    *filter = nullptr;
    ForEachDevice(category, [&](const std::wstring& found, IMoniker* moniker) {
        if (found != name)
            return false;
        hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
        return true;
    });
    return hr;
}
