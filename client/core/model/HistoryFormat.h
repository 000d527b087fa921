// The message history's two files. The records file ("hst"): a 64-byte zero
// header, then records of time (u32 LE, Unix seconds), direction (u16 LE, 1
// sent by the owner, 0 received) and the text in UTF-16LE with one 0 unit.
// The index file ("idx"): a 64-byte header whose first u32 is the record
// count, then one u32 per record, its offset in the records file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/Records.h"

constexpr size_t kHistoryHeaderSize = 64;

// Both files as mapped by a viewer, with the count the index held then.
struct HISTORY_VIEW {
  const uint8_t* index = nullptr;
  size_t indexSize = 0;
  const uint8_t* records = nullptr;
  size_t recordsSize = 0;
};

// The count in an index header; 0 when the header is short.
uint32_t ReadHistoryCount(const HISTORY_VIEW& view);

struct HISTORY_ENTRY {
  uint32_t time;
  int direction;
  const WideChar* text;  // inside the records view, 0-terminated
  size_t length;         // units before the terminator
};

// Record n through the views: false when n is not below the header's count,
// its index entry or its record lies outside the views, its offset is odd, or
// its text has no terminator inside the records view.
bool ReadHistoryRecord(const HISTORY_VIEW& view, uint32_t n, HISTORY_ENTRY& entry);

// The bytes of one record as appended to the records file.
std::vector<uint8_t> EncodeHistoryRecord(uint32_t time, int direction, const WideChar* text, size_t length);
