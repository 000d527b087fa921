// The codec filters in graphs of the system's filter graph manager: the
// stand-in camera through a compressor and a decoder into the video
// renderer, and a decoder fed scripted samples.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include <algorithm>
#include <atomic>

#include "FilterTestSupport.h"

namespace {

// A row of 160 RGB24 pixels is 480 bytes, a multiple of four, so rows carry no padding and a whole
// picture is exactly 160 * 120 * 3 = 57600 bytes. The length checks below rely on this.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// One test parameter: the two filters to join and the values ReferenceDecode needs to decode the
// same bitstream for comparison.
struct CodecPair {
    const char* name;
    const CLSID* compressor;
    const CLSID* decoder;
    lmvideo::CodecConfig config;
    // Chooses the "XK40" type over "YQJ3" for coded samples, and must agree with the config given
    // to the encoder and the reference decoder.
    bool version4;
    bool postFilter;  // the decoder's post-filter switch as constructed
    // Given to the compressor and the decoder alike, since a coded frame does not tell its mode.
    int mode;
};

// The first entry must stay the current codec in mode 1: several tests take kPairs[0] and spell
// out the matching reference arguments by hand. The names become test name suffixes, so they must
// be unique and made of letters, digits or underscores.
const CodecPair kPairs[] = {
    {"CurrentMode1", &CLSID_XkCompressorFilter, &CLSID_XkDecoderFilter, lmvideo::CodecConfig::Current, true, false, 1},
    {"CurrentMode0", &CLSID_XkCompressorFilter, &CLSID_XkDecoderFilter, lmvideo::CodecConfig::Current, true, false, 0},
    {"OlderMode1", &CLSID_YqjCompressorFilter, &CLSID_YqjDecoderFilter, lmvideo::CodecConfig::Older, false, true, 1},
    {"OlderMode0", &CLSID_YqjCompressorFilter, &CLSID_YqjDecoderFilter, lmvideo::CodecConfig::Older, false, true, 0},
};

class FilterGraphTest : public ::testing::Test {
protected:
    // S_FALSE, for a thread where COM is already initialized, counts as success too and needs its
    // CoUninitialize just the same. Graphs are locals of the test bodies, so their interfaces are
    // released before TearDown runs.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// camera -> compressor -> grabber -> decoder -> grabber -> video renderer.
struct CodecGraph {
    // Declared first and so destroyed last, after the filter and interface references below have
    // been released.
    TestGraph g;
    Ref<IBaseFilter> camera, compressor, codedRef, decoder, picturesRef, renderer;
    // Plain pointers for reading the samples; codedRef and picturesRef hold the references that
    // keep the grabbers alive.
    Grabber* coded = nullptr;
    Grabber* pictures = nullptr;
    Ref<ICompressorSettings> settings;
    Ref<ICodecStatistics> statistics;
    Ref<IDecoderPostProcessing> post;

    // Creates the filters, configures them, adds them to the graph and only then connects them.
    // Returns the first failure, in which case the graph is not fit to run.
    HRESULT Build(const CodecPair& pair, int rateControl, float frameRate) {
        HRESULT hr = BindCamera();
        if (FAILED(hr))
            return hr;
        // The chain stops at the first failing call, so hr holds that call's error.
        if (FAILED(hr = CreateFilter(*pair.compressor, compressor.out())) ||
            FAILED(hr = CreateFilter(*pair.decoder, decoder.out())) ||
            FAILED(hr = CreateFilter(CLSID_VideoRenderer, renderer.out())))
            return hr;
        coded = Hold(new Grabber(), codedRef);
        pictures = Hold(new Grabber(), picturesRef);
        compressor->QueryInterface(IID_ICompressorSettings, settings.outVoid());
        compressor->QueryInterface(IID_ICodecStatistics, statistics.outVoid());
        decoder->QueryInterface(IID_IDecoderPostProcessing, post.outVoid());
        // The three queries are judged together here: a filter lacking its interface leaves the
        // reference null.
        if (!settings || !statistics || !post)
            return E_NOINTERFACE;
        // All values are set explicitly because the compressors keep their settings in WIN.INI,
        // and the result must not depend on what an earlier run left there. Only the frame rate
        // and rate control vary between tests.
        settings->SetSettings(450, 250, 5000, 8, 16, frameRate, 25.0f, rateControl, 21, 7, 1);
        settings->SetCodecMode(pair.mode);
        // The decoder has to be told the mode separately; with a differing mode it would misread
        // the compressor's delta frames.
        post->SetCodecMode(pair.mode);
        // Filters must be in the graph before their pins can be connected. The order is that of
        // the chain below.
        const std::pair<IBaseFilter*, LPCWSTR> filters[] = {
            {camera.get(), L"VideoCapture"}, {compressor.get(), L"VideoEncoder"}, {codedRef.get(), L"Coded"},
            {decoder.get(), L"VideoDecoder"}, {picturesRef.get(), L"Pictures"}, {renderer.get(), L"VideoRenderer"}};
        for (const auto& f : filters)
            if (FAILED(hr = g.Add(f.first, f.second)))
                return hr;
        return ConnectChain(g, {camera.get(), compressor.get(), codedRef.get(), decoder.get(), picturesRef.get(),
                                renderer.get()});
    }

