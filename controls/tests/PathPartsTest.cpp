/*
 * Feeds paths to SplitPath through the Split helper, which hands it four fixed buffers and returns
 * them by value, then compares the pieces with literals. One test covers paths that lack a drive,
 * directory, name or extension; the other uses pieces longer than their buffers.
 */
#include "PathParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mfc::logic::SplitPath;

struct Parts {
    char drive[3];
    char dir[256];
    char fname[256];
    char ext[256];
};

Parts Split(const char* path) {
    Parts p{};
    SplitPath(path, p.drive, sizeof p.drive, p.dir, sizeof p.dir, p.fname, sizeof p.fname, p.ext, sizeof p.ext);
    return p;
}

TEST(SplitPath, Parts) {
    const struct {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    } cases[] = {
        {"C:\\dir\\sub\\file.name.txt", "C:", "\\dir\\sub\\", "file.name", ".txt"},
        {"dir/file", "", "dir/", "file", ""},
        {"C:file.txt", "C:", "", "file", ".txt"},
        {"C:\\", "C:", "\\", "", ""},
        {"\\\\server\\share\\a.b\\c", "", "\\\\server\\share\\a.b\\", "c", ""},
        {".profile", "", "", "", ".profile"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const Parts p = Split(c.path);
        EXPECT_STREQ(p.drive, c.drive) << c.path;
        EXPECT_STREQ(p.dir, c.dir) << c.path;
        EXPECT_STREQ(p.fname, c.fname) << c.path;
        EXPECT_STREQ(p.ext, c.ext) << c.path;
    }
    // The helper zeroes its buffers, so this holds whether a null path writes an empty string or
    // leaves dir alone.
    const Parts none = Split(nullptr);
    EXPECT_STREQ(none.dir, "");
}

TEST(SplitPath, LongPartsAreCutToTheirMembers) {
    const std::string dir = "C:\\" + std::string(300, 'd') + "\\";
    const std::string path = dir + std::string(300, 'f') + "." + std::string(300, 'e');
    const Parts p = Split(path.c_str());
    EXPECT_STREQ(p.drive, "C:");
    // Skips the drive's two characters; 255 more and the terminator fill the 256-byte member.
    EXPECT_EQ(std::string(p.dir), dir.substr(2, 255));
    EXPECT_EQ(std::string(p.fname), std::string(255, 'f'));
    // The dot takes one of the 255 places.
    EXPECT_EQ(std::string(p.ext), "." + std::string(254, 'e'));
}

}  // namespace
