// The Vorbis encoder and decoder filters of the QNaudio module, created by
// class identifier: registration, type negotiation, coding a tone through
// both, damaged packets and flushing.
#include <gtest/gtest.h>

#include <support/MediaTestSupport.h>

#include "QNaudio.h"
#include "VorbisMediaType.h"
#include "VorbisSampleHeader.h"
#include "VorbisStream.h"

#include <cmath>
#include <future>
#include <string>

namespace {

// Gives each test its own COM initialisation in the multithreaded apartment. References held by a
// test are locals, so they are released before TearDown closes COM.
class VorbisFilterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

struct RegisteredFilter {
    std::wstring name;
    CLSID clsid;
};

// Filters the mapper offers for one input and one output type at or above a merit.
std::vector<RegisteredFilter> MatchingFilters(const GUID& inSub, const GUID& outSub, DWORD merit)
{
    // Any failure below returns this list empty, so callers see a wrong count rather than an error
    // code.
    std::vector<RegisteredFilter> found;
    Ref<IFilterMapper2> mapper;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                mapper.outVoid())))
        return found;
    // The mapper reads types as pairs of major type and subtype, so the count of 1 passed with
    // each array means one pair, not one GUID.
    GUID in[2] = {MEDIATYPE_Audio, inSub};
    GUID out[2] = {MEDIATYPE_Audio, outSub};
    Ref<IEnumMoniker> monikers;
    // The first TRUE asks for exact matches: a filter registered with wildcard types is not
    // listed. An input and an output pin are both required.
    if (mapper->EnumMatchingFilters(monikers.out(), 0, TRUE, merit, TRUE, 1, in, nullptr, nullptr, FALSE, TRUE, 1, out,
                                    nullptr, nullptr) != S_OK)
        return found;
    Ref<IMoniker> moniker;
    while (monikers->Next(1, moniker.out(), nullptr) == S_OK) {
        Ref<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())))
            continue;
        // Both variants are initialised before the reads because the condition stops at the first
        // failure, and VariantClear below runs on both in either case.
        VARIANT name, clsid;
        VariantInit(&name);
        VariantInit(&clsid);
        RegisteredFilter filter{};
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && SUCCEEDED(bag->Read(L"CLSID", &clsid, nullptr)) &&
            SUCCEEDED(CLSIDFromString(clsid.bstrVal, &filter.clsid))) {
            filter.name = name.bstrVal;
            found.push_back(filter);
        }
        VariantClear(&name);
        VariantClear(&clsid);
    }
    return found;
}

std::wstring ServerName(const CLSID& clsid)
{
    // A GUID in braces takes 38 characters and a terminator, so 64 is enough. The result is the
    // key's last part, CLSID\{...}.
    wchar_t text[64];
    StringFromGUID2(clsid, text, 64);
    std::wstring key = std::wstring(L"CLSID\\") + text;
    wchar_t value[128] = {};
    // The size is in bytes, not characters: 256 for this buffer. RegQueryValueW reads the key's
    // default value, and a missing key or an overlong name yields the empty string.
    LONG size = sizeof value;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return L"";
    return value;
}

TEST_F(VorbisFilterTest, ModuleRegistersBothFiltersForTheirTypesAtNormalMerit)
{
    // The merit is a lower bound, so a registration below normal merit would give an empty list.
    // Requiring exactly one also catches a second filter registered for the same pair of types.
    auto encoders = MatchingFilters(MEDIASUBTYPE_PCM, MEDIASUBTYPE_LmVorbis, MERIT_NORMAL);
    ASSERT_EQ(encoders.size(), 1u);
    EXPECT_EQ(encoders[0].name, L"HXR C Encoder");
    EXPECT_TRUE(IsEqualCLSID(encoders[0].clsid, CLSID_VorbisCompressor));
    auto decoders = MatchingFilters(MEDIASUBTYPE_LmVorbis, MEDIASUBTYPE_PCM, MERIT_NORMAL);
    ASSERT_EQ(decoders.size(), 1u);
    EXPECT_EQ(decoders[0].name, L"HXR C Decoder");
    EXPECT_TRUE(IsEqualCLSID(decoders[0].clsid, CLSID_VorbisDecompressor));

    // The servers' names: the encoder's carries a Cyrillic capital Es.
    EXPECT_EQ(ServerName(CLSID_VorbisCompressor), L"QN\x0421" L"Decoder");
    // The literal above is split after its escape because \x takes in all hex digits that follow,
    // and D, e and c are hex digits. This name uses the plain Latin letter.
    EXPECT_EQ(ServerName(CLSID_VorbisDecompressor), L"QNCDecoder");
}