    HRESULT BindCamera() {
        Ref<ICreateDevEnum> devices;
        HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                      devices.outVoid());
        if (FAILED(hr))
            return hr;
        Ref<IEnumMoniker> monikers;
        // Compared with S_OK, not SUCCEEDED: an empty category gives S_FALSE and no enumerator,
        // and the loop below would then call through null.
        if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.out(), 0) != S_OK)
            return VFW_E_NOT_FOUND;
        IMoniker* moniker = nullptr;
        // Next gives S_FALSE at the end of the list. The count pointer may be null because one
        // item is asked for at a time.
        while (monikers->Next(1, &moniker, nullptr) == S_OK) {
            Ref<IMoniker> held(moniker);
            Ref<IPropertyBag> bag;
            VARIANT name;
            VariantInit(&name);
            // The order of the conditions matters: the bag is read only once bound, and bstrVal is
            // touched only when the variant really holds a string.
            bool match = SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())) &&
                         SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR &&
                         lstrcmpW(name.bstrVal, LM_TEST_CAMERA_NAME) == 0;
            // Frees the string before either way out of the pass. VariantInit made the variant
            // empty, so this also holds when nothing was read.
            VariantClear(&name);
            if (match)
                return moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, camera.outVoid());
        }
        return VFW_E_NOT_FOUND;
    }

    // Runs the graph for at least `ms`, and on until `done` holds (within
    // 30 s); how long it ran.
    DWORD RunFor(DWORD ms, const std::function<bool()>& done = [] { return true; }) {
        // The unsigned difference to this value stays right even if the tick count wraps to zero
        // during the run.
        const DWORD start = GetTickCount();
        // Run may answer S_FALSE while the graph is still changing state, which is no failure.
        EXPECT_TRUE(SUCCEEDED(g.control->Run()));
        // An expectation rather than an assertion, so that the graph is stopped even after a
        // timeout. For ms = 5000 the wait gives up after 35 seconds.
        EXPECT_TRUE(WaitUntil([&] { return GetTickCount() - start >= ms && done(); }, ms + 30000));
        EXPECT_EQ(g.control->Stop(), S_OK);
        // Includes the time taken by Stop, during which samples can still arrive; callers that
        // bound a sample count by time need that.
        return GetTickCount() - start;
    }
};

// Gives samples.size() when nothing is found, also for a start beyond the end. Callers must check
// for that before they index.
size_t FirstNonEmptyFrom(const std::vector<Grabbed>& samples, size_t from) {
    for (size_t i = from; i < samples.size(); ++i)
        if (!samples[i].bytes.empty())
            return i;
    return samples.size();
}

// A live graph stopped while a frame is on its way between the two grabbers
// may miss that last picture.
void ExpectPicturesEqual(const std::vector<Grabbed>& delivered, const std::vector<std::vector<BYTE>>& expected,
                         bool live = true) {
    // Only one missing picture is forgiven: 4 delivered against 5 expected passes, while 3 or 6
    // fail the equality below.
    if (live && delivered.size() + 1 == expected.size())
        ASSERT_FALSE(expected.empty());
    else
        ASSERT_EQ(delivered.size(), expected.size());
    // Runs over the delivered pictures, as expected may hold one more. Both start with the same
    // picture, so indexes match.
    for (size_t i = 0; i < delivered.size(); ++i)
        EXPECT_TRUE(delivered[i].bytes == expected[i]) << "picture " << i;
}

class CodecPairTest : public FilterGraphTest, public ::testing::WithParamInterface<CodecPair> {};

// The expected pictures come from decoding the very samples grabbed between the filters, so the
// test needs no knowledge of what the camera shows.
TEST_P(CodecPairTest, CameraThroughCompressorAndDecoderIntoVideoRenderer) {
    const CodecPair& pair = GetParam();
    CodecGraph cg;
    ASSERT_EQ(cg.Build(pair, 0, 15.0f), S_OK);
    // A candidate of another size checked on the connected pins changes nothing.
    Ref<IPin> compressorIn(FirstPin(cg.compressor.get(), PINDIR_INPUT));
    Ref<IPin> decoderIn(FirstPin(cg.decoder.get(), PINDIR_INPUT));
    CMediaType bigRgb = Rgb24Type(320, 240);
    CMediaType bigCoded = CodedType(pair.version4 ? FOURCC_XK40 : FOURCC_YQJ3, 320, 240);
    // The compressor says yes to 320 x 240 but must go on coding 160 x 120. Had either filter
    // taken over the asked size, the picture length check below would see 230400 bytes instead of
    // 57600.
    EXPECT_EQ(compressorIn->QueryAccept(&bigRgb), S_OK);
    decoderIn->QueryAccept(&bigCoded);  // refused against the connected output

    // No minimum time: the run ends as soon as five pictures have arrived.
    cg.RunFor(0, [&] { return cg.pictures->Samples().size() >= 5; });

    // Copied after the graph has stopped, so both lists are final and belong to the same run.
    const std::vector<Grabbed> coded = cg.coded->Samples();
    const std::vector<Grabbed> pictures = cg.pictures->Samples();
    const size_t first = FirstNonEmptyFrom(coded, 0);
    ASSERT_LT(first, coded.size());
    // A first byte of 0x00 marks a key frame. The stream has to open with one, as a delta has
    // nothing to build on.
    EXPECT_EQ(coded[first].bytes[0], 0x00);
    EXPECT_TRUE(coded[first].sync);
    for (const Grabbed& sample : coded) {
        // Frames held back by the compressor arrive as empty samples and have no first byte to
        // look at. For the others the sync flag must match the frame kind in both directions.
        if (!sample.bytes.empty()) {
            EXPECT_EQ(sample.sync, sample.bytes[0] == 0x00);
        }
    }

    ASSERT_GE(pictures.size(), 5u);
    for (const Grabbed& picture : pictures)
        EXPECT_EQ(picture.bytes.size(), static_cast<size_t>(kWidth * kHeight * 3));
    ExpectPicturesEqual(pictures,
                        ReferenceDecode(pair.config, pair.version4, pair.postFilter, coded, kWidth, kHeight, pair.mode));
}

