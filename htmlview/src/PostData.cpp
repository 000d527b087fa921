/*
 * Finds one field in a URL-encoded body and decodes its value. The body is split at "&" while
 * still encoded, "+" becomes a blank, and the percent decoder then passes each complete escape to
 * the token reader. Because of this order, an encoded "&" or "+" inside a value comes out as plain
 * text.
 */
#include "PostData.h"

#include <cstdlib>

namespace lmhtml {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

char CharTokenToChar(std::string_view token) {
    std::string number;
    for (char c : token) {
        if (c == '%')
            number += "0x";
        else
            number += c;
    }
    // "%41" has become "0x41", which reads as 65, the letter A.
    const long code = std::strtol(number.c_str(), nullptr, 0);
    return static_cast<char>(static_cast<unsigned char>(code & 0xFF));
}

std::string ProcessCharCodes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            result += CharTokenToChar(text.substr(i, 3));
            // Decoding is a single pass: "%2541" becomes "%41", not "A".
            i += 3;
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::string ValueFromPostData(std::string_view postData, std::string_view name) {
    size_t start = 0;
    // When the last field ends at the size, start becomes size + 1 and the loop stops.
    while (start <= postData.size()) {
        size_t end = postData.find('&', start);
        if (end == std::string_view::npos)
            end = postData.size();
        const std::string_view field = postData.substr(start, end - start);
        // The size test keeps the index in range. For "user", the field "username=a" fails because
        // "n" stands where "=" must.
        if (field.size() > name.size() && field.compare(0, name.size(), name) == 0 && field[name.size()] == '=') {
            std::string value(field.substr(name.size() + 1));
            for (char& c : value) {
                if (c == '+')
                    c = ' ';
            }
            return ProcessCharCodes(value);
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace lmhtml
