#pragma once
// Media types as the engine handles them: a type the system allocated
// (freed with its format block), the DV test and the camera's capture format.

#include "lmcore/ComInterfaces.h"

namespace core {

// An AM_MEDIA_TYPE allocated by an interface (GetFormat, GetStreamCaps),
// freed with its format block and interface.
class OwnedMediaType {
public:
    OwnedMediaType() = default;
    ~OwnedMediaType() { Free(); }
    OwnedMediaType(OwnedMediaType&& other) noexcept : m_type(other.m_type) { other.m_type = nullptr; }
    OwnedMediaType& operator=(OwnedMediaType&& other) noexcept;
    OwnedMediaType(const OwnedMediaType&) = delete;
    OwnedMediaType& operator=(const OwnedMediaType&) = delete;

    AM_MEDIA_TYPE** Out()
    {
        Free();
        return &m_type;
    }
    AM_MEDIA_TYPE* Get() const { return m_type; }
    explicit operator bool() const { return m_type != nullptr; }
    // The bitmap header of a video-info type; null for other formats.
    BITMAPINFOHEADER* Bitmap() const;

private:
    void Free();
    AM_MEDIA_TYPE* m_type = nullptr;
};

// Video-info with the DV subtype.
bool IsDVVideo(const AM_MEDIA_TYPE& type);
// The camera's own RGB24 video-info entry of that size, if it lists one.
OwnedMediaType FindCaptureFormat(IAMStreamConfig* config, LONG width, LONG height);
// Makes a video-info type RGB24 of that size, consistently (subtype, image
// size, sample size); false when its format block is too small.
bool MakeRgb24(AM_MEDIA_TYPE& type, LONG width, LONG height);

}  // namespace core
