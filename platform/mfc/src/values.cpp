// Value classes: CTime, COleDateTime, COleVariant; COleException and
// AfxOleInit; file search; the collections' run-time classes; the
// synchronisation objects.
#include "afximpl.h"

#include <afxdisp.h>
#include <afxmt.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

/////////////////////////////////////////////////////////////////////////////
// CTime

namespace {

// Returns an empty string for a null or empty format, and also when the text does not fit the
// largest buffer.
CString FormatTm(LPCTSTR pszFormat, const struct tm& parts) {
    if (!pszFormat || !*pszFormat)
        return CString();
    CString text;
    // strftime returns 0 both when the buffer is too small and when the result is empty. The two
    // cannot be told apart, so the size doubles from 128 to 16384, and a format that expands to
    // nothing goes through all eight sizes.
    for (int size = 128; size <= 16384; size *= 2) {
        size_t length = std::strftime(text.GetBuffer(size), static_cast<size_t>(size), pszFormat, &parts);
        text.ReleaseBuffer(static_cast<int>(length));
        if (length > 0)
            return text;
    }
    return CString();
}

// Takes local time. Fields out of range are carried over rather than rejected: 30 February 2023
// becomes 2 March 2023. A negative nDST lets the runtime decide whether daylight saving applies.
__time64_t MakeTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    struct tm parts = {};
    parts.tm_year = nYear - 1900;
    parts.tm_mon = nMonth - 1;
    parts.tm_mday = nDay;
    parts.tm_hour = nHour;
    parts.tm_min = nMin;
    parts.tm_sec = nSec;
    parts.tm_isdst = nDST;
    __time64_t time = _mktime64(&parts);
    // _mktime64 reports a time it cannot represent as -1, which becomes an exception here, so
    // constructors that use this function can throw.
    if (time == -1)
        AfxThrowInvalidArgException();
    return time;
}

}  // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(MakeTime(nYear, nMonth, nDay, nHour, nMin, nSec, nDST)) {}

// A year before 1900, as in a zeroed structure, gives time 0 instead of an exception. Milliseconds
// are dropped.
CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(st.wYear < 1900 ? 0 : MakeTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)) {}

CTime::CTime(const FILETIME& ft, int nDST) : m_time(0) {
    // A FILETIME is in UTC while MakeTime expects local fields, so it is shifted to local time
    // before being split up.
    FILETIME local;
    SYSTEMTIME st;
    if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st))
        AfxThrowInvalidArgException();
    *this = CTime(st, nDST);
}

CTime WINAPI CTime::GetCurrentTime() noexcept { return CTime(_time64(nullptr)); }

// Splits the stored UTC seconds into local calendar fields. False means the value cannot be
// converted, and each getter then returns its own failure value.
bool CTime::LocalParts(struct tm& parts) const { return _localtime64_s(&parts, &m_time) == 0; }

// Year, month, day and day of week use 0 for failure, as none of them can be 0 in a valid result.
int CTime::GetYear() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_year + 1900 : 0;
}

int CTime::GetMonth() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_mon + 1 : 0;
}

int CTime::GetDay() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_mday : 0;
}

// Hour, minute and second report failure as -1, because 0 is a valid reading for them.
int CTime::GetHour() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_hour : -1;
}

int CTime::GetMinute() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_min : -1;
}

int CTime::GetSecond() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_sec : -1;
}

// Counts from 1 for Sunday to 7 for Saturday; the runtime's own field starts at 0.
int CTime::GetDayOfWeek() const {
    struct tm parts;
    return LocalParts(parts) ? parts.tm_wday + 1 : 0;
}

