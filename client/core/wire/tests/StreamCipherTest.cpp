/*
 * Checks the stream cipher in two layers. First the bare block function is compared with known
 * Blowfish results for fixed and varying key lengths. Then two ciphers set up alike, one for each
 * direction, show how each cipher text byte feeds the register and that the result does not depend
 * on how the stream is cut. Both sides must start from the same register and process the same
 * bytes in the same order.
 */
#include "wire/StreamCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CipherTestData.h"
#include "wire/TransportCipherSettings.h"

namespace {

// Turns two hex digits into one byte; a single digit left at the end is ignored.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Uses the key alone: no register is set, as EncryptBlock works on the block it is given.
std::vector<uint8_t> EncryptOneBlock(const std::vector<uint8_t>& key,
                                     const std::vector<uint8_t>& plain) {
  CStreamCipher cipher;
  EXPECT_TRUE(cipher.SetKey(key.data(), key.size()));
  std::vector<uint8_t> out(8);
  cipher.EncryptBlock(plain.data(), out.data());
  return out;
}

// The published Blowfish test vectors.
TEST(StreamCipherTest, BlowfishVectors) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    EXPECT_EQ(EncryptOneBlock(FromHex(v.key), FromHex(v.plain)), FromHex(v.cipher));
  }
}

// The published vectors for keys of 1 to 24 bytes: prefixes of one key.
TEST(StreamCipherTest, BlowfishVariableKeyLengths) {
  const char* ciphers[] = {
      "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
      "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
      "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
      "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
      "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
      "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
  const auto key = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const auto plain = FromHex("FEDCBA9876543210");
  // The entry at length - 1 belongs to the key prefix of that length, so the table needs one entry
  // for each of the 24 key bytes.
  for (size_t length = 1; length <= key.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(EncryptOneBlock({key.begin(), key.begin() + length}, plain),
              FromHex(ciphers[length - 1]));
  }

  CStreamCipher cipher;
  // An empty key and one a byte over the maximum are refused.
  EXPECT_FALSE(cipher.SetKey(key.data(), 0));
  std::vector<uint8_t> longKey(CStreamCipher::kMaxKeySize + 1, 1);
  EXPECT_FALSE(cipher.SetKey(longKey.data(), longKey.size()));
}

class CipherFixture : public testing::Test {
 protected:
  // Both directions take the same settings, since cipher feedback derives the same keystream for
  // encrypting and decrypting.
  void SetUp() override {
    encryptor.Setup(settings);
    decryptor.Setup(settings);
  }

  const TRANSPORT_CIPHER_SETTINGS settings = {{0x10, 0x32, 0x54, 0x76, 0x98},
                                              {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}};
  // Points into settings, which must therefore be declared first.
  const uint8_t* iv = settings.initialRegister;
  CStreamCipher encryptor;
  CStreamCipher decryptor;
};

// The first byte uses the keystream of the initial register alone; the next
// one the register shifted left with the first cipher text byte appended.
TEST_F(CipherFixture, CipherFeedbackOfOneByte) {
  uint8_t block[8];
  // Computes the expected keystream, of which only the first byte is used. It runs before Encrypt,
  // so the check also relies on EncryptBlock leaving the register unchanged.
  encryptor.EncryptBlock(iv, block);
  const uint8_t plain[2] = {0x5A, 0xC3};
  uint8_t out[2];
  encryptor.Encrypt(plain, out, 2);
  EXPECT_EQ(out[0], plain[0] ^ block[0]);

  // The oldest byte drops out and the cipher text byte, not the plain one, enters at the end.
  const uint8_t shifted[8] = {iv[1], iv[2], iv[3], iv[4], iv[5], iv[6], iv[7], out[0]};
  encryptor.EncryptBlock(shifted, block);
  EXPECT_EQ(out[1], plain[1] ^ block[0]);

  uint8_t back[2];
  decryptor.Decrypt(out, back, 2);
  EXPECT_EQ(back[0], plain[0]);
  EXPECT_EQ(back[1], plain[1]);
}

// A stream enciphered in one call equals the same stream in pieces of 1 to
// 1,024 bytes, and deciphering in other pieces, in place, gives it back.
TEST_F(CipherFixture, PiecesOfAnySizeGiveTheSameStream) {
  const std::vector<uint8_t> plain = RandomBytes(20000, 1);
  std::vector<uint8_t> whole(plain.size());
  // Working on copies keeps the fixture's ciphers at the initial register for each round.
  CStreamCipher oneCall = encryptor;
  oneCall.Encrypt(plain.data(), whole.data(), plain.size());

  std::mt19937 sizes(2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    CStreamCipher sender = encryptor;
    CStreamCipher receiver = decryptor;
    std::vector<uint8_t> pieces(plain.size());
    for (size_t i = 0, n = 0; i < plain.size(); i += n) {
      // Round 0 encrypts single bytes, the later rounds pieces of 1 to 1024 bytes.
      n = std::min<size_t>(plain.size() - i, round == 0 ? 1 : 1 + sizes() % 1024);
      sender.Encrypt(plain.data() + i, pieces.data() + i, n);
    }
    ASSERT_EQ(pieces, whole);
    for (size_t i = 0, n = 0; i < pieces.size(); i += n) {
      // Round 1 decrypts in fixed pieces of 1024 bytes and the others in random ones, so the cuts
      // differ from those of the sender.
      n = std::min<size_t>(pieces.size() - i, round == 1 ? 1024 : 1 + sizes() % 1024);
      // Input and output are the same memory, so each cipher text byte must be kept for the
      // register before the plain byte overwrites it.
      receiver.Decrypt(pieces.data() + i, pieces.data() + i, n);
    }
    ASSERT_EQ(pieces, plain);
  }
}

}  // namespace