TEST_F(VorbisFilterTest, EncoderAnswersItsClassSourceAndNoSpeechInterfaces)
{
    Ref<IBaseFilter> encoder, decoder;
    ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
    Ref<com::ClassSource> source;
    ASSERT_EQ(encoder->QueryInterface(IID_IClassSource, source.outVoid()), S_OK);
    // The lookup goes by exact type: it answers for VorbisCompression and gives null for
    // com::Class. The pointer is used while the encoder reference is held and is not released
    // here.
    auto* compression = static_cast<VorbisCompression*>(source->GetClass(typeid(VorbisCompression)));
    ASSERT_NE(compression, nullptr);
    EXPECT_EQ(source->GetClass(typeid(com::Class)), nullptr);
    // 8000 is the value before any call. The setter is then given three different numbers, so
    // swapped arguments would show up in the getters.
    EXPECT_EQ(compression->GetNominalBitrate(), 8000);
    compression->SetBitrates(16000, 2, 3);
    EXPECT_EQ(compression->GetNominalBitrate(), 16000);
    EXPECT_EQ(compression->GetSecondBitrate(), 2);
    EXPECT_EQ(compression->GetThirdBitrate(), 3);
    EXPECT_FALSE(compression->IsStreaming());

    Ref<IUnknown> none;
    // The class source is the encoder's alone; the decoder must refuse it with the standard error.
    EXPECT_EQ(decoder->QueryInterface(IID_IClassSource, none.outVoid()), E_NOINTERFACE);
    // The decoder's pins carry their own names.
    Ref<IPin> in(FindPinOf(decoder.get(), L"Input")), out(FindPinOf(decoder.get(), L"PCM Output"));
    EXPECT_TRUE(in && out);
}

// Gives the type agreed on a connected pin. A missing or unconnected pin yields an empty type,
// whose zero format length the caller has to check before reading the block.
CMediaType ConnectedType(IBaseFilter* filter, LPCWSTR pin)
{
    Ref<IPin> p(FindPinOf(filter, pin));
    AM_MEDIA_TYPE mt{};
    CMediaType result;
    if (p && SUCCEEDED(p->ConnectionMediaType(&mt))) {
        // The assignment copies the format block, so the one allocated by ConnectionMediaType is
        // freed separately.
        result = mt;
        FreeMediaType(mt);
    }
    return result;
}

// A 440 Hz tone in unsigned 8-bit PCM, centred on 128 and spanning 38 to 218. The offset is the
// position in the whole stream: 320 frames hold 17.6 cycles, so a sample that restarted at phase
// zero would put a click at each boundary.
std::vector<uint8_t> Tone8(int frames, int offset)
{
    std::vector<uint8_t> pcm(std::size_t(frames), 0);
    for (int i = 0; i < frames; ++i)
        pcm[std::size_t(i)] = uint8_t(128 + 90 * std::sin(2 * 3.14159265358979 * 440.0 * (offset + i) / 8000.0));
    return pcm;
}

