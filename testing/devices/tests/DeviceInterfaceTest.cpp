// The interfaces that the media library and the wizard ask of the devices.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include <string>

#include "DeviceTestSupport.h"

namespace {

// These tests run in a single-threaded apartment, which also suits the property page and its
// windows. References held by a test body are released before TearDown.
class DeviceInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // Returns nothing because the ASSERT macros can only be used in a void function; the filter
    // comes back through the reference.
    static void Create(const CLSID& clsid, Ref<IBaseFilter>& filter) {
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.outVoid()), S_OK);
    }
};

// The capture graph builder finds pins by this category, so both devices must report it in the way
// that the property set interface lays down.
TEST_F(DeviceInterfaceTest, CapturePinsReportTheCaptureCategory) {
    for (const CLSID* clsid : {&CLSID_LmTestCamera, &CLSID_LmTestMicrophone}) {
        Ref<IBaseFilter> device;
        Create(*clsid, device);
        Ref<IPin> pin(FindPinOf(device.get(), L"Capture"));
        ASSERT_TRUE(pin);
        Ref<IKsPropertySet> props;
        ASSERT_EQ(pin->QueryInterface(IID_IKsPropertySet, props.outVoid()), S_OK);
        GUID category{};
        DWORD returned = 0;
        ASSERT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category,
                             &returned),
                  S_OK);
        EXPECT_TRUE(IsEqualGUID(category, PIN_CATEGORY_CAPTURE));
        EXPECT_EQ(returned, sizeof(GUID));
        DWORD support = 0;
        EXPECT_EQ(props->QuerySupported(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, &support), S_OK);
        EXPECT_EQ(support, static_cast<DWORD>(KSPROPERTY_SUPPORT_GET));
        // A category GUID is not a property set, so an unknown set must be refused. The category
        // itself can be read but not written, as the support flags above say.
        EXPECT_EQ(props->Get(PIN_CATEGORY_CAPTURE, 0, nullptr, 0, &category, sizeof category, &returned),
                  E_PROP_SET_UNSUPPORTED);
        EXPECT_EQ(props->Set(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category),
                  E_PROP_ID_UNSUPPORTED);
    }
}

// Needs no graph and no connection: the filters are paused on their own and asked for their state
// without waiting.
TEST_F(DeviceInterfaceTest, LiveSourcesCannotCueWhilePaused) {
    for (const CLSID* clsid : {&CLSID_LmTestCamera, &CLSID_LmTestMicrophone}) {
        Ref<IBaseFilter> device;
        Create(*clsid, device);
        // Starts at a value other than the expected one, so the check also shows that GetState
        // wrote to it.
        FILTER_STATE state = State_Running;
        EXPECT_EQ(device->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
        ASSERT_EQ(device->Pause(), S_OK);
        // The code tells the graph manager not to wait for a first sample, while the state itself
        // is still reported as paused.
        EXPECT_EQ(device->GetState(0, &state), VFW_S_CANT_CUE);
        EXPECT_EQ(state, State_Paused);
        EXPECT_EQ(device->Stop(), S_OK);
    }
}

// The order matters because a connection tries the types in turn, and the first one that both pins
// accept wins.
TEST_F(DeviceInterfaceTest, MicrophoneOffersEightBitMonoFirstThenSixteen) {
    Ref<IBaseFilter> mic;
    Create(CLSID_LmTestMicrophone, mic);
    Ref<IPin> pin(FindPinOf(mic.get(), L"Capture"));
    Ref<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(types.out()), S_OK);
    for (WORD bits : {8, 16}) {
        AM_MEDIA_TYPE* mt = nullptr;
        // The count of fetched types may be left out only because a single one is asked for.
        ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
        EXPECT_TRUE(IsEqualGUID(mt->majortype, MEDIATYPE_Audio));
        EXPECT_TRUE(IsEqualGUID(mt->subtype, MEDIASUBTYPE_PCM));
        ASSERT_TRUE(IsEqualGUID(mt->formattype, FORMAT_WaveFormatEx));
        auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat);
        EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wfx->nChannels, 1);
        EXPECT_EQ(wfx->nSamplesPerSec, 8000u);
        EXPECT_EQ(wfx->wBitsPerSample, bits);
        // Mono blocks are one sample long: 8 bits give 1 byte and 16 bits give 2.
        EXPECT_EQ(wfx->nBlockAlign, bits / 8);
        DeleteMediaType(mt);
    }
    AM_MEDIA_TYPE* none = nullptr;
    // The end of the list is S_FALSE and not an error, so there are exactly two types.
    EXPECT_EQ(types->Next(1, &none, nullptr), S_FALSE);
}

