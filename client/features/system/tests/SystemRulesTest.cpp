// The updater's command line and the quick-reference list's arithmetic.
#include <gtest/gtest.h>

#include "system/SystemRules.h"

namespace {

// The quoted copy path comes first, then /u, /d, /v and /o; /p is written only when the last text
// is not empty. A version of 0 is still written.
TEST(SystemRules, UpdaterCommandLine) {
  std::string line;
  ASSERT_TRUE(sysw::BuildUpdaterCommandLine("C:\\tmp\\LmU1.tmp", "a", "b", 1234, "c", "", line));
  EXPECT_EQ(line, "\"C:\\tmp\\LmU1.tmp\" /u a /d b /v 1234 /o c");
  ASSERT_TRUE(sysw::BuildUpdaterCommandLine("C:\\tmp\\LmU1.tmp", "a", "b", 1234, "c", "x", line));
  EXPECT_EQ(line, "\"C:\\tmp\\LmU1.tmp\" /u a /d b /v 1234 /o c /p x");
  ASSERT_TRUE(sysw::BuildUpdaterCommandLine("C:\\t\\u.tmp", "http://h/u?a=1&b=2", "C:\\Lumaro", 0, "4.0", "-",
                                            line));
  EXPECT_EQ(line, "\"C:\\t\\u.tmp\" /u http://h/u?a=1&b=2 /d C:\\Lumaro /v 0 /o 4.0 /p -");
}

TEST(SystemRules, UpdaterTextsThatWouldAddOrShiftArgumentsAreRefused) {
  // Blanks, tabs, quotes, control characters and a leading slash are refused, since each could
  // split an argument or pass for a switch.
  const char* const refused[] = {"", "a b", "a\tb", "tail ", "a\"b", "\"", "/x", "/u", "a\r\nb", "a\x7F",
                                 "a\x01"};
  for (const char* text : refused) {
    // Starts with text so that the check below shows a refusal empties the output.
    std::string line = "unchanged";
    EXPECT_FALSE(sysw::IsPlainUpdaterArgument(text)) << text;
    EXPECT_FALSE(sysw::BuildUpdaterCommandLine("C:\\c.tmp", text, "b", 1, "c", "", line)) << text;
    EXPECT_EQ(line, "");
    EXPECT_FALSE(sysw::BuildUpdaterCommandLine("C:\\c.tmp", "a", text, 1, "c", "", line)) << text;
    EXPECT_FALSE(sysw::BuildUpdaterCommandLine("C:\\c.tmp", "a", "b", 1, text, "", line)) << text;
    // The empty text is refused for the first three arguments but is valid for the last, where it
    // means no /p.
    if (*text) {
      EXPECT_FALSE(sysw::BuildUpdaterCommandLine("C:\\c.tmp", "a", "b", 1, "c", text, line)) << text;
    }
  }
  // A slash is refused only in front: "a/b" passes where "/x" does not.
  EXPECT_TRUE(sysw::IsPlainUpdaterArgument("a/b"));
  std::string line;
  // Length alone refuses this one: 33000 characters exceed the 32767 that CreateProcess takes.
  EXPECT_FALSE(sysw::BuildUpdaterCommandLine("C:\\c.tmp", std::string(33000, 'u'), "b", 1, "c", "", line));
}

TEST(SystemRules, QuickRefLayout) {
  EXPECT_EQ(sysw::QuickRefRowHeight(13, 0), 19);
  EXPECT_EQ(sysw::QuickRefRowHeight(16, 2), 20);
  EXPECT_EQ(sysw::QuickRefContentHeight(19, 0), 4);
  // Rows times height plus 4: 3 * 19 + 4 = 61, and 4 with no rows.
  EXPECT_EQ(sysw::QuickRefContentHeight(19, 3), 61);
}

TEST(SystemRules, QuickRefKeys) {
  struct Case {
    int hover;
    size_t links;
    bool down;
    int next;
  };
  // With no choice (-1) or one past the end (5 of 3), either key gives link 0. At the ends the
  // choice stays put, and an empty list gives -1.
  const Case cases[] = {
      {-1, 3, false, 0}, {-1, 3, true, 0}, {0, 3, false, 0}, {0, 3, true, 1},
      {2, 3, true, 2},   {2, 3, false, 1}, {-1, 0, true, -1}, {5, 3, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sysw::QuickRefMove(c.hover, c.links, c.down), c.next) << c.hover << " " << c.down;
  }
  // Left and top belong to a box, right and bottom do not: y 20 hits the first box, y 21 the
  // second.
  const std::vector<sysw::HIT_BOX> boxes = {{4, 2, 80, 21}, {4, 21, 40, 40}};
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 4, 2), 0);
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 79, 20), 0);
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 80, 10), -1);
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 39, 21), 1);
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 50, 30), -1);  // beside the shorter text
  EXPECT_EQ(sysw::QuickRefHitTest(boxes, 10, 40), -1);
}

}  // namespace
