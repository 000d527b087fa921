// Turns records into frames and back, and allocates and frees records by type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "wire/Records.h"
#include "wire/WireArchive.h"

// Writes one frame: header, variant and the type's fields in wire order; null
// texts travel as empty texts. False, with nothing left allocated, when memory
// runs out or the frame would exceed 32,767 bytes after the header. The caller
// keeps its record.
bool EncodeRecord(const RECORD_HEADER& record, WIRE_FRAME& out);

// Decodes the complete frame at the start of frame (size bytes available) into
// a new record and returns the frame's size, or 0 and no record when the frame
// is malformed, truncated or memory runs out. A type without fields, and any
// type number without a layout, gives a bare RECORD_HEADER. The caller frees
// the record with FreeRecord.
size_t DecodeRecord(const uint8_t* frame, size_t size, RECORD_HEADER*& record);

// Frees every text, blob and item array that the record owns, then the record.
// False for null. Only for records from DecodeRecord or the allocators.
bool FreeRecord(RECORD_HEADER* record);

// Zeroed storage of the structure of the given type, with type set; null when
// memory runs out.
RECORD_HEADER* AllocRecord(uint32_t type);

// Zeroed storage for one record structure (with its type set), or for an array
// of n zeroed items when n is not 0.
template <class T>
T* AllocRecord(size_t n = 0) {
  T* p = static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
  if constexpr (std::is_base_of_v<RECORD_HEADER, T>) {
    if (p && n == 0) p->type = T::kType;
  }
  return p;
}
