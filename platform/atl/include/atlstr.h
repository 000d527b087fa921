/*
 * Wraps std::basic_string in the ATL string interface, for narrow and wide text alike. CStringT
 * holds the text and the editing logic, and a traits class supplies what depends on the character
 * type: lengths, comparison, case, formatting and conversion. Pointers come in through Assign,
 * which tells resource ids from text, and text of the other width goes through AssignConverted.
 * Resource text is found by the functions in detail and stored by AssignResource. Each object owns
 * its characters, so copies are independent, and a pointer from GetString holds only until the
 * string is next changed or destroyed.
 */
#pragma once
// ATL::CStringT: the narrow (CStringA) and wide (CStringW) strings of the
// Windows code, header-only so that libraries without the application
// framework use them too. The framework's CString is CStringA.
//
// Narrow strings are in the process's ANSI code page; conversions between
// the two go through it. Formatting follows the Windows C runtime: in a wide
// format "%s" takes a wide string.
//
// String resources: LoadString and construction from MAKEINTRESOURCE(id)
// look in the module that the framework layer names when it is loaded (its
// exported extern "C" __cdecl AfxFindStringResourceHandle walks the application's resource
// chain), otherwise in the calling module and then in the executable.

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <type_traits>


namespace ATL {

namespace detail {

// Finds a string by computing its block and walking to its slot: id 1000 lies in block (1000 >> 4)
// + 1 = 63, slot 1000 & 15 = 8. The view points into the module's own resource data, so it is
// valid only while that module stays loaded, and it has no terminator. Empty means not found.
inline std::wstring_view FindStringResource(HINSTANCE module, UINT id) {
    // String tables hold blocks of 16 counted UTF-16 strings.
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6));
    if (!block)
        return {};
    HGLOBAL data = LoadResource(module, block);
    const auto* p = static_cast<const WCHAR*>(data ? LockResource(data) : nullptr);
    if (!p)
        return {};
    // SizeofResource counts bytes, so the division gives the end in characters. The walk is
    // checked against it, in case a block is shorter than its counts claim.
    const WCHAR* end = p + SizeofResource(module, block) / sizeof(WCHAR);
    for (UINT i = 0; i < (id & 15); ++i) {
        if (p >= end)
            return {};
        // Steps over one length unit and its characters. A slot of length 3 moves p by 4, an empty
        // slot by 1.
        p += 1 + *p;
    }
    // An unused slot has length 0, so an empty string cannot be told from a missing one and both
    // give an empty view.
    if (p >= end || p + 1 + *p > end || *p == 0)
        return {};
    return {reinterpret_cast<const wchar_t*>(p + 1), static_cast<size_t>(*p)};
}

// Returns the module that this copy of the inline function was compiled into, found by the
// function's own address. The reference count is left alone, so the caller must not free the
// handle.
inline HMODULE CallingModule() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&CallingModule), &self);
    return self;
}

// The string of a resource id, from the module that holds it.
inline std::wstring_view LoadStringResource(HINSTANCE module, UINT id) {
    // An explicit module is the only one searched; the fallbacks below serve a null module.
    if (module)
        return FindStringResource(module, id);
    using FindHandle = HINSTANCE(__cdecl*)(UINT);
    // Looks the framework up only if it is already loaded, which spares users of this header a
    // link dependency on it.
    if (HMODULE framework = GetModuleHandleA("platform_mfc.dll")) {
        auto find = reinterpret_cast<FindHandle>(
            reinterpret_cast<void*>(GetProcAddress(framework, "AfxFindStringResourceHandle")));
        if (find) {
            // Once the framework names an owner, that module's answer is final, even when empty.
            // The search goes on below only if it names none.
            if (HINSTANCE owner = find(id))
                return FindStringResource(owner, id);
        }
    }
    auto text = FindStringResource(CallingModule(), id);
    if (text.empty())
        text = FindStringResource(GetModuleHandleA(nullptr), id);
    return text;
}

}  // namespace detail

// Character-level operations of one character type.
template <typename XCHAR>
struct ChTraitsCRT;