// Runs the test once for each pair, with the pair's name as the suffix in place of a number.
INSTANTIATE_TEST_SUITE_P(Pairs, CodecPairTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<CodecPair>& info) { return std::string(info.param.name); });

// Both changes are made from the grabber's hook, which places them at known sample indexes; the
// checks then look at the first non-empty sample after each index.
TEST_F(FilterGraphTest, KeyRequestAndCodecModeChangeMakeTheNextCodedFrameAKeyFrame) {
    CodecGraph cg;
    ASSERT_EQ(cg.Build(kPairs[0], 0, 15.0f), S_OK);
    // Called on the streaming thread between two frames: after the tenth
    // delta a key request, after the twentieth a change to codec mode 0.
    std::atomic<size_t> requestAt{SIZE_MAX}, changeAt{SIZE_MAX};
    // Touched only by the hook on the streaming thread, so a plain int will do. The two indexes
    // above are also read by the waiting test thread and are atomic.
    int deltas = 0;
    cg.coded->SetHook([&](size_t index, const Grabbed& sample) {
        // Only deltas are counted. The key frame that answers the request is therefore skipped,
        // and ten more deltas have to pass before the mode changes.
        if (sample.bytes.empty() || sample.bytes[0] == 0x00)
            return;
        ++deltas;
        if (deltas == 10) {
            requestAt = index;
            // Code 0 is the one that asks for a key frame.
            cg.statistics->RequestKeyIfZero(0, 0);
        } else if (deltas == 20) {
            changeAt = index;
            cg.settings->SetCodecMode(0);
            // Switched in the same call as the compressor, so no frame coded in the new mode can
            // reach a decoder still in the old one.
            cg.post->SetCodecMode(0);
        }
    });
    // Until a frame has been coded after the change.
    cg.RunFor(0, [&] {
        const std::vector<Grabbed> samples = cg.coded->Samples();
        // The first condition also guards the addition: SIZE_MAX + 1 wraps to 0, and the search
        // would then find a frame coded long before the change.
        return changeAt != SIZE_MAX && FirstNonEmptyFrom(samples, changeAt + 1) < samples.size();
    });

    const std::vector<Grabbed> coded = cg.coded->Samples();
    // Asserted before the indexes are used, as adding 1 to an unset one would wrap to 0.
    ASSERT_NE(requestAt, SIZE_MAX);
    ASSERT_NE(changeAt, SIZE_MAX);
    // Empty samples may lie between the request and the next coded frame, so the very next index
    // is not enough.
    const size_t afterRequest = FirstNonEmptyFrom(coded, requestAt + 1);
    ASSERT_LT(afterRequest, coded.size());
    EXPECT_EQ(coded[afterRequest].bytes[0], 0x00);
    const size_t afterChange = FirstNonEmptyFrom(coded, changeAt + 1);
    ASSERT_LT(afterChange, coded.size());
    EXPECT_EQ(coded[afterChange].bytes[0], 0x00);
    // The reference starts in mode 1 and takes up mode 0 at the same sample index where the hook
    // switched the filters.
    ExpectPicturesEqual(cg.pictures->Samples(), ReferenceDecode(lmvideo::CodecConfig::Current, true, false, coded,
                                                                kWidth, kHeight, 1, {changeAt, 0}));
}

