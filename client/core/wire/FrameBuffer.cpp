/*
 * Queues received bytes in one array and hands them out as decoded records. Append copies bytes in
 * and lets Scan count the frames that are now whole; ExtractRecord decodes at m_begin and lowers
 * that count. The offsets keep the order m_begin <= m_scan <= m_end, and MakeRoom shifts all three
 * together.
 */
#include "wire/FrameBuffer.h"

#include <cstdlib>
#include <cstring>

#include "wire/LittleEndian.h"
#include "wire/RecordCodec.h"
#include "wire/WireArchive.h"

// A failed allocation leaves a capacity of 0, so the first Append tries to allocate again.
CFrameBuffer::CFrameBuffer()
    : m_data(static_cast<uint8_t*>(std::malloc(kInitialCapacity))),
      m_capacity(m_data ? kInitialCapacity : 0) {}

CFrameBuffer::~CFrameBuffer() { std::free(m_data); }

void CFrameBuffer::Clear() {
  m_begin = m_end = m_scan = 0;
  m_complete = 0;
  m_bad = false;
}

bool CFrameBuffer::MakeRoom(size_t n) {
  const size_t held = Held();
  if (n > SIZE_MAX / 2 - held) return false;
  // Room ran out at the end although half the array would do, so more than half of it lies in
  // front of m_begin.
  if (held + n <= m_capacity / 2) {
    // What slides down is less than what was taken since the last slide.
    std::memmove(m_data, m_data + m_begin, held);
  } else {
    size_t capacity = m_capacity > SIZE_MAX / 4 ? SIZE_MAX / 2 : 2 * m_capacity;
    // Doubling may not be enough: with 1024 bytes of capacity, 600 held and 2000 new, 2048 is
    // raised to 2600.
    if (capacity < held + n) capacity = held + n;
    auto* grown = static_cast<uint8_t*>(std::malloc(capacity));
    if (!grown) return false;
    if (held) std::memcpy(grown, m_data + m_begin, held);
    std::free(m_data);
    m_data = grown;
    m_capacity = capacity;
  }
  // Needs the old m_begin, so it comes before the reset to 0.
  m_scan -= m_begin;
  m_end = held;
  m_begin = 0;
  return true;
}

bool CFrameBuffer::Append(const uint8_t* bytes, size_t n) {
  if (n == 0) return true;
  if (n > m_capacity - m_end && !MakeRoom(n)) return false;
  std::memcpy(m_data + m_end, bytes, n);
  m_end += n;
  Scan();
  return true;
}

// The checks in the order of HasFrame: a frame is judged once its header and
// the bytes its length announces have arrived; a negative length at once.
void CFrameBuffer::Scan() {
  while (!m_bad && m_end - m_scan >= kWireHeaderSize) {
    const uint8_t* frame = m_data + m_scan;
    const auto length = static_cast<int16_t>(wire::LoadLE16(frame + 2));
    if (length >= 0 && m_end - m_scan < static_cast<size_t>(length) + kWireHeaderSize) return;
    if (frame[0] != kWireMagic || length < 4) {
      m_bad = true;
      return;
    }
    m_scan += static_cast<size_t>(length) + kWireHeaderSize;
    ++m_complete;
  }
}

FrameResult CFrameBuffer::HasFrame() const {
  // Whole frames in front of a bad one are still delivered before the error shows.
  if (m_complete > 0) return FrameResult::Complete;
  return m_bad ? FrameResult::ProtocolError : FrameResult::NoFrame;
}

FrameResult CFrameBuffer::ExtractRecord(RECORD_HEADER*& record) {
  record = nullptr;
  const FrameResult result = HasFrame();
  if (result != FrameResult::Complete) return result;
  const size_t size = DecodeRecord(m_data + m_begin, Held(), record);
  if (size == 0) return FrameResult::ProtocolError;
  m_begin += size;
  --m_complete;
  if (m_begin == m_end) {
    m_begin = m_end = m_scan = 0;
  }
  return FrameResult::Complete;
}