// The result is in local time despite the type's usual role, and st is left untouched on failure.
BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
    struct tm parts;
    if (!LocalParts(parts))
        return FALSE;
    st.wYear = static_cast<WORD>(parts.tm_year + 1900);
    st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st.wDay = static_cast<WORD>(parts.tm_mday);
    st.wHour = static_cast<WORD>(parts.tm_hour);
    st.wMinute = static_cast<WORD>(parts.tm_min);
    st.wSecond = static_cast<WORD>(parts.tm_sec);
    // This field keeps the Windows numbering with Sunday as 0, so it is one less than
    // GetDayOfWeek.
    st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCTSTR pszFormat) const {
    struct tm parts;
    return LocalParts(parts) ? FormatTm(pszFormat, parts) : CString();
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const {
    struct tm parts;
    return _gmtime64_s(&parts, &m_time) == 0 ? FormatTm(pszFormat, parts) : CString();
}

/////////////////////////////////////////////////////////////////////////////
// COleException, AfxOleInit

IMPLEMENT_DYNAMIC(COleException, CException)

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    // The help context is reset before the buffer is checked, so the caller gets a defined value
    // even when FALSE is returned.
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // Inserts are ignored because no arguments are passed; a system message containing %1 would
    // otherwise make the call fail.
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                    static_cast<DWORD>(m_sc), 0, lpszError, nMaxError, nullptr);
    if (length == 0)
        wsprintfA(lpszError, "OLE error 0x%08lX", static_cast<unsigned long>(m_sc));
    return TRUE;
}

// Turns an exception into a status code. An OLE exception hands back its own code, three other
// classes have fixed equivalents, and null or an unlisted class gives E_UNEXPECTED. The exception
// is not deleted.
SCODE PASCAL COleException::Process(const CException* pAnyException) {
    auto* any = const_cast<CException*>(pAnyException);
    if (!any)
        return E_UNEXPECTED;
    if (any->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<COleException*>(any)->m_sc;
    if (any->IsKindOf(RUNTIME_CLASS(CMemoryException)))
        return E_OUTOFMEMORY;
    if (any->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
        return E_NOTIMPL;
    if (any->IsKindOf(RUNTIME_CLASS(CInvalidArgException)))
        return E_INVALIDARG;
    return E_UNEXPECTED;
}

// Throws a pointer to a heap object, in the usual MFC way, so handlers catch COleException* and
// dispose of it with Delete().
void AFXAPI AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

namespace {
bool g_oleStarted = false;
}

BOOL AFXAPI AfxOleInit() {
    if (FAILED(::OleInitialize(nullptr)))
        return FALSE;
    g_oleStarted = true;
    return TRUE;
}

void AFXAPI AfxOleTerm() {
    // The flag is cleared before OLE is shut down, so a second call, or one without a successful
    // AfxOleInit, does nothing.
    if (g_oleStarted) {
        g_oleStarted = false;
        ::OleUninitialize();
    }
}

/////////////////////////////////////////////////////////////////////////////
// COleDateTime

COleDateTime::COleDateTime(const VARIANT& varSrc) : m_dt(0), m_status(valid) {
    // VariantChangeType clears its destination before writing, so the variant has to be
    // initialised first. A VT_DATE value owns no memory and needs no clearing afterwards.
    VARIANT date;
    ::VariantInit(&date);
    if (SUCCEEDED(::VariantChangeType(&date, const_cast<VARIANT*>(&varSrc), 0, VT_DATE)))
        m_dt = date.date;
    else
        m_status = invalid;
}

// Goes through CTime, so the stored date is the local time of timeSrc. A value that cannot be
// split leaves the object invalid.
COleDateTime::COleDateTime(__time64_t timeSrc) : m_dt(0), m_status(valid) {
    SYSTEMTIME st;
    if (CTime(timeSrc).GetAsSystemTime(st))
        *this = COleDateTime(st);
    else
        m_status = invalid;
}

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) : m_dt(0), m_status(valid) {
    SetDateTime(systimeSrc.wYear, systimeSrc.wMonth, systimeSrc.wDay, systimeSrc.wHour, systimeSrc.wMinute,
                systimeSrc.wSecond);
}

// Unlike the CTime constructor from a FILETIME, a failed conversion marks the object invalid and
// does not throw.
COleDateTime::COleDateTime(const FILETIME& filetimeSrc) : m_dt(0), m_status(valid) {
    FILETIME local;
    SYSTEMTIME st;
    if (::FileTimeToLocalFileTime(&filetimeSrc, &local) && ::FileTimeToSystemTime(&local, &st))
        *this = COleDateTime(st);
    else
        m_status = invalid;
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) : m_dt(0), m_status(valid) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime WINAPI COleDateTime::GetCurrentTime() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return COleDateTime(st);
}

