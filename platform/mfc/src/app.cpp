// Threads, the application object, its profile and WinMain.
#include "afximpl.h"

#include <process.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

/////////////////////////////////////////////////////////////////////////////
// Message pump

BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg) {
    // The thread object comes first so that its PreTranslateMessage can add the main window's say;
    // the plain tree walk serves a thread without a CWinThread.
    if (CWinThread* thread = AfxGetThread())
        return thread->PreTranslateMessage(pMsg);
    // The null stop window lets the walk climb the whole parent chain. A message without a window
    // counts as untranslated and goes on to dispatch.
    return pMsg->hwnd ? CWnd::WalkPreTranslateTree(nullptr, pMsg) : FALSE;
}

BOOL AFXAPI AfxInternalPumpMessage(MSG& msg) {
    // GetMessage has three outcomes despite its BOOL type: 0 for WM_QUIT, -1 for an error, and any
    // other value for a message. Testing it as plain true or false would dispatch a message that
    // was never filled in.
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0)
        return FALSE;  // WM_QUIT
    // An error reports TRUE because callers read FALSE as WM_QUIT and would end their loop.
    if (got == -1)
        return TRUE;
    // WM_KICKIDLE only wakes the loop and has no window procedure to reach. A message that
    // pre-translation consumed is neither translated nor dispatched.
    if (msg.message != WM_KICKIDLE && !AfxInternalPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

BOOL AFXAPI AfxPumpMessage() {
    // Going through the thread object leaves the message in its m_msgCur, which Run and
    // ExitInstance read afterwards.
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    return AfxInternalPumpMessage(AfxGetThreadState()->msgCur);
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

/////////////////////////////////////////////////////////////////////////////
// CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() : CWinThread(nullptr, nullptr) {}

// A null pfnThreadProc marks a thread driven by InitInstance and Run; ThreadEntry makes that
// choice. The object starts out auto-deleting, and m_hThread stays null until CreateThread
// succeeds.
CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0),
      m_msgCur(), m_pThreadParams(pParam), m_pfnThreadProc(pfnThreadProc), m_nMsgLast(0) {}

CWinThread::~CWinThread() {
    // The object owns the handle from _beginthreadex, so a handle copied from m_hThread is no
    // longer valid after this. An application object has none unless CreateThread was called on
    // it.
    if (m_hThread)
        ::CloseHandle(m_hThread);
    AfxThreadState* state = AfxGetThreadState();
    // The state belongs to the calling thread, which need not be the one this object describes, so
    // its pointer is cleared only when it refers to this object.
    if (state->pCurrentThread == this)
        state->pCurrentThread = nullptr;
}

namespace {

// First code on the new thread. It registers the object, runs the procedure or the message loop,
// then lets the object delete itself. Whatever is thrown is traced here and leaves the exit code
// at 0.
unsigned __stdcall ThreadEntry(void* param) {
    auto* thread = static_cast<CWinThread*>(param);
    // This must precede any user code, since AfxGetThread and the message pump find the thread
    // through this pointer.
    AfxGetThreadState()->pCurrentThread = thread;
    UINT result = 0;
    try {
        if (thread->m_pfnThreadProc)
            result = thread->m_pfnThreadProc(thread->m_pThreadParams);
        else if (!thread->InitInstance())
            result = static_cast<UINT>(thread->ExitInstance());
        else
            result = static_cast<UINT>(thread->Run());
    }
    AFX_CATCH_ALL_TRACE("thread")
    AfxGetThreadState()->pCurrentThread = nullptr;
    try {
        // The object may be gone after this call, so only the local result is used below. The
        // current thread pointer is already null, so AfxGetThread cannot return an object under
        // destruction.
        thread->Delete();
    }
    AFX_CATCH_ALL_TRACE("thread end")
    return result;
}

}  // namespace

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    // Started suspended so that the object knows its handle before it runs.
    unsigned id = 0;
    // _beginthreadex reports failure as 0, and the handle it returns must be closed by its owner,
    // here the destructor.
    uintptr_t handle = _beginthreadex(lpSecurityAttrs, nStackSize, &ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!handle)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nThreadID = id;
    // Once resumed, the thread may finish and delete this object at once. No member may be touched
    // after the resume.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
// Posting goes by thread ID and fails while the target has no message queue yet. Such messages
// arrive with a null window handle, so PreTranslateMessage passes them by.
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

// The active window takes precedence over the main window; with neither set, the answer is the
// calling thread's active window, which may be null.
CWnd* CWinThread::GetMainWnd() {
    if (m_pActiveWnd)
        return m_pActiveWnd;
    if (m_pMainWnd)
        return m_pMainWnd;
    return CWnd::GetActiveWindow();
}

// A thread class that wants the message loop must override this, because FALSE makes ThreadEntry
// go straight to ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

// Alternates idle work with pumping. With an empty queue at the start, OnIdle(0) returns TRUE,
// OnIdle(1) returns FALSE and clears bIdle, and PumpMessage then blocks until a message comes. A
// message that counts for idle sets the counter back to 0, so the cycle starts over.
int CWinThread::Run() {
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // PM_NOREMOVE leaves the message in the queue for PumpMessage; idle work stops as soon as
        // one is waiting.
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            // At this point m_msgCur holds WM_QUIT, so ExitInstance can take the exit code from
            // its wParam.
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd)
        return FALSE;  // thread messages
    CWnd* pMainWnd = GetMainWnd();
    HWND hWndMain = pMainWnd ? pMainWnd->m_hWnd : nullptr;
    // The windows from the target up to the main window get their turn first. With no main window
    // the stop handle is null and the walk runs to the top.
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    // A window outside the main window's tree: the main window gets the last word.
    if (hWndMain) {
        HWND top = pMsg->hwnd;
        // GetParent also yields the owner of a popup. A dialog owned by the main window therefore
        // ends at hWndMain and is not handed over here, while an unowned top-level window ends at
        // itself and is.
        for (HWND parent = top; parent; parent = ::GetParent(parent))
            top = parent;
        if (top != hWndMain)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage() { return AfxInternalPumpMessage(m_msgCur); }

namespace {

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam) {
    try {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    } catch (...) {
        // An exception must not pass through EnumThreadWindows. Failing to grow the list ends the
        // enumeration, and OnIdle works with the handles gathered so far.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Idle work comes in two steps: count 0 updates the user interface and asks for another call,
// count 1 frees the temporary handle objects and ends the cycle.
BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // Update-UI of every visible top-level window of the thread and its children.
        std::vector<HWND> windows;
        ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
        // The handles are collected before any handler runs, since a handler may create or destroy
        // windows. Each one is tested again when its turn comes.
        for (HWND hWnd : windows) {
            if (!::IsWindow(hWnd) || !::IsWindowVisible(hWnd))
                continue;
            if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd))
                AfxCallWndProc(pWnd, hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            // The update handler just called may have destroyed the window.
            if (::IsWindow(hWnd)) {
                // This may create a temporary object for a window without a permanent one; the
                // next idle step deletes it.
                CWnd* pWnd = CWnd::FromHandle(hWnd);
                pWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
            }
        }
        return TRUE;
    }
    // Pointers obtained from FromHandle for unattached handles end here, so they must not be kept
    // across a return to the message loop.
    if (lCount == 1)
        AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg); }
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

