/*
 * Feeds frames to a CFrameBuffer whole, joined, split and damaged, and checks what it reports and
 * hands out. Append adds bytes at the end, HasFrame judges the front frame by its header and the
 * bytes held, and ExtractRecord decodes that frame into a record the caller must free. A frame
 * that fails to decode keeps its place at the front, so the same error comes back until Clear. The
 * input comes from WireBytes rather than from the record encoder.
 */
#include "wire/FrameBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WireBytes.h"
#include "wire/RecordCodec.h"

namespace {

class FrameBufferTest : public testing::Test {
 protected:
  // A failed ASSERT leaves just this helper: the test is marked as failed, but its body runs on.
  void Append(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(buffer.Append(bytes.data(), bytes.size()));
  }

  // Extracts one record and hands back its type and variant.
  RECORD_HEADER Extract() {
    RECORD_HEADER* record = nullptr;
    EXPECT_EQ(buffer.ExtractRecord(record), FrameResult::Complete);
    if (!record) return {};
    // The header is copied out because FreeRecord releases the record it sits in.
    const RECORD_HEADER header = *record;
    EXPECT_TRUE(FreeRecord(record));
    return header;
  }

  // Nothing of the frame reaches the owner and its bytes stay.
  void ExpectExtractionFails() {
    const size_t held = buffer.Held();
    RECORD_HEADER* record = nullptr;
    EXPECT_EQ(buffer.ExtractRecord(record), FrameResult::ProtocolError);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(buffer.Held(), held);
  }

