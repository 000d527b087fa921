/*
 * Checks the log tracer by comparing the log file before and after writes. The file lies beside
 * the executable, with .log in place of its extension. The tracer is global, so the LogTracer
 * fixture enables it before each of its tests and disables it afterwards; the test of the disabled
 * tracer asserts that state first.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "com/format.h"
#include "com/shell_file.h"
#include "com/trace.h"
#include "lmtest/TempDir.h"

namespace {

std::string LogFile() {
    char name[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string path = name;
    return path.substr(0, path.rfind('.')) + ".log";
}

// Turns the log tracer on for one test.
class LogTracer : public testing::Test {
protected:
    void SetUp() override {
        g_pLogTracer->enabled = true;
        g_pLogTracer->atLineStart = true;
        before = lmtest::TempDir::read(LogFile());
    }
    void TearDown() override { g_pLogTracer->enabled = false; }
    // Cuts off as many characters as the file held in SetUp, which works because the log only
    // grows during a test.
    std::string Added() const { return lmtest::TempDir::read(LogFile()).substr(before.size()); }

    std::string before;
};

TEST(LogFile, IsBesideTheExecutableWithAStartBanner) {
    const std::string log = lmtest::TempDir::read(LogFile());
    EXPECT_NE(std::string::npos, log.find(std::string(37, '-') + "Started at: "));
}

TEST(LogFile, DisabledLogTracerWritesNothing) {
    ASSERT_FALSE(g_pLogTracer->enabled);
    const std::string before = lmtest::TempDir::read(LogFile());
    *g_pLogTracer << "not written";
    g_pLogTracer->write("\r\n");
    EXPECT_EQ(before, lmtest::TempDir::read(LogFile()));
}

TEST_F(LogTracer, LinesStartWithThePrefix) {
    *g_pLogTracer << "first " << "line";
    g_pLogTracer->write("\r\n");
    // The tests set the line start by hand after writing a line end; it makes the next text get
    // the two-blank prefix.
    g_pLogTracer->atLineStart = true;
    *g_pLogTracer << "second";
    g_pLogTracer->write("\r\n");
    g_pLogTracer->atLineStart = true;
    EXPECT_EQ("  first line\r\n  second\r\n", Added());
}

TEST_F(LogTracer, PrefixedTextIsCutTo511Characters) {
    *g_pLogTracer << std::string(600, 'z').c_str();
    g_pLogTracer->write("\r\n");
    g_pLogTracer->atLineStart = true;
    // The limit covers the prefix: 2 blanks and 509 letters make 511, while the line end is
    // written separately.
    EXPECT_EQ("  " + std::string(509, 'z') + "\r\n", Added());
}

TEST_F(LogTracer, DefaultFileHandlerLogsTheError) {
    lmtest::TempDir dir("lmcom");
    com::shell_fileman files{&com::g_sfe_handler};
    auto f = files.open(com::FileName((dir / "missing.dat").string()), com::SF_READ);
    EXPECT_TRUE(f == &nil);
    EXPECT_EQ("  Shell file error: file not found!\r\n", Added());
}

}  // namespace
