#pragma once
// Colour conversion between RGB24 frames (bytes c0, c1, c2 per pixel: blue,
// green, red in the platform's frames) and three planes of Y, Cb, Cr samples,
// the luma bytes of the scene test and motion search, and the writer that
// places decoded rows into an output sample.

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace lmvideo {

// Forward conversions (encoder) of `pixels` packed pixels into the planes
// out[0] (Y), out[1] (Cb), out[2] (Cr). Plain: 15-bit fixed point, flooring.
void ConvertRgbToYCbCrPlain(int16_t* const out[3], const uint8_t* in, size_t pixels);
// The packed form's coefficient set; differs from the plain form by at most one.
void ConvertRgbToYCbCrPacked(int16_t* const out[3], const uint8_t* in, size_t pixels);
// Offset form of bitstream version 4: Y + 64, chroma at twice the scale plus 32.
void ConvertRgbToYCbCrOffset(int16_t* const out[3], const uint8_t* in, size_t pixels);

void ExtractLuma(uint8_t* out, const uint8_t* in, size_t pixels);
void ExtractLumaOffset(uint8_t* out, const uint8_t* in, size_t pixels);

// The forward conversions behind a table chosen once by the processor's
// flags: the plain loops, or SSE2 for the current configuration (the older
// one keeps one plain path). Every kernel gives the plain loops' results.
using ForwardFunction = void (*)(int16_t* const out[3], const uint8_t* in, size_t pixels);
using LumaFunction = void (*)(uint8_t* out, const uint8_t* in, size_t pixels);
using ForwardLumaFunction = void (*)(int16_t* const out[3], uint8_t* luma, const uint8_t* in, size_t pixels);
struct ForwardKernel {
    const char* name;
    ForwardFunction packed;   // ConvertRgbToYCbCrPacked
    ForwardFunction offset;   // ConvertRgbToYCbCrOffset
    LumaFunction luma;        // ExtractLuma
    LumaFunction lumaOffset;  // ExtractLumaOffset
    // Both at once, in one pass over the frame: packed and ExtractLuma,
    // offset and ExtractLumaOffset, packed and ExtractLumaOffset.
    ForwardLumaFunction packedWithLuma;
    ForwardLumaFunction offsetWithLuma;
    ForwardLumaFunction packedWithLumaOffset;
};
const ForwardKernel& ForwardKernelFor(CodecConfig config);
int ForwardKernelCount();
const ForwardKernel& ForwardKernelAt(int index);

// The conversion of frames into coded pictures: the plain form in the older
// configuration; in the current one the packed form when the processor has
// MMX, else the plain form.
void ConvertRgbToYCbCr(CodecConfig config, int16_t* const out[3], const uint8_t* in, size_t pixels);
// That conversion, or the offset form, and the luma bytes that go with it
// (ExtractLuma, or ExtractLumaOffset), in one pass.
void ConvertRgbToYCbCrWithLuma(CodecConfig config, bool offset, int16_t* const out[3], uint8_t* luma, const uint8_t* in,
                               size_t pixels);
// ConvertRgbToYCbCr and ExtractLumaOffset in one pass.
void ConvertRgbToYCbCrWithLumaOffset(CodecConfig config, int16_t* const out[3], uint8_t* luma, const uint8_t* in,
                                     size_t pixels);

// Inverse conversions (decoder) of `pixels` samples of the planes in[0..2],
// clamped to 0...255 per byte.
void ConvertYCbCrToRgb(const int16_t* const in[3], uint8_t* out, size_t pixels);
void ConvertYCbCrOffsetToRgb(const int16_t* const in[3], uint8_t* out, size_t pixels);
// 5-6-5 pixels, little-endian: bits 0-4 c0 >> 3, 5-10 c1 >> 2, 11-15 c2 >> 3.
void ConvertYCbCrToRgb565(const int16_t* const in[3], uint8_t* out, size_t pixels);
void ConvertYCbCrOffsetToRgb565(const int16_t* const in[3], uint8_t* out, size_t pixels);

// The inverse conversions to RGB24 behind a table like the forward ones.
using InverseFunction = void (*)(const int16_t* const in[3], uint8_t* out, size_t pixels);
struct InverseKernel {
    const char* name;
    InverseFunction plain;   // ConvertYCbCrToRgb
    InverseFunction offset;  // ConvertYCbCrOffsetToRgb
};
const InverseKernel& InverseKernelFor(CodecConfig config);
// Every kernel this build has that the processor runs (tests compare them).
int InverseKernelCount();
const InverseKernel& InverseKernelAt(int index);

// Row stride of an output sample of the given kind and width (rows padded to
// four bytes); 0 for an unknown kind.
size_t OutputStride(int kind, int width);

// Copies a decoded picture of aligned size W x H (rows packed) into an output
// sample of w x h pixels (w >= W, h >= H) at the sample's row stride. Columns
// and rows that the coded picture does not cover repeat its last column and
// row. Returns the size the sample reports (w * h * bytes per pixel), or 0 for
// an unknown kind or an output too small for the rows.
size_t WriteOutputRows(const uint8_t* picture, int W, int H, uint8_t* output, size_t outputBytes,
                       int w, int h, int kind);
// The second half of that: an output sample whose first H rows hold W pixels
// each gets the uncovered columns and rows filled. The caller has checked the
// sample's size; returns the size it reports.
size_t ExtendOutputRows(uint8_t* output, int W, int H, int w, int h, int kind);

}  // namespace lmvideo
