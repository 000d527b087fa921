// The multipoint render filter of KOVIRRenderMP.dll, created through COM as the
// test prefix registered it: its settings and address rules, samples sent to
// several points on loopback, reply probes, the address page and registration.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <support/DShowTestSupport.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "MultipointInterfaces.h"

namespace {

// The video pin listens for reply probes on this fixed port, so a test that connects that pin
// needs it free on the machine.
constexpr uint16_t kVideoProbePort = 1978;

// A UDP socket on a loopback port that the system chose.
class Receiver {
public:
    // Leaves the port at 0 in bind, which makes the system pick a free one, and reads the choice
    // back with getsockname. Winsock must be running already, which the fixture's SetUp sees to
    // before a test body creates a receiver.
    Receiver() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        int length = sizeof local;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        // UDP drops what does not fit in the receive buffer. One test sends 129 datagrams before
        // reading the first, others use 32001-byte ones, so the buffer is raised to 1 MiB.
        int size = 1 << 20;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    }
    ~Receiver() { closesocket(m_socket); }
    // A copy would close the same socket a second time.
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    uint16_t Port() const { return m_port; }
    // The next datagram, or nothing within the time.
    std::optional<std::vector<uint8_t>> Next(DWORD ms = 2000) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        // Splits the time into seconds and microseconds: 2000 ms gives 2 and 0, 1500 ms gives 1
        // and 500000. With 0 the select call just polls, which the tests use to check that nothing
        // has arrived.
        timeval wait{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1)
            return std::nullopt;
        // Larger than any UDP datagram, so a datagram arrives whole and its length can be compared
        // exactly.
        std::vector<uint8_t> data(65536);
        int got = recv(m_socket, reinterpret_cast<char*>(data.data()), static_cast<int>(data.size()), 0);
        if (got < 0)
            return std::nullopt;
        data.resize(static_cast<size_t>(got));
        return data;
    }
    // Sends a reply probe (or any bytes) from this socket to a port of the host.
    void SendTo(uint16_t port, const char* bytes, int length) {
        // Uses the receiving socket itself, so the source port of the probe is Port(), and a point
        // redirected by it sends to this receiver.
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
    uint16_t m_port = 0;
};

// A source whose samples the test hands over one by one.
class GatedSource : public CSource {
public:
    // The stream adds itself to the filter's pins in its base constructor, and CSource deletes its
    // pins when it is destroyed, so m_stream needs no delete here.
    explicit GatedSource(const GUID& major) : CSource("Gated source", nullptr, GUID_NULL) {
        HRESULT hr = S_OK;
        m_stream = new Stream(this, major, &hr);
    }

