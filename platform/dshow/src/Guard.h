// Exceptions stop at COM boundaries: callers of these methods include Wine's
// own code, which C++ exceptions must not cross.
#pragma once

#include <windows.h>

#include <new>

template <class F>
HRESULT Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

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
