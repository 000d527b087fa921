/*
 * A DirectShow source filter that plays an AV3 recording through a video and an audio pin. Each
 * pin's worker thread opens the file for itself, so the two streams have separate read positions
 * and clocks; FillBuffer then takes the next record, sleeps until it is due and copies its
 * payload. File name and picture size belong to the filter and are guarded by m_settingsLock. They
 * are read when a thread starts and when the video type is offered, so ReadHeader has to come
 * before the video pin connects for the size to count.
 */
#include "Av3FileSource.h"

#include "VorbisMediaType.h"
#include "VorbisStream.h"

#include <algorithm>
#include <exception>
#include <new>

namespace {

constexpr char kSection[] = "KVFile";
constexpr char kFileNameKey[] = "FileName";
constexpr ULONG kVideoInfoSize = 1128;
// A longer audio payload makes FillBuffer fail unless the allocator granted a larger buffer.
constexpr long kAudioBufferSize = 1024;
// Pacing sleeps are cut into steps so that a stop is not held up.
constexpr DWORD kSleepStepMs = 20;

const AMOVIESETUP_MEDIATYPE kVideoType[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"VideoOutput"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kVideoType},
};

}  // namespace

extern const AMOVIESETUP_FILTER g_FileSourceSetup = {&CLSID_KOVIRFileSource, L"KOVIRFileSource30", MERIT_UNLIKELY, 1,
                                                     kPins};

bool Av3Win32File::Open(const std::string& path)
{
    // Lets the object be opened again without leaking the earlier handle.
    Close();
    // Sharing for reading lets both pins hold the file at once. It cannot be opened while another
    // handle has it open for writing.
    m_file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

void Av3Win32File::Close()
{
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
}

uint64_t Av3Win32File::Size()
{
    LARGE_INTEGER size{};
    // A failure reads as length 0, which Av3Reader::Open rejects as too short for a header.
    if (m_file == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_file, &size))
        return 0;
    return uint64_t(size.QuadPart);
}

bool Av3Win32File::ReadAt(uint64_t offset, void* dest, std::size_t size)
{
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset);
    // Seeking and reading are two steps on one handle, so two threads must not share an object of
    // this class.
    if (!SetFilePointerEx(m_file, position, nullptr, FILE_BEGIN))
        return false;
    auto* out = static_cast<BYTE*>(dest);
    while (size > 0) {
        // ReadFile takes a 32-bit count, so large reads go in pieces of at most 1 GiB.
        DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
        DWORD read = 0;
        // Success with 0 bytes means the end of the file; without that test the loop would never
        // end.
        if (!ReadFile(m_file, out, chunk, &read, nullptr) || read == 0)
            return false;
        out += read;
        size -= read;
    }
    return true;
}

HRESULT CFileSource::Open(const std::string& name, bool video)
{
    Close();
    m_stream = video ? Av3Stream::Video : Av3Stream::Audio;
    m_first = true;
    if (!m_file.Open(name))
        return E_FAIL;
    // The reader keeps a pointer to m_file, so the file has to stay at its address and open as
    // long as the reader is used.
    if (!m_reader.Open(m_file, m_stream)) {
        m_file.Close();
        return E_FAIL;
    }
    // Deltas count from this moment, so time spent before the first FillBuffer already belongs to
    // the playing time.
    m_pacer.Start(GetTickCount());
    return S_OK;
}

void CFileSource::Close()
{
    m_file.Close();
    m_reader = Av3Reader();
    m_pacer = Av3Pacer();
}