void CWinThread::Delete() {
    // CWinApp clears m_bAutoDelete, so an application object survives this call. For other
    // objects, treat the pointer as dead afterwards.
    if (m_bAutoDelete)
        delete this;
}

namespace {

// Starts a new thread object suspended, sets its priority and lets it run
// unless the caller asked for it suspended. Null (and the object gone) on failure.
CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    // CreateThread must not resume the thread by itself, or the thread could run, and even delete
    // its object, before the priority is set.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        thread->Delete();
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    // The caller's own flag decides here. After the resume an auto-deleting thread may end before
    // the caller uses the returned pointer; a caller that keeps it should start suspended and
    // clear m_bAutoDelete first.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

}  // namespace

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    // The derivation check is what makes the static_cast below valid.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        AfxThrowInvalidArgException();
    auto* thread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!thread)
        AfxThrowMemoryException();
    return StartThread(thread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

// Ends the calling thread and does not return. Destructors of objects still on its stack do not
// run, so release resources before calling. With bDelete FALSE the thread object stays with its
// holder.
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) {
    AfxThreadState* state = AfxGetThreadState();
    CWinThread* thread = state->pCurrentThread;
    state->pCurrentThread = nullptr;
    if (thread && bDelete)
        thread->Delete();
    _endthreadex(nExitCode);
}