// Rate control is on with a target of 5 frames a second, well below the camera's rate, so most
// frames must come out as empty samples.
TEST_F(FilterGraphTest, RateControlPacesTheOutputToTheFrameRate) {
    CodecGraph cg;
    ASSERT_EQ(cg.Build(kPairs[0], 1, 5.0f), S_OK);
    // Taken just before the graph runs; the delivery times below are milliseconds from here.
    const DWORD start = GetTickCount();
    auto deliveredCount = [&] {
        const std::vector<Grabbed> samples = cg.coded->Samples();
        return std::count_if(samples.begin(), samples.end(), [](const Grabbed& s) { return !s.bytes.empty(); });
    };
    // Five seconds cover the three of measuring plus two of paced output. A slow machine gets
    // longer, until four frames are there.
    const DWORD ran = cg.RunFor(5000, [&] { return deliveredCount() >= 4; });

    const std::vector<Grabbed> coded = cg.coded->Samples();
    std::vector<DWORD> delivered;
    for (const Grabbed& sample : coded)
        if (!sample.bytes.empty())
            delivered.push_back(sample.tick - start);
    // Three seconds of measuring deliver nothing; then about five frames a
    // second of a camera giving fifteen, the first of them a key frame.
    ASSERT_GE(delivered.size(), 4u);
    // A run of 5000 ms allows 2 + 5 * 2000 / 1000 = 12 frames: ten at the set rate and two to
    // spare.
    EXPECT_LE(delivered.size(), 2 + 5 * (ran - 3000) / 1000) << ran << " ms";
    // Leaves 100 ms of tolerance on the three seconds of measuring.
    EXPECT_GE(delivered.front(), 2900u);
    EXPECT_EQ(coded[FirstNonEmptyFrom(coded, 0)].bytes[0], 0x00);
    // Five frames a second are 200 ms apart; 140 allows for jitter but is still more than two
    // camera frames of about 67 ms.
    for (size_t i = 1; i < delivered.size(); ++i)
        EXPECT_GE(delivered[i] - delivered[i - 1], 140u) << i;
    // The grabber counts the empty samples too. Five seconds at fifteen frames give about 75
    // samples against at most 12 delivered ones, well over three times as many.
    EXPECT_GT(coded.size(), 3 * delivered.size());
    // The decoder passes no picture on for the empty samples.
    const size_t pictures = cg.pictures->Samples().size();
    EXPECT_TRUE(pictures == delivered.size() || pictures + 1 == delivered.size()) << pictures;
}

// Frames of the wrong length are not coded: shorter ones by either
// compressor, longer ones by the older compressor, which wants them exact.
TEST_F(FilterGraphTest, CompressorsCodeOnlyFramesOfTheirPictureSize) {
    const size_t frameBytes = kWidth * kHeight * 3;
    // Each compressor meets an exact frame, one four bytes too long and one a single pixel (three
    // bytes) short.
    const struct {
        const CLSID* compressor;
        size_t bytes;
        bool coded;
    } cases[] = {
        {&CLSID_XkCompressorFilter, frameBytes, true},      {&CLSID_XkCompressorFilter, frameBytes + 4, true},
        {&CLSID_XkCompressorFilter, frameBytes - 3, false}, {&CLSID_YqjCompressorFilter, frameBytes, true},
        {&CLSID_YqjCompressorFilter, frameBytes + 4, false}, {&CLSID_YqjCompressorFilter, frameBytes - 3, false},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<BYTE>> script;
        for (int i = 0; i < 6; ++i) {
            std::vector<BYTE> frame = TestFrame(kWidth, kHeight, i);
            // Cuts the frame or pads it with zeros. The media type still says 160 x 120, so only
            // the sample's length is wrong.
            frame.resize(c.bytes, 0);
            script.push_back(frame);
        }
        TestGraph g;
        Ref<IBaseFilter> sourceRef, compressor, grabberRef, sinkRef;
        Hold(new ScriptSource(Rgb24Type(kWidth, kHeight), script), sourceRef);
        ASSERT_EQ(CreateFilter(*c.compressor, compressor.out()), S_OK);
        Grabber* coded = Hold(new Grabber(), grabberRef);
        // Ends the chain as a renderer, which the graph needs in order to report EC_COMPLETE.
        Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Video)), sinkRef);
        Ref<ICompressorSettings> settings;
        ASSERT_EQ(compressor->QueryInterface(IID_ICompressorSettings, settings.outVoid()), S_OK);
        // Rate control is 0 here, so that an empty sample is not a matter of pacing but of the
        // frame's length.
        settings->SetSettings(450, 250, 5000, 8, 16, 15.0f, 25.0f, 0, 21, 7, 1);
        g.Add(sourceRef.get(), L"Source");
        g.Add(compressor.get(), L"Compressor");
        g.Add(grabberRef.get(), L"Coded");
        g.Add(sinkRef.get(), L"Sink");
        ASSERT_EQ(ConnectChain(g, {sourceRef.get(), compressor.get(), grabberRef.get(), sinkRef.get()}), S_OK);
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
        g.control->Stop();

        const std::vector<Grabbed> samples = coded->Samples();
        // A frame that is not coded still yields a sample, an empty one: six go in and six come
        // out in every case.
        ASSERT_EQ(samples.size(), script.size());
        // The first frame coded is held back for a key frame next.
        EXPECT_TRUE(samples[0].bytes.empty());
        // When nothing was coded the search gives samples.size(), so the comparison is false, as
        // is c.coded.
        const size_t first = FirstNonEmptyFrom(samples, 0);
        EXPECT_EQ(first < samples.size(), c.coded) << c.bytes;
        if (c.coded) {
            EXPECT_EQ(first, 1u);
            EXPECT_EQ(samples[first].bytes[0], 0x00);
        }
    }
}

