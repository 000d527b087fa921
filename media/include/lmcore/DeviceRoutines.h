#pragma once
// Device routines that LmCore and the tuning wizard each link as their own
// copy (a static library with nothing of the engine): listing the devices
// of a category and binding one by friendly name.

#include <afxcoll.h>

#include "lmcore/ComInterfaces.h"

// Initialises COM on the calling thread, then appends the friendly name of
// every device of the category in enumeration order (devices whose name
// cannot be read are skipped). 0 when the category has a device, E_FAIL when
// the enumerator cannot be made or the category is empty; what was appended
// stays.
HRESULT EnumDeviceNames(REFCLSID category, CStringArray& names);

// Binds the first device of the category whose friendly name (in the ANSI
// code page) equals the name exactly, releasing what `filter` held: 0, or
// E_FAIL when the bind fails. No match, no enumerator or an empty category:
// E_FAIL with `filter` unchanged.
HRESULT BindDeviceByName(REFCLSID category, const char* name, IBaseFilterPtr& filter);

// Applies the encoder preset of a bandwidth class (0..4) and preference
// (0 image quality, 1 balance, 2 frame rate) to a video compressor through
// its settings interface: the eleven settings are read, the preset's values
// replace theirs, RateControl becomes 1, and they are written back. With
// setCodecMode (the tuning wizard's use) the compressor's codec mode is set
// first as well. 0, or E_FAIL when the interface is missing or a call fails.
HRESULT ApplyEncoderPreset(IBaseFilter* compressor, int bandwidthClass, int preference, bool setCodecMode);