// Fills one sample. S_OK hands it on, S_FALSE makes the base class end the stream, and an error
// code aborts it. The sleep is passed in by the pin, which alone can see a pending stop command; a
// sleep that returns false was interrupted.
HRESULT CFileSource::FillBuffer(IMediaSample* sample, const Sleeper& sleep)
{
    try {
        BYTE* data = nullptr;
        HRESULT hr = sample->GetPointer(&data);
        if (FAILED(hr))
            return hr;
        // Samples are reused, so length and flags are reset before a path can return. There are no
        // time stamps because the pacing is done by sleeping here.
        sample->SetActualDataLength(0);
        sample->SetTime(nullptr, nullptr);
        sample->SetDiscontinuity(FALSE);
        sample->SetPreroll(FALSE);
        sample->SetSyncPoint(TRUE);

        // The first video sample is empty and marked as a discontinuity. No record is read for it,
        // so the first one in the file goes into the next sample.
        if (m_stream == Av3Stream::Video && m_first) {
            m_first = false;
            sample->SetDiscontinuity(TRUE);
            CountSample(0);
            return S_OK;
        }
        m_first = false;

        auto record = m_reader.Next();
        if (!record)
            return S_FALSE;
        // The stream clock moves on even if the sleep is then interrupted.
        DWORD delay = m_pacer.Delay(record->header.deltaMs, GetTickCount(), m_stream);
        if (delay > 0 && !sleep(delay))
            return S_FALSE;

        // The length comes from the file and can reach 65535, so it is compared with the buffer
        // before anything is copied.
        long size = sample->GetSize();
        if (size < 0 || record->header.payloadLength > std::size_t(size))
            return E_FAIL;
        sample->SetSyncPoint(record->header.sync ? TRUE : FALSE);
        if (!m_reader.ReadPayload(*record, data))
            return E_FAIL;
        sample->SetActualDataLength(record->header.payloadLength);
        CountSample(record->header.payloadLength);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

CKOVIRSourceStream::CKOVIRSourceStream(CKOVIRSource* filter, bool video, HRESULT* phr)
    : CSourceStream(video ? "Video output" : "Audio output", phr, filter, video ? L"VideoOutput" : L"AudioOutput"),
      m_source(filter),
      m_video(video)
{
}

HRESULT CKOVIRSourceStream::OnThreadCreate()
{
    // Fetched before m_pinLock is taken, so the pin lock and the settings lock are not held
    // together here.
    std::string name = m_source->FileName();
    CAutoLock lock(&m_pinLock);
    auto reader = std::unique_ptr<CFileSource>(new (std::nothrow) CFileSource);
    if (!reader)
        return E_OUTOFMEMORY;
    if (FAILED(reader->Open(name, m_video)))
        return E_FAIL;
    // Stored after the file was opened, so FillBuffer never meets a reader whose Open failed.
    m_reader = std::move(reader);
    return S_OK;
}

HRESULT CKOVIRSourceStream::OnThreadDestroy()
{
    CAutoLock lock(&m_pinLock);
    if (m_reader)
        m_reader->Close();
    m_reader.reset();
    return S_OK;
}

// Waits in steps and returns false as soon as a stop or exit is pending. A wait of 50 ms becomes
// sleeps of about 20, 20 and 10.
bool CKOVIRSourceStream::PacingSleep(DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        Command command;
        // CheckRequest looks at the command without answering it, so it remains for the worker
        // loop of the base class.
        if (CheckRequest(&command) && (command == CMD_STOP || command == CMD_EXIT))
            return false;
        // Unsigned subtraction gives the right time across a wrap of the tick count.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return true;
        Sleep(std::min(ms - elapsed, kSleepStepMs));
    }
}

HRESULT CKOVIRSourceStream::FillBuffer(IMediaSample* pSample)
{
    // Held during the pacing sleep too, so another call that takes this pin's lock waits until the
    // sample is done.
    CAutoLock lock(&m_pinLock);
    if (!m_reader)
        return E_UNEXPECTED;
    return m_reader->FillBuffer(pSample, [this](DWORD ms) { return PacingSleep(ms); });
}

// Offers two types that share size and format and differ in subtype and compression code: position
// 0 is the coded picture, position 1 the uncoded one.
HRESULT CKOVIRVideoSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition >= 2)
        return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType)
        return E_POINTER;
    DWORD width = 0, height = 0;
    m_source->PictureSize(&width, &height);
    pMediaType->ResetFormatBuffer();
    pMediaType->InitMediaType();
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(pMediaType->AllocFormatBuffer(kVideoInfoSize));
    if (!info)
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER& bmi = info->bmiHeader;
    bmi.biSize = sizeof(BITMAPINFOHEADER);
    bmi.biWidth = LONG(width);
    bmi.biHeight = LONG(height);
    bmi.biPlanes = 1;
    bmi.biBitCount = 24;
    // Needs width, height and bit count set first. Rows are padded to 4 bytes, so 320 x 240 at 24
    // bits gives 960 * 240 = 230400. DecideBufferSize takes the buffer size from here.
    bmi.biSizeImage = DIBSIZE(bmi);
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    // Not every sample can be decoded by itself; FillBuffer marks the ones that can from the
    // record's sync bit.
    pMediaType->SetTemporalCompression(TRUE);
    pMediaType->SetVariableSize();
    if (iPosition == 0) {
        bmi.biCompression = MAKEFOURCC('x', 'k', '4', '0');
        // FOURCCMap puts the code into the first field of the standard FOURCC GUID, so subtype and
        // biCompression agree.
        FOURCCMap subtype(bmi.biCompression);
        pMediaType->SetSubtype(&subtype);
    } else {
        // {B74D228B-F9D6-4411-AD76-EA5A6D0B20DC}
        static const GUID kUncoded = {0xB74D228B, 0xF9D6, 0x4411, {0xAD, 0x76, 0xEA, 0x5A, 0x6D, 0x0B, 0x20, 0xDC}};
        bmi.biCompression = 0;
        pMediaType->SetSubtype(&kUncoded);
    }
    return S_OK;
}

HRESULT CKOVIRVideoSourceStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    if (!pAlloc || !pRequest)
        return E_POINTER;
    CAutoLock lock(m_source->pStateLock());
    const CMediaType& mt = CurrentMediaType();
    // The format block must be long enough before it is read as a VIDEOINFOHEADER.
    if (!mt.Format() || mt.FormatLength() < sizeof(VIDEOINFOHEADER))
        return E_FAIL;
    auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
    pRequest->cBuffers = 1;
    // One uncompressed picture is the limit for coded records as well; a larger payload fails in
    // FillBuffer.
    pRequest->cbBuffer = long(info->bmiHeader.biSizeImage);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    // SetProperties can succeed and still grant less than was asked, so the actual size is
    // compared.
    return actual.cbBuffer < pRequest->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CKOVIRAudioSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition >= 1)
        return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType)
        return E_POINTER;
    CAutoLock lock(&m_pinLock);
    // Creating an encoder just for its headers is done once; later calls reuse the block under the
    // pin's lock.
    if (!m_formatBlock) {
        try {
            // The file holds no header packets: they are those of the one
            // stream set-up that every recording encoder uses.
            VorbisEncoder encoder(VorbisStream::kFileSourceBlockAlign, VorbisStream::kFileSourceContext);
            m_formatBlock = encoder.FormatBlock();
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }
    return BuildVorbisType(pMediaType, *m_formatBlock);
}

HRESULT CKOVIRAudioSourceStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    if (!pAlloc || !pRequest)
        return E_POINTER;
    pRequest->cBuffers = 1;
    pRequest->cbBuffer = kAudioBufferSize;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < kAudioBufferSize ? E_FAIL : S_OK;
}

CKOVIRSource::CKOVIRSource(LPUNKNOWN pUnk, HRESULT* phr) : CSource("KOVIRFileSource", pUnk, CLSID_KOVIRFileSource)
{
    // The two spare bytes make an overlong name visible. GetProfileStringA returns the length
    // without the terminating zero, so a cut-off text gives kMaxPath + 1 and is ignored, while one
    // of exactly kMaxPath is accepted.
    char name[kMaxPath + 2] = {};
    DWORD length = GetProfileStringA(kSection, kFileNameKey, "", name, sizeof name);
    if (length <= kMaxPath)
        m_fileName.assign(name, length);

    HRESULT hr = S_OK;
    // Each pin adds itself to the filter in the base constructor and is deleted by the CSource
    // destructor, so these pointers do not own them.
    m_video = new (std::nothrow) CKOVIRVideoSourceStream(this, &hr);
    if (m_video)
        m_audio = new (std::nothrow) CKOVIRAudioSourceStream(this, &hr);
    if (!m_video || !m_audio)
        hr = E_OUTOFMEMORY;
    if (FAILED(hr) && phr)
        *phr = hr;
}

CUnknown* CKOVIRSource::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    auto* source = new (std::nothrow) CKOVIRSource(pUnk, &hr);
    if (!source) {
        hr = E_OUTOFMEMORY;
    } else if (FAILED(hr)) {
        // Whatever code the constructor gave, the caller gets a null pointer and E_OUTOFMEMORY.
        delete source;
        source = nullptr;
        hr = E_OUTOFMEMORY;
    }
    if (phr)
        *phr = hr;
    return source;
}

