// The speech encoder and decoder filters of ZPVAudio.dll, created through COM as the
// test prefix registered them: their interfaces, their registration, scripted samples
// through them, and the stand-in microphone through both to the stand-in speakers.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>
#include <support/DShowTestSupport.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SpeechFilterInterfaces.h"
#include "SpeechTestSignals.h"

namespace {

// Messages from WM_APP upwards are private to the application, so peeking for exactly this number,
// as TakeHints does, cannot pick up a system message by mistake.
constexpr UINT kHintMessage = WM_APP + 7;
// One frame is 160 samples of 2 bytes, or 20 ms at 8000 Hz. The frame size that the filters report
// counts samples, not bytes.
constexpr LONG kFrameBytes = 320;

// The type is fixed to one channel at 8000 Hz; the caller must keep the remaining figures
// consistent with each other. SetFormat copies the block, so the local WAVEFORMATEX may go out of
// scope.
CMediaType WaveType(const GUID& subtype, WORD tag, DWORD bytesPerSecond, WORD blockAlign, WORD bits) {
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wfx{tag, 1, 8000, bytesPerSecond, blockAlign, bits, 0};
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx);
    mt.SetSampleSize(blockAlign);
    return mt;
}
// 8000 samples a second of 2 bytes each make 16000 bytes a second.
CMediaType PcmType() { return WaveType(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, 16000, 2, 16); }

// Cuts a range out of the signal as little-endian bytes, the order of 16-bit PCM. Both begin and
// count are in samples, and the range must lie inside the vector because nothing checks it. A
// sample of -2 (0xFFFE) becomes FE FF; the mask after the shift drops the copies of the sign bit.
std::vector<BYTE> Bytes(const std::vector<std::int16_t>& samples, size_t begin, size_t count) {
    std::vector<BYTE> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<BYTE>(samples[begin + i] & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>((samples[begin + i] >> 8) & 0xFF);
    }
    return out;
}

// One sample that the scripted source delivers.
struct Scripted {
    std::vector<BYTE> data;
    bool sync = true;
    // In units of 100 ns. With a negative value, FillBuffer delivers the sample without time
    // stamps.
    REFERENCE_TIME start = -1;  // none
};

// Delivers its script one sample at a time, then ends the stream; records what each
// delivery returned.
class ScriptSource : public CSource {
public:
    // The stream is not deleted here: the CSourceStream constructor adds the pin to its CSource,
    // whose destructor deletes the pins it holds.
    ScriptSource(CMediaType type, std::vector<Scripted> script)
        : CSource("Script source", nullptr, GUID_NULL) {
        HRESULT hr = S_OK;
        m_stream = new Stream(this, std::move(type), std::move(script), &hr);
    }
    // Returns a copy made under the lock, because the streaming thread may be appending a result
    // while the test thread polls.
    std::vector<HRESULT> Results() {
        CAutoLock lock(&m_resultsLock);
        return m_stream->results;
    }

private:
    struct Stream : CSourceStream {
        Stream(ScriptSource* owner, CMediaType type, std::vector<Scripted> script, HRESULT* phr)
            : CSourceStream("Script stream", phr, owner, L"Out"), owner(owner), type(std::move(type)),
              script(std::move(script)) {}
        HRESULT GetMediaType(CMediaType* pmt) override { return pmt->Set(type); }
        HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* request) override {
            // Starts at 1 so that a script of empty samples still asks for a buffer of nonzero
            // size. The buffers are sized for the largest entry because FillBuffer copies each one
            // whole and without a check.
            LONG largest = 1;
            for (const Scripted& s : script)
                largest = std::max(largest, static_cast<LONG>(s.data.size()));
            request->cBuffers = 2;
            request->cbBuffer = largest;
            request->cbAlign = 2;
            ALLOCATOR_PROPERTIES actual{};
            return alloc->SetProperties(request, &actual);
        }
        // Returning S_FALSE makes the base class loop send the end of the stream. The position is
        // not reset anywhere, so one source plays its script once, and a second run needs a new
        // source.
        HRESULT FillBuffer(IMediaSample* sample) override {
            if (next >= script.size())
                return S_FALSE;
            const Scripted& s = script[next++];
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            std::copy(s.data.begin(), s.data.end(), data);
            sample->SetActualDataLength(static_cast<LONG>(s.data.size()));
            sample->SetSyncPoint(s.sync);
            REFERENCE_TIME start = s.start, stop = s.start + 1000;
            // Null pointers clear the times of the sample. This matters because the allocator
            // hands the same buffers out again, and an old time stamp could otherwise stay on
            // them.
            sample->SetTime(start >= 0 ? &start : nullptr, start >= 0 ? &stop : nullptr);
            return S_OK;
        }
        // Passes the sample on before taking the lock, so Results never has to wait for the
        // filters downstream. The base class loop stops at a result other than S_OK without
        // sending an end of stream, so a refusal is the last entry in the results.
        HRESULT Deliver(IMediaSample* sample) override {
            HRESULT hr = CSourceStream::Deliver(sample);
            CAutoLock lock(&owner->m_resultsLock);
            results.push_back(hr);
            return hr;
        }
        ScriptSource* owner;
        CMediaType type;
        std::vector<Scripted> script;
        size_t next = 0;
        std::vector<HRESULT> results;
    };
    Stream* m_stream;
    CCritSec m_resultsLock;
};

