// Small pieces shared by the compressor and decoder filters.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>

#include <new>

#include "codec/CodecTypes.h"

// The bitmap header of a video-info type, or null when the type has none.
const BITMAPINFOHEADER* VideoInfoHeader(const AM_MEDIA_TYPE& mt);

// The codec core's trace lines go to the debugger's output, and only while
// a debugger is attached: no file is written.
void InstallCodecTrace();

// Runs a COM method body of a filter; exceptions end at the boundary.
template <class F>
HRESULT ExceptionBoundary(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
