/*
 * Checks the pure text side of crash reports: the XML envelope, the service address, the header,
 * the body and the single lines for a fault or a stack frame. The functions take plain values, so
 * no process has to crash here. The line tests hand a buffer to a LineBuilder, have one line
 * written through it and read the text back from the builder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportText.h"

namespace report = com::report;

namespace {

// The text of every CDATA section of an element, joined; fails on a "]]>"
// outside the section markers.
std::string CdataContent(const std::string& xml, const std::string& element) {
    // Walks the sections one after another: 9 is the length of the opening marker and 3 that of
    // the closing one. Malformed input gives a text in angle brackets instead of an error, which
    // then fails the caller's comparison and shows the reason.
    const std::string open = "<" + element + ">";
    const std::string close = "</" + element + ">";
    size_t at = xml.find(open);
    const size_t end = xml.find(close);
    if (at == std::string::npos || end == std::string::npos)
        return "<missing>";
    at += open.size();
    std::string content;
    while (at < end) {
        if (xml.compare(at, 9, "<![CDATA[") != 0)
            return "<not cdata>";
        const size_t stop = xml.find("]]>", at + 9);
        content += xml.substr(at + 9, stop - at - 9);
        at = stop + 3;
    }
    // The walk must land exactly on the closing tag. A section that ends behind it puts the
    // position past the tag and counts as an overrun.
    return at == end ? content : "<overrun>";
}

TEST(ReportText, XmlKeepsEveryTextWellFormed) {
    // A text containing "]]>" would close its section early, so it has to be spread over several
    // sections, whose joined contents must give the text back. "x]]" tests the border: its
    // brackets meet those of the closing marker.
    const std::string texts[] = {"plain", "", "]]>", "a]]>b]]>c", "]]]]>>", "x]]", "<tag> & ]]"};
    for (const auto& text : texts) {
        const std::string xml = report::ReportXml("Version 1.2.3 (Build 4)", text);
        EXPECT_EQ(0u, xml.rfind("<xmltext><version><![CDATA[Version 1.2.3 (Build 4)]]></version>\n<report>", 0));
        EXPECT_EQ(text, CdataContent(xml, "report")) << xml;
        EXPECT_EQ("Version 1.2.3 (Build 4)", CdataContent(xml, "version"));
    }
    EXPECT_EQ("<xmltext><version><![CDATA[]]></version>\n<report><![CDATA[r]]></report></xmltext>",
              report::ReportXml("", "r"));
}

TEST(ReportText, ServiceUrlTakesHttpAndHttps) {
    // The scheme is matched without regard to case and kept as written, and a trailing slash is
    // not doubled. Another scheme, no scheme or no host gives an empty text.
    struct Case {
        const char* address;
        const char* url;
    } cases[] = {
        {"http://reports.example", "http://reports.example/LumaroNetAdmin/common/sutils.asmx/SendError"},
        {"https://reports.example:8443/", "https://reports.example:8443/LumaroNetAdmin/common/sutils.asmx/SendError"},
        {"HTTP://127.0.0.1:8080", "HTTP://127.0.0.1:8080/LumaroNetAdmin/common/sutils.asmx/SendError"},
        {"ftp://reports.example", ""},
        {"reports.example", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.url, report::ServiceUrl(c.address)) << c.address;
}

TEST(ReportText, HeaderAndVersion) {
    // Each argument packs two numbers into its high and low words: 0x00020001 gives 2 and 1,
    // 0x000704D2 gives 7 and 1234.
    EXPECT_EQ("Version 2.1.7 (Build 1234)", report::VersionText(0x00020001, 0x000704D2));
    // The numbers are written without leading zeros, in the order hour, minute, day, month, year,
    // so nine hours and five minutes become "9:5".
    EXPECT_EQ(std::string(55, '-') + "\r\nLumoro version Version 1.0.0 (Build 5) bug report created at 9:5 3.11.2024\r\n\r\n",
              report::ReportHeader("Version 1.0.0 (Build 5)", 9, 5, 3, 11, 2024));
    // No version resource: two blanks in a row.
    EXPECT_NE(std::string::npos, report::ReportHeader("", 0, 0, 1, 1, 2000).find("Lumoro version  bug report"));
}

TEST(ReportText, BodyLeavesMissingPartsOut) {
    EXPECT_EQ("fault\r\n\r\nStack:\r\nf1\r\nf2\r\n\r\nRegisters:\r\nR\r\n\r\n",
              report::ReportBody("fault", {"f1", "f2"}, "R"));
    EXPECT_EQ("fault\r\n\r\nRegisters:\r\nR\r\n\r\n", report::ReportBody("fault", {}, "R"));
    // Without a fault line, frames and registers, the closing empty line is all that remains.
    EXPECT_EQ("\r\n\r\n", report::ReportBody(nullptr, {}, nullptr));

    // A stack of any depth gives at most one report's worth: its frames in
    // order as far as they fit, then the registers.
    std::vector<std::string> frames;
    // Each frame has at least 97 characters, so 20000 of them come to nearly two million, and the
    // frames have to be cut.
    for (int i = 0; i < 20000; ++i)
        frames.push_back("frame " + std::to_string(i) + std::string(90, '.'));
    const std::string body = report::ReportBody("fault", frames, "R");
    // The body leaves room for the header, so that both together stay within the limit.
    EXPECT_LE(body.size() + report::kReportHeaderRoom, report::kMaxReportBytes);
    // Fewer than 200 bytes may be left unused, so the frames must stop close to the limit and not
    // long before it.
    EXPECT_GT(body.size() + 200, report::kMaxReportBytes - report::kReportHeaderRoom);
    EXPECT_EQ(0u, body.find("fault\r\n\r\nStack:\r\nframe 0."));
    const std::string end = "\r\n\r\nRegisters:\r\nR\r\n\r\n";
    EXPECT_EQ(body.size() - end.size(), body.find(end));
    const std::size_t last = body.rfind("frame ");
    // stoi stops at the first dot behind the number. Frames are numbered from 0, so the last
    // number plus one is how many were kept.
    const int count = std::stoi(body.substr(last + 6)) + 1;
    EXPECT_GT(count, 2000);
    EXPECT_LT(count, 20000);
}

TEST(ReportText, FaultLine) {
    char buffer[1024];
    report::CodeLocation where;
    where.module = "LmCom.dll";
    where.symbol = "Crash";
    where.symbolOffset = 12;
    where.file = "crash.cpp";
    where.line = 42;
    where.lineOffset = 3;
    {
        report::LineBuilder line(buffer, sizeof buffer);
        // The 8 sets the width of the address in hexadecimal digits; the next case passes 16. An
        // offset of 12 is printed in decimal as "+0012".
        report::FaultLine(line, "Lumaro.exe", "EXCEPTION_ACCESS_VIOLATION", 0x1B, 0x1000A0, 8, where, 0);
        EXPECT_STREQ("Lumaro.exe caused an EXCEPTION_ACCESS_VIOLATION in module LmCom.dll at 001B:001000A0, "
                     "Crash()+0012 byte(s), crash.cpp, line 0042+0003 byte(s)",
                     line.Text());
    }
    where.symbolOffset = 0;
    where.lineOffset = 0;
    {
        report::LineBuilder line(buffer, sizeof buffer);
        // With both offsets at zero the "()" and the "byte(s)" parts disappear, and the symbol is
        // followed by a blank before the comma.
        report::FaultLine(line, "p.exe", "X", 0x33, 0x140001000ull, 16, where, 0);
        EXPECT_STREQ("p.exe caused an X in module LmCom.dll at 0033:0000000140001000, Crash , crash.cpp, line 0042",
                     line.Text());
    }
    {
        report::LineBuilder line(buffer, sizeof buffer);
        // An empty location gives "<UNKNOWN>" as the module, and the nonzero last argument is
        // added as an error code.
        report::FaultLine(line, "p.exe", "X", 0x33, 0x10, 8, report::CodeLocation(), 0x7E);
        EXPECT_STREQ("p.exe caused an X in module <UNKNOWN> at 0033:00000010 Error 0x7E", line.Text());
    }
}

TEST(ReportText, FrameLine) {
    char buffer[1024];
    const std::uint64_t params[4] = {1, 2, 0xABCDEF, 0};
    report::CodeLocation where;
    where.module = "app.exe";
    {
        report::LineBuilder line(buffer, sizeof buffer);
        // With only the module known the line ends after it; the symbol, file and line in the next
        // case are appended with commas.
        report::FrameLine(line, 0x1B, 0x401000, params, 8, where);
        EXPECT_STREQ("001B:00401000(0x00000001 0x00000002 0x00ABCDEF 0x00000000) app.exe", line.Text());
    }
    where.symbol = "main";
    where.file = "main.cpp";
    where.line = 7;
    {
        report::LineBuilder line(buffer, sizeof buffer);
        report::FrameLine(line, 0x1B, 0x401000, params, 8, where);
        EXPECT_STREQ("001B:00401000(0x00000001 0x00000002 0x00ABCDEF 0x00000000) app.exe, main, main.cpp, line 0007",
                     line.Text());
    }
}

TEST(ReportText, LongNamesAreCutAndEndTheLine) {
    char buffer[1024];
    const std::string longName(2000, 'n');
    report::CodeLocation where;
    where.module = "m.dll";
    where.symbol = longName.c_str();
    where.file = "never.cpp";
    report::LineBuilder line(buffer, sizeof buffer);
    report::FaultLine(line, "p.exe", "X", 0x33, 0x10, 8, where, 0);
    EXPECT_TRUE(line.Full());
    // The buffer of 1024 leaves 1023 characters beside the terminator. Once the line is full, the
    // later parts are dropped, so the file name does not appear.
    EXPECT_EQ(1023u, std::string(line.Text()).size());
    EXPECT_EQ(std::string::npos, std::string(line.Text()).find("never.cpp"));
}

TEST(ReportText, ExceptionNames) {
    EXPECT_STREQ("EXCEPTION_ACCESS_VIOLATION", report::ExceptionName(0xC0000005));
    EXPECT_STREQ("EXCEPTION_INT_DIVIDE_BY_ZERO", report::ExceptionName(0xC0000094));
    EXPECT_STREQ("EXCEPTION_STACK_OVERFLOW", report::ExceptionName(0xC00000FD));
    // The code for C++ exceptions has no name, and the result is a null pointer, so a caller must
    // check it before using it as text.
    EXPECT_EQ(nullptr, report::ExceptionName(report::kCxxExceptionCode));
}

}  // namespace