    // A sample of `length` bytes counting up from `first`; waits until it was delivered.
    HRESULT Push(LONG length, bool sync, BYTE first = 0) {
        // Hands one sample to the streaming thread and returns what delivering it gave, or E_ABORT
        // after five seconds. The result count is taken under the same lock as the queueing, so
        // the result of this very sample cannot slip in before it is counted. One call at a time
        // is assumed, since the last result is returned.
        size_t before;
        {
            CAutoLock lock(&m_queueLock);
            m_queue.push_back({length, sync, first});
            before = m_results.size();
        }
        m_ready.Set();
        // Subtracting first and testing the sign keeps the deadline right when the tick counter
        // wraps. The sleep runs after the lock of the loop body is released, so the streaming
        // thread can store its result.
        for (DWORD deadline = GetTickCount() + 5000; static_cast<LONG>(deadline - GetTickCount()) > 0; Sleep(2)) {
            CAutoLock lock(&m_queueLock);
            if (m_results.size() > before)
                return m_results.back();
        }
        return E_ABORT;
    }

private:
    struct Item {
        LONG length;
        bool sync;
        BYTE first;
    };
    struct Stream : CSourceStream {
        Stream(GatedSource* owner, const GUID& major, HRESULT* phr)
            : CSourceStream("Gated stream", phr, owner, L"Out"), owner(owner), major(major) {}
        // Offers just a major type, with no subtype or format. Samples differ in length, hence the
        // variable size.
        HRESULT GetMediaType(CMediaType* pmt) override {
            pmt->InitMediaType();
            pmt->SetType(&major);
            pmt->SetSubtype(&GUID_NULL);
            pmt->SetFormatType(&GUID_NULL);
            pmt->SetVariableSize();
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* request) override {
            // With a single buffer the next sample cannot be filled until the current one is
            // released. 32001 bytes is one more than the filter sends, so that the oversize case
            // can be produced.
            request->cBuffers = 1;
            request->cbBuffer = 32001;
            request->cbAlign = 1;
            ALLOCATOR_PROPERTIES actual{};
            return alloc->SetProperties(request, &actual);
        }
        // Blocks the streaming thread until the test has queued an item. It also has to watch for
        // thread commands, or stopping the graph would wait forever on an empty queue; S_FALSE
        // then ends the base class's loop, which sends an end of stream.
        HRESULT FillBuffer(IMediaSample* sample) override {
            for (;;) {
                {
                    CAutoLock lock(&owner->m_queueLock);
                    if (!owner->m_queue.empty()) {
                        Item item = owner->m_queue.front();
                        owner->m_queue.pop_front();
                        BYTE* data = nullptr;
                        sample->GetPointer(&data);
                        // The value wraps at 256: starting from 7, byte 249 is 0 again. Datagram()
                        // counts in the same way.
                        for (LONG i = 0; i < item.length; ++i)
                            data[i] = static_cast<BYTE>(item.first + i);
                        sample->SetActualDataLength(item.length);
                        sample->SetSyncPoint(item.sync);
                        return S_OK;
                    }
                }
                Command command;
                // This only looks at the command; it stays pending for the base class's thread
                // procedure to take and answer.
                if (CheckRequest(&command))
                    return S_FALSE;
                // The short timeout bounds how long a stop command can go unnoticed, since a
                // command does not set this event.
                owner->m_ready.Wait(20);
            }
        }
        // Stores the result after the base class has passed the sample downstream, so when Push
        // returns the filter has already handled it.
        HRESULT Deliver(IMediaSample* sample) override {
            HRESULT hr = CSourceStream::Deliver(sample);
            CAutoLock lock(&owner->m_queueLock);
            owner->m_results.push_back(hr);
            return hr;
        }
        GatedSource* owner;
        GUID major;
    };

    Stream* m_stream;
    // Guards m_queue and m_results, which the test thread and the streaming thread share.
    CCritSec m_queueLock;
    CAMEvent m_ready;
    std::deque<Item> m_queue;
    std::vector<HRESULT> m_results;
};

// Returns null when the interface is refused; otherwise the pointer carries a reference, which the
// callers here hand to a Ref.
template <class I>
I* Query(IUnknown* object, const IID& iid) {
    I* p = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return p;
}

// Reads the address from the user's profile settings, where the filter keeps it. "(none)" stands
// for a missing key and so differs from an empty value.
std::string StoredAddress() {
    char text[64] = {};
    GetProfileStringA("KVNetwork", "AddressTo", "(none)", text, sizeof text);
    return text;
}

std::string AddressOf(IRenderAddressMP* render) {
    // The "x" shows that the filter really wrote the buffer: an empty result means it stored a
    // terminator. 16 bytes hold the longest dotted text.
    char text[16] = "x";
    EXPECT_EQ(render->GetAddress(text), S_OK);
    return text;
}

class MultipointRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        // A null value deletes the key, so each test starts from the filter's default and not from
        // an address that an earlier test stored.
        WriteProfileStringA("KVNetwork", "AddressTo", nullptr);
    }
    // Runs after the test body's locals are gone, so sockets are closed and COM pointers released
    // before both libraries shut down.
    void TearDown() override {
        WSACleanup();
        CoUninitialize();
    }
    // Goes through the registry, so the filter must be registered before these tests run.
    static HRESULT Create(IBaseFilter** filter) {
        return CoCreateInstance(CLSID_KOVIRRenderMP, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(filter));
    }
};

