#pragma once
// The ".AV3" file source: a video and an audio output pin, each with a
// worker thread that reads its stream's records from the current file and
// delivers them with the spacing they were recorded with.

#include <lmdshow/BaseClasses.h>

#include "Av3File.h"
#include "AvStat.h"
#include "StreamInterfaces.h"
#include "VorbisFormat.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CKOVIRSource;

// A Win32 file read by an Av3Reader.
class Av3Win32File : public Av3Input {
public:
    ~Av3Win32File() override { Close(); }
    bool Open(const std::string& path);
    void Close();
    uint64_t Size() override;
    bool ReadAt(uint64_t offset, void* dest, std::size_t size) override;

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// The reader of one stream of one file.
class CFileSource : public CAVStat {
public:
    // Sleeps for the given milliseconds; false when the wait was cut short
    // because the stream is stopping.
    using Sleeper = std::function<bool(DWORD)>;

    ~CFileSource() override { Close(); }
    virtual HRESULT Open(const std::string& name, bool video);
    virtual void Close();
    // S_OK: a sample filled; S_FALSE: the stream ended; an error otherwise.
    virtual HRESULT FillBuffer(IMediaSample* sample, const Sleeper& sleep);

private:
    Av3Win32File m_file;
    Av3Reader m_reader;
    Av3Pacer m_pacer;
    Av3Stream m_stream = Av3Stream::Audio;
    bool m_first = true;
};

class CKOVIRSourceStream : public CSourceStream {
public:
    CKOVIRSourceStream(CKOVIRSource* filter, bool video, HRESULT* phr);

    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT OnThreadStartPlay() override { return S_OK; }
    HRESULT FillBuffer(IMediaSample* pSample) override;
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }

    // For the statistics, under the filter's lock while it runs.
    CFileSource* Reader() { return m_reader.get(); }

protected:
    CKOVIRSource* m_source;
    CCritSec m_pinLock;

private:
    bool PacingSleep(DWORD ms);

    bool m_video;
    std::unique_ptr<CFileSource> m_reader;
};

class CKOVIRVideoSourceStream : public CKOVIRSourceStream {
public:
    CKOVIRVideoSourceStream(CKOVIRSource* filter, HRESULT* phr) : CKOVIRSourceStream(filter, true, phr) {}

    using CSourceStream::GetMediaType;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
};

class CKOVIRAudioSourceStream : public CKOVIRSourceStream {
public:
    CKOVIRAudioSourceStream(CKOVIRSource* filter, HRESULT* phr) : CKOVIRSourceStream(filter, false, phr) {}

    using CSourceStream::GetMediaType;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;

private:
    // The regenerated header packets, made on first request.
    std::optional<VorbisFormatBlock> m_formatBlock;
};

class CKOVIRSource : public CSource, public IAVStat, public IAVFileReader, public IFileSourceFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    // The longest file name held, in characters.
    static constexpr std::size_t kMaxPath = 259;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    LPAMOVIESETUP_FILTER GetSetupData() override;

    // IAVStat
    STDMETHODIMP GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs) override;
    STDMETHODIMP Reset() override;
    // IAVFileReader
    STDMETHODIMP ReadHeader(const char* path, BYTE* hasAudio, BYTE* hasVideo, BYTE* codecMode, BYTE* audioFlag,
                            WORD* width, WORD* height) override;
    // IFileSourceFilter
    STDMETHODIMP Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override { return E_NOTIMPL; }

    std::string FileName();
    void PictureSize(DWORD* width, DWORD* height);

private:
    CKOVIRSource(LPUNKNOWN pUnk, HRESULT* phr);

    // The file name and picture size; the pins' workers read them while the
    // filter's lock is held by the thread that starts them.
    CCritSec m_settingsLock;
    std::string m_fileName;
    DWORD m_width = 160;
    DWORD m_height = 120;
    CKOVIRVideoSourceStream* m_video = nullptr;
    CKOVIRAudioSourceStream* m_audio = nullptr;
};
