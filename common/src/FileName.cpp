/*
 * Keeps one path as text in a fixed buffer and takes it apart or rebuilds it without touching the
 * disk. Text given to a setter ends in Store, which cuts it to the buffer and turns backslashes
 * into '/', so later searches of m_text need only look for '/'. Joined paths are first put
 * together in a Builder and then stored. The static getters scan a text from its end into a
 * caller's buffer, and the member getters run them on m_text. The folder functions combine these
 * pieces and change the object only when they succeed.
 */
#include "com/FileName.h"

#include <cctype>
#include <cstring>

#ifdef _WIN32
#include <mbstring.h>
#endif

namespace com {
namespace {

constexpr unsigned kMaxLength = FileName::kCapacity - 1;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsBreak(char c) { return IsSeparator(c) || c == ':'; }

// Copies at most length - 1 characters and a terminator; nothing for length 0.
void CopyOut(char* out, unsigned length, const char* text, size_t count) {
    if (!out || length == 0)
        return;
    if (count > length - 1)
        count = length - 1;
    std::memcpy(out, text, count);
    out[count] = '\0';
}

// Position of the last '/', '\' or ':' at position 1 or later, or -1.
long LastBreak(const char* text) {
    // Position 0 is left out, so "/name" has no break and counts as a name, while "C:/a/b" yields
    // 4. The signed index starts at -1 for an empty text and ends the loop at once.
    for (long i = static_cast<long>(std::strlen(text)) - 1; i >= 1; --i)
        if (IsBreak(text[i]))
            return i;
    return -1;
}

// Negative, zero or positive like strcmp, with case ignored. Windows compares by multibyte
// characters, the other branch byte by byte.
int CompareNoCase(const char* a, const char* b) {
#ifdef _WIN32
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
#else
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
#endif
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// A path text put together in a bounded buffer.
class Builder {
public:
    void Add(const char* text) {
        if (text)
            Add(text, std::strlen(text));
    }
    void Add(const char* text, size_t count) {
        // m_length never exceeds kMaxLength, so the subtraction cannot wrap. Text beyond the room
        // is dropped silently.
        if (count > kMaxLength - m_length)
            count = kMaxLength - m_length;
        std::memcpy(m_text + m_length, text, count);
        m_length += count;
        m_text[m_length] = '\0';
    }
    void Add(char c) { Add(&c, 1); }
    bool Empty() const { return m_length == 0; }
    char Last() const { return m_length ? m_text[m_length - 1] : '\0'; }
    const char* Text() const { return m_text; }

private:
    char m_text[FileName::kCapacity] = {};
    size_t m_length = 0;
};

void Compose(Builder& out, const char* path, const char* name) {
    out.Add(path);
    // A '/' goes between the parts unless path is empty or already ends in a break: "a" and "b"
    // give "a/b", "C:" and "b" give "C:b".
    if (!out.Empty() && !IsBreak(out.Last()))
        out.Add('/');
    out.Add(name);
}

void Compose(Builder& out, const char* path, const char* name, const char* ext) {
    Compose(out, path, name);
    // "txt" and ".txt" give the same result. A null or empty ext still leaves a trailing dot.
    if (!ext || ext[0] != '.')
        out.Add('.');
    out.Add(ext);
}

}  // namespace

FileName::FileName() { m_text[0] = '\0'; }
FileName::FileName(const char* path) { Set(path); }
FileName::FileName(const std::string& path) { Set(path); }
FileName::FileName(const char* path, const char* name) { Set(path, name); }
FileName::FileName(const std::string& path, const std::string& name) { Set(path, name); }
FileName::FileName(const char* path, const char* name, const char* ext) { Set(path, name, ext); }
FileName::FileName(const std::string& path, const std::string& name, const std::string& ext) { Set(path, name, ext); }

void FileName::Store(const char* text) {
    CopyOut(m_text, kCapacity, text ? text : "", text ? std::strlen(text) : 0);
    Normalize(m_text);
}

void FileName::Set(const char* path) { Store(path); }
void FileName::Set(const std::string& path) { Store(path.c_str()); }

void FileName::Set(const char* path, const char* name) {
    Builder b;
    Compose(b, path, name);
    Store(b.Text());
}
void FileName::Set(const std::string& path, const std::string& name) { Set(path.c_str(), name.c_str()); }

void FileName::Set(const char* path, const char* name, const char* ext) {
    Builder b;
    Compose(b, path, name, ext);
    Store(b.Text());
}
void FileName::Set(const std::string& path, const std::string& name, const std::string& ext) {
    Set(path.c_str(), name.c_str(), ext.c_str());
}

// Turns "a/b.txt" into "a/b.log" for "log" or ".log", and into "a/b" for an empty ext. With
// replace false an extension already there stays; a path without one gets ext in either case.
void FileName::SetExt(const char* ext, bool replace) {
    if (!ext)
        ext = "";
    if (*ext == '.')
        ++ext;
    long dot = -1;
    // Stopping at a break keeps a dot in a folder name from being taken: "a.b/c" has no extension.
    // Position 0 is not tested, so ".name" alone has none either.
    for (long i = static_cast<long>(std::strlen(m_text)) - 1; i >= 1; --i) {
        if (IsBreak(m_text[i]))
            break;
        if (m_text[i] == '.') {
            dot = i;
            break;
        }
    }
    // Built apart from m_text, because the pieces are read from m_text while the new text forms.
    Builder b;
    if (dot >= 0) {
        if (!replace)
            return;
        if (*ext) {
            b.Add(m_text, static_cast<size_t>(dot) + 1);
            b.Add(ext);
        } else {
            b.Add(m_text, static_cast<size_t>(dot));
        }
    } else {
        if (!*ext)
            return;
        b.Add(m_text);
        b.Add('.');
        b.Add(ext);
    }
    Store(b.Text());
}

// Drops the closing separator but keeps a ':', so "C:/a/b.txt" gives "C:/a" and "C:b.txt" gives
// "C:". The result is empty when there is no break. text must not be null.
void FileName::GetPath(char* out, unsigned length, const char* text) {
    long i = LastBreak(text);
    if (i < 0)
        CopyOut(out, length, "", 0);
    else
        CopyOut(out, length, text, static_cast<size_t>(text[i] == ':' ? i + 1 : i));
}

void FileName::GetName(char* out, unsigned length, const char* text) {
    long i = LastBreak(text);
    const char* name = i < 0 ? text : text + i + 1;
    CopyOut(out, length, name, std::strlen(name));
}

// Works on the name alone, so dots in folders do not count, and cuts at the last dot:
// "a.b/c.tar.gz" gives "c.tar".
void FileName::GetBase(char* out, unsigned length, const char* text) {
    char name[kCapacity];
    GetName(name, kCapacity, text);
    const char* dot = std::strrchr(name, '.');
    CopyOut(out, length, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
}

// Scans as SetExt does, so both agree on where the extension begins. The dot is not part of the
// result.
void FileName::GetExt(char* out, unsigned length, const char* text) {
    for (long i = static_cast<long>(std::strlen(text)) - 1; i >= 1; --i) {
        if (IsBreak(text[i]))
            break;
        if (text[i] == '.') {
            CopyOut(out, length, text + i + 1, std::strlen(text + i + 1));
            return;
        }
    }
    CopyOut(out, length, "", 0);
}

void FileName::Normalize(char* text) {
    for (; *text; ++text)
        if (*text == '\\')
            *text = '/';
}

std::string FileName::GetFullName() const { return m_text; }
void FileName::GetBufFullName(char* buffer, unsigned length) const {
    CopyOut(buffer, length, m_text, std::strlen(m_text));
}

std::string FileName::GetPath() const {
    char out[kCapacity];
    GetPath(out, kCapacity, m_text);
    return out;
}
void FileName::GetBufPath(char* buffer, unsigned length) const { GetPath(buffer, length, m_text); }

std::string FileName::GetName() const {
    char out[kCapacity];
    GetName(out, kCapacity, m_text);
    return out;
}
void FileName::GetBufName(char* buffer, unsigned length) const { GetName(buffer, length, m_text); }

std::string FileName::GetBase() const {
    char out[kCapacity];
    GetBase(out, kCapacity, m_text);
    return out;
}
void FileName::GetBufBase(char* buffer, unsigned length) const { GetBase(buffer, length, m_text); }

std::string FileName::GetExt() const {
    char out[kCapacity];
    GetExt(out, kCapacity, m_text);
    return out;
}
void FileName::GetBufExt(char* buffer, unsigned length) const { GetExt(buffer, length, m_text); }

// "C:/a/b" gives "C:" and "//server/share/a/b" gives "//server/share"; a path with neither form
// gives an empty text. The '/' added to the folder lets the searches find the end of a share that
// is the last part.
std::string FileName::GetDisk() const {
    std::string s = GetPath() + '/';
    if (s.size() < 2)
        return {};
    if (s[0] == '/' && s[1] == '/') {
        size_t p = s.find('/', 2);
        if (p == std::string::npos)
            return s;
        size_t q = s.find('/', p + 1);
        return s.substr(0, q == std::string::npos ? p : q);
    }
    if (s[1] == ':')
        return s.substr(0, 2);
    return {};
}

bool FileName::IsRelative() const { return std::strchr(m_text, ':') == nullptr; }

bool FileName::operator==(const FileName& other) const { return CompareNoCase(m_text, other.m_text) == 0; }
bool FileName::operator!=(const FileName& other) const { return !(*this == other); }
bool FileName::operator<(const FileName& other) const { return CompareNoCase(m_text, other.m_text) < 0; }

void FileName::ToLowerCase() {
    for (char* p = m_text; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

// Going up one folder for each "..", "../x.txt" on base "C:/a/b" becomes "C:/a/x.txt". Returns
// false, with the object unchanged, when the path holds a ':' or base runs out of separators.
bool FileName::RelativeToFull(const std::string& base) {
    if (!IsRelative())
        return false;
    const std::string path = m_text;
    if (path.empty()) {
        Set(base);
        return true;
    }
    size_t last = path.find("..");
    if (last == std::string::npos) {
        Set(base + '/' + path);
        return true;
    }
    int ups = 0;
    for (size_t at = last; at != std::string::npos; at = path.find("..", at + 2)) {
        ++ups;
        last = at;
    }
    // The rest after the last "..", less the separator that follows it.
    std::string rest = last + 3 <= path.size() ? path.substr(last + 3) : std::string();
    // A trailing separator costs one more cut, since the first cut only removes it: "C:/a/b/"
    // needs two to reach "C:/a".
    if (!base.empty() && IsSeparator(base.back()))
        ++ups;
    std::string folder = base;
    for (int i = 0; i < ups; ++i) {
        size_t cut = folder.rfind('/');
        if (cut == std::string::npos)
            cut = folder.rfind('\\');
        if (cut == std::string::npos)
            return false;
        folder.erase(cut);
    }
    Set(folder + '/' + rest);
    return true;
}

// Makes the path relative to folder: "C:/a/c/f.txt" brought to "C:/a/b" becomes "../c/f.txt". Both
// must share the disk, and both or neither must start with '/' after it.
bool FileName::BringToFolder(const std::string& folder) {
    // The empty name adds a closing '/', so GetPath returns the whole folder and not its parent.
    const FileName target(folder, "");
    const std::string disk = GetDisk();
    const std::string targetDisk = target.GetDisk();
    if (!EqualNoCase(disk, targetDisk))
        return false;
    std::string a = (GetPath() + '/').substr(disk.size());
    std::string b = (target.GetPath() + '/').substr(targetDisk.size());
    if ((a[0] == '/') != (b[0] == '/'))
        return false;
    // Drops the leading folders that both have in common, comparing whole names up to '/'. In the
    // example "/a/c/" and "/a/b/" shrink to "c/" and "b/", and the one '/' left in b becomes one
    // "../".
    for (;;) {
        size_t pa = a.find('/');
        size_t pb = b.find('/');
        if (pa == std::string::npos || pa != pb || !EqualNoCase(a.substr(0, pa), b.substr(0, pb)))
            break;
        a.erase(0, pa + 1);
        b.erase(0, pb + 1);
    }
    std::string up;
    for (char c : b)
        if (c == '/')
            up += "../";
    // up + a is empty or ends in '/', so Set adds no separator of its own. GetName copies the old
    // name before m_text is overwritten.
    Set(up + a, GetName());
    return true;
}

}  // namespace com
