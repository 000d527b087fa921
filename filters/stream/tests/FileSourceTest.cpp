// The ".AV3" file source "KOVIRFileSource", created by class identifier:
// reading the header, selecting the file, refusing what it cannot read,
// and playing both streams at the pace they were recorded.
#include <gtest/gtest.h>

#include <lmtest/TempDir.h>
#include <support/MediaTestSupport.h>

#include "Av3File.h"
#include "QNaudio.h"
#include "StreamInterfaces.h"
#include "VorbisMediaType.h"

#include <fstream>
#include <string>

namespace {

// Gives each test COM and a temporary directory. A test's interface references are locals of its
// body, so they are released before TearDown calls CoUninitialize.
class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }

    std::string Save(const char* name, const std::vector<uint8_t>& bytes)
    {
        auto path = dir / name;
        // Binary mode keeps bytes of value 10 from being expanded. The stream is a temporary that
        // closes at the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    lmtest::TempDir dir{"av3source"};
};

// A file header with the given flags and no records, which is all ReadHeader needs.
std::vector<uint8_t> HeaderOnly(uint32_t flags)
{
    Av3FileHeader header;
    header.flags = flags;
    std::vector<uint8_t> bytes(Av3FileHeader::kSize);
    header.Write(bytes.data());
    return bytes;
}

struct Record {
    Av3Stream stream;
    // Time since the start of the recording, not since the previous record; Av3Writer turns it
    // into deltas.
    uint32_t timeMs;
    std::vector<uint8_t> payload;
    bool sync = true;
};

// Writes the records in list order, with time 0 as the start. Since deltas are counted per stream,
// a test may list all audio before all video and still have both play side by side.
std::vector<uint8_t> Recording(const std::vector<Record>& records, Av3Info info)
{
    Av3MemoryFile file;
    Av3Writer writer(file);
    writer.Begin(0);
    for (const Record& r : records)
        writer.Write(r.stream, r.timeMs, r.sync, r.payload.data(), r.payload.size());
    writer.Finish(info);
    return file.Bytes();
}

// The filter and three more interfaces of the same object. Only the creation is checked here; a
// test that doubts an interface checks its reference itself.
struct Source {
    Ref<IBaseFilter> filter;
    Ref<IAVFileReader> reader;
    Ref<IFileSourceFilter> load;
    Ref<IAVStat> stat;
    Source()
    {
        EXPECT_EQ(CreateFilter(CLSID_KOVIRFileSource, filter.out()), S_OK);
        filter->QueryInterface(IID_IAVFileReader, reader.outVoid());
        filter->QueryInterface(IID_IFileSourceFilter, load.outVoid());
        filter->QueryInterface(IID_IAVStat, stat.outVoid());
    }
};

