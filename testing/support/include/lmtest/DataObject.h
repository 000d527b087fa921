#pragma once
// A data object of a Windows test, as a drag source or the clipboard hands
// one over: the clipboard formats it offers, each with its bytes (given out
// as a movable global block with a terminating zero). Not reference counted:
// it lives as long as the test that made it.

#include <windows.h>
#include <objidl.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lmtest {

class DataObject : public IDataObject {
public:
    DataObject() = default;
    explicit DataObject(std::map<CLIPFORMAT, std::string> offered) : formats(std::move(offered)) {}
    virtual ~DataObject() = default;

    // The bytes and a terminating zero in a new movable global block.
    static HGLOBAL Global(const std::string& bytes);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    std::map<CLIPFORMAT, std::string> formats;
};

// Puts the formats on the clipboard in their order, each as a movable block
// with two terminating zeros (room for a UTF-16 terminator). False when the
// clipboard cannot be opened.
bool PutOnClipboard(HWND owner, const std::vector<std::pair<UINT, std::string>>& items);

}  // namespace lmtest
