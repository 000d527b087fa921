/*
 * Implements a live video source that paints a moving test pattern and delivers it at a steady
 * pace through one capture pin. The pin keeps a current format, first taken from the profile
 * settings and replaceable through SetFormat while the filter is stopped; it is the one type
 * offered, and connections must match its size. Once connected, buffer sizing and painting follow
 * the type agreed for the connection instead. The streaming thread resets the frame counter and
 * clock when it starts, then fills one sample per frame. The filter's state lock guards the
 * current format.
 */
#include "Camera.h"

#include <lmtest/TestDevices.h>

#include <algorithm>
#include <iterator>

namespace {

// Capture sizes offered as capabilities.
constexpr SIZE kCaptureSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}};
// UNITS is one second in 100 ns steps, so this is 666,666.
constexpr REFERENCE_TIME kDefaultFrameTime = UNITS / 15;
constexpr REFERENCE_TIME kMinFrameTime = UNITS / 30;
constexpr REFERENCE_TIME kMaxFrameTime = UNITS;
// These limits apply alike to the profile settings, to formats given to SetFormat and to the
// reported capabilities.
constexpr LONG kMinSide = 16, kMaxWidth = 1024, kMaxHeight = 768;

// Null unless the format block really is a VIDEOINFOHEADER of sufficient length, which makes the
// cast valid. The result points into mt and lives no longer than its format block.
const VIDEOINFOHEADER* VideoInfo(const AM_MEDIA_TYPE& mt) {
    if (!IsEqualGUID(mt.formattype, FORMAT_VideoInfo) || mt.cbFormat < sizeof(VIDEOINFOHEADER) || !mt.pbFormat)
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
}

// RGB24 video info within the sizes the camera can paint.
bool IsPaintable(const AM_MEDIA_TYPE& mt) {
    const VIDEOINFOHEADER* vih = VideoInfo(mt);
    if (!vih || !IsEqualGUID(mt.majortype, MEDIATYPE_Video) || !IsEqualGUID(mt.subtype, MEDIASUBTYPE_RGB24))
        return false;
    const BITMAPINFOHEADER& bih = vih->bmiHeader;
    // A negative height marks a top-down picture, so -120 is checked as 120 rows.
    LONG height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    return bih.biBitCount == 24 && bih.biCompression == BI_RGB && bih.biWidth >= kMinSide &&
           bih.biWidth <= kMaxWidth && height >= kMinSide && height <= kMaxHeight;
}

}  // namespace

// The frame time must not be 0, as it is a divisor. For 160x120 at 666,666 the image takes 57,600
// bytes, and the bit rate is 57,600 * 8 * 15 = 6,912,000.
CMediaType MakeCameraType(LONG width, LONG height, REFERENCE_TIME frameTime) {
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&MEDIASUBTYPE_RGB24);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!vih)
        throw std::bad_alloc();
    BITMAPINFOHEADER& bih = vih->bmiHeader;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = GetBitmapSize(&bih);
    vih->AvgTimePerFrame = frameTime;
    vih->dwBitRate = static_cast<DWORD>(bih.biSizeImage * 8 * (UNITS / frameTime));
    mt.SetSampleSize(bih.biSizeImage);
    mt.SetTemporalCompression(FALSE);
    return mt;
}

CTestCamera::CTestCamera(LPUNKNOWN pUnk, HRESULT* phr)
    : CLiveSource("Test camera", pUnk, CLSID_LmTestCamera, phr),
      m_plain(GetProfileIntA("LmTestCamera", "Plain", 0) == 1) {
    // The base class constructor adds the pin to the filter, which then owns and deletes it, so
    // the pointer is not kept.
    new CCameraStream(this, phr);
}

CUnknown* CTestCamera::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return new CTestCamera(pUnk, phr); }

HRESULT STDMETHODCALLTYPE CTestCamera::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    // With Plain=1 in the profile section the camera shows neither its property page nor, on the
    // pin, IAMStreamConfig. The setting is read once, when the camera is made.
    if (IsEqualIID(riid, IID_ISpecifyPropertyPages) && !m_plain)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTestCamera::GetPages(CAUUID* pPages) { return AllocPageList(pPages, {CLSID_LmTestCameraFormatPage}); }

