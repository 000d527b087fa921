// The stream cipher against libgcrypt's Blowfish in CFB-8 mode.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <vector>

#include "CipherTestData.h"
#include "wire/StreamCipher.h"

namespace {

// Runs the input through libgcrypt in one call. CFB-8 works byte by byte, so the output is as long
// as the input and needs no padding.
std::vector<uint8_t> GcryptCfb8(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                const std::vector<uint8_t>& input, bool encrypt) {
  // libgcrypt expects this call before its other functions, as it initializes the library.
  gcry_check_version(nullptr);
  gcry_cipher_hd_t handle;
  EXPECT_EQ(gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(handle, key.data(), key.size()), 0u);
  EXPECT_EQ(gcry_cipher_setiv(handle, iv.data(), iv.size()), 0u);
  std::vector<uint8_t> output(input.size());
  if (encrypt) {
    gcry_cipher_encrypt(handle, output.data(), output.size(), input.data(), input.size());
  } else {
    gcry_cipher_decrypt(handle, output.data(), output.size(), input.data(), input.size());
  }
  gcry_cipher_close(handle);
  return output;
}

TEST(StreamCipherGcryptTest, Cfb8MatchesLibgcrypt) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // Six rounds use 5-byte keys; seeds 7 to 12 give keys of 9 to 14 bytes.
    const auto key = RandomBytes(seed <= 6 ? 5 : seed + 2, seed);
    const auto iv = RandomBytes(8, seed + 100);
    const auto plain = RandomBytes(seed * 397, seed + 200);

    CStreamCipher cipher;
    ASSERT_TRUE(cipher.SetKey(key.data(), key.size()));
    cipher.SetRegister(iv.data());
    // The copy is made before encrypting, while the register still holds the initial value that
    // decryption has to start from.
    CStreamCipher decipher = cipher;

    std::vector<uint8_t> encrypted(plain.size());
    cipher.Encrypt(plain.data(), encrypted.data(), plain.size());
    EXPECT_EQ(encrypted, GcryptCfb8(key, iv, plain, true));

    std::vector<uint8_t> decrypted(plain.size());
    decipher.Decrypt(encrypted.data(), decrypted.data(), encrypted.size());
    EXPECT_EQ(decrypted, plain);
    // The reverse check: libgcrypt recovers the plain text from our cipher text.
    EXPECT_EQ(GcryptCfb8(key, iv, encrypted, false), plain);
  }
}

}  // namespace
