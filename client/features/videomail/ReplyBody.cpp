/*
 * Sets how large a reply body may get and collects it in a malloc'ed buffer that grows on demand.
 * A reader checks LengthAcceptable first, then alternates Room and Take until a read brings
 * nothing, asks Whole for the verdict and gets the block from Release.
 */
#include "videomail/ReplyBody.h"

#include <cstdlib>

namespace {

constexpr size_t kFirstCapacity = 64u << 10;

}  // namespace

REPLY_BODY_LIMIT MessageBodyLimit(uint32_t listedSize) {
  REPLY_BODY_LIMIT limit;
  limit.listedSize = listedSize;
  limit.maximum = kVMailMaxMessageBytes;
  if (listedSize > 0) {
    // Worked in 64 bits, since four times a large size overflows 32. A listed 1 MiB allows 5 MiB;
    // from 15.75 MiB up the 64 MiB maximum stands.
    const uint64_t most = static_cast<uint64_t>(listedSize) * kVMailListedSizeFactor + kVMailListedSizeMargin;
    if (most < limit.maximum) limit.maximum = static_cast<uint32_t>(most);
  }
  return limit;
}

REPLY_BODY_LIMIT DiscardedBodyLimit() {
  REPLY_BODY_LIMIT limit;
  limit.maximum = kVMailMaxDiscardedReplyBytes;
  return limit;
}

CReplyBody::CReplyBody(const REPLY_BODY_LIMIT& limit, bool hasLength, uint32_t contentLength)
    : m_limit(limit), m_hasLength(hasLength), m_contentLength(contentLength) {}

CReplyBody::~CReplyBody() { std::free(m_buffer); }

bool CReplyBody::LengthAcceptable() const { return !m_hasLength || m_contentLength <= m_limit.maximum; }

uint32_t CReplyBody::Most() const {
  return m_hasLength && m_contentLength < m_limit.maximum ? m_contentLength : m_limit.maximum;
}

size_t CReplyBody::GrownCapacity(size_t capacity, size_t needed, size_t ceiling) {
  // With a capacity of 64 KiB, 200 needed and a ceiling of 250, it doubles once to 128, stops
  // because 128 exceeds 125, and returns 250.
  size_t grown = capacity < kFirstCapacity ? kFirstCapacity : capacity;
  while (grown < needed && grown <= ceiling / 2) grown *= 2;
  // Where doubling would pass the ceiling, the ceiling.
  return grown < needed || grown > ceiling ? ceiling : grown;
}

uint8_t* CReplyBody::Room(uint32_t available, uint32_t& size) {
  // One byte past the most shows a body that runs over.
  const uint64_t room = static_cast<uint64_t>(Most()) + 1 - m_held;
  size = available ? available : 1;
  if (size > room) size = static_cast<uint32_t>(room);
  const size_t needed = static_cast<size_t>(m_held) + size;
  if (needed > m_capacity) {
    const size_t capacity = GrownCapacity(m_capacity, needed, static_cast<size_t>(Most()) + 1);
    // The old pointer stays in m_buffer when realloc fails, so the destructor can still free it.
    auto* grown = static_cast<uint8_t*>(std::realloc(m_buffer, capacity));
    if (!grown) return nullptr;
    m_buffer = grown;
    m_capacity = capacity;
  }
  return m_buffer + m_held;
}

bool CReplyBody::Take(uint32_t bytes) {
  m_held += bytes;
  return m_held <= Most();
}

bool CReplyBody::Whole() const {
  if (m_hasLength) return m_held == m_contentLength;
  return m_held >= m_limit.listedSize;
}

uint8_t* CReplyBody::Release() {
  uint8_t* bytes = m_held ? m_buffer : nullptr;
  // Room may have allocated for a read that brought nothing.
  if (!m_held) std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_held = 0;
  return bytes;
}
