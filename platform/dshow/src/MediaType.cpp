/*
 * Copies, frees, compares and resizes DirectShow media types whose format block lives in COM task
 * memory. The free functions do the ownership work, and CMediaType calls them so that
 * construction, assignment and destruction keep format block and pUnk reference in step. A nonzero
 * cbFormat is what marks pbFormat as owned, so both fields have to change together.
 */
#include "lmdshow/MediaType.h"

#include <cstring>

void FreeMediaType(AM_MEDIA_TYPE& mt) {
    // Ownership goes by cbFormat, not by the pointer. With both fields and pUnk cleared below, a
    // second call does nothing.
    if (mt.cbFormat != 0)
        CoTaskMemFree(mt.pbFormat);
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

// Overwrites pDest without releasing what it held, so pDest must own nothing on entry; Set frees
// first for that reason.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pDest, const AM_MEDIA_TYPE* pSrc) {
    *pDest = *pSrc;
    if (pSrc->cbFormat != 0 && pSrc->pbFormat) {
        pDest->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pSrc->cbFormat));
        if (!pDest->pbFormat) {
            pDest->cbFormat = 0;
            // The struct copy brought over the source's pUnk, but no reference has been taken yet.
            // Clearing it keeps a later free from releasing the source's reference.
            pDest->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pDest->pbFormat, pSrc->pbFormat, pSrc->cbFormat);
    } else {
        pDest->cbFormat = 0;
        pDest->pbFormat = nullptr;
    }
    if (pDest->pUnk)
        pDest->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc) {
    auto* pmt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!pmt)
        return nullptr;
    if (FAILED(CopyMediaType(pmt, pSrc))) {
        CoTaskMemFree(pmt);
        return nullptr;
    }
    return pmt;
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID* type) {
    InitMediaType();
    majortype = *type;
}

// Writes phr only on failure, so the caller must set it to a success value beforehand.
CMediaType::CMediaType(const AM_MEDIA_TYPE& src, HRESULT* phr) {
    InitMediaType();
    HRESULT hr = CopyMediaType(this, &src);
    if (phr && FAILED(hr))
        *phr = hr;
}

CMediaType::CMediaType(const CMediaType& src, HRESULT* phr) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(src), phr) {}

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const CMediaType& src) {
    Set(src);
    return *this;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& src) {
    Set(src);
    return *this;
}

// Sample size, the compression flag and pUnk take no part in equality.
bool CMediaType::operator==(const CMediaType& other) const {
    return IsEqualGUID(majortype, other.majortype) && IsEqualGUID(subtype, other.subtype) &&
           IsEqualGUID(formattype, other.formattype) && cbFormat == other.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

HRESULT CMediaType::Set(const CMediaType& src) { return Set(static_cast<const AM_MEDIA_TYPE&>(src)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& src) {
    if (&src == this)
        return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &src);
    // A failed copy leaves no format block or reference behind, so the defaults can overwrite the
    // half-copied fields without a leak.
    if (FAILED(hr))
        InitMediaType();
    return hr;
}

void CMediaType::SetSampleSize(ULONG size) {
    if (size == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = size;
    }
}

// pFormat must not point into this object's own block, because AllocFormatBuffer zeroes or frees
// that block before the copy.
BOOL CMediaType::SetFormat(const BYTE* pFormat, ULONG cb) {
    if (cb == 0) {
        ResetFormatBuffer();
        return TRUE;
    }
    BYTE* block = AllocFormatBuffer(cb);
    if (!block)
        return FALSE;
    std::memcpy(block, pFormat, cb);
    return TRUE;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
    if (length == 0)
        return nullptr;
    if (cbFormat == length) {
        std::memset(pbFormat, 0, length);
        return pbFormat;
    }
    BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!block)
        return nullptr;
    std::memset(block, 0, length);
    if (cbFormat != 0)
        CoTaskMemFree(pbFormat);
    cbFormat = length;
    pbFormat = block;
    return block;
}

// Keeps the common prefix and zeroes any growth: from 40 to 48 bytes, 40 are copied and the last 8
// stay 0. If the allocation fails, the old block remains in place.
BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
    if (length == 0)
        return nullptr;
    if (cbFormat == length)
        return pbFormat;
    BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!block)
        return nullptr;
    std::memset(block, 0, length);
    if (cbFormat != 0) {
        std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
        CoTaskMemFree(pbFormat);
    }
    cbFormat = length;
    pbFormat = block;
    return block;
}

void CMediaType::ResetFormatBuffer() {
    if (cbFormat != 0)
        CoTaskMemFree(pbFormat);
    cbFormat = 0;
    pbFormat = nullptr;
}

void CMediaType::InitMediaType() {
    std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

// A null subtype alone does not make a type partial.
BOOL CMediaType::IsPartiallySpecified() const {
    return IsEqualGUID(majortype, GUID_NULL) || IsEqualGUID(formattype, GUID_NULL);
}

BOOL CMediaType::MatchesPartial(const CMediaType* partial) const {
    if (!IsEqualGUID(partial->majortype, GUID_NULL) && !IsEqualGUID(majortype, partial->majortype))
        return FALSE;
    if (!IsEqualGUID(partial->subtype, GUID_NULL) && !IsEqualGUID(subtype, partial->subtype))
        return FALSE;
    // The format block is compared only when the partial type names a formattype.
    if (!IsEqualGUID(partial->formattype, GUID_NULL)) {
        if (!IsEqualGUID(formattype, partial->formattype) || cbFormat != partial->cbFormat)
            return FALSE;
        if (cbFormat != 0 && std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0)
            return FALSE;
    }
    return TRUE;
}

// The code fills the first GUID field and the rest is fixed: 0x32595559 (YUY2) gives
// 32595559-0000-0010-8000-00AA00389B71.
FOURCCMap::FOURCCMap(DWORD fourcc) : GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}} {}

void FOURCCMap::SetFOURCC(DWORD fourcc) { *static_cast<GUID*>(this) = FOURCCMap(fourcc); }

// Rows are padded to 4 bytes and a negative height counts as positive: 3 pixels of 24 bits at
// height -2 give 12 * 2 = 24 bytes.
DWORD GetBitmapSize(const BITMAPINFOHEADER* pHeader) { return DIBSIZE(*pHeader); }
