// LmCom in processes of its own: the log file's banners, the warning and error
// tracers, and crash reports of a child whose message loop faults.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "ChildProcess.h"
#include "StandIn.h"
#include "lmtest/TempDir.h"

using lmcomtest::ChildRun;
using lmcomtest::ProgramFolder;
using lmcomtest::RunChild;

namespace {

// Compared whole with the text of the child's box, so any change to the wording there has to be
// made here too.
const char kQuestion[] =
    "We have created an error report that you can send to us.\n"
    "We will treat this report as confidential and anonymous.\n"
    "To help us diagnose the cause of this error and improve this software,\n"
    "please click YES buttom to send bug report.";
// Lies under HKEY_CURRENT_USER. ReportService writes its settings below this key and deletes the
// whole tree after each test, so values that the same user keeps there do not survive a run.
const char kProfileKey[] = "Software\\Tarvo Labs\\Tarvo Video Network Client";
// Exit codes are unsigned, so -1 comes back as 0xFFFFFFFF.
const DWORD kCrashExit = static_cast<DWORD>(-1);

// Counts the places where the part begins. The search resumes one character further on, so
// overlapping matches count too: "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class Child : public testing::Test {
protected:
    // A copy of the child program named prog.exe in the scratch folder, so its
    // log file prog.log lies there too; LmCom is found through PATH.
    static void SetUpTestSuite() {
        // Winsock has to be started before a test opens a socket itself, as the one with the
        // silent service does.
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        // Sized for the longest value an environment variable can have; the zero fill leaves an
        // empty text when PATH is not set.
        char path[32768] = {};
        GetEnvironmentVariableA("PATH", path, sizeof path);
        // The program folder goes first so that the library built with the tests is found before
        // any other copy. The derived fixtures run this again, which merely repeats the entry.
        SetEnvironmentVariableA("PATH", (ProgramFolder() + ";" + path).c_str());
    }

    std::string Folder() const { return dir.path().string(); }
    std::string Program() const { return (dir / "prog.exe").string(); }
    std::string Log() const { return lmtest::TempDir::read(dir / "prog.log"); }
    std::string Report() const { return lmtest::TempDir::read(dir / "Lumoro bug report.txt"); }

    // Runs the child with the scratch folder as its current folder and answers its message boxes
    // with the given button. The copy is told to fail if prog.exe already exists, so a second run
    // in the same test uses the first copy. EXPECT is used because ASSERT cannot leave a function
    // that returns a value.
    ChildRun Run(const std::string& arguments, int answer) {
        // Copied once: the image of a child that has just ended may still be
        // mapped for a moment.
        CopyFileA((ProgramFolder() + "\\lmcom_child.exe").c_str(), Program().c_str(), TRUE);
        ChildRun run = RunChild(Program(), arguments, Folder(), answer);
        EXPECT_TRUE(run.started) << Program();
        return run;
    }

    // GoogleTest builds a new fixture for each test, so logs and reports add up within one test
    // but not across tests.
    lmtest::TempDir dir{"lmcom-child"};
};

TEST_F(Child, LogFileGetsOneBannerPairPerRun) {
    // Two runs in one folder show that the log is appended to: the second run must keep the
    // banners of the first.
    ASSERT_EQ(0u, Run("log", IDOK).exitCode);
    ASSERT_EQ(0u, Run("log", IDOK).exitCode);
    const std::string log = Log();
    const std::string dashes = "-------------------------------------";
    // "Ended" is padded with two blanks to the width of "Started". The day of the month may begin
    // with a blank, and the line must end in CR LF.
    const std::regex banner(dashes + "(Started|Ended  ) at: \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}" + dashes +
                            "\r\n");
    // Two runs with a start and an end banner each make four complete lines; the plain counts
    // below would also notice a banner that does not fit the pattern.
    EXPECT_EQ(4, std::distance(std::sregex_iterator(log.begin(), log.end(), banner), std::sregex_iterator())) << log;
    EXPECT_EQ(0u, log.find(dashes + "Started at: "));
    EXPECT_EQ(2u, Count(log, "Started at: "));
    EXPECT_EQ(2u, Count(log, "Ended   at: "));
    EXPECT_LT(log.rfind("Started at: "), log.rfind("Ended   at: "));
}

