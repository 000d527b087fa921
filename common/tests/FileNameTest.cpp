/*
 * Checks how a path value is taken apart, composed, turned from relative to full and back,
 * compared, copied and read out into caller buffers. Tables of cases drive the decomposition,
 * extension and folder tests, where each case builds its own value, so nothing carries over
 * between them. Backslashes given on input are expected back as forward slashes, and the expected
 * texts rely on that. The value converts to a C string, which lets EXPECT_STREQ take it directly
 * and compare characters, not addresses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/FileName.h"

using com::FileName;

namespace {

// One input and what each getter should give for it. An empty string means that the part is
// absent, as the extension in "//srv/f" is.
struct Parts {
    const char* text;
    const char* stored;
    const char* path;
    const char* name;
    const char* base;
    const char* ext;
    const char* disk;
    bool relative;
};

class Decomposition : public testing::TestWithParam<Parts> {};

// The disk and the relative flag are separate matters: "//srv/share/d/f.txt" has the disk
// "//srv/share" and still counts as relative, while "c:x.txt" counts as not relative although no
// slash follows the colon.
TEST_P(Decomposition, TakesThePathApart) {
    const Parts& p = GetParam();
    const FileName f(p.text);
    EXPECT_STREQ(p.stored, f);
    EXPECT_EQ(p.path, f.GetPath());
    EXPECT_EQ(p.name, f.GetName());
    EXPECT_EQ(p.base, f.GetBase());
    EXPECT_EQ(p.ext, f.GetExt());
    EXPECT_EQ(p.disk, f.GetDisk());
    EXPECT_EQ(p.relative, f.IsRelative());
}

// A dot counts for the extension only after the last separator, so "c:/x.y/z" has none, and the
// last dot wins, so "b.c.d" splits into "b.c" and "d". "dir/.hidden" has the extension "hidden",
// but ".hidden" alone gives neither base nor extension.
INSTANTIATE_TEST_SUITE_P(
    FileName, Decomposition,
    testing::Values(Parts{"c:\\a\\b.txt", "c:/a/b.txt", "c:/a", "b.txt", "b", "txt", "c:", false},
                    Parts{"c:/x.txt", "c:/x.txt", "c:", "x.txt", "x", "txt", "c:", false},
                    Parts{"c:x.txt", "c:x.txt", "c:", "x.txt", "x", "txt", "c:", false},
                    // Position 0 is never taken for a separator.
                    Parts{"/x.txt", "/x.txt", "", "/x.txt", "/x", "txt", "", true},
                    Parts{"//srv/share/d/f.txt", "//srv/share/d/f.txt", "//srv/share/d", "f.txt", "f", "txt",
                          "//srv/share", true},
                    Parts{"//srv/f", "//srv/f", "//srv", "f", "f", "", "//srv", true},
                    Parts{"a/b.c.d", "a/b.c.d", "a", "b.c.d", "b.c", "d", "", true},
                    Parts{"c:/x.y/z", "c:/x.y/z", "c:/x.y", "z", "z", "", "c:", false},
                    Parts{"dir/.hidden", "dir/.hidden", "dir", ".hidden", "", "hidden", "", true},
                    Parts{".hidden", ".hidden", "", ".hidden", "", "", "", true},
                    Parts{"", "", "", "", "", "", "", true}));

// A slash is put between path and name unless the path is empty or already ends in a colon or
// slash. An extension passed as "" still adds its dot, giving "a/b.", unlike the two-argument
// form, and ".txt" does not double the dot.
TEST(FileName, SetComposesPathNameAndExtension) {
    EXPECT_STREQ("c:f", FileName("c:", "f"));
    EXPECT_STREQ("f", FileName("", "f"));
    EXPECT_STREQ("a/f", FileName("a\\", "f"));
    EXPECT_STREQ("a/b", FileName("a", "b"));
    EXPECT_STREQ("a/b.", FileName("a", "b", ""));
    EXPECT_STREQ("a/b.txt", FileName("a", "b", "txt"));
    EXPECT_STREQ("a/b.txt", FileName(std::string("a"), std::string("b"), std::string(".txt")));
}

// Without replace an existing extension stays, but a missing one is still added. With replace an
// empty extension removes the dot too, so "a/b.dat" becomes "a/b". The dot in the folder "x.y"
// must not be taken for the start of an extension.
TEST(FileName, SetExt) {
    struct Case {
        const char* path;
        const char* ext;
        bool replace;
        const char* result;
    } cases[] = {
        {"a/b.dat", "txt", false, "a/b.dat"}, {"a/b.dat", ".txt", true, "a/b.txt"}, {"a/b.dat", "", true, "a/b"},
        {"a/b", "txt", false, "a/b.txt"},     {"a/b", "txt", true, "a/b.txt"},      {"a/b", "", true, "a/b"},
        {"x.y/b", "txt", true, "x.y/b.txt"},
    };
    for (const auto& c : cases) {
        FileName f(c.path);
        f.SetExt(c.ext, c.replace);
        EXPECT_STREQ(c.result, f) << c.path << " + " << c.ext;
    }
}

// Each ".." removes one folder of the base: "../x" in "c:/a/b" drops "b" and gives "c:/a/x". The
// call returns false and leaves the path as it was when it is already full, or when it climbs
// higher than the base allows, as three steps up from "c:/a" do.
TEST(FileName, RelativeToFull) {
    struct Case {
        const char* path;
        const char* base;
        bool result;
        const char* full;
    } cases[] = {
        {"../x", "c:/a/b", true, "c:/a/x"},  {"../x", "c:/a/b/", true, "c:/a/x"}, {"x", "c:/a/b", true, "c:/a/b/x"},
        {"x/../y", "c:/a/b", true, "c:/a/y"}, {"", "c:/a", true, "c:/a"},          {"c:/y", "c:/a/b", false, "c:/y"},
        {"../../../x", "c:/a", false, "../../../x"}, {"..\\x", "c:\\a\\b", true, "c:/a/x"},
    };
    for (const auto& c : cases) {
        FileName f(c.path);
        EXPECT_EQ(c.result, f.RelativeToFull(c.base)) << c.path << " in " << c.base;
        EXPECT_STREQ(c.full, f) << c.path << " in " << c.base;
    }
}

// The shared leading folders are dropped, without regard to case, and each remaining folder of the
// target becomes "../". From "c:/a/b/f.txt" to "c:/a/c" the shared part is "c:/a", "c" costs one
// step up, and "b/f.txt" follows. Another drive or another network share has no relative form, so
// the path stays unchanged and the result is false.
TEST(FileName, BringToFolder) {
    struct Case {
        const char* path;
        const char* folder;
        bool result;
        const char* relative;
    } cases[] = {
        {"c:/a/b/f.txt", "c:/a/c", true, "../b/f.txt"}, {"c:/a/c/f.txt", "c:/a/c", true, "f.txt"},
        {"C:/A/C/f.txt", "c:/a/c/", true, "f.txt"},     {"c:/a/b/c/f", "c:/a", true, "b/c/f"},
        {"c:/f.txt", "c:/a/b", true, "../../f.txt"},    {"d:/f.txt", "c:/a/c", false, "d:/f.txt"},
        {"//srv/share/d/f", "//srv/share/e", true, "../d/f"}, {"//srv/share/d/f", "//other/share/d", false, "//srv/share/d/f"},
    };
    for (const auto& c : cases) {
        FileName f(c.path);
        EXPECT_EQ(c.result, f.BringToFolder(c.folder)) << c.path << " to " << c.folder;
        EXPECT_STREQ(c.relative, f) << c.path << " to " << c.folder;
    }
}

TEST(FileName, ComparesWithoutCase) {
    EXPECT_TRUE(FileName("C:/A.TXT") == FileName("c:/a.txt"));
    EXPECT_FALSE(FileName("C:/A.TXT") != FileName("c:\\a.txt"));
    EXPECT_TRUE(FileName("c:/a") < FileName("C:/B"));
    EXPECT_FALSE(FileName("c:/b") < FileName("C:/A"));
    FileName f("C:/Dir/FILE.Txt");
    f.ToLowerCase();
    EXPECT_STREQ("c:/dir/file.txt", f);
}

TEST(FileName, CopiesTheWholeValue) {
    FileName a("c:/one/two.txt");
    FileName b;
    b = a;
    // Changing the source after the assignment shows that the copy does not share its text.
    a.Set("x");
    EXPECT_STREQ("c:/one/two.txt", b);
    EXPECT_STREQ("c:/one/two.txt", FileName(b));
}

// Texts longer than the buffer are cut to 255 characters and never written
// past it, whatever operation made them long.
TEST(FileName, NeverGrowsPastItsBuffer) {
    // 400 characters exceed the 255 that the value can hold, so the first two results are cut
    // inside the path itself.
    const std::string longText(400, 'p');
    std::string results[] = {
        FileName(longText).GetFullName(),
        FileName(longText, "name").GetFullName(),
        FileName(std::string(250, 'd'), "name", "extension").GetFullName(),
        FileName(std::string(254, 'd'), "n").GetFullName(),
    };
    for (const auto& r : results)
        EXPECT_EQ(255u, r.size());
    // 254 characters and the slash fill all 255 places, so nothing of the name "n" remains.
    EXPECT_EQ(std::string(254, 'd') + "/", results[3]);

    FileName f(std::string(254, 'x'));
    f.SetExt("txt", true);
    // The dot takes the last place and the extension is lost whole.
    EXPECT_EQ(std::string(254, 'x') + ".", f.GetFullName());
    FileName g("rel");
    // Cutting is not reported as failure: the call still returns true.
    EXPECT_TRUE(g.RelativeToFull(std::string(300, 'b')));
    EXPECT_EQ(255u, g.GetFullName().size());
    FileName h(std::string(200, 'a') + "/b/f");
    // This folder is 308 characters long, more than the buffer holds, so the test pins the length
    // limit and leaves the resulting text open.
    EXPECT_TRUE(h.BringToFolder(std::string(200, 'a') + "/c/d/e/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/" +
                                std::string(30, 'q') + "/" + std::string(30, 'r')));
    EXPECT_LE(h.GetFullName().size(), 255u);
}

TEST(FileName, BufferFormsWriteAtMostTheirLength) {
    const FileName f("c:/folder/name.ext");
    using Getter = void (FileName::*)(char*, unsigned) const;
    struct Case {
        Getter get;
        const char* whole;
    } cases[] = {
        {&FileName::GetBufFullName, "c:/folder/name.ext"}, {&FileName::GetBufPath, "c:/folder"},
        {&FileName::GetBufName, "name.ext"},              {&FileName::GetBufBase, "name"},
        {&FileName::GetBufExt, "ext"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The filler shows how far each call writes: a '#' still standing just behind the given
        // length proves that the call stopped in time.
        std::memset(buffer, '#', sizeof buffer);
        (f.*c.get)(buffer, 0);
        EXPECT_EQ('#', buffer[0]) << c.whole << ": length 0 writes nothing";
        (f.*c.get)(buffer, 1);
        EXPECT_STREQ("", buffer);
        EXPECT_EQ('#', buffer[1]);
        (f.*c.get)(buffer, 4);
        // Length 4 leaves room for three characters and the terminator. "ext" fits exactly, while
        // "name" is cut to "nam".
        EXPECT_EQ(std::string(c.whole).substr(0, 3), buffer);
        EXPECT_EQ('#', buffer[4]);
        (f.*c.get)(buffer, sizeof buffer);
        EXPECT_STREQ(c.whole, buffer);
    }
}

}  // namespace
