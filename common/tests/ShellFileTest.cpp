/*
 * Exercises the file manager and the file objects it opens on real files in a scratch folder: open
 * modes, binary and text writes, pushed-back characters, line and token reads, large positions and
 * error reports. The fixture supplies the manager and a handler that records each code and returns
 * 0, so a test compares handler.codes to see which errors were reported and when. Where a test
 * checks written content, the file handle lives in an inner scope, so the file is released before
 * it is read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "FileFixture.h"
#include "com/shell_file.h"

using lmcomtest::FileFixture;

namespace {

using Codes = std::vector<long>;

class ShellFile : public FileFixture {};

TEST_F(ShellFile, MissingFileOpenedForReadingGivesNil) {
    auto f = files.open(Path("missing.dat").c_str(), com::SF_READ);
    EXPECT_TRUE(f == &nil);
    EXPECT_EQ(Codes{com::SFE_FILE_NOT_FOUND}, handler.codes);
}

TEST_F(ShellFile, WriteOpenCreatesMissingFolders) {
    const std::string path = Path("x/y/new.dat");
    {
        auto f = files.open(path.c_str(), com::SF_WRITE | com::SF_TRUNCATE);
        ASSERT_TRUE(f != &nil);
        EXPECT_TRUE(f->is_binary());
        EXPECT_EQ(0u, f->size());
    }
    EXPECT_EQ("", Read(path));
    EXPECT_TRUE(handler.codes.empty());
}

TEST_F(ShellFile, WriteModesKeepTruncateOrAppend) {
    struct Case {
        unsigned flags;
        const char* result;
    } cases[] = {
        {com::SF_WRITE, "XYcdef"},
        {com::SF_WRITE | com::SF_APPEND, "abcdefXY"},
        {com::SF_WRITE | com::SF_TRUNCATE, "XY"},
    };
    // Every case starts by writing the same six bytes. Plain writing overwrites from the start and
    // keeps the rest, so XY over abcdef leaves XYcdef.
    for (const auto& c : cases) {
        const std::string path = Write("modes.txt", "abcdef");
        {
            // Text mode keeps the terminator out of the file, so the count is 2 and the contents
            // compare exactly.
            auto f = files.open(path.c_str(), c.flags | com::SF_TEXT);
            ASSERT_TRUE(f != &nil);
            EXPECT_EQ(2u, f->write("XY"));
        }
        EXPECT_EQ(c.result, Read(path)) << std::hex << c.flags;
    }
}

TEST_F(ShellFile, TextWriteAddsTheTerminatorOnlyInBinaryMode) {
    const std::string binary = Path("binary.dat");
    const std::string text = Path("text.txt");
    {
        auto b = files.open(binary.c_str(), com::SF_WRITE);
        auto t = files.open(text.c_str(), com::SF_WRITE | com::SF_TEXT);
        // Three characters and the terminating NUL make four bytes in binary mode.
        EXPECT_EQ(4u, b->write("abc"));
        // The string holds seven bytes with a NUL in the middle; a text write stops there and
        // counts only abc.
        EXPECT_EQ(3u, t->write(std::string("abc\0def", 7)));
        EXPECT_FALSE(t->is_binary());
    }
    EXPECT_EQ(std::string("abc\0", 4), Read(binary));
    EXPECT_EQ("abc", Read(text));
}

TEST_F(ShellFile, ElementWritesAndReadsCountWholeElements) {
    const std::string path = Path("elements.dat");
    const int values[3] = {1, -2, 70000};
    {
        auto f = files.open(path.c_str(), com::SF_WRITE);
        EXPECT_EQ(3u, f->write(values, 3, sizeof(int)));
    }
    auto f = files.open(path.c_str(), com::SF_READ);
    int back[4] = {};
    // The file holds twelve bytes, so a request for four ints yields three; the count is in
    // elements, not bytes.
    EXPECT_EQ(3u, f->read(back, 4, sizeof(int)));
    EXPECT_EQ(0, std::memcmp(values, back, sizeof values));
    EXPECT_TRUE(f->eof());
}

TEST_F(ShellFile, PushedBackCharacterComesFirst) {
    auto f = files.open(Write("digits.txt", "1234").c_str(), com::SF_READ);
    f->put_back('X');
    EXPECT_TRUE(f->back_char_exist());
    char data[5] = {};
    // The pushed-back X is one of the four bytes asked for, so only 1, 2 and 3 come from the file
    // and the 4 stays unread.
    EXPECT_EQ(4u, f->read(data, 4, 1));
    EXPECT_STREQ("X123", data);
    EXPECT_FALSE(f->back_char_exist());
}

TEST_F(ShellFile, PushedBackCharacterAtTheEndIsDelivered) {
    auto f = files.open(Write("empty.txt", "").c_str(), com::SF_READ);
    f->put_back('Z');
    char data[4] = {};
    // One delivered byte makes this a short read rather than a failed one, so no code is recorded.
    // The end of the file is reported by the next read, which has nothing to deliver.
    EXPECT_EQ(1u, f->read(data, 4, 1));
    EXPECT_EQ('Z', data[0]);
    EXPECT_TRUE(handler.codes.empty());
    EXPECT_EQ(0u, f->read(data, 4, 1));
    EXPECT_EQ(Codes{com::SFE_EOF}, handler.codes);
}

// A read that fails after taking the pushed-back character delivers it; the
// failure is reported by the next read. (A file opened for writing only
// cannot be read.)
TEST_F(ShellFile, PushedBackCharacterSurvivesAFailingRead) {
    auto f = files.open(Write("writeonly.txt", "1234").c_str(), com::SF_WRITE);
    ASSERT_TRUE(f != &nil);
    f->put_back('Q');
    char data[4] = {};
    EXPECT_EQ(1u, f->read(data, 4, 1));
    EXPECT_EQ('Q', data[0]);
    EXPECT_FALSE(f->back_char_exist());
    EXPECT_TRUE(handler.codes.empty());
    EXPECT_EQ(0u, f->read(data, 4, 1));
    EXPECT_EQ(Codes{com::SFE_ACCESS_DENIED}, handler.codes);

    // Where the byte makes no whole element, it waits for the next read.
    handler.codes.clear();
    f->put_back('R');
    // One byte cannot fill a four-byte element, so the count is 0 and the failure is reported at
    // once instead of being put off.
    EXPECT_EQ(0u, f->read(data, 1, 4));
    EXPECT_EQ(Codes{com::SFE_ACCESS_DENIED}, handler.codes);
    EXPECT_TRUE(f->back_char_exist());
    EXPECT_EQ(1u, f->read(data, 1, 1));
    EXPECT_EQ('R', data[0]);
}

TEST_F(ShellFile, PeekKeepsTheCharacter) {
    auto f = files.open(Write("peek.txt", "a").c_str(), com::SF_READ);
    char c = 0;
    EXPECT_EQ(1u, f->peek(c));
    EXPECT_EQ('a', c);
    EXPECT_EQ(1u, f->peek(c));
    // Both peeks left the character in place, so this read still gets it; only then is the file at
    // its end.
    EXPECT_EQ(1u, f->read(&c, 1, 1));
    // A peek at the end returns 0 and must not leave a stale character behind. The single recorded
    // code also shows that the earlier peeks and the read reported nothing.
    EXPECT_EQ(0u, f->peek(c));
    EXPECT_FALSE(f->back_char_exist());
    EXPECT_EQ(Codes{com::SFE_EOF}, handler.codes);
}

TEST_F(ShellFile, ReadLineTakesEveryLineEnd) {
    for (bool keep : {false, true}) {
        // The text mixes CR LF, a lone LF and a lone CR, and its last line has no line end.
        auto f = files.open(Write("lines.txt", "a\r\nb\nc\rd").c_str(), com::SF_READ | com::SF_TEXT);
        std::vector<std::string> lines;
        std::string line;
        for (int i = 0; i < 4; ++i) {
            const unsigned length = f->read_line(line, keep);
            // The returned length includes the line end when it is kept.
            EXPECT_EQ(line.size(), length);
            lines.push_back(line);
        }
        // A kept line end is not always what the file holds: the lone CR after c comes back as CR
        // LF, while the LF after b stays as it is.
        const std::vector<std::string> expected =
            keep ? std::vector<std::string>{"a\r\n", "b\n", "c\r\n", "d"} : std::vector<std::string>{"a", "b", "c", "d"};
        EXPECT_EQ(expected, lines);
    }
}

TEST_F(ShellFile, TokenReads) {
    auto f = files.open(Write("tokens.txt", std::string("42x name\0rest", 13)).c_str(), com::SF_READ | com::SF_TEXT);
    std::string token;
    // With the first flag false the set names the characters a token may contain. The x that stops
    // the token stays unread, as the peek below shows.
    EXPECT_EQ(2u, f->read(token, com::shell_file::sDigits, false, false));
    EXPECT_EQ("42", token);
    char c = 0;
    EXPECT_EQ(1u, f->peek(c));
    EXPECT_EQ('x', c);
    // With the first flag true the set names characters that end the token instead.
    EXPECT_EQ(1u, f->read(token, " ", true, true));  // the blank is dropped
    EXPECT_EQ("x", token);
    EXPECT_EQ(4u, f->read(token, "", true, false));  // a NUL ends the token
    EXPECT_EQ("name", token);
    // Starting at rest shows that the NUL before it was consumed. This token runs into the end of
    // the file, so its four characters arrive together with the SFE_EOF code.
    EXPECT_EQ(4u, f->read(token, "", true, false));
    EXPECT_EQ("rest", token);
    EXPECT_EQ(Codes{com::SFE_EOF}, handler.codes);
}

TEST_F(ShellFile, PositionsPastFourGibibytes) {
    // Five GiB plus 7 does not fit in 32 bits; a position cut to that width would land at one GiB
    // plus 7.
    const std::uint64_t far = (5ull << 30) + 7;
    auto f = files.open(Path("large.dat").c_str(), com::SF_READ | com::SF_WRITE);
    ASSERT_TRUE(f != &nil);
    EXPECT_EQ(far, f->seek(static_cast<std::int64_t>(far), com::OT_BEGIN));
    // Writing one byte at this offset extends the file, so its size becomes far + 1 and the
    // position stands at the end.
    EXPECT_EQ(1u, f->write("!", 1, 1));
    EXPECT_EQ(far + 1, f->tell());
    EXPECT_EQ(far + 1, f->size());
    EXPECT_TRUE(f->eof());
    // From far + 1, two back is far - 1. The next seek counts from the end instead, and far + 1 -
    // 1 is the offset of the written byte.
    EXPECT_EQ(far - 1, f->seek(-2, com::OT_CURRENT));
    EXPECT_EQ(far, f->seek(-1, com::OT_END));
    char c = 0;
    EXPECT_EQ(1u, f->read(&c, 1, 1));
    EXPECT_EQ('!', c);
    EXPECT_TRUE(handler.codes.empty());
    // A target before the start of the file yields the error value and exactly one report to the
    // handler.
    EXPECT_EQ(com::kFilePositionError, f->seek(-10, com::OT_BEGIN));
    EXPECT_EQ(1u, handler.codes.size());
}

struct NotFound {};
struct EndOfFile {};

// Gives the two codes distinct exception types, so a test can tell which error was raised; other
// codes return 0 as in the recording handler.
struct ThrowingHandler : com::sfe_handler {
    long handle(long code) override {
        if (code == com::SFE_FILE_NOT_FOUND)
            throw NotFound();
        if (code == com::SFE_EOF)
            throw EndOfFile();
        return 0;
    }
};

// The handler's exception leaves the library's frames and reaches the caller.
TEST_F(ShellFile, HandlerExceptionsReachTheCaller) {
    ThrowingHandler throwing;
    com::shell_fileman manager{&throwing};
    EXPECT_THROW(manager.open(Path("missing.dat").c_str(), com::SF_READ), NotFound);
    auto f = manager.open(Write("line.txt", "only line").c_str(), com::SF_READ | com::SF_TEXT);
    std::string line;
    // The last line has no line end, so reading it meets the end of the file and the handler
    // throws. The text read so far must already be in line by then.
    EXPECT_THROW(f->read_line(line, false), EndOfFile);
    EXPECT_EQ("only line", line);
}

// Handles of one file and of nil copied and dropped on several threads.
TEST_F(ShellFile, HandleCountsAreSafeAcrossThreads) {
    auto file = files.open(Path("shared.dat").c_str(), com::SF_WRITE);
    // The missing file gives a nil handle, so the threads exercise the count of a real object and
    // that of nil together.
    auto null = files.open(Path("missing/none.dat").c_str(), com::SF_READ);
    ASSERT_TRUE(null == &nil);
    // Taken while null is alive, so its own reference is part of both readings.
    const int nilBefore = nil.refs;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                fpp<com::shell_file> a = file;
                fpp<com::shell_file> b = null;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, file->refs);
    EXPECT_EQ(nilBefore, nil.refs);
}

}  // namespace
