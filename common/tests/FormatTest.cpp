/*
 * Checks the printf-style formatter that returns a pointer into its own storage instead of a
 * string the caller owns. The tests pin the length limit, how long a returned pointer keeps its
 * text, and that threads do not disturb each other.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "com/format.h"

namespace {

TEST(Format, CutsTheResultTo511Characters) {
    const std::string text(600, 'x');
    const char* result = com::format("%s", text.c_str());
    EXPECT_EQ(std::string(511, 'x'), result);
    EXPECT_STREQ("7 and text", com::format("%d and %s", 7, "text"));
    // The first argument alone fills the 511 places, so nothing of "tail" is kept.
    EXPECT_EQ(std::string(511, 'y'), com::format("%s%s", std::string(511, 'y').c_str(), "tail"));
}

TEST(Format, ResultHoldsUntilTheSecondFollowingCall) {
    const char* first = com::format("first %d", 1);
    const char* second = com::format("second %d", 2);
    EXPECT_STREQ("first 1", first);
    EXPECT_STREQ("second 2", second);
    com::format("third %d", 3);
    // The third call reuses the storage of the first, so the old pointer now shows the new text,
    // while the second result is still intact.
    EXPECT_STREQ("third 3", first);
    EXPECT_STREQ("second 2", second);
}

// One thread keeps a result while another thread calls format several times:
// with buffers shared by the process the second thread would overwrite it.
TEST(Format, ThreadsKeepTheirOwnResults) {
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    std::string seenByHolder;
    std::thread holder([&] {
        const char* mine = com::format("holder %d", 42);
        std::unique_lock<std::mutex> guard(lock);
        stage = 1;
        changed.notify_all();
        // Waiting releases the lock, which lets the other thread see stage 1 and make its calls.
        // The text is copied only after stage 2, when those calls are over.
        changed.wait(guard, [&] { return stage == 2; });
        seenByHolder = mine;
    });
    std::thread other([&] {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stage == 1; });
        for (int i = 0; i < 3; ++i)
            com::format("other %d", i);
        stage = 2;
        changed.notify_all();
    });
    holder.join();
    other.join();
    EXPECT_EQ("holder 42", seenByHolder);
}

}  // namespace
