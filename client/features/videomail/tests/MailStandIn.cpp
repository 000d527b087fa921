#include "MailStandIn.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lmtest/ProgramFolder.h"

namespace vmailtest {

std::string RECEIVED_REQUEST::Header(const std::string& name) const {
  const std::string prefix = name + ": ";
  for (const std::string& header : headers) {
    // A match at position 0 makes this a prefix test; the first matching header wins.
    if (header.rfind(prefix, 0) == 0) return header.substr(prefix.size());
  }
  return {};
}

std::string ProgramFolder() { return lmtest::TestProgramFolder(); }

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The i >> 8 term keeps 256-byte blocks from being identical: with seed 1, byte 0 is 7 and byte
  // 256 is 8.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
  return bytes;
}

CMailStandIn::CMailStandIn(const std::string& fault) {
  // The child needs an inheritable write end as its standard output; the read end is taken out of
  // inheritance again below.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const std::string program = ProgramFolder() + "\\http_standin.exe";
  std::string command = "\"" + program + "\" --vmail \"" + m_dir.path().string() + "\" --record \"" +
                        (m_dir / "requests.log").string() + "\"";
  if (!fault.empty()) command += " --fault " + fault;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  const bool started = ::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &m_process);
  ::CloseHandle(writeEnd);
  // The parent's write end is closed by now, so a child that exits without printing ends the read
  // instead of blocking it.
  if (started) {
    std::string line;
    char c;
    DWORD got = 0;
    while (line.size() < 64 && ::ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    // "port 8080" gives 8080; any other line leaves m_port 0 and Started() false.
    if (line.rfind("port ", 0) == 0) m_port = std::atoi(line.c_str() + 5);
  }
  ::CloseHandle(readEnd);
}

CMailStandIn::~CMailStandIn() {
  // No process handle means the pipe or the start failed. Otherwise the child gets up to five
  // seconds to end before m_dir is destroyed, after this body.
  if (!m_process.hProcess) return;
  ::TerminateProcess(m_process.hProcess, 0);
  ::WaitForSingleObject(m_process.hProcess, 5000);
  ::CloseHandle(m_process.hThread);
  ::CloseHandle(m_process.hProcess);
}

std::string CMailStandIn::Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/vmail/handler.aspx"; }

std::filesystem::path CMailStandIn::StoredPath(uint32_t to, const std::string& uid) const {
  return m_dir / std::to_string(to) / (uid + ".AV3");
}

void CMailStandIn::Store(uint32_t to, const std::string& uid, const std::string& bytes) const {
  const auto path = StoredPath(to, uid);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string CMailStandIn::Stored(uint32_t to, const std::string& uid) const {
  return lmtest::TempDir::read(StoredPath(to, uid));
}

std::vector<RECEIVED_REQUEST> CMailStandIn::Requests() const {
  std::vector<RECEIVED_REQUEST> requests;
  std::istringstream log(lmtest::TempDir::read(m_dir / "requests.log"));
  std::string line;
  while (std::getline(log, line)) {
    if (line.rfind("request ", 0) == 0) {
      // Header and body lines that follow belong to this newest entry; those before any request
      // are skipped.
      requests.emplace_back();
      requests.back().line = line.substr(8);
    } else if (!requests.empty() && line.rfind("header ", 0) == 0) {
      requests.back().headers.push_back(line.substr(7));
    } else if (!requests.empty() && line.rfind("body ", 0) == 0) {
      requests.back().bodyLength = std::strtoul(line.c_str() + 5, nullptr, 10);
    }
  }
  return requests;
}

std::vector<std::pair<size_t, size_t>> CMailStandIn::SlowReplies() const {
  std::vector<std::pair<size_t, size_t>> replies;
  std::istringstream log(lmtest::TempDir::read(m_dir / "requests.log"));
  std::string line;
  while (std::getline(log, line)) {
    if (line.rfind("reply ", 0) != 0) continue;
    char* end = nullptr;
    const size_t sent = std::strtoul(line.c_str() + 6, &end, 10);
    // For "reply 4096 65536", end stops after 4096, and the second conversion skips the space and
    // yields 65536.
    replies.emplace_back(sent, std::strtoul(end, nullptr, 10));
  }
  return replies;
}

}  // namespace vmailtest
