/*
 * Checks the request and reply handshake of CAMThread and the reset rules of CAMEvent. CallWorker
 * holds the test thread until the worker replies or ends. The tests read what a worker recorded
 * only after Close has waited for it to finish, so those fields need no lock.
 */
#include <gtest/gtest.h>

#include <lmdshow/BaseClasses.h>

#include <vector>

namespace {

// Doubles every request until told 0, which ends it.
class Doubler : public CAMThread {
public:
    std::vector<DWORD> seen;
    DWORD worker = 0;

protected:
    DWORD ThreadProc() override {
        worker = GetCurrentThreadId();
        for (;;) {
            DWORD request = GetRequest();
            seen.push_back(request);
            // The reply goes out before the check for 0, so the caller of the last request gets an
            // answer and not E_FAIL.
            Reply(request * 2);
            if (request == 0)
                return 0;
        }
    }
};

TEST(AMThread, WorkerAnswersEachCallInTurn) {
    Doubler thread;
    // Without a worker the call fails at once and leaves no trace, which is why seen starts at the
    // later 5.
    EXPECT_EQ(thread.CallWorker(5), static_cast<DWORD>(E_FAIL));
    ASSERT_TRUE(thread.Create());
    EXPECT_FALSE(thread.Create());
    EXPECT_EQ(thread.CallWorker(5), 10u);
    EXPECT_EQ(thread.CallWorker(21), 42u);
    // The worker must be told 0 before Close, which would otherwise wait for a loop that never
    // ends.
    EXPECT_EQ(thread.CallWorker(0), 0u);
    thread.Close();
    EXPECT_FALSE(thread.ThreadExists());
    EXPECT_EQ(thread.seen, (std::vector<DWORD>{5, 21, 0}));
    EXPECT_NE(thread.worker, GetCurrentThreadId());
}

// Peeks at a request without taking it, then replies.
class Peeker : public CAMThread {
public:
    CAMEvent ready{TRUE};
    BOOL peeked = FALSE;

protected:
    DWORD ThreadProc() override {
        ready.Set();
        DWORD param = 0;
        while (!CheckRequest(&param))
            Sleep(1);
        // The second check passes null because only the pending state matters; it shows that the
        // first check did not consume the request.
        peeked = param == 7 && CheckRequest(nullptr);
        // GetRequest still yields 7 after both peeks, hence the 8 the test expects.
        Reply(GetRequest() + 1);
        return 0;
    }
};

TEST(AMThread, CheckRequestLeavesTheRequestPending) {
    Peeker thread;
    ASSERT_TRUE(thread.Create());
    ASSERT_TRUE(thread.ready.Wait(5000));
    EXPECT_EQ(thread.CallWorker(7), 8u);
    thread.Close();
    EXPECT_TRUE(thread.peeked);
}

TEST(AMThread, CallerIsReleasedWhenTheWorkerEndsWithoutReply) {
    struct Quitter : CAMThread {
        DWORD ThreadProc() override {
            GetRequest();
            return 0;
        }
    } thread;
    ASSERT_TRUE(thread.Create());
    EXPECT_EQ(thread.CallWorker(1), static_cast<DWORD>(E_FAIL));
    thread.Close();
}

TEST(AMEvent, ManualResetStaysSetUntilReset) {
    CAMEvent manual(TRUE), automatic;
    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.Check());
    EXPECT_TRUE(manual.Check());
    // A successful check uses up the automatic event's signal, so the next one fails.
    EXPECT_TRUE(automatic.Check());
    EXPECT_FALSE(automatic.Check());
    manual.Reset();
    EXPECT_FALSE(manual.Wait(10));
}

}  // namespace
