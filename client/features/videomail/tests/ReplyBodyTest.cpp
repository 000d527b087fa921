// The reply body of the video mail exchange: the limits by listed size, a
// body that runs over, a cut one, and a buffer that grows geometrically.
#include "videomail/ReplyBody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Read picks one of these by where it stops: kRefused before a byte is read, kRunsOver as soon as
// Take returns false, and kCut or kWhole by what Whole says once no more bytes come.
enum Outcome { kWhole, kCut, kRunsOver, kRefused };

struct Reading {
  Outcome outcome;
  std::string bytes;  // what was handed over when whole
  // Starts from a capacity of 0, so the first allocation counts as a change too.
  size_t capacityChanges;
  size_t largestCapacity;
};

// Reads the body as the exchange does, `piece` bytes offered at a time;
// `endless` keeps offering bytes after the body.
Reading Read(const REPLY_BODY_LIMIT& limit, bool hasLength, uint32_t contentLength, const std::string& body,
             size_t piece, bool endless = false) {
  CReplyBody reply(limit, hasLength, contentLength);
  Reading result{kRefused, {}, 0, 0};
  if (!reply.LengthAcceptable()) return result;
  size_t at = 0, capacity = 0;
  for (;;) {
    // An endless source has `piece` bytes left on every turn, so the loop can't run dry and has to
    // be ended by the reply body itself.
    const size_t left = endless ? piece : body.size() - at;
    const uint32_t available = static_cast<uint32_t>(left < piece ? left : piece);
    uint32_t want = 0;
    // Room is asked even when nothing is left to read, and must still give a buffer then. It sets
    // `want`, which together with `available` bounds the read.
    uint8_t* room = reply.Room(available, want);
    EXPECT_NE(room, nullptr);
    if (reply.Capacity() != capacity) {
      ++result.capacityChanges;
      capacity = reply.Capacity();
      if (capacity > result.largestCapacity) result.largestCapacity = capacity;
    }
    const uint32_t read = available < want ? available : want;
    // Past the end of the body an endless source delivers 'z'.
    for (uint32_t i = 0; i < read; ++i) room[i] = at + i < body.size() ? static_cast<uint8_t>(body[at + i]) : 'z';
    at += read;
    if (read == 0) break;
    if (!reply.Take(read)) {
      result.outcome = kRunsOver;
      return result;
    }
  }
  if (!reply.Whole()) {
    result.outcome = kCut;
    return result;
  }
  result.outcome = kWhole;
  // The count is read before Release gives the buffer away. From then on the caller owns the bytes
  // and frees them with std::free.
  const uint32_t held = reply.Held();
  uint8_t* bytes = reply.Release();
  if (bytes) result.bytes.assign(reinterpret_cast<char*>(bytes), held);
  std::free(bytes);
  return result;
}

std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  // The first term alone repeats every 256 bytes. The second adds one per 512 bytes, so byte 0 is
  // 0 and byte 512 is 1, and a block put in the wrong place shows up in the comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 9));
  return bytes;
}

TEST(ReplyBodyTest, TheLimitFollowsTheListedSizeWithinTheFixedMaximum) {
  EXPECT_EQ(MessageBodyLimit(0).maximum, kVMailMaxMessageBytes);
  EXPECT_EQ(MessageBodyLimit(0).listedSize, 0u);
  // Four times the listed size plus 1 MiB: 4000 + 1048576 = 1052576.
  EXPECT_EQ(MessageBodyLimit(1000).maximum, 4000u + (1u << 20));
  EXPECT_EQ(MessageBodyLimit(1000).listedSize, 1000u);
  EXPECT_EQ(MessageBodyLimit(20u << 20).maximum, kVMailMaxMessageBytes);
  // In 32 bits, four times this size plus 1 MiB would wrap round to 1048572, so the result has to
  // be capped without wrapping.
  EXPECT_EQ(MessageBodyLimit(0xFFFFFFFFu).maximum, kVMailMaxMessageBytes);
  EXPECT_EQ(DiscardedBodyLimit().maximum, kVMailMaxDiscardedReplyBytes);
  EXPECT_EQ(DiscardedBodyLimit().listedSize, 0u);
}

