// The stand-in file writer of the video-mail record graph: coded video on
// input pin 0 and Vorbis samples on input pin 1 become the records of an
// ".AV3" file, whose header is completed when the graph stops.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmtest/MediaStandIns.h>

#include "Av3File.h"
#include "AvStat.h"
#include "StreamInterfaces.h"

#include <memory>
#include <string>

class CFileRender;

// A Win32 file the writer records into.
class Av3Win32OutputFile : public Av3Output {
public:
    ~Av3Win32OutputFile() override { Close(); }
    bool Create(const std::string& path);
    bool Close();
    bool WriteAt(uint64_t offset, const void* data, std::size_t size) override;

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

class CFileRenderPin : public CRenderedInputPin {
public:
    CFileRenderPin(CFileRender* filter, bool video, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;

    CAVStat& Stat() { return m_stat; }

private:
    CFileRender* m_writer;
    bool m_video;
    CAVStat m_stat;
};

class CFileRender : public CBaseFilter, public IFileRenderSetup, public IAVStat {
    friend class CFileRenderPin;

public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    ~CFileRender() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // Pausing from stopped starts a new file; stopping completes it.
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

    // IFileRenderSetup
    STDMETHODIMP SetFile(const char* path, int codecMode, bool audioRate2400) override;
    // IAVStat: samples and payload bytes written, samples that could not be.
    STDMETHODIMP GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures, DWORD* elapsedMs) override;
    STDMETHODIMP Reset() override;

private:
    explicit CFileRender(LPUNKNOWN pUnk, HRESULT* phr);

    // Opens a new file when leaving Stopped, then pauses.
    HRESULT StartFile();
    bool Write(Av3Stream stream, IMediaSample* sample);
    bool Complete();

    CCritSec m_lock;
    CCritSec m_writeLock;
    CFileRenderPin* m_pins[2] = {};  // video, audio
    std::string m_path;
    int m_codecMode = 0;
    Av3Win32OutputFile m_file;
    std::unique_ptr<Av3Writer> m_writer;  // while a file is being written
};
