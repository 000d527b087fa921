#pragma once
// Shared vocabulary of the wavelet video codec core: the two bitstream
// configurations, picture kinds, result codes and the module's trace hook.

#include <cstddef>
#include <cstdint>

namespace lmvideo {

// The codec core exists in two configurations that differ in lifting
// rounding, vector coding, colour forms and a few frame-coder rules.
enum class CodecConfig { Current, Older };

// Picture kinds: the frame coder's input (always RGB24) and the decoder's output.
inline constexpr int kPictureRgb24 = 3;
inline constexpr int kPictureRgb565 = 7;

// Results of the frame coder: 0 coded, 1 skipped, small negative numbers for
// the core's own failures, and the two HRESULT values the filters pass on.
inline constexpr int32_t kCodecOk = 0;
inline constexpr int32_t kCodecSkipped = 1;
inline constexpr int32_t kCodecReferenceFailed = -1;   // reference not decodable / prediction failed
inline constexpr int32_t kCodecSearchFailed = -2;      // motion search / residual decoding failed
inline constexpr int32_t kCodecVectorFailed = -3;      // vector coding failed or does not fit
inline constexpr int32_t kCodecPredictionFailed = -5;  // prediction or conversion failed
inline constexpr int32_t kCodecNoWorkPicture = -11;    // work or re-pack picture not available
inline constexpr int32_t kCodecBadPictureSize = -12;   // size outside what the mode can code
inline constexpr int32_t kCodecBadArgument = -13;      // missing buffer, short input or output
inline constexpr int32_t kCodecNotConfigured = -14;    // frame coder used before Configure
inline constexpr int32_t kCodecFail = static_cast<int32_t>(0x80004005u);         // E_FAIL
inline constexpr int32_t kCodecOutOfMemory = static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY

// Every coded frame, header byte included, fits the reference store.
inline constexpr size_t kReferenceStoreBytes = 16256;

// Picture dimensions the core accepts (the compressors announce 2048 x 2048).
inline constexpr int kMaxPictureDimension = 2048;

// Trace lines of the codec go to a hook that the hosting module installs; no
// file is ever written by the core. Without a hook nothing is formatted.
using TraceSink = void (*)(const char* line);
void SetTraceSink(TraceSink sink);
bool TraceEnabled();
void CodecDebugLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// "Timing: <label> - <n> ms." for the milliseconds between the two ticks.
void LogTiming(uint32_t startTick, uint32_t nowTick, const char* label);
// A steady millisecond tick for timing lines.
uint32_t TraceMilliseconds();

}  // namespace lmvideo
