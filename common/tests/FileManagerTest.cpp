/*
 * Runs the file manager's folder creation and removal against real files. The fixture tests build
 * entries under dir, call prepare_path() or remove() on files, and then look at the disk for the
 * outcome. Error codes are checked as return values, and two tests also check that nothing reached
 * the handler. The link test stands apart: it uses its own manager and a tree named by an
 * environment variable.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FileFixture.h"
#include "com/shell_file.h"

using lmcomtest::FileFixture;

namespace {

class FileManager : public FileFixture {};

TEST_F(FileManager, PreparePathNeedsADriveLetter) {
    // None of these has ':' as its second character. A relative path is refused too, not completed
    // from the current folder.
    for (const char* path : {"a/b/c.txt", "//server/share/d/f.txt", "/rooted/f.txt"})
        EXPECT_EQ(com::SFE_NO_DRIVE, files.prepare_path(path)) << path;
    EXPECT_TRUE(handler.codes.empty());
}

TEST_F(FileManager, PreparePathCreatesTheFoldersButNotTheFile) {
    EXPECT_EQ(0, files.prepare_path(Path("p/q/r/file.txt").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p/q/r"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p/q/r/file.txt"));
    // The second call finds all folders in place and must still succeed.
    EXPECT_EQ(0, files.prepare_path(Path("p/q/r/file.txt").c_str()));
}

TEST_F(FileManager, RemoveMissingEntries) {
    EXPECT_EQ(0, files.remove(Path("missing.txt"), false));
    // Only the entry itself may be missing; a missing parent folder is an error.
    EXPECT_EQ(com::SFE_PATH_NOT_FOUND, files.remove(Path("nofolder/missing.txt"), false));
    EXPECT_TRUE(handler.codes.empty());
}

TEST_F(FileManager, RemoveFile) {
    const std::string path = Write("gone.txt", "x");
    EXPECT_EQ(0, files.remove(path, false));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Dot-files are removed with the rest; read-only entries with clearReadOnly.
TEST_F(FileManager, RemoveTreeRemovesEverything) {
    std::filesystem::create_directories(dir / "tree/sub/.config");
    std::filesystem::create_directories(dir / "tree/sub/deeper");
    dir.write("tree/a.txt", "a");
    dir.write("tree/.hidden", "h");
    dir.write("tree/sub/.config/settings", "s");
    dir.write("tree/sub/deeper/b.txt", "b");
    const std::string locked = Write("tree/sub/locked.txt", "l");
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // remove() cuts the trailing slash before it searches. Without clearReadOnly, locked.txt would
    // stop the removal.
    EXPECT_EQ(0, files.remove(Path("tree/"), true));
    EXPECT_FALSE(std::filesystem::exists(dir / "tree"));
}

TEST_F(FileManager, ReadOnlyFileStaysWithoutClearReadOnly) {
    const std::string path = Write("kept.txt", "k");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(com::SFE_ACCESS_DENIED, files.remove(path, false));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(0, files.remove(path, true));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileManager, WildcardsAreNoNames) {
    const std::string kept = Write("a1.txt", "x");
    Write("a2.txt", "y");
    // "zz*.txt" matches nothing, so a search would find no entry and remove() would return 0. The
    // nonzero result shows that the pattern is refused before any search.
    for (const char* pattern : {"a*.txt", "a?.txt", "*", "zz*.txt"}) {
        EXPECT_NE(0, files.remove(Path(pattern), true)) << pattern;
        EXPECT_EQ("x", Read(kept));
    }
    EXPECT_EQ("y", Read(Path("a2.txt")));
}

// A tree made on the host (see the fixture in CMakeLists.txt):
//   tree/a.txt, tree/link -> ../target (a Unix symbolic link),
//   target/keep.txt (read-only), target/sub/deep.txt
// Removing the tree removes what is its own and leaves what the link points to
// untouched: nothing below the link is visited.
TEST(FileManagerLinks, RemovingATreeNeverFollowsALink) {
    const char* host = std::getenv("LM_LINK_FIXTURE");
    ASSERT_NE(nullptr, host) << "the lmcom_links fixture sets LM_LINK_FIXTURE";
    // The variable holds a host path starting with '/', so that "/x" becomes "Z:/x", a full path
    // with a drive letter.
    const std::string base = std::string("Z:") + host;
    const DWORD link = GetFileAttributesA((base + "/tree/link").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, link);
    // Without this flag remove_tree() would treat the link as an ordinary entry, and the checks
    // below would say nothing about links.
    ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(GetFileAttributesA((base + "/target/keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY);

    com::shell_fileman files{&com::g_sfe_handler};
    files.remove(base + "/tree", true);  // the link itself may stay: the system decides
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((base + "/tree/a.txt").c_str()));
    const DWORD keep = GetFileAttributesA((base + "/target/keep.txt").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, keep);
    EXPECT_TRUE(keep & FILE_ATTRIBUTE_READONLY);  // a visit with clearReadOnly would clear it
    EXPECT_EQ("deep\n", lmtest::TempDir::read(base + "/target/sub/deep.txt"));

    // The link named directly is not followed either.
    files.remove(base + "/tree/link", true);
    // With the slash cut by remove(), this names the link again and not the folder behind it. If
    // the link is already gone, both calls find nothing to do.
    files.remove(base + "/tree/link/", true);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((base + "/target/keep.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((base + "/target/sub").c_str()));
}

}  // namespace