// Returns 0 for success and 1 for failure. Fields are checked strictly, not carried over as in
// CTime, and a failure leaves the status invalid with the value 0.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    static const int daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    // The month is checked before it is used as an index, so the order of these tests matters. The
    // table allows 29 days in February and a separate test removes the 29th in common years: 29
    // February 2023 passes the table but fails there. 1900 is not a leap year, 2000 is.
    bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
              nDay <= daysInMonth[nMonth - 1] && (nMonth != 2 || leap || nDay <= 28) && nHour >= 0 && nHour <= 23 &&
              nMin >= 0 && nMin <= 59 && nSec >= 0 && nSec <= 59;
    if (ok) {
        SYSTEMTIME st = {};
        st.wYear = static_cast<WORD>(nYear);
        st.wMonth = static_cast<WORD>(nMonth);
        st.wDay = static_cast<WORD>(nDay);
        st.wHour = static_cast<WORD>(nHour);
        st.wMinute = static_cast<WORD>(nMin);
        st.wSecond = static_cast<WORD>(nSec);
        ok = ::SystemTimeToVariantTime(&st, &m_dt) != 0;
    }
    m_status = ok ? valid : invalid;
    if (!ok)
        m_dt = 0;
    return ok ? 0 : 1;
}

// Common gate for the getters: an invalid status or a failed conversion gives false, which they
// report as -1.
bool COleDateTime::Parts(SYSTEMTIME& st) const {
    return m_status == valid && ::VariantTimeToSystemTime(m_dt, &st) != 0;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& sysTime) const { return Parts(sysTime); }

int COleDateTime::GetYear() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wYear : -1;
}

int COleDateTime::GetMonth() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wMonth : -1;
}

int COleDateTime::GetDay() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wDay : -1;
}

int COleDateTime::GetHour() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wHour : -1;
}

int COleDateTime::GetMinute() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wMinute : -1;
}

int COleDateTime::GetSecond() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wSecond : -1;
}

// Adds 1 so that Sunday is 1, matching CTime::GetDayOfWeek.
int COleDateTime::GetDayOfWeek() const {
    SYSTEMTIME st;
    return Parts(st) ? st.wDayOfWeek + 1 : -1;
}

