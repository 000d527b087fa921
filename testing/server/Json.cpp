/*
 * Builds a tree of JSON values from text and writes such a tree back as compact text. Parsing is
 * recursive descent over a view of the input: one parser object holds the offset that each step
 * moves forward, and the first failure keeps its message while false is handed up through the
 * callers. Writing recurses the same way and appends to a single string. Object members sit in a
 * vector, so they keep their order and are found by linear search.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace testserver {

JsonValue JsonValue::Number(double value) {
  JsonValue v;
  v.m_kind = Kind::Number;
  v.m_number = value;
  return v;
}

JsonValue JsonValue::String(std::string value) {
  JsonValue v;
  v.m_kind = Kind::String;
  v.m_string = std::move(value);
  return v;
}

JsonValue JsonValue::Array() {
  JsonValue v;
  v.m_kind = Kind::Array;
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.m_kind = Kind::Object;
  return v;
}

// The pointer goes into the member vector, so a later Set that adds a member can leave it
// dangling. A parsed value that is not an object has no members and gives null, so callers may
// look up a name before they check the kind.
const JsonValue* JsonValue::Find(std::string_view name) const {
  for (const auto& [key, value] : m_members) {
    if (key == name) return &value;
  }
  return nullptr;
}

// A name already present keeps its place and takes the new value: {"a":1,"b":2,"a":3} parses to
// a=3, b=2. The kind is not checked here, and WriteTo writes members only for an Object.
void JsonValue::Set(std::string name, JsonValue value) {
  for (auto& [key, existing] : m_members) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  m_members.emplace_back(std::move(name), std::move(value));
}

void WriteJsonString(std::string_view text, std::string& out) {
  out += '"';
  // Read as unsigned, since a signed char of 0x80 or above would be negative and fall under the
  // 0x20 test; this way UTF-8 bytes pass unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string JsonValue::Write() const {
  std::string out;
  WriteTo(out);
  return out;
}

void JsonValue::WriteTo(std::string& out) const {
  switch (m_kind) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += m_bool ? "true" : "false"; break;
    case Kind::Number: {
      char text[32];
      // Whole numbers below 1e15 in size are written without point or exponent, and the bound
      // keeps the cast within long long. Others get 17 digits, enough to read back the same
      // double: 0.1 becomes 0.10000000000000001.
      if (std::trunc(m_number) == m_number && std::fabs(m_number) < 1e15) {
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(m_number));
      } else {
        std::snprintf(text, sizeof(text), "%.17g", m_number);
      }
      out += text;
      break;
    }
    case Kind::String: WriteJsonString(m_string, out); break;
    case Kind::Array:
      out += '[';
      for (size_t i = 0; i < m_items.size(); ++i) {
        if (i) out += ',';
        m_items[i].WriteTo(out);
      }
      out += ']';
      break;
    case Kind::Object:
      out += '{';
      for (size_t i = 0; i < m_members.size(); ++i) {
        if (i) out += ',';
        WriteJsonString(m_members[i].first, out);
        out += ':';
        m_members[i].second.WriteTo(out);
      }
      out += '}';
      break;
  }
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : m_text(text) {}

  // Only white space may follow the value, so "1 2" fails at offset 2.
  bool ParseDocument(JsonValue& out) {
    if (!ParseValue(out, 0)) return false;
    SkipSpace();
    return m_pos == m_text.size() || Fail("trailing characters");
  }
  const std::string& error() const { return m_error; }

 private:
  // The outermost value has depth 0, so 65 arrays may be nested and the 66th is refused. This
  // bounds the recursion through ParseValue.
  static constexpr int kMaxDepth = 64;

  bool Fail(const char* what) {
    if (m_error.empty()) m_error = std::string(what) + " at offset " + std::to_string(m_pos);
    return false;
  }
  void SkipSpace() {
    while (m_pos < m_text.size() &&
           (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
      ++m_pos;
    }
  }
  bool Literal(std::string_view word) {
    // Near the end of the input substr returns fewer characters, which then compare unequal.
    if (m_text.substr(m_pos, word.size()) != word) return Fail("bad literal");
    m_pos += word.size();
    return true;
  }

  bool ParseValue(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    SkipSpace();
    if (m_pos >= m_text.size()) return Fail("unexpected end");
    const char c = m_text[m_pos];
    if (c == '{') return ParseObject(out, depth);
    if (c == '[') return ParseArray(out, depth);
    if (c == '"') {
      out = JsonValue::String({});
      return ParseString(out.m_string);
    }
    if (c == 't' || c == 'f') {
      out = JsonValue();
      out.m_kind = JsonValue::Kind::Bool;
      out.m_bool = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out = JsonValue();
      return Literal("null");
    }
    return ParseNumber(out);
  }

  // Takes the longest run of number characters and requires strtod to use all of it: "1-2" is one
  // run, strtod stops after the 1, and the whole is refused. The copy supplies the terminating
  // zero that strtod needs and a string_view lacks.
  bool ParseNumber(JsonValue& out) {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && std::string_view("+-0123456789.eExX").find(m_text[m_pos]) != std::string_view::npos) {
      ++m_pos;
    }
    const std::string digits(m_text.substr(start, m_pos - start));
    if (digits.empty()) return Fail("unexpected character");
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return Fail("bad number");
    out = JsonValue::Number(value);
    return true;
  }

  // The lead byte tells the length and each further byte carries six bits: 0x20AC gives E2 82 AC.
  static void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool Hex4(uint32_t& value) {
    if (m_pos + 4 > m_text.size()) return Fail("short escape");
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else return Fail("bad escape");
    }
    return true;
  }

  // Starts on the opening quote and appends to out without clearing it, so callers pass an empty
  // string. On success the offset is just past the closing quote.
  bool ParseString(std::string& out) {
    ++m_pos;  // opening quote
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (m_pos >= m_text.size()) break;
      const char e = m_text[m_pos++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && m_text.substr(m_pos, 2) == "\\u") {
            m_pos += 2;
            uint32_t low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(cp, out);
          break;
        }
        default: return Fail("bad escape");
      }
    }
    return Fail("unterminated string");
  }

  bool ParseArray(JsonValue& out, int depth) {
    out = JsonValue::Array();
    ++m_pos;
    SkipSpace();
    // An empty array is taken here because the loop demands a value on every pass; for the same
    // reason "[1,]" fails.
    if (m_pos < m_text.size() && m_text[m_pos] == ']') {
      ++m_pos;
      return true;
    }
    for (;;) {
      JsonValue item;
      if (!ParseValue(item, depth + 1)) return false;
      out.m_items.push_back(std::move(item));
      SkipSpace();
      if (m_pos < m_text.size() && m_text[m_pos] == ',') {
        ++m_pos;
        continue;
      }
      if (m_pos < m_text.size() && m_text[m_pos] == ']') {
        ++m_pos;
        return true;
      }
      return Fail("expected , or ]");
    }
  }

  bool ParseObject(JsonValue& out, int depth) {
    out = JsonValue::Object();
    ++m_pos;
    SkipSpace();
    if (m_pos < m_text.size() && m_text[m_pos] == '}') {
      ++m_pos;
      return true;
    }
    for (;;) {
      SkipSpace();
      // Also reached after a comma, so a trailing comma before } is refused here.
      if (m_pos >= m_text.size() || m_text[m_pos] != '"') return Fail("expected a member name");
      std::string name;
      if (!ParseString(name)) return false;
      SkipSpace();
      if (m_pos >= m_text.size() || m_text[m_pos] != ':') return Fail("expected :");
      ++m_pos;
      JsonValue value;
      if (!ParseValue(value, depth + 1)) return false;
      out.Set(std::move(name), std::move(value));
      SkipSpace();
      if (m_pos < m_text.size() && m_text[m_pos] == ',') {
        ++m_pos;
        continue;
      }
      if (m_pos < m_text.size() && m_text[m_pos] == '}') {
        ++m_pos;
        return true;
      }
      return Fail("expected , or }");
    }
  }

  std::string_view m_text;
  size_t m_pos = 0;
  std::string m_error;
};

bool JsonValue::Parse(std::string_view text, JsonValue& out, std::string* error) {
  JsonParser parser(text);
  if (parser.ParseDocument(out)) return true;
  // ParseDocument fills out as it goes, so a failed parse can leave part of a tree there; it is
  // reset to null.
  out = JsonValue();
  if (error) *error = parser.error();
  return false;
}

}  // namespace testserver