CWinThread* AFXAPI AfxGetThread() { return AfxGetThreadState()->pCurrentThread; }

/////////////////////////////////////////////////////////////////////////////
// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

namespace {

LPCTSTR Duplicate(LPCTSTR text) { return text ? _strdup(text) : nullptr; }

}  // namespace

// Copies before freeing, so value may point into the member's own text. A null value just frees
// the member and leaves it null.
void CWinApp::Replace(LPCTSTR& member, LPCTSTR value) {
    LPCTSTR copy = Duplicate(value);
    std::free(const_cast<char*>(member));
    member = copy;
}

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(Duplicate(lpszAppName)), m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pszExeName(nullptr), m_pszHelpFilePath(nullptr), m_pszProfileName(nullptr), m_pszRegistryKey(nullptr),
      m_nWaitCursorCount(0), m_hcurWaitCursorRestore(nullptr) {
    // The application object is not allocated by AfxBeginThread, so Delete must leave it alone.
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    AfxGetModuleState()->m_pCurrentWinApp = this;
    // The module state borrows this pointer rather than a copy, so it must be set again whenever
    // m_pszAppName is replaced.
    AfxGetModuleState()->m_lpszCurrentAppName = m_pszAppName;
    // The constructing thread becomes the application's thread. AfxWinMain relies on this, since
    // it looks up the thread object before anything else registers one.
    AfxGetThreadState()->pCurrentThread = this;
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* module = AfxGetModuleState();
    // Another application object may have registered since; its entries stay. Otherwise the
    // borrowed name is dropped before its memory is freed below.
    if (module->m_pCurrentWinApp == this) {
        module->m_pCurrentWinApp = nullptr;
        module->m_lpszCurrentAppName = nullptr;
    }
    for (LPCTSTR* text : {&m_pszAppName, &m_pszExeName, &m_pszHelpFilePath, &m_pszProfileName, &m_pszRegistryKey})
        Replace(*text, nullptr);
}

// Fills in the names that are still null, so values set earlier win. For C:\Apps\Demo.exe the
// executable name is Demo, the help file C:\Apps\Demo.HLP and the profile Demo.INI.
void CWinApp::SetCurrentHandles(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow) {
    m_hInstance = hInstance;
    m_lpCmdLine = lpCmdLine;
    m_nCmdShow = nCmdShow;
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(hInstance, path, sizeof path);
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    CString title(name);
    int dot = title.ReverseFind('.');
    // A dot in first place is kept, as cutting there would leave an empty name.
    if (dot > 0)
        title = title.Left(dot);
    if (!m_pszExeName)
        Replace(m_pszExeName, title);
    if (!m_pszAppName) {
        // The executable's application title, else its file title.
        CString appTitle;
        if (appTitle.LoadString(hInstance, AFX_IDS_APP_TITLE))
            Replace(m_pszAppName, appTitle);
        else
            Replace(m_pszAppName, m_pszExeName);
    }
    // The name may have been set just now, so the module state's borrowed pointer is refreshed.
    AfxGetModuleState()->m_lpszCurrentAppName = m_pszAppName;
    if (!m_pszHelpFilePath) {
        CString help(path);
        int dot = help.ReverseFind('.');
        // The dot counts only behind the last backslash. For C:\v1.2\Demo the dot belongs to the
        // folder, and the help path becomes C:\v1.2\Demo.HLP.
        if (dot > help.ReverseFind('\\'))
            help = help.Left(dot);
        Replace(m_pszHelpFilePath, help + ".HLP");
    }
    if (!m_pszProfileName)
        Replace(m_pszProfileName, CString(m_pszExeName) + ".INI");
}