// A decoder fed scripted samples delivers a picture only where one was
// decoded: not for empty samples, deltas before a key frame, a frame that
// fails, nor the deltas after it up to the next key frame.
// Scripted coded samples of the pair's bitstream through its decoder, in the
// pair's codec mode, to a grabber of the pictures and a recording renderer.
struct ScriptedDecoderGraph {
    HRESULT Build(const CodecPair& pair, std::vector<std::vector<BYTE>> script) {
        // The upper-case codes are used, while the decoders' class identifiers equal the
        // lower-case subtypes.
        const DWORD fourcc = pair.version4 ? FOURCC_XK40 : FOURCC_YQJ3;
        Hold(new ScriptSource(CodedType(fourcc, kWidth, kHeight), std::move(script)), sourceRef);
        HRESULT hr = CreateFilter(*pair.decoder, decoder.out());
        if (FAILED(hr))
            return hr;
        // Despite its name, sinkRef holds the grabber in the middle of the chain; the filter at
        // the end is held by rendererRef.
        pictures = Hold(new Grabber(), sinkRef);
        renderer = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Video)), rendererRef);
        // The mode is set before anything runs, since the scripted samples do not carry it.
        if (FAILED(hr = decoder->QueryInterface(IID_IDecoderPostProcessing, post.outVoid())) ||
            FAILED(hr = post->SetCodecMode(pair.mode)))
            return hr;
        g.Add(sourceRef.get(), L"Source");
        g.Add(decoder.get(), L"Decoder");
        g.Add(sinkRef.get(), L"Pictures");
        g.Add(rendererRef.get(), L"Sink");
        return ConnectChain(g, {sourceRef.get(), decoder.get(), sinkRef.get(), rendererRef.get()});
    }

    TestGraph g;
    Ref<IBaseFilter> sourceRef, decoder, sinkRef, rendererRef;
    Grabber* pictures = nullptr;
    RecordingSink* renderer = nullptr;
    Ref<IDecoderPostProcessing> post;
};

class ScriptedDecoderTest : public FilterGraphTest, public ::testing::WithParamInterface<CodecPair> {};

// Encodes six frames, plays them in a deliberately damaged order and compares the output with a
// reference decode of just those frames that should survive.
TEST_P(ScriptedDecoderTest, DeliversOnlyDecodedPictures) {
    const CodecPair& pair = GetParam();
    lmvideo::CFrameCoder encoder(pair.config, 15.0f);
    encoder.SetCodecMode(pair.mode);
    encoder.SetVersion4(pair.version4);
    lmvideo::FrameCoderSettings everyFrame;  // every test frame coded
    everyFrame.holdFrames = false;
    encoder.SetSettings(everyFrame);
    std::vector<std::vector<BYTE>> frames;
    for (int i = 0; i < 6; ++i) {
        float rate = 15.0f;
        // The rate is passed by address and so is set afresh for each frame, which keeps the calls
        // alike whatever is written back.
        ASSERT_EQ(encoder.Configure(kWidth, kHeight, lmvideo::kPictureRgb24, 5000, 450, 250, &rate, true), 0);
        // Gives the script a key frame from which the decoder can recover after the broken one.
        if (i == 4)
            encoder.RequestKeyFrame();
        std::vector<BYTE> frame = TestFrame(kWidth, kHeight, i), out(16384);
        bool key = false;
        size_t length = 0;
        ASSERT_EQ(encoder.EncodeFrame(frame.data(), frame.size(), out.data(), out.size(), &key, &length), 0);
        out.resize(length);
        // Frames 0, 1 and 4 are key frames; 2, 3 and 5 are deltas. The script below depends on
        // exactly this pattern.
        EXPECT_EQ(key, i < 2 || i == 4) << i;
        frames.push_back(out);
    }
    // Begins like a key frame but holds nothing decodable, so it must fail and leave the decoder
    // waiting for the next key frame.
    const std::vector<BYTE> broken = {0x00, 0, 0, 0, 0, 0, 0};
    // The first two give nothing: an empty sample and a delta with no key frame before it. Frames
    // 0, 1 and 2 each give a picture. The broken one, delta 3 after it and the empty sample give
    // none. Key frame 4 and its delta 5 give the last two, five in all.
    const std::vector<std::vector<BYTE>> script = {{},        frames[2], frames[0], frames[1], frames[2],
                                                   broken,    frames[3], {},        frames[4], frames[5]};

    const DWORD fourcc = pair.version4 ? FOURCC_XK40 : FOURCC_YQJ3;
    ScriptedDecoderGraph graph;
    ASSERT_EQ(graph.Build(pair, script), S_OK);
    TestGraph& g = graph.g;
    Grabber* pictures = graph.pictures;
    RecordingSink* renderer = graph.renderer;
    Ref<IPin> decoderIn(FirstPin(graph.decoder.get(), PINDIR_INPUT));
    CMediaType other = CodedType(fourcc, 320, 240);
    decoderIn->QueryAccept(&other);  // refused against the connected output

    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
    g.control->Stop();

    std::vector<Grabbed> valid;
    // Frame 3 is left out because the decoder must skip it; frame 4 is a key frame, so the
    // reference decodes on without it.
    for (int i : {0, 1, 2, 4, 5}) {
        Grabbed sample;
        sample.bytes = frames[i];
        valid.push_back(sample);
    }
    // Not live: the script plays to its end before the graph stops, so no missing picture is
    // forgiven.
    ExpectPicturesEqual(pictures->Samples(),
                        ReferenceDecode(pair.config, pair.version4, pair.postFilter, valid, kWidth, kHeight, pair.mode),
                        false);
    EXPECT_EQ(renderer->Samples().size(), 5u);
}

