/*
 * Takes RGB24 samples and hands out coded frames, thinning them to the configured rate on the way.
 * Connection settles the picture size and bitstream version through GetMediaType and SetMediaType,
 * and StartStreaming then resets counters and forces a key frame. Transform passes each sample
 * through the rate gate, checks its size, configures the coder and encodes, and a frame that is
 * held back leaves as an empty sample. Settings, statistics and coder share m_csSettings, while
 * the codec mode and the mode byte are atomics that the next frame picks up. Settings come from
 * the profile at construction and go back to it in SetSettings.
 */
#include "CompressorFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FilterCommon.h"

namespace {

constexpr char kSection[] = "RORovadado";
// VIDEOINFOHEADER takes 88 bytes, and the largest colour part, three masks plus 256 palette
// entries, takes 12 + 1024. That makes 1124, padded to a multiple of 8 as 1128.
constexpr ULONG kOutputFormatBytes = 1128;  // a VIDEOINFO
// Milliseconds between forced key frames in mode 0; the interval for mode 1 comes from the traits.
constexpr DWORD kRefreshMode0 = 25000;

// The fallback serves twice: the profile call returns it for a missing key, and the second sscanf
// parses it when the stored text does not start with a number. "abc" therefore gives the fallback,
// while "12x" gives 12.
float ProfileFloat(const char* key, const char* fallback) {
    char text[24] = "";
    GetProfileStringA(kSection, key, fallback, text, sizeof text);
    float value = 0.0f;
    if (std::sscanf(text, "%f", &value) != 1)
        std::sscanf(fallback, "%f", &value);
    return value;
}

// The value travels as a double, which holds every 32-bit integer exactly. isFloat must agree with
// the format: %f takes the double itself, %d and %i need the cast to int, since a mismatch in a
// variadic call is undefined.
void WriteProfileNumber(const char* key, const char* format, double value, bool isFloat) {
    char text[64];
    if (isFloat)
        std::snprintf(text, sizeof text, format, value);
    else
        std::snprintf(text, sizeof text, format, static_cast<int>(value));
    WriteProfileStringA(kSection, key, text);
}

// Bytes in a 24-bit row, rounded up to a multiple of 4 as DIB rows require: width 5 gives 15 + 3 =
// 18, masked to 16, and width 4 stays at 12.
LONG Stride(LONG width) { return (3 * width + 3) & ~3; }

}  // namespace

// frameRate has to be read before kps, because kps is capped by it.
CompressorSettings CompressorSettings::FromProfile() {
    CompressorSettings s;
    s.channel = static_cast<int>(GetProfileIntA(kSection, "Channel", 5000));
    s.keySize = static_cast<int>(GetProfileIntA(kSection, "KeySize", 450));
    s.diffSize = static_cast<int>(GetProfileIntA(kSection, "DiffSize", 250));
    s.rateControl = static_cast<int>(GetProfileIntA(kSection, "RateControl", 1));
    // Both rates are held between 0.1 and 30 frames per second, so a stored 60 becomes 30 and a
    // stored 0 becomes 0.1.
    s.frameRate = std::clamp(ProfileFloat("FrameRate", "2.0"), 0.1f, 30.0f);
    s.maxFrameRate = std::clamp(ProfileFloat("MaxFrameRate", "25.0"), 0.1f, 30.0f);
    // The comparison is unsigned and comes before the cast to int, so the result lies in 0 to 255;
    // a stored 300 becomes 255.
    s.sad = static_cast<int>(std::min<unsigned>(GetProfileIntA(kSection, "SAD", 21), 255u));
    s.fluctuation = static_cast<int>(std::min<unsigned>(GetProfileIntA(kSection, "Fluctuation", 7), 65535u));
    // The cast keeps the low 8 bits, so a stored 256 turns into 0 and is then raised to 1 like a
    // plain 0.
    BYTE kps = static_cast<BYTE>(GetProfileIntA(kSection, "KPS", 1));
    if (kps == 0)
        kps = 1;
    // The frame rate is truncated for the cap: a stored 5 at 2.5 frames per second becomes 2.
    s.kps = static_cast<BYTE>(std::min<int>(kps, static_cast<int>(s.frameRate)));
    s.block = static_cast<int>(GetProfileIntA(kSection, "Block", 8));
    s.vector = static_cast<BYTE>(GetProfileIntA(kSection, "Vector", 16));
    return s;
}

