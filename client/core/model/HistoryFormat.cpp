/*
 * Reads history records in place from the mapped files and builds the bytes of new ones. Each
 * count, offset and length from the files is checked against the view sizes before use, and
 * entry.text points into the view, so it lives no longer than the mapping.
 */
#include "model/HistoryFormat.h"

#include "wire/LittleEndian.h"

using wire::LoadLE16;
using wire::LoadLE32;

uint32_t ReadHistoryCount(const HISTORY_VIEW& view) {
  if (!view.index || view.indexSize < kHistoryHeaderSize) return 0;
  return LoadLE32(view.index);
}

bool ReadHistoryRecord(const HISTORY_VIEW& view, uint32_t n, HISTORY_ENTRY& entry) {
  if (n >= ReadHistoryCount(view) || !view.records) return false;
  const uint64_t slot = kHistoryHeaderSize + 4ull * n;
  if (slot + 4 > view.indexSize) return false;
  const uint64_t offset = LoadLE32(view.index + slot);
  // The text is handed out as 16-bit units, hence the even offset. The 64-bit sum cannot wrap.
  if (offset % 2 != 0 || offset < kHistoryHeaderSize || offset + 6 > view.recordsSize) return false;
  const uint8_t* record = view.records + offset;
  const uint8_t* text = record + 6;
  const size_t units = (view.recordsSize - offset - 6) / 2;
  size_t length = 0;
  while (length < units && LoadLE16(text + 2 * length) != 0) ++length;
  if (length == units) return false;
  entry.time = LoadLE32(record);
  entry.direction = LoadLE16(record + 4);
  entry.text = reinterpret_cast<const WideChar*>(text);
  entry.length = length;
  return true;
}

std::vector<uint8_t> EncodeHistoryRecord(uint32_t time, int direction, const WideChar* text, size_t length) {
  // The zero fill supplies the terminator: two units take 6 + 4 + 2 = 12 bytes.
  std::vector<uint8_t> bytes(6 + 2 * length + 2, 0);
  wire::StoreLE32(bytes.data(), time);
  wire::StoreLE16(bytes.data() + 4, static_cast<uint32_t>(direction));
  for (size_t i = 0; i < length; ++i) wire::StoreLE16(bytes.data() + 6 + 2 * i, static_cast<uint16_t>(text[i]));
  return bytes;
}
