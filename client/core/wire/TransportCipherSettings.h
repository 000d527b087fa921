// The two configuration values under which the transport enciphers its
// streams. Every client and server of one network shares them; they are read
// from the installation's settings with the defaults below and are never
// logged or shown.
#pragma once

#include <cstdint>

struct TRANSPORT_CIPHER_SETTINGS {
  uint8_t key[5];              // 40-bit Blowfish key
  uint8_t initialRegister[8];  // CFB shift register at the start of each direction
};

// The values of this network: the defaults of the installation setting.
const TRANSPORT_CIPHER_SETTINGS& DefaultTransportCipherSettings();
