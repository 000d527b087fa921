// Which side deletes a worker object: its owner, when it lets go of a worker
// that has ended, or the worker, when it ends after its owner let go. One
// state word changed atomically decides it, so exactly one side deletes the
// object, and neither touches it afterwards.
#pragma once

#include <atomic>
#include <cstdint>

class CWorkerLife {
 public:
  // The owner, before it starts the worker's thread.
  void Started() { m_state.store(kRunning); }
  // The owner lets go: true when the worker has ended (or never ran), and the
  // owner deletes it.
  bool Release() { return !(m_state.fetch_or(kReleased) & kRunning); }
  // The worker ends (also when its thread could not start): true when its
  // owner has let go, and the worker deletes itself.
  bool Finish() { return (m_state.fetch_and(~kRunning) & kReleased) != 0; }
  bool IsRunning() const { return (m_state.load() & kRunning) != 0; }

 private:
  static constexpr uint32_t kRunning = 1;
  static constexpr uint32_t kReleased = 2;
  std::atomic<uint32_t> m_state{0};
};