// Writes the same keys that FromProfile reads, so a key renamed on one side must be renamed on the
// other. The two rates are stored with six decimals, 2.0 as "2.000000".
void CompressorSettings::WriteProfile() const {
    WriteProfileNumber("Channel", "%d", channel, false);
    WriteProfileNumber("SAD", "%d", sad, false);
    WriteProfileNumber("Fluctuation", "%d", fluctuation, false);
    WriteProfileNumber("KPS", "%d", kps, false);
    WriteProfileNumber("KeySize", "%d", keySize, false);
    WriteProfileNumber("DiffSize", "%d", diffSize, false);
    WriteProfileNumber("FrameRate", "%f", frameRate, true);
    WriteProfileNumber("Block", "%d", block, false);
    WriteProfileNumber("Vector", "%d", vector, false);
    WriteProfileNumber("RateControl", "%i", rateControl, false);
}

// Members initialise in the order the class declares them, not in the order of this list.
// m_settings must stay declared before m_coder, which takes its frame rate, and m_lastRefresh
// before m_gate, which starts from the same tick value.
CCompressorFilter::CCompressorFilter(LPCSTR name, LPUNKNOWN pUnk, const CompressorTraits& traits)
    : CVideoTransformFilter(name, pUnk, *traits.clsid),
      m_traits(traits),
      m_settings(CompressorSettings::FromProfile()),
      m_lastRefresh(GetTickCount()),
      m_gate(m_lastRefresh, [] { return static_cast<uint32_t>(GetTickCount()); }),
      m_coder(traits.config, m_settings.frameRate) {
    InstallCodecTrace();
    // Matches the initial value of m_codecMode, so coder and filter start in the same mode.
    m_coder.SetCodecMode(1);
}

CCompressorFilter::~CCompressorFilter() = default;

// The static_cast picks the base whose vtable belongs to the requested interface, which matters
// with this many bases. Anything not listed goes to the base class, so a new interface needs a
// branch here as well as a base.
HRESULT STDMETHODCALLTYPE CCompressorFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_ICompressorOption))
        return GetInterface(static_cast<ICompressorOption*>(this), ppv);
    if (IsEqualIID(riid, IID_ICodecStatistics))
        return GetInterface(static_cast<ICodecStatistics*>(this), ppv);
    if (IsEqualIID(riid, IID_ICompressorSettings))
        return GetInterface(static_cast<ICompressorSettings*>(this), ppv);
    if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMStreamConfig))
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (IsEqualIID(riid, IID_IAMVideoCompression))
        return GetInterface(static_cast<IAMVideoCompression*>(this), ppv);
    return CVideoTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// A filter with one version never changes m_version from its initial 3, so it reports FOURCC_YQJ3
// throughout.
DWORD CCompressorFilter::OutputFourcc() const { return m_version == 4 ? FOURCC_XK40 : FOURCC_YQJ3; }

// ---------------------------------------------------------------- media types

HRESULT CCompressorFilter::CheckInputType(const CMediaType* mtIn) {
    // A wrong format type gives E_INVALIDARG and any other mismatch E_FAIL. The sign of the height
    // is not examined, so bottom-up and top-down pictures both pass.
    if (!IsEqualGUID(*mtIn->FormatType(), FORMAT_VideoInfo))
        return E_INVALIDARG;
    const BITMAPINFOHEADER* bih = VideoInfoHeader(*mtIn);
    if (bih && IsEqualGUID(*mtIn->Type(), MEDIATYPE_Video) && IsEqualGUID(*mtIn->Subtype(), MEDIASUBTYPE_RGB24) &&
        bih->biBitCount == 24)
        return S_OK;
    return E_FAIL;
}

