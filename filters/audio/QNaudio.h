#pragma once
// The Vorbis encoder and decoder filters of the QNaudio module: class
// identifiers, and the encoder's class-source interface through which its
// bit-rate settings are reached.

#include <windows.h>
#include <unknwn.h>

#include <typeinfo>

// "HXR C Encoder" {EA46DFB2-7D74-4327-800A-33601D83E5BE}
inline const CLSID CLSID_VorbisCompressor = {0xEA46DFB2, 0x7D74, 0x4327,
                                             {0x80, 0x0A, 0x33, 0x60, 0x1D, 0x83, 0xE5, 0xBE}};
// "HXR C Decoder" {BBD1AD9F-6D18-45BD-962C-7AB4C8CCCBE0}
inline const CLSID CLSID_VorbisDecompressor = {0xBBD1AD9F, 0x6D18, 0x45BD,
                                               {0x96, 0x2C, 0x7A, 0xB4, 0xC8, 0xCC, 0xCB, 0xE0}};
// com::ClassSource {7BB892C4-BBBF-45B2-89CE-8880230D5846}
inline const IID IID_IClassSource = {0x7BB892C4, 0xBBBF, 0x45B2,
                                     {0x89, 0xCE, 0x88, 0x80, 0x23, 0x0D, 0x58, 0x46}};

namespace com {

// Marker base of the C++ classes a ClassSource hands out.
class Class {
public:
    virtual ~Class() = default;
};

// Hands out a C++ part of an object by its type; null for other types.
struct ClassSource : public IUnknown {
    virtual Class* STDMETHODCALLTYPE GetClass(const std::type_info& type) = 0;
};

}  // namespace com

// The encoder's settings. The bit rates take effect at the next input
// connection.
class VorbisCompression : public com::Class {
public:
    virtual long GetNominalBitrate() = 0;
    virtual long GetThirdBitrate() = 0;
    virtual long GetSecondBitrate() = 0;
    virtual void SetBitrates(long nominal, long second, long third) = 0;
    // True while the filter is paused or running.
    virtual bool IsStreaming() = 0;
};