// A non-null key switches the profile methods from the INI file to the registry. Call it once
// m_pszAppName is settled, as from InitInstance, because the application name becomes the last
// part of the registry path.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    Replace(m_pszRegistryKey, lpszRegistryKey);
    Replace(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens or creates the key, for example Software\Acme\Demo under the current user. The caller
// closes it; null means no registry key is set or the open failed.
HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Creates the section if it is missing, even for a read. A null section yields the application key
// itself. The caller closes the result; closing the parent here does not affect the section key.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
    HKEY app = GetAppRegistryKey();
    if (!app || !lpszSection)
        return app;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG status = ::RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                    nullptr, &key, &disposition);
    ::RegCloseKey(app);
    return status == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    if (!m_pszRegistryKey)
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return static_cast<UINT>(nDefault);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG status = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    // A value of another type or size counts as missing and gives the default.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return static_cast<UINT>(nDefault);
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    if (!m_pszRegistryKey) {
        // The longest text, -2147483648, takes 12 characters with its terminator.
        char text[16];
        wsprintfA(text, "%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG status = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    if (!m_pszRegistryKey) {
        // Grows the buffer while the value fills it.
        CString value;
        for (DWORD size = 256;; size *= 2) {
            DWORD length = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "",
                                                      value.GetBuffer(static_cast<int>(size)), size, m_pszProfileName);
            value.ReleaseBuffer(static_cast<int>(length));
            // A truncated value comes back with length size - 1, so a length of 255 with a
            // 256-byte buffer asks for 512. At 1 MB the loop gives up growing and returns what it
            // has.
            if (length < size - 1 || size >= (1u << 20))
                return value;
        }
    }
    CString fallback(lpszDefault);
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return fallback;
    DWORD type = 0;
    DWORD size = 0;
    // The first query only learns type and size; the second reads the text. A REG_EXPAND_SZ value
    // is returned with its variables unexpanded.
    LONG status = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
    CString value;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        status = ::RegQueryValueExA(key, lpszEntry, nullptr, &type,
                                    reinterpret_cast<BYTE*>(value.GetBuffer(static_cast<int>(size))), &size);
        value.ReleaseBuffer();
    } else {
        status = ERROR_FILE_NOT_FOUND;
    }
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : fallback;
}

// A null value deletes the entry and a null entry deletes the section, matching what the INI
// function does with nulls.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (!lpszEntry) {
        // The whole section goes.
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        LONG status = ::RegDeleteTreeA(app, lpszSection);
        ::RegCloseKey(app);
        // Deleting what is not there counts as success, here and for a single entry below.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    LONG status;
    if (!lpszValue) {
        status = ::RegDeleteValueA(key, lpszEntry);
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    } else {
        status = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                  static_cast<DWORD>(std::strlen(lpszValue) + 1));
    }
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// On success the caller owns the array and frees it with delete[]. On failure the outputs stay
// null and 0. An empty value is a failure in both storage forms.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (!m_pszRegistryKey) {
        // The INI form: two hex digits per byte.
        CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
        const int length = text.GetLength();
        if (length == 0 || length % 2 != 0)
            return FALSE;
        auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        std::unique_ptr<BYTE[]> data(new BYTE[length / 2]);
        for (int i = 0; i < length / 2; ++i) {
            // The first digit is the high half: "1F" gives 1 and 15, and 1 << 4 | 15 is 31. A bad
            // digit rejects the whole value, and the partly filled array is freed on return.
            const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return FALSE;
            data[i] = static_cast<BYTE>(high << 4 | low);
        }
        *ppData = data.release();
        *pBytes = static_cast<UINT>(length / 2);
        return TRUE;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    DWORD type = 0;
    DWORD size = 0;
    LONG status = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
    std::unique_ptr<BYTE[]> data;
    if (status == ERROR_SUCCESS && type == REG_BINARY && size > 0) {
        data.reset(new BYTE[size]);
        status = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, data.get(), &size);
    } else {
        status = ERROR_FILE_NOT_FOUND;
    }
    ::RegCloseKey(key);
    // The type is tested again because another process can change the value between the two
    // queries.
    if (status != ERROR_SUCCESS || type != REG_BINARY)
        return FALSE;
    *ppData = data.release();
    *pBytes = size;
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    if (!m_pszRegistryKey) {
        static const char kHex[] = "0123456789ABCDEF";
        CString text;
        for (UINT i = 0; i < nBytes; ++i) {
            // Writes the high half first, as GetProfileBinary expects: the byte 31 becomes "1F".
            text += kHex[pData[i] >> 4];
            text += kHex[pData[i] & 15];
        }
        return WriteProfileString(lpszSection, lpszEntry, text);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    LONG status = ::RegSetValueExA(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
    // The resource chain is searched for the module that holds the cursor, so it need not be in
    // the executable.
    return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(nIDCursor)); }
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const { return ::LoadIconA(nullptr, MAKEINTRESOURCEA(nIDIcon)); }

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::Run() { return CWinThread::Run(); }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }
BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    // An icon named by the caller is kept. Without one, yes/no boxes get the question mark and
    // others, such as MB_OK, the exclamation mark.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            nType |= MB_ICONEXCLAMATION;
            break;
        }
    }
    CWnd* owner = CWnd::GetSafeOwner();
    return ::MessageBoxA(owner ? owner->m_hWnd : nullptr, lpszPrompt, m_pszAppName, nType);
}

