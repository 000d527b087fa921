#pragma once
// Class identifiers and private interfaces of the multipoint network render
// filter (module KOVIRRenderMP.dll) and of its address property page.

#include <windows.h>
#include <unknwn.h>

// "KOVIRRenderMP": every sample as one UDP datagram to each destination point.
// {833FD100-89D3-11D5-8480-00A0C928DBD5}
inline const CLSID CLSID_KOVIRRenderMP = {0x833fd100, 0x89d3, 0x11d5,
                                          {0x84, 0x80, 0x00, 0xa0, 0xc9, 0x28, 0xdb, 0xd5}};
// "Render Stream Control": the destination address page.
// {43C63B60-964D-11D4-87A4-0000E8E43113}
inline const CLSID CLSID_RenderStreamControlMP = {0x43c63b60, 0x964d, 0x11d4,
                                                  {0x87, 0xa4, 0x00, 0x00, 0xe8, 0xe4, 0x31, 0x13}};
// {EB457BA0-964B-11D4-87A4-0000E8E43113}
inline const IID IID_IRenderAddressMP = {0xeb457ba0, 0x964b, 0x11d4,
                                         {0x87, 0xa4, 0x00, 0x00, 0xe8, 0xe4, 0x31, 0x13}};
// {6FBEE762-4AD1-11D5-847F-00A0C928DBD5}
inline const IID IID_IRenderPoints = {0x6fbee762, 0x4ad1, 0x11d5,
                                      {0x84, 0x7f, 0x00, 0xa0, 0xc9, 0x28, 0xdb, 0xd5}};

// The destination address, kept in WIN.INI "KVNetwork"/"AddressTo". Only a
// dotted IPv4 address other than the broadcast address is taken.
struct IRenderAddressMP : IUnknown {
    // Dotted form, at most 16 bytes with the terminating zero; empty when no
    // address is set.
    virtual HRESULT STDMETHODCALLTYPE GetAddress(char* text) = 0;
    // E_INVALIDARG for a text that is no such address; also writes WIN.INI.
    virtual HRESULT STDMETHODCALLTYPE SetAddress(const char* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved1(void* reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2(DWORD reserved1, DWORD reserved2) = 0;
};

// The list of destination points. A reply probe ("B", to the sender's port +
// 2) from a point's address sets that point's port to the probe's source port.
struct IRenderPoints : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFlag(BOOL flag) = 0;
    // Appends a point; E_INVALIDARG for an address text as SetAddress refuses it.
    virtual HRESULT STDMETHODCALLTYPE AddPoint(const char* address, WORD port) = 0;
    // Removes the first point with this address (any port); E_FAIL when none.
    virtual HRESULT STDMETHODCALLTYPE RemovePoint(const char* address) = 0;
};
