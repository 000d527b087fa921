// The video mail server of the tests: the HTTP stand-in (testing/http) in
// its video-mail mode as a child process, with its store in a scratch folder
// and the requests it received.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lmtest/TempDir.h"

namespace vmailtest {

// One request as the stand-in recorded it.
struct RECEIVED_REQUEST {
  std::string line;                  // the request line as received
  std::vector<std::string> headers;  // "Name: value"
  size_t bodyLength = 0;
  // The value of a header (case-sensitive name); empty when missing.
  std::string Header(const std::string& name) const;
};

class CMailStandIn {
 public:
  // Starts the stand-in with a fault of its list (empty: none).
  explicit CMailStandIn(const std::string& fault = "");
  ~CMailStandIn();
  CMailStandIn(const CMailStandIn&) = delete;
  CMailStandIn& operator=(const CMailStandIn&) = delete;

  bool Started() const { return m_port != 0; }
  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>/vmail/handler.aspx"
  std::string Url() const;
  // The stored file of a message and its bytes.
  std::filesystem::path StoredPath(uint32_t to, const std::string& uid) const;
  void Store(uint32_t to, const std::string& uid, const std::string& bytes) const;
  std::string Stored(uint32_t to, const std::string& uid) const;
  std::vector<RECEIVED_REQUEST> Requests() const;
  // The ended replies of the "slow" fault: body bytes sent, body length.
  std::vector<std::pair<size_t, size_t>> SlowReplies() const;

 private:
  lmtest::TempDir m_dir{"vmail-standin"};
  PROCESS_INFORMATION m_process = {};
  int m_port = 0;
};

// The folder of the test program (where the build puts http_standin.exe).
std::string ProgramFolder();
// Test bytes that differ per position and per seed.
std::string Pattern(size_t size, unsigned seed);

}  // namespace vmailtest