TEST_F(VorbisFilterTest, OnlyMono8000Hz8BitPcmConnectsToTheEncoder)
{
    // Each width gets a new graph and new filters, so the refusal of 16 bits can't affect the
    // 8-bit connection.
    for (WORD bits : {WORD(16), WORD(8)}) {
        SCOPED_TRACE(bits);
        TestGraph g;
        Ref<IBaseFilter> sourceRef, encoder;
        // The source ends at once, since this test negotiates types and never runs the graph.
        Hold(new ScriptedSource(PcmMonoType(bits), [](int) { return std::nullopt; }), sourceRef);
        ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
        ASSERT_EQ(g.Add(sourceRef.get(), L"Source"), S_OK);
        ASSERT_EQ(g.Add(encoder.get(), L"AudioEncoder"), S_OK);
        HRESULT hr = g.Connect(sourceRef.get(), L"Out", encoder.get(), L"XForm In");
        if (bits == 16) {
            EXPECT_TRUE(FAILED(hr));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        // The output offers the Vorbis type carrying the stream's headers.
        Ref<IPin> out(FindPinOf(encoder.get(), L"XForm Out"));
        Ref<IEnumMediaTypes> types;
        ASSERT_EQ(out->EnumMediaTypes(types.out()), S_OK);
        AM_MEDIA_TYPE* mt = nullptr;
        ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
        auto view = ReadVorbisType(mt);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Channels(), 1);
        EXPECT_EQ(view->Rate(), 8000u);
        EXPECT_EQ(view->Format().blockAlign, 1);
        // The expected rate comes from a fresh encoder's own setting, so this holds if the default
        // bitrate changes. The division turns bits into bytes.
        EXPECT_EQ(view->Format().avgBytesPerSec, uint32_t(VorbisEncoder().Info().NominalBitrate() / 8));
        // Next hands the type to the caller, so both the structure and its format block are freed
        // here, after the last use of the view read from it.
        DeleteMediaType(mt);
    }
}

TEST_F(VorbisFilterTest, ToneCodedAndDecodedKeepsItsFrequencyAndTimes)
{
    constexpr int kFrames = 320;  // 40 ms per sample
    constexpr int kSamples = 50;
    TestGraph g;
    Ref<IBaseFilter> sourceRef, encoder, decoder, sinkRef;
    Hold(new ScriptedSource(PcmMonoType(8),
                            [](int i) -> std::optional<ScriptedSource::Sample> {
                                // Fifty samples of 320 frames make 16000 frames, two seconds; the
                                // empty result then ends the stream.
                                if (i >= kSamples)
                                    return std::nullopt;
                                return ScriptedSource::Sample{Tone8(kFrames, i * kFrames)};
                            }),
         sourceRef);
    // The reference keeps the sink alive, while the raw pointer gives access to what it has
    // recorded.
    auto* sink = Hold(new PcmSink, sinkRef);
    ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
    ASSERT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
    ASSERT_EQ(g.Add(sourceRef.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(encoder.get(), L"AudioEncoder"), S_OK);
    ASSERT_EQ(g.Add(decoder.get(), L"AudioDecoder"), S_OK);
    ASSERT_EQ(g.Add(sinkRef.get(), L"Sink"), S_OK);
    ASSERT_EQ(g.Connect(sourceRef.get(), L"Out", encoder.get(), L"XForm In"), S_OK);
    ASSERT_EQ(g.Connect(encoder.get(), L"XForm Out", decoder.get(), L"Input"), S_OK);
    ASSERT_EQ(g.Connect(decoder.get(), L"PCM Output", sinkRef.get(), L"In"), S_OK);
    // The decoder's first choice: 16-bit PCM in the extensible form.
    CMediaType pcm = ConnectedType(decoder.get(), L"PCM Output");
    // This has to be an assertion because the casts below read the block: the extensible form is
    // 18 bytes plus 22 of extension.
    ASSERT_GE(pcm.cbFormat, 40u);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(pcm.pbFormat)->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(pcm.pbFormat)->wBitsPerSample, 16);

    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    // Completion is signalled after the end of stream has passed through both codecs, so stopping
    // before it would cut the tail off.
    EXPECT_EQ(g.WaitForCompletion(20000), EC_COMPLETE);
    g.control->Stop();

    std::vector<float> values = sink->Values();
    // End of stream drains the encoder: all but the decoder's first block.
    EXPECT_GT(values.size(), std::size_t(kFrames * kSamples * 9 / 10));
    EXPECT_NEAR(ToneFrequency(values, 8000, 800), 440.0, 10.0);
    auto times = sink->SampleTimes();
    ASSERT_FALSE(times.empty());
    // Exact equality is meant here: with no packet lost, each sample starts on the very unit where
    // the one before it stopped.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i].start, times[i - 1].stop) << i;
    // Times count 100 ns units, so a frame at 8000 Hz lasts 1250 and 16000 frames last 20,000,000.
    // A tolerance of 2 allows for rounding but not for one lost frame.
    EXPECT_NEAR(double(times.back().stop), double(values.size()) * UNITS / 8000 + double(times.front().start), 2.0);
}

