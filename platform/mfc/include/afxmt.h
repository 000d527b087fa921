/*
 * Gives handle-based objects and critical sections one Lock/Unlock interface, so code holding a
 * CSyncObject can use either.
 */
#pragma once
// Synchronisation objects of the framework.

#include <afx.h>

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(LPCTSTR pstrName);
    ~CSyncObject() override;

    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject;
};

// A critical section; Lock and Unlock nest on one thread.
class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    // Called on a CCriticalSection, Lock() picks this overload; through a CSyncObject the default
    // argument makes it Lock(INFINITE), the override below.
    BOOL Lock() { ::EnterCriticalSection(&m_sect); return TRUE; }
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override { ::LeaveCriticalSection(&m_sect); return TRUE; }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};
