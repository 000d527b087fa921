// The installation's machine-wide setting of the transport's cipher pair:
// binary registry values of 5 bytes (the key) and 8 bytes (the initial
// register). An absent value gives the built-in one; a value of any other
// length or type is refused with a traced error, and the built-in pair is
// used. The values are never logged or shown.
#pragma once

#include "wire/TransportCipherSettings.h"

namespace transport_settings {

// Under HKEY_LOCAL_MACHINE.
inline constexpr char kKey[] = "Software\\Tarvo Labs\\Tarvo Video Network Client\\Transport";
inline constexpr char kKeyValue[] = "CipherKey";
inline constexpr char kRegisterValue[] = "CipherRegister";

}  // namespace transport_settings

// Read afresh for every channel made.
TRANSPORT_CIPHER_SETTINGS ReadTransportCipherSettings();