// A sample as it leaves: sequence byte, then bytes counting up from `first`.
std::vector<uint8_t> Datagram(int sequence, bool sync, LONG length, BYTE first) {
    std::vector<uint8_t> d(static_cast<size_t>(length) + 1);
    // Number 3 with sync gives 3 << 1 | 1 = 7; number 1 without it gives 2.
    d[0] = static_cast<uint8_t>(sequence << 1 | (sync ? 1 : 0));
    for (LONG i = 0; i < length; ++i)
        d[static_cast<size_t>(i) + 1] = static_cast<uint8_t>(first + i);
    return d;
}

TEST_F(MultipointRenderTest, SettingsFollowTheAddressRules) {
    Ref<IBaseFilter> filter;
    ASSERT_EQ(Create(filter.out()), S_OK);
    Ref<IRenderAddressMP> address(Query<IRenderAddressMP>(filter.get(), IID_IRenderAddressMP));
    Ref<IRenderPoints> points(Query<IRenderPoints>(filter.get(), IID_IRenderPoints));
    Ref<ISpecifyPropertyPages> pages(Query<ISpecifyPropertyPages>(filter.get(), IID_ISpecifyPropertyPages));
    ASSERT_TRUE(address && points && pages);
    Ref<IUnknown> persist;
    EXPECT_EQ(filter->QueryInterface(IID_IPersistStream, persist.outVoid()), E_NOINTERFACE);

    // The default "255.255.255.255" is no destination.
    EXPECT_EQ(AddressOf(address.get()), "");
    EXPECT_EQ(address->GetAddress(nullptr), E_POINTER);
    EXPECT_EQ(address->SetAddress(nullptr), E_POINTER);
    // One set of rules serves all three calls, and a malformed text is refused before the list is
    // searched.
    for (const char* refused : {"", "10.1.2", "10.1.2.300", "host", "010.1.2.3", "255.255.255.255", "0.0.0.0"}) {
        EXPECT_EQ(address->SetAddress(refused), E_INVALIDARG) << refused;
        EXPECT_EQ(points->AddPoint(refused, 5000), E_INVALIDARG) << refused;
        EXPECT_EQ(points->RemovePoint(refused), E_INVALIDARG) << refused;
    }
    // None of the refused texts reached the profile.
    EXPECT_EQ(StoredAddress(), "(none)");
    EXPECT_EQ(address->SetAddress("10.1.2.3"), S_OK);
    EXPECT_EQ(AddressOf(address.get()), "10.1.2.3");
    EXPECT_EQ(StoredAddress(), "10.1.2.3");
    // A refused text leaves the earlier address in force.
    EXPECT_EQ(address->SetAddress("bad"), E_INVALIDARG);
    EXPECT_EQ(AddressOf(address.get()), "10.1.2.3");
    int reserved = 0;
    EXPECT_EQ(address->Reserved1(nullptr), E_POINTER);
    EXPECT_EQ(address->Reserved1(&reserved), E_NOTIMPL);
    EXPECT_EQ(address->Reserved2(1, 2), E_NOTIMPL);

    EXPECT_EQ(points->AddPoint(nullptr, 5000), E_POINTER);
    EXPECT_EQ(points->RemovePoint(nullptr), E_POINTER);
    // A well-formed address that is not in the list gives E_FAIL, unlike the E_INVALIDARG for a
    // malformed one.
    EXPECT_EQ(points->RemovePoint("10.0.0.9"), E_FAIL);
    EXPECT_EQ(points->AddPoint("10.0.0.9", 5000), S_OK);
    EXPECT_EQ(points->RemovePoint("10.0.0.9"), S_OK);
    EXPECT_EQ(points->SetFlag(TRUE), S_OK);

    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(list.pElems[0], CLSID_RenderStreamControlMP));
    // The page array was allocated for the caller, who has to free it.
    CoTaskMemFree(list.pElems);

    Ref<IPin> video(FindPinOf(filter.get(), L"VideoInput")), audio(FindPinOf(filter.get(), L"AudioInput"));
    ASSERT_TRUE(video && audio);
    // The pins decide on the major type here: no subtype or format is set, and the video pin
    // answers S_FALSE to audio.
    CMediaType videoType(&MEDIATYPE_Video), audioType(&MEDIATYPE_Audio);
    EXPECT_EQ(video->QueryAccept(&videoType), S_OK);
    EXPECT_EQ(video->QueryAccept(&audioType), S_FALSE);
    EXPECT_EQ(audio->QueryAccept(&audioType), S_OK);

    // The next filter starts from the stored address; a stored text that is no
    // address leaves it without one.
    Ref<IBaseFilter> second;
    ASSERT_EQ(Create(second.out()), S_OK);
    Ref<IRenderAddressMP> secondAddress(Query<IRenderAddressMP>(second.get(), IID_IRenderAddressMP));
    EXPECT_EQ(AddressOf(secondAddress.get()), "10.1.2.3");
    // Written past the filter, because SetAddress would refuse such a text.
    WriteProfileStringA("KVNetwork", "AddressTo", "nowhere");
    Ref<IBaseFilter> third;
    ASSERT_EQ(Create(third.out()), S_OK);
    Ref<IRenderAddressMP> thirdAddress(Query<IRenderAddressMP>(third.get(), IID_IRenderAddressMP));
    EXPECT_EQ(AddressOf(thirdAddress.get()), "");
}

