#pragma once
// OLE values and errors of the framework (COleDateTime, COleVariant,
// COleException, AfxOleInit), interface maps of command targets, event sink
// maps and AfxEnableControlContainer (the container itself: afxocc.h).

#include <afxwin.h>

#include <oaidl.h>
#include <ole2.h>

typedef const VARIANT* LPCVARIANT;

// A COM error (an SCODE), thrown by AfxThrowOleException.
class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    // The SCODE of any framework exception (E_OUTOFMEMORY for memory, E_UNEXPECTED otherwise).
    static SCODE PASCAL Process(const CException* pAnyException);

    SCODE m_sc;
};

[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);

// Starts OLE for the calling thread (ended when the application ends).
BOOL AFXAPI AfxOleInit();

class COleDateTimeSpan;

// A date and time as an OLE DATE (days since 30 December 1899) with a status.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() noexcept : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc) noexcept : m_dt(dtSrc), m_status(valid) {}
    COleDateTime(const VARIANT& varSrc);
    COleDateTime(__time64_t timeSrc);
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(const FILETIME& filetimeSrc);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    static COleDateTime WINAPI GetCurrentTime();

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // 0 when the parts make a valid date, else 1 and the status invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }
    BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;

    // The system's text of the value (locale formats), or strftime formats.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    CString Format(LPCTSTR lpszFormat) const;
    BOOL ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);

    COleDateTime& operator=(DATE dtSrc) noexcept {
        m_dt = dtSrc;
        m_status = valid;
        return *this;
    }
    bool operator==(const COleDateTime& date) const noexcept { return m_status == date.m_status && m_dt == date.m_dt; }
    bool operator!=(const COleDateTime& date) const noexcept { return !(*this == date); }
    bool operator<(const COleDateTime& date) const noexcept { return m_dt < date.m_dt; }
    bool operator>(const COleDateTime& date) const noexcept { return m_dt > date.m_dt; }
    bool operator<=(const COleDateTime& date) const noexcept { return m_dt <= date.m_dt; }
    bool operator>=(const COleDateTime& date) const noexcept { return m_dt >= date.m_dt; }
    COleDateTime operator+(COleDateTimeSpan dateSpan) const noexcept;
    COleDateTime operator-(COleDateTimeSpan dateSpan) const noexcept;
    COleDateTimeSpan operator-(const COleDateTime& date) const noexcept;

    DATE m_dt;
    DateTimeStatus m_status;

private:
    bool Parts(SYSTEMTIME& st) const;
};

// A span of days (fractions are hours, minutes and seconds).
class COleDateTimeSpan {
public:
    COleDateTimeSpan() noexcept : m_span(0) {}
    COleDateTimeSpan(double dblSpanSrc) noexcept : m_span(dblSpanSrc) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
        : m_span(lDays + nHours / 24.0 + nMins / (24.0 * 60) + nSecs / (24.0 * 3600)) {}
    double GetTotalDays() const noexcept { return m_span; }
    double GetTotalHours() const noexcept { return m_span * 24; }
    double GetTotalMinutes() const noexcept { return m_span * 24 * 60; }
    double GetTotalSeconds() const noexcept { return m_span * 24 * 3600; }
    operator double() const noexcept { return m_span; }

    double m_span;
};

inline COleDateTime COleDateTime::operator+(COleDateTimeSpan dateSpan) const noexcept {
    return COleDateTime(m_dt + dateSpan.m_span);
}
inline COleDateTime COleDateTime::operator-(COleDateTimeSpan dateSpan) const noexcept {
    return COleDateTime(m_dt - dateSpan.m_span);
}
inline COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const noexcept {
    return COleDateTimeSpan(m_dt - date.m_dt);
}

// A VARIANT that clears itself. Failed conversions throw COleException.
class COleVariant : public tagVARIANT {
public:
    COleVariant() noexcept { ::VariantInit(this); }
    COleVariant(const VARIANT& varSrc);
    COleVariant(const COleVariant& varSrc);
    COleVariant(LPCVARIANT pSrc);
    COleVariant(LPCTSTR lpszSrc);
    COleVariant(LPCTSTR lpszSrc, VARTYPE vtSrc);  // vtSrc: VT_BSTR
    COleVariant(const CString& strSrc);
    COleVariant(BYTE nSrc);
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
    COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);
    COleVariant(float fltSrc);
    COleVariant(double dblSrc);
    COleVariant(const COleDateTime& timeSrc);
    ~COleVariant() { ::VariantClear(this); }

    void Clear() { ::VariantClear(this); }
    void ChangeType(VARTYPE vartype, LPVARIANT pSrc = nullptr);
    void Attach(VARIANT& varSrc);
    VARIANT Detach();
    void SetString(LPCTSTR lpszSrc, VARTYPE vtSrc);  // vtSrc: VT_BSTR

    const COleVariant& operator=(const VARIANT& varSrc);
    const COleVariant& operator=(const COleVariant& varSrc);
    const COleVariant& operator=(LPCTSTR lpszSrc);
    const COleVariant& operator=(const CString& strSrc);
    const COleVariant& operator=(long lSrc);
    const COleVariant& operator=(double dblSrc);
    BOOL operator==(const VARIANT& varSrc) const;
    BOOL operator!=(const VARIANT& varSrc) const { return !(*this == varSrc); }
    operator LPVARIANT() noexcept { return this; }
    operator LPCVARIANT() const noexcept { return this; }
};

