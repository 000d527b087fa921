/*
 * Hands test bytes over in the two ways a Windows program takes them: through a data object that
 * looks formats up in its map, and through the real clipboard. Both copy the bytes into fresh
 * movable global blocks.
 */
#include "lmtest/DataObject.h"

#include <cstring>

namespace lmtest {

HGLOBAL DataObject::Global(const std::string& bytes) {
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    // c_str() has a zero at index size(), so the extra byte copied is the terminator: "abc" takes
    // 4 bytes.
    std::memcpy(::GlobalLock(global), bytes.c_str(), bytes.size() + 1);
    ::GlobalUnlock(global);
    return global;
}

bool PutOnClipboard(HWND owner, const std::vector<std::pair<UINT, std::string>>& items) {
    if (!::OpenClipboard(owner))
        return false;
    ::EmptyClipboard();
    for (const auto& [format, bytes] : items) {
        // SetClipboardData hands the block to the system, so it is not freed here.
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 2);
        char* data = static_cast<char*>(::GlobalLock(memory));
        std::memcpy(data, bytes.data(), bytes.size());
        data[bytes.size()] = data[bytes.size() + 1] = 0;
        ::GlobalUnlock(memory);
        ::SetClipboardData(format, memory);
    }
    ::CloseClipboard();
    return true;
}

STDMETHODIMP DataObject::QueryInterface(REFIID riid, void** ppv) {
    *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    const auto found = formats.find(format->cfFormat);
    if (found == formats.end())
        return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = Global(found->second);
    // Null makes the receiver free the block itself, hence a new block per call.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP DataObject::QueryGetData(FORMATETC* format) {
    return formats.count(format->cfFormat) ? S_OK : DV_E_FORMATETC;
}

}  // namespace lmtest
