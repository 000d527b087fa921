// The exchange with the video mail server and the workers, against the HTTP
// stand-in under Wine: the request lines as sent, the replies the stand-in's
// faults make, cancelling, the hand-over of a worker, time-outs and proxies.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MailStandIn.h"
#include "MasterTestSupport.h"
#include "lmtest/LoopbackPort.h"
#include "session/ClientHelpers.h"
#include "videomail/VMailSrvConnection.h"
#include "videomail/VMailThreads.h"
#include "videomail/VideoMailUid.h"

using sessiontest::CRecorderWindow;
using sessiontest::PumpUntil;
using vmailtest::CMailStandIn;
using vmailtest::Pattern;

// Defined at namespace scope, so it is constructed before any test runs.
sessiontest::CTestApp theApp;

namespace {

// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} and {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FA}
const GUID kUid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// Differs from kUid only in its last byte, F9 against FA, so a swapped source and target shows up
// in the compared request lines.
const GUID kCopyUid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xFA}};
constexpr const char* kUidText = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr const char* kCopyUidText = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FA}";

// A download worker that tells when it is deleted.
class CProbeRecvThread : public CVMailRecvThread {
 public:
  // Recipient and message are fixed at 57 and kUid, and the listed size is 0, that is unknown. The
  // counter belongs to the test and must outlive the worker, which may delete itself after the
  // test has let go of it.
  CProbeRecvThread(HWND notify, const std::string& url, std::atomic<int>* deleted)
      : CVMailRecvThread(notify, 57, kUid, url, 0), m_deleted(deleted) {}
  // Atomic because the deletion can happen on the worker's thread while the test polls the count.
  ~CProbeRecvThread() override { m_deleted->fetch_add(1); }

 private:
  std::atomic<int>* m_deleted;
};

