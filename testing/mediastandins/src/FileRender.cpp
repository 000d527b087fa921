/*
 * Records the coded video and Vorbis samples arriving on two input pins into one file. Pause from
 * Stopped creates the file and begins a writer, each pin's Receive then passes its samples through
 * Write, and Stop or destruction ends in Complete, which describes the streams to the writer and
 * closes the file. SetFile has to come before the first Pause, because an empty path makes Pause
 * fail. State changes hold m_lock, while m_writeLock guards the writer against the streaming
 * threads; code that needs both takes m_lock first.
 */
#include "FileRender.h"

#include "VorbisMediaType.h"

#include <new>

namespace {

constexpr std::size_t kMaxPath = 259;

}  // namespace

bool Av3Win32OutputFile::Create(const std::string& path)
{
    // Closing first keeps a second Create from leaking a handle that is still open.
    Close();
    m_file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

// True when nothing was open, so it can be called repeatedly. Resetting m_file keeps the
// destructor from closing the handle twice.
bool Av3Win32OutputFile::Close()
{
    if (m_file == INVALID_HANDLE_VALUE)
        return true;
    bool ok = CloseHandle(m_file) != FALSE;
    m_file = INVALID_HANDLE_VALUE;
    return ok;
}

// Seeks to an absolute offset on each call, so the caller may go back and rewrite an earlier part.
// A short write counts as failure.
bool Av3Win32OutputFile::WriteAt(uint64_t offset, const void* data, std::size_t size)
{
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset);
    if (m_file == INVALID_HANDLE_VALUE || !SetFilePointerEx(m_file, position, nullptr, FILE_BEGIN))
        return false;
    DWORD written = 0;
    return WriteFile(m_file, data, DWORD(size), &written, nullptr) && written == size;
}

CFileRenderPin::CFileRenderPin(CFileRender* filter, bool video, HRESULT* phr)
    : CRenderedInputPin(video ? "File video" : "File audio", filter, &filter->m_lock, phr,
                        video ? L"VideoInput" : L"AudioInput"),
      m_writer(filter),
      m_video(video)
{
}

// The cbFormat test matters later: Complete reads the video format block as a VIDEOINFOHEADER
// without checking its size again.
HRESULT CFileRenderPin::CheckMediaType(const CMediaType* pmt)
{
    if (m_video)
        return IsEqualGUID(pmt->majortype, MEDIATYPE_Video) && IsEqualGUID(pmt->formattype, FORMAT_VideoInfo) &&
                       pmt->cbFormat >= sizeof(VIDEOINFOHEADER)
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    return IsVorbisType(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

STDMETHODIMP CFileRenderPin::Receive(IMediaSample* pSample)
{
    // The base class answers S_FALSE while flushing; such samples are neither written nor counted.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    if (m_writer->Write(m_video ? Av3Stream::Video : Av3Stream::Audio, pSample)) {
        m_stat.CountSample(DWORD(pSample->GetActualDataLength()));
    } else {
        m_stat.CountFailure();
    }
    // A failed write is only counted. Returning S_OK keeps the upstream filter delivering, so one
    // lost record does not end the stream.
    return S_OK;
}

CFileRender::CFileRender(LPUNKNOWN pUnk, HRESULT* phr) : CBaseFilter("FileRender", pUnk, &m_lock, CLSID_FileRender)
{
    HRESULT hr = S_OK;
    m_pins[0] = new (std::nothrow) CFileRenderPin(this, true, &hr);
    m_pins[1] = new (std::nothrow) CFileRenderPin(this, false, &hr);
    // A failed nothrow allocation runs no pin constructor and so leaves hr untouched; the error
    // has to be set here.
    if ((!m_pins[0] || !m_pins[1]) && SUCCEEDED(hr))
        hr = E_OUTOFMEMORY;
    if (FAILED(hr) && phr)
        *phr = hr;
}

CFileRender::~CFileRender()
{
    // Must precede the deletes, since Complete asks the pins for their connections and media
    // types. After a failed construction there is no writer, and it returns before touching a null
    // pin.
    Complete();
    delete m_pins[0];
    delete m_pins[1];
}

CUnknown* CFileRender::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    HRESULT hr = S_OK;
    auto* writer = new (std::nothrow) CFileRender(pUnk, &hr);
    if (writer && FAILED(hr)) {
        delete writer;
        writer = nullptr;
    }
    if (!writer && SUCCEEDED(hr))
        hr = E_OUTOFMEMORY;
    if (phr)
        *phr = hr;
    return writer;
}