// Profile sizes are clamped, so a Width of 5000 becomes 1024 and 0 becomes 16; the pin thus starts
// with a format it can paint.
CCameraStream::CCameraStream(CTestCamera* filter, HRESULT* phr)
    : CSourceStream("Test camera capture", phr, filter, L"Capture"),
      m_format(MakeCameraType(std::clamp<LONG>(GetProfileIntA("LmTestCamera", "Width", 160), kMinSide, kMaxWidth),
                              std::clamp<LONG>(GetProfileIntA("LmTestCamera", "Height", 120), kMinSide, kMaxHeight),
                              kDefaultFrameTime)),
      m_pCamera(filter) {
    // On connecting, the pin proposes its own type before those of the other pin.
    m_bTryMyTypesFirst = TRUE;
}

HRESULT STDMETHODCALLTYPE CCameraStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IAMStreamConfig) && !m_pCamera->IsPlain())
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (IsEqualIID(riid, IID_IKsPropertySet))
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CCameraStream::GetMediaType(int iPosition, CMediaType* pmt) {
    if (iPosition < 0)
        return E_INVALIDARG;
    // Just one type is offered, the current format.
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    CAutoLock lock(m_pFilter->pStateLock());
    return pmt->Set(m_format);
}

HRESULT CCameraStream::CheckMediaType(const CMediaType* pmt) {
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsPaintable(*pmt))
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& want = VideoInfo(*pmt)->bmiHeader;
    // VideoInfo cannot be null here: the current format comes from MakeCameraType or has passed
    // IsPaintable in SetFormat. The comparison includes the sign of the height, so a top-down type
    // is refused while the format is bottom-up. The frame time may differ.
    const BITMAPINFOHEADER& have = VideoInfo(m_format)->bmiHeader;
    return want.biWidth == have.biWidth && want.biHeight == have.biHeight ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CCameraStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) {
    const VIDEOINFOHEADER* vih = VideoInfo(m_mt);
    if (!vih)
        return E_UNEXPECTED;
    pRequest->cBuffers = std::max<long>(pRequest->cBuffers, 4);
    // Computed from the picture's dimensions, not from the size fields of the type, which
    // SetFormat accepts unchecked.
    pRequest->cbBuffer = static_cast<long>(GetBitmapSize(&vih->bmiHeader));
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator can succeed and still grant less than was asked, and FillBuffer needs room for
    // a whole picture.
    return actual.cbBuffer < pRequest->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CCameraStream::OnThreadCreate() {
    // Frame number and clock must restart together, since a frame is due at its number times the
    // frame time.
    m_frame = 0;
    m_pacer.Start();
    return S_OK;
}

HRESULT CCameraStream::FillBuffer(IMediaSample* pSample) {
    const VIDEOINFOHEADER* vih = VideoInfo(m_mt);
    if (!vih)
        return E_UNEXPECTED;
    // A missing frame time means 15 frames a second; others are held between 1 and 30, so 100,000
    // becomes 333,333.
    const REFERENCE_TIME frameTime = vih->AvgTimePerFrame > 0
                                         ? std::clamp(vih->AvgTimePerFrame, kMinFrameTime, kMaxFrameTime)
                                         : kDefaultFrameTime;
    // After a long stall (a paused renderer) pick up the current frame.
    REFERENCE_TIME now = m_pacer.Elapsed();
    // Small delays are caught up frame by frame; beyond five frames the missed ones are skipped.
    // At 15 frames a second, with frame 10 next and 20,000,000 (2 s) elapsed, the limit of
    // 9,999,990 is passed and the counter jumps to 30.
    if (now > (m_frame + 5) * frameTime)
        m_frame = now / frameTime;
    m_pacer.WaitUntil(m_frame * frameTime, *this);

    const BITMAPINFOHEADER& bih = vih->bmiHeader;
    LONG size = static_cast<LONG>(GetBitmapSize(&bih));
    BYTE* data = nullptr;
    HRESULT hr = pSample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    // Must precede painting, which writes without further bounds checks.
    if (pSample->GetSize() < size)
        return VFW_E_BUFFER_OVERFLOW;

    LONG width = bih.biWidth;
    LONG height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    // Rows are padded to a multiple of four bytes: a width of 161 needs 483 bytes and takes 484.
    LONG stride = static_cast<LONG>(DIBWIDTHBYTES(bih));
    int n = static_cast<int>(m_frame);
    // The white square moves 4 pixels a frame and starts over at the left edge, after 40 frames at
    // a width of 160. The loop bounds clip it at the right.
    LONG squareX = (n * 4) % width, squareY = height / 3;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = data + y * stride;
        for (LONG x = 0; x < width; ++x) {
            bool square = x >= squareX && x < squareX + 16 && y >= squareY && y < squareY + 16;
            // Bytes are in the order blue, green, red. The casts wrap at 256, and each channel
            // shifts at its own speed, so successive frames differ even outside the square.
            row[3 * x] = square ? 255 : static_cast<BYTE>(x + 3 * n);
            row[3 * x + 1] = square ? 255 : static_cast<BYTE>(y + 2 * n);
            row[3 * x + 2] = square ? 255 : static_cast<BYTE>((x + y) / 2 + n);
        }
    }
    pSample->SetActualDataLength(size);
    StampLiveSample(m_pFilter, pSample, frameTime);
    pSample->SetSyncPoint(TRUE);
    // Only the first frame after the thread starts is marked as a break in the stream.
    pSample->SetDiscontinuity(m_frame == 0);
    ++m_frame;
    return S_OK;
}