TEST_F(Child, WarningIsLoggedAndShown) {
    const ChildRun run = Run("warn \"disk almost full\"", IDOK);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("Warning!", run.boxes[0].caption);
    EXPECT_EQ(0u, run.boxes[0].text.find("disk almost full"));
    const std::string log = Log();
    // The dashes right after the warning belong to the end banner, which shows that the process
    // went on to a normal exit.
    EXPECT_NE(std::string::npos, log.find("\r\n* disk almost full\r\n---")) << log;
    EXPECT_EQ(1u, Count(log, "Ended   at: "));
}

TEST_F(Child, ErrorIsShownAndEndsTheProcess) {
    const ChildRun run = Run("error \"no way on\"", IDOK);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(3u, run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("Critical Error!", run.boxes[0].caption);
    EXPECT_NE(std::string::npos, run.boxes[0].text.find("no way on"));
    EXPECT_NE(std::string::npos, run.boxes[0].text.find("(Application will be terminated immediately)"));
    const std::string log = Log();
    // "! no way on" and its line end are 13 characters, so this demands that the error is the last
    // thing in the log. No end banner may follow, since the error path ends the process without
    // one.
    EXPECT_EQ(log.size() - 13, log.find("! no way on\r\n")) << log;
    EXPECT_EQ(0u, Count(log, "Ended   at: "));
}

// A caller's com::format result keeps its text in the box and the log.
TEST_F(Child, FormattedTextsReachTheBoxesWhole) {
    // The "% f" inside "97% full" would be read as a conversion if the finished text were used as
    // a format string once more, so the sample also catches that mistake.
    const struct {
        const char* mode;
        const char* caption;
        const char* logged;
        DWORD exitCode;
    } cases[] = {{"warn-format", "Warning!", "* disk 97% full\r\n", 0},
                 {"error-format", "Critical Error!", "! disk 97% full\r\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChildRun run = Run(std::string(c.mode) + " \"disk 97% full\"", IDOK);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(c.exitCode, run.exitCode);
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_EQ(c.caption, run.boxes[0].caption);
        EXPECT_EQ(0u, run.boxes[0].text.find("disk 97% full\n\n")) << run.boxes[0].text;
        // Both runs write to the same log; the leading "*" or "!" tells their entries apart.
        EXPECT_NE(std::string::npos, Log().find(c.logged));
    }
}

struct Crash {
    const char* mode;
    const char* exception;
    const char* inner;  // the function that faulted, or the nearest the stack names
};

// Takes the parameter interface alone because Child already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class CrashReport : public Child, public testing::WithParamInterface<Crash> {};

TEST_P(CrashReport, ReportIsWrittenAndTheProcessEnds) {
    const Crash& crash = GetParam();
    // Answering No keeps these cases from sending anything.
    const ChildRun run = Run(crash.mode, IDNO);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(kCrashExit, run.exitCode);
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ("Warning", run.boxes[0].caption);
    EXPECT_EQ(kQuestion, run.boxes[0].text);

    const std::string report = Report();
    // The child gives an empty version text, which leaves two blanks in a row after "version".
    const std::string header = std::string(55, '-') + "\r\nLumoro version  bug report created at ";
    EXPECT_EQ(0u, report.find(header)) << report;
    EXPECT_NE(std::string::npos, report.find(std::string("\r\n\r\nprog.exe caused an ") + crash.exception + " in module "))
        << report;
    const size_t stack = report.find("\r\n\r\nStack:\r\n");
    const size_t registers = report.find("\r\n\r\nRegisters:\r\nRAX=");
    EXPECT_NE(std::string::npos, stack) << report;
    EXPECT_LT(stack, registers) << report;
    // The walk goes on through the system's frames to the message loop.
    const size_t inner = report.find(crash.inner, stack);
    EXPECT_NE(std::string::npos, inner) << report;
    EXPECT_LT(inner, report.find("RunGuardedLoop", inner)) << report;
    EXPECT_LT(inner, report.find(", main()", inner)) << report;
    // If the register part were missing, its position would be npos and the order check above
    // would still pass; a search starting at npos finds nothing, so the gap shows up here.
    EXPECT_NE(std::string::npos, report.find("\nRIP=", registers)) << report;
    // The report has to end with an empty line, which keeps it apart from one appended later.
    EXPECT_EQ(report.size() - 4, report.rfind("\r\n\r\n"));
    // The normal exit path ran: the log has its end banner.
    EXPECT_EQ(1u, Count(Log(), "Ended   at: "));
}

// The throw and terminate cases expect a bare number where the others expect an EXCEPTION_ name.
// For terminate the stack is expected to show the handler, not the function that led to it.
INSTANTIATE_TEST_SUITE_P(
    Child, CrashReport,
    testing::Values(Crash{"crash-wndproc", "EXCEPTION_ACCESS_VIOLATION", "FaultInWindowProcedure"},
                    Crash{"crash-divzero", "EXCEPTION_INT_DIVIDE_BY_ZERO", "DivideInLoop"},
                    Crash{"crash-throw", "exception 0x20474343", "ThrowInLoop"},
                    Crash{"crash-terminate", "exception 0x20474343", "CrashTerminateHandler"},
                    Crash{"crash-entry", "EXCEPTION_ACCESS_VIOLATION", "CrashTest"}),
    [](const testing::TestParamInfo<Crash>& info) {
        std::string name = info.param.mode;
        // Removes the six characters of "crash-", turning "crash-wndproc" into "wndproc".
        // GoogleTest does not accept a hyphen in the name of a parameterized test.
        name.erase(0, 6);
        return name;
    });

TEST_F(Child, DeepStackIsWalkedToTheEnd) {
    const ChildRun run = Run("crash-deep 60", IDNO);
    ASSERT_EQ(kCrashExit, run.exitCode);
    const std::string report = Report();
    // At least, not exactly, 60: the fault line may name the function as well.
    EXPECT_GE(Count(report, "Recurse"), 60u) << report;
    // Looking for main behind the last recursive frame proves that the walk did not stop inside
    // the recursion.
    EXPECT_NE(std::string::npos, report.find("main", report.rfind("Recurse"))) << report;
}

// A report file grown past a few megabytes is started afresh.
TEST_F(Child, AnOverGrownReportFileStartsAfresh) {
    // Five megabytes of filler that would remain at the front if the new report were merely
    // appended.
    dir.write("Lumoro bug report.txt", std::string(5 << 20, 'x'));
    ASSERT_EQ(kCrashExit, Run("crash-wndproc", IDNO).exitCode);
    const std::string report = Report();
    EXPECT_EQ(0u, report.find(std::string(55, '-') + "\r\nLumoro version")) << report.substr(0, 80);
    EXPECT_EQ(1u, Count(report, "bug report created at"));
    // 64 << 10 is 65536 bytes, far less than the filler, so none of the old bulk can have been
    // kept.
    EXPECT_LT(report.size(), 64u << 10);
}

// The report lies beside the program, whatever folder it was started in.
TEST_F(Child, TheReportGoesBesideTheProgramNotIntoTheCurrentFolder) {
    lmtest::TempDir elsewhere{"lmcom-current"};
    CopyFileA((ProgramFolder() + "\\lmcom_child.exe").c_str(), Program().c_str(), TRUE);
    // Calls RunChild directly because Run would set the current folder to the program's own, and
    // the two have to differ here.
    const ChildRun run = RunChild(Program(), "crash-wndproc", elsewhere.path().string(), IDNO);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(kCrashExit, run.exitCode);
    EXPECT_EQ(1u, Count(Report(), "bug report created at"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "Lumoro bug report.txt"));
}

TEST_F(Child, ReportsAreAppended) {
    ASSERT_EQ(kCrashExit, Run("crash-wndproc", IDNO).exitCode);
    ASSERT_EQ(kCrashExit, Run("crash-divzero", IDNO).exitCode);
    const std::string report = Report();
    EXPECT_EQ(2u, Count(report, "bug report created at"));
    // The access violation came from the first run, so its report has to stand before that of the
    // second.
    EXPECT_LT(report.find("EXCEPTION_ACCESS_VIOLATION"), report.find("EXCEPTION_INT_DIVIDE_BY_ZERO"));
}

// The service's address is a setting of the profile; without it the server
// network's host serves.
class ReportService : public Child {
protected:
    // Writes one text value under the profile key, creating the section if needed. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    void SetProfile(const char* section, const char* value, const std::string& text) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kProfileKey) + "\\" + section).c_str(),
                                                 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
        // The size of a REG_SZ value includes the terminating zero, hence the added one.
        RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
    // Without this the address set by one test would still be found by the next, and the
    // default-address test would not reach its default.
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kProfileKey); }

    // Crashes the child, answers Yes and gives the request the stand-in got.
    std::string PostedRequest(const std::function<void(const std::string& address)>& configure) {
        const std::string record = (dir / "request.txt").string();
        lmcomtest::StandIn server(200, "thanks", record);
        EXPECT_TRUE(server.Started());
        configure(server.Address());
        EXPECT_EQ(kCrashExit, Run("crash-wndproc", IDYES).exitCode);
        EXPECT_EQ(0u, server.Wait());
        return lmtest::TempDir::read(record);
    }
};

