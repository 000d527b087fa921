// The network render filter "KOVIRRender30", created by class identifier:
// registration, its interfaces, the destination rules, the datagrams two
// filters send to loopback sockets, and the reply probe.
#include <gtest/gtest.h>

#include <support/MediaTestSupport.h>

#include "StreamInterfaces.h"

#include <atomic>
#include <string>

namespace {

// Each test runs inside COM's multithreaded apartment and starts with no stored destination. The
// interface references are locals of the test bodies, so they are released before TearDown leaves
// COM.
class NetRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        // A null value deletes the entry. A new filter takes its destination from it, so an
        // address stored by an earlier test would otherwise give the filter of
        // WithoutDestinationNothingIsSent somewhere to send.
        WriteProfileStringA("KVNetwork", "AddressTo", nullptr);
    }
    void TearDown() override { CoUninitialize(); }
};

// Reads the unnamed value of the class's key under CLSID. A missing key gives an empty string, so
// the comparison in the test fails with a readable message.
std::string ServerName(const CLSID& clsid)
{
    wchar_t text[64];
    StringFromGUID2(clsid, text, 64);
    char guid[64] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, guid, sizeof guid, nullptr, nullptr);
    std::string key = std::string("CLSID\\") + guid;
    char value[128] = {};
    // In and out: the buffer's size in bytes, terminator included. A name that does not fit makes
    // the query fail and ends in the empty string too.
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return "";
    return value;
}

TEST_F(NetRenderTest, ModulesRegisterTheirServers)
{
    EXPECT_EQ(ServerName(CLSID_KOVIRRender), "KOVIRRender30");
    EXPECT_EQ(ServerName(CLSID_RenderAddressPage), "Render Stream Control 30");
    EXPECT_EQ(ServerName(CLSID_KOVIRFileSource), "KOVIRFileSource");
}

// The filter name is kept apart from the server name checked above: the source is
// "KOVIRFileSource" as a server but "KOVIRFileSource30" as a filter.
TEST_F(NetRenderTest, FilterAndSourceAreRegisteredUnderTheirFilterNames)
{
    // Filters of the default category, as the filter mapper keeps them.
    for (auto [clsid, name] : {std::pair{&CLSID_KOVIRRender, "KOVIRRender30"},
                               std::pair{&CLSID_KOVIRFileSource, "KOVIRFileSource30"}}) {
        wchar_t text[64];
        StringFromGUID2(*clsid, text, 64);
        char guid[64] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, guid, sizeof guid, nullptr, nullptr);
        std::string key = std::string("CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\") + guid;
        char value[128] = {};
        DWORD size = sizeof value;
        EXPECT_EQ(RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), "FriendlyName", RRF_RT_REG_SZ, nullptr, value, &size),
                  ERROR_SUCCESS);
        EXPECT_STREQ(value, name);
    }
}

TEST_F(NetRenderTest, AnswersItsInterfacesAndPins)
{
    Ref<IBaseFilter> render;
    ASSERT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
    for (const IID* iid : {&IID_IRenderAddress, &IID_IAVStat, &IID_IRenderReplyWait, &IID_ISpecifyPropertyPages,
                           &IID_IRenderPorts, &IID_IRenderTarget, &IID_IMediaFilter, &IID_IPersist}) {
        // A fresh reference for each round, so that every interface obtained is released before
        // the next query.
        Ref<IUnknown> unknown;
        EXPECT_EQ(render->QueryInterface(*iid, unknown.outVoid()), S_OK);
    }
    Ref<IUnknown> none;
    // IPersist is answered but IPersistStream is not: the filter can name its class, yet offers no
    // stream to save its state in.
    EXPECT_EQ(render->QueryInterface(IID_IPersistStream, none.outVoid()), E_NOINTERFACE);

    Ref<IPin> video(FindPinOf(render.get(), L"VideoInput")), audio(FindPinOf(render.get(), L"AudioInput"));
    EXPECT_TRUE(video && audio);
    Ref<ISpecifyPropertyPages> pages;
    ASSERT_EQ(render->QueryInterface(IID_ISpecifyPropertyPages, pages.outVoid()), S_OK);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualCLSID(list.pElems[0], CLSID_RenderAddressPage));
    // GetPages hands over an array from the COM task allocator, which the caller must free.
    CoTaskMemFree(list.pElems);

    // Never connected: counters at zero, time since creation.
    Ref<IAVStat> stat;
    ASSERT_EQ(render->QueryInterface(IID_IAVStat, stat.outVoid()), S_OK);
    // The counters start at 1, so that zeros afterwards prove the call wrote them.
    DWORD samples = 1, bytes = 1, failures = 1, elapsed = 0;
    EXPECT_EQ(stat->GetStat(TRUE, &samples, &bytes, &failures, &elapsed), S_OK);
    EXPECT_EQ(samples + bytes + failures, 0u);
    EXPECT_EQ(stat->GetStat(FALSE, nullptr, &bytes, &failures, &elapsed), E_POINTER);
}