// Goes through the COM registration rather than linking to the filter classes, so COM must be
// initialised on the thread and the DLL must be registered.
HRESULT CreateFilter(const CLSID& clsid, IBaseFilter** filter) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

// An interface of the object, with a reference, or null.
template <class I>
I* Query(IUnknown* object, const IID& iid) {
    I* p = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return p;
}

// A count above 0 selects packet mode with that many frames in a packet; 0 selects stream mode.
HRESULT SetFramesPerPacket(IBaseFilter* filter, int frames) {
    Ref<ISpeechFraming> framing(Query<ISpeechFraming>(filter, IID_ISpeechFraming));
    return framing ? framing->SetFramesPerPacket(frames) : E_NOINTERFACE;
}

HRESULT SetLevelWindow(IBaseFilter* filter, HWND window) {
    Ref<ILevelHintWindow> hints(Query<ILevelHintWindow>(filter, IID_ILevelHintWindow));
    return hints ? hints->SetLevelWindow(window, kHintMessage) : E_NOINTERFACE;
}

// Posted level hints that reached a message-only window of this thread.
std::vector<LPARAM> TakeHints(HWND window, DWORD ms) {
    std::vector<LPARAM> hints;
    DWORD deadline = GetTickCount() + ms;
    // The signed difference stays right when the tick count wraps to 0. With a deadline of 0x64
    // and a current count of 0xFFFFFFF0, the difference is 0x74, so 116 ms remain; a plain
    // comparison would end the wait at once.
    while (static_cast<LONG>(deadline - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, window, kHintMessage, kHintMessage, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, 0u);
            hints.push_back(msg.lParam);
        }
        Sleep(10);
    }
    return hints;
}

class SpeechFilterTest : public ::testing::Test {
protected:
    // Each test gets its own COM initialisation, and the smart pointers local to a test body
    // release their objects before TearDown ends it.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // Script source -> the filters in order -> recording sink, run to the end of the
    // stream (or until the source has delivered everything when a sample is refused).
    // The source and the sink stay alive with the references given.
    void RunChain(Ref<IBaseFilter>& src, const std::vector<IBaseFilter*>& filters, RecordingSink** sinkOut,
                  size_t deliveries, Ref<IBaseFilter>& sinkRef) {
        // The graph lives only as long as this call. What the tests check afterwards must
        // therefore be kept by the caller's references or copied into the fixture.
        TestGraph g;
        ASSERT_TRUE(g.graph);
        // The cast is unchecked, so src must hold a ScriptSource.
        auto* source = static_cast<ScriptSource*>(src.get());
        auto* sink = Hold(new RecordingSink(RecordingSink::Major(MEDIATYPE_Audio)), sinkRef);
        ASSERT_EQ(g.Add(src.get(), L"Source"), S_OK);
        // Each turn connects the output of the previous filter to the input of the next, then
        // moves on. The source calls its pin "Out" while both speech filters use "XForm Out", so
        // the name changes after the first connection. With an empty list the source would connect
        // straight to the sink.
        IBaseFilter* previous = src.get();
        LPCWSTR out = L"Out";
        for (size_t i = 0; i < filters.size(); ++i) {
            ASSERT_EQ(g.Add(filters[i], i == 0 ? L"First" : L"Second"), S_OK);
            ASSERT_EQ(g.Connect(previous, out, filters[i], L"XForm In"), S_OK);
            previous = filters[i];
            out = L"XForm Out";
        }
        ASSERT_EQ(g.Add(sinkRef.get(), L"Sink"), S_OK);
        ASSERT_EQ(g.Connect(previous, out, sinkRef.get(), L"In"), S_OK);
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        bool refused = false;
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::vector<HRESULT> results = source->Results();
                // Looking at the last result is enough, since the source delivers nothing more
                // after a failure.
                refused = !results.empty() && FAILED(results.back());
                // A refused sample brings no end of stream, so waiting for that alone would time
                // out. The count of deliveries is required in both cases: a refusal that comes
                // earlier than the test expects leaves the condition false and fails the wait.
                return results.size() >= deliveries && (refused || sink->EndOfStreamCount() > 0);
            },
            10000));
        g.control->Stop();
        // The type and the buffer sizes are copied while the graph still exists. The sizes are
        // cleared first so that a sink without an allocator does not show those of an earlier
        // chain.
        m_sinkType = sink->ConnectedType();
        m_sinkBuffers = {};
        if (sink->Allocator())
            sink->Allocator()->GetProperties(&m_sinkBuffers);
        *sinkOut = sink;
    }

    // What the sink was connected with in the last chain.
    CMediaType m_sinkType;
    ALLOCATOR_PROPERTIES m_sinkBuffers{};
};

