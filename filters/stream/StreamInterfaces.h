#pragma once
// Class identifiers and private interfaces of the network render filters
// and the ".AV3" file source, as the media graph library and the stand-ins
// of the outside filters use them.

#include <windows.h>
#include <unknwn.h>

// "KOVIRRender30" {FB936438-70FD-4E9E-B6CB-7986A02CE8BE}
inline const CLSID CLSID_KOVIRRender = {0xFB936438, 0x70FD, 0x4E9E, {0xB6, 0xCB, 0x79, 0x86, 0xA0, 0x2C, 0xE8, 0xBE}};
// "Render Stream Control 30" {7F218867-D634-4666-B4F6-A796940B186F}
inline const CLSID CLSID_RenderAddressPage = {0x7F218867, 0xD634, 0x4666,
                                              {0xB4, 0xF6, 0xA7, 0x96, 0x94, 0x0B, 0x18, 0x6F}};
// "KOVIRFileSource" {BF3B15B9-A87E-418C-98BA-E4AC79009397}
inline const CLSID CLSID_KOVIRFileSource = {0xBF3B15B9, 0xA87E, 0x418C,
                                            {0x98, 0xBA, 0xE4, 0xAC, 0x79, 0x00, 0x93, 0x97}};

// {68B10C6E-6C1C-47D5-B0AE-1A92819CC731}
inline const IID IID_IAVStat = {0x68B10C6E, 0x6C1C, 0x47D5, {0xB0, 0xAE, 0x1A, 0x92, 0x81, 0x9C, 0xC7, 0x31}};
// {CC108B53-AAD2-45EC-B6CF-D8437554D515}
inline const IID IID_IRenderAddress = {0xCC108B53, 0xAAD2, 0x45EC, {0xB6, 0xCF, 0xD8, 0x43, 0x75, 0x54, 0xD5, 0x15}};
// {10105D44-A378-407C-83A7-EE2B2FE28AEF}
inline const IID IID_IRenderReplyWait = {0x10105D44, 0xA378, 0x407C,
                                         {0x83, 0xA7, 0xEE, 0x2B, 0x2F, 0xE2, 0x8A, 0xEF}};
// {C8FF04C7-857F-42B3-9A42-4E6F39FC7FFF}
inline const IID IID_IRenderPorts = {0xC8FF04C7, 0x857F, 0x42B3, {0x9A, 0x42, 0x4E, 0x6F, 0x39, 0xFC, 0x7F, 0xFF}};
// {4DAEAC17-2405-4C94-8247-544749274C17}
inline const IID IID_IRenderTarget = {0x4DAEAC17, 0x2405, 0x4C94, {0x82, 0x47, 0x54, 0x47, 0x49, 0x27, 0x4C, 0x17}};
// {9634E09F-ECD1-42E0-B7E7-0BC6BC904A40}
inline const IID IID_IAVFileReader = {0x9634E09F, 0xECD1, 0x42E0, {0xB7, 0xE7, 0x0B, 0xC6, 0xBC, 0x90, 0x4A, 0x40}};

// Per-stream statistics: samples, payload bytes, failures and the
// milliseconds since the counters started.
struct IAVStat : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStat(BOOL video, DWORD* samples, DWORD* bytes, DWORD* failures,
                                              DWORD* elapsedMs) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};

// The destination of both streams as dotted IPv4 text (16 bytes with the
// terminating zero).
struct IRenderAddress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAddress(char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAddress(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved1(void* reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2(DWORD reserved1, DWORD reserved2) = 0;
};

// Whether a stream waits for a reply probe.
struct IRenderReplyWait : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetReplyWait(BOOL wait) = 0;
};

struct IRenderPorts : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetAudioPort(WORD port) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoPort(WORD port) = 0;
};

// Address (host byte order) and port of both streams, and the relay stream
// identifiers (0: none).
struct IRenderTarget : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTarget(DWORD address, WORD port) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAudioPrefix(DWORD prefix) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoPrefix(DWORD prefix) = 0;
};

// Reads an ".AV3" file's header and makes the file the source's current one.
struct IAVFileReader : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReadHeader(const char* path, BYTE* hasAudio, BYTE* hasVideo, BYTE* codecMode,
                                                 BYTE* audioFlag, WORD* width, WORD* height) = 0;
};
