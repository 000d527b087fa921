// The receive buffer of one channel: deciphered bytes wait here until whole
// frames can be taken out as records. Not synchronised; the channel calls it
// under its lock.
//
// Taking a frame moves a read offset; the bytes behind it slide to the front
// only when that costs no more than what was taken since, and the array grows
// geometrically, so a backlog of any size drains in time linear in its bytes.
// Frame headers are walked as bytes arrive, so the number of complete frames
// is known at once.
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

  // Appends n bytes. False, with the buffer unchanged, when it cannot grow.
  bool Append(const uint8_t* bytes, size_t n);
  // The state of the first frame held.
  FrameResult HasFrame() const;
  // Decodes the first complete frame into a new record and removes its bytes.
  // Anything but Complete leaves the buffer as it was and record null.
  FrameResult ExtractRecord(RECORD_HEADER*& record);
  // Drops every byte held; the capacity stays.
  void Clear();

  size_t Held() const { return m_end - m_begin; }
  size_t Capacity() const { return m_capacity; }
  // Complete frames held in front of the first incomplete or bad one.
  size_t CompleteFrames() const { return m_complete; }

 private:
  // Walks the headers behind the last complete frame found.
  void Scan();
  bool MakeRoom(size_t n);

  uint8_t* m_data;
  size_t m_capacity;
  size_t m_begin = 0;  // first byte held
  size_t m_end = 0;    // one past the last byte held
  size_t m_scan = 0;   // start of the first frame not known to be complete
  size_t m_complete = 0;
  bool m_bad = false;  // the frame at m_scan has an impossible header
};