// Only the input decides; the proposed output type is ignored. The E_INVALIDARG of CheckInputType
// is folded into E_FAIL here.
HRESULT CCompressorFilter::CheckTransform(const CMediaType* mtIn, const CMediaType*) {
    return CheckInputType(mtIn) == S_OK ? S_OK : E_FAIL;
}

// Builds the type from the given header and version instead of the members, so Transform can use
// it for a new input format before it commits the new size.
HRESULT CCompressorFilter::MakeOutputType(const BITMAPINFOHEADER& input, int version, CMediaType* pmt) const {
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Video);
    const FOURCCMap subtype(version == 4 ? FOURCC_XK40 : FOURCC_YQJ3);
    pmt->SetSubtype(&subtype);
    pmt->SetFormatType(&FORMAT_VideoInfo);
    pmt->SetTemporalCompression(TRUE);
    // Coded frames differ in length, so no fixed sample size is announced.
    pmt->SetVariableSize();
    auto* vi = reinterpret_cast<VIDEOINFO*>(pmt->AllocFormatBuffer(kOutputFormatBytes));
    if (!vi)
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER& bih = vi->bmiHeader;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = input.biWidth;
    // Copied with its sign, so the orientation of the input stays visible downstream.
    bih.biHeight = input.biHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = version == 4 ? FOURCC_XK40 : FOURCC_YQJ3;
    // The size of the uncompressed 24-bit picture, not of a coded frame: 320 x 240 gives 960 * 240
    // = 230400.
    bih.biSizeImage = DIBSIZE(bih);
    return S_OK;
}

// With two versions, position 0 is version 4 and position 1 is version 3. With one version,
// position 0 is version 3 and the list ends there. GetFormat relies on this numbering.
HRESULT CCompressorFilter::GetMediaType(int iPosition, CMediaType* pMediaType) {
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > (m_traits.twoVersions ? 1 : 0))
        return VFW_S_NO_MORE_ITEMS;
    BITMAPINFOHEADER input{};
    {
        // The size is refreshed and copied under the lock, which is released before the type is
        // built. Without a connected input the last known size is used, which is 0 x 0 at first.
        CAutoLock lock(&m_csSettings);
        if (m_pInput && m_pInput->IsConnected()) {
            if (const BITMAPINFOHEADER* bih = VideoInfoHeader(m_pInput->CurrentMediaType())) {
                m_width = bih->biWidth;
                m_height = std::abs(bih->biHeight);
                m_inputHeight = bih->biHeight;
            }
        }
        input.biWidth = m_width;
        input.biHeight = m_inputHeight;
    }
    const int version = m_traits.twoVersions && iPosition == 0 ? 4 : 3;
    return MakeOutputType(input, version, pMediaType);
}

// The input side records the picture size, the output side records which bitstream version
// downstream agreed to. An input type without a video header leaves the stored size as it was.
HRESULT CCompressorFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
    const BITMAPINFOHEADER* bih = VideoInfoHeader(*pmt);
    if (direction == PINDIR_INPUT) {
        // The picture size is the agreed type's, not that of a candidate checked earlier.
        if (bih) {
            CAutoLock lock(&m_csSettings);
            m_width = bih->biWidth;
            m_height = std::abs(bih->biHeight);
            m_inputHeight = bih->biHeight;
        }
        return S_OK;
    }
    // With a single version there is nothing to choose, so the output type is accepted without a
    // look at it.
    if (!m_traits.twoVersions)
        return S_OK;
    if (!bih)
        return E_INVALIDARG;
    CAutoLock lock(&m_csSettings);
    // The agreed compression code becomes m_version, which Transform passes to the coder; an
    // unknown code is refused and leaves the version unchanged.
    if (bih->biCompression == FOURCC_XK40)
        m_version = 4;
    else if (bih->biCompression == FOURCC_YQJ3)
        m_version = 3;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CCompressorFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) {
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    const BITMAPINFOHEADER* bih = VideoInfoHeader(m_pInput->CurrentMediaType());
    if (!bih)
        return E_UNEXPECTED;
    pProp->cBuffers = 8;
    // Room for an uncompressed 24-bit picture, with each side counted as at least 256 so that
    // small pictures still get a generous buffer: 320 x 240 gives 320 * 256 * 3 = 245760 bytes.
    pProp->cbBuffer = std::max<LONG>(bih->biWidth, 256) * std::max<LONG>(bih->biHeight, 256) * 3;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pProp, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may grant less than was asked for; fewer than eight buffers refuses the
    // connection.
    return actual.cBuffers < 8 ? E_FAIL : S_OK;
}