class VMailHttpTest : public testing::Test {
 protected:
  // The statuses the window got of that kind, in order.
  std::vector<sessiontest::SEEN> Statuses(UINT message) const { return window.Of(message); }
  // Looks through every status recorded so far, not only new ones. A test that runs several cases
  // must therefore clear window.seen before each, or a status of the case before ends the wait at
  // once.
  bool WaitStatus(UINT message, int status, DWORD timeoutMs = 20000) {
    return PumpUntil(
        [&] {
          for (const auto& seen : window.Of(message))
            if (static_cast<int>(seen.wParam) == status) return true;
          return false;
        },
        timeoutMs);
  }
  // The lParam is read as text only for VMAIL_FAILED. Tests call this after the worker has been
  // released, so the text a worker passes has to outlive it. Empty when no failure was recorded.
  std::string FailureText(UINT message) const {
    for (const auto& seen : window.Of(message))
      if (seen.wParam == VMAIL_FAILED) return reinterpret_cast<const char*>(seen.lParam);
    return {};
  }
  // The files in "Messages".
  std::vector<std::string> MessageFiles() const {
    std::vector<std::string> names;
    // With an error code passed in, a missing "Messages" folder gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Messages", error))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // The path comes from the client's own helper: downloads are expected to write there and uploads
  // to read from there.
  std::filesystem::path LocalFile() const { return GetVideoMessagePath(kUid); }

  // Members are destroyed in reverse order, so the window goes before the folder.
  sessiontest::ScratchProgramFolder folder;
  CRecorderWindow window{nullptr};
};

// One connection stores a message, copies it to another recipient and fetches the copy, so the
// final comparison proves both Put and Copy. The request lines are compared whole: GET even for
// the upload, and a second question mark before the parameters.
TEST_F(VMailHttpTest, PutGetAndCopySendTheirRequestLinesAsGivenAndMoveTheBytes) {
  CMailStandIn server;
  ASSERT_TRUE(server.Started());
  const std::string bytes = Pattern(3000, 1);
  CVMailSrvConnection connection(window.hwnd);
  // The base address's own query is not sent.
  connection.SetServerUrl((server.Url() + "?site=1").c_str());
  EXPECT_TRUE(connection.PutMailMessage(57, kUidText, bytes.data(), static_cast<DWORD>(bytes.size())));
  EXPECT_EQ(connection.errCode, 0);
  EXPECT_EQ(connection.errText, "OK");
  EXPECT_EQ(server.Stored(57, kUidText), bytes);
  EXPECT_TRUE(connection.CopyMailMessage(57, kUidText, 12, kCopyUidText));
  BYTE* data = nullptr;
  DWORD length = 0;
  // The connection allocates the buffer and the caller releases it with free. The bytes have no
  // promised terminator, so the string is built from the returned length.
  ASSERT_TRUE(connection.GetMailMessage(12, kCopyUidText, 3000, &data, &length));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), bytes);
  std::free(data);

  const std::vector<vmailtest::RECEIVED_REQUEST> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].line,
            "GET /vmail/handler.aspx?Put?uinTo=57&uid={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Content-Length"), "3000");
  EXPECT_EQ(requests[0].bodyLength, 3000u);
  EXPECT_EQ(requests[1].line,
            "GET /vmail/handler.aspx?Copy?uinToSrc=57&uidSrc={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}&uinToDst=12"
            "&uidDst={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FA} HTTP/1.1");
  EXPECT_EQ(requests[2].line,
            "GET /vmail/handler.aspx?Get?uinTo=12&uid={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FA} HTTP/1.1");
  EXPECT_EQ(requests[2].bodyLength, 0u);
  EXPECT_EQ(requests[0].Header("User-Agent"), "Tarvo Video Network Client");

  // The upload's progress: once when started, then after every 1024 bytes.
  PumpUntil([&] { return window.Of(WM_VMAIL_RECV_PROGRESS).size() >= 2; }, 2000);
  std::vector<std::pair<WPARAM, LPARAM>> sent;
  for (const auto& seen : window.Of(WM_VMAIL_SEND_PROGRESS)) sent.emplace_back(seen.wParam, seen.lParam);
  // The 3000 bytes go out in pieces of 1024: 1024, then 2048, and the last 952 make it 3000. The
  // two {0, 0} entries at the end belong to the Copy and the Get, whose requests carry no body.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{0, 3000},    {1024, 3000}, {2048, 3000},
                                                           {3000, 3000}, {0, 0},       {0, 0}};
  EXPECT_EQ(sent, expected);

  // A missing source: errCode 5, no data.
  EXPECT_FALSE(connection.GetMailMessage(57, kCopyUidText, 0, &data, &length));
  EXPECT_EQ(connection.errCode, 5);
  // The pointer still held the buffer freed above, so null here shows that a failing call resets
  // its outputs.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(connection.CopyMailMessage(57, kCopyUidText, 12, kUidText));
  EXPECT_EQ(connection.errCode, 5);

  // Only plain HTTP base addresses are used; nothing is sent for the others.
  for (const std::string& url : {"https://127.0.0.1:" + std::to_string(server.Port()) + "/vmail/handler.aspx",
                                std::string("no address"), std::string()}) {
    connection.SetServerUrl(url.c_str());
    EXPECT_FALSE(connection.GetMailMessage(57, kUidText, 0, &data, &length)) << url;
    // A false result with code 0 means that the server reported no error, here because it was
    // never asked. Callers have to test the return value and not the code alone.
    EXPECT_EQ(connection.errCode, 0);
  }
  EXPECT_EQ(server.Requests().size(), 5u);
}