TEST_F(MultipointRenderTest, EachSampleGoesToEveryPointAndProbesRetargetThem) {
    Receiver a, b, c, d;
    Ref<IBaseFilter> filter, srcRef;
    ASSERT_EQ(Create(filter.out()), S_OK);
    Ref<IRenderPoints> points(Query<IRenderPoints>(filter.get(), IID_IRenderPoints));
    ASSERT_EQ(points->AddPoint("127.0.0.1", a.Port()), S_OK);
    ASSERT_EQ(points->AddPoint("127.0.0.1", b.Port()), S_OK);
    // The same target is added a second time on purpose: the list does not merge duplicates, so A
    // gets two copies of each sample.
    ASSERT_EQ(points->AddPoint("127.0.0.1", a.Port()), S_OK);
    auto* source = Hold(new GatedSource(MEDIATYPE_Video), srcRef);
    TestGraph g;
    ASSERT_EQ(g.Add(srcRef.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(filter.get(), L"VideoRender"), S_OK);
    ASSERT_EQ(g.Connect(srcRef.get(), L"Out", filter.get(), L"VideoInput"), S_OK);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));

    // Three datagrams per sample, in list order: A, B, A.
    ASSERT_EQ(source->Push(3, true, 10), S_OK);
    // The number belongs to the sample and not to the datagram, so all three copies carry 0.
    EXPECT_EQ(a.Next(), Datagram(0, true, 3, 10));
    EXPECT_EQ(a.Next(), Datagram(0, true, 3, 10));
    EXPECT_EQ(b.Next(), Datagram(0, true, 3, 10));
    // Nothing leaves for an empty sample or one over 32000 bytes, and neither
    // takes a sequence number; 32000 bytes leave whole.
    EXPECT_EQ(source->Push(0, true), S_OK);
    EXPECT_EQ(source->Push(32001, true), S_OK);
    ASSERT_EQ(source->Push(32000, false, 7), S_OK);
    EXPECT_EQ(b.Next(), Datagram(1, false, 32000, 7));
    EXPECT_EQ(a.Next(), Datagram(1, false, 32000, 7));
    EXPECT_EQ(a.Next(), Datagram(1, false, 32000, 7));

    // The first point of the address goes; B and the second A stay.
    ASSERT_EQ(points->RemovePoint("127.0.0.1"), S_OK);
    ASSERT_EQ(source->Push(2, true, 1), S_OK);
    EXPECT_EQ(b.Next(), Datagram(2, true, 2, 1));
    EXPECT_EQ(a.Next(), Datagram(2, true, 2, 1));

    // A reply probe from C turns the first point (B) towards C; a second probe
    // from D changes nothing, and neither does a two-byte one.
    c.SendTo(kVideoProbePort, "B", 1);
    // Nothing reports that the probe was taken in, so the test gives it time before the next
    // sample.
    Sleep(100);
    ASSERT_EQ(source->Push(2, true, 2), S_OK);
    EXPECT_EQ(c.Next(), Datagram(3, true, 2, 2));
    EXPECT_EQ(a.Next(), Datagram(3, true, 2, 2));
    d.SendTo(kVideoProbePort, "BB", 2);
    d.SendTo(kVideoProbePort, "B", 1);
    Sleep(100);
    ASSERT_EQ(source->Push(2, true, 3), S_OK);
    ASSERT_EQ(source->Push(2, true, 4), S_OK);
    EXPECT_EQ(c.Next(), Datagram(4, true, 2, 3));
    EXPECT_EQ(c.Next(), Datagram(5, true, 2, 4));
    EXPECT_EQ(a.Next(), Datagram(4, true, 2, 3));
    EXPECT_EQ(a.Next(), Datagram(5, true, 2, 4));
    // Every sample has been delivered by now, so polling without a wait is enough to see that B
    // and D got nothing.
    EXPECT_FALSE(b.Next(0));
    EXPECT_FALSE(d.Next(0));

    // A new run starts the sequence again.
    g.control->Stop();
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    ASSERT_EQ(source->Push(1, true, 9), S_OK);
    // The redirected point outlives the stop: C is still served first, while the number is back at
    // 0.
    EXPECT_EQ(c.Next(), Datagram(0, true, 1, 9));
    EXPECT_EQ(a.Next(), Datagram(0, true, 1, 9));
    g.control->Stop();
}

