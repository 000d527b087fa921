#pragma once
// Packed 24-bit pictures as the tests build them.

#include <cstddef>

namespace lmvideo {

// Bytes per row of a 24-bit picture `w` pixels wide: rows end on four bytes.
inline size_t Stride(int w) { return (3 * static_cast<size_t>(w) + 3) & ~size_t{3}; }

}  // namespace lmvideo
