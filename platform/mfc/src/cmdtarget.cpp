// Command targets: message-map search, command dispatch and update-UI.
#include "afximpl.h"

#include <algorithm>

// Routes commands to handlers held in static tables. OnCmdMsg searches the object's message map,
// then its base maps, and the signature stored in the matching entry decides how the handler is
// called. A CCmdUI travels the same route as the extra argument, so a handler can set the state of
// a menu item or control through it. Interface lookup walks a similar chain of maps, while m_dwRef
// counts references and the object deletes itself by default when the count reaches zero.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    // The AfxSig_end entry stops FindMessageEntry, and the null base pointer in the map below
    // stops the walk in OnCmdMsg.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match wins, so an earlier range hides later entries that overlap it. Both ends are
// inclusive: an entry from 100 to 110 matches 100 and 110. The table must end with AfxSig_end, as
// there is no length to check.
const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode,
                                                            UINT nID) {
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

namespace {

// The cast only restores the type the handler had before it was stored as AFX_PMSG. The call is
// valid only if nSig describes the handler's real signature.
template <typename Fn>
Fn As(AFX_PMSG pfn) {
    return reinterpret_cast<Fn>(pfn);
}

BOOL DispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig) {
    // pExtra depends on the signature: an AFX_NOTIFY for the notify cases, a CCmdUI for
    // AfxSigCmdUI. This pointer may therefore be used only in the notify cases.
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (nSig) {
    case AfxSigCmd_v:
        (target->*As<AfxMsgFn::Cmd_v>(pfn))();
        return TRUE;
    // The handler's own result is returned. FALSE makes OnCmdMsg report the command as unhandled,
    // but base maps are not searched again.
    case AfxSigCmd_b:
        return (target->*As<AfxMsgFn::Cmd_b>(pfn))();
    case AfxSigCmd_RANGE:
        (target->*As<AfxMsgFn::Cmd_RANGE>(pfn))(nID);
        return TRUE;
    case AfxSigCmd_EX:
        return (target->*As<AfxMsgFn::Cmd_EX>(pfn))(nID);
    case AfxSigCmdUI: {
        auto* cmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared before the call, so a handler counts as having handled the update unless it sets
        // the flag itself.
        cmdUI->m_bContinueRouting = FALSE;
        (target->*As<AfxMsgFn::CmdUI>(pfn))(cmdUI);
        return !cmdUI->m_bContinueRouting;
    }
    case AfxSigNotify_v:
        (target->*As<AfxMsgFn::Notify_v>(pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSigNotify_b:
        return (target->*As<AfxMsgFn::Notify_b>(pfn))(notify->pNMHDR, notify->pResult);
    case AfxSigNotify_RANGE:
        (target->*As<AfxMsgFn::Notify_RANGE>(pfn))(nID, notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSigNotify_EX:
        return (target->*As<AfxMsgFn::Notify_EX>(pfn))(nID, notify->pNMHDR, notify->pResult);
    default:
        (void)nCode;
        return FALSE;
    }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    UINT nMsg = 0;
    UINT code = static_cast<UINT>(nCode);
    // The update code is compared whole and searched under WM_COMMAND. Other codes carry a message
    // in the high word: 0x004E0005 gives message 0x4E (WM_NOTIFY) and code 5.
    if (code != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(code);
        code = LOWORD(code);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(map->lpEntries, nMsg, code, nID);
        if (!entry)
            continue;
        // With pHandlerInfo the call is a query: it reports the target and function without
        // running the handler. DoUpdate relies on this to test for a command handler.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pmf = entry->pfn;
            return TRUE;
        }
        return DispatchCmdMsg(this, nID, nCode, entry->pfn, pExtra, entry->nSig);
    }
    return FALSE;
}

// Each call needs a matching EndWaitCursor, which passes -1 to undo the 1 passed here. Without an
// application object nothing happens.
void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

/////////////////////////////////////////////////////////////////////////////
// CCmdUI

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pParentMenu(nullptr), m_pOther(nullptr),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE), m_nIndexMax(0) {}

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        if (m_pSubMenu)
            return;  // a popup item follows its first command
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // Do not leave the focus on a control that becomes disabled.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            // Focus must move while the control is still enabled, hence before EnableWindow.
            if (HWND parent = ::GetParent(m_pOther->m_hWnd))
                ::SendMessageA(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(bOn);
    }
    // Tells DoUpdate that the enabled state has been decided, so its default does not override it.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // Only windows that identify themselves as buttons get BM_SETCHECK, since other window
        // classes may give that message number another meaning.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    if (m_pMenu && !m_pSubMenu) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // Type and state are read first so that the write back changes only the radio and check
        // bits.
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        if (m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE)) {
            info.fType = bOn ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
            info.fState = bOn ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
            m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
        }
        return;
    }
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // ModifyMenu replaces the item's flags, so the check and gray bits are carried over while
        // type bits that conflict with MF_STRING are dropped. A checked bitmap item, 0x0C, becomes
        // 0x08.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
        state &= 0xFF;
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    } else if (m_pOther) {
        CString current;
        m_pOther->GetWindowText(current);
        // Unchanged text is not set again, which avoids needless repainting. Null compares as
        // empty text.
        if (current != (lpszText ? lpszText : ""))
            m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;  // separators and ids that are not commands
    // Reset for each update because AfxUpdateMenuCmdUI reuses one CCmdUI for all items.
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        // With no update handler, the item is enabled only if the target has a command handler for
        // the id. Passing info keeps this lookup from executing the command.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void AFXAPI AfxUpdateMenuCmdUI(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bDisableIfNoHandler) {
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators, and popup items: a popup updates its own items when it opens.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        // System commands (0xF000 and up) are the system's.
        state.DoUpdate(pTarget, bDisableIfNoHandler && state.m_nID < 0xF000);
        // A handler that inserted or removed items: continue after its own.
        const int count = static_cast<int>(pPopupMenu->GetMenuItemCount());
        const int change = count - static_cast<int>(state.m_nIndexMax);
        if (change != 0) {
            // Inserting three items while at index 2 gives 5, and the loop's increment moves on to
            // 6, where the old item 3 now sits. Removing one at index 0 gives -1, which the
            // unsigned increment wraps back to 0.
            state.m_nIndex = static_cast<UINT>(std::max(static_cast<int>(state.m_nIndex) + change, -1));
            state.m_nIndexMax = static_cast<UINT>(count);
        }
    }
}

