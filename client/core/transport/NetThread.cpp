/*
 * Runs the transport's blocking work on threads of its own: a sender that enciphers queued frames
 * and writes them, a receiver that reads, deciphers and appends bytes, and an accept loop that
 * turns incoming sockets into connections. Each loop waits on the stop event at index 0 and its
 * own work event at index 1, so a stop wins when both are set. Start returns only once the new
 * thread runs, and Stop only once Run has returned. Sender and receiver each set up their own
 * cipher when their thread starts and use it for the whole stream, so bytes must pass through it
 * in stream order.
 */
#include "transport/NetThread.h"

#include <process.h>

#include <new>

// m_exited starts signalled, so Stop on a thread that never started returns at once. All three
// events are manual-reset and stay set for every later wait.
NetThread::NetThread(CNetChannel& channel)
    : m_channel(channel),
      m_started(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_exited(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

NetThread::~NetThread() {
  Stop();
  if (m_thread) CloseHandle(m_thread);
  for (HANDLE event : {m_started, m_stopEvent, m_exited}) {
    if (event) CloseHandle(event);
  }
}

// Works once per object: m_thread keeps its handle after Stop, so a second Start returns false.
bool NetThread::Start() {
  if (!IsValid() || m_thread) return false;
  m_stop = false;
  ResetEvent(m_stopEvent);
  // Must come before the thread is created: a Run that ended quickly could otherwise have its
  // signal wiped, and Stop would wait for ever.
  ResetEvent(m_exited);
  m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, 0, &m_threadId));
  if (!m_thread) {
    SetEvent(m_exited);
    return false;
  }
  WaitForSingleObject(m_started, INFINITE);
  return true;
}

// Must not be called on the thread itself, which would wait for its own exit. Repeated calls are
// harmless because m_exited stays set.
void NetThread::Stop() {
  if (!m_stopEvent || !m_exited) return;
  // The flag goes first, so a loop woken by the event already finds it set.
  m_stop = true;
  SetEvent(m_stopEvent);
  WaitForSingleObject(m_exited, INFINITE);
}

unsigned __stdcall NetThread::ThreadProc(void* param) {
  auto* self = static_cast<NetThread*>(param);
  SetEvent(self->m_started);
  self->Run();
  // The last use of self: once this is set, a waiting Stop returns and the destructor may go on to
  // free the object.
  SetEvent(self->m_exited);
  return 0;
}

CNetSender::CNetSender(CNetConnection& connection, SOCKET socket)
    : NetThread(connection), m_connection(connection), m_socket(socket) {}

void CNetSender::Finish() {
  // Set before the event, so a sender woken by it sees the flag when PopFrame gives nothing.
  m_finish = true;
  SetEvent(m_connection.QueueEvent());
}

void CNetSender::Run() {
  m_cipher.Setup(m_connection.GetCipherSettings());
  const HANDLE waits[] = {StopEvent(), m_connection.QueueEvent()};
  while (!StopRequested()) {
    WIRE_FRAME frame;
    if (m_connection.PopFrame(frame)) {
      // Frames are enciphered in the order they are popped, just before the write, because the
      // cipher runs on from one frame to the next.
      m_cipher.Encrypt(frame.bytes.get(), frame.bytes.get(), frame.length);
      if (!WriteAll(frame.bytes.get(), frame.length)) {
        // A failed write ends the connection: later sends are refused.
        if (!StopRequested()) m_connection.Abort();
        return;
      }
      continue;
    }
    if (m_finish.load()) return;
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
  }
}

// The socket is non-blocking (event-selected for the receiver): a full send
// buffer is waited out in short steps that watch the stop flag. Once the
// connection closes gracefully, a write without progress for the close
// time-out fails.
bool CNetSender::WriteAll(const uint8_t* bytes, size_t n) {
  DWORD lastProgress = GetTickCount();
  while (n > 0) {
    if (StopRequested()) return false;
    // Caps each send at 65,536 bytes, which also keeps the size within an int. With n = 70,000, a
    // send that takes the full chunk leaves 4,464 for the next pass.
    const int chunk = n > 0x10000 ? 0x10000 : static_cast<int>(n);
    const int sent = send(m_socket, reinterpret_cast<const char*>(bytes), chunk, 0);
    if (sent > 0) {
      bytes += sent;
      n -= static_cast<size_t>(sent);
      lastProgress = GetTickCount();
      continue;
    }
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      // Time counts from the last byte accepted, not from the close request, so a write already
      // stalled that long fails at the next poll. The unsigned difference stays right when the
      // tick count wraps.
      if (m_connection.m_closeRequested.load() &&
          GetTickCount() - lastProgress >= CNetConnection::kCloseTimeoutMs) {
        return false;
      }
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(m_socket, &writable);
      timeval wait = {0, kWritePollMs * 1000};
      // The result does not matter: after at most 50 ms the loop checks the stop flag and tries
      // the send again.
      select(0, nullptr, &writable, nullptr, &wait);
      continue;
    }
    return false;
  }
  return true;
}

CNetReceiver::CNetReceiver(CNetConnection& connection, SOCKET socket, WSAEVENT netEvent)
    : NetThread(connection), m_connection(connection), m_socket(socket), m_netEvent(netEvent) {}

