// The client's typed streams over shell files. Each is a counted object made
// on the heap over an open file's handle (hold it in an fpp); values take the
// binary or the text form by the file's mode. Every file error arrives as an
// exception of the com::sfs_ family (the file's manager must use the client's
// handler); reading past the end throws com::sfs_eof, and a stream over the
// null file of a failed open throws com::sfs_bad_file.
//
//   value        binary form              text form
//   int64        8 bytes little-endian    optional sign, digits
//   uint64       8 bytes                  digits
//   bool         1 byte                   "0" or "1"
//   int32        4 bytes                  as int64 (cut to 32 bits when read)
//   string       bytes and a NUL          bytes (read: up to a NUL or the end)
#pragma once

#include <cstdint>
#include <string>

#include "com/Resource.h"
#include "com/shell_file.h"

namespace com {

class sf_stream : public Resource {
 public:
  explicit sf_stream(const fpp<shell_file>& file);
  bool is_binary() const { return m_file->is_binary(); }

 protected:
  fpp<shell_file> m_file;
};

class sf_istream : public sf_stream {
 public:
  using sf_stream::sf_stream;
  sf_istream& operator>>(std::int64_t& value);
  sf_istream& operator>>(std::uint64_t& value);
  sf_istream& operator>>(std::int32_t& value);
  sf_istream& operator>>(bool& value);
  sf_istream& operator>>(std::string& value);

 private:
  void ReadExactly(void* data, unsigned size);
  bool Available();
  std::uint64_t ReadDigits();
};

class sf_ostream : public sf_stream {
 public:
  using sf_stream::sf_stream;
  sf_ostream& operator<<(std::int64_t value);
  sf_ostream& operator<<(std::uint64_t value);
  sf_ostream& operator<<(std::int32_t value);
  sf_ostream& operator<<(bool value);
  sf_ostream& operator<<(const std::string& value);

 private:
  void WriteExactly(const void* data, unsigned size);
  // The 8-byte binary form or the decimal text form.
  template <class T>
  void WriteNumber(T value);
};

}  // namespace com