// The input-line rule of the device controls: the selected line records at
// ten times the volume, every other line is switched off.
TEST_F(DeviceInterfaceTest, MicrophoneLinesAreInputPinsWithMixers) {
    Ref<IBaseFilter> mic;
    Create(CLSID_LmTestMicrophone, mic);
    Ref<IEnumPins> pins;
    ASSERT_EQ(mic->EnumPins(pins.out()), S_OK);
    std::vector<std::wstring> lines;
    // A new reference is made in each turn, so every pin is released before the next is fetched.
    for (;;) {
        Ref<IPin> pin;
        if (pins->Next(1, pin.out(), nullptr) != S_OK)
            break;
        PIN_DIRECTION dir;
        pin->QueryDirection(&dir);
        // The enumeration also returns the capture output, which is not a line and has no place in
        // the list.
        if (dir != PINDIR_INPUT)
            continue;
        LPWSTR id = nullptr;
        ASSERT_EQ(pin->QueryId(&id), S_OK);
        // The name is copied before the identifier's memory is freed.
        std::wstring name = id;
        CoTaskMemFree(id);
        lines.push_back(name);
        Ref<IAMAudioInputMixer> mixer;
        ASSERT_EQ(pin->QueryInterface(IID_IAMAudioInputMixer, mixer.outVoid()), S_OK);
        bool selected = name == L"Microphone";
        EXPECT_EQ(mixer->put_Enable(selected), S_OK);
        if (selected) {
            EXPECT_EQ(mixer->put_MixLevel(3.0), S_OK);
        }
        // Starts as the opposite of the expected value, so a mixer that left it untouched would
        // fail.
        BOOL enabled = !selected;
        double level = 0;
        ASSERT_EQ(mixer->get_Enable(&enabled), S_OK);
        ASSERT_EQ(mixer->get_MixLevel(&level), S_OK);
        EXPECT_EQ(enabled, selected ? TRUE : FALSE);
        if (selected) {
            // A level above 1 must come back as it was set, neither limited nor scaled.
            EXPECT_EQ(level, 3.0);
        }
        // Negative levels are refused on every line, whether it is switched on or off.
        EXPECT_EQ(mixer->put_MixLevel(-0.5), E_INVALIDARG);
    }
    // The vector comparison fixes the order of the lines as well as their names.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Line In", L"Microphone", L"Mic Boost"}));
}

// Switches the microphone line before the graph runs and looks at the lowest and highest byte of a
// recorded sample.
TEST_F(DeviceInterfaceTest, MicrophoneToneFollowsItsEnabledLines) {
    struct Case {
        bool enabled;
        // Silence in unsigned 8-bit PCM is 128, and 70 and 186 each lie 58 away from it.
        BYTE lowest, highest;  // bounds of the 8-bit samples
    } cases[] = {{true, 70, 186}, {false, 128, 128}};
    for (const Case& c : cases) {
        TestGraph g;
        Ref<IBaseFilter> mic, sinkRef;
        Create(CLSID_LmTestMicrophone, mic);
        auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Audio)), sinkRef);
        g.graph->AddFilter(mic.get(), L"AudioCapture");
        g.graph->AddFilter(sinkRef.get(), L"Sink");
        Ref<IPin> line(FindPinOf(mic.get(), L"Microphone"));
        Ref<IAMAudioInputMixer> mixer;
        ASSERT_EQ(line->QueryInterface(IID_IAMAudioInputMixer, mixer.outVoid()), S_OK);
        mixer->put_Enable(c.enabled);
        ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, mic.get(), nullptr, sinkRef.get()),
                  S_OK);
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        // Two samples are awaited and the last one is measured, so the first buffer alone does not
        // decide the result.
        EXPECT_TRUE(WaitUntil([&] { return sink->Samples().size() >= 2; }));
        g.control->Stop();
        std::vector<ReceivedSample> got = sink->Samples();
        ASSERT_FALSE(got.empty());
        // The bounds must be reached, not kept within: with the line on, the tone has to go down
        // to 70 or lower and up to 186 or higher.
        EXPECT_LE(got.back().low, c.lowest);
        EXPECT_GE(got.back().high, c.highest);
    }
}

