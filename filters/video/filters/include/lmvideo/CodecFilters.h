// The video codec filters as their users see them: class identifiers of the
// four modules and their pages, the coded video subtypes, and the private
// interfaces of the compressors and decoders.
#pragma once

#include <windows.h>
#include <unknwn.h>

// Compressor of the current bitstream ("XK40", or its own "YQJ3"): XKC40.dll.
inline constexpr CLSID CLSID_XkCompressorFilter = {0x0fc06f09, 0x9790, 0x4131,
                                                   {0xba, 0x20, 0x33, 0x53, 0xd9, 0x5c, 0xc4, 0x12}};
inline constexpr CLSID CLSID_XkCompressionControlPage = {0x744b3a84, 0x8f33, 0x4c02,
                                                         {0x9b, 0x3d, 0x2d, 0x83, 0x7a, 0xe5, 0x67, 0xb6}};
// Compressor of the calls' bitstream ("YQJ3"): YQJEnc.dll.
inline constexpr CLSID CLSID_YqjCompressorFilter = {0xe993447d, 0x25be, 0x446d,
                                                    {0xbe, 0xc4, 0x27, 0xea, 0x7f, 0xa9, 0xab, 0xbd}};
inline constexpr CLSID CLSID_YqjCompressionControlPage = {0xacd7ea7e, 0x733f, 0x4c4c,
                                                          {0x97, 0xd5, 0xab, 0x88, 0x03, 0x40, 0xa0, 0x17}};
// Decoder of the current bitstream: xkd40.dll (equal to the "xk40" subtype).
inline constexpr CLSID CLSID_XkDecoderFilter = {0x30346b78, 0x0000, 0x0010,
                                                {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// Decoder of the calls' bitstream: xkddec.dll (equal to the "yqj3" subtype).
inline constexpr CLSID CLSID_YqjDecoderFilter = {0x336a7179, 0x0000, 0x0010,
                                                 {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// The decoders' pages, served by whichever decoder module registered last.
inline constexpr CLSID CLSID_DecoderPropertiesPage = {0x7ab195aa, 0x2bf6, 0x4396,
                                                      {0x9f, 0x0e, 0xfd, 0x60, 0x03, 0xf6, 0xd5, 0xe9}};
inline constexpr CLSID CLSID_DecoderHelpPage = {0x759ec905, 0x5941, 0x4598,
                                                {0x9f, 0xc6, 0xa6, 0x67, 0xc1, 0x15, 0x87, 0xd8}};
inline constexpr CLSID CLSID_DecoderQualityPage = {0xc359ccae, 0x141d, 0x4ad6,
                                                   {0x99, 0x6f, 0x66, 0x12, 0x19, 0x3b, 0xeb, 0x09}};
// Category the decoders are registered in besides the default one.
inline constexpr CLSID CLSID_VideoDecoderFilterCategory = {0xcf49d4e0, 0x1115, 0x11ce,
                                                           {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};

// Coded video subtypes (FOURCC GUIDs).
inline constexpr GUID MEDIASUBTYPE_XK40 = {0x30344b58, 0x0000, 0x0010,
                                           {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr GUID MEDIASUBTYPE_xk40 = {0x30346b78, 0x0000, 0x0010,
                                           {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr GUID MEDIASUBTYPE_YQJ3 = {0x334a5159, 0x0000, 0x0010,
                                           {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr GUID MEDIASUBTYPE_yqj3 = {0x336a7179, 0x0000, 0x0010,
                                           {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr DWORD FOURCC_XK40 = 0x30344b58;
inline constexpr DWORD FOURCC_xk40 = 0x30346b78;
inline constexpr DWORD FOURCC_YQJ3 = 0x334a5159;
inline constexpr DWORD FOURCC_yqj3 = 0x336a7179;

inline constexpr IID IID_ICompressorSettings = {0xa2a2f1e4, 0xf327, 0x4044,
                                                {0x93, 0xc3, 0x97, 0x20, 0xca, 0x5d, 0x32, 0x26}};
inline constexpr IID IID_ICodecStatistics = {0x8a12e65d, 0x995e, 0x4cb5,
                                             {0x9e, 0xc5, 0x90, 0xa0, 0xf4, 0x20, 0xb1, 0x3f}};
inline constexpr IID IID_ICompressorOption = {0xddd09787, 0x8296, 0x48aa,
                                              {0xbb, 0x9e, 0x2f, 0x60, 0xf8, 0xf4, 0x12, 0x40}};
inline constexpr IID IID_IDecoderPicture = {0x37742c85, 0xc516, 0x4492,
                                            {0xa6, 0x98, 0x07, 0xf7, 0xc3, 0x46, 0x96, 0x3a}};
inline constexpr IID IID_IDecoderPostProcessing = {0xc3276629, 0xc8b4, 0x46d8,
                                                   {0xa0, 0xca, 0xd9, 0x7f, 0x54, 0x86, 0xb8, 0x1f}};

// Settings of both compressors, kept in WIN.INI [RORovadado].
struct ICompressorSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSettings(int* KeySize, int* DiffSize, int* Channel, int* Block,
                                                  BYTE* Vector, float* FrameRate, float* MaxFrameRate,
                                                  int* RateControl, int* SAD, int* Fluctuation, BYTE* KPS) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSettings(int KeySize, int DiffSize, int Channel, int Block, BYTE Vector,
                                                  float FrameRate, float MaxFrameRate, int RateControl, int SAD,
                                                  int Fluctuation, BYTE KPS) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestKeyFrame() = 0;
    // 0 wavelet difference, 1 motion-compensated; E_INVALIDARG otherwise.
    virtual HRESULT STDMETHODCALLTYPE SetCodecMode(int mode) = 0;
};

// Compressors: achieved output rate and key requests. Decoders: decoded
// frames per second; key requests do nothing.
struct ICodecStatistics : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFrameRate(float* rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetStatistics() = 0;
    // Code 0 makes the next coded frame a key frame; the second value is unused.
    virtual HRESULT STDMETHODCALLTYPE RequestKeyIfZero(int code, int unused) = 0;
};

// Puts the codec mode as one byte in front of every coded frame (off; no
// decoder of the system reads it).
struct ICompressorOption : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetModeByte(BOOL on) = 0;
};

// Picture settings of the decoders: stored and shown, without effect on the picture.
struct IDecoderPicture : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPostProcessingLevel(int* level) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPostProcessingLevel(int level) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetPostProcessingLevel() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetReserved(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBrightness(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetContrast(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSaturation(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReserved(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBrightness(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContrast(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSaturation(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspectRatio(int x, int y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAspectRatio(int* x, int* y) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAspectRatioEnabled(int* on) = 0;
};

// Post-processing of the decoders, written to WIN.INI [AVDecompress].
struct IDecoderPostProcessing : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPostProcessing(int* Resampling, BYTE* DiffBlur) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPostProcessing(int Resampling, BYTE DiffBlur) = 0;
    // The picture size delivered; both values are kept as 16-bit values. A
    // side outside 1..2048 gives E_INVALIDARG and leaves the decoder without
    // a size: it delivers nothing until a valid one comes.
    virtual HRESULT STDMETHODCALLTYPE SetOutputSize(int width, int height) = 0;
    // The codec mode of the sending compressor, 0 or 1; E_INVALIDARG otherwise.
    virtual HRESULT STDMETHODCALLTYPE SetCodecMode(int mode) = 0;
};
