// The peer's key-frame requests, carried out at most once a second: a key
// frame costs the bytes of many delta frames, and a peer may send its
// requests as fast as it likes.
#pragma once

#include <cstdint>

// The least time between two key frames that requests bring about.
constexpr int64_t kKeyFrameRequestIntervalMs = 1000;

class CKeyFrameRequests {
 public:
  // A request at this time (milliseconds of a steady clock): true when a key
  // frame is to be made now; otherwise the request waits for the interval's
  // end, and more requests meanwhile add nothing.
  bool Request(int64_t nowMs);
  // Asked now and then: true when a waiting request is to be carried out now.
  bool Due(int64_t nowMs);
  // A new call: nothing made, nothing waiting.
  void Reset() { *this = CKeyFrameRequests(); }

 private:
  bool Allowed(int64_t nowMs) const { return !m_made || nowMs - m_lastMs >= kKeyFrameRequestIntervalMs; }

  bool m_made = false;
  int64_t m_lastMs = 0;
  bool m_waiting = false;
};
