// The project's DirectShow filter base layer: include this one header.
//
//     #include <lmdshow/BaseClasses.h>
//
// Classes carry the usual base-class names (CUnknown, CBaseFilter, CBasePin,
// CBaseInputPin, CRenderedInputPin, CBaseOutputPin, CMemAllocator,
// CMediaSample, CTransformFilter, CVideoTransformFilter, CSource,
// CSourceStream, CBasePropertyPage, CMediaType, CCritSec, CAutoLock,
// CAMEvent, CAMThread, CRefTime, FOURCCMap) over the interface declarations
// of the mingw-w64 headers (dshow.h, strmif.h, amvideo.h, ...), at global scope.
//
// A filter module:
// - is a SHARED library declared with lm_dshow_module(<target>) (CMake),
//   which links the layer and exports the four server entry points;
// - defines g_Templates and g_cTemplates (ComBase.h): per class its name,
//   class identifier, `static CUnknown* CreateInstance(LPUNKNOWN, HRESULT*)`
//   and, for a filter of the default category, its AMOVIESETUP_FILTER;
// - writes DllRegisterServer and DllUnregisterServer: usually
//   AMovieDllRegisterServer2(TRUE/FALSE), plus RegisterFiltersInCategories
//   for filters registered in other categories under their names, or
//   RegisterFilterInCategory under another instance name;
// - finds its dialogs and strings with LmModuleInstance().
//
// Objects come from new with a reference count of 0; the class factory takes
// the first reference. Pins share their filter's reference count and lock.
// COM methods of the layer return HRESULTs and let no C++ exception escape:
// an exception from a hook that a derived class writes (Transform,
// FillBuffer, CheckMediaType, ...) becomes E_OUTOFMEMORY (std::bad_alloc) or
// E_FAIL at the layer's COM method that called it. COM methods that a
// derived class overrides itself must catch on their own, for example with
// Guarded (Guarded.h).
#pragma once

#include <windows.h>
#include <dshow.h>
#include <amvideo.h>
#include <mmreg.h>
#include <olectl.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include "Allocator.h"
#include "ComBase.h"
#include "Filter.h"
#include "Guarded.h"
#include "MediaType.h"
#include "PropertyPage.h"
#include "RefTime.h"
#include "Source.h"
#include "Sync.h"
#include "Transform.h"