// A new run starts with a key frame, because a receiver has no earlier picture to apply a delta
// to. The refresh timer restarts too, so that time spent stopped does not count. The lock is
// released before the base class is called.
HRESULT CCompressorFilter::StartStreaming() {
    {
        CAutoLock lock(&m_csSettings);
        ClearStatistics();
        m_coder.RequestKeyFrame();
        m_lastRefresh = GetTickCount();
        m_coder.StartStream();
    }
    return CVideoTransformFilter::StartStreaming();
}

// ------------------------------------------------------------------ transform

void CCompressorFilter::ClearStatistics() {
    // Zero marks that no measuring window is open; TransformLocked then starts one at the tick of
    // the next frame. Callers hold m_csSettings.
    m_windowStart = 0;
    m_windowFrames = 0;
    m_achievedRate = 0.0f;
}

// The filter's way of holding a frame back: the sample succeeds with length 0, and the decoder's
// Receive drops such samples. The sync point is cleared because an empty sample is no place to
// start decoding.
HRESULT CCompressorFilter::EmptySample(IMediaSample* pOut, bool preroll) {
    pOut->SetActualDataLength(0);
    pOut->SetSyncPoint(FALSE);
    if (preroll)
        pOut->SetPreroll(TRUE);
    return S_OK;
}

// The lock is held for the whole frame, so SetSettings cannot change values halfway through and
// its caller waits until the frame is done.
HRESULT CCompressorFilter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
    CAutoLock lock(&m_csSettings);
    return Guarded([&] { return TransformLocked(pIn, pOut); });
}

