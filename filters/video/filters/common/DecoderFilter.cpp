/*
 * Decodes compressed samples into RGB24 or RGB565 pictures. The input type or SetOutputSize gives
 * the picture size, and the output type gives the pixel kind, stride and orientation. Receive
 * drops empty samples, Transform decodes into m_picture, and WritePicture copies that into the
 * output sample row by row. After a decoding error or a change of size, m_waitForKey holds back
 * delta frames until a key frame decodes. m_csDecoder guards the size, the output type, the coder
 * and the statistics.
 */
#include "DecoderFilter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FilterCommon.h"
#include "codec/CodecTypes.h"
#include "codec/ColourConversion.h"

namespace {

constexpr char kSection[] = "AVDecompress";
// 256 KB, used while no valid picture size is known.
constexpr LONG kDefaultBufferBytes = 262144;

std::string ModulePath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(LmModuleInstance(), path, MAX_PATH);
    return path;
}

// Sides the codec core decodes; a peer may announce anything.
bool IsCodableSize(int width, int height) {
    return width > 0 && height > 0 && width <= lmvideo::kMaxPictureDimension &&
           height <= lmvideo::kMaxPictureDimension;
}

// Zero stands for a subtype this filter cannot write, and callers test for it.
int KindOfSubtype(const GUID& subtype) {
    if (IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
        return lmvideo::kPictureRgb24;
    if (IsEqualGUID(subtype, MEDIASUBTYPE_RGB565))
        return lmvideo::kPictureRgb565;
    return 0;
}

// Bits per pixel of an output kind.
WORD BitsOfKind(int kind) {
    return kind == lmvideo::kPictureRgb24 ? 24 : kind == lmvideo::kPictureRgb565 ? 16 : 0;
}

// The rows of a picture of that size in an output type: its kind must be the
// subtype's, its bit count the kind's, its rows as many and as wide as the
// picture's. Computed in 64 bits; false for a type that cannot hold it.
bool OutputLayout(const AM_MEDIA_TYPE& type, int width, int height, size_t& stride, size_t& bytes) {
    const BITMAPINFOHEADER* bih = VideoInfoHeader(type);
    const int kind = KindOfSubtype(type.subtype);
    // LONG_MIN is ruled out before std::abs, because its absolute value does not fit a LONG.
    // biWidth may exceed the picture width, as when a renderer uses its surface pitch.
    if (!bih || kind == 0 || bih->biBitCount != BitsOfKind(kind) || bih->biWidth < width || width <= 0 ||
        bih->biHeight == LONG_MIN || std::abs(bih->biHeight) != height)
        return false;
    // Rows are rounded up to whole 32-bit words: 5 pixels of RGB24 are 120 bits, which gives (120
    // + 31) / 32 = 4 words or 16 bytes.
    const int64_t rowBits = int64_t{bih->biWidth} * bih->biBitCount;
    const int64_t total = (rowBits + 31) / 32 * 4 * height;
    // Sample lengths are LONG values, so WritePicture can cast the total without loss.
    if (total > LONG_MAX)
        return false;
    stride = static_cast<size_t>((rowBits + 31) / 32 * 4);
    bytes = static_cast<size_t>(total);
    return true;
}

}  // namespace

// The bitstream version is set once here from the traits, while size and pixel kind follow when
// the pins connect.
CDecoderFilter::CDecoderFilter(LPCSTR name, LPUNKNOWN pUnk, const DecoderTraits& traits)
    : CVideoTransformFilter(name, pUnk, *traits.clsid),
      m_traits(traits),
      m_diffBlur(traits.diffBlur),
      m_coder(traits.config, 0.0f),
      m_statistics(lmvideo::FontPathBesideModule(ModulePath())) {
    InstallCodecTrace();
    m_coder.SetCodecMode(1);
    m_coder.SetVersion4(traits.version4);
}

CDecoderFilter::~CDecoderFilter() = default;

