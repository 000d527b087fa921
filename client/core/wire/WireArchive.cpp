/*
 * Moves record fields into and out of frame bytes through one set of field methods, which store or
 * load their argument depending on which Begin ran last. Writes pass through Reserve, which grows
 * a heap buffer that Finish hands to the caller's frame; reads pass through Take, which steps
 * through the caller's own bytes. Both advance one position under one limit. The first failure
 * sticks until the next Begin, so later fields do nothing.
 */
#include "wire/WireArchive.h"

#include <cstring>

#include "wire/LittleEndian.h"
#include "wire/TextConversion.h"

namespace {

constexpr size_t kGrowthStep = 1024;

// The UTF-16 units of one text, on the stack when short.
class UnitBuffer {
 public:
  // A null get() means only that memory ran out: 0 to 256 units use the inline array, 257 or more
  // the heap.
  explicit UnitBuffer(size_t count)
      : m_units(count <= kInline ? m_inline
                                 : static_cast<WideChar*>(std::malloc(count * sizeof(WideChar)))) {}
  ~UnitBuffer() {
    if (m_units != m_inline) std::free(m_units);
  }
  // A copy would point into the other object's inline array or free its heap block twice.
  UnitBuffer(const UnitBuffer&) = delete;
  UnitBuffer& operator=(const UnitBuffer&) = delete;
  WideChar* get() const { return m_units; }

 private:
  static constexpr size_t kInline = 256;
  WideChar m_inline[kInline];
  WideChar* m_units;
};

// Takes bytes rather than units because a text can start at an odd offset, for instance after a U8
// field.
void LoadUnits(const uint8_t* bytes, size_t count, WideChar* units) {
  for (size_t i = 0; i < count; ++i) {
    units[i] = static_cast<WideChar>(wire::LoadLE16(bytes + 2 * i));
  }
}

}  // namespace

CWireArchive::~CWireArchive() { std::free(m_buffer); }

// Only the frame's address is kept, so the frame must live until Finish. An unfinished earlier
// buffer is dropped.
void CWireArchive::Begin(WIRE_FRAME& frame) {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_position = 0;
  m_limit = kWireMaxFrameSize;
  m_input = nullptr;
  m_frame = &frame;
  m_reading = false;
  m_failed = false;
  if (uint8_t* p = Reserve(kWireHeaderSize)) {
    p[0] = kWireMagic;
    p[1] = p[2] = p[3] = 0;
  }
}

// The input is borrowed and must stay valid while fields are read. With a size below the header
// the position starts beyond the limit; m_failed then keeps the subtractions in Take and CanHold
// from wrapping.
void CWireArchive::Begin(const uint8_t* frame, size_t size) {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_frame = nullptr;
  m_input = frame;
  m_limit = size;
  m_position = kWireHeaderSize;
  m_reading = true;
  m_failed = size < kWireHeaderSize;
}

void CWireArchive::SetType(uint8_t type) {
  if (!m_reading && m_buffer) m_buffer[1] = type;
}

bool CWireArchive::Finish() {
  if (m_reading) return false;
  if (m_failed || !m_buffer) {
    std::free(m_buffer);
    m_buffer = nullptr;
    return false;
  }
  wire::StoreLE16(m_buffer + 2, static_cast<uint32_t>(m_position - kWireHeaderSize));
  // When the shrinking realloc fails, the old block is still valid and goes out untrimmed.
  if (auto* trimmed = static_cast<uint8_t*>(std::realloc(m_buffer, m_position))) m_buffer = trimmed;
  m_frame->bytes.reset(m_buffer);
  m_frame->length = static_cast<uint32_t>(m_position);
  // The frame holds the buffer now, so the destructor must not free it too.
  m_buffer = nullptr;
  m_capacity = 0;
  return true;
}

void CWireArchive::Fail() { m_failed = true; }

// The 64-bit argument lets a 32-bit count times an item size be tested without wrapping.
bool CWireArchive::CanHold(uint64_t bytes) const {
  return !m_failed && bytes <= m_limit - m_position;
}

// Writing: room for n more bytes. Past the largest frame the write fails
// without allocating; otherwise the buffer grows to the next multiple of 1 KiB
// strictly above the size needed.
uint8_t* CWireArchive::Reserve(size_t n) {
  if (m_failed) return nullptr;
  // Comparing with the space left, not adding first, keeps a huge n from overflowing.
  if (n > m_limit - m_position) {
    Fail();
    return nullptr;
  }
  const size_t needed = m_position + n;
  if (needed > m_capacity) {
    // Needing 1000 bytes gives 1024; needing 1024 gives 2048.
    const size_t capacity = (needed / kGrowthStep + 1) * kGrowthStep;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, capacity));
    if (!grown) {
      Fail();
      return nullptr;
    }
    m_buffer = grown;
    m_capacity = capacity;
  }
  // Valid only until the next Reserve, which may move the buffer.
  uint8_t* p = m_buffer + m_position;
  m_position = needed;
  return p;
}

// Reading: the next n bytes of the frame, or null (and failure) past its end.
const uint8_t* CWireArchive::Take(size_t n) {
  if (m_failed) return nullptr;
  if (n > m_limit - m_position) {
    Fail();
    return nullptr;
  }
  const uint8_t* p = m_input + m_position;
  m_position += n;
  return p;
}

// After a failed read the value keeps what it held before; U16 and U32 do the same.
void CWireArchive::U8(uint8_t& value) {
  if (m_reading) {
    if (const uint8_t* p = Take(1)) value = p[0];
  } else if (uint8_t* p = Reserve(1)) {
    p[0] = value;
  }
}