int COleDateTime::GetDayOfYear() const {
    SYSTEMTIME st;
    if (!Parts(st))
        return -1;
    COleDateTime first(st.wYear, 1, 1, 0, 0, 0);
    // The whole part of a DATE counts days, and the cast drops the time of day. For 1 March 2024
    // at 18:00 the value is 45352.75 and 1 January is 45292, so the result is 60 + 1 = 61. Dates
    // before 30 December 1899 are negative, but their fraction still measures time within the day,
    // so truncating toward zero stays right.
    return static_cast<int>(static_cast<long long>(m_dt) - static_cast<long long>(first.m_dt)) + 1;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const {
    if (m_status != valid)
        return CString();
    BSTR text = nullptr;
    if (FAILED(::VarBstrFromDate(m_dt, lcid, dwFlags, &text)))
        return CString();
    // The text is copied before the system string, which this method owns, is released.
    CString result(CStringW(text, static_cast<int>(::SysStringLen(text))));
    ::SysFreeString(text);
    return result;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
    SYSTEMTIME st;
    if (!Parts(st))
        return CString();
    struct tm parts = {};
    parts.tm_year = st.wYear - 1900;
    parts.tm_mon = st.wMonth - 1;
    parts.tm_mday = st.wDay;
    parts.tm_hour = st.wHour;
    parts.tm_min = st.wMinute;
    parts.tm_sec = st.wSecond;
    // strftime does not derive these fields from the date, so the weekday and day of year are
    // filled in for formats such as %a and %j. tm_yday starts at 0, hence the subtraction.
    parts.tm_wday = st.wDayOfWeek;
    parts.tm_yday = GetDayOfYear() - 1;
    parts.tm_isdst = -1;
    return FormatTm(lpszFormat, parts);
}

// On failure the previous date is lost: the object becomes invalid with the value 0.
BOOL COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID lcid) {
    CStringW text(lpszDate);
    DATE date = 0;
    if (FAILED(::VarDateFromStr(const_cast<LPOLESTR>(static_cast<LPCWSTR>(text)), lcid, dwFlags, &date))) {
        m_status = invalid;
        m_dt = 0;
        return FALSE;
    }
    m_dt = date;
    m_status = valid;
    return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// COleVariant

namespace {

// Only failing codes throw; success codes other than S_OK pass through.
void Check(HRESULT hr) {
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

}  // namespace

COleVariant::COleVariant(const VARIANT& varSrc) {
    ::VariantInit(this);
    // VariantCopy frees what the destination holds, so the variant must be initialised first or
    // stray bytes could be taken for a pointer. Strings are duplicated and interface pointers gain
    // a reference.
    Check(::VariantCopy(this, const_cast<VARIANT*>(&varSrc)));
}

// Delegates to the VARIANT constructor for a deep copy; copying the bytes would leave two objects
// freeing the same string.
COleVariant::COleVariant(const COleVariant& varSrc) : COleVariant(static_cast<const VARIANT&>(varSrc)) {}

COleVariant::COleVariant(LPCVARIANT pSrc) {
    ::VariantInit(this);
    // A null pointer leaves the variant empty.
    if (pSrc)
        Check(::VariantCopy(this, const_cast<VARIANT*>(pSrc)));
}

COleVariant::COleVariant(LPCTSTR lpszSrc) {
    ::VariantInit(this);
    SetString(lpszSrc, VT_BSTR);
}

COleVariant::COleVariant(LPCTSTR lpszSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    SetString(lpszSrc, vtSrc);
}

COleVariant::COleVariant(const CString& strSrc) {
    ::VariantInit(this);
    SetString(strSrc, VT_BSTR);
}

COleVariant::COleVariant(BYTE nSrc) {
    ::VariantInit(this);
    vt = VT_UI1;
    bVal = nSrc;
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    // A type other than VT_BOOL is stored as VT_I2, whatever was asked for.
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = nSrc;
    }
}

COleVariant::COleVariant(long lSrc, VARTYPE vtSrc) {
    ::VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, so a nonzero number is normalised, for example 5 becomes -1. Types
        // other than VT_BOOL and VT_ERROR are stored as VT_I4.
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_ERROR) {
        vt = VT_ERROR;
        scode = lSrc;
    } else {
        vt = VT_I4;
        lVal = lSrc;
    }
}

COleVariant::COleVariant(float fltSrc) {
    ::VariantInit(this);
    vt = VT_R4;
    fltVal = fltSrc;
}

COleVariant::COleVariant(double dblSrc) {
    ::VariantInit(this);
    vt = VT_R8;
    dblVal = dblSrc;
}

COleVariant::COleVariant(const COleDateTime& timeSrc) {
    ::VariantInit(this);
    vt = VT_DATE;
    date = timeSrc.m_dt;
}

void COleVariant::SetString(LPCTSTR lpszSrc, VARTYPE vtSrc) {
    // The type is checked before Clear(), so a refused request leaves the old value in place.
    if (vtSrc != VT_BSTR)
        AfxThrowInvalidArgException();
    Clear();
    CStringW wide(lpszSrc);
    bstrVal = ::SysAllocStringLen(wide, static_cast<UINT>(wide.GetLength()));
    if (!bstrVal)
        AfxThrowMemoryException();
    // The type is set last, once the allocation has succeeded, so a failed one does not leave
    // VT_BSTR paired with a null pointer.
    vt = VT_BSTR;
}

// With a null source the variant is converted in place. Only an in-place request for the type it
// already has is skipped; a separate source is converted even when the types agree.
void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc) {
    if (!pSrc)
        pSrc = this;
    if (pSrc != this || vartype != vt)
        Check(::VariantChangeType(this, pSrc, 0, vartype));
}

void COleVariant::Attach(VARIANT& varSrc) {
    Clear();
    std::memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
    // The bytes were moved, not duplicated, so the source is marked empty to leave this object as
    // the sole owner of a string or interface.
    varSrc.vt = VT_EMPTY;
}

