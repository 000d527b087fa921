/*
 * Checks how a report model looks items up by text, image, check state or data, and how it selects
 * rows by pattern or by data value. Finding goes through the fixture's Find, which packs one query
 * and returns an item index, -1 for the edit row or -2 for no match. The selection tests call the
 * model directly and read the result back by walking the selected items.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace reporttest;

TEST(ReportSearch, WildcardMatchWithoutBacktracking)
{
    // A star settles on the first place where the following text fits and is not moved on later:
    // in "abxabcd" the pattern "*ab?d" stops at the first "ab", the ? takes x, and d then meets a.
    // A ? also matches past the end of the text, so "ab?" fits "ab".
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc", "a*", true},      {"abc", "*c", true},       {"abc", "a?c", true},
        {"abc", "A*B", true},     {"abc", "ab", false},      {"ab", "ab?", true},
        {"abxabcd", "*ab?d", false}, {"abcd", "*ab?d", true}, {"", "", true},
        {"", "*x", true},         {"", "x", false},          {"abc", "", false},
        {"ABC", "abc", true},     {"abc", "*", true},        {"abc", "a**c", true},
        {"abc", "*b*", true},     {"abc", "*x*", false},     {"a", "???", true},
        {"abc", "abcd", false},   {"abc", "*?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match) << '"' << c.text << "\" ~ \"" << c.pattern << '"';
}

// Items 0..3: "abc" (image 1), "Abc", "abd" (check 1), "x" (data 7); the edit
// row holds "ab".
struct Found : ::testing::Test {
    TestReport r;
    void SetUp() override
    {
        r.Columns({100});
        r.Rows({"abc", "Abc", "abd", "x"});
        r.SetItemImage(0, 0, 1);
        r.SetItemCheck(2, 0, 1);
        r.SetItemData(3, 7);
        r.SetItemText(-1, 0, "ab");
    }
    int Find(unsigned flags, const char* text, int start, int image = 0, int check = 0, RvLParam data = 0)
    {
        // One query carries all the criteria, and flags say which of them count, so unused ones
        // can keep their defaults.
        _RVFINDINFO info{flags, text, image, check, data};
        return r.FindItem(&info, 0, start);
    }
};

TEST_F(Found, FindsByEachCriterion)
{
    struct Case {
        unsigned flags;
        const char* text;
        int start;
        int expected;
    } cases[] = {
        {RVFI_TEXT | RVFI_PARTIAL, "ab", -1, 0},
        {RVFI_TEXT | RVFI_PARTIAL, "ab", 0, 2},    // not "Abc"
        {RVFI_TEXT, "ab", 0, -2},                  // the edit row lies behind
        {RVFI_TEXT | RVFI_WRAP, "ab", 0, -1},      // ... and is reached by wrapping
        {RVFI_TEXT | RVFI_WRAP, "abc", 3, 0},      // the last item wraps to -1, then 0
        {RVFI_TEXT | RVFI_UP, "abc", 3, 0},
        {RVFI_TEXT | RVFI_UP, "abc", 0, -2},
        {RVFI_TEXT | RVFI_UP | RVFI_WRAP, "x", 0, 3},
        {RVFI_TEXT, "abc", 0, -2},                 // the start itself is not looked at
        {RVFI_TEXT | RVFI_WRAP, "abc", 0, -2},     // not even after a full round
        {RVFI_TEXT, "zzz", -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.flags, c.text, c.start), c.expected) << c.flags << " " << c.text << " from " << c.start;

    EXPECT_EQ(Find(RVFI_IMAGE, nullptr, -2, 1), 0);
    EXPECT_EQ(Find(RVFI_CHECK, nullptr, -2, 0, 1), 2);
    EXPECT_EQ(Find(RVFI_LPARAM, nullptr, -2, 0, 0, 7), 3);
    // Image 1 is on item 0 and "abd" is item 2; criteria asked together must hold in the same
    // item.
    EXPECT_EQ(Find(RVFI_IMAGE | RVFI_TEXT, "abd", -2, 1), -2);
}

TEST_F(Found, AStartOutsideTheItemsLooksAtEachPlaceOnce)
{
    for (int start : {-50, 4, 1000}) {
        for (unsigned dir : {0u, RVFI_UP}) {
            // Reset for each search, since the counter also grows during the searches before.
            r.structReads = 0;
            EXPECT_EQ(Find(RVFI_TEXT | RVFI_WRAP | dir, "none", start), -2);
            EXPECT_LE(r.structReads, 5) << start << " " << dir;  // four items and the edit row
        }
    }
}

TEST(ReportSearch, SelectionByPatternSelectsEveryMatch)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"alpha", "beta", "alps", "gamma"});
    // Gives the next call a selection to drop: its last argument, false, replaces what was
    // selected, while true further down adds to it.
    r.SetSelection(1);
    ASSERT_TRUE(r.SetSelection(0, std::string("al*"), false));
    EXPECT_EQ(r.Selected(), (std::vector<int>{0, 2}));
    // The focus goes to the last match, "alps".
    EXPECT_EQ(r.GetFocusRow(), 2);
    ASSERT_TRUE(r.SetSelection(0, std::string("*mm?"), true));
    EXPECT_EQ(r.Selected(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(r.notes.empty());
}

TEST(ReportSearch, SelectionByDataTakesSignedValues)
{
    TestReport r;
    r.Columns({100});
    r.Rows({"a", "b", "c"});
    r.SetItemData(0, -5);
    r.SetItemData(1, 10);
    r.SetItemData(2, 3);
    // Item 0 shows the sign matters: -5 is below 3, but read as unsigned it would be huge and drop
    // out. Item 2 shows that the limit itself is included.
    ASSERT_TRUE(r.SetSelectionLessEq(0, 3, false));
    EXPECT_EQ(r.Selected(), (std::vector<int>{0, 2}));
}

}  // namespace
