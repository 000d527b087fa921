// HTTP stand-in server for tests of HTTP clients.
//
//   http_standin [--status N] [--reply TEXT] [--record FILE] [--requests N] [--idle-ms N]
//   http_standin --vmail DIR [--record FILE] [--fault NAME]
//
// Listens on 127.0.0.1 at a port that the system chooses and prints
// "port <n>" on its own line once it accepts connections.
//
// Plain mode: every request (request line, headers and the body that
// Content-Length announces) is appended as received to the record file; each
// is answered with the status (default 200) and the reply text. Ends after
// the given number of requests (default 1), or when no request has come for
// the idle time (default 30 s).
//
// Video-mail mode (--vmail): the video mail server. Requests are
// "<handler path>?<kind>?<name>=<value>&...", the kind between the first and
// the second "?": "Put?uinTo=N&uid={GUID}" stores the request body as
// DIR/N/{GUID}.AV3, "Get?uinTo=N&uid={GUID}" returns the stored bytes,
// "Copy?uinToSrc=N&uidSrc={GUID}&uinToDst=M&uidDst={GUID}" stores the source
// bytes a second time under the target. Every reply has status 200, the
// headers "errCode" and "errText" and a Content-Length: errCode 0 for
// success, 5 for a missing source, 2 for bad parameters, 1 for another kind.
// A GET with a body is read by its Content-Length. For every request the
// record file gets the lines
//   request <request line as received>
//   header <header line>          (one per header)
//   body <length of the body>
// Each connection is served on a thread of its own, one request each; the
// server runs until it is stopped. A fault changes every reply:
//   status=N      the status N instead of 200
//   no-errcode    no "errCode" header          no-errtext   no "errText" header
//   errcode5      errCode 5 with a body        no-length    no Content-Length
//   long-errtext  an "errText" of 300 characters
//   slow          the body in pieces of 500 bytes every 300 ms; when the
//                 reply ends (the client may go away first) the record
//                 file gets the line "reply <body bytes sent> <body length>"
//   cut           a Content-Length, half the body, then the connection closes
//   stall         the headers, then silence (the connection stays open)
//   oversize=N    a body of N bytes (the stored bytes, repeated) with its
//                 Content-Length
//   chunked       the body in chunks of 1000 bytes, no Content-Length
//   chunked-cut   the chunks of the first half of the body, then the
//                 connection closes before the last chunk
//   endless       no Content-Length, then the stored bytes and filler
//                 without end, until the client goes away
// The program builds for Windows and for the build machine alike.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { close(s); }
#endif

struct Options {
    int status = 200;
    std::string reply;
    std::string record;
    int requests = 1;
    int idleMs = 30000;
    std::string vmailDir;
    std::string fault;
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
        else if (name == "--vmail")
            options.vmailDir = value;
        else if (name == "--fault")
            options.fault = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of Content-Length in a header block, or 0.
size_t ContentLength(const std::string& head) {
    const size_t at = Lower(head).find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

bool WaitReadable(Socket s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit = {ms / 1000, (ms % 1000) * 1000};
    return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &limit) == 1;
}

// Reads one request whole; false when the client goes away first. The head
// ends at its blank line; the body is what Content-Length announces.
bool ReadRequest(Socket client, int idleMs, std::string& request, size_t& headLength) {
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
        if (needed == std::string::npos && end != std::string::npos) {
            headLength = end + 4;
            needed = headLength + ContentLength(request.substr(0, end + 2));
        }
    }
    return true;
}

