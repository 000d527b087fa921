// A video message recorded by the stand-in file writer from the stand-in
// microphone through the Vorbis encoder (and a scripted coded video
// stream), then played back through the ".AV3" file source.
#include <gtest/gtest.h>

#include <lmtest/MediaStandIns.h>
#include <lmtest/TempDir.h>
#include <lmtest/TestDevices.h>
#include <support/MediaTestSupport.h>

#include "QNaudio.h"
#include "StreamInterfaces.h"

#include <string>

namespace {

class RecordPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// Used for the recorded stream and for the sink at playback, so the file source has to offer the
// same subtype again to connect.
constexpr DWORD kXk40 = MAKEFOURCC('x', 'k', '4', '0');

TEST_F(RecordPlaybackTest, RecordingPlaysBackPacedToCompletion)
{
    lmtest::TempDir dir("av3record");
    const std::string path = (dir / "message.AV3").string();
    // Kept outside the block, since playback is measured against what was recorded.
    DWORD videoFrames = 0, audioSamples = 0;
    {
        // The record graph has a block of its own, so its filters are released before the file is
        // opened for playback.
        TestGraph g;
        Ref<IBaseFilter> microphone, encoder, camera, writer;
        // The length of 800 + i bytes tells which frame it is, and each fifth one is a sync point:
        // frame 7 has 807 bytes and is none, frame 10 has 810 and is one.
        Hold(new ScriptedSource(CodedVideoType(kXk40, 160, 120),
                                [](int i) -> std::optional<ScriptedSource::Sample> {
                                    return ScriptedSource::Sample{std::vector<uint8_t>(800 + i, uint8_t(i)),
                                                                  i % 5 == 0, 66};
                                }),
             camera);
        ASSERT_EQ(CreateFilter(CLSID_LmTestMicrophone, microphone.out()), S_OK);
        ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
        ASSERT_EQ(CreateFilter(CLSID_FileRender, writer.out()), S_OK);
        ASSERT_EQ(g.Add(microphone.get(), L"AudioCapture"), S_OK);
        ASSERT_EQ(g.Add(encoder.get(), L"AudioEncoder"), S_OK);
        ASSERT_EQ(g.Add(camera.get(), L"VideoEncoder"), S_OK);
        ASSERT_EQ(g.Add(writer.get(), L"FileRender"), S_OK);
        Ref<IFileRenderSetup> setup;
        ASSERT_EQ(writer->QueryInterface(IID_IFileRenderSetup, setup.outVoid()), S_OK);
        // A path of 300 characters is longer than MAX_PATH and must be refused; the call after it
        // shows that the writer can still be set up.
        EXPECT_EQ(setup->SetFile(std::string(300, 'a').c_str(), 1, true), E_INVALIDARG);
        ASSERT_EQ(setup->SetFile(path.c_str(), 1, true), S_OK);

        // The writer's pins by index, as the record graph finds them.
        ASSERT_EQ(g.Connect(camera.get(), L"Out", writer.get(), L"VideoInput"), S_OK);
        ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, microphone.get(), nullptr,
                                          encoder.get()),
                  S_OK);
        Ref<IPin> encoded, writerAudio;
        ASSERT_EQ(g.builder->FindPin(encoder.get(), PINDIR_OUTPUT, nullptr, &MEDIATYPE_Audio, FALSE, 0, encoded.out()),
                  S_OK);
        // Pin 1 of the writer takes the audio; its video pin was connected by name above.
        ASSERT_EQ(g.builder->FindPin(writer.get(), PINDIR_INPUT, nullptr, nullptr, FALSE, 1, writerAudio.out()), S_OK);
        ASSERT_EQ(g.graph->Connect(encoded.get(), writerAudio.get()), S_OK);