// Calls each interface on filters that are neither connected nor running. Bad arguments are
// refused in that state too, while a valid noise suppression level gives S_FALSE rather than S_OK
// because it waits for streaming to start. Level readings need a running stream and give
// E_UNEXPECTED. The silence level belongs to the encoder; the decoder answers E_NOTIMPL whatever
// its state.
TEST_F(SpeechFilterTest, BothFiltersAnswerTheirInterfacesWhileStopped) {
    for (const CLSID* clsid : {&CLSID_ZPVAudioEncoder, &CLSID_ZPVAudioDecoder}) {
        // Comparing addresses is enough here because the list holds pointers to these same two
        // objects.
        const bool encoder = clsid == &CLSID_ZPVAudioEncoder;
        SCOPED_TRACE(encoder ? "encoder" : "decoder");
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*clsid, filter.out()), S_OK);
        Ref<ISpeechLevel> level(Query<ISpeechLevel>(filter.get(), IID_ISpeechLevel));
        Ref<ISpeechFraming> framing(Query<ISpeechFraming>(filter.get(), IID_ISpeechFraming));
        Ref<ISpeechNoiseSuppression> noise(Query<ISpeechNoiseSuppression>(filter.get(), IID_ISpeechNoiseSuppression));
        Ref<ILevelHintWindow> hints(Query<ILevelHintWindow>(filter.get(), IID_ILevelHintWindow));
        ASSERT_TRUE(level && framing && noise && hints);

        int frame = 0;
        EXPECT_EQ(framing->GetFrameSize(&frame), S_OK);
        EXPECT_EQ(frame, 160);
        EXPECT_EQ(framing->GetFrameSize(nullptr), E_POINTER);
        EXPECT_EQ(framing->SetFramesPerPacket(-1), E_UNEXPECTED);
        EXPECT_EQ(framing->SetFramesPerPacket(20), S_OK);
        // 4 and -1 lie just outside the accepted levels, which run from 0 to 3.
        EXPECT_EQ(noise->SetNoiseSuppression(4), E_INVALIDARG);
        EXPECT_EQ(noise->SetNoiseSuppression(-1), E_INVALIDARG);
        EXPECT_EQ(noise->SetNoiseSuppression(1), S_FALSE);

        float value = -1.0f;
        EXPECT_EQ(level->GetLevel(nullptr), E_POINTER);
        EXPECT_EQ(level->GetLevel(&value), E_UNEXPECTED);
        EXPECT_EQ(level->SetSilenceLevel(30.0f), encoder ? E_UNEXPECTED : E_NOTIMPL);
        EXPECT_EQ(level->GetSilenceLevel(&value), encoder ? E_UNEXPECTED : E_NOTIMPL);
        EXPECT_EQ(hints->SetLevelWindow(nullptr, 0), S_OK);
        EXPECT_EQ(hints->ClearLevelWindow(), S_OK);

        CLSID id{};
        EXPECT_EQ(filter->GetClassID(&id), S_OK);
        EXPECT_TRUE(IsEqualCLSID(id, *clsid));
        Ref<IPin> in(FindPinOf(filter.get(), L"XForm In")), out(FindPinOf(filter.get(), L"XForm Out"));
        EXPECT_TRUE(in && out);
    }
}