// Ownership passes to the caller, who must clear the returned VARIANT. Marking this object empty
// keeps its destructor from freeing the same contents.
VARIANT COleVariant::Detach() {
    VARIANT result;
    std::memcpy(&result, static_cast<VARIANT*>(this), sizeof(VARIANT));
    vt = VT_EMPTY;
    return result;
}

const COleVariant& COleVariant::operator=(const VARIANT& varSrc) {
    if (&varSrc != this)
        Check(::VariantCopy(this, const_cast<VARIANT*>(&varSrc)));
    return *this;
}

const COleVariant& COleVariant::operator=(const COleVariant& varSrc) {
    return *this = static_cast<const VARIANT&>(varSrc);
}

const COleVariant& COleVariant::operator=(LPCTSTR lpszSrc) {
    SetString(lpszSrc, VT_BSTR);
    return *this;
}

const COleVariant& COleVariant::operator=(const CString& strSrc) {
    SetString(strSrc, VT_BSTR);
    return *this;
}

const COleVariant& COleVariant::operator=(long lSrc) {
    // The old value is released before the union is overwritten; otherwise the pointer to a held
    // string would be lost.
    Clear();
    vt = VT_I4;
    lVal = lSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(double dblSrc) {
    Clear();
    vt = VT_R8;
    dblVal = dblSrc;
    return *this;
}

// Types must match exactly, so a VT_I2 of 5 is not equal to a VT_I4 of 5.
BOOL COleVariant::operator==(const VARIANT& varSrc) const {
    if (vt != varSrc.vt)
        return FALSE;
    // VarCmp does not report two nulls as equal, so these types without a value are settled
    // beforehand. An error from VarCmp, such as for a type it cannot compare, counts as unequal.
    if (vt == VT_EMPTY || vt == VT_NULL)
        return TRUE;
    HRESULT result = ::VarCmp(const_cast<COleVariant*>(this), const_cast<VARIANT*>(&varSrc), LOCALE_USER_DEFAULT, 0);
    return result == static_cast<HRESULT>(VARCMP_EQ);
}

/////////////////////////////////////////////////////////////////////////////
// CFileFind

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() : m_pFoundInfo(nullptr), m_pNextInfo(nullptr), m_hContext(nullptr) {}
CFileFind::~CFileFind() { Close(); }

// Returns the object to its unopened state and can be repeated. The destructor, a new search and a
// failed search use it, so the handle may be null or INVALID_HANDLE_VALUE, neither of which may be
// passed to FindClose.
void CFileFind::Close() {
    delete m_pFoundInfo;
    delete m_pNextInfo;
    m_pFoundInfo = m_pNextInfo = nullptr;
    if (m_hContext && m_hContext != INVALID_HANDLE_VALUE)
        ::FindClose(m_hContext);
    m_hContext = nullptr;
}

// Reads the first match into the look-ahead record only. There is no current file until
// FindNextFile is called, so the getters return empty results before that.
BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD) {
    Close();
    if (!pstrName)
        pstrName = "*.*";
    m_pNextInfo = new WIN32_FIND_DATAA;
    m_hContext = ::FindFirstFileA(pstrName, m_pNextInfo);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        // The error code is saved because the cleanup in Close() may overwrite it before the
        // caller reads it.
        DWORD error = ::GetLastError();
        Close();
        ::SetLastError(error);
        return FALSE;
    }
    // The root is the full path of the pattern's folder.
    char full[MAX_PATH * 2];
    char* filePart = nullptr;
    DWORD length = ::GetFullPathNameA(pstrName, sizeof full, full, &filePart);
    if (length == 0 || length >= sizeof full) {
        m_strRoot = pstrName;
        // ReverseFind gives -1 when the character is missing, so the larger result is the last
        // separator of either kind, or -1 for a pattern without a folder.
        int slash = std::max(m_strRoot.ReverseFind('\\'), m_strRoot.ReverseFind('/'));
        m_strRoot = slash >= 0 ? m_strRoot.Left(slash) : CString();
    } else {
        if (filePart)
            *filePart = '\0';
        m_strRoot = full;
        if (m_strRoot.GetLength() > 3 && (m_strRoot.Right(1) == "\\" || m_strRoot.Right(1) == "/"))
            m_strRoot = m_strRoot.Left(m_strRoot.GetLength() - 1);
    }
    return TRUE;
}

