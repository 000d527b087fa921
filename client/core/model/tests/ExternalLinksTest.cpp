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

TEST(ExternalLinks, PasswordPageCarriesTheEncodedAddress) {
  EXPECT_EQ(AppendEmailQuery("http://example.test/pw.aspx", "bob@example.test"),
            "http://example.test/pw.aspx?email=bob@example.test");
  EXPECT_EQ(AppendEmailQuery("http://example.test/pw.aspx", "a&b=c d#e@x.test"),
            "http://example.test/pw.aspx?email=a%26b%3Dc%20d%23e@x.test");
  EXPECT_EQ(PercentEncode("\xE9t\xE9~_-."), "%E9t%E9~_-.");
}

}  // namespace