HRESULT STDMETHODCALLTYPE CDecoderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IDecoderPicture))
        return GetInterface(static_cast<IDecoderPicture*>(this), ppv);
    if (IsEqualIID(riid, IID_IDecoderPostProcessing))
        return GetInterface(static_cast<IDecoderPostProcessing*>(this), ppv);
    if (IsEqualIID(riid, IID_ICodecStatistics))
        return GetInterface(static_cast<ICodecStatistics*>(this), ppv);
    if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CVideoTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The traits give two codes for the same bitstream, and either one is accepted.
bool CDecoderFilter::AcceptsFourcc(DWORD fourcc) const {
    return fourcc == m_traits.fourccUpper || fourcc == m_traits.fourccLower;
}

// ---------------------------------------------------------------- media types

HRESULT CDecoderFilter::CheckInputType(const CMediaType* mtIn) {
    if (!IsEqualGUID(*mtIn->Type(), MEDIATYPE_Video))
        return E_INVALIDARG;
    const BITMAPINFOHEADER* bih = VideoInfoHeader(*mtIn);
    // S_FALSE is a refusal as well, since the base classes accept a type only on S_OK. The picture
    // size is not judged here but in SetMediaType.
    return bih && AcceptsFourcc(bih->biCompression) ? S_OK : S_FALSE;
}

HRESULT CDecoderFilter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
    if (!IsEqualGUID(*mtIn->Type(), MEDIATYPE_Video) || !IsEqualGUID(*mtOut->Type(), MEDIATYPE_Video))
        return S_OK;
    if (IsEqualGUID(*mtOut->Subtype(), MEDIASUBTYPE_YUY2) || IsEqualGUID(*mtOut->Subtype(), MEDIASUBTYPE_YV12))
        return S_OK;
    const BITMAPINFOHEADER* in = VideoInfoHeader(*mtIn);
    const BITMAPINFOHEADER* out = VideoInfoHeader(*mtOut);
    if (!in || !out)
        return E_FAIL;
    const RECT& source = reinterpret_cast<const VIDEOINFOHEADER*>(mtOut->Format())->rcSource;
    // Only the whole picture at its own size is delivered, with no cropping or scaling. The
    // heights are compared without their signs because WritePicture can turn the rows over.
    if (!IsRectEmpty(&source) || out->biWidth != in->biWidth || std::abs(out->biHeight) != std::abs(in->biHeight))
        return E_FAIL;
    // The picture types must be able to hold the picture as their subtype says.
    const int kind = KindOfSubtype(*mtOut->Subtype());
    size_t stride = 0, bytes = 0;
    if (kind != 0 && (in->biHeight == LONG_MIN ||
                      !OutputLayout(*mtOut, in->biWidth, std::abs(in->biHeight), stride, bytes)))
        return E_FAIL;
    return S_OK;
}

// RGB24 comes first and is therefore the preferred type, RGB565 second. Both need a connected
// input, which supplies the size.
HRESULT CDecoderFilter::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 1)
        return VFW_S_NO_MORE_ITEMS;
    int width, height;
    {
        // Width and height are copied together under the lock, so SetOutputSize cannot slip in
        // between them.
        CAutoLock lock(&m_csDecoder);
        width = m_width;
        height = m_height;
    }
    const bool rgb565 = iPosition == 1;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetSubtype(rgb565 ? &MEDIASUBTYPE_RGB565 : &MEDIASUBTYPE_RGB24);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    // BI_BITFIELDS requires three colour masks right behind the header, so RGB565 takes 88 + 12 =
    // 100 bytes and RGB24 only 88.
    const ULONG formatBytes = sizeof(VIDEOINFOHEADER) + (rgb565 ? 3 * sizeof(DWORD) : 0);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(pMediaType->AllocFormatBuffer(formatBytes));
    if (!vih)
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER& bih = vih->bmiHeader;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = width;
    // A positive height announces a bottom-up picture.
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = rgb565 ? 16 : 24;
    bih.biCompression = rgb565 ? BI_BITFIELDS : BI_RGB;
    bih.biSizeImage = DIBSIZE(bih);
    if (rgb565) {
        // vih + 1 points just past the header, where the masks belong: 5 bits of red, 6 of green
        // and 5 of blue.
        DWORD* masks = reinterpret_cast<DWORD*>(vih + 1);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    pMediaType->SetSampleSize(bih.biSizeImage);
    pMediaType->SetTemporalCompression(FALSE);
    return S_OK;
}