// Makes the look-ahead record current and reads one further. The result says whether another file
// follows, not whether this one is valid: with files A and B, the first call selects A and returns
// TRUE, the second selects B and returns FALSE. Callers must therefore use the current file before
// testing the result.
BOOL CFileFind::FindNextFile() {
    if (!m_hContext || !m_pNextInfo)
        return FALSE;
    if (!m_pFoundInfo)
        m_pFoundInfo = new WIN32_FIND_DATAA;
    std::swap(m_pFoundInfo, m_pNextInfo);
    return ::FindNextFileA(m_hContext, m_pNextInfo);
}

ULONGLONG CFileFind::GetLength() const {
    if (!m_pFoundInfo)
        return 0;
    // The high half is widened before the shift, which would otherwise overflow 32 bits. High 1
    // and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(m_pFoundInfo->nFileSizeHigh) << 32) | m_pFoundInfo->nFileSizeLow;
}

CString CFileFind::GetFileName() const { return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
    CString path = m_strRoot;
    if (!path.IsEmpty() && path.Right(1) != "\\" && path.Right(1) != "/")
        path += '\\';
    return path + GetFileName();
}

CString CFileFind::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last extension is cut, so a.tar.gz gives a.tar. A dot in first place does not
    // count, so .profile is returned whole.
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetFileURL() const { return "file://" + GetFilePath(); }
CString CFileFind::GetRoot() const { return m_strRoot; }

// The pointer to member picks which of the three timestamps to copy, so the public getters share
// one set of checks.
BOOL CFileFind::FoundTime(FILETIME WIN32_FIND_DATAA::*field, FILETIME* pTimeStamp) const {
    if (!m_pFoundInfo || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_pFoundInfo->*field;
    return TRUE;
}

BOOL CFileFind::FoundTime(FILETIME WIN32_FIND_DATAA::*field, CTime& refTime) const {
    if (!m_pFoundInfo)
        return FALSE;
    // The conversion goes through local time and can throw if the stamp cannot be represented.
    refTime = CTime(m_pFoundInfo->*field);
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
    return FoundTime(&WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp);
}
BOOL CFileFind::GetLastWriteTime(CTime& refTime) const { return FoundTime(&WIN32_FIND_DATAA::ftLastWriteTime, refTime); }
BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
    return FoundTime(&WIN32_FIND_DATAA::ftCreationTime, pTimeStamp);
}
BOOL CFileFind::GetCreationTime(CTime& refTime) const { return FoundTime(&WIN32_FIND_DATAA::ftCreationTime, refTime); }
BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
    return FoundTime(&WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp);
}
BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
    return FoundTime(&WIN32_FIND_DATAA::ftLastAccessTime, refTime);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
    // One matching attribute bit is enough; the mask need not match in full.
    return m_pFoundInfo && (m_pFoundInfo->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const {
    if (!m_pFoundInfo || !IsDirectory())
        return FALSE;
    const char* name = m_pFoundInfo->cFileName;
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

/////////////////////////////////////////////////////////////////////////////
// Collections and synchronisation

IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CByteArray, CObject)

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::CSyncObject(LPCTSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
    // The handle is null for a CCriticalSection, which keeps its lock in m_sect instead.
    if (m_hObject)
        ::CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout) { return ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }

CCriticalSection::CCriticalSection() : CSyncObject(nullptr) { ::InitializeCriticalSection(&m_sect); }
CCriticalSection::~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }

// Critical sections have no timed wait, so this one polls with a short sleep between tries. A
// timeout of 0 makes a single attempt.
BOOL CCriticalSection::Lock(DWORD dwTimeout) {
    if (dwTimeout == INFINITE)
        return Lock();
    const DWORD start = ::GetTickCount();
    while (!::TryEnterCriticalSection(&m_sect)) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (::GetTickCount() - start >= dwTimeout)
            return FALSE;
        ::Sleep(1);
    }
    return TRUE;
}
