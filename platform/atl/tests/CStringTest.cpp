/*
 * These tests pin down what CStringA and CStringW do at their edges, from construction and editing
 * to formatting, code page conversion and string resources. Each test builds its own strings, but
 * inside a test one string is often changed step by step, so the order of the lines matters. The
 * resource test also needs the string table linked into the test module.
 */
#include <atlstr.h>

#include <gtest/gtest.h>

namespace {

TEST(CString, ConstructsFromNullCharsAndRepeats) {
    EXPECT_TRUE(CStringA(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(CStringA("abcdef", 3), "abc");
    EXPECT_EQ(CStringA('x', 3), "xxx");
    EXPECT_EQ(CStringA('x', -1), "");
}

TEST(CString, ExtractionClampsToTheString) {
    const CStringA s("Hello, world");
    struct Case { int first, count; const char* expected; };
    // A negative start moves to 0 without shortening the count, so Mid(-3, 5) still yields five
    // characters.
    for (const Case& c : {Case{7, 5, "world"}, Case{7, 100, "world"}, Case{-3, 5, "Hello"},
                          Case{50, 2, ""}, Case{0, -1, ""}}) {
        EXPECT_EQ(s.Mid(c.first, c.count), c.expected) << c.first << "," << c.count;
    }
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "world");
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Left(-2), "");
}

TEST(CString, SearchAndReplace) {
    CStringA s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find("a", 99), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    // The earliest match in the string wins, not the first character of the set: b at 2 comes
    // before c at 4.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    // A replacement that contains the searched text does not loop.
    EXPECT_EQ(s.Replace("a", "aa"), 1);
    EXPECT_EQ(s, "aa::b::c");
    EXPECT_EQ(s.Replace(':', '-'), 4);
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_EQ(s, "aabc");
    // "aabc" becomes "aaXYbc", then loses its first character.
    s.Insert(2, "XY");
    s.Delete(0, 1);
    EXPECT_EQ(s, "aXYbc");
}

TEST(CString, TrimAndCase) {
    CStringA s(" \t mixed Case \r\n");
    // Trim changes s itself, so the case conversions below start from the trimmed text.
    EXPECT_EQ(s.Trim(), "mixed Case");
    EXPECT_EQ(CStringA("xxabcxx").Trim('x'), "abc");
    EXPECT_EQ(CStringA("--abc+-").TrimRight("+-"), "--abc");
    EXPECT_EQ(CStringA("   ").Trim(), "");
    EXPECT_EQ(s.MakeUpper(), "MIXED CASE");
    EXPECT_EQ(s.MakeLower(), "mixed case");
    EXPECT_EQ(CStringA("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CStringA("abc").Compare("abd"), 0);
}

TEST(CString, TokenizeSkipsDelimitersAndEnds) {
    const CStringA s(",12,,57, 90");
    int pos = 0;
    std::vector<std::string> tokens;
    // The position turns -1 only on the call after the last token, so "90" is still collected
    // before the loop ends.
    for (CStringA t = s.Tokenize(", ", pos); pos != -1; t = s.Tokenize(", ", pos))
        tokens.emplace_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"12", "57", "90"}));
}

TEST(CString, BufferRoundTrip) {
    CStringA s;
    char* p = s.GetBuffer(16);
    std::strcpy(p, "raw");
    // Without an argument the length is measured up to the terminator that strcpy wrote; the later
    // call with 2 sets it outright and cuts "Raw" to "Ra".
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s, "raw");
    p = s.GetBuffer(8);
    p[0] = 'R';
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "Ra");
}

TEST(CString, FormatsLongResultsAndWideStringsTheWindowsWay) {
    CStringA a;
    a.Format("%s-%d-%05.1f", "x", 42, 3.14159);
    EXPECT_EQ(a, "x-42-003.1");
    a.Format("%s", std::string(5000, 'z').c_str());
    EXPECT_EQ(a.GetLength(), 5000);
    a.AppendFormat("%c", '!');
    EXPECT_EQ(a.Right(2), "z!");

    CStringW w;
    // In a wide format %s takes a wide string here, whereas standard C would expect a narrow one.
    w.Format(L"%s=%d", L"wide", 7);
    EXPECT_EQ(w, L"wide=7");
}

TEST(CString, ConvertsBetweenNarrowAndWide) {
    const CStringW wide(L"caf\u00e9");
    const CStringA narrow(wide);
    ASSERT_EQ(narrow.GetLength(), 4);
    EXPECT_EQ(static_cast<unsigned char>(narrow[3]), 0xE9);  // ANSI code page 1252
    EXPECT_EQ(CStringW(narrow), wide);
    EXPECT_EQ(CStringW("plain"), L"plain");

    // The caller owns the BSTR and must free it. Its length counts wide characters, not bytes.
    BSTR b = CStringA("bstr").AllocSysString();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(std::wstring(b), L"bstr");
    SysFreeString(b);
}

TEST(CString, LoadsStringResourcesOfTheModule) {
    CStringA s;
    ASSERT_TRUE(s.LoadString(1));
    EXPECT_EQ(s, "first");
    // The pointer carries an id, not text. String tables are stored in blocks of 16, so 17 falls
    // in block 17 / 16 + 1 = 2.
    EXPECT_EQ(CStringA(MAKEINTRESOURCEA(17)), "second block");
    EXPECT_EQ(CStringW(MAKEINTRESOURCEW(40)), L"caf\u00e9");

    // The unsigned first argument selects the overload that reads its format from string resource
    // 2.
    s.Format(2u, 3);
    EXPECT_EQ(s, "Total: 3 items");

    // A failed load must leave the previous text in place.
    CStringA kept("kept");
    EXPECT_FALSE(kept.LoadString(3));   // a missing id in an existing block
    EXPECT_FALSE(kept.LoadString(999)); // a missing block
    EXPECT_EQ(kept, "kept");
}

}  // namespace
