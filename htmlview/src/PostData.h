#pragma once
// Field values of URL-encoded form bodies, such as the post data that an
// "app:" link or form hands to the view. Portable: no <windows.h>.

#include <string>
#include <string_view>

namespace lmhtml {

// The character of an escape token ("%" and two characters): every "%"
// becomes "0x" and the text is read as a number with automatic base (0
// when no digit follows); the low 8 bits are the character.
char CharTokenToChar(std::string_view token);

// Percent decoding: "%" and two hexadecimal digits become that byte; any
// other "%" (a bad digit, or too close to the end) is copied as it stands.
std::string ProcessCharCodes(std::string_view text);

// The decoded value of the field `name` of URL-encoded data: the field
// whose name stands at the start or right after "&" and is followed by
// "="; its value runs to the next "&" or the end, "+" becomes a blank and
// escapes are decoded. Empty when there is no such field.
std::string ValueFromPostData(std::string_view postData, std::string_view name);

}  // namespace lmhtml