HRESULT CDecoderFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
    CAutoLock lock(&m_csDecoder);
    if (direction == PINDIR_INPUT) {
        // The picture size is the agreed type's, not that of a candidate checked earlier.
        if (const BITMAPINFOHEADER* bih = VideoInfoHeader(*pmt)) {
            // LONG_MIN has no positive counterpart, so it becomes 0 and fails the size check
            // below.
            const LONG height = bih->biHeight == LONG_MIN ? 0 : std::abs(bih->biHeight);
            if (!IsCodableSize(bih->biWidth, height))
                return E_INVALIDARG;
            m_width = bih->biWidth;
            m_height = height;
        }
        return S_OK;
    }
    const int kind = KindOfSubtype(*pmt->Subtype());
    const BITMAPINFOHEADER* bih = VideoInfoHeader(*pmt);
    // The bit count must fit the subtype, because kind and layout are later worked out from both.
    if (kind == 0 || (bih && bih->biBitCount != BitsOfKind(kind))) {
        m_initialised = false;
        return E_INVALIDARG;
    }
    // Kind and type are stored as a pair; WritePicture delivers nothing when they disagree.
    m_kind = kind;
    m_outputType = *pmt;
    return S_OK;
}

HRESULT CDecoderFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) {
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    int64_t bytes = 0;
    {
        CAutoLock lock(&m_csDecoder);
        // Four bytes per pixel cover both kinds with row padding included: 5 pixels of RGB24 need
        // 16 bytes and get 20. The product is formed in 64 bits.
        if (IsCodableSize(m_width, m_height))
            bytes = int64_t{m_width} * m_height * 4;
    }
    pProp->cBuffers = 8;
    pProp->cbBuffer = bytes > 0 ? static_cast<LONG>(bytes) : kDefaultBufferBytes;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    if (FAILED(hr))
        return hr;
    // A smaller buffer than requested could not hold the picture, so the allocator is refused.
    return actual.cbBuffer < pProp->cbBuffer ? E_FAIL : S_OK;
}

// ------------------------------------------------------------------ transform

HRESULT CDecoderFilter::Receive(IMediaSample* pSample) {
    // Samples of other stream ids carry control data, not pictures, and are left to the base
    // class.
    if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA)
        return CVideoTransformFilter::Receive(pSample);
    // An empty sample (a compressor's paced-out frame, the start of a
    // playback) holds no picture: nothing goes downstream.
    if (pSample->GetActualDataLength() <= 0)
        return S_OK;
    // A skipped frame raises no quality-change event: nothing upstream can help.
    bool skipped = false;
    return TransformAndDeliver(pSample, &skipped);
}

