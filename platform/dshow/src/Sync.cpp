#include "lmdshow/Sync.h"

#include <objbase.h>

CAMEvent::CAMEvent(BOOL fManualReset) : m_hEvent(CreateEventA(nullptr, fManualReset, FALSE, nullptr)) {}

CAMEvent::~CAMEvent() {
    if (m_hEvent)
        CloseHandle(m_hEvent);
}

CAMThread::CAMThread() = default;

CAMThread::~CAMThread() { Close(); }

BOOL CAMThread::Create() {
    CAutoLock lock(&m_AccessLock);
    if (ThreadExists())
        return FALSE;
    InterlockedExchange(&m_lRequestPending, 0);
    m_EventSend.Reset();
    m_EventComplete.Reset();
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, InitialThreadProc, this, 0, &id);
    return m_hThread != nullptr;
}

DWORD WINAPI CAMThread::InitialThreadProc(LPVOID pv) {
    auto* self = static_cast<CAMThread*>(pv);
    HRESULT hrCom = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    DWORD result = 1;
    try {
        result = self->ThreadProc();
    } catch (...) {
        // A worker must not unwind into the system's thread start; a pending
        // caller gets an error reply.
        if (self->CheckRequest(nullptr))
            self->Reply(static_cast<DWORD>(E_FAIL));
    }
    if (SUCCEEDED(hrCom))
        CoUninitialize();
    return result;
}

DWORD CAMThread::CallWorker(DWORD dwParam) {
    CAutoLock lock(&m_AccessLock);
    if (!ThreadExists())
        return static_cast<DWORD>(E_FAIL);
    m_dwParam = dwParam;
    m_EventComplete.Reset();
    InterlockedExchange(&m_lRequestPending, 1);
    m_EventSend.Set();
    // The worker may also end without replying (it failed hard): stop waiting
    // when the thread is gone.
    HANDLE handles[2] = {m_EventComplete, m_hThread};
    DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0) {
        InterlockedExchange(&m_lRequestPending, 0);
        m_EventSend.Reset();
        return static_cast<DWORD>(E_FAIL);
    }
    return m_dwReturnVal;
}

void CAMThread::Close() {
    HANDLE thread = InterlockedExchangePointer(&m_hThread, nullptr);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

DWORD CAMThread::GetRequest() {
    m_EventSend.Wait();
    return m_dwParam;
}

BOOL CAMThread::CheckRequest(DWORD* pParam) {
    // Called for every sample a source delivers: a read of the flag, not a
    // wait on the event.
    if (InterlockedCompareExchange(&m_lRequestPending, 0, 0) == 0)
        return FALSE;
    if (pParam)
        *pParam = m_dwParam;
    return TRUE;
}

void CAMThread::Reply(DWORD dwResult) {
    m_dwReturnVal = dwResult;
    InterlockedExchange(&m_lRequestPending, 0);
    m_EventSend.Reset();
    m_EventComplete.Set();
}