// The stand-in's faults, each with what a download of a stored message of
// the listed size (0: unknown) gives; no file is left behind by a failure.
// A body is whole at its Content-Length, or without one at the listed size;
// it may not run past either, nor past a bound of the listed size or the
// fixed maximum.
TEST_F(VMailHttpTest, EveryFaultOfTheServerEndsTheDownloadWithItsResult) {
  struct Case {
    const char* fault;
    uint32_t listed;
    bool downloaded;
  };
  // One byte more than is accepted for a listed size of 1200, computed from the limit so that the
  // case follows any change to it.
  const std::string oversize = "oversize=" + std::to_string(MessageBodyLimit(1200).maximum + 1);
  // The chunked case listed at 1000 must still deliver all 1200 bytes, so the maximum derived from
  // a listed 1000 has to be at least 1200. A tighter limit would break real recordings of that
  // kind.
  const Case cases[] = {
      {"", 1200, true},           {"", 0, true},               {"status=500", 1200, false},
      {"status=404", 1200, false}, {"no-errcode", 1200, false}, {"no-errtext", 1200, false},
      {"errcode5", 1200, false},  {"no-length", 1200, true},   {"no-length", 0, true},
      {"long-errtext", 1200, true}, {"slow", 1200, true},      {"cut", 1200, false},
      {"chunked", 1200, true},    {"chunked", 0, true},        {"chunked-cut", 1200, false},
      {"chunked", 1000, true},  // a recording's listed size, below its file's
      {oversize.c_str(), 1200, false}, {"endless", 1200, false}, {"endless", 0, false},
  };
  const std::string bytes = Pattern(1200, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " listed " + std::to_string(c.listed));
    // Both must be reset, or the file and the status of an earlier successful case would pass for
    // this one's.
    std::filesystem::remove(LocalFile());
    window.seen.clear();
    CMailStandIn server(c.fault);
    ASSERT_TRUE(server.Started());
    server.Store(57, kUidText, bytes);
    // Held as a base class pointer because Release takes the caller's variable and sets it to
    // null.
    CVMailThread* worker = new CVMailRecvThread(window.hwnd, 57, kUid, server.Url(), c.listed);
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(WaitStatus(WM_VMAIL_RECV_STATUS, c.downloaded ? VMAIL_DONE : VMAIL_FAILED, 60000));
    // The status can arrive before the thread has ended, and releasing a worker that still runs
    // cancels it. Waiting here keeps cancellation out of these results.
    PumpUntil([&] { return !worker->IsRunning(); });
    CVMailThread::Release(worker);
    if (c.downloaded) {
      EXPECT_EQ(lmtest::TempDir::read(LocalFile()), bytes);
      EXPECT_EQ(MessageFiles().size(), 1u);
    } else {
      // The same text for every fault, whether the server refused or the body was cut short.
      EXPECT_EQ(FailureText(WM_VMAIL_RECV_STATUS), "Failed to download message data!");
      EXPECT_TRUE(MessageFiles().empty());
    }
    const auto progress = window.Of(WM_VMAIL_RECV_PROGRESS);
    if (c.downloaded) {
      // The progress carries the announced length, 0 without one.
      ASSERT_FALSE(progress.empty());
      const bool announced = std::string(c.fault) != "no-length" && std::string(c.fault) != "chunked";
      EXPECT_EQ(progress.back().lParam, announced ? 1200 : 0);
    } else if (!progress.empty()) {
      // Nothing past the bound was read: one byte over the most shows it.
      EXPECT_LE(static_cast<uint32_t>(progress.back().wParam), MessageBodyLimit(c.listed).maximum + 1);
    }
  }
}

