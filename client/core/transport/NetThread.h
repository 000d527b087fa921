// The worker threads of the transport: each waits on its socket and its stop
// event together, so stopping never depends on the socket waking a call.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "transport/NetChannel.h"
#include "wire/StreamCipher.h"

class NetThread {
 public:
  explicit NetThread(CNetChannel& channel);
  virtual ~NetThread();
  NetThread(const NetThread&) = delete;
  NetThread& operator=(const NetThread&) = delete;

  bool IsValid() const { return m_started && m_stopEvent && m_exited; }
  // Creates the thread and waits until it runs; false when it cannot be created.
  bool Start();
  // Sets the stop flag and event, then waits until the thread has exited.
  void Stop();
  // Manual-reset; set once Run has returned (or when the thread never started).
  HANDLE ExitedEvent() const { return m_exited; }

 protected:
  virtual void Run() = 0;
  bool StopRequested() const { return m_stop.load(); }
  HANDLE StopEvent() const { return m_stopEvent; }

  CNetChannel& m_channel;
  CStreamCipher m_cipher;

 private:
  static unsigned __stdcall ThreadProc(void* param);

  HANDLE m_thread = nullptr;
  unsigned m_threadId = 0;
  HANDLE m_started;
  HANDLE m_stopEvent;
  HANDLE m_exited;
  std::atomic<bool> m_stop{false};
};

// Takes frames from the channel's queue, enciphers them in place and writes them.
class CNetSender : public NetThread {
 public:
  CNetSender(CNetConnection& connection, SOCKET socket);
  // Ends the thread once the queue is empty and the frame in hand is written.
  void Finish();

 protected:
  void Run() override;

 private:
  bool WriteAll(const uint8_t* bytes, size_t n);

  static constexpr int kWritePollMs = 50;

  CNetConnection& m_connection;
  SOCKET m_socket;
  std::atomic<bool> m_finish{false};
};

// Reads up to 1,024 bytes at a time, deciphers them and appends them to the
// channel's receive buffer; while the channel is full it reads nothing.
class CNetReceiver : public NetThread {
 public:
  CNetReceiver(CNetConnection& connection, SOCKET socket, WSAEVENT netEvent);

 protected:
  void Run() override;

 private:
  static constexpr int kChunkSize = 1024;

  CNetConnection& m_connection;
  SOCKET m_socket;
  WSAEVENT m_netEvent;
};

// Accepts connections on a listening socket for a listener.
class CNetAcceptThread : public NetThread {
 public:
  explicit CNetAcceptThread(CNetListener& listener);
  ~CNetAcceptThread() override;

  // Creates, binds and listens, then starts the accept loop. A failure to
  // create, bind or listen injects error 2 and returns false.
  bool Listen(uint16_t port);
  uint16_t Port() const { return m_port.load(); }

 protected:
  void Run() override;

 private:
  void AcceptPending();
  // Connections accepted and not yet adopted, after dropping the others.
  size_t Unadopted();

  CNetListener& m_listener;
  std::vector<std::weak_ptr<CNetConnection>> m_accepted;
  SOCKET m_socket = INVALID_SOCKET;
  WSAEVENT m_acceptEvent;
  std::atomic<uint16_t> m_port{0};
};
