/*
 * Tests the memory allocator and its samples through their COM interfaces: what sizes are granted,
 * when GetBuffer waits or fails, what a sample carries and how long its memory lives. The fixture
 * makes a fresh allocator for each test and compares the number of live base objects before and
 * after, so a leaked reference shows up as a failure. Waiting is tested with a second thread, and
 * an allocator subclass that exposes the waiter count tells when that thread is really blocked.
 */
#include <gtest/gtest.h>

#include <lmdshow/BaseClasses.h>

#include <thread>


namespace {

template <class T>
class ComRef {
public:
    ~ComRef() { reset(); }
    void reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    // Drops the held reference first, so one variable can be passed to call after call without
    // leaking what the previous call returned.
    T** out() { reset(); return &m_p; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

class AllocatorTest : public ::testing::Test {
protected:
    // The count is taken before the allocator exists, so TearDown expects it back without the
    // allocator.
    void SetUp() override {
        baseline = CBaseObject::ObjectsActive();
        ASSERT_EQ(CreateMemoryAllocator(alloc.out()), S_OK);
    }
    // Runs after the test body's locals are destroyed, so samples held in a ComRef there have
    // already been released.
    void TearDown() override {
        alloc.reset();
        // Every sample, allocator and media type went away.
        EXPECT_EQ(CBaseObject::ObjectsActive(), baseline);
    }
    // A failed ASSERT here leaves just this helper, not the calling test. Alignment 1 and no
    // prefix mean that the size needs no rounding.
    void Commit(long buffers, long size) {
        ALLOCATOR_PROPERTIES want{buffers, size, 1, 0}, got{};
        ASSERT_EQ(alloc->SetProperties(&want, &got), S_OK);
        ASSERT_EQ(alloc->Commit(), S_OK);
    }

    LONG baseline = 0;
    ComRef<IMemAllocator> alloc;
};

// A memory allocator that tells how many threads wait in GetBuffer.
class CountingAllocator : public CMemAllocator {
public:
    explicit CountingAllocator(HRESULT* phr) : CMemAllocator("Counting allocator", nullptr, phr) {}
    LONG Waiting() {
        CAutoLock lock(&m_cs);
        return m_lWaiting;
    }
    // Waits until `count` threads wait in GetBuffer.
    bool WaitForWaiters(LONG count) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. The limit of ten seconds turns a missing waiter into a failed check.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(1)) {
            if (Waiting() == count)
                return true;
        }
        return false;
    }
};

// The prefix counts towards the alignment: size plus prefix is rounded up, then the prefix is
// taken off again. 100 + 4 = 104 goes up to 112, which leaves 108. Alignment 0 acts like 1, and 3
// is refused.
TEST_F(AllocatorTest, AlignmentRoundsBufferSizesAndMustBeAPowerOfTwo) {
    struct Case {
        long size, align, prefix;
        HRESULT result;
        long granted;
    } cases[] = {
        {100, 1, 0, S_OK, 100}, {100, 16, 0, S_OK, 112}, {100, 16, 4, S_OK, 108},
        {100, 0, 0, S_OK, 100}, {100, 3, 0, VFW_E_BADALIGN, 0},
    };
    for (const Case& c : cases) {
        ALLOCATOR_PROPERTIES want{2, c.size, c.align, c.prefix}, got{};
        EXPECT_EQ(alloc->SetProperties(&want, &got), c.result) << c.size << "/" << c.align;
        if (c.result == S_OK) {
            EXPECT_EQ(got.cbBuffer, c.granted);
        }
    }
    Commit(2, 100);
    ALLOCATOR_PROPERTIES want{4, 10, 1, 0}, got{};
    EXPECT_EQ(alloc->SetProperties(&want, &got), VFW_E_ALREADY_COMMITTED);
    alloc->Decommit();
}

TEST_F(AllocatorTest, BuffersComeOnlyWhileCommittedAndWaitersWakeOnDecommit) {
    HRESULT hr = S_OK;
    auto* counting = new CountingAllocator(&hr);
    // out() lets go of the fixture's allocator before the query stores the counting one. The raw
    // pointer is good just as long as alloc holds that object.
    ASSERT_EQ(counting->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(alloc.out())), S_OK);
    ComRef<IMediaSample> sample;
    EXPECT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    Commit(1, 32);
    ASSERT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(sample->GetSize(), 32);
    ComRef<IMediaSample> second;
    // With the single buffer taken, a plain request would block the very thread that has to give
    // the buffer back.
    EXPECT_EQ(alloc->GetBuffer(second.out(), nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);

    // A waiter gets the buffer when it comes back...
    HRESULT waited = E_FAIL;
    // The thread writes waited and the test reads it after join, which orders the two accesses.
    std::thread taker([&] {
        IMediaSample* s = nullptr;
        waited = alloc->GetBuffer(&s, nullptr, nullptr, 0);
        if (s)
            s->Release();
    });
    // The buffer must not come back before the thread is blocked, or the test could pass without a
    // waiter being woken.
    EXPECT_TRUE(counting->WaitForWaiters(1));
    sample.reset();
    taker.join();
    EXPECT_EQ(waited, S_OK);

    // ...and leaves with an error when the allocator is decommitted.
    ASSERT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), S_OK);
    waited = S_OK;
    std::thread blocked([&] {
        IMediaSample* s = nullptr;
        waited = alloc->GetBuffer(&s, nullptr, nullptr, 0);
    });
    EXPECT_TRUE(counting->WaitForWaiters(1));
    EXPECT_EQ(alloc->Decommit(), S_OK);
    blocked.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
    sample.reset();
}

