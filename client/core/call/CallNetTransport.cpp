/*
 * Carries a call's transport and timer requests out on network connection objects and Win32
 * timers. A channel number is a connection's handle; the map holds a pointer for outgoing and
 * attached connections until they are detached. Requests turn the number back into a connection
 * first, and an unknown one yields false, 0 or no action.
 */
#include "call/CallNetTransport.h"

#include <ctime>

CCallNetTransport::CCallNetTransport(HWND owner) : m_owner(owner) {}

CCallNetTransport::~CCallNetTransport() {
  for (auto& [handle, connection] : m_connections) connection->Detach();
  m_connections.clear();
  CloseListener();
}

uint16_t CCallNetTransport::ListenPort() const { return m_listener ? m_listener->GetPort() : 0; }

// The map comes first; a handle not kept there, such as one not yet attached, is looked up
// globally. The result can be null, so callers test it.
CNetConnectionPtr CCallNetTransport::Find(CallChannel channel) const {
  const auto it = m_connections.find(channel);
  if (it != m_connections.end()) return it->second;
  return CNetConnection::FromHandle(static_cast<LPARAM>(channel));
}

CallChannel CCallNetTransport::Connect(uint32_t address, uint16_t port) {
  CNetConnectionPtr connection = CNetConnection::Create();
  if (!connection) return 0;
  connection->SetOwner(m_owner);
  connection->SetPeerAddress(address, port);
  if (!connection->Connect()) return 0;
  // The handle is read before the move empties the pointer. A failed connect returns 0 earlier and
  // leaves no map entry.
  const CallChannel channel = static_cast<CallChannel>(connection->Handle());
  m_connections[channel] = std::move(connection);
  return channel;
}

CallListenResult CCallNetTransport::Listen(uint16_t port) {
  // Closing first keeps at most one listener at a time.
  CloseListener();
  m_listener = CNetListener::Create();
  if (!m_listener) return CallListenResult::CreateFailed;
  return m_listener->Open(m_owner, port) ? CallListenResult::Opened : CallListenResult::OpenFailed;
}

void CCallNetTransport::CloseListener() {
  if (m_listener) m_listener->Close();
  m_listener.reset();
}

bool CCallNetTransport::TakeRecord(CallChannel channel, RECORD_HEADER*& record) {
  // Goes past the map, so the channel need not be a connection kept here.
  CNetChannelPtr source = CNetChannel::FromHandle(static_cast<LPARAM>(channel));
  return source && source->TakeRecord(record);
}

bool CCallNetTransport::SendRecord(CallChannel channel, const RECORD_HEADER& record) {
  CNetConnectionPtr connection = Find(channel);
  return connection && connection->SendRecord(record);
}

void CCallNetTransport::Close(CallChannel channel) {
  if (CNetConnectionPtr connection = Find(channel)) connection->Close();
}

void CCallNetTransport::Abort(CallChannel channel) {
  if (CNetConnectionPtr connection = Find(channel)) connection->Abort();
}

void CCallNetTransport::Attach(CallChannel channel) {
  CNetConnectionPtr connection = Find(channel);
  if (!connection) return;
  connection->Attach();
  m_connections[channel] = std::move(connection);
}

void CCallNetTransport::Detach(CallChannel channel) {
  if (CNetConnectionPtr connection = Find(channel)) connection->Detach();
  // Erasing a channel that was never kept does nothing.
  m_connections.erase(channel);
}

uint32_t CCallNetTransport::GetPeerAddress(CallChannel channel) {
  CNetConnectionPtr connection = Find(channel);
  return connection ? connection->GetPeerAddress() : 0;
}

bool CCallNetTransport::IsOutgoing(CallChannel channel) {
  CNetConnectionPtr connection = Find(channel);
  return connection && connection->IsOutgoing();
}

bool CCallNetTransport::ResolveHost(const std::string& name, uint32_t& hostOrderAddress) {
  if (name.empty()) return false;
  const hostent* host = gethostbyname(name.c_str());
  if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0]) {
    return false;
  }
  u_long address;
  memcpy(&address, host->h_addr_list[0], sizeof(address));
  hostOrderAddress = ntohl(address);
  return true;
}

// With no callback, expiry reaches the window as WM_TIMER; reusing an id restarts that timer.
void CCallWindowTimers::SetTimer(unsigned id, unsigned milliseconds) { ::SetTimer(m_window, id, milliseconds, nullptr); }

void CCallWindowTimers::KillTimer(unsigned id) { ::KillTimer(m_window, id); }

// Wall-clock seconds, which can jump when the system time is changed.
int64_t CCallWindowTimers::Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Milliseconds since system start, unaffected by clock changes, so suited to measuring intervals.
int64_t CCallWindowTimers::SteadyMs() { return static_cast<int64_t>(::GetTickCount64()); }
