// Blowfish (standard key schedule, 16 rounds) in 8-bit cipher feedback mode:
// the enciphering of one direction of a transport connection. The shift
// register carries over from call to call, so a stream may be processed in
// pieces of any size. One object per thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct TRANSPORT_CIPHER_SETTINGS;

class CStreamCipher {
 public:
  static constexpr size_t kBlockSize = 8;
  static constexpr size_t kMaxKeySize = 72;  // the key schedule uses 72 key bytes

  // Key schedule with the transport key; the register starts as the initial register.
  void Setup(const TRANSPORT_CIPHER_SETTINGS& settings);
  // The Blowfish key schedule for a key of 1 to kMaxKeySize bytes; false for
  // any other length, which leaves the cipher unchanged.
  bool SetKey(const uint8_t* key, size_t length);
  void SetRegister(const uint8_t bytes[kBlockSize]);

  // One block; bytes 0-3 and 4-7 are the big-endian halves. in may equal out.
  void EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const;

  // n bytes each; input and output may be the same buffer.
  void Encrypt(const uint8_t* input, uint8_t* output, size_t n);
  void Decrypt(const uint8_t* input, uint8_t* output, size_t n);

 private:
  void Encipher(uint32_t& left, uint32_t& right) const;

  uint32_t m_p[18];
  uint32_t m_s[4][256];
  uint32_t m_registerHigh = 0;  // register bytes 0-3, big-endian
  uint32_t m_registerLow = 0;   // register bytes 4-7
};
