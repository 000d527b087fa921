// The application profile as the client's models see it: integer and text
// values by section and name, each reader supplying its own default. The
// client binds it to the application's registry profile; tests use the
// in-memory store.
#pragma once

#include <map>
#include <string>
#include <utility>

class IProfileStore {
 public:
  virtual ~IProfileStore() = default;
  virtual int GetInt(const char* section, const char* entry, int defaultValue) = 0;
  virtual bool WriteInt(const char* section, const char* entry, int value) = 0;
  virtual std::string GetString(const char* section, const char* entry, const char* defaultValue) = 0;
  // A null value removes the entry.
  virtual bool WriteString(const char* section, const char* entry, const char* value) = 0;
};

// A profile held in memory; integers and texts are kept apart, as the
// registry keeps DWORD and string values apart.
class CMemoryProfileStore : public IProfileStore {
 public:
  int GetInt(const char* section, const char* entry, int defaultValue) override {
    auto it = m_ints.find({section, entry});
    return it == m_ints.end() ? defaultValue : it->second;
  }
  bool WriteInt(const char* section, const char* entry, int value) override {
    m_ints[{section, entry}] = value;
    return true;
  }
  std::string GetString(const char* section, const char* entry, const char* defaultValue) override {
    auto it = m_texts.find({section, entry});
    return it == m_texts.end() ? std::string(defaultValue ? defaultValue : "") : it->second;
  }
  bool WriteString(const char* section, const char* entry, const char* value) override {
    if (value)
      m_texts[{section, entry}] = value;
    else
      m_texts.erase({section, entry});
    return true;
  }
  bool HasInt(const char* section, const char* entry) const { return m_ints.count({section, entry}) != 0; }

 private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, int> m_ints;
  std::map<Key, std::string> m_texts;
};
