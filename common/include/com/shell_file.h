#pragma once
// Shell files: reference-counted files handed out as fpp handles by the file
// manager, with raw reads and writes, a one-character push-back, token and
// line reading, and a text or binary mode. Failures are reported to the
// manager's error handler with a code of com/sfe_codes.h; the operation then
// returns its failure value (0, all bits set, or the nil handle). A handler may
// throw instead; the exception then leaves the operation.

#include <cstdint>
#include <string>

#include "com/FileName.h"
#include "com/LmComApi.h"
#include "com/Resource.h"
#include "com/sfe_codes.h"
#include "com/trace.h"

namespace com {

// Receives every error code of the files of a manager.
struct sfe_handler {
    virtual ~sfe_handler() = default;
    // Logs "Shell file error: <text>!" through the log tracer.
    virtual long handle(long code) {
        if (code == 0)
            return 0;
        g_pLogTracer->write("Shell file error: ");
        g_pLogTracer->write(sfe_text(code));
        g_pLogTracer->write("!");
        if (g_pLogTracer->enabled) {
            g_pLogTracer->write("\r\n");
            g_pLogTracer->atLineStart = true;
        }
        return 0;
    }
};

extern LMCOM_API sfe_handler g_sfe_handler;

enum OriginTypes {
    OT_BEGIN = 0,
    OT_CURRENT = 1,
    OT_END = 2,
};

// Bits of the flags of shell_fileman::open.
enum : unsigned {
    SF_READ = 0x1,
    SF_WRITE = 0x2,
    SF_APPEND = 0x4,    // write access, the position starts at the end
    SF_TRUNCATE = 0x8,  // a write open without append empties the file
    SF_SHARE_READ = 0x10,
    SF_SHARE_WRITE = 0x20,
    SF_TEXT = 0x100,    // without it the file is binary
};

constexpr std::uint64_t kFilePositionError = ~std::uint64_t{0};

class LMCOM_API shell_file : public Resource {
public:
    ~shell_file() override;  // flushes and closes

    bool is_binary() const { return m_binary; }
    void put_back(char c) {
        m_backChar = c;
        m_backExist = true;
    }
    bool back_char_exist() const { return m_backExist; }

    // The next character without consuming it: 1, or 0 at the end.
    unsigned peek(char& out);
    // Positions and sizes; kFilePositionError after a reported failure.
    std::uint64_t seek(std::int64_t offset, OriginTypes origin);
    std::uint64_t tell();
    std::uint64_t size() const;
    bool eof();

    // Whole elements written.
    unsigned write(const void* data, unsigned count, unsigned elementSize);
    // The text, and in binary mode its terminating NUL: bytes written.
    unsigned write(const char* text);
    unsigned write(const std::string& text);

    // Whole elements read; a waiting pushed-back character comes first. When
    // the system read fails after that character made a whole element, the
    // character is delivered and the failure reported by the next read.
    unsigned read(void* data, unsigned count, unsigned elementSize);
    // A token: characters up to a stop character (with stopAtMember, one of the
    // delimiters; without, one that is not), a NUL or the end. The stop
    // character is dropped with dropStop, else pushed back. Returns its length.
    unsigned read(std::string& out, const std::string& delimiters, bool stopAtMember, bool dropStop);
    // A line ended by LF, CR LF or CR; with keepLineEnd, "\n" or "\r\n" is kept.
    unsigned read_line(std::string& out, bool keepLineEnd);

    static const std::string sDigits;  // "0123456789"

protected:
    shell_file(void* handle, unsigned flags, sfe_handler* handler);
    friend struct shell_fileman;

private:
    void report(unsigned long win32Error) const;
    void report_code(long code) const;

    void* m_handle;
    bool m_binary;
    sfe_handler* m_handler;
    bool m_backExist;
    char m_backChar;
    long m_pendingError = 0;  // a failed read's code, reported by the next read
};

// Opens files, creates missing folders, removes files and folder trees.
// The handler must outlive the manager and every file opened through it.
struct LMCOM_API shell_fileman {
    // The file, or the nil handle after a reported failure. A write open in a
    // missing folder creates the folder first.
    fpp<shell_file> open(const FileName& path, unsigned flags);
    // Creates the missing folders of a path with a drive letter: 0 or a code.
    long prepare_path(const FileName& path) const;
    // Removes a file or a whole folder tree: 0 (also when nothing is there) or
    // a code. Nothing is reported to the handler.
    long remove(const std::string& path, bool clearReadOnly) const;

    sfe_handler* handler;

private:
    long path_exists(const std::string& path) const;
    long remove_tree(const std::string& folder, bool clearReadOnly) const;
};

}  // namespace com
