// A scripted client of the test server for native tests: a TCP connection
// with the transport's cipher, records written and read as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "Json.h"
#include "wire/FrameBuffer.h"
#include "wire/StreamCipher.h"

class ScriptedClient {
 public:
  ScriptedClient() = default;
  ~ScriptedClient();
  ScriptedClient(const ScriptedClient&) = delete;
  ScriptedClient& operator=(const ScriptedClient&) = delete;

  bool Connect(uint16_t port);
  void Disconnect();
  bool Send(const std::string& recordJson);
  // Logs on and returns the logon reply (or whatever came instead).
  testserver::JsonValue Logon(const std::string& email, const std::string& password, int variant = 1);
  // The next record; null JSON when none comes within the time or the server
  // closed. A protocol error of the stream counts as closed.
  testserver::JsonValue Receive(int timeoutMs = 3000);
  // True when nothing arrives within the time.
  bool Quiet(int timeoutMs = 300);
  bool Closed() const { return m_closed; }
  bool ProtocolError() const { return m_protocolError; }
  // Every deciphered byte received so far.
  const std::string& Bytes() const { return m_bytes; }

 private:
  int m_fd = -1;
  CStreamCipher m_send;
  CStreamCipher m_receive;
  CFrameBuffer m_buffer;
  std::string m_bytes;
  bool m_closed = false;
  bool m_protocolError = false;
};

uint32_t U32(const testserver::JsonValue& record, const char* member);
std::string Str(const testserver::JsonValue& record, const char* member);
