// Filters of the device tests, built on the base layer: a sink that records
// what reaches it, and a finite PCM source.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <support/DShowTestSupport.h>

#include <string>
#include <vector>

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

// The device of a category with this friendly name, bound through the
// system device enumerator.
HRESULT BindDevice(const CLSID& category, LPCWSTR name, IBaseFilter** filter);
std::vector<std::wstring> DeviceNames(const CLSID& category);
