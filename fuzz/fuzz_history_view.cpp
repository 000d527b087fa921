// Hostile history files as a viewer maps them: the first two bytes of the
// input split it into an index file and a records file; every record the
// index names is read. A record that reads must lie wholly inside the
// records view, terminator included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/HistoryFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8)) % (size - 1);
  // Copies, so that ASan sees the exact ends of each view.
  std::vector<uint8_t> index(data + 2, data + 2 + split);
  std::vector<uint8_t> records(data + 2 + split, data + size);
  HISTORY_VIEW view{index.data(), index.size(), records.data(), records.size()};
  const uint32_t count = ReadHistoryCount(view);
  for (uint32_t n = 0; n < count && n < 4096; ++n) {
    HISTORY_ENTRY entry;
    if (!ReadHistoryRecord(view, n, entry)) continue;
    const auto* text = reinterpret_cast<const uint8_t*>(entry.text);
    if (text < records.data() || text + 2 * entry.length + 2 > records.data() + records.size()) __builtin_trap();
    if (text[2 * entry.length] != 0 || text[2 * entry.length + 1] != 0) __builtin_trap();
  }
  return 0;
}