TEST_F(NetRenderTest, OnlyRealAddressesBecomeTheDestination)
{
    Ref<IBaseFilter> render;
    ASSERT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
    Ref<IRenderAddress> address;
    Ref<IRenderTarget> target;
    ASSERT_EQ(render->QueryInterface(IID_IRenderAddress, address.outVoid()), S_OK);
    ASSERT_EQ(render->QueryInterface(IID_IRenderTarget, target.outVoid()), S_OK);
    // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator. The
    // initial "x" shows that GetAddress really writes an empty string when there is no
    // destination.
    char text[16] = "x";
    ASSERT_EQ(address->GetAddress(text), S_OK);
    EXPECT_STREQ(text, "");

    // In turn: nothing, a host name, three parts only, a part above 255, broadcast, and the null
    // address. None may change the destination, which stays empty throughout the loop.
    const char* refused[] = {"", "peer.example", "10.0.0", "1.2.3.256", "255.255.255.255", "0.0.0.0"};
    for (const char* bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(address->SetAddress(bad), E_INVALIDARG);
        address->GetAddress(text);
        EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(target->SetTarget(0xFFFFFFFF, 1976), E_INVALIDARG);
    EXPECT_EQ(target->SetTarget(0, 1976), E_INVALIDARG);
    EXPECT_EQ(address->SetAddress(nullptr), E_POINTER);
    EXPECT_EQ(address->GetAddress(nullptr), E_POINTER);
    EXPECT_EQ(address->Reserved1(nullptr), E_POINTER);

    // An accepted address does two things: it becomes this filter's destination and it is written
    // to the profile for filters created later.
    ASSERT_EQ(address->SetAddress("10.0.0.5"), S_OK);
    address->GetAddress(text);
    EXPECT_STREQ(text, "10.0.0.5");
    char stored[32] = {};
    GetProfileStringA("KVNetwork", "AddressTo", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "10.0.0.5");
    // The number holds the first part in its top byte: 0x7F, 0, 0, 1 reads back as 127.0.0.1.
    ASSERT_EQ(target->SetTarget(0x7F000001, 5000), S_OK);
    address->GetAddress(text);
    EXPECT_STREQ(text, "127.0.0.1");

    // The next filter starts from the stored address, never from broadcast.
    for (const char* storedText : {"10.0.0.5", "255.255.255.255", "0.0.0.0"}) {
        // Written before the filter is created, because the stored text is taken up as its
        // starting address. Broadcast and null addresses written here directly bypass the checks
        // of SetAddress, and must still come out as no destination.
        WriteProfileStringA("KVNetwork", "AddressTo", storedText);
        Ref<IBaseFilter> next;
        Ref<IRenderAddress> nextAddress;
        ASSERT_EQ(CreateFilter(CLSID_KOVIRRender, next.out()), S_OK);
        ASSERT_EQ(next->QueryInterface(IID_IRenderAddress, nextAddress.outVoid()), S_OK);
        nextAddress->GetAddress(text);
        EXPECT_STREQ(text, std::string(storedText) == "10.0.0.5" ? "10.0.0.5" : "");
    }
}

// A script for the source: sample i has sizeBase + i bytes, so its length tells which one it is.
// {10, 20, true, 0} gives ten samples of 20 to 29 bytes, of which 0, 2, 4, 6 and 8 are sync
// samples.
struct Feed {
    int count;
    int sizeBase;
    bool alternateSync;
    DWORD delayMs;
};

ScriptedSource::Generator FeedOf(Feed feed)
{
    // The feed is captured by value, since the generator is called long after FeedOf has returned.
    // An empty optional ends the stream.
    return [feed](int i) -> std::optional<ScriptedSource::Sample> {
        if (i >= feed.count)
            return std::nullopt;
        ScriptedSource::Sample sample;
        // The fill byte is the sample number modulo 256, so it identifies a sample only in feeds
        // of up to 256 samples.
        sample.data.assign(std::size_t(feed.sizeBase + i), uint8_t(i));
        sample.sync = !feed.alternateSync || i % 2 == 0;
        sample.delayMs = feed.delayMs;
        // Running restarts the sender's sequence: nothing goes before it.
        sample.afterRun = i == 0;
        return sample;
    };
}

// A render filter in a graph of its own, fed on one pin.
struct RenderGraph {
    TestGraph g;
    Ref<IBaseFilter> source;
    Ref<IBaseFilter> render;
    Ref<IRenderTarget> target;
    Ref<IRenderReplyWait> replyWait;
    Ref<IAVStat> stat;

    // Builds the graph but leaves the pins unconnected, so that a test can set destination,
    // prefixes and reply waiting first. The checks are EXPECT because the ASSERT macros return,
    // which a constructor does not allow.
    RenderGraph(bool video, ScriptedSource::Generator generator)
    {
        CMediaType type = video ? CodedVideoType(MAKEFOURCC('Y', 'Q', 'J', '3'), 160, 120) : PcmMonoType(8);
        Hold(new ScriptedSource(type, std::move(generator)), source);
        EXPECT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
        render->QueryInterface(IID_IRenderTarget, target.outVoid());
        render->QueryInterface(IID_IRenderReplyWait, replyWait.outVoid());
        render->QueryInterface(IID_IAVStat, stat.outVoid());
        g.Add(source.get(), L"Source");
        g.Add(render.get(), video ? L"VideoRender" : L"AudioRender");
    }
    // The flag must be the one given to the constructor: it picks the input pin, while the
    // constructor's picks the media type the source offers.
    HRESULT Connect(bool video) { return g.Connect(source.get(), L"Out", render.get(), video ? L"VideoInput" : L"AudioInput"); }
};

TEST_F(NetRenderTest, TwoFiltersSendOneDatagramPerSampleWithAndWithoutRelayPrefix)
{
    LoopbackSocket socket;
    RenderGraph audio(false, FeedOf({10, 20, true, 0}));
    RenderGraph video(true, FeedOf({5, 100, false, 0}));
    ASSERT_EQ(audio.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(video.replyWait->SetReplyWait(FALSE), S_OK);
    // Both filters send to the same socket, so the datagrams can be told apart only by the order
    // in which the graphs are run.
    ASSERT_EQ(audio.target->SetTarget(kLoopback, socket.Port()), S_OK);
    ASSERT_EQ(video.target->SetTarget(kLoopback, socket.Port()), S_OK);
    ASSERT_EQ(audio.target->SetAudioPrefix(7), S_OK);
    ASSERT_EQ(audio.target->SetVideoPrefix(9), S_OK);  // the other pin's: not used
    ASSERT_EQ(audio.Connect(false), S_OK);
    ASSERT_EQ(video.Connect(true), S_OK);

    // The filter is no renderer the graph waits for: the datagrams tell.
    ASSERT_TRUE(SUCCEEDED(audio.g.control->Run()));
    // All five audio datagrams are collected before the video graph starts. This puts audio at
    // positions 0 to 4 and video at 5 to 9, which the checks below rely on.
    auto datagrams = socket.ReceiveCount(5, 15000);
    ASSERT_TRUE(SUCCEEDED(video.g.control->Run()));
    for (auto& datagram : socket.ReceiveCount(5, 15000))
        datagrams.push_back(std::move(datagram));
    // Nothing more follows.
    for (auto& datagram : socket.ReceiveAll(200))
        datagrams.push_back(std::move(datagram));
    audio.g.control->Stop();
    video.g.control->Stop();

    // Audio: only its sync samples (0, 2, 4, ...), each behind the prefix.
    ASSERT_EQ(datagrams.size(), 5u + 5u);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const auto& d = datagrams[std::size_t(n)].data;
        int sample = 2 * n;
        // Four prefix bytes, one header byte, then the sample. For n = 3 the sample is number 6
        // with 26 bytes, which makes 31 in all.
        ASSERT_EQ(d.size(), 4u + 1u + std::size_t(20 + sample));
        EXPECT_EQ(d[0], 7);
        EXPECT_EQ(d[1] | d[2] | d[3], 0);
        // The header carries the sequence number above a low bit that is set in each of these
        // datagrams. The number counts datagrams sent, not samples received: sample 6 is the
        // fourth one sent and has header 3 * 2 + 1 = 7.
        EXPECT_EQ(d[4], (n << 1) | 1);
        EXPECT_EQ(d[5], sample);
    }
    // Video: every sample, no prefix.
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const auto& d = datagrams[std::size_t(5 + n)].data;
        // Without a prefix the header comes first: for n = 2 the datagram has 103 bytes, header 5
        // and payload bytes of 2.
        ASSERT_EQ(d.size(), 1u + std::size_t(100 + n));
        EXPECT_EQ(d[0], (n << 1) | 1);
        EXPECT_EQ(d[1], n);
    }

    DWORD samples = 0, bytes = 0, failures = 0, elapsed = 0;
    ASSERT_EQ(audio.stat->GetStat(FALSE, &samples, &bytes, &failures, &elapsed), S_OK);
    EXPECT_EQ(samples, 5u);
    // The byte count covers the sample data alone, 120 here; the prefix and header bytes of the
    // five datagrams are not in it.
    EXPECT_EQ(bytes, 20u + 22u + 24u + 26u + 28u);
    EXPECT_EQ(failures, 0u);
    ASSERT_EQ(video.stat->GetStat(TRUE, &samples, &bytes, &failures, &elapsed), S_OK);
    EXPECT_EQ(samples, 5u);
    EXPECT_EQ(bytes, 100u + 101u + 102u + 103u + 104u);
}

