// The project's DirectShow filter base layer: include this one header.
//
//     #include <lmdshow/BaseClasses.h>
//
// Classes carry the usual base-class names (CUnknown, CBaseFilter, CBasePin,
// CBaseInputPin, CRenderedInputPin, CBaseOutputPin, CMemAllocator,
// CMediaSample, CTransformFilter, CVideoTransformFilter, CSource,
// CSourceStream, CBasePropertyPage, CMediaType, CCritSec, CAutoLock,
// CAMEvent, CAMThread, CRefTime, FOURCCMap) over the interface declarations
// of the Windows SDK headers. A filter module links the CMake target
// platform_dshow through lm_dshow_module(<target>), defines g_Templates and
// g_cTemplates (see ComBase.h) and writes DllRegisterServer and
// DllUnregisterServer.
//
// COM methods of the layer return HRESULTs and let no C++ exception escape:
// an exception from a hook that a derived class writes (Transform,
// FillBuffer, CheckMediaType, ...) becomes E_OUTOFMEMORY (std::bad_alloc) or
// E_FAIL at the layer's COM method that called it. COM methods that a
// derived class overrides itself must catch on their own.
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
#include "MediaType.h"
#include "PropertyPage.h"
#include "RefTime.h"
#include "Source.h"
#include "Sync.h"
#include "Transform.h"