/////////////////////////////////////////////////////////////////////////////
// Interface maps (see CCmdTarget::GetInterface)

// The offset of a member in a class, for the nested interface objects.
#define AFX_MEMBER_OFFSET(theClass, member) \
    (reinterpret_cast<size_t>(&reinterpret_cast<theClass*>(0x1000)->member) - 0x1000)

#define DECLARE_INTERFACE_MAP()                                     \
public:                                                             \
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();    \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, theBase)                                                         \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); }         \
    const AFX_INTERFACEMAP* PASCAL theClass::GetThisInterfaceMap() {                                   \
        using TheInterfaceBase = theBase;                                                              \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass) {&(iid), AFX_MEMBER_OFFSET(theClass, m_x##localClass)},

#define END_INTERFACE_MAP()                                                                             \
    {nullptr, static_cast<size_t>(-1)}};                                                                \
        static const AFX_INTERFACEMAP interfaceMap = {&TheInterfaceBase::GetThisInterfaceMap, &_interfaceEntries[0]}; \
        return &interfaceMap;                                                                           \
    }

// A nested object implementing baseClass (an interface) for the outer class.
#define BEGIN_INTERFACE_PART(localClass, baseClass)                       \
    class X##localClass : public baseClass {                              \
    public:                                                               \
        STDMETHOD_(ULONG, AddRef)() override;                             \
        STDMETHOD_(ULONG, Release)() override;                            \
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID * ppvObj) override;

// Nothing to initialise: nested objects find their outer object by offset.
#define INIT_INTERFACE_PART(theClass, localClass)

#define END_INTERFACE_PART(localClass) \
    } m_x##localClass;                 \
    friend class X##localClass;

// In a method of a nested object: pThis, the outer object.
#define METHOD_PROLOGUE_EX(theClass, localClass)                                                   \
    theClass* pThis = reinterpret_cast<theClass*>(reinterpret_cast<BYTE*>(this) -                  \
                                                  AFX_MEMBER_OFFSET(theClass, m_x##localClass));  \
    (void)pThis;
#define METHOD_PROLOGUE_EX_(theClass, localClass) METHOD_PROLOGUE_EX(theClass, localClass)
#define METHOD_PROLOGUE(theClass, localClass) METHOD_PROLOGUE_EX(theClass, localClass)

/////////////////////////////////////////////////////////////////////////////
// Event sink maps: OLE control events to handlers of the control's container
// window, by control id and DISPID. The handler's parameters are named by a
// string of VTS_ types; VTS_BSTR arrives as an ANSI string (LPCTSTR), the
// VTS_P* types as pointers (VTS_PBOOL as BOOL*, written back).

#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BSTR "\x0E"  // LPCTSTR
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"  // const VARIANT&
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PBSTR "\x48"  // BSTR*
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PUNKNOWN "\x4D"

// What an event sink passes to OnEvent.
struct AFX_EVENT {
    DISPID m_dispid;
    DISPPARAMS* m_pDispParams;
    EXCEPINFO* m_pExcepInfo;
    UINT* m_puArgError;
    HRESULT m_hResult;  // DISP_E_* when the arguments did not fit the handler
};

#define DECLARE_EVENTSINK_MAP()                                  \
public:                                                          \
    static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap(); \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                     \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }       \
    const AFX_EVENTSINKMAP* PASCAL theClass::GetThisEventSinkMap() {                                 \
        using TheEventBase = baseClass;                                                              \
        static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams) \
    {static_cast<UINT>(id), static_cast<DISPID>(dispid), reinterpret_cast<const BYTE*>(vtsParams), \
     reinterpret_cast<AFX_PMSG>(&theClass::pfnHandler)},

#define END_EVENTSINK_MAP()                                                                          \
    {0, 0, nullptr, nullptr}};                                                                       \
        static const AFX_EVENTSINKMAP eventMap = {&TheEventBase::GetThisEventSinkMap, &_eventEntries[0]}; \
        return &eventMap;                                                                            \
    }

class COccManager;

// Lets windows host OLE controls (CWnd::CreateControl); pOccManager, when
// given, makes the containers and sites (and must outlive them).
void AFXAPI AfxEnableControlContainer(COccManager* pOccManager = nullptr);
