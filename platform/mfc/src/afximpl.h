#pragma once
// Internals of the framework layer shared by its source files: per-thread
// state, handle maps, exception boundaries of Windows callbacks.

#include <afxwin.h>
#include <afxpriv.h>

#include <unordered_map>

// Maps a handle to its C++ object. Permanent entries are made by Attach
// and removed by Detach; temporary objects are made on demand by
// FromHandle and deleted by DeleteTemp (at idle time).
class CHandleMap {
public:
    using CreateFn = CObject* (*)(HANDLE h);
    using ReleaseFn = void (*)(CObject* object);  // forgets the handle before a temporary goes

    CHandleMap(CreateFn create, ReleaseFn release) : m_create(create), m_release(release) {}
    ~CHandleMap() { DeleteTemp(); }
    CHandleMap(const CHandleMap&) = delete;
    CHandleMap& operator=(const CHandleMap&) = delete;

    CObject* FromHandle(HANDLE h);
    CObject* LookupPermanent(HANDLE h) const;
    void SetPermanent(HANDLE h, CObject* object) { m_permanent[h] = object; }
    void RemoveHandle(HANDLE h) { m_permanent.erase(h); }
    void DeleteTemp();

private:
    CreateFn m_create;
    ReleaseFn m_release;
    std::unordered_map<HANDLE, CObject*> m_permanent;
    std::unordered_map<HANDLE, CObject*> m_temporary;
};

// Attach and Detach of an object that wraps one handle.
template <class Handle>
BOOL AfxAttachHandle(CHandleMap& map, CObject* object, Handle& member, Handle h) {
    if (!h)
        return FALSE;
    map.SetPermanent(h, object);
    member = h;
    return TRUE;
}

template <class Handle>
Handle AfxDetachHandle(CHandleMap& map, CObject* object, Handle& member) {
    Handle h = member;
    if (h && map.LookupPermanent(h) == object)
        map.RemoveHandle(h);
    member = nullptr;
    return h;
}

// A control's own handling of the owner-draw messages its parent reflects:
// WM_DRAWITEM (and for list and combo boxes the other three) to its virtuals.
template <class Control>
BOOL AfxDrawItemNotify(Control* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return control->CWnd::OnChildNotify(message, wParam, lParam, pResult);
    control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

template <class Control>
BOOL AfxOwnerDrawNotify(Control* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = TRUE;
    switch (message) {
    case WM_MEASUREITEM:
        control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        result = control->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        control->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return AfxDrawItemNotify(control, message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

enum AfxMapKind { afxMapHWND, afxMapHDC, afxMapHGDIOBJ, afxMapHMENU, afxMapHIMAGELIST, afxMapCount };

// State of one thread.
struct AfxThreadState {
    CWinThread* pCurrentThread = nullptr;
    CWnd* pWndInit = nullptr;      // window being created (AfxHookWindowCreate)
    HHOOK hHookCbt = nullptr;
    MSG lastSentMsg{};             // the message being handled
    MSG msgCur{};                  // the message pumped by a thread without CWinThread
    CPoint ptCursorLast;           // last mouse move (idle detection)
    UINT nMsgLast = 0;
    CHandleMap* maps[afxMapCount] = {};
    // Framework tooltips (CWnd::EnableToolTips).
    CToolTipCtrl* pToolTip = nullptr;
    HWND hWndToolOwner = nullptr;
    HWND hLastHitWnd = nullptr;
    UINT_PTR nLastHitTool = 0;
    INT_PTR nLastHit = -1;
};

AfxThreadState* AFXAPI AfxGetThreadState();
void AFXAPI AfxTermThreadState();  // frees the calling thread's state
CHandleMap& AFXAPI AfxHandleMap(AfxMapKind kind, CHandleMap::CreateFn create, CHandleMap::ReleaseFn release);

// The map of a class that wraps one handle in Member: its temporary objects
// are plain Objects.
template <class Object, class Handle, Handle Object::*Member>
CHandleMap& AfxHandleMapOf(AfxMapKind kind) {
    return AfxHandleMap(
        kind,
        [](HANDLE h) -> CObject* {
            auto* object = new Object;
            object->*Member = static_cast<Handle>(h);
            return object;
        },
        [](CObject* object) { static_cast<Object*>(object)->*Member = nullptr; });
}
void AFXAPI AfxDeleteTempMaps();

// Traces what a callback caught, so that nothing leaves a Windows callback.
void AFXAPI AfxTraceCaught(const char* where, CException* e);
void AFXAPI AfxTraceCaught(const char* where, const char* what);

#define AFX_CATCH_ALL_TRACE(where)                      \
    catch (CException * e) {                            \
        AfxTraceCaught(where, e);                       \
        e->Delete();                                    \
    }                                                   \
    catch (const std::exception& e) {                   \
        AfxTraceCaught(where, e.what());                \
    }                                                   \
    catch (...) {                                       \
        AfxTraceCaught(where, "unknown exception");     \
    }

// Whether a message restarts idle processing (mouse moves in place and
// paint messages do not).
BOOL AFXAPI AfxIsIdleMessage(MSG* pMsg);
// Pre-translates and dispatches one message; FALSE at WM_QUIT.
BOOL AFXAPI AfxInternalPumpMessage(MSG& msg);
BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg);

// Window cleanup after WM_NCDESTROY (CWnd::OnNcDestroy's part).
void AFXAPI AfxFinishNcDestroy(CWnd* pWnd);

// The module state's lock (library chain, registered classes).
void AFXAPI AfxLockGlobals();
void AFXAPI AfxUnlockGlobals();

// Tooltip cleanup when a window goes.
void AFXAPI AfxToolTipWindowGone(HWND hWnd);

// Ends OLE when AfxOleInit started it.
void AFXAPI AfxOleTerm();

// Loads a dialog template from the resource chain.
LPCDLGTEMPLATE AFXAPI AfxLoadDialogTemplate(LPCTSTR lpszTemplateName, HINSTANCE* phInst);