// Follows the buffer settings through a connection: defaults before it, the suggested values after
// it, and no further suggestions once connected.
TEST_F(DeviceInterfaceTest, MicrophoneTakesSuggestedBuffersBeforeConnecting) {
    TestGraph g;
    Ref<IBaseFilter> mic, sinkRef;
    Create(CLSID_LmTestMicrophone, mic);
    auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Audio)), sinkRef);
    g.graph->AddFilter(mic.get(), L"AudioCapture");
    g.graph->AddFilter(sinkRef.get(), L"Sink");
    Ref<IPin> capture(FindPinOf(mic.get(), L"Capture"));
    Ref<IAMBufferNegotiation> negotiation;
    ASSERT_EQ(capture->QueryInterface(IID_IAMBufferNegotiation, negotiation.outVoid()), S_OK);
    ALLOCATOR_PROPERTIES props{};
    ASSERT_EQ(negotiation->GetAllocatorProperties(&props), S_OK);
    EXPECT_GT(props.cBuffers, 0);
    // As the media library asks for speech framing: 2 buffers of 160 x 40 bytes.
    ALLOCATOR_PROPERTIES suggested{2, 160 * 40, 2, 0};
    // The suggestion has to come before RenderStream, as the allocator is settled while the pins
    // connect. At 8000 bytes a second a buffer of 6400 bytes holds 0.8 s.
    ASSERT_EQ(negotiation->SuggestAllocatorProperties(&suggested), S_OK);
    ASSERT_EQ(g.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, mic.get(), nullptr, sinkRef.get()),
              S_OK);
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(negotiation->GetAllocatorProperties(&actual), S_OK);
    EXPECT_EQ(actual.cBuffers, 2);
    EXPECT_EQ(actual.cbBuffer, 160 * 40);
    // The same values that were accepted before are now refused, so only the connection can be the
    // cause.
    EXPECT_EQ(negotiation->SuggestAllocatorProperties(&suggested), VFW_E_ALREADY_CONNECTED);
    ASSERT_TRUE(sink->Allocator());
}

TEST_F(DeviceInterfaceTest, APlainCameraOffersNeitherStreamConfigNorPages) {
    // Read when the camera is made: one made before the switch keeps both.
    Ref<IBaseFilter> full;
    Create(CLSID_LmTestCamera, full);
    // The switch is kept in the user's profile, where other processes can read it too. It is set
    // just before the plain camera is made and deleted right after, by writing a null value.
    ASSERT_TRUE(WriteProfileStringA("LmTestCamera", "Plain", "1"));
    Ref<IBaseFilter> plain;
    Create(CLSID_LmTestCamera, plain);
    ASSERT_TRUE(WriteProfileStringA("LmTestCamera", "Plain", nullptr));

    Ref<ISpecifyPropertyPages> pages;
    // Both cameras are asked only after the switch is gone, which shows that each one keeps the
    // choice made when it was created.
    EXPECT_EQ(plain->QueryInterface(IID_ISpecifyPropertyPages, pages.outVoid()), E_NOINTERFACE);
    EXPECT_EQ(full->QueryInterface(IID_ISpecifyPropertyPages, pages.outVoid()), S_OK);
    Ref<IPin> plainPin(FindPinOf(plain.get(), L"Capture"));
    Ref<IPin> fullPin(FindPinOf(full.get(), L"Capture"));
    ASSERT_TRUE(plainPin && fullPin);
    Ref<IAMStreamConfig> config;
    EXPECT_EQ(plainPin->QueryInterface(IID_IAMStreamConfig, config.outVoid()), E_NOINTERFACE);
    EXPECT_EQ(fullPin->QueryInterface(IID_IAMStreamConfig, config.outVoid()), S_OK);
}

// Reads the capabilities, then edits the current format in place and offers it back, once with a
// new size and once with a bit depth that the camera cannot paint.
TEST_F(DeviceInterfaceTest, CameraStreamConfigChangesOnlyToPaintableFormats) {
    Ref<IBaseFilter> camera;
    Create(CLSID_LmTestCamera, camera);
    Ref<IPin> pin(FindPinOf(camera.get(), L"Capture"));
    Ref<IAMStreamConfig> config;
    ASSERT_EQ(pin->QueryInterface(IID_IAMStreamConfig, config.outVoid()), S_OK);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(size, static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS)));
    AM_MEDIA_TYPE* mt = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps{};
    // Valid indexes run from 0 to 4, so the count itself is the first one past the end and gives
    // S_FALSE.
    EXPECT_EQ(config->GetStreamCaps(count, &mt, reinterpret_cast<BYTE*>(&caps)), S_FALSE);

    // Width and height changed in the current format, the image size left
    // stale: the camera takes the type as given.
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    // The header lies inside the format block of mt, so the changes below alter the very type that
    // SetFormat is given.
    BITMAPINFOHEADER* bih = HEADER(mt->pbFormat);
    EXPECT_EQ(bih->biWidth, 160);
    EXPECT_EQ(bih->biHeight, 120);
    bih->biWidth = 352;
    bih->biHeight = 288;
    EXPECT_EQ(config->SetFormat(mt), S_OK);
    bih->biBitCount = 16;
    // The refused 16-bit type must leave the accepted 352 x 288 one in force, as the next
    // GetFormat shows.
    EXPECT_EQ(config->SetFormat(mt), VFW_E_INVALIDMEDIATYPE);
    DeleteMediaType(mt);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    EXPECT_EQ(HEADER(mt->pbFormat)->biWidth, 352);
    // The image size is still 57600 from the 160 x 120 format; 352 * 288 * 3 would be 304128. The
    // camera gives back what it was given and does not work it out again.
    EXPECT_EQ(HEADER(mt->pbFormat)->biSizeImage, 160u * 120u * 3u);
    EXPECT_EQ(mt->lSampleSize, 160u * 120u * 3u);
    DeleteMediaType(mt);
    EXPECT_EQ(config->SetFormat(nullptr), E_POINTER);
}

