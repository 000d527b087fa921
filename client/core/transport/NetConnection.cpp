/*
 * Runs a connection from start to end on one control thread, which decides the order of events and
 * closes the socket. Connect or Adopt starts that thread; it connects if outgoing, announces the
 * start, runs a receiver and a sender, and sleeps until Close or Abort. Those two only set flags
 * and events, so they do not wait for the shutdown they ask for. However the run ends, the control
 * thread closes the socket, reports MSG_CLOSED once and waits a limited time for the owner to let
 * go. Once started, a connection cannot be started again.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <process.h>

#include "transport/NetChannel.h"
#include "transport/NetThread.h"

namespace {

constexpr ULONG kKeepAliveIdleMs = 5000;
constexpr ULONG kKeepAliveIntervalMs = 20000;

void SetSocketOptions(SOCKET socket) {
  const BOOL noDelay = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
  const int sendBuffer = 0;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), sizeof(sendBuffer));
  // Switched on, with the first probe after 5 s of silence and further ones 20 s apart while
  // unanswered.
  tcp_keepalive keepAlive = {1, kKeepAliveIdleMs, kKeepAliveIntervalMs};
  DWORD returned = 0;
  WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keepAlive, sizeof(keepAlive), nullptr, 0, &returned,
           nullptr, nullptr);
}

void SetSocketTimeouts(SOCKET socket, DWORD milliseconds) {
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds),
             sizeof(milliseconds));
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds),
             sizeof(milliseconds));
}

// Polls without waiting. A successful wait would reset an auto-reset event, so this suits the
// manual-reset ones it is used on.
bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

CNetConnection::CNetConnection()
    : m_netEvent(WSACreateEvent()),
      m_startEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      m_closeEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_abortEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_adoptedEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CNetConnection::~CNetConnection() {
  // Only reached when no thread of this connection runs any more: the
  // control thread holds a reference until it has stopped the workers.
  m_sender.reset();
  m_receiver.reset();
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  if (m_netEvent != WSA_INVALID_EVENT) WSACloseEvent(m_netEvent);
  // The control thread may itself drop the last reference and run this destructor, so its handle
  // is closed here without waiting for the thread.
  for (HANDLE handle : {m_startEvent, m_closeEvent, m_abortEvent, m_adoptedEvent, m_controlThread}) {
    if (handle) CloseHandle(handle);
  }
}

CNetConnectionPtr CNetConnection::Create() {
  CNetConnectionPtr connection(new (std::nothrow) CNetConnection);
  if (!connection || !connection->Register(connection)) return nullptr;
  return connection;
}

CNetConnectionPtr CNetConnection::FromHandle(LPARAM handle) {
  return std::dynamic_pointer_cast<CNetConnection>(CNetChannel::FromHandle(handle));
}

bool CNetConnection::IsValid() const {
  return CNetChannel::IsValid() && m_netEvent != WSA_INVALID_EVENT && m_startEvent &&
         m_closeEvent && m_abortEvent && m_adoptedEvent;
}

void CNetConnection::OnRecordTaken(const RECORD_HEADER& record) {
  if (record.type == MSG_ACCEPTED) SetEvent(m_adoptedEvent);
}

bool CNetConnection::IsAdopted() const { return m_outgoing || IsSet(m_adoptedEvent); }

void CNetConnection::SetPeerAddress(uint32_t address, uint16_t port) {
  CNetLockGuard guard(m_lock);
  m_peerAddress = address;
  m_peerPort = port;
}

uint32_t CNetConnection::GetPeerAddress() const {
  CNetLockGuard guard(m_lock);
  return m_peerAddress;
}

uint16_t CNetConnection::GetPeerPort() const {
  CNetLockGuard guard(m_lock);
  return m_peerPort;
}

uint32_t CNetConnection::GetLocalAddress() const {
  CNetLockGuard guard(m_lock);
  return m_localAddress;
}

bool CNetConnection::Connect() {
  CNetLockGuard guard(m_lock);
  if (m_startedOnce) return false;
  m_outgoing = true;
  return StartControl();
}

bool CNetConnection::Adopt(SOCKET socket) {
  CNetLockGuard guard(m_lock);
  if (m_startedOnce || socket == INVALID_SOCKET) return false;
  m_outgoing = false;
  m_socket = socket;
  if (!StartControl()) {
    // The caller keeps the socket on failure, so the destructor must not find it here and close
    // it.
    m_socket = INVALID_SOCKET;
    return false;
  }
  return true;
}

void CNetConnection::Close() {
  m_closeRequested = true;
  // The flag goes up before the events, so a thread they wake already sees the channel as closing.
  m_closing = true;
  ReleaseReceiver();
  SetEvent(m_closeEvent);
}

void CNetConnection::Abort() {
  m_closing = true;
  ReleaseReceiver();
  SetEvent(m_abortEvent);
}

// The control thread keeps the connection alive through its own reference.
bool CNetConnection::StartControl() {
  // A thread start passes one raw pointer, so the reference travels in a heap-allocated shared
  // pointer. The new thread deletes it, or this function does if the thread does not start.
  auto* self = new (std::nothrow) CNetConnectionPtr(std::static_pointer_cast<CNetConnection>(shared_from_this()));
  if (!self) return false;
  unsigned id = 0;
  m_controlThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ControlThreadProc, self, 0, &id));
  if (!m_controlThread) {
    delete self;
    return false;
  }
  m_startedOnce = true;
  SetEvent(m_startEvent);
  return true;
}

unsigned __stdcall CNetConnection::ControlThreadProc(void* param) {
  auto* holder = static_cast<CNetConnectionPtr*>(param);
  CNetConnectionPtr self = std::move(*holder);
  delete holder;
  self->RunControl();
  return 0;
}

void CNetConnection::RunControl() {
  const HANDLE waits[] = {m_startEvent, m_closeEvent, m_abortEvent};
  const DWORD woken = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
  bool started = false;
  // With several events set the wait reports the lowest index, so the start event can hide a close
  // or abort; the flag reveals it.
  if (woken == WAIT_OBJECT_0 && !IsClosing()) {
    started = (!m_outgoing || ConnectSocket()) && PrepareSocket();
  }
  if (started) RunConnected();
  if (m_socket != INVALID_SOCKET) {
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }
  ReportClosed();
  // Keep the connection for the owner until it lets go, 20 s at most.
  WaitForSingleObject(m_released, kReleaseTimeoutMs);
}

// MSG_CLOSED after every record received before the close; once.
void CNetConnection::ReportClosed() {
  if (m_closedReported) return;
  m_closedReported = true;
  // Set first, so AppendReceived drops what arrives from here on. FinishReceiving then keeps the
  // records that are already whole, and MSG_CLOSED goes in behind them with nothing from the peer
  // able to follow.
  m_closing = true;
  FinishReceiving();
  ClearQueue();
  RECORD_HEADER closed{MSG_CLOSED, 0};
  InjectRecord(closed);
}

bool CNetConnection::ConnectSocket() {
  uint32_t address;
  uint16_t port;
  {
    CNetLockGuard guard(m_lock);
    address = m_peerAddress;
    port = m_peerPort;
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  bool connected = false;
  // Selecting events makes the socket non-blocking, so a pending connect returns WSAEWOULDBLOCK
  // and the wait below can be ended by Close or Abort.
  if (s != INVALID_SOCKET && WSAEventSelect(s, m_netEvent, FD_CONNECT) == 0) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) == 0) {
      connected = true;
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
      const HANDLE waits[] = {m_netEvent, m_closeEvent, m_abortEvent};
      while (WaitForMultipleObjects(3, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        WSANETWORKEVENTS events{};
        if (WSAEnumNetworkEvents(s, m_netEvent, &events) != 0) break;
        if (events.lNetworkEvents & FD_CONNECT) {
          connected = events.iErrorCode[FD_CONNECT_BIT] == 0;
          break;
        }
      }
    }
  }
  if (connected && !IsClosing()) {
    m_socket = s;
    return true;
  }
  if (s != INVALID_SOCKET) closesocket(s);
  // A connect that the owner cut short by closing reports no error.
  if (!IsClosing()) InjectError(NET_ERROR_CONNECT);
  return false;
}

bool CNetConnection::PrepareSocket() {
  sockaddr_in address{};
  int length = sizeof(address);
  uint32_t local = 0;
  if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    local = address.sin_addr.s_addr;
  }
  {
    CNetLockGuard guard(m_lock);
    m_localAddress = local;
    // An accepted connection learns its peer from the socket. The address stays in network order,
    // but the port is kept in host order, as ConnectSocket expects: port 80 arrives as 0x5000 and
    // is stored as 0x0050.
    if (!m_outgoing) {
      length = sizeof(address);
      const bool known = getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
      m_peerAddress = known ? address.sin_addr.s_addr : 0;
      m_peerPort = known ? ntohs(address.sin_port) : 0;
    }
  }
  // Event-selected sockets are non-blocking: every worker waits on its
  // socket and its stop event together.
  if (WSAEventSelect(m_socket, m_netEvent, FD_READ | FD_CLOSE) != 0) return false;
  RECORD_HEADER started{m_outgoing ? MSG_CONNECTED : MSG_ACCEPTED, 0};
  // Goes in before the receiver starts, so it precedes every record from the peer.
  InjectRecord(started);
  SetSocketOptions(m_socket);
  m_receiver = std::make_unique<CNetReceiver>(*this, m_socket, m_netEvent);
  m_sender = std::make_unique<CNetSender>(*this, m_socket);
  if (!m_receiver->Start() || !m_sender->Start()) {
    StopWorkers();
    return false;
  }
  return true;
}

void CNetConnection::RunConnected() {
  if (!m_outgoing) {
    const HANDLE adoption[] = {m_closeEvent, m_abortEvent, m_adoptedEvent};
    if (WaitForMultipleObjects(3, adoption, FALSE, CNetListener::kAdoptTimeoutMs) == WAIT_TIMEOUT) {
      // Nobody took the connection: it ends unseen, and a notification still
      // on its way finds it gone.
      CNetLockGuard guard(m_lock);
      // TakeRecord sets this event under the same lock, so a second look settles the race with an
      // owner that took MSG_ACCEPTED just after the time-out. Detach comes before Abort so that
      // MSG_CLOSED posts no message; it also sets m_released, so RunControl's last wait ends at
      // once.
      if (!IsSet(m_adoptedEvent)) {
        Detach();
        Abort();
      }
    }
  }
  const HANDLE waits[] = {m_closeEvent, m_abortEvent};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (!IsSet(m_abortEvent)) CloseGracefully();
  StopWorkers();
}

// Sends what is queued and half-closes; the owner hears of the end then, and
// the peer gets a little while to close its side. An abort cuts every step
// short.
void CNetConnection::CloseGracefully() {
  SetSocketTimeouts(m_socket, kCloseTimeoutMs);
  m_sender->Finish();
  // The sender has to exit before the shutdown, or frames still queued could not go out. An abort
  // returns with nothing reported yet; RunControl does that.
  if (WaitForAbort(m_sender->ExitedEvent(), INFINITE)) return;
  shutdown(m_socket, SD_SEND);
  ReportClosed();
  // MSG_CLOSED is already in the stream, so waiting up to 5 s for the receiver to exit does not
  // delay the owner.
  WaitForAbort(m_receiver->ExitedEvent(), kCloseTimeoutMs);
}

// Waits for the event, or the abort; true when the abort came.
bool CNetConnection::WaitForAbort(HANDLE other, DWORD timeout) {
  // The abort stands first so that it wins if both are set; a time-out counts as no abort.
  const HANDLE waits[] = {m_abortEvent, other};
  return WaitForMultipleObjects(2, waits, FALSE, timeout) == WAIT_OBJECT_0;
}

void CNetConnection::StopWorkers() {
  // Both workers were given the socket, so they are stopped before RunControl closes it.
  if (m_receiver) m_receiver->Stop();
  if (m_sender) m_sender->Stop();
}
