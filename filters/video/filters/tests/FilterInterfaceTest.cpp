// Registration, settings, media types and the private interfaces of the
// four codec filter modules, reached through COM as their users reach them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FilterTestSupport.h"

namespace {

// Each test joins the multithreaded apartment before its body and leaves it afterwards. The tests
// keep their interface pointers as locals of the body, so these are gone before TearDown; a
// pointer kept in a fixture member would outlive CoUninitialize.
class FilterInterfaceTest : public ::testing::Test {
protected:
    // SUCCEEDED also lets S_FALSE through, the answer when COM is already initialized on this
    // thread. That call counts too and needs its own CoUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// Reads a value from win.ini. A missing section or key gives the empty default, so a test can also
// check that a key was not written; text beyond 63 characters is cut off.
std::string Profile(const char* section, const char* key) {
    char text[64] = "";
    GetProfileStringA(section, key, "", text, sizeof text);
    return text;
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(FilterInterfaceTest, RegistrationListsTheFiltersByFriendlyNameInTheirCategories) {
    const struct {
        const CLSID* category;
        const wchar_t* name;
    } cases[] = {
        {&CLSID_VideoCompressorCategory, L"XK Compressor Filter 4.0"},
        {&CLSID_VideoCompressorCategory, L"XKD Compressor Filter"},
        {&CLSID_VideoDecoderFilterCategory, L"XK Decoder Filter 40"},
        {&CLSID_VideoDecoderFilterCategory, L"XKD Decoder Filter"},
        {&CLSID_LegacyAmFilterCategory, L"XK Decompressor Filter 4.0"},
        {&CLSID_LegacyAmFilterCategory, L"XKD Decompressor XP Filter"},
    };
    // The search goes through the system device enumerator, so a name is found only if it is
    // registered under exactly this category. The name is printed on failure because the loop runs
    // over several rows.
    for (const auto& c : cases)
        EXPECT_TRUE(Contains(CategoryNames(*c.category), c.name)) << testing::PrintToString(std::wstring(c.name));

    for (const CLSID* clsid : {&CLSID_XkCompressorFilter, &CLSID_YqjCompressorFilter, &CLSID_XkDecoderFilter,
                               &CLSID_YqjDecoderFilter}) {
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*clsid, filter.out()), S_OK);
        // Starts as a null id, so the comparison fails if GetClassID returns S_OK without writing
        // anything.
        CLSID back{};
        EXPECT_EQ(filter->GetClassID(&back), S_OK);
        EXPECT_TRUE(IsEqualCLSID(back, *clsid));
    }
}

TEST_F(FilterInterfaceTest, CompressorSettingsRoundTripThroughWinIni) {
    for (const CLSID* clsid : {&CLSID_XkCompressorFilter, &CLSID_YqjCompressorFilter}) {
        Ref<ICompressorSettings> settings;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICompressorSettings,
                                   settings.outVoid()),
                  S_OK);
        // Stored as given; read back at the next construction within the limits.
        ASSERT_EQ(settings->SetSettings(900, 300, 6000, 16, 12, 50.0f, 20.0f, 0, 300, 70000, 40), S_OK);
        CompressorValues v;
        ASSERT_EQ(ReadSettings(settings.get(), v), S_OK);
        // The same instance returns 50, 300 and 40 unchanged, although all three lie beyond what a
        // new instance accepts.
        EXPECT_EQ(v.frameRate, 50.0f);
        EXPECT_EQ(v.sad, 300);
        EXPECT_EQ(v.kps, 40);
        // One null among the out pointers, here the one for diffSize, is enough for the call to be
        // refused.
        EXPECT_EQ(settings->GetSettings(&v.keySize, nullptr, &v.channel, &v.block, &v.vector, &v.frameRate,
                                        &v.maxFrameRate, &v.rateControl, &v.sad, &v.fluctuation, &v.kps),
                  E_POINTER);
        // The float is stored as text with six decimals, so the comparison is with the exact
        // string.
        EXPECT_EQ(Profile("RORovadado", "FrameRate"), "50.000000");
        EXPECT_EQ(Profile("RORovadado", "Channel"), "6000");
        // MaxFrameRate has no entry after SetSettings, so the 20 given above is not carried over.
        // This is why the next instance reports 25 rather than 20.
        EXPECT_EQ(Profile("RORovadado", "MaxFrameRate"), "");