// Asks the input pin directly, without a graph or a connection. Each case creates a new filter, so
// no answer can depend on a type offered before. The encoder takes 16-bit PCM and refuses both
// 8-bit PCM and the coded format; the decoder takes the coded format, whose 300 bytes a second are
// the 2400 bits a second of the filter names, and refuses PCM.
TEST_F(SpeechFilterTest, InputTypesAreCheckedByTheirWaveFormat) {
    struct Case {
        const CLSID* clsid;
        CMediaType type;
        bool accepted;
    } cases[] = {
        {&CLSID_ZPVAudioEncoder, PcmType(), true},
        // The subtype is not compared.
        {&CLSID_ZPVAudioEncoder, WaveType(GUID_NULL, WAVE_FORMAT_PCM, 16000, 2, 16), true},
        {&CLSID_ZPVAudioEncoder, WaveType(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, 8000, 1, 8), false},
        {&CLSID_ZPVAudioEncoder, WaveType(MEDIASUBTYPE_ZPVSpeech, WAVE_FORMAT_ZPV_SPEECH, 300, 1, 0), false},
        {&CLSID_ZPVAudioDecoder, WaveType(MEDIASUBTYPE_ZPVSpeech, WAVE_FORMAT_ZPV_SPEECH, 300, 1, 0), true},
        {&CLSID_ZPVAudioDecoder, PcmType(), false},
        {&CLSID_ZPVAudioEncoder, CMediaType(&MEDIATYPE_Audio), false},  // no format block
    };
    for (Case& c : cases) {
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*c.clsid, filter.out()), S_OK);
        Ref<IPin> in(FindPinOf(filter.get(), L"XForm In"));
        ASSERT_TRUE(in);
        // QueryAccept reports a refusal as S_FALSE, which is a success code, so the exact value is
        // compared instead of testing with SUCCEEDED.
        EXPECT_EQ(in->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE);
    }
}

// Checks the registration from two sides: first through the device enumerator, as an application
// finds the filters by category and name, then through the registry keys that COM reads to load
// the DLL.
TEST_F(SpeechFilterTest, RegistrationListsBothFiltersUnderTheirNames) {
    struct Case {
        const CLSID* category;
        LPCWSTR name;
        const CLSID* clsid;
        const char* description;
    } cases[] = {
        {&CLSID_AudioCompressorCategory, L"KOVIR ZPV 1.0 Speech Encoder (2400)", &CLSID_ZPVAudioEncoder,
         "ZPV Audio Encoder"},
        {&CLSID_LegacyAmFilterCategory, L"KOVIR ZPV 1.0 Speech Decoder (2400)", &CLSID_ZPVAudioDecoder,
         "ZPV Audio Decoder"},
    };
    Ref<ICreateDevEnum> devices;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               devices.outVoid()),
              S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Ref<IEnumMoniker> monikers;
        ASSERT_EQ(devices->CreateClassEnumerator(*c.category, monikers.out(), 0), S_OK);
        bool found = false;
        // The loop does not stop at a match, so a second entry of the same name would have to
        // carry the right CLSID as well.
        for (Ref<IMoniker> moniker; monikers->Next(1, moniker.out(), nullptr) == S_OK;) {
            Ref<IPropertyBag> bag;
            ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid()), S_OK);
            VARIANT name, clsid;
            // Both variants are cleared at the end of each turn, even when clsid was never read,
            // so they must start out as valid empty values.
            VariantInit(&name);
            VariantInit(&clsid);
            // Other filters share the category. An entry whose name cannot be read, or is not a
            // string, is passed over and does not fail the test.
            if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR &&
                std::wstring(name.bstrVal) == c.name) {
                found = true;
                ASSERT_EQ(bag->Read(L"CLSID", &clsid, nullptr), S_OK);
                CLSID id{};
                CLSIDFromString(clsid.bstrVal, &id);
                EXPECT_TRUE(IsEqualCLSID(id, *c.clsid));
                Ref<IBaseFilter> filter;
                // Finding the entry is not enough: binding the moniker creates the filter, so it
                // also proves that the entry leads to a loadable object.
                EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.outVoid()), S_OK);
            }
            VariantClear(&name);
            VariantClear(&clsid);
        }
        EXPECT_TRUE(found);

        // A GUID in braces takes 38 characters and a terminator, so 40 is enough. The characters
        // are all ASCII, which is why the narrowing cast below loses nothing.
        WCHAR wide[40];
        StringFromGUID2(*c.clsid, wide, 40);
        std::string key = "CLSID\\";
        for (const WCHAR* p = wide; *p; ++p)
            key += static_cast<char>(*p);
        char text[MAX_PATH] = {};
        // RegQueryValueA reads the unnamed value of the key. The size goes in as the room in the
        // buffer and comes back as the length of the text, so it has to be set again before the
        // second call.
        LONG size = sizeof text;
        ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), text, &size), ERROR_SUCCESS);
        EXPECT_STREQ(text, c.description);
        size = sizeof text;
        ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), text, &size), ERROR_SUCCESS);
        // Only the file name is looked for, since the folder depends on where the DLL was
        // registered from.
        EXPECT_NE(std::string(text).find("ZPVAudio.dll"), std::string::npos) << text;
    }
}

