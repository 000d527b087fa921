#pragma once
// Stand-ins for the filters the system creates but does not ship (module
// LmMediaStandIns.dll): the network source of a call's receive graphs and
// the file writer of the video-mail record graph, with the interfaces the
// media graph library uses, and the stand-in's own port setting.

#include <windows.h>
#include <unknwn.h>

// The class identifiers of both filters and ISourceAddress,
// ISourceVideoFormat and IFileRenderSetup, as the media library declares them.
#include <lmcore/OutsideFilters.h>

// {4B7C2E51-93A6-4F0D-8C1E-6A2F5D3B9E07}
inline const IID IID_ILmNetSourcePorts = {0x4B7C2E51, 0x93A6, 0x4F0D, {0x8C, 0x1E, 0x6A, 0x2F, 0x5D, 0x3B, 0x9E, 0x07}};

// Setting of the stand-in network source: the local UDP port each pin
// binds in a direct call. Defaults come from WIN.INI section
// "LmTestNetSource", keys "VideoPort" (1976) and "AudioPort" (1977), so that
// two clients on one host can match their firewall port settings; 0 lets
// the system choose. A pin in relay mode binds a port the system chooses.
struct ILmNetSourcePorts : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetLocalPort(BOOL video, WORD port) = 0;
    // The port the pin is bound to while the filter is paused or running;
    // 0 otherwise.
    virtual HRESULT STDMETHODCALLTYPE GetLocalPort(BOOL video, WORD* port) = 0;
};
