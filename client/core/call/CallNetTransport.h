// The call engine's transport and timers on Windows: connections and the
// listener of the client's transport owned by the call view's window, and
// that window's timers. The window passes WM_TRANSPORT_RECORD (lParam) to
// CCallEngine::OnChannelRecord and WM_TIMER (wParam) to CCallEngine::OnTimer.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <unordered_map>

#include "call/CallPorts.h"
#include "transport/NetChannel.h"

class CCallNetTransport : public ICallTransport {
 public:
  explicit CCallNetTransport(HWND owner);
  // Lets go of every connection still held (they close on their own) and
  // deletes the listener.
  ~CCallNetTransport() override;
  CCallNetTransport(const CCallNetTransport&) = delete;
  CCallNetTransport& operator=(const CCallNetTransport&) = delete;

  // The port the listener is bound to, 0 without one.
  uint16_t ListenPort() const;

  CallChannel Connect(uint32_t address, uint16_t port) override;
  CallListenResult Listen(uint16_t port) override;
  void CloseListener() override;
  bool TakeRecord(CallChannel channel, RECORD_HEADER*& record) override;
  bool SendRecord(CallChannel channel, const RECORD_HEADER& record) override;
  void Close(CallChannel channel) override;
  void Abort(CallChannel channel) override;
  void Attach(CallChannel channel) override;
  void Detach(CallChannel channel) override;
  uint32_t GetPeerAddress(CallChannel channel) override;
  bool IsOutgoing(CallChannel channel) override;
  bool ResolveHost(const std::string& name, uint32_t& hostOrderAddress) override;

 private:
  // A connection this side holds, or else one the transport still has.
  CNetConnectionPtr Find(CallChannel channel) const;

  HWND m_owner;
  std::unordered_map<CallChannel, CNetConnectionPtr> m_connections;
  CNetListenerPtr m_listener;
};

class CCallWindowTimers : public ICallTimers {
 public:
  explicit CCallWindowTimers(HWND window) : m_window(window) {}
  void SetTimer(unsigned id, unsigned milliseconds) override;
  void KillTimer(unsigned id) override;
  int64_t Now() override;
  int64_t SteadyMs() override;

 private:
  HWND m_window;
};
