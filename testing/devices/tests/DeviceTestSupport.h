// Helpers of the device tests: a finite PCM source built on the base layer,
// and the devices of a category by friendly name.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <support/DShowTestSupport.h>

#include <string>
#include <vector>

// Source of `buffers` buffers of 8-bit mono 8000 Hz PCM, 100 ms each.
class PcmSource : public CSource {
public:
    explicit PcmSource(int buffers);
};

// The device of a category with this friendly name, bound through the
// system device enumerator.
HRESULT BindDevice(const CLSID& category, LPCWSTR name, IBaseFilter** filter);
std::vector<std::wstring> DeviceNames(const CLSID& category);