TEST_F(VorbisFilterTest, DamagedPacketsAreDroppedAndTheStreamGoesOn)
{
    auto samples = VorbisToneSamples(440.0, 3.0);
    // Guards the fixed indexes 20, 25 and 30 used below. They are spaced apart so that the decoder
    // meets sound packets between the damaged ones.
    ASSERT_GT(samples.size(), 40u);
    auto packetOf = [&](std::size_t i) { return *VorbisSampleHeader::Parse(samples[i].data(), samples[i].size()); };
    // Not an audio packet: libvorbis refuses it.
    samples[20][VorbisSampleHeader::HeaderLength(packetOf(20)) + 1] = 0xFF;
    // A sample too short to hold a packet.
    samples[25].resize(1);
    // A packet without a granule position, read as 0 with frames pending.
    {
        ogg_packet packet = packetOf(30);
        std::vector<uint8_t> data(packet.packet, packet.packet + packet.bytes);
        packet.packet = data.data();
        // In Ogg, -1 means that no position is known. The payload stays as it was, but the framing
        // is sized and written anew from the changed packet.
        packet.granulepos = -1;
        std::vector<uint8_t> framed(VorbisSampleHeader::FramedSize(packet));
        VorbisSampleHeader::Write(framed.data(), framed.size(), packet);
        samples[30] = framed;
    }

    CMediaType vorbis;
    // The decoder takes its codec headers from this type's format block, so the samples carry
    // audio packets only.
    ASSERT_EQ(BuildVorbisType(&vorbis, VorbisEncoder().FormatBlock()), S_OK);
    TestGraph g;
    Ref<IBaseFilter> sourceRef, decoder, sinkRef;
    // The callback reads samples by reference from the streaming thread. The vector is declared
    // before the graph and the filters, so it is destroyed after them.
    Hold(new ScriptedSource(vorbis,
                            [&](int i) -> std::optional<ScriptedSource::Sample> {
                                if (std::size_t(i) >= samples.size())
                                    return std::nullopt;
                                return ScriptedSource::Sample{samples[std::size_t(i)]};
                            }),
         sourceRef);
    auto* sink = Hold(new PcmSink, sinkRef);
    ASSERT_EQ(CreateFilter(CLSID_VorbisDecompressor, decoder.out()), S_OK);
    ASSERT_EQ(g.Add(sourceRef.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(decoder.get(), L"AudioDecoder"), S_OK);
    ASSERT_EQ(g.Add(sinkRef.get(), L"Sink"), S_OK);
    ASSERT_EQ(g.Connect(sourceRef.get(), L"Out", decoder.get(), L"Input"), S_OK);
    ASSERT_EQ(g.Connect(decoder.get(), L"PCM Output", sinkRef.get(), L"In"), S_OK);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(g.WaitForCompletion(20000), EC_COMPLETE);
    g.control->Stop();

    // Most of the three seconds arrive, in tune, and the times never go back.
    std::vector<float> values = sink->Values();
    // Three seconds are 24000 values, and more than 19200 must arrive. The margin covers the
    // damaged packets and the overlap their neighbours lose with them.
    EXPECT_GT(values.size(), std::size_t(8000 * 3 * 8 / 10));
    EXPECT_NEAR(ToneFrequency(values, 8000, 800), 440.0, 10.0);
    auto times = sink->SampleTimes();
    // Unlike the undamaged stream, gaps are allowed where packets were dropped; overlaps are not.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i].start, times[i - 1].stop) << i;
    // The last time must pass 2.9 s, so the clock has to keep up with the stream and not merely
    // count the frames decoded.
    EXPECT_GT(times.back().stop, 29 * UNITS / 10);
}

// A renderer whose Receive holds the streaming thread until a flush begins.
class BlockingSink : public CBaseFilter {
public:
    // The pin is made in the body, when m_lock has been constructed; the base class just keeps the
    // address of the lock it is given.
    BlockingSink() : CBaseFilter("Blocking sink", nullptr, &m_lock, GUID_NULL)
    {
        HRESULT hr = S_OK;
        m_pin = new Pin(this, &hr);
    }
    // Pins of the base classes pass their reference counting on to the filter, so the filter owns
    // the pin and deletes it.
    ~BlockingSink() override { delete m_pin; }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }

    // Both events are manual-reset: they stay set after a wait, so the test can still check
    // flushing once Receive has woken from it.
    CAMEvent entered{TRUE};
    CAMEvent flushing{TRUE};

private:
    class Pin : public CRenderedInputPin {
    public:
        Pin(BlockingSink* sink, HRESULT* phr) : CRenderedInputPin("Blocking in", sink, &sink->m_lock, phr, L"In"), m_sink(sink)
        {
        }
        HRESULT CheckMediaType(const CMediaType* pmt) override
        {
            // Any audio type is taken, which lets the encoder's Vorbis output connect here without
            // a decoder.
            return IsEqualGUID(pmt->majortype, MEDIATYPE_Audio) ? S_OK : S_FALSE;
        }
        STDMETHODIMP Receive(IMediaSample* sample) override
        {
            // The base class turns samples away while stopped or flushing. Those results go
            // straight back, so the thread blocks only on a sample that was accepted.
            HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr != S_OK)
                return hr;
            // Signalled before the wait, so the test knows that the delivery is held here. The
            // ten-second limit keeps a flush that never arrives from hanging the run.
            m_sink->entered.Set();
            m_sink->flushing.Wait(10000);
            // S_FALSE tells the upstream filter to stop sending.
            return S_FALSE;
        }
        STDMETHODIMP BeginFlush() override
        {
            // The waiting Receive is released first, before the base class does its own flush
            // work.
            m_sink->flushing.Set();
            return CBaseInputPin::BeginFlush();
        }
        STDMETHODIMP EndFlush() override
        {
            // Rearms the block, so a sample arriving after the flush is held again.
            m_sink->flushing.Reset();
            return CBaseInputPin::EndFlush();
        }

    private:
        BlockingSink* m_sink;
    };

    CCritSec m_lock;
    Pin* m_pin;
};