HRESULT CCompressorFilter::TransformLocked(IMediaSample* pIn, IMediaSample* pOut) {
    DWORD now = GetTickCount();
    const DWORD refresh = m_codecMode.load() == 0 ? kRefreshMode0 : m_traits.refreshMode1;
    // The unsigned difference stays right when the tick count wraps after about 49.7 days: from
    // 0xFFFFFFF0 to 0x10 it gives 32. Key frames requested elsewhere do not restart this timer.
    if (now - m_lastRefresh > refresh) {
        m_coder.RequestKeyFrame();
        m_lastRefresh = now;
    }
    if (m_windowStart == 0)
        m_windowStart = now;

    // The gate is asked before the input is touched, so a refused frame costs no coding.
    // MeasureOnly still runs the coder, but its output is thrown away further down.
    const lmvideo::CRateGate::Verdict verdict = m_gate.Admit(now, m_settings.rateControl != 0, m_settings.frameRate,
                                                             m_settings.maxFrameRate, m_keyPending);
    if (verdict == lmvideo::CRateGate::Verdict::Refuse)
        return EmptySample(pOut, false);
    const bool measureOnly = verdict == lmvideo::CRateGate::Verdict::MeasureOnly;

    BYTE* input = nullptr;
    HRESULT hr = pIn->GetPointer(&input);
    if (FAILED(hr))
        return hr;
    const LONG inputBytes = pIn->GetActualDataLength();
    const LONG frameBytes = Stride(m_width) * m_height;
    // The length is checked against padded rows: 5 x 4 pixels need 16 * 4 = 64 bytes. With
    // exactInputSize only 64 will do; otherwise a longer sample is accepted as well. A mismatch
    // drops the frame without stopping the stream.
    if (m_traits.exactInputSize ? inputBytes != frameBytes : inputBytes < frameBytes) {
        m_bSampleSkipped = TRUE;
        return EmptySample(pOut, false);
    }

    BYTE* output = nullptr;
    hr = pOut->GetPointer(&output);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME start = 0, stop = 0;
    // Times are passed on only if the input has them, so the output never carries made-up zeros.
    if (SUCCEEDED(pIn->GetTime(&start, &stop)))
        pOut->SetTime(&start, &stop);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (SUCCEEDED(pIn->GetMediaTime(&mediaStart, &mediaStop)))
        pOut->SetMediaTime(&mediaStart, &mediaStop);

    AM_MEDIA_TYPE* changed = nullptr;
    // S_OK means that this sample brings a new format, S_FALSE that nothing changed. The returned
    // type belongs to the caller, so it is copied and freed at once, before any of the early
    // returns below.
    if (pIn->GetMediaType(&changed) == S_OK && changed) {
        CMediaType inputType(*changed);
        DeleteMediaType(changed);
        const BITMAPINFOHEADER* bih = VideoInfoHeader(inputType);
        if (!bih || CheckInputType(&inputType) != S_OK)
            return E_FAIL;
        BITMAPINFOHEADER header{};
        std::memcpy(&header, bih, sizeof header);
        CMediaType outputType;
        hr = MakeOutputType(header, m_version, &outputType);
        if (FAILED(hr))
            return hr;
        // The rest of the input's format block travels along, as far as it fits.
        const ULONG copy = std::min(inputType.FormatLength(), kOutputFormatBytes);
        BYTE* format = outputType.Format();
        // This overwrites the header MakeOutputType has just filled in, so compression, bit count
        // and image size must be set again afterwards.
        std::memcpy(format, inputType.Format(), copy);
        BITMAPINFOHEADER& out = HEADER(format)[0];
        out.biCompression = OutputFourcc();
        out.biBitCount = 24;
        out.biSizeImage = DIBSIZE(out);
        m_width = out.biWidth;
        m_height = std::abs(out.biHeight);
        m_inputHeight = out.biHeight;
        // Attaching the type to the sample tells downstream that the format changes with this very
        // frame.
        pOut->SetMediaType(&outputType);
    }

    // The settings are handed over for every frame, so a SetSettings call takes effect on the next
    // one without further signalling.
    lmvideo::FrameCoderSettings coderSettings;
    coderSettings.block = m_settings.block;
    coderSettings.sadThreshold = static_cast<uint32_t>(m_settings.sad);
    coderSettings.fluctuationThreshold = static_cast<uint32_t>(m_settings.fluctuation);
    coderSettings.kps = m_settings.kps;
    coderSettings.vector = m_settings.vector;
    m_coder.SetSettings(coderSettings);
    m_coder.SetVersion4(m_version == 4);
    m_coder.SetCodecMode(m_codecMode.load());
    // Configure gets the rate by pointer and may change it. The result is written back below, so
    // the gate and the statistics work with the rate the coder really uses.
    float rate = m_settings.frameRate;
    const int32_t configured =
        m_coder.Configure(m_width, m_height, lmvideo::kPictureRgb24, m_settings.channel,
                          static_cast<uint32_t>(m_settings.keySize), static_cast<uint32_t>(m_settings.diffSize), &rate,
                          true);
    // A negative result has the top bit set and therefore already reads as a failed HRESULT.
    if (configured < 0)
        return configured;
    m_settings.frameRate = rate;

    // The first frame to get this far fixes the byte size, and a later frame with another size
    // fails: after 230400 for 320 x 240, only 230400 is accepted.
    if (m_lockedFrameSize == 0)
        m_lockedFrameSize = frameBytes;
    else if (m_lockedFrameSize != frameBytes)
        return E_FAIL;

    // Read once, so that the offset and the byte written agree even if SetModeByte is called
    // during this frame.
    const bool modeByte = m_modeByte.load();
    const LONG capacity = pOut->GetSize();
    const LONG offset = modeByte ? 1 : 0;
    // Leaves at least one byte for the coder and keeps capacity - offset from going negative and
    // turning into a huge size_t.
    if (capacity <= offset)
        return E_FAIL;
    if (modeByte)
        output[0] = static_cast<BYTE>(m_codecMode.load());
    bool key = false;
    size_t length = 0;
    const int32_t coded = m_coder.EncodeFrame(input, static_cast<size_t>(inputBytes), output + offset,
                                              static_cast<size_t>(capacity - offset), &key, &length);
    if (coded < 0)
        return coded;
    lmvideo::CodecDebugLog(measureOnly ? "OnlyCalc.Frame = %s." : "Frame = %s.", key ? "key" : "delta");

    // Either the coder produced nothing or the gate wanted the frame coded but not sent.
    if (length == 0 || measureOnly)
        return EmptySample(pOut, true);
    // The first frame that could be sent is withheld. The receiver has not seen it, so a new key
    // frame is requested for the next one to build on.
    if (m_keyPending) {
        m_keyPending = false;
        m_coder.RequestKeyFrame();
        return EmptySample(pOut, true);
    }
    // The coder's length does not include the mode byte: 1200 coded bytes with the mode byte on
    // make a sample of 1201.
    pOut->SetActualDataLength(static_cast<LONG>(length) + offset);
    pOut->SetSyncPoint(key ? TRUE : FALSE);
    // A key frame is never marked as preroll or as a discontinuity, whatever the input says; a
    // delta frame inherits both flags.
    pOut->SetPreroll(!key && pIn->IsPreroll() == S_OK);
    pOut->SetDiscontinuity(!key && pIn->IsDiscontinuity() == S_OK);

    ++m_windowFrames;
    // A window spans about two seconds of delivered frames: 4 at a rate of 2.0, 6 at 2.5. The test
    // is for equality, so SetSettings must clear the count, or a lowered rate could leave it
    // already past the target.
    if (m_windowFrames == 2 * static_cast<WORD>(std::ceil(m_settings.frameRate))) {
        // At least 1 ms, because the tick count may not have moved and the division needs a
        // nonzero value. Four frames in 2000 ms give 4 * 1000 / 2000 = 2.0.
        const DWORD elapsed = std::max<DWORD>(now - m_windowStart, 1);
        m_achievedRate = static_cast<float>(m_windowFrames) * 1000.0f / static_cast<float>(elapsed);
        m_windowStart = now;
        m_windowFrames = 0;
    }
    return S_OK;
}

