#include "wire/WireArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WireBytes.h"
#include "wire/RecordCodec.h"

#ifdef _WIN32
#include <windows.h>

#include <clocale>
#endif

namespace {

// The field bytes that one archive call writes after the header and variant.
template <class Write>
std::vector<uint8_t> Written(Write write) {
  WIRE_FRAME frame;
  CWireArchive ar;
  ar.Begin(frame);
  ar.SetType(5);
  uint32_t variant = 0;
  ar.U32(variant);
  write(ar);
  EXPECT_TRUE(ar.Finish());
  return {frame.bytes.get() + 8, frame.bytes.get() + frame.length};
}

std::vector<uint8_t> WrittenText(char* text) {
  return Written([&](CWireArchive& ar) { ar.Text(text); });
}

std::vector<uint8_t> WrittenWideText(WideChar* text) {
  return Written([&](CWireArchive& ar) { ar.WideText(text); });
}

TEST(WireArchiveTest, TextsAsTheyTravel) {
  const std::vector<uint8_t> empty{0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(WrittenText(nullptr), empty);
  EXPECT_EQ(WrittenText(Text("")), empty);
  EXPECT_EQ(WrittenWideText(nullptr), empty);
  EXPECT_EQ(WrittenText(Text("abc")),
            (std::vector<uint8_t>{0x08, 0, 0, 0, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x00}));
}

TEST(WireArchiveTest, FrameHeaderAndLength) {
  WIRE_FRAME frame;
  CWireArchive ar;
  ar.Begin(frame);
  ar.SetType(26);
  uint32_t word = 0x01020304;
  ar.U32(word);
  uint16_t half = 0xA1B2;
  ar.U16(half);
  ASSERT_TRUE(ar.Finish());
  EXPECT_EQ(Bytes(frame), (std::vector<uint8_t>{0x57, 26, 6, 0, 4, 3, 2, 1, 0xB2, 0xA1}));
}

// A received text is taken up to its first 0x0000 within its count, and a
// stray odd byte is dropped; the result is always terminated.
TEST(WireArchiveTest, ReceivedTextsAreBoundedAndTerminated) {
  const struct {
    const char* name;
    std::vector<uint8_t> field;
    const char* text;
  } cases[] = {
      {"count 0", {0, 0, 0, 0}, ""},
      {"terminated", {4, 0, 0, 0, 'a', 0, 0, 0}, "a"},
      {"odd count", {3, 0, 0, 0, 'a', 0, 'b'}, "a"},
      {"no terminator", {4, 0, 0, 0, 'a', 0, 'b', 0}, "ab"},
      {"terminator inside", {8, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0}, "a"},
      {"odd count, no terminator", {5, 0, 0, 0, 'a', 0, 'b', 0, 'c'}, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WireBytes narrow(MSG_CLOSE_TEXT);
    WireBytes wide(MSG_INSTANT_MESSAGE);
    wide.U32(1).U32(2).U32(0).U32(3);
    for (uint8_t b : c.field) {
      narrow.U8(b);
      wide.U8(b);
    }

    std::vector<uint8_t> frame = narrow.Frame();
    RECORD_HEADER* record = nullptr;
    ASSERT_EQ(DecodeRecord(frame.data(), frame.size(), record), frame.size());
    EXPECT_STREQ(static_cast<MSG_CLOSE_TEXT_RECORD*>(record)->text, c.text);
    FreeRecord(record);

    frame = wide.Frame();
    ASSERT_EQ(DecodeRecord(frame.data(), frame.size(), record), frame.size());
    const std::string expected = c.text;
    EXPECT_EQ(ToU16(static_cast<MSG_INSTANT_MESSAGE_RECORD*>(record)->text),
              std::u16string(expected.begin(), expected.end()));
    FreeRecord(record);
  }
}

// A record with the narrow text travels as the wide text and comes back whole.
void ExpectTravelsAs(const char* narrow, const std::u16string& wide) {
  MSG_CLOSE_TEXT_RECORD record{{MSG_CLOSE_TEXT, 0}, Text(narrow)};
  WIRE_FRAME frame;
  ASSERT_TRUE(EncodeRecord(record, frame));
  EXPECT_EQ(Bytes(frame), WireBytes(MSG_CLOSE_TEXT).Text(wide).Frame());
  RECORD_HEADER* decoded = nullptr;
  ASSERT_EQ(DecodeRecord(frame.bytes.get(), frame.length, decoded), frame.length);
  EXPECT_STREQ(static_cast<MSG_CLOSE_TEXT_RECORD*>(decoded)->text, narrow);
  FreeRecord(decoded);
}

// Narrow texts convert through the process's code page: UTF-8 in the portable
// builds, the ANSI code page on Windows.
TEST(WireArchiveTest, NarrowTextsConvertThroughTheCodePage) {
#ifdef _WIN32
  if (GetACP() != 1252) GTEST_SKIP() << "the test knows code page 1252 only";
  const char* narrow = "h\xE9!";
  const std::u16string wide = u"h\u00E9!";
#else
  const char* narrow = "h\xC3\xA9 \xF0\x9F\x98\x80";
  const std::u16string wide = u"h\u00E9 \U0001F600";
#endif
  ExpectTravelsAs(narrow, wide);
}

#ifdef _WIN32
// The runtime's character-type locale for one test; "C" again afterwards.
class RuntimeLocale {
 public:
  explicit RuntimeLocale(const char* name) : m_set(setlocale(LC_CTYPE, name) != nullptr) {}
  ~RuntimeLocale() { setlocale(LC_CTYPE, "C"); }
  bool IsSet() const { return m_set; }

 private:
  bool m_set;
};

// Narrow texts are in the code page the process chose for its character
// types, which may differ from the system's ANSI code page (1252 here).
TEST(WireArchiveTest, NarrowTextsFollowTheRuntimesCharacterTypeLocale) {
  ASSERT_EQ(GetACP(), 1252u);
  {
    RuntimeLocale cyrillic(".1251");
    ASSERT_TRUE(cyrillic.IsSet());
    ASSERT_EQ(GetACP(), 1252u);
    ExpectTravelsAs("\xC0\xE1\xE2", u"\u0410\u0431\u0432");
  }
  // No locale chosen: the ANSI code page.
  ExpectTravelsAs("\xC0\xE1\xE2", u"\u00C0\u00E1\u00E2");
}
#endif

#ifndef _WIN32
TEST(WireArchiveTest, MalformedTextsBecomeReplacementCharacters) {
  // An unpaired surrogate received, and a byte that is no UTF-8, sent.
  const auto frame = WireBytes(MSG_CLOSE_TEXT).Text(u"a\xD800z").Frame();
  RECORD_HEADER* decoded = nullptr;
  ASSERT_EQ(DecodeRecord(frame.data(), frame.size(), decoded), frame.size());
  EXPECT_STREQ(static_cast<MSG_CLOSE_TEXT_RECORD*>(decoded)->text, "a\xEF\xBF\xBDz");
  FreeRecord(decoded);

  MSG_CLOSE_TEXT_RECORD record{{MSG_CLOSE_TEXT, 0}, Text("a\xFF\xE0\x80z")};
  WIRE_FRAME sent;
  ASSERT_TRUE(EncodeRecord(record, sent));
  EXPECT_EQ(Bytes(sent), WireBytes(MSG_CLOSE_TEXT).Text(u"a\xFFFD\xFFFD\xFFFDz").Frame());
}
#endif

}  // namespace
