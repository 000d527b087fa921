/*
 * Grants a key-frame request or keeps it as one waiting flag that Due retries.
 */
#include "call/KeyFrameRequests.h"

bool CKeyFrameRequests::Request(int64_t nowMs) {
  if (!Allowed(nowMs)) {
    m_waiting = true;
    return false;
  }
  m_made = true;
  m_lastMs = nowMs;
  m_waiting = false;
  return true;
}

bool CKeyFrameRequests::Due(int64_t nowMs) { return m_waiting && Request(nowMs); }