TEST_F(NetRenderTest, WithoutDestinationNothingIsSent)
{
    // The render takes each sample before the source asks for the next: once
    // asked for the end, the source has handed every sample over.
    std::atomic<int> asked{0};
    // The source calls this with i = 0 to 4 for samples and with i = 5 for the end, so the sixth
    // question marks the end. The counter is captured by reference and therefore declared before
    // the graph that uses it.
    RenderGraph video(true, [&asked, feed = FeedOf({5, 10, false, 0})](int i) {
        asked = i + 1;
        return feed(i);
    });
    ASSERT_EQ(video.replyWait->SetReplyWait(FALSE), S_OK);
    ASSERT_EQ(video.Connect(true), S_OK);
    ASSERT_TRUE(SUCCEEDED(video.g.control->Run()));
    WaitUntil([&] { return asked >= 6; });
    EXPECT_EQ(asked, 6);
    video.g.control->Stop();
    DWORD samples = 1, bytes = 1, failures = 1, elapsed = 0;
    ASSERT_EQ(video.stat->GetStat(TRUE, &samples, &bytes, &failures, &elapsed), S_OK);
    // Samples dropped for want of a destination count neither as sent nor as failures.
    EXPECT_EQ(samples + bytes + failures, 0u);
}

TEST_F(NetRenderTest, FirstReplyProbeFromTheDestinationRetargetsTheStream)
{
    LoopbackSocket configured, prober, other;
    // A thousand samples with a delay of 20 ms each keep the stream running well beyond the waits
    // below.
    RenderGraph video(true, FeedOf({1000, 10, false, 20}));
    ASSERT_EQ(video.target->SetTarget(kLoopback, configured.Port()), S_OK);
    ASSERT_EQ(video.Connect(true), S_OK);
    ASSERT_TRUE(SUCCEEDED(video.g.control->Run()));
    // The stream must be reaching its configured destination before any probe is sent, or a later
    // change of target would prove nothing.
    ASSERT_TRUE(configured.Receive(5000));

    // The filter listens for probes two ports above its destination port.
    const uint16_t probePort = uint16_t(configured.Port() + 2);
    // Not probes: two bytes, or another byte.
    ASSERT_TRUE(other.SendTo(probePort, {'B', 'B'}));
    ASSERT_TRUE(other.SendTo(probePort, {'A'}));
    Sleep(200);
    EXPECT_TRUE(configured.Receive(5000));
    EXPECT_FALSE(other.Receive(0));

    // A single 'B' is a probe. The stream then goes to the address and port it came from, so the
    // prober's own socket receives it.
    ASSERT_TRUE(prober.SendTo(probePort, {'B'}));
    ASSERT_TRUE(prober.Receive(5000));
    // Only the first probe counts.
    ASSERT_TRUE(other.SendTo(probePort, {'B'}));
    Sleep(300);
    // Empties all three queues of datagrams sent before the second probe was handled, so that the
    // checks below see only what is sent from here on.
    configured.ReceiveAll(0);
    other.ReceiveAll(0);
    prober.ReceiveAll(0);
    EXPECT_TRUE(prober.Receive(5000));
    // At 20 ms a sample, 300 ms is time for about fifteen datagrams. The configured socket needs
    // no wait of its own after that.
    EXPECT_FALSE(other.Receive(300));
    EXPECT_FALSE(configured.Receive(0));
    video.g.control->Stop();
}

