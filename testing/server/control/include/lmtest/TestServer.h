// A test's handle on a server of its own: the client side of the test
// server's control protocol (commands in testing/server/ServerInstance.h).
// Portable: Winsock under Windows, BSD sockets elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lmtest {

class CTestServer {
 public:
  CTestServer() = default;
  ~CTestServer();
  CTestServer(const CTestServer&) = delete;
  CTestServer& operator=(const CTestServer&) = delete;

  // The control port that the ctest fixture's server program wrote into the
  // file named by the environment variable LM_TEST_SERVER_INFO; 0 and an
  // error text when there is none.
  static uint16_t FixtureControlPort(std::string* error);

  // Opens a control connection to the server program on 127.0.0.1 (control
  // port mode), which starts a fresh server for it; the server's users come
  // from the program's fixture file unless a "load" command replaces them.
  bool Start(uint16_t controlPort, std::string* error);
  // Start with the fixture's control port.
  bool StartFromFixture(std::string* error);
  // Ends the connection, and with it the server and its sessions.
  void Stop();

  // The port clients connect to (on 127.0.0.1).
  uint16_t Port() const { return m_port; }
  // Sends one command line and returns its reply line ("ok ..." or
  // "error ..."); "error control connection lost" when no reply comes.
  std::string Command(const std::string& line, int timeoutMs = 30000);
  // For replies of the form "ok N" and N lines (log, sessions).
  bool CommandLines(const std::string& line, std::vector<std::string>& lines);
  // "wait" with its arguments; the matching log line, or empty on time-out.
  std::string Wait(const std::string& arguments, int timeoutMs = 5000);

 private:
  bool ReadLine(std::string& line, int timeoutMs);

  intptr_t m_socket = -1;
  bool m_winsock = false;
  uint16_t m_port = 0;
  std::string m_input;
};

}  // namespace lmtest
