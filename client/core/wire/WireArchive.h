// The byte layout of one frame and the archive through which the record codec
// writes and reads a frame's fields.
//
// Frame: magic 0x57, type byte, signed 16-bit little-endian count of the bytes
// that follow the 4-byte header, the record's 32-bit variant, then its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "wire/Records.h"

constexpr uint8_t kWireMagic = 0x57;
constexpr size_t kWireHeaderSize = 4;
constexpr size_t kWireMinFrameSize = kWireHeaderSize + 4;  // header and variant
constexpr size_t kWireMaxLength = 32767;                   // bytes after the header
constexpr size_t kWireMaxFrameSize = kWireHeaderSize + kWireMaxLength;

struct WireFrameDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// An encoded frame on its way from the codec to the transport.
struct WIRE_FRAME {
  std::unique_ptr<uint8_t[], WireFrameDeleter> bytes;
  uint32_t length = 0;  // header included
};

// One archive serves one frame in one direction. Every primitive takes a
// reference to a record field and appends it (writing) or fills it (reading).
// The first failure (no memory, a frame that would outgrow its length field, a
// read past the frame) sticks: later primitives do nothing and Ok() is false.
class CWireArchive {
 public:
  CWireArchive() = default;
  ~CWireArchive();
  CWireArchive(const CWireArchive&) = delete;
  CWireArchive& operator=(const CWireArchive&) = delete;

  // Writing: writes 0x57 and three zero bytes; Finish() hands the bytes to frame.
  void Begin(WIRE_FRAME& frame);
  // Reading: one complete frame of size bytes (its length field + 4); the
  // position starts after the header.
  void Begin(const uint8_t* frame, size_t size);

  void SetType(uint8_t type);
  // Writing: patches the length, trims the buffer and hands it over. False
  // when any write failed; the frame is then left untouched.
  bool Finish();

  bool IsReading() const { return m_reading; }
  bool Ok() const { return !m_failed; }
  void Fail();
  // Reading: whether the rest of the frame holds at least bytes more bytes.
  bool CanHold(uint64_t bytes) const;

  void U8(uint8_t& value);
  void U16(uint16_t& value);
  void U32(uint32_t& value);
  void Block16(WIRE_GUID& value);
  // A u32 byte count (the record's length field) and the bytes; reading stores
  // the count into length and gives data a new copy of the bytes.
  void Blob(uint8_t*& data, uint32_t& length);
  // A u32 byte count and UTF-16LE code units with their terminator. Writing a
  // null text writes the empty text. Reading yields a new terminated text taken
  // up to the first 0x0000 within the count; a stray odd byte is dropped.
  void WideText(WideChar*& text);
  // A narrow text in the process's code page, carried as a wide text.
  void Text(char*& text);

 private:
  uint8_t* Reserve(size_t n);
  const uint8_t* Take(size_t n);
  void PutUnits(const WideChar* units, size_t count);
  // Reading: the code units of a text up to its terminator.
  const uint8_t* TakeUnits(size_t& count);

  bool m_reading = false;
  bool m_failed = false;
  WIRE_FRAME* m_frame = nullptr;
  uint8_t* m_buffer = nullptr;       // writing: owned until Finish
  const uint8_t* m_input = nullptr;  // reading
  size_t m_capacity = 0;
  size_t m_position = 0;
  size_t m_limit = 0;
};
