// History records through a viewer's maps, well-formed and hostile, and the
// bytes of an appended record.
#include <gtest/gtest.h>

#include <vector>

#include "model/HistoryFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds history index and records files byte by byte, reads them through ReadHistoryRecord and
// checks the bytes that EncodeHistoryRecord makes. Index and Records supply the data, View wraps
// the two buffers, and the refusal table spoils one thing per row. Put32 stores a number low byte
// first and grows the buffer with zeros when it does not fit.
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Index: count, then the offsets.
Bytes Index(uint32_t count, std::vector<uint32_t> offsets) {
  Bytes b(64, 0);
  Put32(b, 0, count);
  for (size_t i = 0; i < offsets.size(); ++i) Put32(b, 64 + 4 * i, offsets[i]);
  return b;
}

// Records file: 64 zero bytes, then "hi" sent at 1000 (offset 64, 12 bytes)
// and "yo!" received at 2000 (offset 76, 14 bytes), written out by hand.
Bytes Records() {
  Bytes b(64, 0);
  // 0xE8 0x03 is 1000, low byte first; a two-byte direction, two-byte characters and a two-byte
  // zero follow. That is 4 + 2 + 4 + 2 = 12 bytes, so the next record starts at 64 + 12 = 76.
  const uint8_t first[] = {0xE8, 0x03, 0, 0, 1, 0, 'h', 0, 'i', 0, 0, 0};
  const uint8_t second[] = {0xD0, 0x07, 0, 0, 0, 0, 'y', 0, 'o', 0, '!', 0, 0, 0};
  b.insert(b.end(), std::begin(first), std::end(first));
  b.insert(b.end(), std::begin(second), std::end(second));
  return b;
}

// The view is made from pointers into both vectors, so they must outlive it and must not be
// resized meanwhile.
HISTORY_VIEW View(const Bytes& index, const Bytes& records) {
  return HISTORY_VIEW{index.data(), index.size(), records.data(), records.size()};
}

std::u16string Text(const HISTORY_ENTRY& e) {
  std::u16string s;
  for (size_t i = 0; i < e.length; ++i) s += static_cast<char16_t>(e.text[i]);
  return s;
}

TEST(HistoryFormat, ReadsRecordsThroughTheIndex) {
  Bytes index = Index(2, {64, 76}), records = Records();
  HISTORY_VIEW view = View(index, records);
  EXPECT_EQ(ReadHistoryCount(view), 2u);
  HISTORY_ENTRY e;
  ASSERT_TRUE(ReadHistoryRecord(view, 0, e));
  EXPECT_EQ(e.time, 1000u);
  EXPECT_EQ(e.direction, 1);
  EXPECT_EQ(Text(e), u"hi");
  ASSERT_TRUE(ReadHistoryRecord(view, 1, e));
  EXPECT_EQ(e.time, 2000u);
  EXPECT_EQ(e.direction, 0);
  EXPECT_EQ(Text(e), u"yo!");
  EXPECT_FALSE(ReadHistoryRecord(view, 2, e));
}

TEST(HistoryFormat, HostileViewsGiveNoRecord) {
  const Bytes records = Records();
  struct Case {
    const char* what;
    Bytes index;
    Bytes records;
    uint32_t n;
  };
  Bytes cutRecords(records.begin(), records.end() - 2);  // last terminator missing
  Bytes shortHeader(40, 0);
  // The huge count aims at 32-bit arithmetic: 64 + 4 * 0x3FFFFFFF wraps to 60, which lies inside
  // the 68-byte index. Offset 0xFFFFFFFE is even and wraps likewise, as adding the 6 bytes before
  // the text gives 4. Offset 86 of 90 leaves only 4 of those 6 bytes.
  const Case cases[] = {
      {"count beyond the index entries", Index(5, {64, 76}), records, 2},
      {"count huge", Index(0xFFFFFFFF, {64}), records, 0x3FFFFFFF},
      {"offset past the end", Index(1, {200}), records, 0},
      {"offset into the last 5 bytes", Index(1, {static_cast<uint32_t>(records.size() - 4)}), records, 0},
      {"offset odd", Index(1, {65}), records, 0},
      {"offset inside the header", Index(1, {0}), records, 0},
      {"offset wraps", Index(1, {0xFFFFFFFE}), records, 0},
      {"text without terminator", Index(2, {64, 76}), cutRecords, 1},
      {"index shorter than its header", shortHeader, records, 0},
      {"no records file", Index(1, {64}), Bytes(), 0},
  };
  for (const Case& c : cases) {
    HISTORY_ENTRY e{};
    EXPECT_FALSE(ReadHistoryRecord(View(c.index, c.records), c.n, e)) << c.what;
  }
  // The first record of the cut file still reads.
  HISTORY_ENTRY e;
  EXPECT_TRUE(ReadHistoryRecord(View(Index(2, {64, 76}), cutRecords), 0, e));
}

TEST(HistoryFormat, EncodesARecord) {
  const WideChar text[] = {'y', 'o', '!', 0x263A};
  const Bytes expected = {0xD0, 0x07, 0, 0, 1, 0, 'y', 0, 'o', 0, '!', 0, 0x3A, 0x26, 0, 0};
  EXPECT_EQ(EncodeHistoryRecord(2000, 1, text, 4), expected);
  // With no text a record still takes 8 bytes: time, direction and terminator.
  const Bytes empty = {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
  EXPECT_EQ(EncodeHistoryRecord(0x12345678, 0, text, 0), empty);
}

}  // namespace