TEST_F(FileSourceTest, ReadHeaderTakesTheFlagsWordAndSelectsTheFile)
{
    Source source;
    ASSERT_TRUE(source.reader && source.load && source.stat);
    // Start values no successful call in this test would leave: their sum of 54 afterwards shows
    // that the failed call wrote to none of the six.
    BYTE audio = 9, video = 9, mode = 9, flag = 9;
    WORD width = 9, height = 9;
    std::string missing = (dir / "missing.av3").string();
    EXPECT_EQ(source.reader->ReadHeader(missing.c_str(), &audio, &video, &mode, &flag, &width, &height), E_FAIL);
    EXPECT_EQ(audio + video + mode + flag + width + height, 6 * 9);
    // Three bytes cannot hold the 8-byte file header.
    std::string shortFile = Save("short.av3", {1, 2, 3});
    EXPECT_EQ(source.reader->ReadHeader(shortFile.c_str(), &audio, &video, &mode, &flag, &width, &height), E_FAIL);
    EXPECT_EQ(source.reader->ReadHeader(nullptr, &audio, &video, &mode, &flag, &width, &height), E_POINTER);
    EXPECT_EQ(source.reader->ReadHeader(shortFile.c_str(), &audio, nullptr, &mode, &flag, &width, &height), E_POINTER);
    // Longer than MAX_PATH (260); this is told apart from a file that cannot be read, which gives
    // E_FAIL.
    std::string tooLong(300, 'a');
    EXPECT_EQ(source.reader->ReadHeader(tooLong.c_str(), &audio, &video, &mode, &flag, &width, &height), E_INVALIDARG);

    // The flags word says audio, no video, 160 x 120, codecMode clear and vorbisAudio set.
    std::string path = Save("flags.av3", HeaderOnly(0x8A01E108));
    ASSERT_EQ(source.reader->ReadHeader(path.c_str(), &audio, &video, &mode, &flag, &width, &height), S_OK);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(video, 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);

    EXPECT_EQ(source.load->Load(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(source.load->Load(std::wstring(300, L'a').c_str(), nullptr), E_INVALIDARG);
    // Not offered even though ReadHeader has selected a file by now.
    EXPECT_EQ(source.load->GetCurFile(nullptr, nullptr), E_NOTIMPL);
}

TEST_F(FileSourceTest, VideoTypesCarryThePictureSizeOfTheHeader)
{
    Source source;
    Av3Info info;
    info.hasVideo = true;
    info.width = 320;
    info.height = 240;
    std::string path = Save("size.av3", Recording({}, info));
    BYTE a, v, m, f;
    WORD w, h;
    // No Load here: ReadHeader alone must select the file whose size the video pin then offers.
    ASSERT_EQ(source.reader->ReadHeader(path.c_str(), &a, &v, &m, &f, &w, &h), S_OK);
    Ref<IPin> pin(FindPinOf(source.filter.get(), L"VideoOutput"));
    Ref<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(types.out()), S_OK);
    AM_MEDIA_TYPE* mt[3] = {};
    ULONG got = 0;
    // Asks for one type more than expected, so that a third would show up in the count.
    types->Next(3, mt, &got);
    ASSERT_EQ(got, 2u);
    for (ULONG i = 0; i < got; ++i) {
        ASSERT_EQ(mt[i]->cbFormat, 1128u);
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt[i]->pbFormat);
        EXPECT_EQ(vih->bmiHeader.biWidth, 320);
        EXPECT_EQ(vih->bmiHeader.biHeight, 240);
        // Three bytes for each pixel, 230400 in all.
        EXPECT_EQ(vih->bmiHeader.biSizeImage, 320u * 240u * 3u);
        EXPECT_TRUE(mt[i]->bTemporalCompression);
    }
    // The preferred type names the codec in both the subtype and biCompression; the video sink in
    // Playback accepts the same code.
    EXPECT_TRUE(IsEqualGUID(mt[0]->subtype, FOURCCMap(MAKEFOURCC('x', 'k', '4', '0'))));
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(mt[0]->pbFormat)->bmiHeader.biCompression,
              DWORD(MAKEFOURCC('x', 'k', '4', '0')));
    // The enumerator hands out allocated types, which the caller must free together with their
    // format blocks.
    for (ULONG i = 0; i < got; ++i)
        DeleteMediaType(mt[i]);

    // The audio pin offers the Vorbis type with regenerated headers.
    Ref<IPin> audio(FindPinOf(source.filter.get(), L"AudioOutput"));
    Ref<IEnumMediaTypes> audioTypes;
    ASSERT_EQ(audio->EnumMediaTypes(audioTypes.out()), S_OK);
    AM_MEDIA_TYPE* vorbis = nullptr;
    // The count may be null only because a single type is asked for.
    ASSERT_EQ(audioTypes->Next(1, &vorbis, nullptr), S_OK);
    auto view = ReadVorbisType(vorbis);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Format().blockAlign, 4);
    DeleteMediaType(vorbis);
}

