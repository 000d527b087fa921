// Arbitrary bytes arriving in pieces at a channel's receive buffer: every
// record taken out is re-encoded, decoded again and freed. A decoded record
// always encodes, and a record that has travelled once travels unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wire/FrameBuffer.h"
#include "wire/RecordCodec.h"

namespace {

void CheckRecord(const RECORD_HEADER& record) {
  WIRE_FRAME first;
  if (!EncodeRecord(record, first)) __builtin_trap();
  RECORD_HEADER* again = nullptr;
  if (DecodeRecord(first.bytes.get(), first.length, again) != first.length) __builtin_trap();
  WIRE_FRAME second;
  if (!EncodeRecord(*again, second)) __builtin_trap();
  if (second.length != first.length ||
      std::memcmp(second.bytes.get(), first.bytes.get(), first.length) != 0) {
    __builtin_trap();
  }
  FreeRecord(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the size of the pieces in which the bytes arrive.
  const size_t piece = data[0] % 64 + 1;
  ++data;
  --size;
  CFrameBuffer buffer;
  for (size_t i = 0; i < size; i += piece) {
    const size_t n = size - i < piece ? size - i : piece;
    if (!buffer.Append(data + i, n)) return 0;
    for (;;) {
      const FrameResult expected = buffer.HasFrame();
      RECORD_HEADER* record = nullptr;
      const FrameResult result = buffer.ExtractRecord(record);
      if (result != expected && expected != FrameResult::Complete) __builtin_trap();
      if (result != FrameResult::Complete) {
        if (record) __builtin_trap();
        if (result == FrameResult::ProtocolError) return 0;  // the channel aborts
        break;
      }
      CheckRecord(*record);
      if (!FreeRecord(record)) __builtin_trap();
    }
  }
  return 0;
}
