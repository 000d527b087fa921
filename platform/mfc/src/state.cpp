// Per-thread state and handle maps, the module state shared by the
// executable and its extension libraries, and the resource chain.
#include "afximpl.h"

#include <afxcmn.h>

namespace {

// Holds the slot number that gives each thread its own AfxThreadState. TLS_OUT_OF_INDEXES means no
// slot has been allocated yet, and AfxTermThreadState then has nothing to free.
DWORD g_tlsIndex = TLS_OUT_OF_INDEXES;

CRITICAL_SECTION& GlobalLock() {
    static CRITICAL_SECTION lock = [] {
        CRITICAL_SECTION cs;
        InitializeCriticalSection(&cs);
        return cs;
    }();
    return lock;
}

// GetModuleHandleA(nullptr) yields the executable's handle even when called from inside a library,
// so lookups start in the program's own resources until AfxSetResourceHandle changes that.
AFX_MODULE_STATE& ModuleState() {
    static AFX_MODULE_STATE state = {nullptr, GetModuleHandleA(nullptr), GetModuleHandleA(nullptr), nullptr, nullptr};
    return state;
}

// The string of a string-table id is present (and not empty) in the module.
bool HasString(HINSTANCE module, UINT id) {
    // String tables are stored in blocks of 16, numbered from 1. For id 1000 the block is (1000 >>
    // 4) + 1 = 63, and the string sits at index 1000 & 15 = 8 within it.
    HRSRC block = FindResourceA(module, MAKEINTRESOURCEA((id >> 4) + 1), MAKEINTRESOURCEA(6));
    if (!block)
        return false;
    HGLOBAL data = LoadResource(module, block);
    const auto* p = static_cast<const WCHAR*>(data ? LockResource(data) : nullptr);
    if (!p)
        return false;
    const WCHAR* end = p + SizeofResource(module, block) / sizeof(WCHAR);
    for (UINT i = 0; i < (id & 15); ++i) {
        if (p >= end)
            return false;
        // Each entry is a length word followed by that many characters, with no terminator. An
        // absent string is a lone zero length, so it still takes one step here.
        p += 1 + *p;
    }
    return p < end && *p != 0 && p + 1 + *p <= end;
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Thread state

AfxThreadState* AFXAPI AfxGetThreadState() {
    // Covers a call that comes before DllMain has allocated the slot. The state itself is created
    // on a thread's first request, so threads that never ask for it cost nothing.
    if (g_tlsIndex == TLS_OUT_OF_INDEXES)
        g_tlsIndex = TlsAlloc();
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(g_tlsIndex));
    if (!state) {
        state = new AfxThreadState;
        TlsSetValue(g_tlsIndex, state);
    }
    return state;
}

// Frees the calling thread's state and can be called when there is none. The slot keeps pointing
// at the state while its parts are destroyed, so code run by those destructors still finds the
// same object.
void AFXAPI AfxTermThreadState() {
    if (g_tlsIndex == TLS_OUT_OF_INDEXES)
        return;
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(g_tlsIndex));
    if (!state)
        return;
    if (state->hHookCbt)
        UnhookWindowsHookEx(state->hHookCbt);
    if (state->pToolTip && !state->pToolTip->m_hWnd)
        delete state->pToolTip;
    for (CHandleMap*& map : state->maps) {
        delete map;
        map = nullptr;
    }
    // Emptying the slot before the delete means a later AfxGetThreadState on this thread builds a
    // new state instead of returning a freed pointer.
    TlsSetValue(g_tlsIndex, nullptr);
    delete state;
}

// The map is created on a thread's first use of a kind. The two functions passed then stay with
// the map; those passed in later calls for that kind are ignored. Since maps belong to one thread,
// no lock is taken.
CHandleMap& AFXAPI AfxHandleMap(AfxMapKind kind, CHandleMap::CreateFn create, CHandleMap::ReleaseFn release) {
    CHandleMap*& map = AfxGetThreadState()->maps[kind];
    if (!map)
        map = new CHandleMap(create, release);
    return *map;
}

void AFXAPI AfxDeleteTempMaps() {
    for (CHandleMap* map : AfxGetThreadState()->maps) {
        if (map)
            map->DeleteTemp();
    }
}

/////////////////////////////////////////////////////////////////////////////
// Handle maps

CObject* CHandleMap::FromHandle(HANDLE h) {
    // A permanent object wins over a temporary one. Otherwise a wrapper is made once and
    // remembered, so repeated calls with one handle return the same object until DeleteTemp runs.
    if (!h)
        return nullptr;
    if (CObject* object = LookupPermanent(h))
        return object;
    auto found = m_temporary.find(h);
    if (found != m_temporary.end())
        return found->second;
    CObject* object = m_create(h);
    m_temporary[h] = object;
    return object;
}

CObject* CHandleMap::LookupPermanent(HANDLE h) const {
    auto found = m_permanent.find(h);
    return found == m_permanent.end() ? nullptr : found->second;
}

// Pointers that FromHandle took from the temporary map are dangling after this call; permanent
// entries are untouched.
void CHandleMap::DeleteTemp() {
    // The entries are moved to a local map first, so a release function or destructor that reaches
    // back into this map cannot upset the loop. The clear() that follows is needed because a
    // moved-from container has no guaranteed content.
    auto temporary = std::move(m_temporary);
    m_temporary.clear();
    for (auto& entry : temporary) {
        // The release function must run while the object still exists, hence before the delete.
        m_release(entry.second);
        delete entry.second;
    }
}