// In packet mode each input sample must hold a whole packet. Silence comes out as an empty sample
// that is no sync point, speech as one coded packet with the times of its input, and an input one
// byte short (6399 instead of 6400) fails the delivery and sends nothing on.
TEST_F(SpeechFilterTest, PacketModeEmptiesSilenceAndRefusesShortInput) {
    std::vector<std::int16_t> voiced = speech::test::VoicedSignal(20 * 160, 50.0, 2000.0);
    std::vector<Scripted> script = {
        {std::vector<BYTE>(20 * kFrameBytes, 0), true, 0},  // 20 frames of silence
        {Bytes(voiced, 0, 20 * 160), true, 4000000},
        {std::vector<BYTE>(20 * kFrameBytes - 1, 0), true, 8000000},  // one byte short
    };
    Ref<IBaseFilter> encoder, sinkRef;
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioEncoder, encoder.out()), S_OK);
    ASSERT_EQ(SetFramesPerPacket(encoder.get(), 20), S_OK);
    Ref<IBaseFilter> src;
    auto* source = Hold(new ScriptSource(PcmType(), script), src);
    RecordingSink* sink = nullptr;
    RunChain(src, {encoder.get()}, &sink, 3, sinkRef);
    ASSERT_TRUE(sink);

    // The results are those that the source got back from its deliveries, so the encoder's refusal
    // is seen where an upstream filter would see it.
    EXPECT_EQ(source->Results(), (std::vector<HRESULT>{S_OK, S_OK, E_INVALIDARG}));
    std::vector<ReceivedSample> out = sink->Samples();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].length, 0);
    EXPECT_FALSE(out[0].sync);
    EXPECT_EQ(out[0].start, 0);
    // 20 coded frames of 42 or 54 bits, times copied from the input.
    EXPECT_GE(out[1].length, 20 * 42 / 8);
    EXPECT_LE(out[1].length, 20 * 54 / 8 + 1);
    EXPECT_TRUE(out[1].sync);
    EXPECT_EQ(out[1].timeResult, S_OK);
    EXPECT_EQ(out[1].start, 4000000);
    const CMediaType& type = m_sinkType;
    ASSERT_EQ(type.FormatLength(), sizeof(WAVEFORMATEX));
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
    EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_ZPV_SPEECH);
    EXPECT_EQ(wfx->nAvgBytesPerSec, 300u);
    EXPECT_TRUE(IsEqualGUID(*type.Subtype(), MEDIASUBTYPE_ZPVSpeech));
    // The length of a packet depends on how many frames take the short form, so the output type
    // must not promise a fixed sample size.
    EXPECT_FALSE(type.IsFixedSize());
    // The buffer for an input type of 2-byte samples: at least 1024 bytes.
    const ALLOCATOR_PROPERTIES& props = m_sinkBuffers;
    EXPECT_GE(props.cbBuffer, 1024);
}

// Sends the same 20 silent frames through three settings, to show that the empty sample needs both
// packet mode and a suppression level above 0. With level 0 the frames are coded in full, to 105
// to 136 bytes. In stream mode they shrink to one bit each: 20 bits give 2 whole bytes, and the 4
// bits left over are not sent.
TEST_F(SpeechFilterTest, SilenceIsEmptiedOnlyInPacketModeWithSuppressionOn) {
    struct Case {
        int framesPerPacket;
        int noiseSuppression;  // set while stopped: applied at the streaming start
        LONG minLength, maxLength;
        bool sync;
    } cases[] = {
        {20, 2, 0, 0, false},
        {20, 0, 20 * 42 / 8, 20 * 54 / 8 + 1, true},  // level 0: no frame is silence
        {0, 2, 2, 2, true},                           // stream mode: 20 one-bit frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framesPerPacket << " frames, level " << c.noiseSuppression);
        Ref<IBaseFilter> encoder, src, sinkRef;
        ASSERT_EQ(CreateFilter(CLSID_ZPVAudioEncoder, encoder.out()), S_OK);
        ASSERT_EQ(SetFramesPerPacket(encoder.get(), c.framesPerPacket), S_OK);
        Ref<ISpeechNoiseSuppression> noise(Query<ISpeechNoiseSuppression>(encoder.get(), IID_ISpeechNoiseSuppression));
        // S_FALSE is the expected success here: the level is stored but not yet in use, because
        // the filter is stopped.
        ASSERT_EQ(noise->SetNoiseSuppression(c.noiseSuppression), S_FALSE);
        Hold(new ScriptSource(PcmType(), {{std::vector<BYTE>(20 * kFrameBytes, 0), true, 0}}), src);
        RecordingSink* sink = nullptr;
        RunChain(src, {encoder.get()}, &sink, 1, sinkRef);
        ASSERT_TRUE(sink);
        std::vector<ReceivedSample> out = sink->Samples();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_GE(out[0].length, c.minLength);
        EXPECT_LE(out[0].length, c.maxLength);
        EXPECT_EQ(out[0].sync, c.sync);
    }
}

