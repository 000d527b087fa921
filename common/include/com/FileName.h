#pragma once
// com::FileName: a file or folder path held by value in a fixed buffer, with
// the operations that take it apart, put it together, compare it and turn it
// from relative to full and back. The stored text never holds a backslash;
// texts longer than the buffer are cut to its 255 characters.

#include <string>

#include "com/LmComApi.h"

namespace com {

class LMCOM_API FileName {
public:
    static constexpr unsigned kCapacity = 256;  // characters, terminator included

    FileName();
    FileName(const char* path);
    FileName(const std::string& path);
    FileName(const char* path, const char* name);
    FileName(const std::string& path, const std::string& name);
    FileName(const char* path, const char* name, const char* ext);
    FileName(const std::string& path, const std::string& name, const std::string& ext);
    FileName(const FileName& other) = default;
    FileName& operator=(const FileName& other) = default;

    operator char const*() const { return m_text; }

    void Set(const char* path);
    void Set(const std::string& path);
    // The path, a '/' unless it is empty or ends with ':', '\' or '/', the name.
    void Set(const char* path, const char* name);
    void Set(const std::string& path, const std::string& name);
    // As above, then a '.' unless the extension begins with one, the extension.
    void Set(const char* path, const char* name, const char* ext);
    void Set(const std::string& path, const std::string& name, const std::string& ext);
    // Adds the extension, or with replace, replaces (an empty one removes) it.
    void SetExt(const char* ext, bool replace);

    // The buffer forms write at most length bytes, terminator included.
    std::string GetFullName() const;
    void GetBufFullName(char* buffer, unsigned length) const;
    std::string GetPath() const;
    void GetBufPath(char* buffer, unsigned length) const;
    std::string GetName() const;
    void GetBufName(char* buffer, unsigned length) const;
    std::string GetBase() const;
    void GetBufBase(char* buffer, unsigned length) const;
    std::string GetExt() const;
    void GetBufExt(char* buffer, unsigned length) const;
    // The drive ("c:") or the server share ("//server/share"), or empty.
    std::string GetDisk() const;
    bool IsRelative() const;

    // Case-insensitive in the current multibyte code page.
    bool operator==(const FileName& other) const;
    bool operator!=(const FileName& other) const;
    bool operator<(const FileName& other) const;

    void ToLowerCase();
    // Makes a relative path full against the folder base; false leaves it.
    bool RelativeToFull(const std::string& base);
    // Makes the path relative to the folder; false leaves it.
    bool BringToFolder(const std::string& folder);

private:
    static void GetPath(char* out, unsigned length, const char* text);
    static void GetName(char* out, unsigned length, const char* text);
    static void GetBase(char* out, unsigned length, const char* text);
    static void GetExt(char* out, unsigned length, const char* text);
    static void Normalize(char* text);

    void Store(const char* text);

    char m_text[kCapacity];
};

}  // namespace com