// Tries the values just outside each range and the lowest one inside it, then reads them back from
// the interface and from the exported state.
TEST_F(DeviceInterfaceTest, SpeakersAreARendererWithBasicAudioRanges) {
    Ref<IBaseFilter> speakers;
    Create(CLSID_LmTestSpeakers, speakers);
    Ref<IAMFilterMiscFlags> flags;
    ASSERT_EQ(speakers->QueryInterface(IID_IAMFilterMiscFlags, flags.outVoid()), S_OK);
    EXPECT_EQ(flags->GetMiscFlags(), static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_RENDERER));
    Ref<IBasicAudio> audio;
    ASSERT_EQ(speakers->QueryInterface(IID_IBasicAudio, audio.outVoid()), S_OK);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    EXPECT_EQ(audio->put_Balance(10001), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10000), S_OK);
    EXPECT_EQ(audio->put_Balance(-10000), S_OK);
    long volume = 0, balance = 0;
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(audio->get_Balance(&balance), S_OK);
    EXPECT_EQ(volume, -10000);
    EXPECT_EQ(balance, -10000);
    LmTestSpeakersState state{};
    ASSERT_TRUE(LmReadTestSpeakersState(&state));
    // put_Volume writes the setting and the exported state separately, so reading one back does
    // not vouch for the other.
    EXPECT_EQ(state.volume, -10000);
}

// {3F0C2B8E-51D4-4A8A-9B6C-2E7D1F0A4C31}
const IID IID_ITestOuter = {0x3f0c2b8e, 0x51d4, 0x4a8a, {0x9b, 0x6c, 0x2e, 0x7d, 0x1f, 0x0a, 0x4c, 0x31}};

// An outer object that aggregates the speakers made by their class factory.
class OuterSpeakers : public CUnknown {
public:
    // With no outer object of its own, this object is its own controlling unknown, and GetOwner
    // returns it.
    OuterSpeakers() : CUnknown("Outer speakers", nullptr) {}
    // The inner object's first IUnknown is the non-delegating one, so this release lowers the
    // inner count and not that of the object being destroyed.
    ~OuterSpeakers() override {
        if (m_inner)
            m_inner->Release();
    }
    HRESULT Init() {
        // An aggregated object may be asked only for IUnknown at creation, since that is the one
        // interface whose references do not pass to the outer object.
        return CoCreateInstance(CLSID_LmTestSpeakers, GetOwner(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&m_inner));
    }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // An ID that the speakers do not know: whoever gets an answer to it has reached the outer
        // object. The cast works because the non-delegating interface has the same layout as
        // IUnknown.
        if (IsEqualIID(riid, IID_ITestOuter))
            return GetInterface(reinterpret_cast<LPUNKNOWN>(static_cast<PNDUNKNOWN>(this)), ppv);
        // Only these two interfaces are passed on. The pointers returned count their references on
        // the outer object, so they keep it and the speakers alive.
        if (m_inner && (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IBasicAudio)))
            return m_inner->QueryInterface(riid, ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

private:
    IUnknown* m_inner = nullptr;
};

