// The reply body of an exchange with the video mail server: how much of it
// may be held, the buffer it grows in, and whether a body that ended is
// whole. Portable: tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

// The most a download ever holds, and all it may hold when the message's
// size is not listed: bounds the memory and the time an endless or oversized
// body takes.
constexpr uint32_t kVMailMaxMessageBytes = 64u << 20;
// The most a reply that is read and dropped ("Put", "Copy") may bring.
constexpr uint32_t kVMailMaxDiscardedReplyBytes = 64u << 10;
// A recording's file is larger than its listed size: the list gives the bytes
// its streams counted, without the file's header, the 4-byte header of every
// sample and what the sender's last statistics missed. A listed message's
// body may reach this many times its listed size and kVMailListedSizeMargin
// more (never more than kVMailMaxMessageBytes).
constexpr uint32_t kVMailListedSizeFactor = 4;
constexpr uint32_t kVMailListedSizeMargin = 1u << 20;

// What an exchange accepts of a reply body.
struct REPLY_BODY_LIMIT {
  uint32_t maximum = 0;     // bytes held at most
  uint32_t listedSize = 0;  // the message's listed size; 0 when unknown
};

// The limit of a download of a message of the listed size (0: unknown).
REPLY_BODY_LIMIT MessageBodyLimit(uint32_t listedSize);
// The limit of a reply that is read and dropped.
REPLY_BODY_LIMIT DiscardedBodyLimit();

// One reply body while it is read: a malloc'ed buffer that grows
// geometrically, never past one byte beyond the most the body may reach (so
// that a body running over shows), and the verdict at its end.
class CReplyBody {
 public:
  // The limit, and the reply's Content-Length when it has one.
  CReplyBody(const REPLY_BODY_LIMIT& limit, bool hasLength, uint32_t contentLength);
  ~CReplyBody();
  CReplyBody(const CReplyBody&) = delete;
  CReplyBody& operator=(const CReplyBody&) = delete;

  // False when the announced length is more than the body may hold.
  bool LengthAcceptable() const;
  // Room for the next read of the bytes available (0: one byte, to see the
  // end): its address, and in `size` how many bytes it may take. Null when
  // the buffer cannot grow.
  uint8_t* Room(uint32_t available, uint32_t& size);
  // The bytes the read brought: false once the body has run past its
  // announced length or the most it may hold.
  bool Take(uint32_t bytes);
  // At the end of the reply: its announced length exactly, or without one at
  // least the listed size (a cut body is shorter).
  bool Whole() const;
  uint32_t Held() const { return m_held; }
  size_t Capacity() const { return m_capacity; }
  // Hands the bytes over as a malloc'ed block the caller frees (null when
  // there are none).
  uint8_t* Release();

  // The capacity to grow to for `needed` bytes (at most the ceiling):
  // the current one doubled (from 64 KiB) until it holds them, or the
  // ceiling where doubling would pass it.
  static size_t GrownCapacity(size_t capacity, size_t needed, size_t ceiling);

 private:
  // The most the body may reach: the announced length, within the limit.
  uint32_t Most() const;

  REPLY_BODY_LIMIT m_limit;
  bool m_hasLength;
  uint32_t m_contentLength;
  uint8_t* m_buffer = nullptr;
  size_t m_capacity = 0;
  uint32_t m_held = 0;
};