HRESULT CDecoderFilter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    // Held for the whole frame, so the size, output type and blur setting stay the same from
    // decoding to the final copy.
    CAutoLock lock(&m_csDecoder);
    return Guarded([&]() -> HRESULT {
        AM_MEDIA_TYPE* changed = nullptr;
        // The format can change with any sample, so this comes before the kind is used for the
        // stride. An unknown subtype leaves the previous kind and type in force.
        if (pOut->GetMediaType(&changed) == S_OK && changed) {
            // Downstream changed the format: a new kind, stride or orientation.
            const int kind = KindOfSubtype(changed->subtype);
            if (kind != 0) {
                m_kind = kind;
                m_outputType = *changed;
            }
            // GetMediaType hands over a copy that must be freed, whether it was used or not.
            DeleteMediaType(changed);
        }
        m_initialised = true;

        BYTE* input = nullptr;
        const LONG length = pIn->GetActualDataLength();
        // S_FALSE, here and below, means there is no picture to deliver, not that the stream has
        // failed.
        if (FAILED(pIn->GetPointer(&input)) || !input || length <= 0)
            return S_FALSE;
        // The lowest bit of the first byte tells the frames apart: 0x02 is a key frame, 0x03 a
        // delta.
        const bool key = (input[0] & 1) == 0;
        // A delta builds on earlier pictures, so without valid ones it would decode to rubbish.
        if (m_waitForKey && !key)
            return S_FALSE;

        m_statistics.BeginFrame();
        m_coder.SetCodecMode(m_codecMode.load());
        // No size the core can decode (a refused one): nothing to deliver.
        if (!IsCodableSize(m_width, m_height))
            return S_FALSE;
        const size_t stride = lmvideo::OutputStride(m_kind, m_width);
        if (stride == 0)
            return S_FALSE;
        // Decoding goes to a buffer of its own, because the output sample may have another stride
        // or row order. The vector keeps its memory between frames of the same size.
        m_picture.resize(stride * static_cast<size_t>(m_height));
        size_t written = 0;
        const int32_t result =
            m_coder.DecodeFrame(input, static_cast<size_t>(length), m_picture.data(), m_picture.size(), m_width,
                                m_height, m_diffBlur != 0, m_kind, &written);
        if (result < 0) {
            // The references are no longer the encoder's: wait for a key frame.
            m_waitForKey = true;
            return S_FALSE;
        }
        // The coder accepted the data but produced no picture; m_waitForKey is left as it was.
        if (written == 0)
            return S_FALSE;
        // Cleared only after a picture has really been decoded, so a damaged key frame does not
        // end the wait.
        m_waitForKey = false;
        m_statistics.EndFrame(static_cast<size_t>(length), m_picture.data(), m_picture.size(), m_width, m_height,
                              m_kind);
        // If the picture cannot be written, m_waitForKey stays false: the coder's references are
        // still good and the next delta can be decoded.
        return WritePicture(pOut);
    });
}

HRESULT CDecoderFilter::WritePicture(IMediaSample* pOut) {
    // Downstream may have changed the type: a picture it cannot hold is skipped.
    size_t outStride = 0, outBytes = 0;
    if (KindOfSubtype(m_outputType.subtype) != m_kind ||
        !OutputLayout(m_outputType, m_width, m_height, outStride, outBytes))
        return S_FALSE;
    const BITMAPINFOHEADER* bih = VideoInfoHeader(m_outputType);
    BYTE* output = nullptr;
    // The check uses the size of this very sample, since a type changed later may need more than
    // the buffers agreed on at connection.
    if (FAILED(pOut->GetPointer(&output)) || !output || pOut->GetSize() < 0 ||
        static_cast<size_t>(pOut->GetSize()) < outBytes)
        return S_FALSE;
    // The stride inside m_picture, which can be smaller than outStride when the output type is
    // wider than the picture.
    const size_t stride = lmvideo::OutputStride(m_kind, m_width);
    const size_t rowBytes = (m_kind == lmvideo::kPictureRgb24 ? 3 : 2) * static_cast<size_t>(m_width);
    const bool topDown = bih->biHeight < 0;
    for (int y = 0; y < m_height; ++y) {
        // m_picture holds the bottom row first, as a bottom-up DIB does. For a top-down type the
        // rows are turned over: with 4 rows, row 0 goes to row 3.
        const int target = topDown ? m_height - 1 - y : y;
        BYTE* row = output + outStride * static_cast<size_t>(target);
        std::memcpy(row, m_picture.data() + stride * static_cast<size_t>(y), rowBytes);
        // Clears the padding so that no old buffer content goes downstream. OutputLayout has made
        // sure the output row is at least as wide as the picture, so the length cannot go
        // negative.
        std::memset(row + rowBytes, 0, outStride - rowBytes);
    }
    pOut->SetActualDataLength(static_cast<LONG>(outBytes));
    return S_OK;
}

// ----------------------------------------------------------- IDecoderPicture