        // Created while the first instance is still alive, so the values must have been written by
        // SetSettings itself and not when the first instance was released.
        Ref<ICompressorSettings> next;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICompressorSettings, next.outVoid()),
                  S_OK);
        ASSERT_EQ(ReadSettings(next.get(), v), S_OK);
        EXPECT_EQ(v.keySize, 900);
        EXPECT_EQ(v.diffSize, 300);
        EXPECT_EQ(v.channel, 6000);
        EXPECT_EQ(v.block, 16);
        EXPECT_EQ(v.vector, 12);
        // From here the limits show: 50 comes back as 30, sad 300 as 255, fluctuation 70000 as
        // 65535 and kps 40 as 30. The values checked before this were within range and return as
        // stored.
        EXPECT_EQ(v.frameRate, 30.0f);
        EXPECT_EQ(v.maxFrameRate, 25.0f);
        EXPECT_EQ(v.rateControl, 0);
        EXPECT_EQ(v.sad, 255);
        EXPECT_EQ(v.fluctuation, 65535);
        EXPECT_EQ(v.kps, 30);

        EXPECT_EQ(next->SetCodecMode(0), S_OK);
        EXPECT_EQ(next->SetCodecMode(2), E_INVALIDARG);
    }
}

// Sets values that differ from the initial ones, checks that they reach win.ini, then shows that a
// new instance starts from its own initial values all the same. The two decoders differ only in
// the initial DiffBlur.
TEST_F(FilterInterfaceTest, DecoderPostProcessingIsWrittenButNotReadBack) {
    const struct {
        const CLSID* clsid;
        BYTE initialDiffBlur;
    } cases[] = {{&CLSID_XkDecoderFilter, 0}, {&CLSID_YqjDecoderFilter, 1}};
    for (const auto& c : cases) {
        Ref<IDecoderPostProcessing> post;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDecoderPostProcessing,
                                   post.outVoid()),
                  S_OK);
        // Neither -1 nor 9 is an expected result, so a getter that leaves its arguments untouched
        // is caught.
        int resampling = -1;
        BYTE diffBlur = 9;
        ASSERT_EQ(post->GetPostProcessing(&resampling, &diffBlur), S_OK);
        EXPECT_EQ(resampling, 0);
        EXPECT_EQ(diffBlur, c.initialDiffBlur);
        // Flipping DiffBlur makes a read-back visible: the first decoder writes 1 against an
        // initial 0, the second 0 against an initial 1. Writing the initial value would prove
        // nothing.
        ASSERT_EQ(post->SetPostProcessing(3, 1 - c.initialDiffBlur), S_OK);
        EXPECT_EQ(Profile("AVDecompress", "Resampling"), "3");
        EXPECT_EQ(Profile("AVDecompress", "DiffBlur"), std::to_string(1 - c.initialDiffBlur));
        EXPECT_EQ(post->SetCodecMode(-1), E_INVALIDARG);

        Ref<IDecoderPostProcessing> next;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDecoderPostProcessing,
                                   next.outVoid()),
                  S_OK);
        // win.ini now holds 3 and the flipped DiffBlur, yet the expected answer is again 0 and the
        // initial value.
        ASSERT_EQ(next->GetPostProcessing(&resampling, &diffBlur), S_OK);
        EXPECT_EQ(resampling, 0);
        EXPECT_EQ(diffBlur, c.initialDiffBlur);
    }
}

TEST_F(FilterInterfaceTest, CompressorsOfferTheirTypesThroughStreamConfigAndInfo) {
    const struct {
        const CLSID* clsid;
        DWORD fourcc;  // of GetFormat before any change
        const wchar_t* info;
    } cases[] = {{&CLSID_XkCompressorFilter, FOURCC_YQJ3, L"XK Compressor Filter 4.0"},
                 {&CLSID_YqjCompressorFilter, FOURCC_YQJ3, L"XKD Compressor Filter"}};
    for (const auto& c : cases) {
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*c.clsid, filter.out()), S_OK);
        Ref<IAMStreamConfig> config;
        ASSERT_EQ(filter->QueryInterface(IID_IAMStreamConfig, config.outVoid()), S_OK);
        // GetFormat and GetStreamCaps allocate the type for the caller, so each successful call is
        // paired with DeleteMediaType before mt is used again.
        AM_MEDIA_TYPE* mt = nullptr;
        ASSERT_EQ(config->GetFormat(&mt), S_OK);
        EXPECT_TRUE(IsEqualGUID(mt->subtype, FOURCCMap(c.fourcc)));
        EXPECT_EQ(HEADER(mt->pbFormat)->biCompression, c.fourcc);
        // The format block is longer than a plain VIDEOINFOHEADER: 88 bytes of header are followed
        // by 1040 more.
        EXPECT_EQ(mt->cbFormat, 1128u);
        DeleteMediaType(mt);
        // The current compressor switches to its own bitstream while stopped.
        CMediaType xk40 = CodedType(FOURCC_XK40, 160, 120);
        EXPECT_EQ(config->SetFormat(&xk40), S_OK);
        ASSERT_EQ(config->GetFormat(&mt), S_OK);
        // Both compressors answer S_OK to SetFormat, but only the first changes its type; the
        // other still reports YQJ3. Comparing pointers is enough here because the table holds the
        // addresses of the same CLSID objects.
        EXPECT_EQ(HEADER(mt->pbFormat)->biCompression, c.clsid == &CLSID_XkCompressorFilter ? FOURCC_XK40 : FOURCC_YQJ3);
        DeleteMediaType(mt);

        int count = 0, size = 0;
        ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_EQ(count, 1);
        // The size must match VIDEO_STREAM_CONFIG_CAPS, because GetStreamCaps fills caps through a
        // bare byte pointer and is not told how much room there is.
        EXPECT_EQ(size, 128);
        VIDEO_STREAM_CONFIG_CAPS caps{};
        // With one capability, index 1 is the first invalid one.
        EXPECT_EQ(config->GetStreamCaps(1, &mt, reinterpret_cast<BYTE*>(&caps)), E_INVALIDARG);
        ASSERT_EQ(config->GetStreamCaps(0, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
        DeleteMediaType(mt);
        EXPECT_EQ(caps.MaxOutputSize.cx, 2048);
        EXPECT_EQ(caps.MinOutputSize.cy, 4);

        Ref<IAMVideoCompression> compression;
        ASSERT_EQ(filter->QueryInterface(IID_IAMVideoCompression, compression.outVoid()), S_OK);
        // The sizes passed to GetInfo are in bytes, not characters. The 20 bytes of version hold
        // nine characters and the terminator, deliberately too few for the name.
        wchar_t version[10], description[64];
        int versionSize = 20, descriptionSize = sizeof description;
        ASSERT_EQ(compression->GetInfo(version, &versionSize, description, &descriptionSize, nullptr, nullptr, nullptr,
                                       nullptr),
                  S_OK);
        // The size reported is the one needed for the full text, even when the copy was cut. "XK
        // Compressor Filter 4.0" has 24 characters, so both sizes become 50, while version
        // receives only "XK Compre".
        const int bytes = static_cast<int>((wcslen(c.info) + 1) * sizeof(wchar_t));
        EXPECT_EQ(versionSize, bytes);
        EXPECT_EQ(descriptionSize, bytes);
        EXPECT_EQ(std::wstring(version), std::wstring(c.info).substr(0, 9));
        EXPECT_EQ(std::wstring(description), c.info);
        EXPECT_EQ(compression->put_Quality(0.5), E_NOTIMPL);
    }
}

