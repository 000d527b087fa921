#pragma once
// A loopback port for a test to name: one the system chose a moment ago and
// that nothing holds any more (a peer that is not there, or a port a stand-in
// is told to bind).

#include <cstdint>

namespace lmtest {

// socketType: SOCK_STREAM or SOCK_DGRAM; 0 when no socket could be bound.
uint16_t UnusedLoopbackPort(int socketType);

}  // namespace lmtest