bool SendAll(Socket client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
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

std::mutex g_recordLock;

void Record(const std::string& file, const std::string& text) {
    if (file.empty())
        return;
    std::lock_guard<std::mutex> hold(g_recordLock);
    if (FILE* out = std::fopen(file.c_str(), "ab")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

// Plain mode: one fixed answer per request.
void AnswerPlain(Socket client, const Options& options) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  options.status, Reason(options.status), options.reply.size());
    SendAll(client, head + options.reply);
#ifdef _WIN32
    shutdown(client, SD_SEND);
#else
    shutdown(client, SHUT_WR);
#endif
}

int ServePlain(Socket listener, const Options& options) {
    int served = 0;
    while (served < options.requests && WaitReadable(listener, options.idleMs)) {
        Socket client = accept(listener, nullptr, nullptr);
        if (client == kNoSocket)
            break;
        std::string request;
        size_t headLength = 0;
        if (ReadRequest(client, options.idleMs, request, headLength)) {
            Record(options.record, request);
            AnswerPlain(client, options);
            ++served;
        }
        CloseSocket(client);
    }
    return served == options.requests ? 0 : 1;
}

// --- Video-mail mode -------------------------------------------------------

struct MailReply {
    int errCode = 0;
    std::string errText = "OK";
    std::string body;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in either case.
bool IsGuidText(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

bool IsUserId(const std::string& text) {
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return std::strtoull(text.c_str(), nullptr, 10) <= 0xFFFFFFFFull;
}

class MailStore {
public:
    explicit MailStore(std::string dir) : m_dir(std::move(dir)) {}

    // The stored file of a message; empty when an argument is malformed.
    std::filesystem::path PathOf(const std::string& user, const std::string& uid) const {
        if (!IsUserId(user) || !IsGuidText(uid))
            return {};
        return std::filesystem::path(m_dir) / user / (uid + ".AV3");
    }

    MailReply Handle(const std::string& kind, const std::map<std::string, std::string>& args,
                     const std::string& body) {
        auto arg = [&](const char* name) {
            auto it = args.find(name);
            return it == args.end() ? std::string() : it->second;
        };
        MailReply reply;
        std::lock_guard<std::mutex> hold(m_lock);
        if (kind == "Put") {
            const auto path = PathOf(arg("uinTo"), arg("uid"));
            if (path.empty())
                return Fail(2, "Bad parameters");
            std::error_code error;
            std::filesystem::create_directories(path.parent_path(), error);
            if (!Write(path, body))
                return Fail(3, "Cannot store the message");
        } else if (kind == "Get") {
            const auto path = PathOf(arg("uinTo"), arg("uid"));
            if (path.empty())
                return Fail(2, "Bad parameters");
            if (!Read(path, reply.body))
                return Fail(5, "Message not found");
        } else if (kind == "Copy") {
            const auto source = PathOf(arg("uinToSrc"), arg("uidSrc"));
            const auto target = PathOf(arg("uinToDst"), arg("uidDst"));
            if (source.empty() || target.empty())
                return Fail(2, "Bad parameters");
            std::string bytes;
            if (!Read(source, bytes))
                return Fail(5, "Message not found");
            std::error_code error;
            std::filesystem::create_directories(target.parent_path(), error);
            if (!Write(target, bytes))
                return Fail(3, "Cannot store the message");
        } else {
            return Fail(1, "Unknown request");
        }
        return reply;
    }

private:
    static MailReply Fail(int code, const char* text) {
        MailReply reply;
        reply.errCode = code;
        reply.errText = text;
        return reply;
    }
    static bool Read(const std::filesystem::path& path, std::string& bytes) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
        return true;
    }
    static bool Write(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

    std::string m_dir;
    std::mutex m_lock;
};

// The request target's kind and arguments: "<path>?<kind>?a=1&b=2".
void ParseTarget(const std::string& target, std::string& kind, std::map<std::string, std::string>& args) {
    const size_t first = target.find('?');
    if (first == std::string::npos)
        return;
    const size_t second = target.find('?', first + 1);
    kind = target.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second == std::string::npos)
        return;
    std::stringstream query(target.substr(second + 1));
    std::string pair;
    while (std::getline(query, pair, '&')) {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos)
            args[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
}

// The bytes repeated (or filler for none) to exactly the size.
std::string Repeated(const std::string& bytes, size_t size) {
    if (bytes.empty())
        return std::string(size, 'o');
    std::string out;
    out.reserve(size);
    while (out.size() < size)
        out.append(bytes, 0, std::min(bytes.size(), size - out.size()));
    return out;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void AnswerMail(Socket client, const MailReply& result, const std::string& fault, const std::string& record) {
    MailReply reply = result;
    int status = 200;
    bool errCodeHeader = true, errTextHeader = true, lengthHeader = true;
    if (fault.rfind("status=", 0) == 0)
        status = std::atoi(fault.c_str() + 7);
    else if (fault == "no-errcode")
        errCodeHeader = false;
    else if (fault == "no-errtext")
        errTextHeader = false;
    else if (fault == "no-length")
        lengthHeader = false;
    else if (fault == "long-errtext")
        reply.errText = std::string(300, 'x');
    else if (fault == "errcode5") {
        reply.errCode = 5;
        reply.errText = "Message not found";
        if (reply.body.empty())
            reply.body = std::string(100, 'e');
    } else if (fault.rfind("oversize=", 0) == 0) {
        reply.body = Repeated(reply.body, std::strtoul(fault.c_str() + 9, nullptr, 10));
    }
    const bool chunked = fault == "chunked" || fault == "chunked-cut";
    if (chunked || fault == "endless")
        lengthHeader = false;

    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    if (errCodeHeader)
        head += "errCode: " + std::to_string(reply.errCode) + "\r\n";
    if (errTextHeader)
        head += "errText: " + reply.errText + "\r\n";
    if (lengthHeader)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

    if (fault == "stall") {
        SendAll(client, head);
        for (;;)
            Pause(1000);  // the process ends with the connection open
    }
    if (fault == "cut") {
        SendAll(client, head + reply.body.substr(0, reply.body.size() / 2));
        return;
    }
    if (chunked) {
        // The cut reply sends the chunks of the first half and closes.
        const size_t end = fault == "chunked-cut" ? reply.body.size() / 2 : reply.body.size();
        std::string bytes = head;
        for (size_t at = 0; at < end; at += 1000) {
            const std::string piece = reply.body.substr(at, std::min<size_t>(1000, end - at));
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            bytes += size + piece + "\r\n";
        }
        if (fault == "chunked")
            bytes += "0\r\n\r\n";
        SendAll(client, bytes);
        return;
    }
    if (fault == "endless") {
        if (!SendAll(client, head + reply.body))
            return;
        const std::string filler(64 * 1024, 'z');
        while (SendAll(client, filler)) {
        }
        return;
    }
    if (fault == "slow") {
        if (!SendAll(client, head))
            return;
        size_t sent = 0;
        while (sent < reply.body.size()) {
            Pause(300);
            const std::string piece = reply.body.substr(sent, 500);
            if (!SendAll(client, piece))
                break;
            sent += piece.size();
        }
        Record(record, "reply " + std::to_string(sent) + " " + std::to_string(reply.body.size()) + "\n");
        return;
    }
    SendAll(client, head + reply.body);
}

void ServeMailConnection(Socket client, const Options& options, MailStore& store) {
    std::string request;
    size_t headLength = 0;
    if (ReadRequest(client, 30000, request, headLength)) {
        const std::string head = request.substr(0, headLength);
        const std::string body = request.substr(headLength);
        std::string log;
        std::istringstream lines(head);
        std::string line, requestLine;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                break;
            if (requestLine.empty()) {
                requestLine = line;
                log += "request " + line + "\n";
            } else {
                log += "header " + line + "\n";
            }
        }
        log += "body " + std::to_string(body.size()) + "\n";
        Record(options.record, log);

        // "GET <target> HTTP/1.1"
        const size_t space = requestLine.find(' ');
        const size_t last = requestLine.rfind(' ');
        const std::string target =
            space != std::string::npos && last > space ? requestLine.substr(space + 1, last - space - 1) : "";
        std::string kind;
        std::map<std::string, std::string> args;
        ParseTarget(target, kind, args);
        AnswerMail(client, store.Handle(kind, args, body), options.fault, options.record);
    }
    CloseSocket(client);
}

int ServeMail(Socket listener, const Options& options) {
    MailStore store(options.vmailDir);
    for (;;) {
        Socket client = accept(listener, nullptr, nullptr);
        if (client == kNoSocket)
            continue;
        std::thread(ServeMailConnection, client, std::cref(options), std::ref(store)).detach();
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: http_standin [--status N] [--reply TEXT] [--record FILE] [--requests N] "
                             "[--idle-ms N]\n"
                             "       http_standin --vmail DIR [--record FILE] [--fault NAME]\n");
        return 2;
    }
#ifdef _WIN32
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;
#else
    signal(SIGPIPE, SIG_IGN);
#endif
    Socket listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener == kNoSocket || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "http_standin: cannot listen on loopback\n");
        return 1;
    }
    std::printf("port %u\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int rc = options.vmailDir.empty() ? ServePlain(listener, options) : ServeMail(listener, options);
    CloseSocket(listener);
#ifdef _WIN32
    WSACleanup();
#endif
    return rc;
}
