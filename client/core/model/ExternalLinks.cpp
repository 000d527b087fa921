/*
 * Decides whether a link may be opened and builds the exact address for it. MakeExternalLink hands
 * the text to MakeAddress, which refuses bad lengths and control characters before it looks at the
 * scheme, then goes either the mail way (check, then PercentEncode) or the web way (scheme list by
 * source, then EncodeWebAddress). Nothing is kept between calls, and a refusal is reported only by
 * false.
 */
#include "model/ExternalLinks.h"

#include <cctype>

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool HasControl(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsValidMailAddress(const std::string& address) {
  size_t at = address.find('@');
  // Refuses "@b" and "a@", where one side is empty.
  if (at == std::string::npos || at == 0 || at + 1 == address.size()) return false;
  if (address.find('@', at + 1) != std::string::npos) return false;
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F || c == '"') return false;
  }
  return true;
}

// `mark` and the byte's two hex digits.
void AppendEscape(std::string& out, const char* mark, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += mark;
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Web addresses: blanks, quotes and angle brackets become escapes.
std::string EncodeWebAddress(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // "%" is left alone, so escapes already in the link survive: "a%20b c" becomes "a%20b%20c".
    if (c == ' ' || c == '"' || c == '<' || c == '>') {
      AppendEscape(out, "%", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool MakeAddress(const std::string& text, LINK_SOURCE source, std::string& address) {
  if (text.empty() || text.size() > kMaxLinkLength || HasControl(text)) return false;
  const bool fromText = source == LINK_FROM_TEXT;
  if (fromText && StartsWithNoCase(text, "mailto:")) {
    std::string mail = text.substr(7);
    // Without a "?" find returns npos, and substr then keeps the whole address.
    mail = mail.substr(0, mail.find('?'));
    if (!IsValidMailAddress(mail)) return false;
    address = "mailto:" + PercentEncode(mail);
    return true;
  }
  std::string web = text;
  if (fromText && StartsWithNoCase(web, "www.")) web = "http://" + web;
  static const char* const kTextSchemes[] = {"http://", "https://", "ftp://"};
  static const char* const kServerSchemes[] = {"http://", "https://"};
  const auto& schemes = fromText ? kTextSchemes : kServerSchemes;
  // The choice above turns the arrays into plain pointers, so the count must be kept in step with
  // them.
  const size_t count = fromText ? 3 : 2;
  for (size_t i = 0; i < count; ++i) {
    const std::string scheme = schemes[i];
    if (StartsWithNoCase(web, scheme.c_str()) && web.size() > scheme.size()) {
      address = EncodeWebAddress(web);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // isalnum follows the locale and may accept bytes from 0x80 up; the second test keeps those
    // escaped.
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
      out += static_cast<char>(c);
    } else {
      AppendEscape(out, "%", c);
    }
  }
  return out;
}

std::string AppendEmailQuery(const std::string& page, const std::string& email) {
  return page + "?email=" + PercentEncode(email);
}

bool MakeExternalLink(const std::string& text, LINK_SOURCE source, std::string& address) {
  std::string made;
  // Checked again because an escape makes three bytes of one: 2000 bytes with 50 blanks grow to
  // 2100 and are refused.
  if (!MakeAddress(text, source, made) || made.size() > kMaxLinkLength) return false;
  address = made;
  return true;
}

std::string LinkForLog(const std::string& text) {
  constexpr size_t kLoggedLength = 200;
  std::string out;
  // Cut before escaping, so the result can reach 800 characters.
  for (unsigned char c : text.substr(0, kLoggedLength)) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      AppendEscape(out, "\\x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
