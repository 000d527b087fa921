// Run-time classes, the exception family and diagnostics.
#include "afximpl.h"

#include <cstdarg>
#include <cstdio>

/////////////////////////////////////////////////////////////////////////////
// CRuntimeClass, CObject

CObject* CRuntimeClass::CreateObject() const {
    // Classes declared without dynamic creation have no factory function, so callers must expect
    // null.
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // Starts with the class itself, so a class counts as derived from itself. Classes are compared
    // by the address of their CRuntimeClass, not by name.
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass()) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

// The null here ends the walk in IsDerivedFrom, as CObject is the root.
CRuntimeClass* PASCAL CObject::_GetBaseClass() { return nullptr; }
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, &CObject::_GetBaseClass};
CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
    // A null object gives null and isn't dereferenced.
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// Exceptions

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

void CException::Delete() {
    // Only exceptions flagged for it are freed, so a handler can call Delete on any of them, the
    // static one from AfxThrowMemoryException included. Don't touch the object afterwards.
    if (m_bAutoDelete > 0)
        delete this;
}

// The base class has no text: it still clears both outputs so that callers never read stale data,
// then returns FALSE.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

// Prefers the exception's own text, then the message with the caller's ID, then a fixed sentence.
int CException::ReportError(UINT nType, UINT nMessageID) {
    char text[512];
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, nType);
    if (nMessageID)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("An error occurred.", nType);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // Cuts the text to nMaxError - 1 characters and always terminates it.
    lstrcpynA(lpszError, GetText(), static_cast<int>(nMaxError));
    return TRUE;
}

LPCTSTR CMemoryException::GetText() const { return "Out of memory."; }
LPCTSTR CResourceException::GetText() const { return "A required resource was not available."; }
LPCTSTR CNotSupportedException::GetText() const { return "The operation is not supported."; }
LPCTSTR CInvalidArgException::GetText() const { return "An argument was not valid."; }
LPCTSTR CUserException::GetText() const { return "The operation was stopped."; }

void AFXAPI AfxThrowMemoryException() {
    // Thrown without allocating: there may be no memory left.
    static CMemoryException memoryException(FALSE);
    // The handler gets a pointer to the static object. It was built with FALSE for automatic
    // deletion, so Delete leaves it alone.
    throw &memoryException;
}

// This and the three below throw a heap object by pointer; the handler that ends the exception
// must call Delete.
void AFXAPI AfxThrowResourceException() { throw new CResourceException; }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }

/////////////////////////////////////////////////////////////////////////////
// Diagnostics

void AFX_CDECL AfxTrace(LPCTSTR format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    OutputDebugStringA(buffer);
}

BOOL AFXAPI AfxAssertFailedLine(LPCSTR file, int line) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "assertion failed: %s(%d)\n", file, line);
    OutputDebugStringA(buffer);
    // The result is FALSE in every case; this function only reports and never stops the program
    // itself.
    return FALSE;
}

void AFXAPI AfxTraceCaught(const char* where, const char* what) {
    char buffer[768];
    std::snprintf(buffer, sizeof buffer, "%s: an exception ended here: %s\n", where, what ? what : "");
    OutputDebugStringA(buffer);
}

void AFXAPI AfxTraceCaught(const char* where, CException* e) {
    char text[512] = "";
    // Falls back to the run-time class name when the exception has no text, and to a fixed phrase
    // when e is null. The null test comes first, so GetErrorMessage is never called on a null
    // pointer.
    if (!e || !e->GetErrorMessage(text, sizeof text))
        lstrcpynA(text, e ? e->GetRuntimeClass()->m_lpszClassName : "null exception", sizeof text);
    AfxTraceCaught(where, text);
}