void CWireArchive::U16(uint16_t& value) {
  if (m_reading) {
    if (const uint8_t* p = Take(2)) value = wire::LoadLE16(p);
  } else if (uint8_t* p = Reserve(2)) {
    wire::StoreLE16(p, value);
  }
}

void CWireArchive::U32(uint32_t& value) {
  if (m_reading) {
    if (const uint8_t* p = Take(4)) value = wire::LoadLE32(p);
  } else if (uint8_t* p = Reserve(4)) {
    wire::StoreLE32(p, value);
  }
}

void CWireArchive::Block16(WIRE_GUID& value) {
  if (m_reading) {
    if (const uint8_t* p = Take(16)) {
      value.data1 = wire::LoadLE32(p);
      value.data2 = wire::LoadLE16(p + 4);
      value.data3 = wire::LoadLE16(p + 6);
      std::memcpy(value.data4, p + 8, 8);
    }
  } else if (uint8_t* p = Reserve(16)) {
    wire::StoreLE32(p, value.data1);
    wire::StoreLE16(p + 4, value.data2);
    wire::StoreLE16(p + 6, value.data3);
    std::memcpy(p + 8, value.data4, 8);
  }
}

void CWireArchive::Blob(uint8_t*& data, uint32_t& length) {
  if (m_reading) {
    uint32_t count = 0;
    U32(count);
    // The count is checked against the frame before malloc, so a false count cannot cause a large
    // allocation.
    const uint8_t* p = Take(count);
    if (!p) return;
    if (count) {
      data = static_cast<uint8_t*>(std::malloc(count));
      if (!data) {
        Fail();
        return;
      }
      std::memcpy(data, p, count);
    }
    // Set last, so a failed read never leaves a length without its data.
    length = count;
    return;
  }
  if (length && !data) {
    Fail();
    return;
  }
  uint32_t count = length;
  U32(count);
  if (uint8_t* p = Reserve(count); p && count) std::memcpy(p, data, count);
}

// Writing: the byte count, the units and the terminator.
void CWireArchive::PutUnits(const WideChar* units, size_t count) {
  // This bound also keeps the byte count below within 32 bits.
  if (count > (m_limit - kWireHeaderSize) / 2) {  // can never fit a frame
    Fail();
    return;
  }
  // The count includes the terminator: 3 units travel as 8 bytes, an empty text as 2.
  uint32_t bytes = static_cast<uint32_t>(count * 2 + 2);
  U32(bytes);
  uint8_t* p = Reserve(bytes);
  if (!p) return;
  for (size_t i = 0; i < count; ++i) wire::StoreLE16(p + 2 * i, static_cast<uint16_t>(units[i]));
  wire::StoreLE16(p + 2 * count, 0);
}

// Reading: takes a text's count and bytes and gives the units before its first
// 0x0000 (all of them when it has none); a stray odd byte is ignored.
const uint8_t* CWireArchive::TakeUnits(size_t& count) {
  uint32_t bytes = 0;
  U32(bytes);
  const uint8_t* p = Take(bytes);
  count = 0;
  if (!p) return nullptr;
  // 7 bytes give 3 units. The position has already passed all 7, so the next field starts
  // correctly wherever the text ends.
  const size_t units = bytes / 2;
  while (count < units && (p[2 * count] | p[2 * count + 1]) != 0) ++count;
  return p;
}

void CWireArchive::WideText(WideChar*& text) {
  if (m_reading) {
    size_t count;
    const uint8_t* p = TakeUnits(count);
    if (!p) return;
    auto* units = static_cast<WideChar*>(std::malloc((count + 1) * sizeof(WideChar)));
    if (!units) {
      Fail();
      return;
    }
    LoadUnits(p, count, units);
    units[count] = 0;
    text = units;
    return;
  }
  // A null text keeps count 0, so PutUnits never touches the pointer.
  size_t count = 0;
  if (text) {
    while (text[count] != 0) ++count;
  }
  PutUnits(text, count);
}

void CWireArchive::Text(char*& text) {
  if (m_reading) {
    size_t count;
    const uint8_t* p = TakeUnits(count);
    if (!p) return;
    UnitBuffer units(count);
    if (!units.get()) {
      Fail();
      return;
    }
    LoadUnits(p, count, units.get());
    // The first pass only measures; the second fills a buffer of exactly that size.
    const size_t length = wire::WideToNarrow(units.get(), count, nullptr, 0);
    auto* narrow = static_cast<char*>(std::malloc(length + 1));
    if (!narrow) {
      Fail();
      return;
    }
    const size_t written = wire::WideToNarrow(units.get(), count, narrow, length);
    // A conversion returns the full size needed, which may exceed what it wrote, so the
    // terminator's index is capped at the allocation.
    narrow[written < length ? written : length] = '\0';
    text = narrow;
    return;
  }
  if (m_failed) return;
  const size_t length = text ? std::strlen(text) : 0;
  if (length > 2 * kWireMaxFrameSize) {  // more than any code page can fit into a frame
    Fail();
    return;
  }
  // A refused conversion gives 0 here and travels as an empty text, not as a failure.
  const size_t count = wire::NarrowToWide(text, length, nullptr, 0);
  UnitBuffer units(count);
  if (!units.get()) {
    Fail();
    return;
  }
  const size_t written = wire::NarrowToWide(text, length, units.get(), count);
  PutUnits(units.get(), written < count ? written : count);
}