TEST_F(VMailHttpTest, AnOverlongErrTextIsCutAndACutBodyFailsTheExchange) {
  CMailStandIn longText("long-errtext");
  ASSERT_TRUE(longText.Started());
  CVMailSrvConnection connection(nullptr);
  connection.SetServerUrl(longText.Url().c_str());
  EXPECT_TRUE(connection.PutMailMessage(57, kUidText, "x", 1));
  EXPECT_EQ(connection.errText, std::string(255, 'x'));

  CMailStandIn cut("cut");
  ASSERT_TRUE(cut.Started());
  cut.Store(57, kUidText, Pattern(4000, 3));
  connection.SetServerUrl(cut.Url().c_str());
  // Both outputs start with values that no call would give, so the checks below prove that the
  // failing call overwrote them.
  BYTE* data = reinterpret_cast<BYTE*>(1);
  DWORD length = 1;
  EXPECT_FALSE(connection.GetMailMessage(57, kUidText, 0, &data, &length));
  EXPECT_EQ(connection.errCode, 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
}

// The exchange blocks, so it runs on a second thread while this one pumps the progress messages
// and sets the flag.
TEST_F(VMailHttpTest, ACancelledExchangeStopsAtItsNextCheckWithCode99) {
  CMailStandIn server("slow");
  ASSERT_TRUE(server.Started());
  // 10000 bytes in 20 pieces of 500, one every 300 ms.
  server.Store(57, kUidText, Pattern(20 * 500, 4));  // six seconds of reply
  CVMailSrvConnection connection(window.hwnd);
  connection.SetServerUrl(server.Url().c_str());
  std::atomic<uint8_t> cancel{0};
  // The connection keeps the address, so the flag must live as long as the exchange does.
  connection.SetCancelFlag(&cancel);
  BOOL result = TRUE;
  BYTE* data = nullptr;
  DWORD length = 0;
  // The thread writes result, data and length without a lock; they are read only after the join.
  std::thread exchange([&] { result = connection.GetMailMessage(57, kUidText, 0, &data, &length); });
  // A count above 0 means that part of the body has arrived, so the cancel falls in the middle of
  // the reply and not before it.
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& seen : window.Of(WM_VMAIL_RECV_PROGRESS))
      if (seen.wParam > 0) return true;
    return false;
  }));
  // The difference of two unsigned tick counts stays right even when the counter wraps to 0 in
  // between.
  const DWORD cancelled = ::GetTickCount();
  cancel = 1;
  exchange.join();
  EXPECT_LT(::GetTickCount() - cancelled, 3000u);  // one piece of 300 ms, and a loaded machine
  EXPECT_FALSE(result);
  EXPECT_EQ(connection.errCode, 99);
  EXPECT_EQ(connection.errText, "Terminated by user");
  // The exchange puts the flag back to 0 itself, so the same request does not cancel a later
  // exchange.
  EXPECT_EQ(cancel.load(), 0);  // reported once
  EXPECT_EQ(data, nullptr);
}

// The owner lets go first: the worker is told to stop, reports its failure and then deletes
// itself.
TEST_F(VMailHttpTest, ADownloadLetGoWhileRunningIsCancelledAndDeletesItself) {
  CMailStandIn server("slow");
  ASSERT_TRUE(server.Started());
  server.Store(57, kUidText, Pattern(20 * 500, 5));
  std::atomic<int> deleted{0};
  CVMailThread* worker = new CProbeRecvThread(window.hwnd, server.Url(), &deleted);
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(PumpUntil([&] { return window.Of(WM_VMAIL_RECV_PROGRESS).size() >= 2; }));
  const DWORD released = ::GetTickCount();
  // The worker may be gone at any moment from here on, so its end is watched through the counter
  // and not through the object.
  CVMailThread::Release(worker);
  EXPECT_EQ(worker, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return deleted.load() == 1; }, 10000));
  EXPECT_LT(::GetTickCount() - released, 3000u);
  // A worker that was let go still reports to its window, so the window has to expect a failure
  // status for a download it no longer holds. The status may already have been recorded while
  // waiting for the deletion.
  ASSERT_TRUE(WaitStatus(WM_VMAIL_RECV_STATUS, VMAIL_FAILED));
  EXPECT_EQ(FailureText(WM_VMAIL_RECV_STATUS), "Failed to download message data!");
  EXPECT_TRUE(MessageFiles().empty());
}

// Whichever of owner and worker finishes last has to delete the worker, exactly once. Forty
// workers are released after delays of 0 to 29 ms so that the release meets different stages of
// the download.
TEST_F(VMailHttpTest, OwnerAndWorkerHandOverWithoutLeakOrDoubleDelete) {
  CMailStandIn server;
  ASSERT_TRUE(server.Started());
  server.Store(57, kUidText, Pattern(300, 6));
  std::atomic<int> deleted{0};
  // A fixed seed gives the same series of delays in each run, though the thread timing still
  // varies.
  std::mt19937 random(11);
  constexpr int kWorkers = 40;
  for (int i = 0; i < kWorkers; ++i) {
    CVMailThread* worker = new CProbeRecvThread(nullptr, server.Url(), &deleted);
    ASSERT_TRUE(worker->Start());
    ::Sleep(random() % 30);  // released at once, while it runs, or after its end
    CVMailThread::Release(worker);
  }
  EXPECT_TRUE(PumpUntil([&] { return deleted.load() == kWorkers; }, 60000));
  ::Sleep(200);
  // A leaked worker would keep the count below 40 and time out the wait above. A second deletion
  // would push it past 40, which the extra 200 ms give time to show.
  EXPECT_EQ(deleted.load(), kWorkers);
}

