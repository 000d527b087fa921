// Shared lookup tables and small texts of the client: status names and
// icons, the country table, version texts and window titles.
#pragma once

#include <cstdint>
#include <string>

// The name of an online state index (status bits 3-5, 0 to 7); empty outside
// the named states.
const char* GetStatusName(uint32_t index);
// The icon resource of the online state of the status flags.
int GetStatusIconId(uint32_t statusFlags);

// The key of a country: the two ASCII letters, the first in the low byte.
constexpr uint16_t CountryKey(char first, char second) {
  return static_cast<uint16_t>(static_cast<uint8_t>(first) | (static_cast<uint8_t>(second) << 8));
}
// The country's name, or null when the code is not in the table.
const char* GetCountryName(uint16_t code);
// Entries of the country table (in their published order).
int GetCountryCount();

// "%s version: %u.%u.%u (Build %u)" of the label and the four parts of a file
// version (the high and low halves of the high word, then of the low word);
// without " (Build %u)" when the last part is 0.
std::string FormatVersionText(const char* label, uint32_t fileVersionMS, uint32_t fileVersionLS);

// "%s - %s" of the name and the window's own title.
std::string FormatWindowTitle(const std::string& windowTitle, const std::string& name);