TEST_F(ReportService, YesPostsTheReport) {
    // The added slash checks that the address and the service path are joined with a single slash,
    // as the request line below shows.
    const std::string request =
        PostedRequest([&](const std::string& address) { SetProfile("ErrorReport", "Address", address + "/"); });
    EXPECT_EQ(0u, request.find("POST /LumaroNetAdmin/common/sutils.asmx/SendError HTTP/1.1\r\n")) << request;
    // The headers end at the first empty line; the 4 skips its two line ends.
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    EXPECT_EQ(0u, body.find("<xmltext><version><![CDATA[]]></version>\n<report><![CDATA[-----")) << body;
    EXPECT_NE(std::string::npos, body.find("caused an EXCEPTION_ACCESS_VIOLATION")) << body;
    // The closing text is 26 characters long: 4 for the line ends, 3 for the section end, 9 and 10
    // for the two tags. Finding it there means that nothing follows it.
    EXPECT_EQ(body.size() - 26, body.find("\r\n\r\n]]></report></xmltext>")) << body;
}

TEST_F(ReportService, ServerHostIsTheDefaultAddress) {
    const std::string request = PostedRequest([&](const std::string& address) {
        SetProfile("Connect3", "Server", address.substr(std::string("http://").size()));
    });
    EXPECT_EQ(0u, request.find("POST /LumaroNetAdmin/common/sutils.asmx/SendError HTTP/1.1\r\n")) << request;
}