/////////////////////////////////////////////////////////////////////////////
// Module state and resource chain

void AFXAPI AfxLockGlobals() { EnterCriticalSection(&GlobalLock()); }
void AFXAPI AfxUnlockGlobals() { LeaveCriticalSection(&GlobalLock()); }

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() { return &ModuleState(); }
AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState() { return &ModuleState(); }

HINSTANCE AFXAPI AfxGetInstanceHandle() { return ModuleState().m_hCurrentInstanceHandle; }
HINSTANCE AFXAPI AfxGetResourceHandle() { return ModuleState().m_hCurrentResourceHandle; }
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { ModuleState().m_hCurrentResourceHandle = hInstResource; }

// Walks the chain: the resource handle, then each extension library.
template <typename Found>
static HINSTANCE FindInChain(Found found) {
    // The current resource handle is tried without the lock; just the library list needs it. The
    // first match in list order ends the walk, and null means no module matched.
    HINSTANCE first = AfxGetResourceHandle();
    if (found(first))
        return first;
    HINSTANCE result = nullptr;
    AfxLockGlobals();
    for (CDynLinkLibrary* lib = ModuleState().m_pFirstLibrary; lib && !result; lib = lib->m_pNextDLL) {
        // Libraries flagged as system ones and those without a resource handle are passed over.
        if (!lib->m_bSystem && lib->m_hResource && found(lib->m_hResource))
            result = lib->m_hResource;
    }
    AfxUnlockGlobals();
    return result;
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) {
    HINSTANCE found = FindInChain([&](HINSTANCE module) { return FindResourceA(module, lpszName, lpszType) != nullptr; });
    // Falls back to the current resource handle, so a miss shows up when the caller loads the
    // resource. AfxFindStringResourceHandle returns null instead, which AfxLoadString tests for.
    return found ? found : AfxGetResourceHandle();
}

extern "C" HINSTANCE __cdecl AfxFindStringResourceHandle(UINT nID) {
    return FindInChain([&](HINSTANCE module) { return HasString(module, nID); });
}

// nMaxBuf includes the terminator: with room for 4, "Hello" is cut to "Hel" and 3 is returned.
// When nothing is loaded, a usable buffer is set to an empty string and the result is 0.
int AFXAPI AfxLoadString(UINT nIDS, LPTSTR lpszBuf, UINT nMaxBuf) {
    if (!lpszBuf || nMaxBuf == 0)
        return 0;
    HINSTANCE module = AfxFindStringResourceHandle(nIDS);
    int length = module ? LoadStringA(module, nIDS, lpszBuf, static_cast<int>(nMaxBuf)) : 0;
    if (length <= 0)
        *lpszBuf = '\0';
    return length > 0 ? length : 0;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : CDynLinkLibrary(state.hModule, state.hResource) {
    m_bSystem = bSystem;
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE), m_pNextDLL(nullptr) {
    AfxLockGlobals();
    // Following the address of each link lets an empty list and a filled one be handled alike. New
    // libraries go to the tail, so resources are searched in order of construction.
    CDynLinkLibrary** link = &ModuleState().m_pFirstLibrary;
    while (*link)
        link = &(*link)->m_pNextDLL;
    *link = this;
    AfxUnlockGlobals();
}

CDynLinkLibrary::~CDynLinkLibrary() {
    AfxLockGlobals();
    // The walk holds the address of the link, not the node, so removing the first library needs no
    // special case.
    for (CDynLinkLibrary** link = &ModuleState().m_pFirstLibrary; *link; link = &(*link)->m_pNextDLL) {
        if (*link == this) {
            *link = m_pNextDLL;
            break;
        }
    }
    AfxUnlockGlobals();
}

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    // Only the first call stores the module handle; repeated calls succeed and change nothing
    // until AfxTermExtensionModule resets the flag.
    if (!state.bInitialized) {
        state.hModule = hModule;
        state.hResource = hModule;
        state.pFirstSharedClass = nullptr;
        state.bInitialized = TRUE;
    }
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
    (void)bAll;
    if (!state.bInitialized)
        return;
    // One module may have several library objects. Each delete unlinks its object from the list,
    // so the search restarts at the head rather than continuing from a freed node. The objects
    // must have been created with new.
    for (;;) {
        CDynLinkLibrary* gone = nullptr;
        AfxLockGlobals();
        for (CDynLinkLibrary* lib = ModuleState().m_pFirstLibrary; lib; lib = lib->m_pNextDLL) {
            if (lib->m_hModule == state.hModule) {
                gone = lib;
                break;
            }
        }
        AfxUnlockGlobals();
        if (!gone)
            break;
        delete gone;
    }
    state.bInitialized = FALSE;
}

/////////////////////////////////////////////////////////////////////////////
// Library entry

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    (void)hInstance;
    switch (dwReason) {
    case DLL_PROCESS_ATTACH:
        g_tlsIndex = TlsAlloc();
        // The first call builds the lock, so it exists before the library's other functions need
        // it.
        GlobalLock();
        break;
    // This notification arrives on the exiting thread itself, so the slot lookup finds that
    // thread's state.
    case DLL_THREAD_DETACH:
        AfxTermThreadState();
        break;
    case DLL_PROCESS_DETACH:
        // At process exit other threads are gone without cleanup; only the
        // calling thread's state is freed, and only on an orderly unload.
        if (!lpReserved)
            AfxTermThreadState();
        break;
    default:
        break;
    }
    return TRUE;
}
