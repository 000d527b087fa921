// The Vorbis filters between the stand-in microphone and a renderer, built
// as the media graph library builds the audio send and receive graphs.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>
#include <support/MediaTestSupport.h>

#include "QNaudio.h"

namespace {

TEST(VorbisGraphTest, MicrophoneToneSurvivesEncoderAndDecoder)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
        // The inner scope releases the graph and all filter references before CoUninitialize,
        // which must come after the last COM object is gone.
        TestGraph g;
        Ref<IBaseFilter> microphone, encoder, decoder, sinkRef;
        auto* sink = Hold(new PcmSink, sinkRef);
        ASSERT_EQ(CreateFilter(CLSID_LmTestMicrophone, microphone.out()), S_OK);
        ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
        ASSERT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
        ASSERT_EQ(g.Add(microphone.get(), L"AudioCapture"), S_OK);
        ASSERT_EQ(g.Add(encoder.get(), L"AudioEncoder"), S_OK);
        ASSERT_EQ(g.Add(decoder.get(), L"AudioDecoder"), S_OK);
        ASSERT_EQ(g.Add(sinkRef.get(), L"AudioPlayback"), S_OK);
        // Asking for the capture category makes the builder choose the microphone's capture pin.
        // The encoder stands in the renderer's place, so the builder's work ends at its input.
        ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, microphone.get(), nullptr,
                                          encoder.get()),
                  S_OK);
        ASSERT_EQ(g.Connect(encoder.get(), L"XForm Out", decoder.get(), L"Input"), S_OK);
        ASSERT_EQ(g.builder->RenderStream(nullptr, &MEDIATYPE_Audio, decoder.get(), nullptr, sinkRef.get()), S_OK);

        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        // The wait is for more than 8000 values, one second of sound, and not for completion,
        // because a microphone doesn't end its stream.
        EXPECT_TRUE(WaitUntil([&] { return sink->Values().size() > 8000; }));
        g.control->Stop();

        std::vector<float> values = sink->Values();
        // A wait that timed out is recorded but doesn't stop the test, so the length is asserted
        // again before the frequency is measured.
        ASSERT_GT(values.size(), 8000u);
        EXPECT_NEAR(ToneFrequency(values, 8000, 800), 440.0, 10.0);
    }
    CoUninitialize();
}

}  // namespace