// Follows a silent packet through both filters. The encoder turns it into an empty sample, and the
// decoder answers with another empty one instead of 6400 bytes of zeros, marked as a sync point
// and a discontinuity. The two speech packets after it must decode to their full length.
TEST_F(SpeechFilterTest, PacketRoundTripAnswersSilenceWithAnEmptyDiscontinuity) {
    std::vector<std::int16_t> voiced = speech::test::VoicedSignal(40 * 160, 50.0, 2000.0);
    std::vector<Scripted> script = {
        {std::vector<BYTE>(20 * kFrameBytes, 0), true, 0},
        {Bytes(voiced, 0, 20 * 160), true, 4000000},
        {Bytes(voiced, 20 * 160, 20 * 160), true, 8000000},
    };
    Ref<IBaseFilter> encoder, decoder, sinkRef;
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioEncoder, encoder.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioDecoder, decoder.out()), S_OK);
    ASSERT_EQ(SetFramesPerPacket(encoder.get(), 20), S_OK);
    // The decoder is told the same packet size as the encoder; the two settings are separate and
    // must be made to agree by the caller.
    ASSERT_EQ(SetFramesPerPacket(decoder.get(), 20), S_OK);
    Ref<IBaseFilter> src;
    Hold(new ScriptSource(PcmType(), script), src);
    RecordingSink* sink = nullptr;
    RunChain(src, {encoder.get(), decoder.get()}, &sink, 3, sinkRef);
    ASSERT_TRUE(sink);

    std::vector<ReceivedSample> out = sink->Samples();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].length, 0);
    EXPECT_TRUE(out[0].sync);
    EXPECT_TRUE(out[0].discontinuity);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(out[i].length, 20 * kFrameBytes);
        EXPECT_TRUE(out[i].sync);
        // Decoded speech, no time stamps.
        EXPECT_NE(out[i].timeResult, S_OK);
        // Different lowest and highest values show that the output is a real signal and not a
        // constant fill.
        EXPECT_NE(out[i].low, out[i].high);
    }
    const CMediaType& type = m_sinkType;
    ASSERT_EQ(type.FormatLength(), sizeof(WAVEFORMATEX));
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
    EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wfx->wBitsPerSample, 16);
    EXPECT_EQ(wfx->nBlockAlign, 2);
    const ALLOCATOR_PROPERTIES& props = m_sinkBuffers;
    // 32000 bytes hold 100 decoded frames, or two seconds of audio.
    EXPECT_GE(props.cbBuffer, 32000);
    EXPECT_EQ(props.cbAlign, 2);
}

// Without a call to SetFramesPerPacket the filters work in stream mode, where the bounds of an
// input sample mean nothing: both samples short of a frame and bits short of a byte are kept for
// the next input.
TEST_F(SpeechFilterTest, StreamModeCarriesFramesAcrossSamplesOfAnySize) {
    // 31 frames of speech in uneven pieces, some too short to complete a byte of output.
    std::vector<std::int16_t> voiced = speech::test::VoicedSignal(31 * 160, 50.0, 2000.0);
    // In samples. None is a multiple of 160, so frames end inside the pieces; the first, of 97,
    // does not even complete one. One round takes 1044 samples, so the 4960 of the signal make
    // four rounds and four more pieces, the last cut to 339: 28 in all.
    const size_t pieces[] = {97, 308, 40, 519, 40, 40};
    std::vector<Scripted> script;
    for (size_t begin = 0, piece = 0; begin < voiced.size(); ++piece) {
        size_t count = std::min<size_t>(voiced.size() - begin, pieces[piece % 6]);
        script.push_back({Bytes(voiced, begin, count), true, -1});
        begin += count;
    }
    Ref<IBaseFilter> encoder, sinkRef;
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioEncoder, encoder.out()), S_OK);
    Ref<IBaseFilter> src;
    Hold(new ScriptSource(PcmType(), script), src);
    RecordingSink* sink = nullptr;
    RunChain(src, {encoder.get()}, &sink, script.size(), sinkRef);
    ASSERT_TRUE(sink);
    std::vector<ReceivedSample> coded = sink->Samples();
    // Each input gives one output sample, even when it completes no byte and the output is empty.
    ASSERT_EQ(coded.size(), script.size());
    long total = 0;
    for (const ReceivedSample& s : coded) {
        total += s.length;
        EXPECT_TRUE(s.sync);
        // Inputs without time stamps get start and stop 0.
        EXPECT_EQ(s.start, 0);
        EXPECT_EQ(s.stop, 0);
    }
    // Whole bytes of 31 frames of 42 or 54 bits; the last partial byte stays carried.
    EXPECT_GE(total, 31 * 42 / 8 - 1);
    EXPECT_LE(total, 31 * 54 / 8);

    // The same pieces through both filters: every whole frame comes out.
    Ref<IBaseFilter> encoder2, decoder, sinkRef2;
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioEncoder, encoder2.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_ZPVAudioDecoder, decoder.out()), S_OK);
    Ref<IBaseFilter> src2;
    // The first source has already played its script to the end, so the second chain needs a new
    // one, and the new encoder starts with nothing carried over.
    Hold(new ScriptSource(PcmType(), script), src2);
    RunChain(src2, {encoder2.get(), decoder.get()}, &sink, script.size(), sinkRef2);
    long decoded = 0;
    for (const ReceivedSample& s : sink->Samples())
        decoded += s.length;
    // The last frame may wait for bits that the next input would bring.
    EXPECT_GE(decoded, 30 * kFrameBytes);
    EXPECT_LE(decoded, 31 * kFrameBytes);
}