/////////////////////////////////////////////////////////////////////////////
// Interface maps and reference counting

const AFX_INTERFACEMAP* PASCAL CCmdTarget::GetThisInterfaceMap() {
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, static_cast<size_t>(-1)}};
    static const AFX_INTERFACEMAP interfaceMap = {nullptr, &entries[0]};
    return &interfaceMap;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

// Adds no reference. A request for IUnknown gets the first entry found, so repeated queries return
// the same pointer, as COM identity requires.
LPUNKNOWN CCmdTarget::GetInterface(const void* iid) {
    const IID& wanted = *static_cast<const IID*>(iid);
    const bool unknown = IsEqualIID(wanted, IID_IUnknown);
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry->piid; ++entry) {
            // nOffset is the distance in bytes from this CCmdTarget to the interface.
            if (unknown || IsEqualIID(*entry->piid, wanted))
                return reinterpret_cast<LPUNKNOWN>(reinterpret_cast<BYTE*>(this) + entry->nOffset);
        }
    }
    return nullptr;
}

DWORD CCmdTarget::InternalAddRef() { return static_cast<DWORD>(::InterlockedIncrement(&m_dwRef)); }

DWORD CCmdTarget::InternalRelease() {
    // The count is kept in a local because OnFinalRelease may delete the object, after which
    // m_dwRef cannot be read.
    LONG count = ::InterlockedDecrement(&m_dwRef);
    if (count == 0)
        OnFinalRelease();
    return static_cast<DWORD>(count);
}

// On success the caller owns one reference and must release it. When the interface is not found,
// the output is set to null and no reference is added.
DWORD CCmdTarget::InternalQueryInterface(const void* iid, LPVOID* ppvObj) {
    if (!ppvObj)
        return static_cast<DWORD>(E_POINTER);
    LPUNKNOWN found = GetInterface(iid);
    *ppvObj = found;
    if (!found)
        return static_cast<DWORD>(E_NOINTERFACE);
    InternalAddRef();
    return S_OK;
}

// The default requires an object created with new.
void CCmdTarget::OnFinalRelease() { delete this; }

// With bAddRef FALSE the pointer is borrowed and must not be released by the caller. The result is
// null if no map lists IDispatch.
LPDISPATCH CCmdTarget::GetIDispatch(BOOL bAddRef) {
    auto* pDispatch = reinterpret_cast<LPDISPATCH>(GetInterface(&IID_IDispatch));
    if (pDispatch && bAddRef)
        InternalAddRef();
    return pDispatch;
}

/////////////////////////////////////////////////////////////////////////////
// Event sink maps

const AFX_EVENTSINKMAP* PASCAL CCmdTarget::GetThisEventSinkMap() {
    // A single zeroed entry and no base map: this class adds no event handlers of its own.
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr, nullptr}};
    static const AFX_EVENTSINKMAP eventMap = {nullptr, &entries[0]};
    return &eventMap;
}

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }
