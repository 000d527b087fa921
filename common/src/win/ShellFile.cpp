// Shell files, the file manager and their shared objects.
#include <windows.h>

#include <cstring>
#include <string>

#include "com/shell_file.h"

namespace com {

// The handler open() falls back on when the file manager has none of its own.
sfe_handler g_sfe_handler;
const std::string shell_file::sDigits = "0123456789";

namespace {

// Largest byte count handed to one system read or write.
constexpr DWORD kMaxTransfer = 0x40000000;

// Moves count bytes in system calls of at most kMaxTransfer bytes each, until
// all have moved or a call moves fewer; false when a call fails.
template <class Call>  // BOOL call(offset, chunk, moved): one system call
bool TransferAll(std::uint64_t count, std::uint64_t& done, Call call) {
    done = 0;
    while (done < count) {
        // The system calls take a 32-bit count, so a larger transfer is split. For 0xA0000000
        // bytes the chunks are 0x40000000, 0x40000000 and 0x20000000.
        const DWORD chunk = static_cast<DWORD>(count - done < kMaxTransfer ? count - done : kMaxTransfer);
        DWORD moved = 0;
        if (!call(done, chunk, moved))
            return false;
        // Reached only after a successful call, so on failure done holds the bytes of the calls
        // before it.
        done += moved;
        // A short read means the end of the file. Without this exit the next reads would move 0
        // bytes and the loop would not end.
        if (moved < chunk)
            break;
    }
    return true;
}

bool ReadAll(HANDLE file, char* data, std::uint64_t count, std::uint64_t& done) {
    return TransferAll(count, done, [&](std::uint64_t at, DWORD chunk, DWORD& moved) {
        return ReadFile(file, data + at, chunk, &moved, nullptr);
    });
}

bool WriteAll(HANDLE file, const char* data, std::uint64_t count, std::uint64_t& done) {
    return TransferAll(count, done, [&](std::uint64_t at, DWORD chunk, DWORD& moved) {
        return WriteFile(file, data + at, chunk, &moved, nullptr);
    });
}

}  // namespace

// The object takes over the handle and closes it in its destructor. The handler is only borrowed
// and must outlive the object; with a null handler errors go unreported.
shell_file::shell_file(void* handle, unsigned flags, sfe_handler* handler)
    : m_handle(handle), m_binary((flags & SF_TEXT) == 0), m_handler(handler), m_backExist(false), m_backChar(0) {}

shell_file::~shell_file() {
    if (m_handle != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(m_handle);
        CloseHandle(m_handle);
    }
}

void shell_file::report_code(long code) const {
    if (m_handler)
        m_handler->handle(code);
}

void shell_file::report(unsigned long win32Error) const { report_code(sfe_from_win32(win32Error)); }

// Reads one character through read() and puts it back, so the next read delivers it again. At the
// end of the file it returns 0, and read() has reported SFE_EOF.
unsigned shell_file::peek(char& out) {
    if (m_backExist) {
        out = m_backChar;
        return 1;
    }
    const unsigned n = read(&out, 1, 1);
    if (n)
        put_back(out);
    return n;
}

std::uint64_t shell_file::seek(std::int64_t offset, OriginTypes origin) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    // The origin is passed on as a plain number, so the OriginTypes values have to equal the
    // system's FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (!SetFilePointerEx(m_handle, distance, &position, static_cast<DWORD>(origin))) {
        report(GetLastError());
        return kFilePositionError;
    }
    return static_cast<std::uint64_t>(position.QuadPart);
}

std::uint64_t shell_file::tell() { return seek(0, OT_CURRENT); }

std::uint64_t shell_file::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size)) {
        report(GetLastError());
        return kFilePositionError;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool shell_file::eof() { return size() == tell(); }

// Returns the number of whole elements written: 10 bytes written at elementSize 4 count as 2. The
// byte total is computed in 64 bits, as two 32-bit factors can overflow 32 bits.
unsigned shell_file::write(const void* data, unsigned count, unsigned elementSize) {
    if (elementSize == 0)
        return 0;
    std::uint64_t done = 0;
    if (!WriteAll(m_handle, static_cast<const char*>(data), std::uint64_t{count} * elementSize, done))
        report(GetLastError());
    return static_cast<unsigned>(done / elementSize);
}

unsigned shell_file::write(const char* text) {
    if (!text)
        text = "";
    // A binary file also gets the terminating null, which the string form of read() takes as the
    // end of the text. "abc" writes 4 bytes in binary mode and 3 in text mode.
    const std::uint64_t count = std::strlen(text) + (m_binary ? 1 : 0);
    std::uint64_t done = 0;
    if (!WriteAll(m_handle, text, count, done))
        report(GetLastError());
    return static_cast<unsigned>(done);
}

unsigned shell_file::write(const std::string& text) { return write(text.c_str()); }

// Delivers the put-back character first, then bytes from the file, and returns the number of whole
// elements. An error that cuts a read short is held in m_pendingError if at least one element
// arrived.
unsigned shell_file::read(void* data, unsigned count, unsigned elementSize) {
    const std::uint64_t wanted = std::uint64_t{count} * elementSize;
    if (wanted == 0)
        return 0;
    // The error kept by the previous read is reported now, once, and without touching the file. A
    // request for zero bytes returns earlier and leaves it pending.
    if (m_pendingError) {
        const long code = m_pendingError;
        m_pendingError = 0;
        report_code(code);
        return 0;
    }
    char* out = static_cast<char*>(data);
    std::uint64_t delivered = 0;
    if (m_backExist) {
        out[0] = m_backChar;
        m_backExist = false;
        delivered = 1;
        // A single wanted byte is already served, so the file is not touched and cannot report an
        // error or its end.
        if (wanted == 1)
            return 1;
    }
    std::uint64_t got = 0;
    if (!ReadAll(m_handle, out + delivered, wanted - delivered, got)) {
        // Fetched at once, because a later system call could replace the thread's error code.
        const DWORD error = GetLastError();
        // With elementSize 4 and 10 bytes delivered before the failure, the caller gets 2 now and
        // the error on the next read. With 3 bytes there is no element to return, so the error is
        // reported immediately.
        if (delivered + got >= elementSize) {
            // What arrived is delivered; the failure waits for the next read.
            m_pendingError = sfe_from_win32(error);
            return static_cast<unsigned>((delivered + got) / elementSize);
        }
        if (delivered)
            put_back(out[0]);  // no whole element: the character waits again
        report(error);
        return 0;
    }
    delivered += got;
    // The end of the file counts only when nothing at all was delivered.
    if (delivered == 0) {
        report_code(SFE_EOF);
        return 0;
    }
    return static_cast<unsigned>(delivered / elementSize);
}

// With stopAtMember the delimiters end the text; without it they are the only characters accepted.
// Reading "42px" with the ten digits and stopAtMember false gives "42" and stops at 'p', which is
// put back unless dropStop is set.
unsigned shell_file::read(std::string& out, const std::string& delimiters, bool stopAtMember, bool dropStop) {
    out.clear();
    char c;
    // Running into the end of the file ends the text too, and read() reports SFE_EOF even if
    // characters were collected before.
    while (read(&c, 1, 1) == 1) {
        if (!delimiters.empty() && (delimiters.find(c) != std::string::npos) == stopAtMember) {
            if (!dropStop)
                put_back(c);
            break;
        }
        // A null that the delimiter test let through ends the text. It is consumed and not stored,
        // which matches what write() puts after a string in binary mode.
        if (c == '\0')
            break;
        out += c;
    }
    return static_cast<unsigned>(out.size());
}

unsigned shell_file::read_line(std::string& out, bool keepLineEnd) {
    read(out, "\r\n", true, false);
    // The stop character was put back only if a line end was found. Otherwise the text ended at a
    // null or at the end of the file, and there is no line end to consume.
    if (!m_backExist)
        return static_cast<unsigned>(out.size());
    char end = 0;
    read(&end, 1, 1);
    // "\r\n", a lone '\r' and a lone '\n' each end one line. In "a\rb" the 'b' read while looking
    // for '\n' is put back for the next line.
    if (end == '\r') {
        char next;
        if (read(&next, 1, 1) == 1 && next != '\n')
            put_back(next);
    }
    // A lone '\r' is also kept as "\r\n". The line end counts in the result: "ab\r\n" returns 4
    // with keepLineEnd and 2 without.
    if (keepLineEnd)
        out += end == '\n' ? "\n" : "\r\n";
    return static_cast<unsigned>(out.size());
}

// On failure the code goes to the handler and the result refers to nil.
fpp<shell_file> shell_fileman::open(const FileName& path, unsigned flags) {
    sfe_handler* errors = handler ? handler : &g_sfe_handler;
    const bool writing = (flags & (SF_WRITE | SF_APPEND)) != 0;
    const DWORD access = ((flags & SF_READ) ? GENERIC_READ : 0) | (writing ? GENERIC_WRITE : 0);
    const DWORD share = ((flags & SF_SHARE_READ) ? FILE_SHARE_READ : 0) | ((flags & SF_SHARE_WRITE) ? FILE_SHARE_WRITE : 0);
    // OPEN_ALWAYS keeps the contents of an existing file, so emptying it is a separate step below.
    const DWORD creation = writing ? OPEN_ALWAYS : OPEN_EXISTING;
    auto create = [&] {
        return CreateFileA(path, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    HANDLE file = create();
    if (file == INVALID_HANDLE_VALUE) {
        // Saved before path_exists() and prepare_path(), whose own system calls may change the
        // last error. This first code is the one reported if no second attempt is made.
        const long code = sfe_from_win32(GetLastError());
        // Only a write open goes on to create the missing folders.
        if (!writing || path_exists(path.GetPath()) == 0 || prepare_path(path) != 0) {
            errors->handle(code);
            return fpp<shell_file>(&nil);
        }
        file = create();
        if (file == INVALID_HANDLE_VALUE) {
            errors->handle(sfe_from_win32(GetLastError()));
            return fpp<shell_file>(&nil);
        }
    }
    // From here the result owns the handle, so the early return below closes the file without a
    // CloseHandle of its own.
    fpp<shell_file> result(new shell_file(file, flags, errors));
    if (writing) {
        BOOL placed = TRUE;
        // SF_APPEND wins over SF_TRUNCATE. Appending only sets the starting position, so a later
        // seek() can move writes elsewhere. Truncating cuts at the current position, which is 0 in
        // a newly opened file.
        if (flags & SF_APPEND)
            placed = SetFilePointerEx(file, LARGE_INTEGER(), nullptr, FILE_END);
        else if (flags & SF_TRUNCATE)
            placed = SetEndOfFile(file);
        if (!placed) {
            errors->handle(sfe_from_win32(GetLastError()));
            return fpp<shell_file>(&nil);
        }
    }
    return result;
}

// Creates the missing folders from the top down, since CreateDirectoryA makes one level at a time.
// Returns 0 or the first error; folders already made stay.
long shell_fileman::prepare_path(const FileName& path) const {
    const std::string full = path.GetFullName();
    if (full.size() < 2 || full[1] != ':')
        return SFE_NO_DRIVE;
    // Index 3 is the first character after "C:/". For "C:/a/b.txt" the '/' at index 4 gives the
    // folder "C:/a/"; "b.txt" has no '/' after it and is not created.
    for (size_t i = 3; i < full.size(); ++i) {
        if (full[i] != '/')
            continue;
        const std::string folder = full.substr(0, i + 1);
        if (path_exists(folder) != 0 && !CreateDirectoryA(folder.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS)  // made by someone else meanwhile
                return sfe_from_win32(error);
        }
    }
    return 0;
}

// Returns 0 when the entry exists, be it a file or a folder, so a nonzero result means missing.
// Any failure to read the attributes counts as not found.
long shell_fileman::path_exists(const std::string& path) const {
    std::string name = path;
    if (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : SFE_FILE_NOT_FOUND;
}

namespace {

// Attributes 0x21 become 0x20. A lone read-only flag, 0x01, leaves nothing, and
// FILE_ATTRIBUTE_NORMAL is the system's value for no other attributes.
DWORD WithoutReadOnly(DWORD attributes) {
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// A directory search behind a counted handle; the search closes with it.
struct shell_file_finder : Resource {
    explicit shell_file_finder(std::string searchPattern) : pattern(std::move(searchPattern)) {}
    ~shell_file_finder() override {
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
    // The next entry into found; false when there is none.
    bool next() {
        // The first call starts the search and later calls continue it. Each call overwrites
        // found, so a name needed longer has to be copied.
        if (search == INVALID_HANDLE_VALUE) {
            search = FindFirstFileA(pattern.c_str(), &found);
            return search != INVALID_HANDLE_VALUE;
        }
        return FindNextFileA(search, &found) != FALSE;
    }

    std::string pattern;
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA found = {};
};

// A link (junction, symbolic link, mount point) is removed itself where the
// system allows, never followed: what it points to is not ours to remove.
long RemoveLink(const std::string& name, DWORD attributes) {
    // A link to a folder has the directory flag and needs RemoveDirectoryA, which takes away the
    // link and not the contents of its target.
    const BOOL removed =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(name.c_str()) : DeleteFileA(name.c_str());
    return removed ? 0 : sfe_from_win32(GetLastError());
}

}  // namespace

long shell_fileman::remove(const std::string& path, bool clearReadOnly) const {
    // A name, not a pattern: wildcards would pick some other entry.
    if (path.find_first_of("*?") != std::string::npos)
        return sfe_from_win32(ERROR_INVALID_NAME);
    std::string text = path;
    if (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    const FileName name(text);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(name, &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const long code = sfe_from_win32(GetLastError());
        // A missing entry is already the wanted outcome and counts as success. A missing parent
        // folder has a different code and stays an error.
        return code == SFE_FILE_NOT_FOUND ? 0 : code;
    }
    FindClose(search);
    // DeleteFileA refuses a read-only file, so the flag has to go first.
    if (clearReadOnly && (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(name, WithoutReadOnly(entry.dwFileAttributes)))
        return sfe_from_win32(GetLastError());
    // Must come before the directory test: a link to a folder carries both flags, and
    // remove_tree() would empty the folder it points to.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RemoveLink(name.GetFullName(), entry.dwFileAttributes);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return remove_tree(name.GetFullName(), clearReadOnly);
    return DeleteFileA(name) ? 0 : sfe_from_win32(GetLastError());
}

// Empties the folder depth first and then removes it. The first failure ends the work, and what
// was removed before stays removed.
long shell_fileman::remove_tree(const std::string& folder, bool clearReadOnly) const {
    {
        // The inner block closes the search before RemoveDirectoryA, as an open search handle
        // keeps the folder in use. "*.*" also matches names without a dot.
        fpp<shell_file_finder> finder(new shell_file_finder(folder + "/*.*"));
        while (finder->next()) {
            const char* name = finder->found.cFileName;
            // Following these two entries would recurse into the folder itself and into its
            // parent.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const std::string entry = folder + "/" + name;
            const DWORD attributes = finder->found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (const long code = RemoveLink(entry, attributes))
                    return code;
                continue;
            }
            // The result is not checked here: if the flag stays, the removal below returns the
            // error.
            if (clearReadOnly && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesA(entry.c_str(), WithoutReadOnly(attributes));
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (const long code = remove_tree(entry, clearReadOnly))
                    return code;
            } else if (!DeleteFileA(entry.c_str())) {
                return sfe_from_win32(GetLastError());
            }
        }
    }
    return RemoveDirectoryA(folder.c_str()) ? 0 : sfe_from_win32(GetLastError());
}

}  // namespace com
