/*
 * Checks the reference counting done by the fpp handles: copying and assigning handles raises an
 * object's refs, the last handle to go deletes the object, and the shared nil object is counted
 * but survives. The tests read refs directly, so each expected number depends on which handles are
 * in scope at that point.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "com/Resource.h"

namespace {

struct Counted : Resource {
    explicit Counted(int* deletions) : deleted(deletions) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

TEST(Resource, LastHandleDeletesTheObject) {
    int deleted = 0;
    {
        fpp<Counted> a(new Counted(&deleted));
        EXPECT_EQ(1, a->refs);
        fpp<Counted> b = a;
        fpp<Counted> c;
        // The third count: a holds one, b's copy adds one, and c gives up nil to take one here.
        c = b;
        EXPECT_EQ(3, a->refs);
        fpp<Counted>& same = c;
        c = same;
        EXPECT_EQ(3, a->refs);
    }
    EXPECT_EQ(1, deleted);
}

TEST(Resource, NilIsSharedAndNeverDeleted) {
    const int before = nil.refs;
    {
        // A handle made without an object points to nil and counts there, hence the two extra
        // references below.
        fpp<Counted> a;
        fpp<Counted> b(&nil);
        EXPECT_TRUE(a == &nil);
        EXPECT_FALSE(b != &nil);
        EXPECT_EQ(before + 2, nil.refs);
    }
    EXPECT_EQ(before, nil.refs);
}

// Handles of one object copied and dropped on many threads at once.
TEST(Resource, CountsAreSafeAcrossThreads) {
    int deleted = 0;
    fpp<Counted> shared(new Counted(&deleted));
    fpp<Counted> null;
    const int nilBefore = nil.refs;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                fpp<Counted> copy = shared;
                fpp<Counted> nullCopy = null;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, shared->refs);
    EXPECT_EQ(nilBefore, nil.refs);
    EXPECT_EQ(0, deleted);
}

}  // namespace
