// Filters built on the layer in graphs of the system's filter graph manager.
#include <gtest/gtest.h>

#include <evcode.h>

#include "TestFilters.h"

namespace {

class GraphTest : public ::testing::Test {
protected:
    // Any success code will do: S_FALSE means that COM was already initialized on this thread, and
    // it needs a matching CoUninitialize too.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    // The Refs and the graph are locals of the test body, so their interfaces are released before
    // COM shuts down here.
    void TearDown() override { CoUninitialize(); }
};

TEST_F(GraphTest, TransformPassesSamplesWithTheirTimesAndSkipsWhatItRefuses) {
    // Declared before the graph, so the graph is destroyed first and the filters are still
    // referenced while it goes away.
    Ref<IBaseFilter> src, xform, sinkRef;
    Hold(new CountingSource({10}), src);
    // Hold keeps the reference in the Ref, and the returned pointer gives access to the test
    // filter's own counters.
    auto* transform = Hold(new InvertTransform, xform);
    auto* sink = Hold(new RecordingSink(RecordingSink::Subtype(kInvertedFourcc)), sinkRef);

    TestGraph g;
    ASSERT_TRUE(g.graph);
    ASSERT_EQ(g.Add(src.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(xform.get(), L"Transform"), S_OK);
    ASSERT_EQ(g.Add(sinkRef.get(), L"Sink"), S_OK);
    ASSERT_EQ(g.Connect(src.get(), L"Out0", xform.get(), L"XForm In"), S_OK);
    ASSERT_EQ(g.Connect(xform.get(), L"XForm Out", sinkRef.get(), L"In"), S_OK);

    // Run may return S_FALSE while filters are still changing state, so success is tested rather
    // than S_OK.
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
    ASSERT_EQ(g.control->Stop(), S_OK);
    EXPECT_EQ(transform->StartCount(), 1);
    EXPECT_EQ(transform->StopCount(), 1);

    // Frames 4 and 9 are skipped; the frame after a skipped one arrives as a
    // discontinuity. Media times are not carried over.
    std::vector<ReceivedSample> got = sink->Samples();
    // Ten source frames less 4 and 9 leave eight. Frame 9 is the last one, so no later sample
    // shows a discontinuity for it.
    const int expected[] = {0, 1, 2, 3, 5, 6, 7, 8};
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < got.size(); ++i) {
        int frame = expected[i];
        SCOPED_TRACE(frame);
        EXPECT_EQ(got[i].timeResult, S_OK);
        // Times follow the source's frame number, not the order of arrival: the fifth sample is
        // frame 5 and starts at 5 * kFrameTime.
        EXPECT_EQ(got[i].start, frame * kFrameTime);
        EXPECT_EQ(got[i].stop, (frame + 1) * kFrameTime);
        EXPECT_EQ(got[i].mediaTimeResult, VFW_E_MEDIA_TIME_NOT_SET);
        EXPECT_EQ(got[i].sync, frame % 3 == 0);
        EXPECT_EQ(got[i].discontinuity, frame == 0 || frame == 5);
        EXPECT_EQ(got[i].length, kSampleBytes);
        // The transform inverts the bytes: frame 3 arrives as 0xFC, and the second byte 0x41 as
        // 0xBE.
        EXPECT_EQ(got[i].first, static_cast<BYTE>(~frame));
        EXPECT_EQ(got[i].second, static_cast<BYTE>(~0x41));
    }
    EXPECT_EQ(sink->EndOfStreamCount(), 1);
}

// The graph reports completion once both sinks have seen the end of their stream, so the short
// stream of 5 frames must not cut off the one of 12.
TEST_F(GraphTest, SourceWithTwoPinsDeliversEachToItsEndBeforeCompletion) {
    Ref<IBaseFilter> src, sinkA, sinkB;
    auto* source = Hold(new CountingSource({12, 5}), src);
    auto* a = Hold(new RecordingSink(RecordingSink::Subtype(kCountFourcc)), sinkA);
    auto* b = Hold(new RecordingSink(RecordingSink::Subtype(kCountFourcc)), sinkB);

    TestGraph g;
    g.Add(src.get(), L"Source");
    g.Add(sinkA.get(), L"A");
    g.Add(sinkB.get(), L"B");
    ASSERT_EQ(g.Connect(src.get(), L"Out0", sinkA.get(), L"In"), S_OK);
    ASSERT_EQ(g.Connect(src.get(), L"Out1", sinkB.get(), L"In"), S_OK);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The sinks keep their samples from run to run, so each round checks from the old size on:
        // A holds 12 and then 24 samples, B 5 and then 10.
        size_t before = a->Samples().size();
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
        ASSERT_EQ(g.control->Stop(), S_OK);
        // Each run starts the stream again from its first frame.
        std::vector<ReceivedSample> gotA = a->Samples();
        ASSERT_EQ(gotA.size(), before + 12);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(gotA[before + i].first, static_cast<BYTE>(i));
        EXPECT_EQ(b->Samples().size(), 5u * (round + 1));
    }
    std::vector<DWORD> threads = source->WorkerThreads();
    // Two entries after two runs, one for each pin. The pins deliver on threads of their own,
    // neither of which may hold up the other.
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_NE(threads[0], GetCurrentThreadId());
}