// -------------------------------------------------------- IAMVideoCompression

STDMETHODIMP CCompressorFilter::GetInfo(LPWSTR version, int* versionSize, LPWSTR description, int* descriptionSize,
                                        LONG* keyFrameRate, LONG* pFramesPerKey, double* quality,
                                        LONG* capabilities) {
    const int chars = lstrlenW(m_traits.name);
    // Sizes are in bytes and include the terminating null.
    const int bytes = (chars + 1) * static_cast<int>(sizeof(WCHAR));
    auto copy = [&](LPWSTR buffer, int* size) {
        if (!size)
            return;
        // Copies as much as fits and always terminates: a size of 10 bytes holds 5 characters, so
        // 4 are copied. The size needed is returned in any case, so a caller can ask with a null
        // buffer first.
        if (buffer && *size / 2 > 0) {
            const int n = std::min(chars, *size / 2 - 1);
            std::memcpy(buffer, m_traits.name, n * sizeof(WCHAR));
            buffer[n] = L'\0';
        }
        *size = bytes;
    };
    copy(version, versionSize);
    copy(description, descriptionSize);
    // Zero capabilities tell the caller that none of the optional controls exist, which agrees
    // with the E_NOTIMPL of the other methods of this interface.
    if (keyFrameRate)
        *keyFrameRate = 0;
    if (pFramesPerKey)
        *pFramesPerKey = 0;
    if (quality)
        *quality = 0;
    if (capabilities)
        *capabilities = 0;
    return S_OK;
}