HRESULT STDMETHODCALLTYPE CKOVIRSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // The casts choose the right base of the filter, as each interface has its own method table.
    // Other interfaces are left to CSource.
    if (IsEqualIID(riid, IID_IAVStat))
        return GetInterface(static_cast<IAVStat*>(this), ppv);
    if (IsEqualIID(riid, IID_IAVFileReader))
        return GetInterface(static_cast<IAVFileReader*>(this), ppv);
    if (IsEqualIID(riid, IID_IFileSourceFilter))
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

LPAMOVIESETUP_FILTER CKOVIRSource::GetSetupData() { return const_cast<LPAMOVIESETUP_FILTER>(&g_FileSourceSetup); }

std::string CKOVIRSource::FileName()
{
    CAutoLock lock(&m_settingsLock);
    return m_fileName;
}

void CKOVIRSource::PictureSize(DWORD* width, DWORD* height)
{
    CAutoLock lock(&m_settingsLock);
    *width = m_width;
    *height = m_height;
}

STDMETHODIMP CKOVIRSource::GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs)
{
    if (!samples || !bytes || !failures || !elapsedMs)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    // Figures are given while the filter runs; in other states the call fails and the outputs stay
    // untouched.
    if (m_State != State_Running)
        return E_FAIL;
    // One branch is cast to the common base because the two pin classes have no conversion to each
    // other.
    CKOVIRSourceStream* pin = video ? static_cast<CKOVIRSourceStream*>(m_video) : m_audio;
    CFileSource* reader = pin ? pin->Reader() : nullptr;
    if (!reader)
        return E_FAIL;
    reader->ReadStat(samples, bytes, failures, elapsedMs);
    return S_OK;
}

STDMETHODIMP CKOVIRSource::Reset()
{
    CAutoLock lock(pStateLock());
    for (CKOVIRSourceStream* pin : {static_cast<CKOVIRSourceStream*>(m_video), static_cast<CKOVIRSourceStream*>(m_audio)}) {
        // A pin without a running thread has no reader and is passed over, so Reset succeeds in
        // any state.
        if (pin && pin->Reader())
            pin->Reader()->ResetStat();
    }
    return S_OK;
}

// Besides returning the header's fields, this makes the path the filter's current file and keeps
// its picture size for the video type. A thread that is already playing keeps the file it opened;
// the new name counts from the next thread start.
STDMETHODIMP CKOVIRSource::ReadHeader(const char* path, BYTE* hasAudio, BYTE* hasVideo, BYTE* codecMode,
                                      BYTE* audioFlag, WORD* width, WORD* height)
{
    if (!path || !hasAudio || !hasVideo || !codecMode || !audioFlag || !width || !height)
        return E_POINTER;
    // Looks at no more than kMaxPath + 1 bytes, enough to tell a name that is too long.
    std::size_t length = strnlen(path, kMaxPath + 1);
    if (length > kMaxPath)
        return E_INVALIDARG;
    CAutoLock lock(pStateLock());
    Av3Win32File file;
    uint8_t bytes[Av3FileHeader::kSize];
    if (!file.Open(path) || !file.ReadAt(0, bytes, sizeof bytes))
        return E_FAIL;
    auto header = Av3FileHeader::Parse(bytes, sizeof bytes);
    if (!header)
        return E_FAIL;
    Av3Info info = header->Info();
    *hasAudio = info.hasAudio;
    *hasVideo = info.hasVideo;
    *codecMode = info.codecMode;
    *audioFlag = info.vorbisAudio;
    *width = WORD(info.width);
    *height = WORD(info.height);
    // Taken inside the state lock and after the file was read, so the pins' short reads of the
    // settings do not wait for the disk.
    CAutoLock settings(&m_settingsLock);
    try {
        // The name goes first because it is the step that can throw. If it does, the old name and
        // the old size are still a pair.
        m_fileName.assign(path, length);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_width = info.width;
    m_height = info.height;
    return S_OK;
}

// Sets the name alone: the file is not opened here and the picture size stays as it was.
STDMETHODIMP CKOVIRSource::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*)
{
    if (!pszFileName)
        return E_POINTER;
    char name[kMaxPath + 1] = {};
    // The length -1 converts the terminating zero too, so a name of up to kMaxPath bytes fits. A
    // longer one is refused as E_INVALIDARG instead of being cut.
    int n = WideCharToMultiByte(CP_ACP, 0, pszFileName, -1, name, sizeof name, nullptr, nullptr);
    if (n <= 0)
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? E_INVALIDARG : E_FAIL;
    CAutoLock lock(&m_settingsLock);
    try {
        m_fileName = name;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
