#pragma once
// OLE values and errors of the framework: COleDateTime, COleVariant,
// COleException, and AfxOleInit.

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
