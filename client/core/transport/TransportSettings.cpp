/*
 * Builds the cipher pair for a channel from the registry, with the built-in pair as the fallback.
 * ReadTransportCipherSettings starts from a copy of the built-in pair and lets ReadBinary
 * overwrite the key and the register separately. One refused value discards both, so a configured
 * half is not combined with a built-in half because of a bad value.
 */
#include "transport/TransportSettings.h"

#include <windows.h>

#include <cstring>

#include "com/format.h"
#include "com/trace.h"

namespace {

enum class ValueState { Absent, Read, Refused };

void TraceError(const char* text) {
  g_pLogTracer->write(text);
  if (g_pLogTracer->enabled) {
    g_pLogTracer->write("\r\n");
    g_pLogTracer->atLineStart = true;
  }
}

// Writes to out only when it returns Read, so an absent value leaves the caller's default in
// place.
ValueState ReadBinary(HKEY key, const char* name, uint8_t* out, DWORD size) {
  uint8_t value[64];
  DWORD type = 0;
  DWORD length = sizeof value;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, value, &length);
  if (result == ERROR_FILE_NOT_FOUND) return ValueState::Absent;
  ValueState state = ValueState::Refused;
  if (result == ERROR_SUCCESS && type == REG_BINARY && length == size) {
    std::memcpy(out, value, size);
    state = ValueState::Read;
  } else if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
    TraceError(com::format("Transport setting \"%s\" refused: type %lu, %lu bytes where %lu binary bytes belong; "
                           "the built-in cipher pair is used",
                           name, static_cast<unsigned long>(type), static_cast<unsigned long>(length),
                           static_cast<unsigned long>(size)));
  } else {
    TraceError(com::format("Transport setting \"%s\" unreadable (error %ld); the built-in cipher pair is used",
                           name, static_cast<long>(result)));
  }
  SecureZeroMemory(value, sizeof value);
  return state;
}

}  // namespace

TRANSPORT_CIPHER_SETTINGS ReadTransportCipherSettings() {
  const TRANSPORT_CIPHER_SETTINGS& builtIn = DefaultTransportCipherSettings();
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, transport_settings::kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return builtIn;
  }
  TRANSPORT_CIPHER_SETTINGS settings = builtIn;
  const ValueState keyState = ReadBinary(key, transport_settings::kKeyValue, settings.key, sizeof settings.key);
  const ValueState registerState = ReadBinary(key, transport_settings::kRegisterValue, settings.initialRegister,
                                              sizeof settings.initialRegister);
  RegCloseKey(key);
  // For example, a 6-byte key beside a correct 8-byte register gives the whole built-in pair.
  if (keyState == ValueState::Refused || registerState == ValueState::Refused) {
    SecureZeroMemory(&settings, sizeof settings);
    return builtIn;
  }
  return settings;
}
