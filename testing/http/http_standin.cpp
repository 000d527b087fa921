// HTTP stand-in server for tests of HTTP clients.
//
//   http_standin [--status N] [--reply TEXT] [--record FILE] [--requests N] [--idle-ms N]
//
// Listens on 127.0.0.1 at a port that the system chooses and prints
// "port <n>" on its own line once it accepts connections. Every request
// (request line, headers and the body that Content-Length announces) is
// appended as received to the record file; each is answered with the status
// (default 200) and the reply text. Ends after the given number of requests
// (default 1), or when no request has come for the idle time (default 30 s).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    int status = 200;
    std::string reply;
    std::string record;
    int requests = 1;
    int idleMs = 30000;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--status")
            options.status = std::atoi(value);
        else if (name == "--reply")
            options.reply = value;
        else if (name == "--record")
            options.record = value;
        else if (name == "--requests")
            options.requests = std::atoi(value);
        else if (name == "--idle-ms")
            options.idleMs = std::atoi(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

// The value of Content-Length in a header block, or 0.
size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

bool WaitReadable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &limit) == 1;
}

// Reads one request whole; false when the client goes away first.
bool ReadRequest(SOCKET client, int idleMs, std::string& request) {
    size_t needed = std::string::npos;
    char buffer[4096];
    while (needed == std::string::npos || request.size() < needed) {
        if (!WaitReadable(client, idleMs))
            return false;
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        request.append(buffer, static_cast<size_t>(n));
        const size_t end = request.find("\r\n\r\n");
        if (needed == std::string::npos && end != std::string::npos)
            needed = end + 4 + ContentLength(request.substr(0, end + 2));
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

void Answer(SOCKET client, const Options& options) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  options.status, Reason(options.status), options.reply.size());
    const std::string answer = head + options.reply;
    size_t sent = 0;
    while (sent < answer.size()) {
        const int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(client, SD_SEND);
}

void Record(const std::string& file, const std::string& request) {
    if (file.empty())
        return;
    if (FILE* out = std::fopen(file.c_str(), "ab")) {
        std::fwrite(request.data(), 1, request.size(), out);
        std::fclose(out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: http_standin [--status N] [--reply TEXT] [--record FILE] [--requests N] "
                             "[--idle-ms N]\n");
        return 2;
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "http_standin: cannot listen on loopback\n");
        return 1;
    }
    std::printf("port %u\n", ntohs(address.sin_port));
    std::fflush(stdout);

    int served = 0;
    while (served < options.requests && WaitReadable(listener, options.idleMs)) {
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            break;
        std::string request;
        if (ReadRequest(client, options.idleMs, request)) {
            Record(options.record, request);
            Answer(client, options);
            ++served;
        }
        closesocket(client);
    }
    closesocket(listener);
    WSACleanup();
    return served == options.requests ? 0 : 1;
}
