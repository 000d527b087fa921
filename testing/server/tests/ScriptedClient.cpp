/*
 * Plays a client of the server on a loopback TCP connection, with JSON on the test's side and
 * enciphered frames on the wire. Send turns JSON into a record, then a frame, and enciphers it in
 * place; Receive deciphers what arrives, collects it in the frame buffer and hands out one record
 * per call. Each direction has its own cipher state, set up in Connect. The closed and protocol
 * error flags change only inside Receive, so a test must call it, or Quiet, before asking for
 * them.
 */
#include "ScriptedClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "RecordJson.h"
#include "wire/RecordCodec.h"
#include "wire/TransportCipherSettings.h"

using testserver::JsonValue;

ScriptedClient::~ScriptedClient() { Disconnect(); }

bool ScriptedClient::Connect(uint16_t port) {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (m_fd < 0 || connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return false;
  const int yes = 1;
  // Sends small records at once instead of letting TCP hold them back to join them with later
  // data.
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  m_send.Setup(DefaultTransportCipherSettings());
  m_receive.Setup(DefaultTransportCipherSettings());
  return true;
}

void ScriptedClient::Disconnect() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

bool ScriptedClient::Send(const std::string& recordJson) {
  JsonValue json;
  if (!JsonValue::Parse(recordJson, json)) return false;
  RECORD_HEADER* record = testserver::RecordFromJson(json, nullptr);
  WIRE_FRAME frame;
  const bool encoded = record && EncodeRecord(*record, frame);
  FreeRecord(record);
  if (!encoded) return false;
  // Enciphering moves the state of m_send on, so frames must go out in the order in which they
  // were enciphered.
  m_send.Encrypt(frame.bytes.get(), frame.bytes.get(), frame.length);
  // With MSG_NOSIGNAL, sending to a server that has closed fails with an error instead of ending
  // the test program with SIGPIPE.
  return send(m_fd, frame.bytes.get(), frame.length, MSG_NOSIGNAL) == static_cast<ssize_t>(frame.length);
}

// Pastes both strings into the JSON as they are, so they must not contain quotes or backslashes. A
// failed send is not reported separately; it shows as a null reply.
JsonValue ScriptedClient::Logon(const std::string& email, const std::string& password, int variant) {
  Send(R"({"type":23,"variant":)" + std::to_string(variant) + R"(,"constant":9,"email":")" + email +
       R"(","password":")" + password + R"("})");
  return Receive();
}

JsonValue ScriptedClient::Receive(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    RECORD_HEADER* record = nullptr;
    // Looks in the buffer before waiting: when one read brought two records, the second call
    // returns without touching the socket.
    const FrameResult result = m_buffer.ExtractRecord(record);
    if (result == FrameResult::Complete) {
      JsonValue json = testserver::RecordToJson(*record);
      FreeRecord(record);
      return json;
    }
    if (result == FrameResult::ProtocolError) {
      m_protocolError = true;
      m_closed = true;
    }
    if (m_closed) return {};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p = {m_fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return {};
    uint8_t chunk[4096];
    const ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
    if (n <= 0) {
      // Goes round once more before giving up, and then returns null because m_closed is set.
      m_closed = true;
      continue;
    }
    // Deciphers every chunk exactly once and in order of arrival, even when it ends in the middle
    // of a frame; the frame buffer joins the pieces afterwards.
    m_receive.Decrypt(chunk, chunk, static_cast<size_t>(n));
    m_bytes.append(reinterpret_cast<char*>(chunk), static_cast<size_t>(n));
    m_buffer.Append(chunk, static_cast<size_t>(n));
  }
}

// Also true, and at once, when the connection has closed. A record that does arrive is consumed
// and lost to the test.
bool ScriptedClient::Quiet(int timeoutMs) { return Receive(timeoutMs).IsNull(); }

uint32_t U32(const JsonValue& record, const char* member) {
  const JsonValue* value = record.Find(member);
  // A missing member gives a conspicuous value, so that a check for 0 cannot pass by accident.
  return value ? static_cast<uint32_t>(value->number()) : 0xDEADBEEF;
}

std::string Str(const JsonValue& record, const char* member) {
  const JsonValue* value = record.Find(member);
  return value ? value->string() : "<missing>";
}
