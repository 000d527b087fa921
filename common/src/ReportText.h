#pragma once
// The texts of a crash report and of its XML form, free of the system calls
// that gather their content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace com::report {

inline constexpr const char kFileName[] = "Lumoro bug report.txt";
inline constexpr const char kServicePath[] = "/LumaroNetAdmin/common/sutils.asmx/SendError";
inline constexpr const char kQuestionCaption[] = "Warning";
inline constexpr const char kQuestion[] =
    "We have created an error report that you can send to us.\n"
    "We will treat this report as confidential and anonymous.\n"
    "To help us diagnose the cause of this error and improve this software,\n"
    "please click YES buttom to send bug report.";

// The code with which an uncaught C++ exception of this toolchain reaches the
// unhandled-exception filter; the terminate handler reports the same code.
inline constexpr std::uint32_t kCxxExceptionCode = 0x20474343;

// A line in a fixed buffer (capacity includes the terminator). A text that does
// not fit is cut to the room left and the line takes nothing more after it.
class LineBuilder {
public:
    LineBuilder(char* buffer, std::size_t capacity);
    void Add(const char* text);
    void AddFormat(const char* format, ...)
#if defined(__MINGW32__)
        __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)))
#elif defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    const char* Text() const { return m_buffer; }
    std::size_t Length() const { return m_length; }
    bool Full() const { return m_full; }

private:
    char* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
    bool m_full = false;
};

// What the symbol engine tells of a code address; null texts are unknown.
struct CodeLocation {
    const char* module = nullptr;
    const char* symbol = nullptr;
    std::uint64_t symbolOffset = 0;
    const char* file = nullptr;
    unsigned line = 0;
    unsigned lineOffset = 0;
};

// The Windows SDK name of an exception code, or null.
const char* ExceptionName(std::uint32_t code);

// "<process> caused an <exception> in module <module> at cs:address, symbol, file".
// A missing symbol gives " Error 0x<lastError>" instead of symbol and file.
void FaultLine(LineBuilder& line, const char* process, const char* exception, unsigned codeSegment,
               std::uint64_t address, int addressDigits, const CodeLocation& where, unsigned long lastError);
// "cs:pc(0xp1 0xp2 0xp3 0xp4) module, symbol, file".
void FrameLine(LineBuilder& line, unsigned codeSegment, std::uint64_t pc, const std::uint64_t params[4],
               int addressDigits, const CodeLocation& where);

// "Version a.b.c (Build d)" from the two halves of a file version.
std::string VersionText(std::uint32_t versionMS, std::uint32_t versionLS);
std::string ReportHeader(const std::string& version, unsigned hour, unsigned minute, unsigned day,
                         unsigned month, unsigned year);
// What one crash may add to the report file, header included, and the size
// past which the file is started afresh.
inline constexpr std::size_t kMaxReportBytes = 256 * 1024;
inline constexpr std::size_t kMaxReportFileBytes = 4 * 1024 * 1024;
// Room kept for the header within kMaxReportBytes.
inline constexpr std::size_t kReportHeaderRoom = 512;

// Fault line, stack section and register section; a null or empty part is
// left out. The stack section holds the frames in order, as many as fit in
// one report's worth (kMaxReportBytes less the header's room).
std::string ReportBody(const char* faultLine, const std::vector<std::string>& frames, const char* registers);

// The XML document that is posted; texts holding "]]>" stay well-formed.
std::string ReportXml(const std::string& version, const std::string& report);

// The service's address (scheme, host, port) with the service's path, or
// empty when the address is not an http or https address.
std::string ServiceUrl(const std::string& address);

}  // namespace com::report
