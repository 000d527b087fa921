// A small JSON value with a parser and a writer: enough for the records of
// the control protocol and the log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  JsonValue() = default;
  static JsonValue Number(double value);
  static JsonValue String(std::string value);
  static JsonValue Array();
  static JsonValue Object();

  Kind kind() const { return m_kind; }
  bool IsNull() const { return m_kind == Kind::Null; }
  double number() const { return m_number; }
  bool boolean() const { return m_bool; }
  const std::string& string() const { return m_string; }
  const std::vector<JsonValue>& items() const { return m_items; }
  // Members in the order they were written or parsed.
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return m_members; }
  const JsonValue* Find(std::string_view name) const;

  void Append(JsonValue value) { m_items.push_back(std::move(value)); }
  void Set(std::string name, JsonValue value);

  std::string Write() const;
  // Null and an error text when the input is not one JSON value.
  static bool Parse(std::string_view text, JsonValue& out, std::string* error = nullptr);

 private:
  void WriteTo(std::string& out) const;

  Kind m_kind = Kind::Null;
  bool m_bool = false;
  double m_number = 0;
  std::string m_string;
  std::vector<JsonValue> m_items;
  std::vector<std::pair<std::string, JsonValue>> m_members;

  friend class JsonParser;
};

void WriteJsonString(std::string_view text, std::string& out);

}  // namespace testserver
