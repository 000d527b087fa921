/*
 * Builds the wording of a crash report from values handed in. Single lines go through a
 * LineBuilder, which cuts them to a fixed buffer, so one long symbol or file name cannot swell the
 * report. ReportBody joins the fault line, the frame lines and the registers, dropping frames that
 * exceed the size limit. The caller puts the header in front, and ReportXml wraps the whole for
 * posting to the address that ServiceUrl makes.
 */
#include "ReportText.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace com::report {

LineBuilder::LineBuilder(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    // A zero capacity has no room even for the terminator, so the line is full from the start and
    // the buffer is never written.
    if (m_capacity)
        m_buffer[0] = '\0';
    else
        m_full = true;
}

void LineBuilder::Add(const char* text) { AddFormat("%s", text ? text : ""); }

// Until the line is full m_length stays below m_capacity, so room is at least 1 and the terminator
// has a place.
void LineBuilder::AddFormat(const char* format, ...) {
    if (m_full)
        return;
    va_list args;
    va_start(args, format);
    const std::size_t room = m_capacity - m_length;
    const int n = std::vsnprintf(m_buffer + m_length, room, format, args);
    va_end(args);
    // On a formatting error the terminator goes back to the old end, which drops anything partly
    // written.
    if (n < 0) {
        m_buffer[m_length] = '\0';
        return;
    }
    // vsnprintf returns the length the whole text would have had. With a room of 8, 7 characters
    // fit; 8 are cut to 7 and mark the line full.
    if (static_cast<std::size_t>(n) >= room) {
        m_length = m_capacity - 1;
        m_full = true;
    } else {
        m_length += static_cast<std::size_t>(n);
    }
}

namespace {

// Exception codes and their Windows SDK names.
constexpr struct {
    std::uint32_t code;
    const char* name;
} kExceptionNames[] = {
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

// bareSymbolFormat serves as the format when the address is exactly the symbol's start, so it must
// hold one %s and nothing else that takes an argument. Callers make sure that where.symbol is not
// null.
void AddSymbolAndFile(LineBuilder& line, const CodeLocation& where, const char* bareSymbolFormat) {
    line.Add(", ");
    if (where.symbolOffset)
        line.AddFormat("%s()+%04d byte(s)", where.symbol, static_cast<int>(where.symbolOffset));
    else
        line.AddFormat(bareSymbolFormat, where.symbol);
    if (!where.file)
        return;
    line.Add(", ");
    if (where.lineOffset)
        line.AddFormat("%s, line %04u+%04u byte(s)", where.file, where.line, where.lineOffset);
    else
        line.AddFormat("%s, line %04u", where.file, where.line);
}

// The content of a CDATA section: each "]]>" closes the section after "]]"
// and opens a new one for the ">".
std::string Cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    size_t from = 0;
    // "a]]>b" is split into "a]]" and ">b". The next search starts at the '>', so no text is lost
    // or matched twice.
    for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", from)) {
        out.append(text, from, at + 2 - from);
        out += "]]><![CDATA[";
        from = at + 2;
    }
    out.append(text, from, std::string::npos);
    out += "]]>";
    return out;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

const char* ExceptionName(std::uint32_t code) {
    for (const auto& e : kExceptionNames)
        if (e.code == code)
            return e.name;
    return nullptr;
}

void FaultLine(LineBuilder& line, const char* process, const char* exception, unsigned codeSegment,
               std::uint64_t address, int addressDigits, const CodeLocation& where, unsigned long lastError) {
    line.Add(process);
    line.Add(" caused an ");
    line.Add(exception);
    line.Add(" in module ");
    line.Add(where.module ? where.module : "<UNKNOWN>");
    // The '*' takes its width from addressDigits, ahead of the address: with 8 digits 0x401000
    // prints as 00401000.
    line.AddFormat(" at %04X:%0*" PRIX64, codeSegment, addressDigits, address);
    if (where.symbol)
        AddSymbolAndFile(line, where, "%s ");
    else
        line.AddFormat(" Error 0x%lX", lastError);
}

void FrameLine(LineBuilder& line, unsigned codeSegment, std::uint64_t pc, const std::uint64_t params[4],
               int addressDigits, const CodeLocation& where) {
    const int d = addressDigits;
    line.AddFormat("%04X:%0*" PRIX64, codeSegment, d, pc);
    line.AddFormat("(0x%0*" PRIX64 " 0x%0*" PRIX64 " 0x%0*" PRIX64 " 0x%0*" PRIX64 ")", d, params[0], d, params[1], d,
                   params[2], d, params[3]);
    line.Add(" ");
    line.Add(where.module ? where.module : "<UNKNOWN>");
    if (where.symbol)
        AddSymbolAndFile(line, where, "%s");
}

// Each half packs two 16-bit numbers, the high one first: 0x00020005 and 0x00010007 give "Version
// 2.5.1 (Build 7)".
std::string VersionText(std::uint32_t versionMS, std::uint32_t versionLS) {
    char text[64];
    std::snprintf(text, sizeof text, "Version %u.%u.%u (Build %u)", versionMS >> 16, versionMS & 0xFFFF,
                  versionLS >> 16, versionLS & 0xFFFF);
    return text;
}

std::string ReportHeader(const std::string& version, unsigned hour, unsigned minute, unsigned day,
                         unsigned month, unsigned year) {
    char time[64];
    std::snprintf(time, sizeof time, "%u:%u %u.%u.%u", hour, minute, day, month, year);
    return "-------------------------------------------------------\r\n"
           "Lumoro version " + version + " bug report created at " + time + "\r\n\r\n";
}

std::string ReportBody(const char* faultLine, const std::vector<std::string>& frames, const char* registers) {
    std::string body;
    if (faultLine && *faultLine) {
        body += faultLine;
        body += "\r\n";
    }
    // The closing part is made first so that its size is known while the frames are fitted; a deep
    // stack then cannot crowd out the registers.
    std::string tail;
    if (registers && *registers) {
        tail += "\r\nRegisters:\r\n";
        tail += registers;
    }
    tail += "\r\n\r\n";
    const std::size_t room = kMaxReportBytes - kReportHeaderRoom;
    if (!frames.empty()) {
        body += "\r\nStack:\r\n";
        for (const auto& frame : frames) {
            // The 2 counts the frame's "\r\n". The first frame that does not fit ends the list, so
            // the frames kept have no gap between them.
            if (body.size() + frame.size() + 2 + tail.size() > room)
                break;
            body += frame;
            body += "\r\n";
        }
    }
    body += tail;
    return body;
}

std::string ReportXml(const std::string& version, const std::string& report) {
    return "<xmltext><version>" + Cdata(version) + "</version>\n<report>" + Cdata(report) + "</report></xmltext>";
}

std::string ServiceUrl(const std::string& address) {
    // The length of the prefix found, or 0 for an address with neither scheme.
    const size_t scheme = StartsWithNoCase(address, "http://")    ? 7
                          : StartsWithNoCase(address, "https://") ? 8
                                                                  : 0;
    std::string url = address;
    while (url.size() > scheme && url.back() == '/')
        url.pop_back();
    if (scheme == 0 || url.size() == scheme)
        return {};
    return url + kServicePath;
}

}  // namespace com::report