TEST_F(VorbisFilterTest, FlushReleasesADeliveryBlockedDownstreamWithoutTouchingTheCodec)
{
    TestGraph g;
    Ref<IBaseFilter> sourceRef, encoder, sinkRef;
    // The source never ends, so the encoder has further input for as long as the graph runs.
    Hold(new ScriptedSource(PcmMonoType(8),
                            [](int i) -> std::optional<ScriptedSource::Sample> {
                                return ScriptedSource::Sample{Tone8(320, i * 320), true, 5};
                            }),
         sourceRef);
    auto* sink = Hold(new BlockingSink, sinkRef);
    ASSERT_EQ(CreateFilter(CLSID_VorbisCompressor, encoder.out()), S_OK);
    ASSERT_EQ(g.Add(sourceRef.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(encoder.get(), L"AudioEncoder"), S_OK);
    ASSERT_EQ(g.Add(sinkRef.get(), L"Sink"), S_OK);
    ASSERT_EQ(g.Connect(sourceRef.get(), L"Out", encoder.get(), L"XForm In"), S_OK);
    ASSERT_EQ(g.Connect(encoder.get(), L"XForm Out", sinkRef.get(), L"In"), S_OK);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    // Without this wait the flush could begin before a delivery is blocked, and the test would
    // prove nothing.
    ASSERT_TRUE(sink->entered.Wait(10000));

    // The streaming thread sits in Receive, waiting on downstream, with more
    // analysed audio ready in the encoder.
    Ref<IPin> in(FindPinOf(encoder.get(), L"XForm In"));
    IPin* pin = in.get();
    // The flush runs on a thread of its own so that a deadlock shows up as a timeout. Five seconds
    // is shorter than the sink's ten, so a flush that returns only because Receive gave up still
    // fails.
    auto flush = std::async(std::launch::async, [pin] {
        // COM is initialised per thread, and this one is new.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        HRESULT hr = pin->BeginFlush();
        CoUninitialize();
        return hr;
    });
    ASSERT_EQ(flush.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(flush.get(), S_OK);
    // Shows that the flush travelled through the encoder to the sink. It must be checked before
    // EndFlush, which resets the event.
    EXPECT_TRUE(sink->flushing.Check());
    EXPECT_EQ(in->EndFlush(), S_OK);
    g.control->Stop();
}

}  // namespace