// Builds the whole chain in its constructor, where a fatal gtest assertion cannot be used.
// Failures show in connected instead, so a test must check that before it touches the filters,
// which may be null.
class MicrophoneGraph {
public:
    // Microphone -> encoder -> decoder -> speakers, both filters in the given mode.
    explicit MicrophoneGraph(int framesPerPacket) {
        if (!g.graph)
            return;
        CreateFilter(CLSID_LmTestMicrophone, mic.out());
        CreateFilter(CLSID_LmTestSpeakers, speakers.out());
        CreateFilter(CLSID_ZPVAudioEncoder, encoder.out());
        CreateFilter(CLSID_ZPVAudioDecoder, decoder.out());
        if (!mic || !speakers || !encoder || !decoder)
            return;
        SetFramesPerPacket(encoder.get(), framesPerPacket);
        SetFramesPerPacket(decoder.get(), framesPerPacket);
        g.Add(mic.get(), L"AudioCapture");
        g.Add(encoder.get(), L"Encoder");
        g.Add(decoder.get(), L"Decoder");
        g.Add(speakers.get(), L"AudioPlayback");
        // The connections are made from the source downwards, so each filter knows its input type
        // before its output is connected. The first failure skips the rest and leaves connected
        // false.
        connected = g.Connect(mic.get(), L"Capture", encoder.get(), L"XForm In") == S_OK &&
                    g.Connect(encoder.get(), L"XForm Out", decoder.get(), L"XForm In") == S_OK &&
                    g.Connect(decoder.get(), L"XForm Out", speakers.get(), L"Audio Input pin (rendered)") == S_OK;
    }
    // The microphone's tone, 0..1 of its full loudness.
    void SetLoudness(double level) {
        // The mixer interface is asked of the microphone's input pin, not of the filter itself.
        Ref<IPin> line(FindPinOf(mic.get(), L"Microphone"));
        Ref<IAMAudioInputMixer> mixer(Query<IAMAudioInputMixer>(line.get(), IID_IAMAudioInputMixer));
        ASSERT_TRUE(mixer);
        ASSERT_EQ(mixer->put_MixLevel(level), S_OK);
    }

    TestGraph g;
    Ref<IBaseFilter> mic, speakers, encoder, decoder;
    bool connected = false;
};

