// The engine's life: factory, graph thread, setters that only store and
// post, and the repeated-value rule.
#include <gtest/gtest.h>

#include "support/EngineTestSupport.h"

namespace {

using core::StateSlot;

class EngineLife : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    NoteWindow notes;
};

TEST_F(EngineLife, StartTwiceKeepsTheFirstThread)
{
    CDShowHelperAbstr* engine = CreateCDShowHelper();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(CreateCDShowHelper(), engine);
    EXPECT_EQ(engine->Start(notes.Handle()), 1);
    EXPECT_EQ(engine->Start(notes.Handle()), 0);
    // Each of the four call statistics told the owner once.
    EXPECT_TRUE(PumpUntil([&] { return notes.Count(CORE_NOTIFY_STATISTICS) >= 4; }));
    PumpFor(300);
    EXPECT_EQ(notes.Count(CORE_NOTIFY_STATISTICS), 4);
    EXPECT_EQ(engine->Stop(), 1);
}

TEST_F(EngineLife, StopWithoutStartDestroysTheEngine)
{
    CDShowHelperAbstr* engine = CreateCDShowHelper();
    ASSERT_NE(engine, nullptr);
    engine->SetVideoSendParams(0xFF, 1, kCamera, notes.Handle(), 1, 1, 1976, 0, 1, 0);
    EXPECT_EQ(engine->IsPreviewOnly(), 1);
    EXPECT_EQ(engine->GetPreviewWindow(), notes.Handle());
    EXPECT_EQ(engine->Stop(), 1);

    CDShowHelperAbstr* next = CreateCDShowHelper();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->IsPreviewOnly(), 0);
    EXPECT_EQ(next->GetPreviewWindow(), nullptr);
    EXPECT_EQ(next->Stop(), 1);
}

TEST_F(EngineLife, SettersBeforeStartOnlyStoreAndRepeatsPostNothing)
{
    CDShowHelperAbstr* engine = CreateCDShowHelper();
    ASSERT_NE(engine, nullptr);
    engine->SetAudioSendParams(0xFF, 1, "No Such Microphone", 2400, 0, 1977, kPeerLoopback, 0, 0, 0);
    ASSERT_EQ(engine->Start(notes.Handle()), 1);
    PumpFor(1000);
    EXPECT_TRUE(notes.Conference().empty());
    EXPECT_EQ(engine->GetStreamState(STREAM_AUDIO_SEND), 0);

    // A changing call builds; the send stream reports stopping even without
    // an old graph.
    engine->SetAudioSendParams(0x02, 1, "Another Missing Microphone", 2400, 0, 1977, kPeerLoopback, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return engine->GetStreamState(STREAM_AUDIO_SEND) == 4; }));
    PumpFor(200);
    EXPECT_EQ(notes.Conference(), (std::vector<WPARAM>{0x03000000, 0, 0x01000000, 0x04000000}));
    EXPECT_EQ(notes.FailureCode(StateSlot::AudioSend), "CR_ACAP");

    // The same values again, alone or with other bits, change nothing.
    notes.Clear();
    engine->SetAudioSendParams(0x02, 1, "Another Missing Microphone", 2400, 0, 1977, kPeerLoopback, 0, 0, 0);
    engine->SetAudioSendParams(0x3F, 1, "Another Missing Microphone", 2400, 0, 1977, kPeerLoopback, 0, 0, 0);
    engine->SetAudioSendParams(0x100, 0, "", 0, 0, 0, 0, 0, 0, 0);
    PumpFor(1000);
    EXPECT_TRUE(notes.Conference().empty());

    // The receive stream posts no stopping state without an old graph; the
    // second failure's code replaces the first.
    engine->SetAudioReceiveParams(0xFF, 1, "No Such Speakers", 2400, 0, kPeerLoopback, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return engine->GetStreamState(STREAM_AUDIO_RECEIVE) == 4; }));
    PumpFor(200);
    EXPECT_EQ(notes.Conference(), (std::vector<WPARAM>{0x00010000, 0x00040000}));
    EXPECT_EQ(notes.FailureCode(StateSlot::AudioReceive), "CR_APB");
    EXPECT_STREQ(static_cast<core::CDShowHelper*>(engine)->LastError(), "CR_APB");
    EXPECT_EQ(engine->Stop(), 1);
}

TEST_F(EngineLife, KindsOutsideTheTables)
{
    CDShowHelperAbstr* engine = CreateCDShowHelper();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetStreamState(7), 0);
    EXPECT_EQ(engine->GetStreamState(-1), 0);
    STREAM_STATISTICS untouched{1, 2.0f, 3.0f, 4};
    engine->GetStatistics(untouched, 9);
    engine->GetStatistics(untouched, -1);
    EXPECT_EQ(untouched.elapsed, 1u);
    EXPECT_EQ(untouched.bytes, 4u);
    STREAM_STATISTICS playback{1, 2.0f, 3.0f, 4};
    engine->GetStatistics(playback, 4);
    EXPECT_EQ(playback.elapsed, 0u);
    EXPECT_EQ(playback.frameRate, 0.0f);
    EXPECT_EQ(engine->GetCodecMode(2, 2), 1);
    EXPECT_EQ(engine->GetCodecMode(3, 0), 0);
    // Without a graph thread nothing is posted.
    EXPECT_EQ(engine->UpdateReceiveVideoWindow(), 0);
    EXPECT_EQ(engine->Stop(), 1);
}

}  // namespace