// An endpoint that takes the connection and never answers holds the
// crashed process only a few seconds after the user's Yes.
TEST_F(ReportService, ASilentServiceDoesNotHoldTheProcess) {
    SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed structure leaves the port at 0, so the system picks a free one, and getsockname
    // reads it back for the address setting.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ASSERT_EQ(0, bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));
    // A listening socket lets the system complete connections although accept is not called, so
    // the child connects and then waits for a reply that does not come.
    ASSERT_EQ(0, listen(silent, 4));
    ASSERT_EQ(0, getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length));
    SetProfile("ErrorReport", "Address", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    const ChildRun run = Run("crash-wndproc", IDYES);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(kCrashExit, run.exitCode);
    // Measured from the answer to the box, so the time spent crashing and writing the report does
    // not count.
    EXPECT_LT(run.endedAfterAnswerMs, 15000u);
    closesocket(silent);
}

TEST_F(ReportService, NoSendsNothing) {
    const std::string record = (dir / "request.txt").string();
    {
        // The inner block ends the server before its record is read. Wait is not called, because
        // no request is expected.
        lmcomtest::StandIn server(200, "thanks", record);
        ASSERT_TRUE(server.Started());
        SetProfile("ErrorReport", "Address", server.Address());
        EXPECT_EQ(kCrashExit, Run("crash-wndproc", IDNO).exitCode);
    }
    EXPECT_EQ("", lmtest::TempDir::read(record));
    // Declining affects the sending alone; the report file is still written.
    EXPECT_NE(std::string::npos, Report().find("EXCEPTION_ACCESS_VIOLATION"));
}

}  // namespace