TEST_F(VMailHttpTest, AStalledServerFailsTheExchangeWithinTheTimeOut) {
  CMailStandIn server("stall");
  ASSERT_TRUE(server.Started());
  server.Store(57, kUidText, Pattern(100, 8));
  // The second argument is the time-out in milliseconds.
  CVMailSrvConnection connection(nullptr, 1000);
  connection.SetServerUrl(server.Url().c_str());
  const DWORD start = ::GetTickCount();
  BYTE* data = nullptr;
  DWORD length = 0;
  EXPECT_FALSE(connection.GetMailMessage(57, kUidText, 0, &data, &length));
  // Far above the 1 s asked for, to allow for a slow machine, yet below the default, so an ignored
  // argument is noticed.
  EXPECT_LT(::GetTickCount() - start, 15000u);  // the default would hold it 30 s
  EXPECT_EQ(connection.errCode, 0);
}

// Runs uploads and forwards through the same checks, since both report with WM_VMAIL_SEND_STATUS.
// Started has to come first, then done or failed with the expected text.
TEST_F(VMailHttpTest, UploadsAndForwardsReportTheirResults) {
  CMailStandIn server;
  ASSERT_TRUE(server.Started());
  struct Case {
    const char* name;
    bool file;        // the local file exists (empty)
    bool forward;
    const char* failure;  // null: done
  };
  // The order matters twice. The empty upload comes first so that its request is the first one
  // recorded. The last case looks for kCopyUid under 57, and the forward before it stored that id
  // only under 12, so its source is missing.
  const Case cases[] = {
      {"empty upload", true, false, nullptr},
      {"missing file", false, false, "Failed to open file!"},
      {"forward", false, true, nullptr},
      {"forward of a missing message", false, true, "Failed to forward message!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.seen.clear();
    std::filesystem::remove(LocalFile());
    if (c.file) sessiontest::WriteFileBytes(LocalFile(), "");
    if (c.forward) {
      // Handed over to StartForward; the test neither uses nor deletes the job afterwards.
      auto* job = new VMAIL_FORWARD_JOB;
      job->notify = window.hwnd;
      job->sourceTo = 57;
      job->sourceUid = c.failure ? kCopyUid : kUid;
      job->targetTo = 12;
      job->targetUid = kCopyUid;
      job->url = server.Url();
      if (!c.failure) server.Store(57, kUidText, "stored");
      ASSERT_TRUE(StartForward(job));
    }
    // The owner keeps an upload until it ends: letting go cancels it.
    CVMailThread* worker = c.forward ? nullptr : new CVMailSendThread(window.hwnd, 90, kUid, server.Url());
    if (worker) {
      ASSERT_TRUE(worker->Start());
    }
    ASSERT_TRUE(WaitStatus(WM_VMAIL_SEND_STATUS, c.failure ? VMAIL_FAILED : VMAIL_DONE)) << FailureText(WM_VMAIL_SEND_STATUS);
    PumpUntil([&] { return !worker || !worker->IsRunning(); });
    // For a forward the pointer is null here, which Release has to accept.
    CVMailThread::Release(worker);
    if (c.failure) {
      EXPECT_EQ(FailureText(WM_VMAIL_SEND_STATUS), c.failure);
    }
    EXPECT_EQ(Statuses(WM_VMAIL_SEND_STATUS).front().wParam, static_cast<WPARAM>(VMAIL_STARTED));
    if (c.file) {
      // Nothing to write: one progress message, when the request starts.
      const auto progress = window.Of(WM_VMAIL_SEND_PROGRESS);
      ASSERT_EQ(progress.size(), 1u);
      EXPECT_EQ(progress[0].wParam, 0u);
      EXPECT_EQ(progress[0].lParam, 0);
    }
  }
  // The empty upload: Content-Length 0 and no body.
  const auto requests = server.Requests();
  ASSERT_GE(requests.size(), 1u);
  EXPECT_EQ(requests[0].line, "GET /vmail/handler.aspx?Put?uinTo=90&uid={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Content-Length"), "0");
  EXPECT_EQ(requests[0].bodyLength, 0u);
  // An empty body leaves no bytes to compare, so the existence of the file is the proof that it
  // arrived.
  EXPECT_TRUE(std::filesystem::exists(server.StoredPath(90, kUidText)));
  // The successful forward's copy, which the failed one after it must leave unchanged.
  EXPECT_EQ(server.Stored(12, kCopyUidText), "stored");
}

