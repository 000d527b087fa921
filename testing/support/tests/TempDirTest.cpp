/*
 * Checks the scratch folder's lifetime and its file round trip on the real file system.
 */
#include "lmtest/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(TempDir, IsUniqueAndRemovedWithItsContents) {
    // Outlives the inner block, so the path can be checked after the destructors have run.
    fs::path kept;
    {
        lmtest::TempDir a("unique"), b("unique");
        ASSERT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        fs::create_directories(a / "sub" / "deeper");
        a.write("sub/deeper/.hidden", "x");
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, WriteAndReadRoundTripBinaryContent) {
    lmtest::TempDir dir;
    // The explicit length keeps the bytes after the embedded zero.
    const std::string content("a\0b\r\n\xff", 6);
    const auto file = dir.write("data.bin", content);
    EXPECT_EQ(lmtest::TempDir::read(file), content);
    EXPECT_EQ(lmtest::TempDir::read(dir / "missing"), "");
}