TEST_F(AllocatorTest, SampleKeepsTimesFlagsLengthAndTypeUntilReleased) {
    Commit(1, 100);
    ComRef<IMediaSample> sample;
    REFERENCE_TIME start = 1000, stop = 2000;
    ASSERT_EQ(alloc->GetBuffer(sample.out(), &start, &stop, 0), S_OK);

    REFERENCE_TIME s = 0, e = 0;
    EXPECT_EQ(sample->GetTime(&s, &e), S_OK);
    EXPECT_EQ(s, 1000);
    EXPECT_EQ(e, 2000);
    EXPECT_EQ(sample->SetTime(&start, nullptr), S_OK);
    // Without a stop time the call still succeeds and reports start + 1 as the stop: 1000 gives
    // 1001.
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(e, 1001);
    EXPECT_EQ(sample->SetTime(nullptr, nullptr), S_OK);
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_E_SAMPLE_TIME_NOT_SET);

    LONGLONG ms = 0, me = 0;
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
    LONGLONG m1 = 10, m2 = 20;
    EXPECT_EQ(sample->SetMediaTime(&m1, &m2), S_OK);
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), S_OK);
    EXPECT_EQ(ms, 10);
    EXPECT_EQ(me, 20);

    // The three flags start clear and stay set after the loop, for the checks after the properties
    // round trip and after the sample is reused.
    for (auto [set, get] : {std::pair{&IMediaSample::SetSyncPoint, &IMediaSample::IsSyncPoint},
                            std::pair{&IMediaSample::SetPreroll, &IMediaSample::IsPreroll},
                            std::pair{&IMediaSample::SetDiscontinuity, &IMediaSample::IsDiscontinuity}}) {
        EXPECT_EQ((sample.get()->*get)(), S_FALSE);
        (sample.get()->*set)(TRUE);
        EXPECT_EQ((sample.get()->*get)(), S_OK);
    }

    EXPECT_EQ(sample->GetActualDataLength(), 100);
    EXPECT_EQ(sample->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(40), S_OK);
    EXPECT_EQ(sample->GetActualDataLength(), 40);

    AM_MEDIA_TYPE* attached = nullptr;
    EXPECT_EQ(sample->GetMediaType(&attached), S_FALSE);
    CMediaType type(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    EXPECT_EQ(sample->SetMediaType(&type), S_OK);
    ASSERT_EQ(sample->GetMediaType(&attached), S_OK);
    EXPECT_TRUE(CMediaType(*attached) == type);
    DeleteMediaType(attached);

    // Properties read and written back unchanged keep everything, the type too.
    ComRef<IMediaSample2> sample2;
    ASSERT_EQ(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(sample2.out())), S_OK);
    AM_SAMPLE2_PROPERTIES props{};
    ASSERT_EQ(sample2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)), S_OK);
    EXPECT_EQ(props.lActual, 40);
    EXPECT_TRUE(props.dwSampleFlags & AM_SAMPLE_TYPECHANGED);
    ASSERT_EQ(sample2->SetProperties(sizeof props, reinterpret_cast<const BYTE*>(&props)), S_OK);
    ASSERT_EQ(sample->GetMediaType(&attached), S_OK);
    EXPECT_TRUE(CMediaType(*attached) == type);
    DeleteMediaType(attached);
    EXPECT_EQ(sample->IsSyncPoint(), S_OK);
    EXPECT_EQ(sample->GetActualDataLength(), 40);
    // This second reference has to go too: while it is held, the only buffer cannot return to the
    // pool and the GetBuffer below would wait forever.
    sample2.reset();

    // Back in the pool and out again: nothing of the last use is left.
    sample.reset();
    ASSERT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(sample->GetTime(&s, &e), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(sample->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(sample->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_EQ(sample->GetMediaType(&attached), S_FALSE);
    EXPECT_EQ(sample->GetActualDataLength(), 100);
    sample.reset();
    alloc->Decommit();
}

TEST_F(AllocatorTest, SampleOutlivesItsAllocatorsLastReference) {
    Commit(2, 16);
    ComRef<IMediaSample> sample;
    ASSERT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), S_OK);
    alloc->Decommit();
    // The test's last allocator reference goes while the sample is still out, so the sample has to
    // keep its memory alive by itself.
    alloc.reset();
    BYTE* data = nullptr;
    ASSERT_EQ(sample->GetPointer(&data), S_OK);
    data[15] = 1;  // the memory is still there
    // Releasing the sample must let the allocator go as well, since TearDown compares the object
    // count.
    sample.reset();
}

}  // namespace
