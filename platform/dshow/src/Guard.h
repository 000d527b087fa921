// Helpers of the layer's own sources: the COM boundary guard and string copies.
#pragma once

#include <windows.h>

#include "lmdshow/Guarded.h"

// Copies a wide string into new[] memory (null stays null).
inline WCHAR* DuplicateWide(LPCWSTR text) {
    if (!text)
        return nullptr;
    size_t n = lstrlenW(text) + 1;
    WCHAR* copy = new WCHAR[n];
    CopyMemory(copy, text, n * sizeof(WCHAR));
    return copy;
}

// A task-memory copy, for out-parameters that the caller frees.
inline HRESULT CoTaskDuplicateWide(LPCWSTR text, LPWSTR* out) {
    size_t n = lstrlenW(text) + 1;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(n * sizeof(WCHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    CopyMemory(*out, text, n * sizeof(WCHAR));
    return S_OK;
}
