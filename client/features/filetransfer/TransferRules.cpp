/*
 * Reduces what a peer supplies to something usable here: an offered file name becomes a single
 * base name or the fallback, and an extension decides whether a received file may open without a
 * question. The remaining functions turn byte counts, rates and times into dialog text, and draw
 * transfer ids. Apart from the random device behind SystemRandom, no state is kept between calls,
 * so the functions can be called in any order.
 */
#include "filetransfer/TransferRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace ft {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A device name whatever its extension: the part before the first dot,
// trailing blanks dropped, compared without case.
bool IsDeviceName(const std::string& name) {
  // With no dot, find gives npos and substr keeps the whole name. "COM1 .txt" gives "com1 ", which
  // the loop below trims to "com1".
  std::string stem = Lower(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  // The length test comes first, so stem[3] exists when it is read. "com1" matches, while "com0"
  // and "com10" do not.
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string Bounded(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string SafeReceivedName(const std::string& offered) {
  // A name that ends in a separator leaves nothing after the cut and gets the fallback, as an
  // empty name does.
  const size_t cut = offered.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? offered : offered.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return kFallbackReceivedName;
  // Read as unsigned, bytes from 0x80 up stay above 0x20. As signed char they would be negative
  // and be refused as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || std::string("<>\"|?*").find(static_cast<char>(c)) != std::string::npos)
      return kFallbackReceivedName;
  }
  // back() needs a non-empty name, which the earlier check has ensured.
  if (name.back() == '.' || name.back() == ' ' || IsDeviceName(name)) return kFallbackReceivedName;
  return name;
}

bool OpensWithoutQuestion(const std::string& name) {
  // The last dot counts, so "a.txt.exe" is judged as "exe". A name ending in a dot has an empty
  // extension, which matches no entry.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = Lower(name.substr(dot + 1));
  // Documents and media whose usual programs run nothing of the file.
  static const char* const kTypes[] = {"txt", "pdf", "jpg", "jpeg", "png", "gif", "bmp",
                                       "mp3", "wav", "avi", "mpg", "mpeg", "mp4"};
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* type) { return extension == type; });
}

std::string FormatSizeKb(double bytes) { return Bounded("%.2f Kb", bytes / 1024.0); }

std::string FormatOfferFiles(const std::string& name, uint32_t size) {
  char text[512];
  std::snprintf(text, sizeof text, "%s, Size:%.2f Kb", name.c_str(), size / 1024.0);
  return text;
}

std::string FormatTimeOfDay(unsigned hours, unsigned minutes, unsigned seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, seconds);
  return text;
}

std::string FormatSpeed(double bytesPerSecond) { return Bounded("%.1f Kb/s", bytesPerSecond / 1024.0); }

std::string FormatTransferred(double bytes) { return Bounded("%.1f Kb", bytes / 1024.0); }

// Loops until a value passes, so `random` must eventually yield a non-zero id that is not in
// `running`.
uint32_t DrawTransferId(const std::function<uint32_t()>& random, const std::vector<uint32_t>& running) {
  for (;;) {
    const uint32_t id = random();
    if (id != 0 && std::find(running.begin(), running.end(), id) == running.end()) return id;
  }
}

uint32_t SystemRandom() {
  // Created on the first call and reused by later ones.
  static std::random_device device;
  return device();
}

}  // namespace ft
