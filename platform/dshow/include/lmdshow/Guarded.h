// Exceptions stop at COM boundaries: callers of COM methods include Wine's
// own code, which C++ exceptions must not cross.
#pragma once

#include <windows.h>

#include <new>

// Runs a COM method's body: std::bad_alloc becomes E_OUTOFMEMORY, any other
// exception E_FAIL.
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