// ------------------------------------------------------------ IAMStreamConfig

STDMETHODIMP CCompressorFilter::SetFormat(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return E_POINTER;
    CAutoLock lock(&m_csSettings);
    // The version may change only while the filter is stopped, since a running stream has already
    // announced its code downstream.
    if (!IsStopped())
        return E_UNEXPECTED;
    if (!m_traits.twoVersions)
        return S_OK;
    // Only the compression code is taken from the type; size and rate are ignored. An unknown code
    // leaves the version as it was and still returns S_OK.
    if (const BITMAPINFOHEADER* bih = VideoInfoHeader(*pmt)) {
        if (bih->biCompression == FOURCC_XK40)
            m_version = 4;
        else if (bih->biCompression == FOURCC_YQJ3)
            m_version = 3;
    }
    return S_OK;
}

STDMETHODIMP CCompressorFilter::GetFormat(AM_MEDIA_TYPE** ppmt) {
    if (!ppmt)
        return E_POINTER;
    *ppmt = nullptr;
    // The lock covers just the copy of the version, because GetMediaType takes it again for
    // itself.
    return Guarded([&]() -> HRESULT {
        int version;
        {
            CAutoLock lock(&m_csSettings);
            version = m_version;
        }
        CMediaType mt;
        // Maps the version back to the numbering of GetMediaType: version 4 is position 0, version
        // 3 is position 1, or position 0 if it is the only one.
        HRESULT hr = GetMediaType(m_traits.twoVersions && version != 4 ? 1 : 0, &mt);
        // VFW_S_NO_MORE_ITEMS is a success code but leaves no usable type, so it is turned into a
        // failure.
        if (hr != S_OK)
            return FAILED(hr) ? hr : E_FAIL;
        *ppmt = CreateMediaType(&mt);
        // On success the caller owns the type and frees it with DeleteMediaType.
        return *ppmt ? S_OK : E_OUTOFMEMORY;
    });
}

// The size returned here is what the caller must allocate for the pSCC buffer of GetStreamCaps.
STDMETHODIMP CCompressorFilter::GetNumberOfCapabilities(int* piCount, int* piSize) {
    if (!piCount || !piSize)
        return E_POINTER;
    *piCount = 1;
    *piSize = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

STDMETHODIMP CCompressorFilter::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) {
    if (iIndex != 0)
        return E_INVALIDARG;
    if (!ppmt || !pSCC)
        return E_POINTER;
    // The type comes from GetFormat, so the one capability entry describes the version selected at
    // the moment.
    HRESULT hr = GetFormat(ppmt);
    if (FAILED(hr))
        return hr;
    auto* caps = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(pSCC);
    std::memset(caps, 0, sizeof *caps);
    CAutoLock lock(&m_csSettings);
    caps->guid = MEDIATYPE_Video;
    // Zero until an input type has been agreed.
    caps->InputSize.cx = m_width;
    caps->InputSize.cy = m_height;
    caps->MinOutputSize.cx = 4;
    caps->MinOutputSize.cy = 4;
    caps->MaxOutputSize.cx = 2048;
    caps->MaxOutputSize.cy = 2048;
    caps->MaxBitsPerSecond = m_settings.channel;
    return S_OK;
}

// -------------------------------------------------------- private interfaces