STDMETHODIMP CDecoderFilter::GetPostProcessingLevel(int* level) {
    CAutoLock lock(&m_csDecoder);
    *level = m_level;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetPostProcessingLevel(int level) {
    CAutoLock lock(&m_csDecoder);
    m_level = level;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::ResetPostProcessingLevel() {
    CAutoLock lock(&m_csDecoder);
    // Returns to the level held in m_defaultLevel, which SetPostProcessingLevel leaves alone.
    m_level = m_defaultLevel;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetReserved(int value) {
    CAutoLock lock(&m_csDecoder);
    m_reserved = value;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetBrightness(int value) {
    CAutoLock lock(&m_csDecoder);
    m_brightness = value;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetContrast(int value) {
    CAutoLock lock(&m_csDecoder);
    m_contrast = value;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetSaturation(int value) {
    CAutoLock lock(&m_csDecoder);
    m_saturation = value;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetReserved(int* value) {
    *value = m_reserved;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetBrightness(int* value) {
    *value = m_brightness;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetContrast(int* value) {
    *value = m_contrast;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetSaturation(int* value) {
    *value = m_saturation;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetAspectRatio(int x, int y) {
    m_aspectX = x;
    m_aspectY = y;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetAspectRatio(int* x, int* y) {
    *x = m_aspectX;
    *y = m_aspectY;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetAspectRatioEnabled(int* on) {
    *on = m_aspectEnabled;
    return S_OK;
}

// ---------------------------------------------------- IDecoderPostProcessing

STDMETHODIMP CDecoderFilter::GetPostProcessing(int* Resampling, BYTE* DiffBlur) {
    // Both pointers are checked first, so nothing is written when the call fails.
    if (!Resampling || !DiffBlur)
        return E_POINTER;
    CAutoLock lock(&m_csDecoder);
    *Resampling = m_resampling;
    *DiffBlur = m_diffBlur;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetPostProcessing(int Resampling, BYTE DiffBlur) {
    // The blur setting reaches the coder with the next frame, where any nonzero value switches it
    // on. Both values also go to the profile, under the lock so that memory and profile stay in
    // step.
    CAutoLock lock(&m_csDecoder);
    m_resampling = Resampling;
    m_diffBlur = DiffBlur;
    char text[32];
    std::snprintf(text, sizeof text, "%d", Resampling);
    WriteProfileStringA(kSection, "Resampling", text);
    std::snprintf(text, sizeof text, "%i", DiffBlur);
    WriteProfileStringA(kSection, "DiffBlur", text);
    return S_OK;
}

STDMETHODIMP CDecoderFilter::SetOutputSize(int width, int height) {
    CAutoLock lock(&m_csDecoder);
    // Only the low 16 bits count, taken as signed: 70000 becomes 4464, and 40000 becomes -25536
    // and is refused.
    int w = static_cast<int16_t>(width);
    int h = static_cast<int16_t>(height);
    // A size the core cannot decode leaves the decoder without one: it
    // delivers nothing until a valid size comes.
    const bool codable = IsCodableSize(w, h);
    if (!codable)
        w = h = 0;
    // Setting the current size again does not disturb decoding. The test comes after a refused
    // size has become 0 x 0, so a refusal also starts the wait for a key frame.
    if (w != m_width || h != m_height)
        m_waitForKey = true;  // deltas of the old size do not fit the new one
    // The output type is not renegotiated here; WritePicture skips pictures until downstream has a
    // type of the new size.
    m_width = w;
    m_height = h;
    return codable ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CDecoderFilter::SetCodecMode(int mode) {
    // The mode is atomic, so the call does not wait for a frame being decoded.
    if (mode != 0 && mode != 1)
        return E_INVALIDARG;
    // The coder takes it over at the next key frame.
    m_codecMode.store(mode);
    return S_OK;
}

// ----------------------------------------------------------- ICodecStatistics

STDMETHODIMP CDecoderFilter::GetFrameRate(float* rate) {
    if (!rate)
        return E_POINTER;
    // The statistics count in thousandths of a frame per second, so 25000 is returned as 25.0.
    CAutoLock lock(&m_csDecoder);
    *rate = static_cast<float>(m_statistics.GetFrameRate()) / 1000.0f;
    return S_OK;
}

STDMETHODIMP CDecoderFilter::ResetStatistics() {
    CAutoLock lock(&m_csDecoder);
    m_statistics.Reset();
    return S_OK;
}

STDMETHODIMP CDecoderFilter::GetPages(CAUUID* pPages) {
    CAutoLock lock(&m_csDecoder);
    // The properties page comes first and the help page second; the caller frees the array.
    return AllocPageList(pPages, {CLSID_DecoderPropertiesPage, CLSID_DecoderHelpPage});
}