// Plays the file's streams into sinks: video into a recording sink, audio
// through the Vorbis decoder into a PCM sink. Returns the completion code.
struct Playback {
    // Declared first, so the graph is destroyed last, after the references to its filters are
    // released.
    TestGraph g;
    Ref<IBaseFilter> videoSink, decoder, audioSink;
    // Plain pointers to reach the sinks' recorded data; the references above keep the sinks alive.
    // They stay null for a stream that was not built.
    RecordingSink* video = nullptr;
    PcmSink* audio = nullptr;

    // Adds the filters and connects the chosen streams. `hr` keeps the first failure: later
    // connections are then skipped, though the filters are still added. A stream left out keeps
    // its source pin unconnected.
    HRESULT Build(Source& source, bool withVideo, bool withAudio)
    {
        HRESULT hr = g.Add(source.filter.get(), L"FileSource");
        if (withVideo) {
            video = Hold(new RecordingSink(RecordingSink::Subtype(MAKEFOURCC('x', 'k', '4', '0'))), videoSink);
            g.Add(videoSink.get(), L"VideoRender");
            if (SUCCEEDED(hr))
                hr = g.Connect(source.filter.get(), L"VideoOutput", videoSink.get(), L"In");
        }
        if (withAudio) {
            audio = Hold(new PcmSink, audioSink);
            CreateFilter(CLSID_VorbisDecompressor, decoder.out());
            g.Add(decoder.get(), L"AudioDecoder");
            g.Add(audioSink.get(), L"AudioPlayback");
            if (SUCCEEDED(hr))
                hr = g.Connect(source.filter.get(), L"AudioOutput", decoder.get(), L"Input");
            if (SUCCEEDED(hr))
                hr = g.Connect(decoder.get(), L"PCM Output", audioSink.get(), L"In");
        }
        return hr;
    }
};

TEST_F(FileSourceTest, LoadSelectsTheGivenFileAndPlaysItAtItsPace)
{
    auto tone = VorbisToneSamples(440.0, 2.0);
    std::vector<Record> records;
    // Spreads the packets evenly over 2000 ms: with 100 of them, packet 5 would be stamped 100.
    for (std::size_t i = 0; i < tone.size(); ++i)
        records.push_back({Av3Stream::Audio, uint32_t(i * 2000 / tone.size()), tone[i]});
    // Each length from 500 to 509 occurs once, so the sink can tell the frames and their order
    // apart; records 0 and 5 are the sync points.
    for (uint32_t i = 0; i < 10; ++i)
        records.push_back({Av3Stream::Video, i * 100, std::vector<uint8_t>(500 + i, uint8_t(i)), i % 5 == 0});
    Av3Info info;
    info.hasAudio = info.hasVideo = info.vorbisAudio = true;
    info.width = 160;
    info.height = 120;
    std::string path = Save("played.av3", Recording(records, info));

    Source source;
    std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(source.load->Load(wide.c_str(), nullptr), S_OK);
    Playback play;
    ASSERT_EQ(play.Build(source, true, true), S_OK);
    DWORD samples, bytes, failures, elapsed;
    // Before the graph runs there are no statistics to give.
    EXPECT_EQ(source.stat->GetStat(FALSE, &samples, &bytes, &failures, &elapsed), E_FAIL);

    // Taken before Run, so that the time measured includes the start.
    DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(play.g.control->Run()));
    // Audio flows, paced: far from all of it once the first has left.
    HRESULT hr = E_FAIL;
    // GetStat can still fail just after Run, so wait for both its success and a first sample. The
    // values of the last call stay in the variables for the checks below.
    WaitUntil([&] {
        hr = source.stat->GetStat(FALSE, &samples, &bytes, &failures, &elapsed);
        return hr == S_OK && samples > 0;
    });
    ASSERT_EQ(hr, S_OK);
    EXPECT_GT(samples, 0u);
    EXPECT_LT(samples, tone.size());
    EXPECT_EQ(play.g.WaitForCompletion(15000), EC_COMPLETE);
    // Measured before the checks and Stop, so that neither adds to it.
    DWORD took = GetTickCount() - start;
    ASSERT_EQ(source.stat->GetStat(TRUE, &samples, &bytes, &failures, &elapsed), S_OK);
    EXPECT_EQ(samples, 11u);  // the empty first sample and the ten records
    play.g.control->Stop();

    // Paced: the recording lasts two seconds.
    EXPECT_GE(took, 1800u);
    auto frames = play.video->Samples();
    ASSERT_EQ(frames.size(), 11u);
    EXPECT_EQ(frames[0].length, 0);
    EXPECT_TRUE(frames[0].discontinuity);
    // The empty sample shifts everything by one: frame 1 is record 0 with 500 bytes, and frames 1
    // and 6 are the sync points.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(frames[std::size_t(i)].length, 500 + i - 1);
        EXPECT_EQ(frames[std::size_t(i)].sync, (i - 1) % 5 == 0) << i;
    }
    // A tone near 440 Hz shows that the packets reached the decoder whole and in order.
    EXPECT_NEAR(ToneFrequency(play.audio->Values(), 8000, 800), 440.0, 10.0);
}