STDMETHODIMP CCompressorFilter::GetSettings(int* KeySize, int* DiffSize, int* Channel, int* Block, BYTE* Vector,
                                            float* FrameRate, float* MaxFrameRate, int* RateControl, int* SAD,
                                            int* Fluctuation, BYTE* KPS) {
    // All pointers are checked before the first write, so a failing call changes nothing at the
    // caller's end.
    if (!KeySize || !DiffSize || !Channel || !Block || !Vector || !FrameRate || !MaxFrameRate || !RateControl ||
        !SAD || !Fluctuation || !KPS)
        return E_POINTER;
    // The frame rate returned can differ from the one set, because TransformLocked stores the
    // coder's adjusted rate in the same field.
    CAutoLock lock(&m_csSettings);
    *KeySize = m_settings.keySize;
    *DiffSize = m_settings.diffSize;
    *Channel = m_settings.channel;
    *Block = m_settings.block;
    *Vector = m_settings.vector;
    *FrameRate = m_settings.frameRate;
    *MaxFrameRate = m_settings.maxFrameRate;
    *RateControl = m_settings.rateControl;
    *SAD = m_settings.sad;
    *Fluctuation = m_settings.fluctuation;
    *KPS = m_settings.kps;
    return S_OK;
}

// Values are stored as given; the limits in FromProfile apply when they are read back from the
// profile.
STDMETHODIMP CCompressorFilter::SetSettings(int KeySize, int DiffSize, int Channel, int Block, BYTE Vector,
                                            float FrameRate, float MaxFrameRate, int RateControl, int SAD,
                                            int Fluctuation, BYTE KPS) {
    CAutoLock lock(&m_csSettings);
    m_settings.keySize = KeySize;
    m_settings.diffSize = DiffSize;
    m_settings.channel = Channel;
    m_settings.block = Block;
    m_settings.vector = Vector;
    m_settings.frameRate = FrameRate;
    m_settings.maxFrameRate = MaxFrameRate;
    m_settings.rateControl = RateControl;
    m_settings.sad = SAD;
    m_settings.fluctuation = Fluctuation;
    m_settings.kps = KPS;
    // Written while the lock is held, so that two callers cannot leave a mixture of their values
    // in the profile.
    m_settings.WriteProfile();
    // A rate measured partly under the old settings would mean nothing, so the window starts
    // afresh.
    ClearStatistics();
    return S_OK;
}

// Waits for a frame in progress, so the request applies to the next one coded.
STDMETHODIMP CCompressorFilter::RequestKeyFrame() {
    CAutoLock lock(&m_csSettings);
    m_coder.RequestKeyFrame();
    return S_OK;
}

STDMETHODIMP CCompressorFilter::SetCodecMode(int mode) {
    // The mode also selects the refresh interval in TransformLocked. It is atomic, so this call
    // does not wait for a frame being coded.
    if (mode != 0 && mode != 1)
        return E_INVALIDARG;
    // Taken over by the next frame, which the coder then codes as a key frame.
    m_codecMode.store(mode);
    return S_OK;
}

// The rate of the last full window of delivered frames, and 0 until one has been completed after a
// clear.
STDMETHODIMP CCompressorFilter::GetFrameRate(float* rate) {
    if (!rate)
        return E_POINTER;
    CAutoLock lock(&m_csSettings);
    *rate = m_achievedRate;
    return S_OK;
}

// Besides clearing the figures this forces a key frame, so calling it often makes the stream
// larger.
STDMETHODIMP CCompressorFilter::ResetStatistics() {
    CAutoLock lock(&m_csSettings);
    ClearStatistics();
    m_coder.RequestKeyFrame();
    return S_OK;
}

// Any other code is ignored and still returns S_OK.
STDMETHODIMP CCompressorFilter::RequestKeyIfZero(int code, int) {
    CAutoLock lock(&m_csSettings);
    if (code == 0)
        m_coder.RequestKeyFrame();
    return S_OK;
}

// Puts the codec mode in front of each coded frame as one extra byte. The receiver has to strip
// it, so both ends must agree on the setting.
STDMETHODIMP CCompressorFilter::SetModeByte(BOOL on) {
    m_modeByte.store(on != FALSE);
    return S_OK;
}

// The caller frees the returned array with CoTaskMemFree.
STDMETHODIMP CCompressorFilter::GetPages(CAUUID* pPages) { return AllocPageList(pPages, {*m_traits.pageClsid}); }