TEST_F(MultipointRenderTest, AudioPinSendsOnlySyncPointsAndSequenceWraps) {
    Receiver a;
    Ref<IBaseFilter> filter, srcRef;
    ASSERT_EQ(Create(filter.out()), S_OK);
    Ref<IRenderPoints> points(Query<IRenderPoints>(filter.get(), IID_IRenderPoints));
    ASSERT_EQ(points->AddPoint("127.0.0.1", a.Port()), S_OK);
    auto* source = Hold(new GatedSource(MEDIATYPE_Audio), srcRef);
    TestGraph g;
    ASSERT_EQ(g.Add(srcRef.get(), L"Source"), S_OK);
    ASSERT_EQ(g.Add(filter.get(), L"AudioRender"), S_OK);
    ASSERT_EQ(g.Connect(srcRef.get(), L"Out", filter.get(), L"AudioInput"), S_OK);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));

    // The sample is accepted but not sent, and it takes no number: the first datagram to arrive
    // below has number 0 and the content of the first sync sample.
    ASSERT_EQ(source->Push(4, false, 1), S_OK);
    // 129 samples take the number past its wrap: sample 127 has sequence byte 0xFF, and sample 128
    // starts again with 0x01.
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(source->Push(1, true, static_cast<BYTE>(i)), S_OK);
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(a.Next(), Datagram(i % 128, true, 1, static_cast<BYTE>(i))) << i;
    EXPECT_FALSE(a.Next(0));

    // After the end of the stream the socket is closed: samples fail.
    Ref<IPin> in(FindPinOf(filter.get(), L"AudioInput"));
    // Called straight on the input pin, so the source keeps its thread and can still push one more
    // sample.
    EXPECT_EQ(in->EndOfStream(), S_OK);
    // This has to be the last push: after a failed delivery the source's loop ends, and another
    // would run into the timeout.
    EXPECT_EQ(source->Push(1, true), E_FAIL);
    g.control->Stop();
}

TEST_F(MultipointRenderTest, ConnectionFailsWhileTheProbePortIsTaken) {
    // Takes the probe port on all local addresses before the filter can.
    SOCKET taken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kVideoProbePort);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    Ref<IBaseFilter> filter, srcRef;
    ASSERT_EQ(Create(filter.out()), S_OK);
    Hold(new GatedSource(MEDIATYPE_Video), srcRef);
    TestGraph g;
    g.Add(srcRef.get(), L"Source");
    g.Add(filter.get(), L"VideoRender");
    // The pin needs its probe port when it is connected, so the conflict shows here and not later
    // at Run.
    EXPECT_TRUE(FAILED(g.Connect(srcRef.get(), L"Out", filter.get(), L"VideoInput")));
    closesocket(taken);
    // The same filter connects in the same graph once the port is free, so the failed attempt left
    // nothing behind that blocks a retry.
    EXPECT_EQ(g.Connect(srcRef.get(), L"Out", filter.get(), L"VideoInput"), S_OK);
}

