// Field values of URL-encoded post data.
#include <gtest/gtest.h>

#include <string>

#include "PostData.h"

namespace {

struct FieldCase {
    const char* postData;
    const char* name;
    std::string value;
};

const FieldCase kFieldCases[] = {
    {"name=J%4Fe+Smith&age=30", "name", "JOe Smith"},
    {"name=J%4Fe+Smith&age=30", "age", "30"},
    {"name=J%4Fe+Smith&age=30", "city", ""},
    {"v=%41%42", "v", "AB"},
    {"v=%4f%4F", "v", "OO"},
    // A decoded plus sign comes after the blanks were made: it stays.
    {"v=a+b%2Bc", "v", "a b+c"},
    // Escapes that are not "%" and two hexadecimal digits stay as they are.
    {"v=%GZ&w=1", "v", "%GZ"},
    {"v=50%", "v", "50%"},
    {"v=x%4", "v", "x%4"},
    {"v=%%41", "v", "%A"},
    // Whole field names only: at the start or after "&", followed by "=".
    {"username=a&user=b", "user", "b"},
    {"username=a&user=b", "username", "a"},
    {"xuser=a", "user", ""},
    {"user&user=b", "user", "b"},
    {"a=1&user=", "user", ""},
    {"", "user", ""},
};

TEST(PostData, FieldValues) {
    for (const FieldCase& c : kFieldCases)
        EXPECT_EQ(lmhtml::ValueFromPostData(c.postData, c.name), c.value) << c.postData << " / " << c.name;
}

TEST(PostData, EscapeTokens) {
    EXPECT_EQ(lmhtml::CharTokenToChar("%4F"), 'O');
    EXPECT_EQ(lmhtml::CharTokenToChar("%ff"), '\xFF');
    EXPECT_EQ(lmhtml::CharTokenToChar("%GZ"), '\0');
}

}  // namespace