// An allocator that hands out its first buffer with a media type attached,
// as a renderer does when it changes the format (a wider stride, top-down).
class TypeChangingAllocator : public IMemAllocator {
public:
    // Takes its own reference on the inner allocator, released in the destructor, so the caller
    // may drop its own. The new object starts with one reference, which belongs to its creator.
    TypeChangingAllocator(IMemAllocator* inner, const CMediaType& type) : m_inner(inner), m_type(type) {
        m_inner->AddRef();
    }
    virtual ~TypeChangingAllocator() { m_inner->Release(); }
    // Answers only for the two interfaces it implements itself; passing other requests to the
    // inner allocator would let a caller go around GetBuffer.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMemAllocator)) {
            *ppv = static_cast<IMemAllocator*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_ref); }
    STDMETHODIMP_(ULONG) Release() override {
        // The result is kept in a local because m_ref is gone once the object is deleted.
        const LONG ref = InterlockedDecrement(&m_ref);
        if (ref == 0)
            delete this;
        return ref;
    }
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        return m_inner->SetProperties(request, actual);
    }
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* props) override { return m_inner->GetProperties(props); }
    STDMETHODIMP Commit() override { return m_inner->Commit(); }
    STDMETHODIMP Decommit() override { return m_inner->Decommit(); }
    // The decoder finds the type on the buffer it is about to fill and has to lay out that very
    // picture accordingly.
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override {
        HRESULT hr = m_inner->GetBuffer(sample, start, stop, flags);
        // A failed call does not use up the change: the first buffer really handed out carries it.
        // The flag is never reset, so each allocator object announces it just once.
        if (SUCCEEDED(hr) && !m_sent) {
            (*sample)->SetMediaType(&m_type);
            m_sent = true;
        }
        return hr;
    }
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override { return m_inner->ReleaseBuffer(sample); }

private:
    volatile LONG m_ref = 1;
    IMemAllocator* m_inner;
    CMediaType m_type;
    bool m_sent = false;
};

// Renderer that keeps every picture and offers the allocator above.
class TypeChangingSink : public CBaseFilter {
public:
    explicit TypeChangingSink(const CMediaType& type) : CBaseFilter("Type-changing sink", nullptr, &m_lock, GUID_NULL) {
        HRESULT hr = S_OK;
        m_pin = new Pin(this, type, &hr);
    }
    // A pin of the base classes passes its reference counting on to its filter, so the filter has
    // to delete it.
    ~TypeChangingSink() override { delete m_pin; }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }
    // Returns a copy made under the lock, since Receive appends on the streaming thread.
    std::vector<std::vector<BYTE>> Pictures() {
        CAutoLock lock(&m_samplesLock);
        return m_pictures;
    }

private:
    class Pin : public CBaseInputPin {
    public:
        Pin(TypeChangingSink* sink, const CMediaType& type, HRESULT* phr)
            : CBaseInputPin("Type-changing input", sink, &sink->m_lock, phr, L"In"), m_sink(sink), m_type(type) {}
        // Looks at the subtype alone, not at size or bit count. Contradictory RGB24 types
        // therefore pass here, and refusing them is left to the decoder.
        HRESULT CheckMediaType(const CMediaType* pmt) override {
            return IsEqualGUID(*pmt->Subtype(), MEDIASUBTYPE_RGB24) ? S_OK : S_FALSE;
        }
        // Wraps the allocator of the base class. The wrapper holds its own reference on it, so the
        // local one may go, and the wrapper's first reference passes to the caller.
        STDMETHODIMP GetAllocator(IMemAllocator** allocator) override {
            Ref<IMemAllocator> inner;
            HRESULT hr = CBaseInputPin::GetAllocator(inner.out());
            if (FAILED(hr))
                return hr;
            *allocator = new TypeChangingAllocator(inner.get(), m_type);
            return S_OK;
        }
        // The base class goes first: it turns samples away while the pin is stopped or flushing,
        // and these must not be stored.
        STDMETHODIMP Receive(IMediaSample* sample) override {
            HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr != S_OK)
                return hr;
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            CAutoLock lock(&m_sink->m_samplesLock);
            // Copies as many bytes as the decoder declared, so the tests' size checks cover the
            // sample length it sets.
            m_sink->m_pictures.emplace_back(data, data + sample->GetActualDataLength());
            return S_OK;
        }

    private:
        TypeChangingSink* m_sink;
        CMediaType m_type;
    };

    // The first lock is the filter's own, shared with the pin; the second guards only the list of
    // pictures.
    CCritSec m_lock;
    CCritSec m_samplesLock;
    Pin* m_pin;
    std::vector<std::vector<BYTE>> m_pictures;
};

