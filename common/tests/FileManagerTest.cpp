#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "FileFixture.h"
#include "com/shell_file.h"

using lmcomtest::FileFixture;

namespace {

class FileManager : public FileFixture {};

TEST_F(FileManager, PreparePathNeedsADriveLetter) {
    for (const char* path : {"a/b/c.txt", "//server/share/d/f.txt", "/rooted/f.txt"})
        EXPECT_EQ(com::SFE_NO_DRIVE, files.prepare_path(path)) << path;
    EXPECT_TRUE(handler.codes.empty());
}

TEST_F(FileManager, PreparePathCreatesTheFoldersButNotTheFile) {
    EXPECT_EQ(0, files.prepare_path(Path("p/q/r/file.txt").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "p/q/r"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p/q/r/file.txt"));
    EXPECT_EQ(0, files.prepare_path(Path("p/q/r/file.txt").c_str()));
}

TEST_F(FileManager, RemoveMissingEntries) {
    EXPECT_EQ(0, files.remove(Path("missing.txt"), false));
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

}  // namespace
