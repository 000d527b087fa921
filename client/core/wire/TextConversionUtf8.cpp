// Narrow texts in UTF-8, the code page of the portable builds. Malformed input
// becomes U+FFFD in either direction, so every text converts.
#include "wire/TextConversion.h"

#include <cstdint>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i]; advances i past it, or by one byte when
// the sequence is malformed (overlong, surrogate, beyond U+10FFFF, truncated).
uint32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i) {
  const uint32_t lead = text[i++];
  if (lead < 0x80) return lead;
  size_t extra;
  uint32_t cp;
  uint32_t low = 0x80, high = 0xBF;  // range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  if (length - i < extra) return kReplacement;
  for (size_t k = 0; k < extra; ++k) {
    const uint32_t b = text[i + k];
    if (k == 0 ? (b < low || b > high) : (b & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra;
  return cp;
}

}  // namespace

size_t wire::NarrowToWide(const char* text, size_t length, WideChar* out, size_t capacity) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t n = 0;
  auto put = [&](uint32_t unit) {
    if (out && n < capacity) out[n] = static_cast<WideChar>(unit);
    ++n;
  };
  for (size_t i = 0; i < length;) {
    const uint32_t cp = DecodeUtf8(bytes, length, i);
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return n;
}

size_t wire::WideToNarrow(const WideChar* text, size_t length, char* out, size_t capacity) {
  size_t n = 0;
  auto put = [&](uint32_t byte) {
    if (out && n < capacity) out[n] = static_cast<char>(byte);
    ++n;
  };
  for (size_t i = 0; i < length; ++i) {
    uint32_t cp = static_cast<uint16_t>(text[i]);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const uint32_t next = i + 1 < length ? static_cast<uint16_t>(text[i + 1]) : 0;
      if (cp <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    }
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  return n;
}
