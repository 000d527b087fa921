// Small pieces shared by the compressor and decoder filters.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>

#include "codec/CodecTypes.h"

// The bitmap header of a video-info type, or null when the type has none.
const BITMAPINFOHEADER* VideoInfoHeader(const AM_MEDIA_TYPE& mt);

// The codec core's trace lines go to the debugger's output, and only while
// a debugger is attached: no file is written.
void InstallCodecTrace();