        Ref<IAVStat> stat;
        ASSERT_EQ(writer->QueryInterface(IID_IAVStat, stat.outVoid()), S_OK);
        DWORD bytes = 0, failures = 0, elapsed = 0;
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        // About 2.5 s recorded: 38 frames of 66 ms, and the sound beside them.
        EXPECT_TRUE(WaitUntil([&] {
            return stat->GetStat(TRUE, &videoFrames, &bytes, &failures, &elapsed) == S_OK && videoFrames >= 38 &&
                   stat->GetStat(FALSE, &audioSamples, &bytes, &failures, &elapsed) == S_OK && audioSamples > 10;
        }, 30000));
        g.control->Stop();

        // Read again after the stop, because more frames can be written between the last poll and
        // the stop, and playback is compared with the exact number.
        ASSERT_EQ(stat->GetStat(TRUE, &videoFrames, &bytes, &failures, &elapsed), S_OK);
        EXPECT_EQ(failures, 0u);
        ASSERT_EQ(stat->GetStat(FALSE, &audioSamples, &bytes, &failures, &elapsed), S_OK);
        EXPECT_EQ(failures, 0u);
    }
    ASSERT_GT(videoFrames, 10u);
    ASSERT_GT(audioSamples, 10u);

    TestGraph g;
    Ref<IBaseFilter> source, decoder, speakers, videoSinkRef;
    auto* videoSink = Hold(new RecordingSink(RecordingSink::Subtype(kXk40)), videoSinkRef);
    ASSERT_EQ(CreateFilter(CLSID_KOVIRFileSource, source.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_LmTestSpeakers, speakers.out()), S_OK);
    ASSERT_EQ(g.Add(source.get(), L"FileSource"), S_OK);
    Ref<IAVFileReader> reader;
    ASSERT_EQ(source->QueryInterface(IID_IAVFileReader, reader.outVoid()), S_OK);
    BYTE audio = 0, video = 0, mode = 0, flag = 0;
    WORD width = 160, height = 120;
    // This call also tells the source which file to play: the path is not passed to it anywhere
    // else here.
    ASSERT_EQ(reader->ReadHeader(path.c_str(), &audio, &video, &mode, &flag, &width, &height), S_OK);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(video, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);

    ASSERT_EQ(g.Add(videoSinkRef.get(), L"VideoRender"), S_OK);
    ASSERT_EQ(g.Add(decoder.get(), L"AudioDecoder"), S_OK);
    ASSERT_EQ(g.Add(speakers.get(), L"AudioPlayback"), S_OK);
    ASSERT_EQ(g.Connect(source.get(), L"VideoOutput", videoSinkRef.get(), L"In"), S_OK);
    ASSERT_EQ(g.Connect(source.get(), L"AudioOutput", decoder.get(), L"Input"), S_OK);
    ASSERT_EQ(g.builder->RenderStream(nullptr, &MEDIATYPE_Audio, decoder.get(), nullptr, speakers.get()), S_OK);

    // The speakers' byte count is compared as a difference, so sound played before this run does
    // not count.
    LmTestSpeakersState before{};
    ASSERT_TRUE(LmReadTestSpeakersState(&before));
    DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    // Completion is reported once the renderers of both streams have reached their end; the limit
    // keeps a stalled stream from hanging the test.
    EXPECT_EQ(g.WaitForCompletion(20000), EC_COMPLETE);
    DWORD took = GetTickCount() - start;
    g.control->Stop();

    // Played at the pace it was recorded.
    EXPECT_GT(took, 1800u);
    auto frames = videoSink->Samples();
    // The source sends one empty sample, marked as a discontinuity, ahead of the recorded frames.
    ASSERT_EQ(frames.size(), std::size_t(videoFrames) + 1);
    EXPECT_EQ(frames[0].length, 0);
    EXPECT_TRUE(frames[0].discontinuity);
    // Recorded frame i - 1 is therefore found at index i: frames[6] is recorded frame 5, with 805
    // bytes and a sync point.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].length, LONG(800 + i - 1));
        EXPECT_EQ(frames[i].sync, (i - 1) % 5 == 0) << i;
    }
    LmTestSpeakersState after{};
    ASSERT_TRUE(LmReadTestSpeakersState(&after));
    EXPECT_GT(after.bytesPlayed - before.bytesPlayed, 2 * 8000);
}

}  // namespace
