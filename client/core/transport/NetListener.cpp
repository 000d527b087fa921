#include "transport/NetChannel.h"
#include "transport/NetThread.h"

CNetListener::CNetListener() = default;

CNetListener::~CNetListener() { Close(); }

CNetListenerPtr CNetListener::Create() {
  CNetListenerPtr listener(new (std::nothrow) CNetListener);
  if (!listener || !listener->Register(listener)) return nullptr;
  return listener;
}

bool CNetListener::Open(HWND owner, uint16_t port) {
  SetOwner(owner);
  if (m_accept) return false;
  m_accept.reset(new (std::nothrow) CNetAcceptThread(*this));
  if (!m_accept || !m_accept->IsValid()) {
    m_accept.reset();
    return false;
  }
  if (!m_accept->Listen(port)) {
    m_accept.reset();
    return false;
  }
  return true;
}

uint16_t CNetListener::GetPort() const { return m_accept ? m_accept->Port() : 0; }

// The accept thread sees its stop flag before anything else, so a requested
// stop injects no error.
void CNetListener::Close() { m_accept.reset(); }
