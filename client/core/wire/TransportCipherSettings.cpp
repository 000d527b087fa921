/*
 * Hands out one constant settings object, built at compile time, by lasting reference.
 */
#include "wire/TransportCipherSettings.h"

const TRANSPORT_CIPHER_SETTINGS& DefaultTransportCipherSettings() {
  static constexpr TRANSPORT_CIPHER_SETTINGS kNetwork = {
      {0xA2, 0xAF, 0x27, 0x7B, 0x4E},
      {0x4B, 0xA2, 0x05, 0x58, 0x17, 0xF8, 0xAF, 0x34},
  };
  return kNetwork;
}