// Narrow operations. YCHAR is the opposite character type, the one Convert reads from.
template <>
struct ChTraitsCRT<char> {
    using XCHAR = char;
    using YCHAR = wchar_t;
    // Null counts as length 0, which AssignConverted's callers and Replace rely on.
    static int Length(const char* p) { return p ? static_cast<int>(std::strlen(p)) : 0; }
    static int Compare(const char* a, const char* b) { return std::strcmp(a, b); }
    static int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }
    // Collation follows the C runtime's locale, whereas Compare goes by character codes.
    static int Collate(const char* a, const char* b) { return std::strcoll(a, b); }
    static int CollateNoCase(const char* a, const char* b) { return _stricoll(a, b); }
    // Covers the space and codes 9 to 13. Plain comparisons also avoid handing a negative char to
    // isspace, which is undefined, so bytes above 0x7F are never spaces.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Works in place on a counted buffer, so the length stays the same and embedded nulls do not
    // stop it.
    static void Upper(char* p, int n) { if (n > 0) CharUpperBuffA(p, static_cast<DWORD>(n)); }
    static void Lower(char* p, int n) { if (n > 0) CharLowerBuffA(p, static_cast<DWORD>(n)); }
    static int FormatV(char* buf, size_t size, const char* fmt, va_list args) {
        // With a null buffer and size 0, vsnprintf returns the length the text needs;
        // CStringT::FormatV uses this to measure first.
        return std::vsnprintf(buf, size, fmt, args);
    }
    // Converted length and, when dest is given, the converted characters.
    static int Convert(char* dest, int destLen, const wchar_t* src, int srcLen) {
        // The API rejects a length of 0 and takes -1 to mean "up to the terminator", so neither
        // may reach it.
        if (srcLen <= 0)
            return 0;
        // A destLen of 0 asks for the needed size. As the source length is explicit, no terminator
        // is counted or written.
        return WideCharToMultiByte(CP_ACP, 0, src, srcLen, dest, destLen, nullptr, nullptr);
    }
};

// Wide operations, the mirror of the narrow ones; Convert goes from ANSI to UTF-16.
template <>
struct ChTraitsCRT<wchar_t> {
    using XCHAR = wchar_t;
    using YCHAR = char;
    static int Length(const wchar_t* p) { return p ? static_cast<int>(std::wcslen(p)) : 0; }
    static int Compare(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
    static int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
    static int Collate(const wchar_t* a, const wchar_t* b) { return std::wcscoll(a, b); }
    static int CollateNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicoll(a, b); }
    static bool IsSpace(wchar_t c) { return std::iswspace(c) != 0; }
    static void Upper(wchar_t* p, int n) { if (n > 0) CharUpperBuffW(p, static_cast<DWORD>(n)); }
    static void Lower(wchar_t* p, int n) { if (n > 0) CharLowerBuffW(p, static_cast<DWORD>(n)); }
    // _vsnwprintf gives a negative result, not the needed length, when the text does not fit.
    // Measuring with a null buffer therefore needs _vscwprintf.
    static int FormatV(wchar_t* buf, size_t size, const wchar_t* fmt, va_list args) {
        // The Windows runtime's formatting: "%s" is a wide string here.
        if (!buf)
            return _vscwprintf(fmt, args);
        return _vsnwprintf(buf, size, fmt, args);
    }
    static int Convert(wchar_t* dest, int destLen, const char* src, int srcLen) {
        if (srcLen <= 0)
            return 0;
        return MultiByteToWideChar(CP_ACP, 0, src, srcLen, dest, destLen);
    }
};

// Adds nothing to ChTraitsCRT, but as the default traits argument it is part of the CStringA and
// CStringW types.
template <typename BaseType>
struct StrTraitATL : ChTraitsCRT<BaseType> {};

// The length is kept apart from the terminator, so embedded nulls survive copying and joining of
// CStringT objects. Operations that take a bare pointer stop at the first null.
template <typename BaseType, class StringTraits = StrTraitATL<BaseType>>
class CStringT {
public:
    using XCHAR = BaseType;
    using PXSTR = XCHAR*;
    using PCXSTR = const XCHAR*;
    using YCHAR = typename StringTraits::YCHAR;
    using PCYSTR = const YCHAR*;
    using StrTraits = StringTraits;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    ~CStringT() = default;