// Takes 1 to begin, -1 to end and 0 to show the current state again. With two nested waits the
// count goes 1, 2, 1, 0, and the hourglass stays until the last step.
void CWinApp::DoWaitCursor(int nCode) {
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        // Only the outermost begin saves the cursor; a nested one would save the hourglass and
        // leave it on screen at the end.
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = previous;
    } else {
        // The count is held at 0 so that a surplus end does not swallow the next begin.
        m_nWaitCursorCount = 0;
        ::SetCursor(m_hcurWaitCursorRestore);
    }
}

void CWinApp::OnAppExit() {
    // SendMessage returns after the window has handled WM_CLOSE, and the window may refuse to
    // close.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

CWnd* AFXAPI AfxGetMainWnd() {
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

LPCTSTR AFXAPI AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    CWnd* owner = CWnd::GetSafeOwner();
    return ::MessageBoxA(owner ? owner->m_hWnd : nullptr, lpszText, nullptr, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    text.LoadString(nIDPrompt);
    // The value -1 means no help context was given, so the prompt's ID serves as one.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}

// Each object adds one to the count and its destructor takes it back, so nested scopes work and an
// early return still restores the cursor.
CWaitCursor::CWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore() {
    // Code 0 leaves the count alone and shows the hourglass again after something else, such as a
    // message box, changed the cursor.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

/////////////////////////////////////////////////////////////////////////////
// Program start

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    AFX_MODULE_STATE* module = AfxGetModuleState();
    // This comparison needs the old instance handle, so it comes before the assignment below.
    // Resources follow the new instance unless they were already directed to another module.
    if (module->m_hCurrentResourceHandle == module->m_hCurrentInstanceHandle)
        module->m_hCurrentResourceHandle = hInstance;
    module->m_hCurrentInstanceHandle = hInstance;
    if (CWinApp* app = AfxGetApp())
        app->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    AfxInitCommonControls();
    return TRUE;
}

void AFXAPI AfxWinTerm() {
    AfxDeleteTempMaps();
    AfxOleTerm();
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
    int result = -1;
    // Both objects must exist by now, normally through a global application object whose
    // constructor registered it as application and thread.
    CWinThread* thread = AfxGetThread();
    CWinApp* app = AfxGetApp();
    // AfxWinInit runs first so that InitApplication and InitInstance find the handles and names
    // set. If any condition fails, the result stays -1 and only the cleanup runs.
    if (AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) && thread && (!app || app->InitApplication())) {
        if (!thread->InitInstance()) {
            // A failed InitInstance may already have created the main window, which is destroyed
            // before ExitInstance runs.
            if (thread->m_pMainWnd)
                thread->m_pMainWnd->DestroyWindow();
            result = thread->ExitInstance();
        } else {
            result = thread->Run();
        }
    }
    AfxWinTerm();
    return result;
}

// The program's entry when it defines no WinMain of its own: executables
// that link the framework import it (see the library's link options).
extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
