/*
 * Pins sample entries of the smiley table and checks its shape: a row must start with a non-empty
 * code, empty strings may only follow a row's last code, and no code may occur twice in the table.
 */
#include <lmshell/SmileyCodes.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(SmileyCodes, RowsAsPublished) {
    EXPECT_STREQ(mfc::g_smileyCodes[0][0], ":)");
    EXPECT_STREQ(mfc::g_smileyCodes[4][1], ":-\\");
    EXPECT_STREQ(mfc::g_smileyCodes[6][0], ":\">");
    EXPECT_STREQ(mfc::g_smileyCodes[6][1], ";\">");
    EXPECT_STREQ(mfc::g_smileyCodes[7][0], ":p");
    EXPECT_STREQ(mfc::g_smileyCodes[21][0], "@};-");
    EXPECT_STREQ(mfc::g_smileyCodes[25][3], "<@:)");
    EXPECT_STREQ(mfc::g_smileyCodes[29][3], ":x");
}

TEST(SmileyCodes, EveryRowHasACanonicalCodeAndNoCodeNamesTwoSmileys) {
    std::map<std::string, int> rowOf;
    for (int row = 0; row < mfc::kSmileyCount; ++row) {
        EXPECT_STRNE(mfc::g_smileyCodes[row][0], "") << row;
        bool ended = false;
        for (const char* code : mfc::g_smileyCodes[row]) {
            if (!*code) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "a gap before a code in row " << row;
            // On a duplicate, emplace leaves the old entry alone, so it->second still names the
            // row that had the code first.
            auto [it, added] = rowOf.emplace(code, row);
            EXPECT_TRUE(added) << code << " in rows " << it->second << " and " << row;
        }
    }
}

}  // namespace
