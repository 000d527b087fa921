// The receive buffer of one channel: deciphered bytes wait here until whole
// frames can be taken out as records. Not synchronised; the channel calls it
// under its lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/Records.h"

enum class FrameResult {
  NoFrame,        // no complete frame yet
  Complete,       // a complete frame is buffered (or was extracted)
  ProtocolError,  // wrong magic byte, impossible length or undecodable frame
};

class CFrameBuffer {
 public:
  static constexpr size_t kInitialCapacity = 1024;

  CFrameBuffer();
  ~CFrameBuffer();
  CFrameBuffer(const CFrameBuffer&) = delete;
  CFrameBuffer& operator=(const CFrameBuffer&) = delete;

  // Appends n bytes, growing the array to exactly what it must hold. False,
  // with the buffer unchanged, when it cannot grow.
  bool Append(const uint8_t* bytes, size_t n);
  FrameResult HasFrame() const;
  // Decodes the first complete frame into a new record and removes its bytes.
  // Anything but Complete leaves the buffer as it was and record null.
  FrameResult ExtractRecord(RECORD_HEADER*& record);
  // Drops every byte held; the capacity stays.
  void Clear() { m_held = 0; }

  size_t Held() const { return m_held; }
  size_t Capacity() const { return m_capacity; }

 private:
  uint8_t* m_data;
  size_t m_capacity;
  size_t m_held = 0;
};