HRESULT STDMETHODCALLTYPE CFileRender::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (IsEqualIID(riid, IID_IFileRenderSetup))
        return GetInterface(static_cast<IFileRenderSetup*>(this), ppv);
    if (IsEqualIID(riid, IID_IAVStat))
        return GetInterface(static_cast<IAVStat*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CFileRender::GetPin(int n) { return n == 0 || n == 1 ? m_pins[n] : nullptr; }

STDMETHODIMP CFileRender::Pause()
{
    // Building the writer can throw, and an exception must not cross the COM boundary.
    try {
        return StartFile();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CFileRender::StartFile()
{
    CAutoLock lock(&m_lock);
    // Pausing from Running continues the current file. A new start with an unchanged path replaces
    // the earlier recording, because Create uses CREATE_ALWAYS.
    if (m_State == State_Stopped) {
        CAutoLock write(&m_writeLock);
        if (m_path.empty() || !m_file.Create(m_path))
            return E_FAIL;
        m_writer = std::make_unique<Av3Writer>(m_file);
        // Begin and Write take their times from the same GetTickCount clock.
        if (!m_writer->Begin(GetTickCount())) {
            m_writer.reset();
            m_file.Close();
            return E_FAIL;
        }
        m_pins[0]->Stat().ResetStat();
        m_pins[1]->Stat().ResetStat();
    }
    // Called last, so that the file and writer exist before the base class activates the pins.
    return CBaseFilter::Pause();
}

STDMETHODIMP CFileRender::Stop()
{
    CAutoLock lock(&m_lock);
    // The base class deactivates the pins first. A Receive still under way either finishes its
    // record under m_writeLock or finds no writer and counts a failure.
    HRESULT hr = CBaseFilter::Stop();
    Complete();
    return hr;
}

bool CFileRender::Write(Av3Stream stream, IMediaSample* sample)
{
    BYTE* data = nullptr;
    long length = sample->GetActualDataLength();
    if (length < 0 || FAILED(sample->GetPointer(&data)))
        return false;
    CAutoLock write(&m_writeLock);
    // Records are timed by arrival, not by the sample's own time stamps. IsSyncPoint is compared
    // with S_OK because its "no" is S_FALSE, also a success code.
    return m_writer && m_writer->Write(stream, GetTickCount(), sample->IsSyncPoint() == S_OK, data,
                                       std::size_t(length));
}

bool CFileRender::Complete()
{
    CAutoLock write(&m_writeLock);
    if (!m_writer)
        return true;
    Av3Info info;
    info.hasVideo = m_pins[0]->IsConnected();
    info.hasAudio = m_pins[1]->IsConnected();
    if (info.hasVideo) {
        auto* video = reinterpret_cast<const VIDEOINFOHEADER*>(m_pins[0]->CurrentMediaType().Format());
        info.width = unsigned(video->bmiHeader.biWidth);
        // A negative biHeight marks a top-down picture; -144 is recorded as 144.
        info.height = unsigned(video->bmiHeader.biHeight < 0 ? -video->bmiHeader.biHeight : video->bmiHeader.biHeight);
    }
    info.codecMode = m_codecMode != 0;
    info.vorbisAudio = info.hasAudio && IsVorbisType(&m_pins[1]->CurrentMediaType());
    bool ok = m_writer->Finish(info);
    m_writer.reset();
    // Close stands first so that the file is closed even when Finish failed.
    return m_file.Close() && ok;
}

STDMETHODIMP CFileRender::SetFile(const char* path, int codecMode, bool)
{
    if (!path)
        return E_POINTER;
    // The scan stops after 260 characters: a path of 259 passes, and a longer one is refused
    // without being read to its end.
    std::size_t length = strnlen(path, kMaxPath + 1);
    if (length == 0 || length > kMaxPath)
        return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    try {
        m_path.assign(path, length);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_codecMode = codecMode;
    return S_OK;
}

STDMETHODIMP CFileRender::GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs)
{
    if (!samples || !bytes || !failures || !elapsedMs)
        return E_POINTER;
    m_pins[video ? 0 : 1]->Stat().ReadStat(samples, bytes, failures, elapsedMs);
    return S_OK;
}

STDMETHODIMP CFileRender::Reset()
{
    m_pins[0]->Stat().ResetStat();
    m_pins[1]->Stat().ResetStat();
    return S_OK;
}