TEST_F(NetRenderTest, PropertyPageEditsTheDestinationAndRefusesWhatIsNone)
{
    Ref<IBaseFilter> render;
    ASSERT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
    Ref<IRenderAddress> address;
    ASSERT_EQ(render->QueryInterface(IID_IRenderAddress, address.outVoid()), S_OK);
    ASSERT_EQ(address->SetAddress("10.1.2.3"), S_OK);

    Ref<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_RenderAddressPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               page.outVoid()),
              S_OK);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"Server Settings");
    CoTaskMemFree(info.pszTitle);

    PageSite site;
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    IUnknown* object = render.get();
    ASSERT_EQ(page->SetObjects(1, &object), S_OK);
    HWND parent = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    RECT rect{0, 0, 300, 200};
    ASSERT_EQ(page->Activate(parent, &rect, FALSE), S_OK);
    // The page creates its dialog as a child of the window given to Activate, and here it is the
    // only child.
    HWND dialog = FindWindowExA(parent, nullptr, nullptr, nullptr);
    HWND edit = GetDlgItem(dialog, 1001);
    ASSERT_TRUE(edit);
    char text[64] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "10.1.2.3");
    // Filling the edit field from the filter must not count as a change by the user.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    SetWindowTextA(edit, "255.255.255.255");
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_GT(site.dirty, 0);
    // A refused address leaves the page dirty and the filter at its old destination, so the edit
    // can still be corrected and applied.
    EXPECT_EQ(page->Apply(), E_INVALIDARG);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    char current[16] = {};
    address->GetAddress(current);
    EXPECT_STREQ(current, "10.1.2.3");

    SetWindowTextA(edit, "10.9.8.7");
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    address->GetAddress(current);
    EXPECT_STREQ(current, "10.9.8.7");

    // Undone in reverse: the dialog goes before its parent window, and the filter is let go before
    // the site.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    // The site is a local object declared after the page and so destroyed before it; the page must
    // not keep a pointer to it.
    page->SetPageSite(nullptr);
    DestroyWindow(parent);
}

TEST_F(NetRenderTest, PropertyPageLetsGoOfTheFilterWhenDestroyedWhileBound)
{
    Ref<IBaseFilter> render;
    ASSERT_EQ(CreateFilter(CLSID_KOVIRRender, render.out()), S_OK);
    Ref<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_RenderAddressPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               page.outVoid()),
              S_OK);
    IUnknown* object = render.get();
    ASSERT_EQ(page->SetObjects(1, &object), S_OK);
    page.reset();
    // Release returns the count that remains, so this pair reads it without changing it. One means
    // only the test's own reference is left; a reference kept by the destroyed page would make it
    // two.
    render->AddRef();
    EXPECT_EQ(render->Release(), 1u);
}

}  // namespace