TEST_F(FileSourceTest, UnreadableFilesFailThePause)
{
    Av3Info info;
    info.hasAudio = info.vorbisAudio = true;
    auto good = Recording({{Av3Stream::Audio, 0, std::vector<uint8_t>(10, 1)}}, info);
    auto badHeaderSize = good;
    // Byte 4 is the low byte of the flags word, the record header size. Two bytes cannot hold the
    // 4-byte record word, while the rest of the file stays valid.
    badHeaderSize[4] = 2;  // record headers of 2 bytes
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"missing", {}}, {"short", {0x41, 0x56}}, {"header-size", badHeaderSize}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty byte list stands for a file that is never created.
        std::string path = c.bytes.empty() ? (dir / "nothing-here.av3").string() : Save(c.name, c.bytes);
        Source source;
        std::wstring wide(path.begin(), path.end());
        // Load succeeds even for the missing file, and so does connecting; the failure must appear
        // only when the graph starts.
        ASSERT_EQ(source.load->Load(wide.c_str(), nullptr), S_OK);
        Playback play;
        ASSERT_EQ(play.Build(source, false, true), S_OK);
        EXPECT_TRUE(FAILED(play.g.control->Run()));
        // After a failed Run some filters may already have left the stopped state, so each is
        // stopped by itself before the graph is released.
        StopEachFilter(play.g.graph.get());
    }
}

TEST_F(FileSourceTest, RecordLargerThanTheBufferAbortsItsStream)
{
    Av3Info info;
    info.hasAudio = info.vorbisAudio = true;
    auto tone = VorbisToneSamples(440.0, 0.5);
    // A real packet goes first, so the stream is already running when the 2000-byte record, too
    // large for the audio pin's buffer, arrives.
    std::vector<Record> records{{Av3Stream::Audio, 0, tone[0]}, {Av3Stream::Audio, 10, std::vector<uint8_t>(2000, 0)}};
    std::string path = Save("large.av3", Recording(records, info));
    Source source;
    std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(source.load->Load(wide.c_str(), nullptr), S_OK);
    Playback play;
    ASSERT_EQ(play.Build(source, false, true), S_OK);
    ASSERT_TRUE(SUCCEEDED(play.g.control->Run()));
    // The aborted stream still ends downstream, so the renderer completes too.
    long first = play.g.WaitForCompletion(10000);
    // The abort and the completion may arrive in either order. When the first event is not the
    // abort, the next one must be.
    long second = first == EC_ERRORABORT ? first : play.g.WaitForCompletion(10000);
    EXPECT_EQ(second, EC_ERRORABORT);
    play.g.control->Stop();
}

}  // namespace
