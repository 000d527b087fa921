// The 28-byte media block against bytes written out by hand, and the small
// value rules of the call.
#include <gtest/gtest.h>

#include <vector>

#include "call/CallSession.h"

namespace {

// Bandwidth 3, processing 1, preference 2, phase 4; video send 1, audio send
// 0x01020304, video receive 0, audio receive 1; 352 x 288.
const uint8_t kBlock[28] = {0x03, 0x01, 0x02, 0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00,
                            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x60, 0x01, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00};

TEST(MediaParams, EncodesLittleEndianWithZeroReservedBytes) {
  MEDIA_PARAMS params{3, 1, 2, 4, 1, 0x01020304, 0, 1, 352, 288};
  uint8_t bytes[kMediaParamsSize];
  // Filled with a value that the expected block does not contain, so a byte the encoder leaves
  // unwritten, such as one of the four reserved ones at the end, shows up as a difference.
  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  EncodeMediaParams(params, bytes);
  // The low byte comes first: 0x01020304 becomes 04 03 02 01, and the width 352, 0x0160, becomes
  // 60 01.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 28), std::vector<uint8_t>(kBlock, kBlock + 28));
}

TEST(MediaParams, DecodesOnlyExactlyTwentyEightBytes) {
  std::vector<uint8_t> block(kBlock, kBlock + 28);
  block[24] = 0x7F;  // reserved bytes are ignored
  MEDIA_PARAMS params{};
  ASSERT_TRUE(DecodeMediaParams(block.data(), block.size(), params));
  EXPECT_EQ(params.bandwidth, 3);
  EXPECT_EQ(params.processing, 1);
  EXPECT_EQ(params.preference, 2);
  EXPECT_EQ(params.phase, 4);
  EXPECT_EQ(params.videoSend, 1u);
  EXPECT_EQ(params.audioSend, 0x01020304u);
  EXPECT_EQ(params.videoReceive, 0u);
  EXPECT_EQ(params.audioReceive, 1u);
  EXPECT_EQ(params.width, 352);
  EXPECT_EQ(params.height, 288);

  block.push_back(0);
  // The length must match exactly: 29 bytes are refused just as 27 are, and so is a null pointer
  // with the right length.
  EXPECT_FALSE(DecodeMediaParams(block.data(), block.size(), params));
  EXPECT_FALSE(DecodeMediaParams(block.data(), 27, params));
  EXPECT_FALSE(DecodeMediaParams(nullptr, 28, params));
}

// Settings outside 0 to 2 fall back to the middle rate, 2400.
TEST(CallValues, AudioRateFromTheCompressionSetting) {
  const std::pair<int, uint32_t> cases[] = {{0, 1200}, {1, 2400}, {2, 3600}, {3, 2400}, {-1, 2400}};
  for (const auto& [compression, rate] : cases) EXPECT_EQ(AudioRateFromCompression(compression), rate) << compression;
}

TEST(CallValues, RelayAddressInHostByteOrder) {
  EXPECT_TRUE(IsUsableHostOrderAddress(0x7F000001));   // 127.0.0.1
  EXPECT_TRUE(IsUsableHostOrderAddress(0xC0A80001));   // 192.168.0.1
  EXPECT_FALSE(IsUsableHostOrderAddress(0x00FFFFFF));  // 0.255.255.255
  EXPECT_FALSE(IsUsableHostOrderAddress(0xE0000001));  // 224.0.0.1
  EXPECT_FALSE(IsUsableHostOrderAddress(0xFFFFFFFF));
  EXPECT_TRUE(IsUsableHostOrderAddress(0x010000E0));   // 1.0.0.224
}

}  // namespace