TEST_F(DeviceInterfaceTest, ClassFactoryMakesAggregatedDevices) {
    Ref<IUnknown> refused;
    Ref<IUnknown> dummyOuter;
    auto* outer = new OuterSpeakers;
    // The object starts with a count of zero. This query takes the first reference, and dummyOuter
    // then owns the object.
    outer->NonDelegatingQueryInterface(IID_IUnknown, dummyOuter.outVoid());
    // With an outer object given, a request for any interface but IUnknown must fail.
    EXPECT_EQ(CoCreateInstance(CLSID_LmTestSpeakers, dummyOuter.get(), CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               refused.outVoid()),
              CLASS_E_NOAGGREGATION);
    // Init comes after dummyOuter holds its reference, so references taken and dropped on the
    // outer object during creation cannot bring its count to zero.
    ASSERT_EQ(outer->Init(), S_OK);

    Ref<IBasicAudio> audio;
    ASSERT_EQ(dummyOuter->QueryInterface(IID_IBasicAudio, audio.outVoid()), S_OK);
    // The inner object's interfaces answer for the outer object.
    Ref<IUnknown> back;
    EXPECT_EQ(audio->QueryInterface(IID_ITestOuter, back.outVoid()), S_OK);
    Ref<IUnknown> identity;
    ASSERT_EQ(audio->QueryInterface(IID_IUnknown, identity.outVoid()), S_OK);
    // COM identity: asked for IUnknown, each interface of one object must give the same pointer,
    // even if the speakers implement it.
    EXPECT_EQ(identity.get(), dummyOuter.get());
}

// Plays the part of a property frame: it gives the page a site and the camera, opens it in a
// window, chooses a size, applies it and takes the page down again.
TEST_F(DeviceInterfaceTest, CameraFormatPageAppliesTheChosenSize) {
    Ref<IBaseFilter> camera;
    Create(CLSID_LmTestCamera, camera);
    Ref<ISpecifyPropertyPages> specify;
    ASSERT_EQ(camera->QueryInterface(IID_ISpecifyPropertyPages, specify.outVoid()), S_OK);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    // The ID is copied out first because the array belongs to the caller and is freed on the next
    // line.
    CLSID pageId = pages.pElems[0];
    CoTaskMemFree(pages.pElems);
    EXPECT_TRUE(IsEqualCLSID(pageId, CLSID_LmTestCameraFormatPage));

    Ref<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(pageId, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.outVoid()), S_OK);
    // The site is a local object, so the page must let go of it through SetPageSite(nullptr)
    // before the test ends.
    PageSite site;
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    IUnknown* objects[] = {camera.get()};
    // The page gets its camera before Activate, as its list is filled from the camera's sizes and
    // shows the current one.
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"Format");
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    CoTaskMemFree(info.pszTitle);

    HWND parent = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    RECT rc{0, 0, 300, 120};
    ASSERT_EQ(page->Activate(parent, &rc, TRUE), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // The page's dialog is the only child of the bare parent window, so the first child is the
    // dialog.
    HWND dialog = GetWindow(parent, GW_CHILD);
    ASSERT_NE(dialog, nullptr);
    // 1001 is IDC_CAPTURE_SIZE in the module's resource header.
    HWND list = GetDlgItem(dialog, 1001);
    ASSERT_NE(list, nullptr);
    // The same number as the capabilities that the camera's stream configuration reports.
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 5);
    char text[32] = "";
    SendMessageA(list, CB_GETLBTEXT, SendMessageA(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "160 x 120");

    // A start index of -1 searches the whole list from its beginning, and the text must match
    // exactly.
    LRESULT item =
        SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("320 x 240"));
    ASSERT_NE(item, CB_ERR);
    SendMessageA(list, CB_SETCURSEL, item, 0);
    // CB_SETCURSEL does not notify the parent as a user's choice would, so the notification is
    // sent by hand. Without it the page would not become dirty.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(site.lastStatus, static_cast<DWORD>(PROPPAGESTATUS_DIRTY));
    ASSERT_EQ(page->Apply(), S_OK);
    // Apply clears the dirty mark, so a frame would not apply the same change twice.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Taken down in the reverse order: the dialog goes first, then the camera and the site are
    // released, and only then is the parent window destroyed.
    ASSERT_EQ(page->Deactivate(), S_OK);
    ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
    ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
    DestroyWindow(parent);

    // The result is read from the camera's pin and not from the page, which shows that Apply
    // reached the device and that the size outlives the page.
    Ref<IPin> pin(FindPinOf(camera.get(), L"Capture"));
    Ref<IAMStreamConfig> config;
    ASSERT_EQ(pin->QueryInterface(IID_IAMStreamConfig, config.outVoid()), S_OK);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    EXPECT_EQ(HEADER(mt->pbFormat)->biWidth, 320);
    EXPECT_EQ(HEADER(mt->pbFormat)->biHeight, 240);
    DeleteMediaType(mt);
}

}  // namespace
