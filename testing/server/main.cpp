// lm_test_server: a server for the client's record protocol, for tests and
// local trials. The server network itself is outside the system; this
// program stands in for it on loopback.
//
//   lm_test_server [--users FILE] [--port N] [--host ADDR] [--vmail-url URL]
//                  [--key HEX --register HEX]
//       One server; prints "port N" and takes control commands on stdin
//       (see ServerInstance.h). Ends at "quit" or the end of stdin.
//   lm_test_server --control-port N [--info-file FILE] [--idle-exit S] [same options]
//       Listens for control connections on 127.0.0.1:N (0: any free port),
//       prints "control N" and writes N to FILE. Every control connection gets
//       a server of its own on a port of its own, announced as its first line
//       "port N", which ends with the connection. Ends on SIGTERM or SIGINT, or
//       after S seconds without a control connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <thread>

#include "ServerInstance.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

bool ParseHexBytes(const char* text, uint8_t* out, size_t n) {
  if (std::strlen(text) != n * 2) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned byte;
    if (std::sscanf(text + 2 * i, "%2x", &byte) != 1) return false;
    out[i] = static_cast<uint8_t>(byte);
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lm_test_server [--users FILE] [--port N] [--host ADDR] [--vmail-url URL]\n"
               "                      [--key 10-HEX-DIGITS --register 16-HEX-DIGITS]\n"
               "                      [--control-port N [--info-file FILE] [--idle-exit SECONDS]]\n");
  return 2;
}

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) return;
}

// One server for one control connection.
void ServeControlConnection(testserver::ServerOptions options, int fd, std::atomic<bool>* done) {
  options.port = 0;
  testserver::ServerInstance server(options);
  std::string error;
  if (server.Start(&error)) {
    WriteLine(fd, "port " + std::to_string(server.Port()));
    server.Run(fd, fd, &g_stop);
  } else {
    WriteLine(fd, "error " + error);
  }
  close(fd);
  *done = true;
}

int RunDaemon(const testserver::ServerOptions& options, uint16_t controlPort, const std::string& infoFile,
              int idleExitSeconds) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(controlPort);
  socklen_t length = sizeof(address);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::fprintf(stderr, "lm_test_server: cannot listen for control connections: %s\n", std::strerror(errno));
    return 1;
  }
  const uint16_t port = ntohs(address.sin_port);
  if (!infoFile.empty()) {
    const std::string temporary = infoFile + ".tmp";
    std::ofstream(temporary) << port << "\n";
    std::rename(temporary.c_str(), infoFile.c_str());
  }
  std::printf("control %u\n", port);
  std::fflush(stdout);

  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Worker> workers;
  auto idleSince = std::chrono::steady_clock::now();
  while (!g_stop) {
    pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        Worker& worker = workers.emplace_back();
        worker.thread = std::thread(ServeControlConnection, options, fd, &worker.done);
      }
    }
    for (auto it = workers.begin(); it != workers.end();) {
      if (it->done) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
    if (!workers.empty()) idleSince = std::chrono::steady_clock::now();
    if (idleExitSeconds > 0 && std::chrono::steady_clock::now() - idleSince > std::chrono::seconds(idleExitSeconds)) break;
  }
  g_stop = true;
  for (Worker& worker : workers) worker.thread.join();
  close(listener);
  if (!infoFile.empty()) std::remove(infoFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  testserver::ServerOptions options;
  bool daemon = false;
  uint16_t controlPort = 0;
  std::string infoFile;
  int idleExit = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage();
    ++i;
    if (arg == "--users") options.usersFile = value;
    else if (arg == "--port") options.port = static_cast<uint16_t>(std::atoi(value));
    else if (arg == "--host") options.host = value;
    else if (arg == "--vmail-url") options.videoMailUrl = value;
    else if (arg == "--key" && ParseHexBytes(value, options.cipher.key, sizeof(options.cipher.key))) continue;
    else if (arg == "--register" && ParseHexBytes(value, options.cipher.initialRegister, sizeof(options.cipher.initialRegister))) continue;
    else if (arg == "--control-port") {
      daemon = true;
      controlPort = static_cast<uint16_t>(std::atoi(value));
    } else if (arg == "--info-file") infoFile = value;
    else if (arg == "--idle-exit") idleExit = std::atoi(value);
    else return Usage();
  }

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  if (daemon) return RunDaemon(options, controlPort, infoFile, idleExit);

  testserver::ServerInstance server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "lm_test_server: %s\n", error.c_str());
    return 1;
  }
  WriteLine(STDOUT_FILENO, "port " + std::to_string(server.Port()));
  server.Run(STDIN_FILENO, STDOUT_FILENO, &g_stop);
  return 0;
}