    // A null pointer gives an empty string; MAKEINTRESOURCE(id) loads string id.
    CStringT(PCXSTR psz) { Assign(psz); }
    // Text of the other width is converted through the ANSI code page, so characters that page
    // lacks are lost in a narrow string.
    CStringT(PCYSTR psz) { Assign(psz); }
    // Null or a length of 0 or less gives an empty string. With a length given, the pointer is
    // always text, never a resource id.
    CStringT(PCXSTR pch, int length) : s_(pch && length > 0 ? std::basic_string<XCHAR>(pch, length) : std::basic_string<XCHAR>()) {}
    CStringT(PCYSTR pch, int length) { AssignConverted(pch, length); }
    CStringT(XCHAR ch, int repeat = 1) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    template <class OtherTraits>
    CStringT(const CStringT<YCHAR, OtherTraits>& other) { AssignConverted(other.GetString(), other.GetLength()); }
    // Explicit, so a view does not silently become a CStringT; Mid and Tokenize build their
    // results with it.
    explicit CStringT(std::basic_string_view<XCHAR> text) : s_(text) {}

    CStringT& operator=(PCXSTR psz) { Assign(psz); return *this; }
    CStringT& operator=(PCYSTR psz) { Assign(psz); return *this; }
    CStringT& operator=(XCHAR ch) { s_.assign(1, ch); return *this; }
    template <class OtherTraits>
    CStringT& operator=(const CStringT<YCHAR, OtherTraits>& other) {
        AssignConverted(other.GetString(), other.GetLength());
        return *this;
    }

