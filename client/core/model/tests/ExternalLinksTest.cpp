// Which links open, and in what form, by their source.
#include <gtest/gtest.h>

#include "model/ExternalLinks.h"

namespace {

struct Case {
  const char* text;
  LINK_SOURCE source;
  const char* expected;  // null: not opened
};

const Case kCases[] = {
    {"http://example.test/a", LINK_FROM_TEXT, "http://example.test/a"},
    {"HTTPS://Example.test/", LINK_FROM_TEXT, "HTTPS://Example.test/"},
    {"ftp://files.example.test/x.zip", LINK_FROM_TEXT, "ftp://files.example.test/x.zip"},
    {"www.example.test", LINK_FROM_TEXT, "http://www.example.test"},
    {"WWW.example.test/p", LINK_FROM_TEXT, "http://WWW.example.test/p"},
    {"mailto:bob@example.test", LINK_FROM_TEXT, "mailto:bob@example.test"},
    {"MailTo:o'neil+x@example.test", LINK_FROM_TEXT, "mailto:o%27neil%2Bx@example.test"},
    // the query of a mail link is dropped
    {"mailto:bob@example.test?attach=C:\\secret.txt", LINK_FROM_TEXT, "mailto:bob@example.test"},
    // quotes and blanks cannot add arguments
    {"http://x.test/a b\"c<d>", LINK_FROM_TEXT, "http://x.test/a%20b%22c%3Cd%3E"},
    // not opened
    {"file:///C:/windows/system32/calc.exe", LINK_FROM_TEXT, nullptr},
    {"C:\\windows\\notepad.exe", LINK_FROM_TEXT, nullptr},
    {"javascript:alert(1)", LINK_FROM_TEXT, nullptr},
    {"news:comp.lang", LINK_FROM_TEXT, nullptr},
    {"http://", LINK_FROM_TEXT, nullptr},
    {"http://x.test/\r\nline", LINK_FROM_TEXT, nullptr},
    {"http://x.test/\tx", LINK_FROM_TEXT, nullptr},
    {"", LINK_FROM_TEXT, nullptr},
    {"mailto:bob", LINK_FROM_TEXT, nullptr},
    {"mailto:@example.test", LINK_FROM_TEXT, nullptr},
    {"mailto:bob@", LINK_FROM_TEXT, nullptr},
    {"mailto:a@b@example.test", LINK_FROM_TEXT, nullptr},
    {"mailto:bob smith@example.test", LINK_FROM_TEXT, nullptr},
    {"mailto:\"bob\"@example.test", LINK_FROM_TEXT, nullptr},
    // server records: http and https only, as given
    {"http://example.test/update", LINK_FROM_SERVER, "http://example.test/update"},
    {"https://example.test/", LINK_FROM_SERVER, "https://example.test/"},
    {"ftp://example.test/", LINK_FROM_SERVER, nullptr},
    {"mailto:bob@example.test", LINK_FROM_SERVER, nullptr},
    {"www.example.test", LINK_FROM_SERVER, nullptr},
    {"file:///C:/x", LINK_FROM_SERVER, nullptr},
};

TEST(ExternalLinks, OpensOnlyTheSafeKindsOfEachSource) {
  for (const Case& c : kCases) {
    // No row expects this start value, so a call that returns true without writing the address
    // fails the comparison below.
    std::string address = "unchanged";
    const bool opened = MakeExternalLink(c.text, c.source, address);
    if (c.expected) {
      EXPECT_TRUE(opened) << c.text;
      EXPECT_EQ(address, c.expected) << c.text;
    } else {
      EXPECT_FALSE(opened) << c.text << " gave " << address;
    }
  }
}

TEST(ExternalLinks, LongLinksAreNotOpened) {
  const std::string path = "http://example.test/";
  const struct {
    std::string text;
    LINK_SOURCE source;
    bool opened;
  } cases[] = {
      {path + std::string(kMaxLinkLength - path.size(), 'a'), LINK_FROM_SERVER, true},
      {path + std::string(kMaxLinkLength - path.size() + 1, 'a'), LINK_FROM_SERVER, false},
      {path + std::string(20000, 'a'), LINK_FROM_TEXT, false},
      // "www." becomes "http://www." on the way: the address counts.
      {"www." + std::string(kMaxLinkLength - 4, 'a'), LINK_FROM_TEXT, false},
      {"www." + std::string(kMaxLinkLength - 11, 'a'), LINK_FROM_TEXT, true},
      // Each blank becomes three characters.
      {path + std::string(kMaxLinkLength - path.size(), ' '), LINK_FROM_SERVER, false},
      // A mail link is measured as given, before its query is dropped.
      {"mailto:bob@example.test?" + std::string(kMaxLinkLength, 'q'), LINK_FROM_TEXT, false},
  };
  for (const auto& c : cases) {
    std::string address;
    EXPECT_EQ(MakeExternalLink(c.text, c.source, address), c.opened) << c.text.size();
    if (c.opened) {
      EXPECT_LE(address.size(), kMaxLinkLength);
    }
  }
}

TEST(ExternalLinks, ARefusedLinkIsLoggedOnOneLine) {
  // Control bytes, 0x7F and the backslash become \x and two upper-case hex digits; escaping the
  // backslash keeps a typed \x0D apart from an escaped carriage return. The third text contains a
  // zero byte, so its length 6 is passed explicitly.
  const struct {
    std::string text;
    std::string logged;
  } cases[] = {
      {"file:///C:/x", "file:///C:/x"},
      {"http://x.test/\r\n  forged line", "http://x.test/\\x0D\\x0A  forged line"},
      {std::string("a\0b\x1B\x7F\\", 6), "a\\x00b\\x1B\\x7F\\x5C"},
      {"\xE9t\xE9", "\xE9t\xE9"},  // other bytes as they are
      {std::string(300, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkForLog(c.text), c.logged) << c.text;
}

TEST(ExternalLinks, PasswordPageCarriesTheEncodedAddress) {
  EXPECT_EQ(AppendEmailQuery("http://example.test/pw.aspx", "bob@example.test"),
            "http://example.test/pw.aspx?email=bob@example.test");
  // Left as they are, & would start another parameter and # would end the query, so both are
  // encoded, like = and the blank; @ stays.
  EXPECT_EQ(AppendEmailQuery("http://example.test/pw.aspx", "a&b=c d#e@x.test"),
            "http://example.test/pw.aspx?email=a%26b%3Dc%20d%23e@x.test");
  EXPECT_EQ(PercentEncode("\xE9t\xE9~_-."), "%E9t%E9~_-.");
}

}  // namespace