// Tries each decoder with both codecs, and with its own FOURCC in upper and lower case. Each case
// has its own graph and filters, so no connection is left over from the one before.
TEST_F(FilterInterfaceTest, DecodersConnectOnlyToTheirOwnBitstream) {
    const struct {
        const CLSID* decoder;
        DWORD fourcc;
        bool accepted;
    } cases[] = {
        {&CLSID_XkDecoderFilter, FOURCC_XK40, true},  {&CLSID_XkDecoderFilter, FOURCC_xk40, true},
        {&CLSID_XkDecoderFilter, FOURCC_YQJ3, false}, {&CLSID_YqjDecoderFilter, FOURCC_YQJ3, true},
        {&CLSID_YqjDecoderFilter, FOURCC_yqj3, true}, {&CLSID_YqjDecoderFilter, FOURCC_XK40, false},
    };
    for (const auto& c : cases) {
        TestGraph g;
        Ref<IBaseFilter> sourceRef, decoder;
        // The script is empty because only the connection is tested and the graph is never run.
        Hold(new ScriptSource(CodedType(c.fourcc, 160, 120), {}), sourceRef);
        ASSERT_EQ(CreateFilter(*c.decoder, decoder.out()), S_OK);
        g.Add(sourceRef.get(), L"Source");
        g.Add(decoder.get(), L"Decoder");
        // ConnectChain connects the pins directly, so the graph cannot put another decoder in
        // between and a refused type shows up as a failure.
        EXPECT_EQ(SUCCEEDED(ConnectChain(g, {sourceRef.get(), decoder.get()})), c.accepted) << std::hex << c.fourcc;
        if (!c.accepted)
            continue;
        // Two picture types of the stream's size, bottom-up.
        Ref<IPin> out(FirstPin(decoder.get(), PINDIR_OUTPUT));
        Ref<IEnumMediaTypes> types;
        ASSERT_EQ(out->EnumMediaTypes(types.out()), S_OK);
        // Asks for three types where two are expected, so that a third one would be noticed. Next
        // then returns S_FALSE, which is why the count is checked instead of the result.
        AM_MEDIA_TYPE* mt[3] = {};
        ULONG fetched = 0;
        types->Next(3, mt, &fetched);
        ASSERT_EQ(fetched, 2u);
        EXPECT_TRUE(IsEqualGUID(mt[0]->subtype, MEDIASUBTYPE_RGB24));
        EXPECT_TRUE(IsEqualGUID(mt[1]->subtype, MEDIASUBTYPE_RGB565));
        EXPECT_EQ(HEADER(mt[1]->pbFormat)->biHeight, 120);
        // A row takes 160 * 3 = 480 bytes, already a multiple of four, so no padding is added and
        // the picture takes 57600 bytes.
        EXPECT_EQ(mt[0]->lSampleSize, 160u * 120 * 3);
        for (ULONG i = 0; i < fetched; ++i)
            DeleteMediaType(mt[i]);
    }
}

}  // namespace
