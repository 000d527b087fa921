#include "wire/StreamCipher.h"

#include <cstring>

#include "wire/BlowfishTables.h"
#include "wire/TransportCipherSettings.h"

namespace {

using SBoxes = uint32_t[4][256];

inline uint32_t F(const SBoxes& s, uint32_t x) {
  return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// The 16 rounds on `lanes` independent blocks at once, so that the table
// lookups of independent blocks overlap. Swaps are folded into the order of
// the halves: on return left[k] and right[k] hold the enciphered halves.
template <int lanes>
inline void EncipherLanes(const uint32_t* p, const SBoxes& s, uint32_t* left, uint32_t* right) {
  uint32_t l[lanes], r[lanes];
  for (int k = 0; k < lanes; ++k) {
    l[k] = left[k] ^ p[0];
    r[k] = right[k];
  }
  for (int round = 1; round < 16; round += 2) {
    for (int k = 0; k < lanes; ++k) r[k] ^= F(s, l[k]) ^ p[round];
    for (int k = 0; k < lanes; ++k) l[k] ^= F(s, r[k]) ^ p[round + 1];
  }
  for (int k = 0; k < lanes; ++k) {
    left[k] = r[k] ^ p[17];
    right[k] = l[k];
  }
}

inline uint32_t LoadBE32(const uint8_t* b) {
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

inline void StoreBE32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}

}  // namespace

void CStreamCipher::Encipher(uint32_t& left, uint32_t& right) const {
  EncipherLanes<1>(m_p, m_s, &left, &right);
}

void CStreamCipher::Setup(const TRANSPORT_CIPHER_SETTINGS& settings) {
  SetKey(settings.key, sizeof settings.key);
  SetRegister(settings.initialRegister);
}

bool CStreamCipher::SetKey(const uint8_t* key, size_t length) {
  if (length == 0 || length > kMaxKeySize) return false;
  std::memcpy(m_p, kBlowfishInitialP, sizeof m_p);
  std::memcpy(m_s, kBlowfishInitialS, sizeof m_s);
  size_t j = 0;
  for (uint32_t& p : m_p) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      word = (word << 8) | key[j];
      j = (j + 1) % length;
    }
    p ^= word;
  }
  uint32_t left = 0, right = 0;
  for (size_t i = 0; i < 18; i += 2) {
    Encipher(left, right);
    m_p[i] = left;
    m_p[i + 1] = right;
  }
  for (auto& box : m_s) {
    for (size_t i = 0; i < 256; i += 2) {
      Encipher(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
  return true;
}

void CStreamCipher::SetRegister(const uint8_t bytes[kBlockSize]) {
  m_registerHigh = LoadBE32(bytes);
  m_registerLow = LoadBE32(bytes + 4);
}

void CStreamCipher::EncryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize]) const {
  uint32_t left = LoadBE32(in), right = LoadBE32(in + 4);
  Encipher(left, right);
  StoreBE32(out, left);
  StoreBE32(out + 4, right);
}

// Each byte: encipher the register, XOR the input with the first byte of the
// result, shift the register left by one byte and append the cipher text byte.
void CStreamCipher::Encrypt(const uint8_t* input, uint8_t* output, size_t n) {
  uint32_t high = m_registerHigh, low = m_registerLow;
  for (size_t i = 0; i < n; ++i) {
    uint32_t left = high, right = low;
    Encipher(left, right);
    const uint8_t c = static_cast<uint8_t>(input[i] ^ (left >> 24));
    output[i] = c;
    high = (high << 8) | (low >> 24);
    low = (low << 8) | c;
  }
  m_registerHigh = high;
  m_registerLow = low;
}

// The cipher text is known ahead, so the registers of four bytes are built
// first and their blocks enciphered together.
void CStreamCipher::Decrypt(const uint8_t* input, uint8_t* output, size_t n) {
  constexpr int kLanes = 4;
  uint32_t high = m_registerHigh, low = m_registerLow;
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    uint8_t c[kLanes];
    uint32_t left[kLanes], right[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      c[k] = input[i + k];
      left[k] = high;
      right[k] = low;
      high = (high << 8) | (low >> 24);
      low = (low << 8) | c[k];
    }
    EncipherLanes<kLanes>(m_p, m_s, left, right);
    for (int k = 0; k < kLanes; ++k) output[i + k] = static_cast<uint8_t>(c[k] ^ (left[k] >> 24));
  }
  for (; i < n; ++i) {
    const uint8_t c = input[i];
    uint32_t left = high, right = low;
    Encipher(left, right);
    output[i] = static_cast<uint8_t>(c ^ (left >> 24));
    high = (high << 8) | (low >> 24);
    low = (low << 8) | c;
  }
  m_registerHigh = high;
  m_registerLow = low;
}
