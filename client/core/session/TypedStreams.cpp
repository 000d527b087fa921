/*
 * Reads and writes numbers, booleans and strings over a shell file, choosing the binary or text
 * form by the file's mode at each call. Binary numbers pass through StoreLE and LoadLE, which fix
 * the byte order whatever the processor; text numbers are read by ReadDigits and written with
 * std::to_string. Short reads and failed writes become exceptions, so callers chain operators
 * without testing results. The text form adds no separators: 1 followed by 2 is written as "12"
 * and reads back as one number.
 */
#include "session/TypedStreams.h"

#include "session/ClientSeams.h"
#include "session/FileErrors.h"

namespace com {

namespace {

void StoreLE(std::uint64_t value, unsigned char* out, unsigned size) {
  // Lowest byte first: 0x0102 with size 4 gives 02 01 00 00.
  for (unsigned i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t LoadLE(const unsigned char* in, unsigned size) {
  std::uint64_t value = 0;
  // Widened before the shift, since shifting a promoted int by 32 or more is undefined.
  for (unsigned i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

sf_stream::sf_stream(const fpp<shell_file>& file) : m_file(file) {
  if (m_file == &nil) throw sfs_bad_file();
}

void sf_istream::ReadExactly(void* data, unsigned size) {
  if (m_file->read(data, 1, size) != 1) throw sfs_eof();
}

// A character that was put back can still be read even when the file itself reports its end.
bool sf_istream::Available() { return m_file->back_char_exist() || !m_file->eof(); }

std::uint64_t sf_istream::ReadDigits() {
  std::uint64_t value = 0;
  char c;
  // Peeking leaves the first non-digit for the next read: "42,7" yields 42 and stops at the comma.
  // No digits yield 0, and values beyond 64 bits wrap.
  while (Available() && m_file->peek(c) == 1 && c >= '0' && c <= '9') {
    m_file->read(&c, 1, 1);
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

sf_istream& sf_istream::operator>>(std::int64_t& value) {
  if (is_binary()) {
    unsigned char bytes[8];
    ReadExactly(bytes, 8);
    value = static_cast<std::int64_t>(LoadLE(bytes, 8));
    return *this;
  }
  if (!Available()) throw sfs_eof();
  bool negative = false;
  char c;
  if (m_file->peek(c) == 1 && (c == '+' || c == '-')) {
    m_file->read(&c, 1, 1);
    negative = c == '-';
  }
  const std::uint64_t digits = ReadDigits();
  // Negating while unsigned lets the smallest value through: the digits 9223372036854775808 after
  // a minus sign become INT64_MIN without signed overflow.
  value = negative ? static_cast<std::int64_t>(0 - digits) : static_cast<std::int64_t>(digits);
  return *this;
}

sf_istream& sf_istream::operator>>(std::uint64_t& value) {
  if (is_binary()) {
    unsigned char bytes[8];
    ReadExactly(bytes, 8);
    value = LoadLE(bytes, 8);
    return *this;
  }
  if (!Available()) throw sfs_eof();
  value = ReadDigits();
  return *this;
}

sf_istream& sf_istream::operator>>(std::int32_t& value) {
  if (is_binary()) {
    unsigned char bytes[4];
    ReadExactly(bytes, 4);
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(LoadLE(bytes, 4)));
    return *this;
  }
  std::int64_t wide = 0;
  *this >> wide;
  // Keeps the low 32 bits, so the text 4294967295 is read as -1.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  return *this;
}

sf_istream& sf_istream::operator>>(bool& value) {
  if (is_binary()) {
    unsigned char byte;
    ReadExactly(&byte, 1);
    value = byte != 0;
    return *this;
  }
  std::uint64_t number = 0;
  *this >> number;
  value = number != 0;
  return *this;
}

sf_istream& sf_istream::operator>>(std::string& value) {
  std::string text;
  char c;
  for (;;) {
    if (!Available()) {
      // A binary string ends with its NUL; a text string may end the file.
      if (is_binary() || text.empty()) throw sfs_eof();
      break;
    }
    m_file->read(&c, 1, 1);
    if (c == '\0') break;
    text += c;
  }
  // Assigned only at the end, so the caller's string is unchanged if sfs_eof is thrown midway.
  value = text;
  return *this;
}

void sf_ostream::WriteExactly(const void* data, unsigned size) {
  // Permission is asked for at each write, and a refusal raises the same exception as a failed
  // write.
  if (!FileWriteAllowed() || m_file->write(data, 1, size) != 1) throw sfs_write_error();
}

template <class T>
void sf_ostream::WriteNumber(T value) {
  if (is_binary()) {
    unsigned char bytes[8];
    StoreLE(static_cast<std::uint64_t>(value), bytes, 8);
    WriteExactly(bytes, 8);
  } else {
    const std::string text = std::to_string(value);
    WriteExactly(text.data(), static_cast<unsigned>(text.size()));
  }
}

sf_ostream& sf_ostream::operator<<(std::int64_t value) {
  WriteNumber(value);
  return *this;
}

sf_ostream& sf_ostream::operator<<(std::uint64_t value) {
  WriteNumber(value);
  return *this;
}

sf_ostream& sf_ostream::operator<<(std::int32_t value) {
  // WriteNumber's binary form is 8 bytes, but the reader takes 4 for this type, so only the text
  // form is delegated.
  if (!is_binary()) return *this << static_cast<std::int64_t>(value);
  unsigned char bytes[4];
  StoreLE(static_cast<std::uint32_t>(value), bytes, 4);
  WriteExactly(bytes, 4);
  return *this;
}

sf_ostream& sf_ostream::operator<<(bool value) {
  if (!is_binary()) return *this << static_cast<std::uint64_t>(value ? 1 : 0);
  const unsigned char byte = value ? 1 : 0;
  WriteExactly(&byte, 1);
  return *this;
}

sf_ostream& sf_ostream::operator<<(const std::string& value) {
  // Binary counts the closing NUL: "ab" must report 3 bytes there and 2 in text. An empty string
  // therefore still writes its NUL in binary, while in text it writes nothing.
  const unsigned size = static_cast<unsigned>(value.size()) + (is_binary() ? 1 : 0);
  if (size == 0) return *this;
  if (!FileWriteAllowed() || m_file->write(value) != size) throw sfs_write_error();
  return *this;
}

}  // namespace com
