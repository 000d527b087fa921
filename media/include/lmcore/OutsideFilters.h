#pragma once
// The filters LmCore creates but the system does not ship: the network
// source of a call's receive graphs and the file writer of the video-mail
// record graph. Their class identifiers and the interfaces LmCore calls.

#include <windows.h>
#include <unknwn.h>

// "NetworkSourceFilter" {07CA9193-DA80-4723-BF77-8F24885FAD27}
inline const CLSID CLSID_NetworkSourceFilter = {0x07CA9193, 0xDA80, 0x4723,
                                                {0xBF, 0x77, 0x8F, 0x24, 0x88, 0x5F, 0xAD, 0x27}};
// "FileRender" {265C3387-85FE-4072-93A2-3208A2CE8BC4}
inline const CLSID CLSID_FileRender = {0x265C3387, 0x85FE, 0x4072, {0x93, 0xA2, 0x32, 0x08, 0xA2, 0xCE, 0x8B, 0xC4}};

// {366C21BF-DC88-4CD7-BF4E-103AB7B5D88A}
inline const IID IID_ISourceAddress = {0x366C21BF, 0xDC88, 0x4CD7, {0xBF, 0x4E, 0x10, 0x3A, 0xB7, 0xB5, 0xD8, 0x8A}};
// {432C4B60-BDCC-4650-8B45-3D966EA3CA79}
inline const IID IID_ISourceVideoFormat = {0x432C4B60, 0xBDCC, 0x4650,
                                           {0x8B, 0x45, 0x3D, 0x96, 0x6E, 0xA3, 0xCA, 0x79}};
// {DB3DDFCA-0FBB-40A4-9E2C-D4FAF5B9DC78}
inline const IID IID_IFileRenderSetup = {0xDB3DDFCA, 0x0FBB, 0x40A4,
                                         {0x9E, 0x2C, 0xD4, 0xFA, 0xF5, 0xB9, 0xDC, 0x78}};

// The peer the network source receives from (dotted IPv4, 16 bytes with the
// terminating zero) and the window it may report to.
struct ISourceAddress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPeerAddress(char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPeerAddress(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOwnerWindow(HWND* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOwnerWindow(HWND window) = 0;
};

// Size of the pictures the peer sends.
struct ISourceVideoFormat : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPictureSize(DWORD width, DWORD height) = 0;
};

// The file the writer records into, the video codec mode, and whether the
// recording's audio rate is 2400. Called once, before any connection.
struct IFileRenderSetup : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFile(const char* path, int codecMode, bool audioRate2400) = 0;
};