TEST_F(MultipointRenderTest, AddressPageShowsAndAppliesTheAddress) {
    Ref<IBaseFilter> filter;
    ASSERT_EQ(Create(filter.out()), S_OK);
    Ref<IRenderAddressMP> address(Query<IRenderAddressMP>(filter.get(), IID_IRenderAddressMP));
    ASSERT_EQ(address->SetAddress("10.0.0.5"), S_OK);
    Ref<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_RenderStreamControlMP, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               page.outVoid()),
              S_OK);
    PROPPAGEINFO info{sizeof info};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"Server Settings");
    // The page allocated these strings for the caller. CoTaskMemFree accepts null, so absent ones
    // need no check.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    PageSite site;
    // The page gets its site and its object before it is activated, so the dialog can show the
    // filter's address as soon as it exists.
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    IUnknown* object = filter.get();
    ASSERT_EQ(page->SetObjects(1, &object), S_OK);
    HWND parent = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(parent, nullptr);
    RECT rect{0, 0, 300, 200};
    ASSERT_EQ(page->Activate(parent, &rect, FALSE), S_OK);
    // The frame was created without children, so its first child is the page's dialog.
    HWND dialog = GetWindow(parent, GW_CHILD);
    HWND edit = GetDlgItem(dialog, 1001);
    ASSERT_NE(edit, nullptr);
    char text[64] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "10.0.0.5");

    // Changing the text notifies the dialog just as typing would, which marks the page dirty and
    // reports that to the site.
    SetWindowTextA(edit, "10.0.0.6");
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_TRUE(site.status & PROPPAGESTATUS_DIRTY);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(AddressOf(address.get()), "10.0.0.6");
    // 600 is over 255, so Apply fails and the filter keeps the address applied before.
    SetWindowTextA(edit, "10.0.0.600");
    EXPECT_TRUE(FAILED(page->Apply()));
    EXPECT_EQ(AddressOf(address.get()), "10.0.0.6");

    // Takes the page down in reverse: the dialog, then the filter, then the site. The site is a
    // local declared after the page and is destroyed first, so the page must let go of it here.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    DestroyWindow(parent);
}

TEST_F(MultipointRenderTest, RegistrationListsTheFilterAndItsPage) {
    Ref<ICreateDevEnum> devices;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               devices.outVoid()),
              S_OK);
    Ref<IEnumMoniker> monikers;
    // An empty category would give S_FALSE and no enumerator, so the check for S_OK also protects
    // the loop.
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, monikers.out(), 0), S_OK);
    bool found = false;
    for (Ref<IMoniker> moniker; monikers->Next(1, moniker.out(), nullptr) == S_OK;) {
        Ref<IPropertyBag> bag;
        ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid()), S_OK);
        VARIANT name;
        VariantInit(&name);
        // The type is checked before the string is read, because another kind of value would leave
        // no valid string in the variant.
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR &&
            std::wstring(name.bstrVal) == L"KOVIRRenderMP") {
            Ref<IBaseFilter> filter;
            // The name alone is not enough: the entry must also create a filter that reports the
            // expected class.
            ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.outVoid()), S_OK);
            CLSID clsid{};
            filter->GetClassID(&clsid);
            found = IsEqualCLSID(clsid, CLSID_KOVIRRenderMP);
        }
        // Frees the string that Read returned, for matching and other entries alike.
        VariantClear(&name);
    }
    EXPECT_TRUE(found);
    char text[MAX_PATH] = {};
    LONG size = sizeof text;
    // Reads the key's default value, which for a class key is its display name. The size goes in
    // as the buffer's capacity and comes back as the length.
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{43C63B60-964D-11D4-87A4-0000E8E43113}", text, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "Render Stream Control");
}

}  // namespace