// Runs the chain in stream mode against the clock and calls the level interfaces during playback,
// when they succeed, unlike on a stopped filter. The limits are wide because the timing of the run
// varies.
TEST_F(SpeechFilterTest, MicrophoneToneReachesTheSpeakersThroughBothFilters) {
    MicrophoneGraph m(0);
    ASSERT_TRUE(m.connected);
    // The microphone's 16-bit type is the one the encoder takes.
    Ref<IPin> capture(FindPinOf(m.mic.get(), L"Capture"));
    // ConnectionMediaType allocates a format block for the caller, which FreeMediaType releases
    // below.
    AM_MEDIA_TYPE connected{};
    ASSERT_EQ(capture->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(connected.pbFormat)->wBitsPerSample, 16);
    FreeMediaType(connected);

    Ref<ISpeechLevel> encoderLevel(Query<ISpeechLevel>(m.encoder.get(), IID_ISpeechLevel));
    Ref<ISpeechLevel> decoderLevel(Query<ISpeechLevel>(m.decoder.get(), IID_ISpeechLevel));
    LmTestSpeakersState before{}, after{};
    // The speakers' byte count may already hold earlier playback, so only differences from this
    // reading are used.
    ASSERT_TRUE(LmReadTestSpeakersState(&before));
    const DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(m.g.control->Run()));
    // 1.5 s of 16-bit audio at 8000 Hz.
    LmTestSpeakersState playing{};
    EXPECT_TRUE(WaitUntil([&] {
        return LmReadTestSpeakersState(&playing) && playing.bytesPlayed - before.bytesPlayed >= 24000;
    }));
    // Starts at -1 so that the 0 expected below must have been written by the getter. The level of
    // 20 that is set does not come back from it.
    float sent = 0.0f, received = 0.0f, silence = -1.0f;
    EXPECT_EQ(encoderLevel->GetLevel(&sent), S_OK);
    EXPECT_EQ(decoderLevel->GetLevel(&received), S_OK);
    EXPECT_EQ(encoderLevel->SetSilenceLevel(20.0f), S_OK);
    EXPECT_EQ(encoderLevel->GetSilenceLevel(&silence), S_OK);
    EXPECT_EQ(silence, 0.0f);
    EXPECT_EQ(decoderLevel->SetSilenceLevel(20.0f), E_NOTIMPL);
    Ref<ISpeechNoiseSuppression> noise(Query<ISpeechNoiseSuppression>(m.encoder.get(), IID_ISpeechNoiseSuppression));
    // The same call gives S_FALSE on a stopped filter; S_OK means that the level took effect in
    // the running stream.
    EXPECT_EQ(noise->SetNoiseSuppression(3), S_OK);
    m.g.control->Stop();
    // Taken after Stop, so the measured time covers all the playback and the upper limit below
    // cannot come out too small.
    const DWORD ran = GetTickCount() - start;
    ASSERT_TRUE(LmReadTestSpeakersState(&after));

    // A tone at half of full scale is far above the 58 dB aim.
    EXPECT_GT(sent, 65.0f);
    EXPECT_LT(sent, 100.0f);
    EXPECT_GE(received, 0.0f);
    // Played at 16000 bytes a second, give or take the speakers' lead.
    long long played = after.bytesPlayed - before.bytesPlayed;
    // The added 16000 bytes allow the speakers one second of lead. A run of 1600 ms may play up to
    // 25600 + 16000 = 41600 bytes.
    EXPECT_LE(played, 16000LL * ran / 1000 + 16000) << ran << " ms";
    float level = 0.0f;
    // After Stop the filter is back in the state where there is no level to read.
    EXPECT_EQ(encoderLevel->GetLevel(&level), E_UNEXPECTED);
}

// The encoder measures the speech level and posts signed steps for the microphone volume: -4 when
// the input is too loud and 4 when it is too quiet. A message-only window of this thread collects
// them.
TEST_F(SpeechFilterTest, PacketModeEncoderPostsLevelHintsTowardsTheAim) {
    // The predefined STATIC class saves registering one. The window must belong to this thread, or
    // TakeHints would not see its messages.
    HWND window = CreateWindowExA(0, "STATIC", "hints", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    struct Case {
        double loudness;
        LPARAM step;
    } cases[] = {{1.0, -4}, {0.02, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loudness);
        // Two frames per packet are enough for packet mode, and each case builds a new chain, so
        // no level history passes from one loudness to the next.
        MicrophoneGraph m(2);
        ASSERT_TRUE(m.connected);
        m.SetLoudness(c.loudness);
        ASSERT_EQ(SetLevelWindow(m.encoder.get(), window),
                  S_OK);
        // The decoder never posts one.
        ASSERT_EQ(SetLevelWindow(m.decoder.get(), window),
                  S_OK);
        ASSERT_TRUE(SUCCEEDED(m.g.control->Run()));
        std::vector<LPARAM> hints = TakeHints(window, 1500);
        m.g.control->Stop();
        // Hints posted just before Stop may still be in the queue. Taking them now puts them at
        // the end of this case, in order, and keeps them from being counted in the next one, which
        // uses the same window.
        hints = [&] {
            std::vector<LPARAM> rest = TakeHints(window, 50);
            hints.insert(hints.end(), rest.begin(), rest.end());
            return hints;
        }();
        // A loud speaker's level history rises through the aim first: it ends on -4.
        ASSERT_FALSE(hints.empty());
        // Only the last hint is fixed, as a loud tone may bring a 4 while the measured level is
        // still climbing. A quiet tone stays below the aim, so there a -4 anywhere is wrong.
        EXPECT_EQ(hints.back(), c.step) << testing::PrintToString(hints);
        if (c.step > 0) {
            EXPECT_EQ(std::count(hints.begin(), hints.end(), -4), 0) << testing::PrintToString(hints);
        }
    }

    // Stream mode never posts.
    MicrophoneGraph m(0);
    ASSERT_TRUE(m.connected);
    ASSERT_EQ(SetLevelWindow(m.encoder.get(), window),
              S_OK);
    ASSERT_TRUE(SUCCEEDED(m.g.control->Run()));
    EXPECT_TRUE(TakeHints(window, 800).empty());
    m.g.control->Stop();
    DestroyWindow(window);
}

}  // namespace