// Scripted "XK40" samples through the current decoder to a sink that switches
// to another picture type with its first buffer.
struct TypeChangeGraph {
    // Connects the source to the decoder, and the decoder to the sink unless
    // the test connects them itself.
    HRESULT Build(std::vector<std::vector<BYTE>> script, const CMediaType& change, bool connectSink = true) {
        // The decoder's codec mode is not set in this graph, so the script has to be coded in the
        // mode the decoder starts with; the tests use kPairs[0].
        Hold(new ScriptSource(CodedType(FOURCC_XK40, kWidth, kHeight), std::move(script)), sourceRef);
        HRESULT hr = CreateFilter(CLSID_XkDecoderFilter, decoder.out());
        if (FAILED(hr))
            return hr;
        sink = Hold(new TypeChangingSink(change), sinkRef);
        g.Add(sourceRef.get(), L"Source");
        g.Add(decoder.get(), L"Decoder");
        g.Add(sinkRef.get(), L"Sink");
        // The sink is already in the graph but left unconnected, so the test can propose a type of
        // its own.
        if (!connectSink)
            return ConnectChain(g, {sourceRef.get(), decoder.get()});
        return ConnectChain(g, {sourceRef.get(), decoder.get(), sinkRef.get()});
    }
    // Runs the script through, as far as it goes within three seconds.
    void Run() {
        // The outcome of the wait is ignored on purpose: after a refused type the stream may never
        // complete. The tests judge by the pictures the sink has kept.
        if (SUCCEEDED(g.control->Run()))
            g.WaitForCompletion(3000);
        g.control->Stop();
    }

    TestGraph g;
    Ref<IBaseFilter> sourceRef, decoder, sinkRef;
    TypeChangingSink* sink = nullptr;
};

// Coded frames of the test picture size, the first a key frame.
std::vector<std::vector<BYTE>> CodedFrames(const CodecPair& pair, int count) {
    lmvideo::CFrameCoder encoder(pair.config, 15.0f);
    encoder.SetCodecMode(pair.mode);
    encoder.SetVersion4(pair.version4);
    lmvideo::FrameCoderSettings everyFrame;  // every test frame coded
    everyFrame.holdFrames = false;
    encoder.SetSettings(everyFrame);
    std::vector<std::vector<BYTE>> frames;
    for (int i = 0; i < count; ++i) {
        float rate = 15.0f;
        // Expectations are used here because the fatal assertions return without a value and
        // cannot stand in a function that returns one.
        EXPECT_EQ(encoder.Configure(kWidth, kHeight, lmvideo::kPictureRgb24, 5000, 450, 250, &rate, true), 0);
        std::vector<BYTE> frame = TestFrame(kWidth, kHeight, i), out(16384);
        bool key = false;
        size_t length = 0;
        EXPECT_EQ(encoder.EncodeFrame(frame.data(), frame.size(), out.data(), out.size(), &key, &length), 0);
        // Cuts the buffer to the coded length; the zeros behind it would otherwise become part of
        // the sample.
        out.resize(length);
        frames.push_back(out);
    }
    return frames;
}

// The coded picture stays 160 x 120 while the buffer becomes 176 pixels wide and top-down, so the
// decoder must both flip the rows and step by the new stride.
TEST_F(FilterGraphTest, DecoderFollowsAFormatChangeOfItsDownstreamToAWiderTopDownPicture) {
    const std::vector<std::vector<BYTE>> script = CodedFrames(kPairs[0], 4);
    std::vector<Grabbed> coded;
    for (const std::vector<BYTE>& frame : script)
        coded.push_back(Grabbed{frame});
    // 176 * 3 = 528 bytes, again a multiple of four, so the stride needs no rounding up.
    constexpr LONG kStrideWidth = 176;
    // A negative height means that the top row comes first in memory.
    CMediaType wide = Rgb24Type(kStrideWidth, -kHeight);

    TypeChangeGraph graph;
    ASSERT_EQ(graph.Build(script, wide), S_OK);
    graph.Run();
    TypeChangingSink* sink = graph.sink;

    const std::vector<std::vector<BYTE>> expected =
        ReferenceDecode(lmvideo::CodecConfig::Current, true, false, coded, kWidth, kHeight);
    const std::vector<std::vector<BYTE>> pictures = sink->Pictures();
    ASSERT_EQ(pictures.size(), expected.size());
    const size_t stride = kStrideWidth * 3, rowBytes = kWidth * 3;
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].size(), stride * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            // The reference has the bottom row first and the sink the top row, so reference row 0
            // is compared with delivered row 119.
            const BYTE* row = pictures[i].data() + stride * (kHeight - 1 - y);
            // Compares only the 480 bytes of picture; the other 48 of each 528-byte row are left
            // unchecked.
            EXPECT_TRUE(std::equal(row, row + rowBytes, expected[i].data() + rowBytes * y)) << i << " row " << y;
        }
    }
}

