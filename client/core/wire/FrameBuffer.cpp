#include "wire/FrameBuffer.h"

#include <cstdlib>
#include <cstring>

#include "wire/LittleEndian.h"
#include "wire/RecordCodec.h"
#include "wire/WireArchive.h"

CFrameBuffer::CFrameBuffer()
    : m_data(static_cast<uint8_t*>(std::malloc(kInitialCapacity))),
      m_capacity(m_data ? kInitialCapacity : 0) {}

CFrameBuffer::~CFrameBuffer() { std::free(m_data); }

bool CFrameBuffer::Append(const uint8_t* bytes, size_t n) {
  if (n == 0) return true;
  if (n > m_capacity - m_held) {
    if (n > SIZE_MAX - m_held) return false;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, m_held + n));
    if (!grown) return false;
    m_data = grown;
    m_capacity = m_held + n;
  }
  std::memcpy(m_data + m_held, bytes, n);
  m_held += n;
  return true;
}

FrameResult CFrameBuffer::HasFrame() const {
  if (m_held < kWireHeaderSize) return FrameResult::NoFrame;
  const auto length = static_cast<int16_t>(wire::LoadLE16(m_data + 2));
  if (length >= 0 && m_held < static_cast<size_t>(length) + kWireHeaderSize) {
    return FrameResult::NoFrame;
  }
  if (m_data[0] != kWireMagic) return FrameResult::ProtocolError;
  if (length < 4) return FrameResult::ProtocolError;
  return FrameResult::Complete;
}

FrameResult CFrameBuffer::ExtractRecord(RECORD_HEADER*& record) {
  record = nullptr;
  const FrameResult result = HasFrame();
  if (result != FrameResult::Complete) return result;
  const size_t size = DecodeRecord(m_data, m_held, record);
  if (size == 0) return FrameResult::ProtocolError;
  std::memmove(m_data, m_data + size, m_held - size);
  m_held -= size;
  return FrameResult::Complete;
}