  CFrameBuffer buffer;
};

// A 16-byte frame: 4 bytes of header, 4 of variant and two 4-byte fields.
std::vector<uint8_t> Status(uint32_t user) { return WireBytes(26).U32(user).U32(0x48).Frame(); }

TEST_F(FrameBufferTest, WaitsForTheWholeFrame) {
  EXPECT_EQ(buffer.HasFrame(), FrameResult::NoFrame);
  // A length of 10 announces six bytes beyond the variant, which a record
  // without fields skips.
  const auto frame = WireBytes(54, 3).Raw({1, 2, 3, 4, 5, 6}).Frame();
  ASSERT_EQ(frame.size(), 14u);
  // Three bytes are one short of the header, so the length is not yet complete.
  Append({frame.begin(), frame.begin() + 3});
  EXPECT_EQ(buffer.HasFrame(), FrameResult::NoFrame);
  // Now 13 of the 14 bytes are held: the length is known, but the last byte is missing.
  Append({frame.begin() + 3, frame.begin() + 13});
  EXPECT_EQ(buffer.HasFrame(), FrameResult::NoFrame);
  RECORD_HEADER* record = nullptr;
  EXPECT_EQ(buffer.ExtractRecord(record), FrameResult::NoFrame);
  EXPECT_EQ(record, nullptr);
  Append({frame.back()});
  EXPECT_EQ(buffer.HasFrame(), FrameResult::Complete);
  const RECORD_HEADER header = Extract();
  EXPECT_EQ(header.type, MSG_VIDEO_MAIL_COUNT);
  EXPECT_EQ(header.variant, 3u);
  EXPECT_EQ(buffer.Held(), 0u);
}

TEST_F(FrameBufferTest, JoinedAndSplitFrames) {
  std::vector<uint8_t> stream = Status(1);
  const auto second = Status(2);
  stream.insert(stream.end(), second.begin(), second.end());
  const auto third = Status(3);
  // Five bytes of the third frame: its whole header and the first byte of its variant.
  stream.insert(stream.end(), third.begin(), third.begin() + 5);

  Append(stream);
  EXPECT_EQ(Extract().type, MSG_STATUS);
  EXPECT_EQ(buffer.HasFrame(), FrameResult::Complete);
  EXPECT_EQ(Extract().type, MSG_STATUS);
  EXPECT_EQ(buffer.HasFrame(), FrameResult::NoFrame);
  EXPECT_EQ(buffer.Held(), 5u);
  // Bytes 5 to 15 arrive singly; the check before each one shows that the frame is not reported
  // early.
  for (size_t i = 5; i < third.size(); ++i) {
    EXPECT_EQ(buffer.HasFrame(), FrameResult::NoFrame);
    Append({third[i]});
  }
  RECORD_HEADER* record = nullptr;
  ASSERT_EQ(buffer.ExtractRecord(record), FrameResult::Complete);
  EXPECT_EQ(static_cast<MSG_STATUS_RECORD*>(record)->userId, 3u);
  FreeRecord(record);
  EXPECT_EQ(buffer.Held(), 0u);
}

TEST_F(FrameBufferTest, WrongMagicByte) {
  auto frame = Status(7);
  frame[0] = 0x58;
  Append(frame);
  EXPECT_EQ(buffer.HasFrame(), FrameResult::ProtocolError);
  ExpectExtractionFails();
}

TEST_F(FrameBufferTest, ImpossibleLengths) {
  // As signed 16-bit counts the first two are -32768 and -1; 0 and 3 are too small for the 4-byte
  // variant.
  for (uint16_t length : {0x8000, 0xFFFF, 0x0000, 0x0003}) {
    SCOPED_TRACE(length);
    // The refused frame of the previous round is still held and would be judged first.
    buffer.Clear();
    Append(WireBytes(26).U32(7).U32(8).FrameWithLength(length));
    EXPECT_EQ(buffer.HasFrame(), FrameResult::ProtocolError);
    ExpectExtractionFails();
  }
}

TEST_F(FrameBufferTest, FrameShorterThanItsFieldsStaysInTheBuffer) {
  // The length of 8 matches the bytes sent, so the header is in order, but a status needs a second
  // 32-bit field. The fault shows only when the fields are decoded.
  Append(WireBytes(26).U32(7).Frame());
  EXPECT_EQ(buffer.HasFrame(), FrameResult::Complete);
  ExpectExtractionFails();
}

TEST_F(FrameBufferTest, UnknownTypeGivesABareRecord) {
  // Type 60 lies above the last known type, so there is no layout for its four field bytes; type
  // and variant still come through.
  Append(WireBytes(60, 9).U32(0xDEADBEEF).Frame());
  const RECORD_HEADER header = Extract();
  EXPECT_EQ(header.type, 60u);
  EXPECT_EQ(header.variant, 9u);
}

TEST_F(FrameBufferTest, GrowsByDoublingAndNeverShrinks) {
  EXPECT_EQ(buffer.Capacity(), CFrameBuffer::kInitialCapacity);
  // Each frame takes 1008 bytes, so the totals of 1008, 2016 and 3024 need arrays of 1024, 2048
  // and 4096.
  const auto frame = WireBytes(54).Repeat(1000, 0).Frame();
  Append(frame);
  EXPECT_EQ(buffer.Capacity(), 1024u);
  Append(frame);
  EXPECT_EQ(buffer.Capacity(), 2048u);
  Append(frame);
  EXPECT_EQ(buffer.Capacity(), 4096u);
  EXPECT_EQ(buffer.CompleteFrames(), 3u);
  for (int i = 0; i < 3; ++i) Extract();
  EXPECT_EQ(buffer.Held(), 0u);
  EXPECT_EQ(buffer.Capacity(), 4096u);
}

// A peer that keeps a backlog: the array does not creep upwards while the
// owner takes as fast as the bytes arrive, and a frame that straddles the
// moment the bytes slide to the front stays whole.
TEST_F(FrameBufferTest, AStreamTakenAsItArrivesReusesTheArray) {
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < 3000; ++i) {
    const auto frame = WireBytes(26).U32(i).U32(0x48).Frame();
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  uint32_t next = 0;
  // 700 is not a multiple of the 16-byte frame, so pieces often end inside a frame.
  for (size_t at = 0; at < stream.size(); at += 700) {
    const size_t n = std::min<size_t>(700, stream.size() - at);
    ASSERT_TRUE(buffer.Append(stream.data() + at, n));
    // Take all but the last two whole frames.
    while (buffer.CompleteFrames() > 2) {
      RECORD_HEADER* record = nullptr;
      ASSERT_EQ(buffer.ExtractRecord(record), FrameResult::Complete);
      EXPECT_EQ(static_cast<MSG_STATUS_RECORD*>(record)->userId, next++);
      FreeRecord(record);
    }
    // At most two whole frames and 15 bytes stay behind, so about 750 bytes are held at a time.
    // The 48,000 bytes of the stream fit this bound only if the space of taken frames is used
    // again.
    EXPECT_LE(buffer.Capacity(), 4096u);
  }
  while (buffer.CompleteFrames() > 0) {
    RECORD_HEADER* record = nullptr;
    ASSERT_EQ(buffer.ExtractRecord(record), FrameResult::Complete);
    EXPECT_EQ(static_cast<MSG_STATUS_RECORD*>(record)->userId, next++);
    FreeRecord(record);
  }
  EXPECT_EQ(next, 3000u);
  EXPECT_EQ(buffer.Held(), 0u);
}

TEST_F(FrameBufferTest, CountsTheCompleteFramesInFrontOfABadOne) {
  std::vector<uint8_t> stream = Status(1);
  const auto second = Status(2);
  stream.insert(stream.end(), second.begin(), second.end());
  auto bad = Status(3);
  bad[0] = 0x58;
  stream.insert(stream.end(), bad.begin(), bad.end());
  const auto after = Status(4);
  stream.insert(stream.end(), after.begin(), after.end());
  Append(stream);
  EXPECT_EQ(buffer.CompleteFrames(), 2u);
  EXPECT_EQ(Extract().type, MSG_STATUS);
  EXPECT_EQ(Extract().type, MSG_STATUS);
  // The good fourth frame is not counted: the buffer does not search past a bad frame for the next
  // magic byte.
  EXPECT_EQ(buffer.CompleteFrames(), 0u);
  EXPECT_EQ(buffer.HasFrame(), FrameResult::ProtocolError);
  ExpectExtractionFails();
}

}  // namespace