TEST_F(GraphTest, SourceWhoseWorkerCannotStartFailsThePauseAndStopsCleanly) {
    Ref<IBaseFilter> src, sinkRef;
    // A frame count of -1 makes the source's worker fail to start; its error must come out of Run
    // unchanged.
    Hold(new CountingSource({-1}), src);
    Hold(new RecordingSink(RecordingSink::Subtype(kCountFourcc)), sinkRef);
    TestGraph g;
    g.Add(src.get(), L"Source");
    g.Add(sinkRef.get(), L"Sink");
    ASSERT_EQ(g.Connect(src.get(), L"Out0", sinkRef.get(), L"In"), S_OK);
    EXPECT_EQ(g.control->Run(), E_ACCESSDENIED);
    // Starts as a value the test does not expect, so a GetState that writes nothing cannot pass.
    FILTER_STATE state = State_Running;
    EXPECT_EQ(src->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    // The graph leaves the filters it paused before the failure paused, and
    // its Stop does not reach them; released so, it would never finish
    // removing them. Each filter is stopped on its own.
    EXPECT_EQ(sinkRef->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(sinkRef->Stop(), S_OK);
    EXPECT_EQ(src->Stop(), S_OK);
}

TEST_F(GraphTest, PinsNegotiateOnlyTypesBothSidesAccept) {
    Ref<IBaseFilter> src, xform, sinkRef;
    Hold(new CountingSource({1}), src);
    Hold(new InvertTransform, xform);
    Hold(new RecordingSink(RecordingSink::Subtype(kInvertedFourcc)), sinkRef);
    TestGraph g;
    g.Add(src.get(), L"Source");
    g.Add(xform.get(), L"Transform");
    g.Add(sinkRef.get(), L"Sink");

    Ref<IPin> out(FindPinOf(src.get(), L"Out0"));
    Ref<IPin> xin(FindPinOf(xform.get(), L"XForm In"));
    Ref<IPin> xout(FindPinOf(xform.get(), L"XForm Out"));
    Ref<IPin> in(FindPinOf(sinkRef.get(), L"In"));
    ASSERT_TRUE(out && xin && xout && in);

    // The source's type is not the sink's.
    EXPECT_NE(out->Connect(in.get(), nullptr), S_OK);
    // The temporary Ref lives to the end of the full expression, so the pointer from out() stays
    // valid during the call.
    EXPECT_EQ(in->ConnectedTo(Ref<IPin>().out()), VFW_E_NOT_CONNECTED);
    CMediaType inverted = TestType(kInvertedFourcc, kSampleBytes);
    CMediaType counting = TestType(kCountFourcc, kSampleBytes);
    EXPECT_EQ(in->QueryAccept(&inverted), S_OK);
    // A refused type is answered with S_FALSE, which SUCCEEDED would take for a yes; compare with
    // S_OK.
    EXPECT_EQ(in->QueryAccept(&counting), S_FALSE);

    // The transform's output has no type before its input connects.
    Ref<IEnumMediaTypes> types;
    ASSERT_EQ(xout->EnumMediaTypes(types.out()), S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(types->Next(1, &mt, &fetched), S_FALSE);
    EXPECT_NE(xout->Connect(in.get(), nullptr), S_OK);

    ASSERT_EQ(out->Connect(xin.get(), nullptr), S_OK);
    // The enumerator was made before the input had a type. Reset starts it over, and it then
    // offers the type that follows from the new connection.
    ASSERT_EQ(types->Reset(), S_OK);
    ASSERT_EQ(types->Next(1, &mt, &fetched), S_OK);
    EXPECT_TRUE(IsEqualGUID(mt->subtype, FOURCCMap(kInvertedFourcc)));
    DeleteMediaType(mt);
    ASSERT_EQ(xout->Connect(in.get(), nullptr), S_OK);

    AM_MEDIA_TYPE current{};
    ASSERT_EQ(in->ConnectionMediaType(&current), S_OK);
    EXPECT_TRUE(IsEqualGUID(current.subtype, FOURCCMap(kInvertedFourcc)));
    // The structure is a local and just its format block is freed, whereas Next allocates the
    // structure as well and needs DeleteMediaType.
    FreeMediaType(current);
    EXPECT_EQ(xout->Connect(in.get(), nullptr), VFW_E_ALREADY_CONNECTED);

    ASSERT_EQ(g.control->Pause(), S_OK);
    // A connection may be broken only while the filter is stopped; the same call succeeds after
    // Stop, and a repeat returns S_FALSE because nothing is connected.
    EXPECT_EQ(in->Disconnect(), VFW_E_NOT_STOPPED);
    ASSERT_EQ(g.control->Stop(), S_OK);
    EXPECT_EQ(in->Disconnect(), S_OK);
    EXPECT_EQ(in->Disconnect(), S_FALSE);
}

TEST_F(GraphTest, FlushingInputRefusesSamplesUntilTheFlushEnds) {
    Ref<IBaseFilter> src, sinkRef;
    // No frames from the source, so the sink records just the samples that the test hands to it.
    Hold(new CountingSource({0}), src);
    auto* sink = Hold(new RecordingSink(RecordingSink::Subtype(kCountFourcc)), sinkRef);
    TestGraph g;
    g.Add(src.get(), L"Source");
    g.Add(sinkRef.get(), L"Sink");
    ASSERT_EQ(g.Connect(src.get(), L"Out0", sinkRef.get(), L"In"), S_OK);

    Ref<IPin> in(FindPinOf(sinkRef.get(), L"In"));
    Ref<IMemInputPin> memInput;
    ASSERT_EQ(in->QueryInterface(IID_IMemInputPin, memInput.outVoid()), S_OK);
    Ref<IMemAllocator> alloc;
    ASSERT_EQ(CreateMemoryAllocator(alloc.out()), S_OK);
    ALLOCATOR_PROPERTIES want{1, 16, 1, 0}, got{};
    ASSERT_EQ(alloc->SetProperties(&want, &got), S_OK);
    ASSERT_EQ(alloc->Commit(), S_OK);
    Ref<IMediaSample> sample;
    ASSERT_EQ(alloc->GetBuffer(sample.out(), nullptr, nullptr, 0), S_OK);

    // The sink is still stopped, which is an error; during a flush the refusal is S_FALSE instead.
    EXPECT_EQ(memInput->Receive(sample.get()), VFW_E_WRONG_STATE);
    ASSERT_EQ(g.control->Pause(), S_OK);
    ASSERT_EQ(g.WaitForCompletion(0), 0);
    EXPECT_EQ(memInput->Receive(sample.get()), S_OK);
    ASSERT_EQ(in->BeginFlush(), S_OK);
    EXPECT_EQ(memInput->Receive(sample.get()), S_FALSE);
    ASSERT_EQ(in->EndFlush(), S_OK);
    EXPECT_EQ(memInput->Receive(sample.get()), S_OK);
    EXPECT_EQ(memInput->ReceiveCanBlock(), S_OK);
    ASSERT_EQ(g.control->Stop(), S_OK);
    // Four Receive calls, two recorded: the one before the flush and the one after it. Those made
    // while stopped and while flushing leave no trace.
    EXPECT_EQ(sink->Samples().size(), 2u);
    sample.reset();
    alloc->Decommit();
}

TEST_F(GraphTest, PinEnumeratorFollowsTheEnumerationRules) {
    Ref<IBaseFilter> xform;
    Hold(new InvertTransform, xform);
    Ref<IEnumPins> pins;
    ASSERT_EQ(xform->EnumPins(pins.out()), S_OK);
    IPin* got[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(pins->Next(1, nullptr, &fetched), E_POINTER);
    // Without a fetched count the caller could not tell how many pins it got, so a null count is
    // allowed for a single pin only.
    EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);
    ASSERT_EQ(pins->Next(1, got, nullptr), S_OK);
    got[0]->Release();
    Ref<IEnumPins> copy;
    // A clone takes over the position, here after the first of the transform's two pins.
    ASSERT_EQ(pins->Clone(copy.out()), S_OK);
    EXPECT_EQ(pins->Clone(nullptr), E_POINTER);
    // Both go on after the first pin; a request past the end gets what is left.
    for (IEnumPins* e : {pins.get(), copy.get()}) {
        fetched = 0;
        // Three are asked for and one is left, so the result is S_FALSE with a count of 1. That
        // one pin still carries a reference to release.
        EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 1u);
        got[0]->Release();
    }
}

TEST_F(GraphTest, FilterAnswersItsBaseInterfacesAndFindsPinsByName) {
    Ref<IBaseFilter> xform;
    Hold(new InvertTransform, xform);
    for (const IID* iid : {&IID_IMediaFilter, &IID_IPersist, &IID_IAMovieSetup, &IID_IUnknown}) {
        Ref<IUnknown> unk;
        EXPECT_EQ(xform->QueryInterface(*iid, unk.outVoid()), S_OK);
    }
    Ref<IEnumPins> pins;
    ASSERT_EQ(xform->EnumPins(pins.out()), S_OK);
    IPin* both[2] = {};
    ULONG fetched = 0;
    ASSERT_EQ(pins->Next(2, both, &fetched), S_OK);
    const WCHAR* names[] = {L"XForm In", L"XForm Out"};
    const PIN_DIRECTION dirs[] = {PINDIR_INPUT, PINDIR_OUTPUT};
    for (int i = 0; i < 2; ++i) {
        PIN_INFO info{};
        ASSERT_EQ(both[i]->QueryPinInfo(&info), S_OK);
        EXPECT_STREQ(info.achName, names[i]);
        EXPECT_EQ(info.dir, dirs[i]);
        EXPECT_EQ(info.pFilter, xform.get());
        // QueryPinInfo returns the filter with a reference added; keeping it would keep the filter
        // alive.
        info.pFilter->Release();
        LPWSTR id = nullptr;
        ASSERT_EQ(both[i]->QueryId(&id), S_OK);
        EXPECT_STREQ(id, names[i]);
        // The id string is allocated for the caller, who frees it with the COM task allocator.
        CoTaskMemFree(id);
        both[i]->Release();
    }
    EXPECT_EQ(xform->FindPin(L"Nothing", Ref<IPin>().out()), VFW_E_NOT_FOUND);
}

}  // namespace
