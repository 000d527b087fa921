// Media types: CMediaType owns an AM_MEDIA_TYPE and its format block; the
// free functions manage the task-memory types that pins hand each other.
// Also FOURCC subtype GUIDs and bitmap size helpers.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>
#include <uuids.h>

// Task-memory media types (CoTaskMemAlloc for the struct and its format).
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc);
void DeleteMediaType(AM_MEDIA_TYPE* pmt);
HRESULT CopyMediaType(AM_MEDIA_TYPE* pDest, const AM_MEDIA_TYPE* pSrc);
void FreeMediaType(AM_MEDIA_TYPE& mt);

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID* majortype);
    CMediaType(const AM_MEDIA_TYPE& src, HRESULT* phr = nullptr);
    CMediaType(const CMediaType& src, HRESULT* phr = nullptr);
    ~CMediaType();

    CMediaType& operator=(const CMediaType& src);
    CMediaType& operator=(const AM_MEDIA_TYPE& src);
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }

    HRESULT Set(const CMediaType& src);
    HRESULT Set(const AM_MEDIA_TYPE& src);
    BOOL IsValid() const { return !IsEqualGUID(majortype, GUID_NULL); }

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* type) { majortype = *type; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* type) { formattype = *type; }
    ULONG FormatLength() const { return cbFormat; }
    BYTE* Format() const { return pbFormat; }

    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    BOOL IsTemporalCompressed() const { return bTemporalCompression; }
    ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
    void SetSampleSize(ULONG size);
    void SetVariableSize() { bFixedSizeSamples = FALSE; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

    // Copies a format block; FALSE when memory runs out.
    BOOL SetFormat(const BYTE* pFormat, ULONG cb);
    // A zeroed format block of the given length, or null when memory runs out.
    BYTE* AllocFormatBuffer(ULONG length);
    // Resizes the format block keeping its leading bytes.
    BYTE* ReallocFormatBuffer(ULONG length);
    void ResetFormatBuffer();
    void InitMediaType();

    // Types with GUID_NULL fields match anything in those fields.
    BOOL IsPartiallySpecified() const;
    BOOL MatchesPartial(const CMediaType* partial) const;
};

// The subtype GUID of a FOURCC: {XXXXXXXX-0000-0010-8000-00AA00389B71}.
class FOURCCMap : public GUID {
public:
    FOURCCMap() : FOURCCMap(DWORD{0}) {}
    explicit FOURCCMap(DWORD fourcc);
    explicit FOURCCMap(const GUID* guid) : GUID(*guid) {}
    DWORD GetFOURCC() const { return Data1; }
    void SetFOURCC(DWORD fourcc);
    void SetFOURCC(const GUID* guid) { *static_cast<GUID*>(this) = *guid; }
};

// Bitmap sizes: rows padded to 32 bits, height taken as its absolute value.
#define WIDTHBYTES(bits) (static_cast<DWORD>(((bits) + 31) & ~31) / 8)
#define DIBWIDTHBYTES(bi) WIDTHBYTES(static_cast<DWORD>((bi).biWidth) * static_cast<DWORD>((bi).biBitCount))
#define DIBSIZE(bi) (DIBWIDTHBYTES(bi) * static_cast<DWORD>((bi).biHeight < 0 ? -(bi).biHeight : (bi).biHeight))
#define HEADER(pVideoInfo) (&((reinterpret_cast<VIDEOINFOHEADER*>(pVideoInfo))->bmiHeader))

// Image size of an uncompressed bitmap header.
DWORD GetBitmapSize(const BITMAPINFOHEADER* pHeader);
