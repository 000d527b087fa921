/*
 * Owns, inspects and rewrites DirectShow media types. Free gives back what a held type owns, and
 * move assignment calls it first, so a block has one owner at a time. FindCaptureFormat walks a
 * camera's capability list, reads each entry through Bitmap, which checks the format block before
 * casting it, and hands the match to the caller. MakeRgb24 edits a caller's type in place and
 * takes no ownership.
 */
#include "MediaTypes.h"

#include <uuids.h>

#include <cstdlib>

namespace core {

OwnedMediaType& OwnedMediaType::operator=(OwnedMediaType&& other) noexcept
{
    if (this != &other) {
        Free();
        m_type = other.m_type;
        other.m_type = nullptr;
    }
    return *this;
}

void OwnedMediaType::Free()
{
    if (!m_type)
        return;
    // The format block and pUnk go before the structure, because both are reached through it.
    if (m_type->cbFormat && m_type->pbFormat)
        CoTaskMemFree(m_type->pbFormat);
    if (m_type->pUnk)
        m_type->pUnk->Release();
    CoTaskMemFree(m_type);
    m_type = nullptr;
}

BITMAPINFOHEADER* OwnedMediaType::Bitmap() const
{
    if (!m_type || !IsEqualGUID(m_type->formattype, FORMAT_VideoInfo) || !m_type->pbFormat ||
        m_type->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return &reinterpret_cast<VIDEOINFOHEADER*>(m_type->pbFormat)->bmiHeader;
}

bool IsDVVideo(const AM_MEDIA_TYPE& type)
{
    return IsEqualGUID(type.formattype, FORMAT_VideoInfo) && IsEqualGUID(type.subtype, MEDIASUBTYPE_dvsd);
}

OwnedMediaType FindCaptureFormat(IAMStreamConfig* config, LONG width, LONG height)
{
    int count = 0, size = 0;
    // GetStreamCaps writes size bytes into caps, so a size above 4096 ends the search before
    // anything is written.
    if (!config || FAILED(config->GetNumberOfCapabilities(&count, &size)) || size <= 0 || size > 4096)
        return {};
    BYTE caps[4096];
    for (int i = 0; i < count; ++i) {
        OwnedMediaType entry;
        if (config->GetStreamCaps(i, entry.Out(), caps) != S_OK || !entry)
            continue;
        const BITMAPINFOHEADER* bitmap = entry.Bitmap();
        // The height is compared by magnitude, since a top-down bitmap has a negative biHeight.
        if (bitmap && IsEqualGUID(entry.Get()->majortype, MEDIATYPE_Video) &&
            IsEqualGUID(entry.Get()->subtype, MEDIASUBTYPE_RGB24) && bitmap->biWidth == width &&
            std::labs(bitmap->biHeight) == height && bitmap->biBitCount == 24 && bitmap->biCompression == BI_RGB)
            return entry;
    }
    return {};
}

bool MakeRgb24(AM_MEDIA_TYPE& type, LONG width, LONG height)
{
    // Checked before the first write, so a false result leaves the type untouched.
    if (!IsEqualGUID(type.formattype, FORMAT_VideoInfo) || !type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return false;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
    BITMAPINFOHEADER& bitmap = info->bmiHeader;
    bitmap.biSize = sizeof(BITMAPINFOHEADER);
    bitmap.biWidth = width;
    bitmap.biHeight = height;
    bitmap.biPlanes = 1;
    bitmap.biBitCount = 24;
    bitmap.biCompression = BI_RGB;
    // Rows are padded to four bytes: a width of 162 gives 486, rounded up to 488, and 120 rows
    // make 58560 bytes.
    bitmap.biSizeImage = DWORD(((width * 3 + 3) & ~3) * height);
    bitmap.biClrUsed = 0;
    bitmap.biClrImportant = 0;
    SetRectEmpty(&info->rcSource);
    SetRectEmpty(&info->rcTarget);
    info->dwBitRate = 0;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.bFixedSizeSamples = TRUE;
    type.bTemporalCompression = FALSE;
    type.lSampleSize = bitmap.biSizeImage;
    return true;
}

}  // namespace core