void CNetReceiver::Run() {
  m_cipher.Setup(m_connection.GetCipherSettings());
  const WSAEVENT waits[] = {StopEvent(), m_netEvent};
  uint8_t chunk[kChunkSize];
  while (!StopRequested()) {
    if (!m_connection.IsClosing() && !m_connection.WaitForRoom(StopEvent())) {
      // The channel stayed full and the owner took nothing: give up on the peer.
      m_connection.InjectError(NET_ERROR_MEMORY);
      m_connection.Abort();
      break;
    }
    // WaitForRoom also watches the stop event, so a stop may have ended that wait; nothing more is
    // read then.
    if (StopRequested()) break;
    const int received = recv(m_socket, reinterpret_cast<char*>(chunk), kChunkSize, 0);
    if (received > 0) {
      // Deciphers exactly the bytes received, wherever frames begin or end, which keeps the cipher
      // in step with the peer.
      m_cipher.Decrypt(chunk, chunk, static_cast<size_t>(received));
      m_connection.AppendReceived(chunk, static_cast<size_t>(received));
      continue;
    }
    if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      const DWORD woken = WSAWaitForMultipleEvents(2, waits, FALSE, WSA_INFINITE, FALSE);
      if (woken != WSA_WAIT_EVENT_0 + 1) break;
      WSANETWORKEVENTS events;
      // Resets m_netEvent; left set, it would make the next wait return at once and the loop spin.
      // The events themselves are not read, since the next recv shows what happened.
      WSAEnumNetworkEvents(m_socket, m_netEvent, &events);
      continue;
    }
    // The peer closed or the connection failed. During a close the control
    // thread already ends the connection.
    if (!m_connection.IsClosing()) m_connection.Abort();
    break;
  }
}

CNetAcceptThread::CNetAcceptThread(CNetListener& listener)
    : NetThread(listener), m_listener(listener), m_acceptEvent(WSACreateEvent()) {}

CNetAcceptThread::~CNetAcceptThread() {
  // Ends Run while the accept event and socket it uses still exist. The base destructor calls Stop
  // again and returns at once.
  Stop();
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  if (m_acceptEvent != WSA_INVALID_EVENT) WSACloseEvent(m_acceptEvent);
}

bool CNetAcceptThread::Listen(uint16_t port) {
  if (m_acceptEvent == WSA_INVALID_EVENT || m_socket != INVALID_SOCKET) return false;
  m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  int length = sizeof(address);
  if (m_socket == INVALID_SOCKET ||
      bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(m_socket, SOMAXCONN) != 0 ||
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      WSAEventSelect(m_socket, m_acceptEvent, FD_ACCEPT) != 0) {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    m_listener.InjectError(NET_ERROR_LISTEN);
    return false;
  }
  m_port = ntohs(address.sin_port);
  if (!Start()) {
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    m_port = 0;
    return false;
  }
  return true;
}

void CNetAcceptThread::Run() {
  const WSAEVENT waits[] = {StopEvent(), m_acceptEvent};
  while (!StopRequested()) {
    const DWORD woken = WSAWaitForMultipleEvents(2, waits, FALSE, WSA_INFINITE, FALSE);
    if (woken == WSA_WAIT_EVENT_0 || StopRequested()) break;
    if (woken != WSA_WAIT_EVENT_0 + 1) {
      m_listener.InjectError(NET_ERROR_LISTEN);
      break;
    }
    WSANETWORKEVENTS events;
    // Resets the event before accepting, so a connection that arrives during the accept loop sets
    // it again and is not overlooked.
    WSAEnumNetworkEvents(m_socket, m_acceptEvent, &events);
    AcceptPending();
  }
  closesocket(m_socket);
  // Tells the destructor, which has waited for Run to end, that the socket is already closed.
  m_socket = INVALID_SOCKET;
}

// Holds weak pointers only, so the list keeps no connection alive. With one expired, one adopted
// and one waiting entry, it erases two and returns 1.
size_t CNetAcceptThread::Unadopted() {
  size_t live = 0;
  for (auto it = m_accepted.begin(); it != m_accepted.end();) {
    CNetConnectionPtr connection = it->lock();
    if (!connection || connection->IsAdopted()) {
      it = m_accepted.erase(it);
    } else {
      ++live;
      ++it;
    }
  }
  return live;
}

void CNetAcceptThread::AcceptPending() {
  for (;;) {
    const SOCKET accepted = accept(m_socket, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return;  // none left, or a failed accept: skipped
    // Too many waiting for their owner: this one gets no threads.
    if (Unadopted() >= CNetListener::kMaxUnadopted) {
      closesocket(accepted);
      continue;
    }
    CNetConnectionPtr connection = CNetConnection::Create();
    if (connection) {
      connection->CopyOwner(m_listener);
      connection->SetCipherSettings(m_listener.GetCipherSettings());
    }
    // Until Adopt succeeds the socket belongs to this function, which closes it; afterwards it is
    // the connection's.
    if (!connection || !connection->Adopt(accepted)) {
      closesocket(accepted);
      continue;
    }
    try {
      m_accepted.push_back(connection);
    } catch (const std::bad_alloc&) {
      // A connection that is not in the list would escape the limit, so it is ended.
      connection->Abort();
    }
  }
}