// A download by another process whose environment names a proxy on a dead
// port: loopback is kept off the proxy by the prefix's bypass list
// (ProxyOverride); without that list the same download goes to the proxy and
// fails.
TEST_F(VMailHttpTest, AProxyOfTheEnvironmentIsNotUsedForLoopback) {
  CMailStandIn server;
  ASSERT_TRUE(server.Started());
  server.Store(57, kUidText, Pattern(500, 7));
  const uint16_t port = lmtest::UnusedLoopbackPort(SOCK_STREAM);  // nothing listens there
  ASSERT_NE(port, 0);
  const std::string proxy = "http://127.0.0.1:" + std::to_string(port);

  const std::filesystem::path out = folder / "fetched.av3";
  const std::string program = vmailtest::ProgramFolder() + "\\vmail_fetch_child.exe";
  // The paths are quoted because they may contain spaces.
  std::string command = "\"" + program + "\" " + server.Url() + " 57 " + kUidText + " \"" + out.string() + "\"";
  // An environment block is a run of "name=value" strings, each ended by a zero, with one more
  // zero after the last. It replaces the parent's environment completely, so SystemRoot has to be
  // carried over by hand.
  std::string environment;
  for (const char* variable : {"http_proxy=", "HTTP_PROXY="}) environment += variable + proxy + '\0';
  if (const char* root = std::getenv("SystemRoot")) environment += std::string("SystemRoot=") + root + '\0';
  environment += '\0';
  // Returns the child's exit code, or 99 when it could not be started and 98 when it did not end
  // within 60 s. The output is removed first so that the file of an earlier run cannot pass for a
  // new one.
  auto fetch = [&]() -> DWORD {
    std::filesystem::remove(out);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, environment.data(), nullptr,
                          &startup, &child))
      return 99;
    DWORD code = 98;
    if (::WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return code;
  };
  EXPECT_EQ(fetch(), 0u);
  EXPECT_EQ(lmtest::TempDir::read(out), Pattern(500, 7));

  // Without the bypass list the proxy is used: the download fails.
  constexpr const char* kSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kSettings, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key), ERROR_SUCCESS);
  BYTE bypass[512] = {};
  DWORD size = sizeof bypass, type = 0;
  // A value longer than 512 bytes makes the read fail, and then it is not deleted either: only
  // what can be put back is removed.
  const LONG read = ::RegQueryValueExA(key, "ProxyOverride", nullptr, &type, bypass, &size);
  const bool deleted = read == ERROR_SUCCESS && ::RegDeleteValueA(key, "ProxyOverride") == ERROR_SUCCESS;
  const DWORD withoutBypass = deleted ? fetch() : 97;
  // Put back with its own type and size before the assertions below, since a failing ASSERT leaves
  // the function at once and the setting would stay lost.
  if (deleted) ::RegSetValueExA(key, "ProxyOverride", 0, type, bypass, size);
  ::RegCloseKey(key);
  ASSERT_TRUE(deleted);
  // 1 is the child's own failure; 97 to 99 would mean that the list was not removed or the child
  // did not run to its end.
  EXPECT_EQ(withoutBypass, 1u);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(server.Requests().size(), 1u);  // the stand-in saw only the first
}

}  // namespace