    // Access.
    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    PCXSTR GetString() const { return s_.c_str(); }
    // Does not apply to arguments passed through "...", so strings given to Format need
    // GetString().
    operator PCXSTR() const { return s_.c_str(); }
    // An index outside the text throws std::out_of_range. That includes the terminator's position,
    // and negative values, which turn into huge unsigned ones.
    XCHAR GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
    XCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, XCHAR ch) { s_.at(static_cast<size_t>(index)) = ch; }

    // Raw buffer: GetBuffer(n) gives room for n characters and a terminator;
    // ReleaseBuffer(-1) takes the length up to the first terminator.
    PXSTR GetBuffer() { return s_.data(); }
    // Growing changes the length itself: "abc" reports 10 after GetBuffer(10), padded with nulls,
    // until ReleaseBuffer sets the real length. After "hello" is written there, ReleaseBuffer()
    // gives 5. A smaller request never shortens the text.
    PXSTR GetBuffer(int minLength) {
        if (minLength > GetLength())
            s_.resize(static_cast<size_t>(minLength));
        return s_.data();
    }
    PXSTR GetBufferSetLength(int length) {
        s_.resize(static_cast<size_t>(std::max(length, 0)));
        return s_.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0)
            newLength = StringTraits::Length(s_.c_str());
        // The minimum keeps a given length from growing the string past its buffer.
        s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
    }
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Preallocate(int length) { if (length > 0) s_.reserve(static_cast<size_t>(length)); }
    void FreeExtra() { s_.shrink_to_fit(); }
    void Truncate(int length) { if (length >= 0 && length < GetLength()) s_.resize(static_cast<size_t>(length)); }

    // Concatenation.
    CStringT& operator+=(const CStringT& other) { s_ += other.s_; return *this; }
    // Null adds nothing. Unlike assignment, this does not look up MAKEINTRESOURCE values: the
    // pointer must be real text.
    CStringT& operator+=(PCXSTR psz) { if (psz) s_ += psz; return *this; }
    CStringT& operator+=(PCYSTR psz) { return *this += CStringT(psz); }
    CStringT& operator+=(XCHAR ch) { s_ += ch; return *this; }
    void Append(PCXSTR psz) { *this += psz; }
    void Append(PCXSTR pch, int length) { if (pch && length > 0) s_.append(pch, static_cast<size_t>(length)); }
    void Append(const CStringT& other) { s_ += other.s_; }
    void AppendChar(XCHAR ch) { s_ += ch; }

    // As friends defined in the class, these accept implicit conversions on either side. The
    // pointer and character overloads are exact matches, which keeps mixed operands from being
    // ambiguous, since CStringT converts both from and to PCXSTR.
    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, XCHAR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(XCHAR a, const CStringT& b) { CStringT r(a, 1); r += b; return r; }

    // Comparison.
    int Compare(PCXSTR psz) const { return StringTraits::Compare(GetString(), psz ? psz : Nul()); }
    // As in the other comparisons here, null is compared as an empty string.
    int CompareNoCase(PCXSTR psz) const { return StringTraits::CompareNoCase(GetString(), psz ? psz : Nul()); }
    int Collate(PCXSTR psz) const { return StringTraits::Collate(GetString(), psz ? psz : Nul()); }
    int CollateNoCase(PCXSTR psz) const { return StringTraits::CollateNoCase(GetString(), psz ? psz : Nul()); }

    // Compares whole strings, embedded nulls included, while the pointer forms and the ordering
    // operators stop at the first null. So "a\0b" and "a" are unequal, yet neither is less than
    // the other.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(b == a); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }

    // Extraction. Counts and positions are clamped to the string.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        // The start is clamped first because the limit of the count depends on it. On "abcdef",
        // Mid(4, 10) becomes start 4, count 2 and gives "ef"; Mid(9) becomes start 6, count 0 and
        // gives an empty string.
        first = std::clamp(first, 0, GetLength());
        count = std::clamp(count, 0, GetLength() - first);
        return CStringT(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        count = std::clamp(count, 0, GetLength());
        return Mid(GetLength() - count, count);
    }
    CStringT SpanIncluding(PCXSTR set) const {
        // The leading run of characters found in the set. A null set acts as empty, so nothing
        // matches and the result is empty.
        size_t n = s_.find_first_not_of(set ? set : Nul());
        return Left(n == npos ? GetLength() : static_cast<int>(n));
    }
    CStringT SpanExcluding(PCXSTR set) const {
        // The text before the first character of the set; with a null or empty set that is the
        // whole string.
        size_t n = s_.find_first_of(set ? set : Nul());
        return Left(n == npos ? GetLength() : static_cast<int>(n));
    }
    // Next token after start (delimiters skipped); start becomes -1 at the end.
    CStringT Tokenize(PCXSTR delims, int& start) const {
        // On "a,,b" with "," the calls return "a" (start becomes 2), then "b" (start 4), then an
        // empty string with start -1. Empty tokens are never returned, and -1 comes only on the
        // call after the last token, so callers must test start and not stop at the last text.
        if (start < 0 || start >= GetLength() || !delims) {
            start = -1;
            return CStringT();
        }
        size_t begin = s_.find_first_not_of(delims, static_cast<size_t>(start));
        if (begin == npos) {
            start = -1;
            return CStringT();
        }
        size_t end = s_.find_first_of(delims, begin);
        if (end == npos)
            end = s_.size();
        // Steps past the delimiter, but no further than the end when the token is the last one.
        start = static_cast<int>(std::min(end + 1, s_.size()));
        return CStringT(s_.substr(begin, end - begin));
    }

    // Search: positions or -1.
    int Find(XCHAR ch, int start = 0) const { return Pos(start < 0 ? npos : s_.find(ch, static_cast<size_t>(start))); }
    int Find(PCXSTR sub, int start = 0) const {
        // A start equal to the length is allowed, and there only an empty sub is found.
        if (!sub || start < 0 || start > GetLength())
            return -1;
        return Pos(s_.find(sub, static_cast<size_t>(start)));
    }
    int FindOneOf(PCXSTR set) const { return set ? Pos(s_.find_first_of(set)) : -1; }
    int ReverseFind(XCHAR ch) const { return Pos(s_.rfind(ch)); }

    // Modification.
    int Replace(XCHAR oldCh, XCHAR newCh) {
        int count = 0;
        for (auto& c : s_) {
            if (c == oldCh) {
                c = newCh;
                ++count;
            }
        }
        return count;
    }
    int Replace(PCXSTR oldText, PCXSTR newText) {
        const int oldLen = StringTraits::Length(oldText);
        // An empty search text would match at every position, so it replaces nothing.
        if (oldLen == 0)
            return 0;
        // Copied before the edits, so newText may point into this string.
        const std::basic_string<XCHAR> with(newText ? newText : Nul());
        int count = 0;
        // Goes on after the inserted text, so a replacement that contains oldText is not matched
        // again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        for (size_t pos = s_.find(oldText); pos != npos; pos = s_.find(oldText, pos + with.size())) {
            s_.replace(pos, static_cast<size_t>(oldLen), with);
            ++count;
        }
        return count;
    }
    int Remove(XCHAR ch) {
        const auto before = s_.size();
        // std::remove packs the kept characters to the front, and erase drops the leftover tail.
        s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
        return static_cast<int>(before - s_.size());
    }
    int Insert(int index, XCHAR ch) {
        // A position outside the text is moved to the nearest end. Both Insert forms return the
        // new length, not the position.
        index = std::clamp(index, 0, GetLength());
        s_.insert(static_cast<size_t>(index), 1, ch);
        return GetLength();
    }
    int Insert(int index, PCXSTR psz) {
        index = std::clamp(index, 0, GetLength());
        if (psz)
            s_.insert(static_cast<size_t>(index), psz);
        return GetLength();
    }
    int Delete(int index, int count = 1) {
        if (index < 0)
            index = 0;
        // erase trims a count that runs past the end, but throws for a start beyond it, hence the
        // check. The result is the new length.
        if (index < GetLength() && count > 0)
            s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        return GetLength();
    }
    CStringT& MakeUpper() { StringTraits::Upper(s_.data(), GetLength()); return *this; }
    CStringT& MakeLower() { StringTraits::Lower(s_.data(), GetLength()); return *this; }
    CStringT& MakeReverse() { std::reverse(s_.begin(), s_.end()); return *this; }

    CStringT& TrimRight() {
        size_t n = s_.size();
        while (n > 0 && StringTraits::IsSpace(s_[n - 1]))
            --n;
        s_.resize(n);
        return *this;
    }
    CStringT& TrimLeft() {
        size_t n = 0;
        while (n < s_.size() && StringTraits::IsSpace(s_[n]))
            ++n;
        s_.erase(0, n);
        return *this;
    }
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    // No other character found means the text is empty or all ch, and it is cleared.
    CStringT& TrimRight(XCHAR ch) {
        size_t n = s_.find_last_not_of(ch);
        s_.resize(n == npos ? 0 : n + 1);
        return *this;
    }
    // When only ch occurs, the search gives npos, and the minimum turns that into the full length,
    // so everything goes.
    CStringT& TrimLeft(XCHAR ch) { s_.erase(0, std::min(s_.find_first_not_of(ch), s_.size())); return *this; }
    CStringT& Trim(XCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
    // A null set leaves the text as it is, here and in TrimLeft.
    CStringT& TrimRight(PCXSTR set) {
        if (set) {
            size_t n = s_.find_last_not_of(set);
            s_.resize(n == npos ? 0 : n + 1);
        }
        return *this;
    }
    CStringT& TrimLeft(PCXSTR set) {
        if (set)
            s_.erase(0, std::min(s_.find_first_not_of(set), s_.size()));
        return *this;
    }
    CStringT& Trim(PCXSTR set) { return TrimRight(set).TrimLeft(set); }

    // printf-style formatting.
    void Format(PCXSTR fmt, ...) {
        va_list args;
        va_start(args, fmt);
        FormatV(fmt, args);
        va_end(args);
    }
    void Format(UINT formatId, ...) {
        CStringT fmt;
        // If the id has no string, fmt stays empty and so does the result.
        fmt.LoadString(formatId);
        va_list args;
        va_start(args, formatId);
        FormatV(fmt.GetString(), args);
        va_end(args);
    }
    void AppendFormat(PCXSTR fmt, ...) {
        va_list args;
        va_start(args, fmt);
        // Formatted apart and then appended, so the arguments may point into this string.
        CStringT more;
        more.FormatV(fmt, args);
        va_end(args);
        s_ += more.s_;
    }
    void FormatV(PCXSTR fmt, va_list args) {
        if (!fmt) {
            s_.clear();
            return;
        }
        // A va_list can be walked only once, so measuring and writing each use their own copy, and
        // the caller's list is left for the caller to end.
        va_list probe;
        va_copy(probe, args);
        int length = StringTraits::FormatV(nullptr, 0, fmt, probe);
        va_end(probe);
        // A format the runtime rejects empties the string.
        if (length < 0) {
            s_.clear();
            return;
        }
        // One extra place for the terminator the formatter writes, dropped again below: "%d" with
        // 42 measures 2, uses 3 and ends at 2. The old text stays until the swap, so arguments may
        // point into it.
        std::basic_string<XCHAR> out(static_cast<size_t>(length) + 1, XCHAR());
        va_list copy;
        va_copy(copy, args);
        StringTraits::FormatV(out.data(), out.size(), fmt, copy);
        va_end(copy);
        out.resize(static_cast<size_t>(length));
        s_.swap(out);
    }

    // String resources: false (and the string unchanged) when there is none.
    BOOL LoadString(UINT id) { return LoadString(nullptr, id); }
    BOOL LoadString(HINSTANCE module, UINT id) {
        // A null module starts the search described at the top of the file. An empty resource
        // string counts as none.
        auto text = detail::LoadStringResource(module, id);
        if (text.empty())
            return FALSE;
        AssignResource(text);
        return TRUE;
    }

    // A new BSTR with the text as UTF-16, owned by the caller.
    BSTR AllocSysString() const {
        CStringT<wchar_t> wide(*this);
        // The explicit length carries embedded nulls over.
        return SysAllocStringLen(wide.GetString(), static_cast<UINT>(wide.GetLength()));
    }
    BSTR SetSysString(BSTR* target) const {
        CStringT<wchar_t> wide(*this);
        // Frees or resizes the old value, so *target must be null or a valid BSTR. The returned
        // pointer is that same string, not a second one to free.
        SysReAllocStringLen(target, wide.GetString(), static_cast<UINT>(wide.GetLength()));
        return *target;
    }

private:
    static constexpr size_t npos = std::basic_string<XCHAR>::npos;
    // An empty text for either character type, where a literal would need a different prefix for
    // each.
    static PCXSTR Nul() {
        static const XCHAR nul = 0;
        return &nul;
    }
    // Turns the library's npos into the -1 that callers of the searches expect.
    static int Pos(size_t p) { return p == npos ? -1 : static_cast<int>(p); }

    void Assign(PCXSTR psz) {
        // Values that fit in 16 bits are resource ids, not addresses. The text is cleared first
        // because LoadString leaves it unchanged when the id is missing.
        if (psz && IS_INTRESOURCE(psz)) {
            s_.clear();
            LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psz)));
        } else if (psz) {
            s_.assign(psz);
        } else {
            s_.clear();
        }
    }
    void Assign(PCYSTR psz) {
        if (psz && IS_INTRESOURCE(psz)) {
            s_.clear();
            LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psz)));
        } else {
            // Length gives 0 for null, so a null pointer ends up as an empty string here too.
            AssignConverted(psz, ChTraitsCRT<YCHAR>::Length(psz));
        }
    }
    void AssignConverted(PCYSTR src, int length) {
        // The first call measures and the second fills, since the counts can differ: one wide
        // character may need two bytes in a double-byte code page. A failed or empty measurement
        // leaves the string empty.
        int n = src ? StringTraits::Convert(nullptr, 0, src, length) : 0;
        std::basic_string<XCHAR> out(static_cast<size_t>(std::max(n, 0)), XCHAR());
        if (n > 0)
            StringTraits::Convert(out.data(), n, src, length);
        s_.swap(out);
    }
    void AssignResource(std::wstring_view text) {
        // Chosen at compile time, because a narrow s_ has no assign for wide text. Resource
        // strings are UTF-16, so only the narrow type has to convert.
        if constexpr (std::is_same_v<XCHAR, wchar_t>)
            s_.assign(text);
        else
            AssignConverted(text.data(), static_cast<int>(text.size()));
    }

    std::basic_string<XCHAR> s_;
};

using CStringA = CStringT<char>;
using CStringW = CStringT<wchar_t>;

}  // namespace ATL

using ATL::CStringA;
using ATL::CStringW;
