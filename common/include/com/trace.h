#pragma once
// The tracers: a plain log tracer (off until its owner enables it), a warning
// tracer that also shows the warning, and an error tracer that shows the error
// and ends the process with exit code 3. Each writes to the debugger output
// and to the log file "<executable's base name>.log" beside the executable,
// which the first tracer opened marks with a start banner and the first one
// destroyed with an end banner.
//
// A line is ended by its writer: it writes "\r\n" through the tracer and then
// sets atLineStart, so that the next text starts with the tracer's prefix.

#include <memory>
#include <string>

#include "com/LmComApi.h"
#include "com/format.h"

namespace com {

struct LMCOM_API __FileTracer {
    explicit __FileTracer(const char* fileName);
    ~__FileTracer();
    __FileTracer(const __FileTracer&) = delete;
    __FileTracer& operator=(const __FileTracer&) = delete;

    // Appends the text at the end of the file.
    const __FileTracer& operator<<(const char* text) const;

    void* hFile;  // the invalid handle value when no file is open
};

struct LMCOM_API __IDETracer {
    explicit __IDETracer(const char* linePrefix) : prefix(linePrefix), atLineStart(true) {}

    // Sends the text (with the prefix at a line start) to the debugger output.
    const __IDETracer& operator<<(const char* text) const;

    const char* prefix;
    mutable bool atLineStart;
};

struct LMCOM_API __LogTracer : __FileTracer, __IDETracer {
    __LogTracer(const char* fileName, const char* linePrefix, bool on)
        : __FileTracer(fileName), __IDETracer(linePrefix), enabled(on) {}

    __LogTracer& operator<<(const char* text) {
        write(text);
        return *this;
    }

    // The combined write: nothing while disabled; a text at a line start gets
    // the prefix (cut with it to 511 characters); debugger output, then file.
    // The text may be a com::format result of the caller's.
    void write(const char* text) const {
        if (!enabled || !text)
            return;
        std::string line;
        if (atLineStart) {
            line = std::string(prefix) + text;
            if (line.size() > kFormatLimit)
                line.resize(kFormatLimit);
            atLineStart = false;
        } else {
            line = text;
        }
        static_cast<const __IDETracer&>(*this) << line.c_str();
        static_cast<const __FileTracer&>(*this) << line.c_str();
    }

    bool enabled;
};

struct LMCOM_API __WrnTracer : __LogTracer {
    using __LogTracer::__LogTracer;
    // Writes the text as one line and shows it in a "Warning!" box.
    void operator<<(const char* text) const;
};

struct LMCOM_API __ErrTracer : __LogTracer {
    using __LogTracer::__LogTracer;
    // Writes the text as one line, shows it in a "Critical Error!" box and
    // ends the process at once with exit code 3.
    [[noreturn]] void operator<<(const char* text) const;
};

}  // namespace com

extern LMCOM_API std::unique_ptr<com::__LogTracer> g_pLogTracer;
extern LMCOM_API std::unique_ptr<com::__WrnTracer> g_pWrnTracer;
extern LMCOM_API std::unique_ptr<com::__ErrTracer> g_pErrTracer;