STDMETHODIMP CCameraStream::SetFormat(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    try {
        CAutoLock lock(m_pFilter->pStateLock());
        if (!m_pFilter->IsStopped())
            return VFW_E_NOT_STOPPED;
        if (!IsPaintable(*pmt))
            return VFW_E_INVALIDMEDIATYPE;
        // Taken as given, as a driver would: a type whose sizes do not
        // follow its header stays so for its user to see.
        CMediaType format(*pmt);
        // The connected pin is asked before anything changes, so a refusal leaves the current
        // format as it was.
        if (IsConnected() && GetConnected()->QueryAccept(&format) != S_OK)
            return VFW_E_INVALIDMEDIATYPE;
        // Has to be stored before reconnecting, because CheckMediaType compares the proposed type
        // with it. The version step makes existing type enumerators out of date.
        m_format = format;
        IncrementTypeVersion();
        if (IsConnected())
            return m_pFilter->ReconnectPin(this, &m_format);
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Allocation failures become a result code, as exceptions must not cross a COM interface.
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CCameraStream::GetFormat(AM_MEDIA_TYPE** ppmt) {
    if (!ppmt)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    *ppmt = CreateMediaType(&m_format);
    // The caller owns the returned copy and frees it with DeleteMediaType.
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CCameraStream::GetNumberOfCapabilities(int* piCount, int* piSize) {
    if (!piCount || !piSize)
        return E_POINTER;
    *piCount = static_cast<int>(std::size(kCaptureSizes));
    *piSize = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

STDMETHODIMP CCameraStream::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) {
    if (!ppmt || !pSCC)
        return E_POINTER;
    if (iIndex < 0)
        return E_INVALIDARG;
    // S_FALSE tells a caller counting upwards that the list has ended; a negative index is an
    // error instead.
    if (iIndex >= static_cast<int>(std::size(kCaptureSizes)))
        return S_FALSE;
    try {
        const SIZE& size = kCaptureSizes[iIndex];
        CMediaType mt = MakeCameraType(size.cx, size.cy, kDefaultFrameTime);
        *ppmt = CreateMediaType(&mt);
        if (!*ppmt)
            return E_OUTOFMEMORY;
        VIDEO_STREAM_CONFIG_CAPS caps{};
        caps.guid = FORMAT_VideoInfo;
        caps.InputSize = size;
        caps.MinCroppingSize = size;
        caps.MaxCroppingSize = size;
        caps.MinOutputSize = {kMinSide, kMinSide};
        caps.MaxOutputSize = {kMaxWidth, kMaxHeight};
        caps.OutputGranularityX = 1;
        caps.OutputGranularityY = 1;
        caps.MinFrameInterval = kMinFrameTime;
        caps.MaxFrameInterval = kMaxFrameTime;
        // The rates span 1 to 30 frames a second: for 160x120, 460,800 to 13,824,000 bits. The
        // largest, 221,184,000 for 640x480, still fits a LONG.
        caps.MinBitsPerSecond = size.cx * size.cy * 24;
        caps.MaxBitsPerSecond = size.cx * size.cy * 24 * 30;
        *reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(pSCC) = caps;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
