/*
 * Talks to a server program over a loopback TCP connection that carries text lines in both
 * directions. Start connects and reads the greeting "port N"; after that each Command sends one
 * line and reads one reply line, and CommandLines and Wait are built on Command. All reading goes
 * through ReadLine, which keeps bytes beyond the current line in m_input for the next call.
 * Replies are therefore matched to commands by order alone, so a command must have its whole reply
 * read before the next is sent. Stop resets every member, and both Start and the destructor run
 * it.
 */
#include "lmtest/TestServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketHandle = SOCKET;
constexpr SocketHandle kNoSocket = INVALID_SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace lmtest {
namespace {

SocketHandle Handle(intptr_t socket) { return static_cast<SocketHandle>(socket); }

void CloseSocket(SocketHandle s) {
#ifdef _WIN32
  closesocket(s);
#else
  close(s);
#endif
}

// Waits until the socket is readable; false on time-out.
bool WaitReadable(SocketHandle s, int timeoutMs) {
#ifdef _WIN32
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  // Splits the time into whole seconds and the rest in microseconds: 2500 ms becomes {2, 500000}.
  timeval wait = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Winsock ignores the first argument of select, so 0 does here.
  return select(0, &readable, nullptr, nullptr, &wait) > 0;
#else
  pollfd p = {s, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
#endif
}

// A Unix path as this process opens it: Wine shows the Unix root as drive Z:.
std::string LocalPath(std::string path) {
#ifdef _WIN32
  // Only an absolute Unix path is rewritten: "/tmp/info" becomes "Z:\tmp\info", while a path that
  // already has a drive letter passes through unchanged.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
#endif
  return path;
}

}  // namespace

CTestServer::~CTestServer() { Stop(); }

uint16_t CTestServer::FixtureControlPort(std::string* error) {
  const char* info = std::getenv("LM_TEST_SERVER_INFO");
  if (!info || !*info) {
    if (error) *error = "LM_TEST_SERVER_INFO is not set: run the test through ctest (fixture test_server)";
    return 0;
  }
  std::ifstream file(LocalPath(info));
  unsigned port = 0;
  // Read into a wider type than the result so that a number such as 70000 is refused here instead
  // of being cut down to 16 bits. A missing or empty file fails the extraction and takes the same
  // way out.
  if (!(file >> port) || port == 0 || port > 0xFFFF) {
    if (error) *error = std::string("no control port in ") + info;
    return 0;
  }
  return static_cast<uint16_t>(port);
}

bool CTestServer::StartFromFixture(std::string* error) {
  const uint16_t port = FixtureControlPort(error);
  // Port 0 means the lookup failed and has already filled in the error, so Start is not tried.
  return port && Start(port, error);
}

bool CTestServer::Start(uint16_t controlPort, std::string* error) {
  // Drops an earlier connection first, so one object can be started again without mixing old
  // buffered lines into the new conversation.
  Stop();
#ifdef _WIN32
  WSADATA data;
  m_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
  const SocketHandle s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(controlPort);
  if (s == kNoSocket || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (s != kNoSocket) CloseSocket(s);
    if (error) *error = "cannot reach the test server's control port " + std::to_string(controlPort);
    return false;
  }
  m_socket = static_cast<intptr_t>(s);
  std::string line;
  unsigned port = 0;
  // The server speaks first. If it could not start it sends another line, such as "error ...",
  // which fails the match and ends up in the error text.
  if (!ReadLine(line, 10000) || std::sscanf(line.c_str(), "port %u", &port) != 1 || port == 0) {
    if (error) *error = "the test server did not start: " + line;
    Stop();
    return false;
  }
  m_port = static_cast<uint16_t>(port);
  return true;
}

// May be called repeatedly: each resource is released only if its member says it is held. The
// socket is closed before WSACleanup, which balances the one successful WSAStartup made in Start.
void CTestServer::Stop() {
  if (m_socket != -1) CloseSocket(Handle(m_socket));
  m_socket = -1;
  m_port = 0;
  m_input.clear();
#ifdef _WIN32
  if (m_winsock) WSACleanup();
#endif
  m_winsock = false;
}

bool CTestServer::ReadLine(std::string& line, int timeoutMs) {
  // One deadline covers the whole line, so data that trickles in does not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t end = m_input.find('\n');
    if (end != std::string::npos) {
      line = m_input.substr(0, end);
      m_input.erase(0, end + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The buffer was searched before this point, so a complete line that is already here is
    // returned even with a time-out of 0 or after the socket was closed.
    if (m_socket == -1 || left <= 0 || !WaitReadable(Handle(m_socket), static_cast<int>(left))) return false;
    char chunk[4096];
    const int n = static_cast<int>(recv(Handle(m_socket), chunk, sizeof(chunk), 0));
    // 0 means the peer closed the connection and a negative value is an error; an unfinished line
    // stays in m_input and is not returned.
    if (n <= 0) return false;
    m_input.append(chunk, static_cast<size_t>(n));
  }
}

std::string CTestServer::Command(const std::string& line, int timeoutMs) {
  const std::string text = line + "\n";
  std::string reply;
  // A partial send counts as a lost connection too, as the server would otherwise wait for the
  // rest of the line.
  if (m_socket == -1 || send(Handle(m_socket), text.data(), static_cast<int>(text.size()), 0) != static_cast<int>(text.size()) ||
      !ReadLine(reply, timeoutMs)) {
    return "error control connection lost";
  }
  return reply;
}

bool CTestServer::CommandLines(const std::string& line, std::vector<std::string>& lines) {
  lines.clear();
  unsigned count = 0;
  const std::string reply = Command(line);
  // The count in the first line decides how many more lines belong to this reply: "ok 2" is
  // followed by two reads. On a false return, lines may hold the entries read up to then.
  if (std::sscanf(reply.c_str(), "ok %u", &count) != 1) return false;
  for (unsigned i = 0; i < count; ++i) {
    std::string entry;
    if (!ReadLine(entry, 10000)) return false;
    lines.push_back(std::move(entry));
  }
  return true;
}

std::string CTestServer::Wait(const std::string& arguments, int timeoutMs) {
  // The server gets timeoutMs to find a match, and the reply gets 10 seconds more, so that the
  // server's own time-out answer still arrives and is not left behind to be taken for the reply to
  // the next command.
  const std::string reply =
      Command("wait " + arguments + " timeout=" + std::to_string(timeoutMs), timeoutMs + 10000);
  return reply.compare(0, 3, "ok ") == 0 ? reply.substr(3) : std::string();
}

}  // namespace lmtest
