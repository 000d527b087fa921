/*
 * Finds the bitmap header inside a media type and routes codec trace lines to the debugger.
 */
#include "FilterCommon.h"

#include <strmif.h>
#include <uuids.h>

const BITMAPINFOHEADER* VideoInfoHeader(const AM_MEDIA_TYPE& mt) {
    // The size test keeps the cast within the format block. The returned pointer points into that
    // block, so it lasts no longer than the media type's format.
    if (!IsEqualGUID(mt.formattype, FORMAT_VideoInfo) || !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
}

namespace {
void TraceToDebugger(const char* line) {
    OutputDebugStringA(line);
    OutputDebugStringA("\r\n");
}
}  // namespace

void InstallCodecTrace() {
    // Checked once per call: a debugger attached afterwards gets no trace until this runs again.
    if (IsDebuggerPresent())
        lmvideo::SetTraceSink(TraceToDebugger);
}