// The peer announces the picture size: a size the core cannot decode is
// refused before anything is allocated, and the decoder waits for a valid one.
TEST_P(ScriptedDecoderTest, RefusesPictureSizesTheCoreCannotDecode) {
    const CodecPair& pair = GetParam();
    const DWORD fourcc = pair.version4 ? FOURCC_XK40 : FOURCC_YQJ3;
    {
        TestGraph g;
        Ref<IBaseFilter> sourceRef, decoder;
        // Only the width is beyond the limit of 2048, so the refusal must come from the size check
        // at connection. No samples are needed.
        Hold(new ScriptSource(CodedType(fourcc, 4096, kHeight), {}), sourceRef);
        ASSERT_EQ(CreateFilter(*pair.decoder, decoder.out()), S_OK);
        g.Add(sourceRef.get(), L"Source");
        g.Add(decoder.get(), L"Decoder");
        EXPECT_TRUE(FAILED(ConnectChain(g, {sourceRef.get(), decoder.get()})));
    }

    ScriptedDecoderGraph graph;
    ASSERT_EQ(graph.Build(pair, CodedFrames(pair, 4)), S_OK);
    TestGraph& g = graph.g;
    Grabber* pictures = graph.pictures;
    IDecoderPostProcessing* post = graph.post.get();

    // Tries both ends of the range and the first values past them. 0x10000 + 160 is 65696, whose
    // low 16 bits are 160. The last entry has to be a refused one, because the run below expects a
    // decoder without a size.
    const struct {
        int width, height;
        HRESULT result;
    } sizes[] = {{2048, 2048, S_OK}, {1, 1, S_OK},          {2049, 120, E_INVALIDARG}, {160, 2049, E_INVALIDARG},
                 {0, 120, E_INVALIDARG}, {160, 0, E_INVALIDARG}, {-160, 120, E_INVALIDARG},
                 {0x10000 + 160, 120, S_OK},  // kept as 16 bits: 160
                 {32767, 32767, E_INVALIDARG}};
    for (const auto& size : sizes)
        EXPECT_EQ(post->SetOutputSize(size.width, size.height), size.result) << size.width << " x " << size.height;

    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    // The stream still has to end normally: samples without a usable size are passed over and do
    // not stop the graph.
    EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
    g.control->Stop();
    EXPECT_TRUE(pictures->Samples().empty());

    // The same connected graph plays its script again. The grabber was empty until now, so the
    // four pictures all come from this second run.
    ASSERT_EQ(post->SetOutputSize(kWidth, kHeight), S_OK);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
    g.control->Stop();
    EXPECT_EQ(pictures->Samples().size(), 4u);
}

// A picture type whose header says otherwise than its subtype: the bits per
// pixel, or a width whose stride does not fit 32 bits.
CMediaType CraftedRgb24(LONG width, LONG height, WORD bits) {
    CMediaType type = Rgb24Type(width, height);
    // Changes the bit count alone; the subtype still says RGB24, which is the contradiction the
    // decoder has to notice.
    reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->bmiHeader.biBitCount = bits;
    return type;
}

TEST_F(FilterGraphTest, DecoderRefusesOutputTypesThatCannotHoldThePicture) {
    const std::vector<std::vector<BYTE>> frames = CodedFrames(kPairs[0], 3);
    // At connection.
    for (WORD bits : {8, 16, 32}) {
        // A new graph for each bit count, so that one attempt leaves nothing behind for the next.
        TypeChangeGraph graph;
        ASSERT_EQ(graph.Build(frames, Rgb24Type(kWidth, kHeight), false), S_OK);
        Ref<IPin> out(FirstPin(graph.decoder.get(), PINDIR_OUTPUT)), in(FirstPin(graph.sinkRef.get(), PINDIR_INPUT));
        CMediaType crafted = CraftedRgb24(kWidth, kHeight, bits);
        // Naming the type makes the graph try this one only, instead of settling on another that
        // both pins like. The sink would take it, so the refusal is the decoder's.
        EXPECT_TRUE(FAILED(graph.g.graph->ConnectDirect(out.get(), in.get(), &crafted))) << bits;
    }
    // When downstream switches to such a type: no picture, no overrun.
    const CMediaType changes[] = {CraftedRgb24(kWidth, -kHeight, 16), CraftedRgb24(kWidth, -kHeight, 8),
                                  CraftedRgb24(0x40000000, -kHeight, 24)};
    // The last type is 0x40000000 pixels wide: 0xC0000000 bytes a row, beyond a signed 32-bit
    // value, or 0x600000000 bits, beyond 32 bits altogether.
    for (const CMediaType& change : changes) {
        TypeChangeGraph graph;
        // Connecting succeeds here, as the crafted type shows up only with the first buffer.
        ASSERT_EQ(graph.Build(frames, change), S_OK);
        graph.Run();
        EXPECT_TRUE(graph.sink->Pictures().empty());
    }
}

// The same four pairs and names as for CodecPairTest, applied to both scripted decoder tests.
INSTANTIATE_TEST_SUITE_P(Pairs, ScriptedDecoderTest, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<CodecPair>& info) { return std::string(info.param.name); });

}  // namespace
