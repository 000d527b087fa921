// Builds the expected bytes of a frame field by field, independently of the
// codec, and helpers for records that point at test-owned texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Records.h"
#include "wire/WireArchive.h"

class WireBytes {
 public:
  explicit WireBytes(uint8_t type, uint32_t variant = 0) : m_bytes{0x57, type, 0, 0} {
    U32(variant);
  }
  WireBytes& U8(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
  }
  WireBytes& U16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  WireBytes& U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    return U16(static_cast<uint16_t>(v >> 16));
  }
  WireBytes& Raw(std::initializer_list<uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes);
    return *this;
  }
  // A text: byte count with the terminator, UTF-16LE units, 0x0000.
  WireBytes& Text(std::u16string_view text) {
    U32(static_cast<uint32_t>(text.size() * 2 + 2));
    for (char16_t unit : text) U16(unit);
    return U16(0);
  }
  WireBytes& Blob(std::initializer_list<uint8_t> bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    return Raw(bytes);
  }
  WireBytes& Repeat(size_t n, uint8_t byte) {
    m_bytes.insert(m_bytes.end(), n, byte);
    return *this;
  }
  // The frame with its length field set to the bytes after the header.
  std::vector<uint8_t> Frame() const { return FrameWithLength(m_bytes.size() - 4); }
  std::vector<uint8_t> FrameWithLength(size_t length) const {
    std::vector<uint8_t> frame = m_bytes;
    frame[2] = static_cast<uint8_t>(length);
    frame[3] = static_cast<uint8_t>(length >> 8);
    return frame;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

inline std::vector<uint8_t> Bytes(const WIRE_FRAME& frame) {
  return {frame.bytes.get(), frame.bytes.get() + frame.length};
}

// Records built for sending point at the sender's own texts.
inline char* Text(const char* text) { return const_cast<char*>(text); }

#ifdef _WIN32
#define WIDE(s) const_cast<WideChar*>(L##s)
#else
#define WIDE(s) const_cast<WideChar*>(u##s)
#endif

inline std::u16string ToU16(const WideChar* text) {
  std::u16string s;
  for (; text && *text; ++text) s.push_back(static_cast<char16_t>(*text));
  return s;
}