TEST(ReplyBodyTest, ABodyIsWholeOnlyAtItsAnnouncedLengthOrTheListedSize) {
  struct Case {
    const char* name;
    REPLY_BODY_LIMIT limit;
    bool hasLength;
    uint32_t contentLength;
    size_t sent;
    bool endless;
    Outcome outcome;
  };
  // With an announced length only exactly that many bytes are whole. Without one, anything from
  // the listed 5000 up to the maximum is, so 7400 passes and 4999 doesn't. A listed size of 0 sets
  // no lower bound.
  const REPLY_BODY_LIMIT listed = MessageBodyLimit(5000);
  const Case cases[] = {
      {"announced and whole", listed, true, 5000, 5000, false, kWhole},
      {"announced and cut", listed, true, 5000, 2500, false, kCut},
      {"more than announced", listed, true, 5000, 9000, false, kRunsOver},
      {"announced beyond the limit", listed, true, listed.maximum + 1, 0, false, kRefused},
      {"unannounced at the listed size", listed, false, 0, 5000, false, kWhole},
      {"unannounced with the file's framing", listed, false, 0, 7400, false, kWhole},
      {"unannounced and cut", listed, false, 0, 4999, false, kCut},
      {"unannounced and endless", listed, false, 0, 5000, true, kRunsOver},
      {"unlisted and unannounced", MessageBodyLimit(0), false, 0, 300, false, kWhole},
      {"unlisted and empty", MessageBodyLimit(0), true, 0, 0, false, kWhole},
      {"discarded reply beyond its limit", DiscardedBodyLimit(), false, 0, kVMailMaxDiscardedReplyBytes + 1, false,
       kRunsOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = Bytes(c.sent);
    const Reading reading = Read(c.limit, c.hasLength, c.contentLength, body, 1000, c.endless);
    EXPECT_EQ(reading.outcome, c.outcome);
    if (c.outcome == kWhole) {
      EXPECT_EQ(reading.bytes, body);
    }
    // Never more than one byte past the most the body may hold.
    const uint32_t most = c.hasLength && c.contentLength < c.limit.maximum ? c.contentLength : c.limit.maximum;
    // The spare byte is what reveals an overrun: with 5000 announced the buffer may reach 5001,
    // and the 9000 byte body must be stopped there.
    EXPECT_LE(reading.largestCapacity, static_cast<size_t>(most) + 1);
  }
}

TEST(ReplyBodyTest, TheBufferGrowsGeometricallyAndStopsAtTheLimit) {
  // 16 MiB in reads of 8 KiB: a handful of moves, not one per read.
  const std::string body = Bytes(16u << 20);
  const Reading big = Read(MessageBodyLimit(0), true, static_cast<uint32_t>(body.size()), body, 8192);
  ASSERT_EQ(big.outcome, kWhole);
  EXPECT_EQ(big.bytes, body);
  // Doubling from 64 KiB to 16 MiB passes through nine capacities, and one more step may add the
  // spare byte. Growing at each read would take about 2048.
  EXPECT_LE(big.capacityChanges, 10u);

  // An endless body of an unlisted message stops one byte past the maximum.
  const Reading endless = Read(MessageBodyLimit(0), false, 0, {}, 65536, true);
  EXPECT_EQ(endless.outcome, kRunsOver);
  EXPECT_EQ(endless.largestCapacity, static_cast<size_t>(kVMailMaxMessageBytes) + 1);

  // The arguments are the present capacity, the bytes needed and the limit. The first step is 64
  // KiB, here cut to the limit of 1000.
  EXPECT_EQ(CReplyBody::GrownCapacity(0, 10, 1000), 1000u);
  EXPECT_EQ(CReplyBody::GrownCapacity(0, 10, 1u << 20), 64u << 10);
  EXPECT_EQ(CReplyBody::GrownCapacity(64u << 10, (64u << 10) + 1, 1u << 20), 128u << 10);
  EXPECT_EQ(CReplyBody::GrownCapacity(64u << 10, 300u << 10, 1u << 20), 512u << 10);
  EXPECT_EQ(CReplyBody::GrownCapacity(512u << 10, 600u << 10, 700u << 10), 700u << 10);
}

}  // namespace
