// The transport over real sockets under Wine: against the test server (a
// native program reached on loopback) and against bare Winsock peers.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "com/trace.h"
#include "lmtest/MessagePump.h"
#include "lmtest/TestServer.h"
#include "transport/NetChannel.h"
#include "transport/TransportSettings.h"
#include "wire/StreamCipher.h"

namespace {

// In network byte order, so it goes into sin_addr.s_addr unchanged and compares directly with the
// addresses that connections report.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// A copy of the fields the tests compare, which outlives the record it came from. The channel is
// kept as its handle, so an entry keeps no connection alive.
struct Taken {
  LPARAM channel;
  uint32_t type;
  uint32_t variant;
  uint32_t value;  // MSG_CALL_SIGNAL value, MSG_ERROR code, blob length
  uint32_t local;  // MSG_ERROR local flag
  std::string text;
};

// An owner window on this thread that takes one record per notification, as
// the client's windows do, and lets go of a connection at MSG_CLOSED.
class RecordSink {
 public:
  // The handler captures this, so the sink must stay where it was built. It claims only
  // WM_TRANSPORT_RECORD and returns false for other messages.
  RecordSink()
      : m_window([this](UINT message, WPARAM, LPARAM lParam) {
          if (message != WM_TRANSPORT_RECORD) return false;
          Take(lParam);
          return true;
        }) {
    window = m_window.handle();
  }

  // Records are taken only while this thread pumps messages. A test that calls Sleep instead
  // therefore plays an owner that takes nothing.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
    return lmtest::PumpUntil(done, timeoutMs);
  }
  void Pump(DWORD ms) { lmtest::PumpFor(ms); }
  // Looks through everything taken so far, so WaitFor returns at once for a record that came
  // earlier.
  bool Has(LPARAM channel, uint32_t type) const {
    for (const Taken& t : records) {
      if (t.channel == channel && t.type == type) return true;
    }
    return false;
  }
  bool WaitFor(LPARAM channel, uint32_t type, DWORD timeoutMs = 10000) {
    return PumpUntil([&] { return Has(channel, type); }, timeoutMs);
  }
  // Keeps the order of arrival and leaves out other channels, so a test can compare one
  // connection's whole history even while several are open.
  std::vector<Taken> Of(LPARAM channel) const {
    std::vector<Taken> taken;
    for (const Taken& t : records) {
      if (t.channel == channel) taken.push_back(t);
    }
    return taken;
  }
  static std::vector<uint32_t> Types(const std::vector<Taken>& taken) {
    std::vector<uint32_t> types;
    for (const Taken& t : taken) types.push_back(t.type);
    return types;
  }

  HWND window = nullptr;
  std::vector<Taken> records;
  std::vector<CNetConnectionPtr> accepted;
  std::function<void()> onRecord;  // after each record taken
  int notifications = 0;
  int stale = 0;

 private:
  // One notification: the channel's next record, as the client's windows take it.
  void Take(LPARAM lParam) {
    // Counted before the handle is looked up, so it includes notifications for deleted channels.
    // Comparing it with the number of records shows whether there was one notification for each.
    ++notifications;
    CNetChannelPtr channel = CNetChannel::FromHandle(lParam);
    RECORD_HEADER* record = nullptr;
    if (!channel) {
      // The handle no longer names a live channel, which is normal for a message still queued when
      // its channel was deleted.
      ++stale;
      return;
    }
    if (!channel->TakeRecord(record)) return;
    // The record is freed below, so the values and texts the tests need are copied out first.
    Taken taken{lParam, record->type, record->variant, 0, 0, {}};
    switch (record->type) {
      case MSG_CALL_SIGNAL: taken.value = static_cast<MSG_CALL_SIGNAL_RECORD*>(record)->value; break;
      case MSG_CLOSE_TEXT: taken.text = static_cast<MSG_CLOSE_TEXT_RECORD*>(record)->text; break;
      case MSG_PEER_DATA: taken.value = static_cast<MSG_PEER_DATA_RECORD*>(record)->dataLength; break;
      case MSG_ERROR: {
        auto* error = static_cast<MSG_ERROR_RECORD*>(record);
        taken.value = error->code;
        taken.local = error->local;
        taken.text = error->text;
        break;
      }
      // This pointer keeps the accepted connection alive until the test ends; TearDown clears the
      // list before it counts live channels.
      case MSG_ACCEPTED: accepted.push_back(CNetConnection::FromHandle(lParam)); break;
      case MSG_CLOSED: channel->Detach(); break;
    }
    records.push_back(taken);
    FreeRecord(record);
    // Runs after the record is stored and freed, so the callback already finds it at the end of
    // records.
    if (onRecord) onRecord();
  }

  // Declared last, so it is destroyed first: the handler cannot run once the records and pointers
  // above it are gone.
  lmtest::MessageWindow m_window;
};

// A small record whose value serves as a sequence number, so lost, repeated or reordered records
// show up in a comparison.
MSG_CALL_SIGNAL_RECORD Signal(uint32_t value) {
  MSG_CALL_SIGNAL_RECORD record{};
  record.type = MSG_CALL_SIGNAL;
  record.value = value;
  return record;
}

// A bare Winsock listener on 127.0.0.1 that the test drives by hand.
class BarePeer {
 public:
  BarePeer() {
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = kLoopback;
    int length = sizeof(address);
    // The port in address is still 0 here, so the system picks a free one, which getsockname then
    // reads back into port.
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_listener, 1);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~BarePeer() {
    if (peer != INVALID_SOCKET) closesocket(peer);
    closesocket(m_listener);
  }
  // Waits up to 10 seconds, so a connection that does not come fails the test instead of hanging
  // it.
  bool Accept() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_listener, &readable);
    timeval wait = {10, 0};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) return false;
    peer = accept(m_listener, nullptr, nullptr);
    return peer != INVALID_SOCKET;
  }
  // Reads until the connection ends; the number of bytes.
  size_t Drain() {
    // An orderly end gives 0 and a reset gives an error; either ends the loop, and the bytes read
    // before it still count.
    size_t total = 0;
    char chunk[65536];
    int n;
    while ((n = recv(peer, chunk, sizeof(chunk), 0)) > 0) total += static_cast<size_t>(n);
    return total;
  }

  uint16_t port = 0;
  SOCKET peer = INVALID_SOCKET;

 private:
  SOCKET m_listener;
};

// The bytes a peer sends for these frames: enciphered as one stream, as a
// connection's first bytes in that direction.
std::vector<uint8_t> Enciphered(std::vector<uint8_t> plain,
                                const TRANSPORT_CIPHER_SETTINGS& settings = DefaultTransportCipherSettings()) {
  CStreamCipher cipher;
  cipher.Setup(settings);
  cipher.Encrypt(plain.data(), plain.data(), plain.size());
  return plain;
}

// n frames of the smallest kind (type 54 without fields), numbered by variant.
std::vector<uint8_t> MinimalFrames(uint32_t n) {
  std::vector<uint8_t> plain;
  plain.reserve(n * 8u);
  for (uint32_t i = 0; i < n; ++i) {
    // The last four bytes hold the variant, lowest byte first: frame 300 ends in 0x2C, 0x01, 0, 0.
    // A receiver can thus check the place of every frame.
    const uint8_t frame[8] = {0x57, MSG_VIDEO_MAIL_COUNT, 4, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                              static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 24)};
    plain.insert(plain.end(), frame, frame + 8);
  }
  return plain;
}

// Writes all bytes on a thread of its own (blocking while TCP holds it back).
class Flood {
 public:
  Flood(SOCKET s, std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
    // Started in the constructor body, when all members are initialised, although m_sent is
    // declared after m_thread.
    m_thread = std::thread([this, s] {
      size_t at = 0;
      while (at < m_bytes.size()) {
        const int chunk = static_cast<int>(std::min<size_t>(65536, m_bytes.size() - at));
        const int n = send(s, reinterpret_cast<const char*>(m_bytes.data() + at), chunk, 0);
        // A closed socket or ended connection stops the loop, and m_sent then tells how far it
        // got.
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      m_sent = at;
    });
  }
  // Waits for the writer, so a send that is held back must be able to end first: the peer reads
  // on, or the socket is closed.
  ~Flood() { Join(); }
  // The join is what makes it right to read m_sent, a plain variable, from another thread. A
  // second call finds nothing to join and returns the same count.
  size_t Join() {
    if (m_thread.joinable()) m_thread.join();
    return m_sent;
  }

 private:
  std::vector<uint8_t> m_bytes;
  std::thread m_thread;
  size_t m_sent = 0;
};

// Threads of this process.
size_t ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  size_t n = 0;
  THREADENTRY32 entry{};
  // Thread32First fails unless the structure size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system, whatever process id is passed, so the threads of
    // other processes are filtered out here.
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  }
  CloseHandle(snapshot);
  return n;
}

// A port on which nobody listens.
uint16_t UnusedPort() {
  BarePeer probe;
  return probe.port;  // closed again when probe goes
}

// Gives each test Winsock, an owner window and a place for its main connection. Every test must
// leave no channel alive, which TearDown checks. Pointers local to a test body are gone by then;
// those held by the fixture and the sink are released there.
class TransportTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    connection.reset();
    sink.accepted.clear();
    // Every connection is deleted once its owner let go and nobody holds it.
    EXPECT_TRUE(sink.PumpUntil([] { return CNetChannel::LiveChannels() == 0; }, 3000))
        << CNetChannel::LiveChannels() << " channels still alive";
    // Comes after the wait for the channels, whose sockets need Winsock until they are deleted.
    WSACleanup();
  }

  void StartServer() {
    std::string error;
    ASSERT_TRUE(server.StartFromFixture(&error)) << error;
  }
  // Connects `connection` to a bare peer, which accepts it.
  bool ConnectToPeer(BarePeer& peer) {
    connection = ConnectTo(peer.port);
    // Accept blocks without pumping messages, so MSG_CONNECTED is taken only in the WaitFor after
    // it.
    return peer.Accept() && sink.WaitFor(connection->Handle(), MSG_CONNECTED);
  }
  // Returns while the connection may still be in progress, so callers wait for MSG_CONNECTED or
  // MSG_CLOSED. Owner and peer address are set before Connect.
  CNetConnectionPtr ConnectTo(uint16_t port) {
    CNetConnectionPtr c = CNetConnection::Create();
    EXPECT_TRUE(c);
    c->SetOwner(sink.window);
    c->SetPeerAddress(kLoopback, port);
    EXPECT_TRUE(c->Connect());
    return c;
  }
  // The values of the MSG_CALL_SIGNAL records that the server received.
  std::vector<uint32_t> SignalsAtServer(size_t expected) {
    std::vector<uint32_t> values;
    // Asks at most 100 times with 99 pauses of 50 ms, about 5 seconds in all. On a time-out it
    // returns the shorter list, which the caller's comparison then reports.
    for (int attempt = 0; attempt < 100 && values.size() < expected; ++attempt) {
      if (attempt) Sleep(50);
      std::vector<std::string> log;
      EXPECT_TRUE(server.CommandLines("log", log));
      // Each request returns the log from its start, so the values are gathered anew and none is
      // counted twice.
      values.clear();
      for (const std::string& line : log) {
        const size_t at = line.find(R"("dir":"in")");
        // The comma belongs to the search text: without it, a type such as 300 would match too.
        const size_t type = line.find(R"("type":30,)");
        const size_t value = line.find(R"("value":)");
        if (at != std::string::npos && type != std::string::npos && value != std::string::npos) {
          // The text "value": is 8 characters long, so the number starts 8 places after the match;
          // stoul stops at the first character that is not a digit.
          values.push_back(static_cast<uint32_t>(std::stoul(line.substr(value + 8))));
        }
      }
    }
    return values;
  }

  lmtest::CTestServer server;
  RecordSink sink;
  CNetConnectionPtr connection;
};

TEST_F(TransportTest, RecordsKeepTheirOrderBothWaysAndClosedComesLast) {
  StartServer();
  connection = ConnectTo(server.Port());
  // Kept as a number, because the test still needs the handle after it has given up the
  // connection.
  const LPARAM handle = connection->Handle();
  ASSERT_TRUE(sink.WaitFor(handle, MSG_CONNECTED));
  EXPECT_TRUE(connection->IsOutgoing());
  EXPECT_EQ(connection->GetLocalAddress(), kLoopback);

  std::vector<uint32_t> sent;
  for (uint32_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(connection->SendRecord(Signal(i)));
    sent.push_back(i);
  }
  EXPECT_EQ(SignalsAtServer(sent.size()), sent);

  // From the server: small records, one near the largest frame, an unknown
  // type, and records written one byte per send.
  std::vector<uint32_t> expected = {MSG_CONNECTED};
  for (uint32_t i = 0; i < 20; ++i) {
    ASSERT_EQ(server.Command(R"(push last {"type":30,"value":)" + std::to_string(i) + "}"), "ok");
    expected.push_back(MSG_CALL_SIGNAL);
  }
  // The data is written in hex, two digits to a byte: 64,000 characters give the 32,000 bytes
  // checked below.
  ASSERT_EQ(server.Command(R"(push last {"type":3,"data":")" + std::string(2 * 32000, 'a') + R"("})"), "ok");
  ASSERT_EQ(server.Command(R"(push last {"type":60,"variant":5})"), "ok");
  ASSERT_EQ(server.Command("split last on"), "ok");
  ASSERT_EQ(server.Command(R"(push last {"type":5,"text":"byte by byte"})"), "ok");
  ASSERT_EQ(server.Command(R"(push last {"type":30,"value":99})"), "ok");
  ASSERT_EQ(server.Command("drop last"), "ok");
  expected.insert(expected.end(), {MSG_PEER_DATA, 60, MSG_CLOSE_TEXT, MSG_CALL_SIGNAL, MSG_CLOSED});

  ASSERT_TRUE(sink.WaitFor(handle, MSG_CLOSED));
  // Goes on pumping so that anything delivered after MSG_CLOSED would be taken and upset the
  // comparison.
  sink.Pump(200);
  const std::vector<Taken> taken = sink.Of(handle);
  // Index 0 is MSG_CONNECTED, 1 to 20 are the numbered signals, 21 is the large blob, 22 the
  // unknown type, 23 the text sent byte by byte, 24 the last signal and 25 MSG_CLOSED.
  ASSERT_EQ(RecordSink::Types(taken), expected);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(taken[1 + i].value, i);
  EXPECT_EQ(taken[21].value, 32000u);
  EXPECT_EQ(taken[22].variant, 5u);
  EXPECT_EQ(taken[23].text, "byte by byte");
  EXPECT_EQ(taken[24].value, 99u);
  // Exactly one notification per record: none lost, none extra.
  EXPECT_EQ(sink.notifications, static_cast<int>(taken.size()));
  EXPECT_FALSE(connection->SendRecord(Signal(1)));

  // Let go: the connection is deleted, and a notification that still names it
  // resolves to nothing.
  connection.reset();
  EXPECT_TRUE(sink.PumpUntil([&] { return !CNetChannel::FromHandle(handle); }, 1000));
  PostMessageA(sink.window, WM_TRANSPORT_RECORD, 0, handle);
  sink.Pump(50);
  EXPECT_EQ(sink.stale, 1);
}

TEST_F(TransportTest, AFailedConnectGivesErrorOneThenClosedAndAnEarlyCloseOnlyClosed) {
  // No listener answers, so the attempt fails: the owner sees the error and then the end, with no
  // MSG_CONNECTED between them.
  connection = ConnectTo(UnusedPort());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  const std::vector<Taken> taken = sink.Of(connection->Handle());
  ASSERT_EQ(RecordSink::Types(taken), (std::vector<uint32_t>{MSG_ERROR, MSG_CLOSED}));
  EXPECT_EQ(taken[0].value, 1u);
  EXPECT_EQ(taken[0].local, 1u);
  EXPECT_EQ(taken[0].text, "Failed to connect to another peer");

  CNetConnectionPtr early = CNetConnection::Create();
  early->SetOwner(sink.window);
  early->SetPeerAddress(kLoopback, UnusedPort());
  // Closed before it was ever connected: Connect still returns true, and the owner gets MSG_CLOSED
  // alone, without the error that the unused port gave above.
  early->Close();
  ASSERT_TRUE(early->Connect());
  ASSERT_TRUE(sink.WaitFor(early->Handle(), MSG_CLOSED));
  EXPECT_EQ(RecordSink::Types(sink.Of(early->Handle())), (std::vector<uint32_t>{MSG_CLOSED}));
}

TEST_F(TransportTest, CloseSendsTheQueueFirstAndRefusesLaterSends) {
  StartServer();
  connection = ConnectTo(server.Port());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CONNECTED));
  std::vector<uint32_t> sent;
  MSG_CLOSE_TEXT_RECORD bulk{};
  bulk.type = MSG_CLOSE_TEXT;
  const std::string text(8000, 'x');
  bulk.text = const_cast<char*>(text.c_str());
  // The texts add up to about 1.6 MB, which gives the close a backlog to write out. The signals
  // between them carry the numbers that show the order at the server.
  for (uint32_t i = 0; i < 200; ++i) {
    ASSERT_TRUE(connection->SendRecord(Signal(i)));
    ASSERT_TRUE(connection->SendRecord(bulk));
    sent.push_back(i);
  }
  connection->Close();
  // Refused as soon as Close has been called, even though earlier frames may still be waiting to
  // go out.
  EXPECT_FALSE(connection->SendRecord(Signal(1000)));
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  EXPECT_EQ(RecordSink::Types(sink.Of(connection->Handle())), (std::vector<uint32_t>{MSG_CONNECTED, MSG_CLOSED}));
  // The complete, ordered list shows that the close cut off none of the records queued before it.
  EXPECT_EQ(SignalsAtServer(sent.size()), sent);
}

TEST_F(TransportTest, CloseReportsClosedOnceTheQueueIsWrittenAgainstAPeerThatNeverCloses) {
  BarePeer peer;
  ASSERT_TRUE(ConnectToPeer(peer));
  for (uint32_t i = 0; i < 50; ++i) ASSERT_TRUE(connection->SendRecord(Signal(i)));
  const DWORD start = GetTickCount();
  connection->Close();
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED, 10000));
  // The peer has not closed its end, so the quick MSG_CLOSED shows that the connection does not
  // wait for it once its own queue is written.
  EXPECT_LT(GetTickCount() - start, 1500u);
  EXPECT_EQ(RecordSink::Types(sink.Of(connection->Handle())), (std::vector<uint32_t>{MSG_CONNECTED, MSG_CLOSED}));

  // The peer got every frame, then the end of the stream; it sends on and
  // never closes, and none of that reaches the owner.
  const std::vector<uint8_t> late = Enciphered(MinimalFrames(3));
  send(peer.peer, reinterpret_cast<const char*>(late.data()), static_cast<int>(late.size()), 0);
  // Each of the 50 frames takes 12 bytes, 600 in all. The extra byte of room lets a 601st byte
  // show up in got; otherwise the loop ends when the stream does.
  std::vector<uint8_t> received(50 * 12 + 1);
  size_t got = 0;
  int n;
  while (got < received.size() &&
         (n = recv(peer.peer, reinterpret_cast<char*>(received.data() + got), static_cast<int>(received.size() - got), 0)) > 0) {
    got += static_cast<size_t>(n);
  }
  ASSERT_EQ(got, 50u * 12);
  CStreamCipher cipher;
  cipher.Setup(DefaultTransportCipherSettings());
  // One call deciphers all 600 bytes, since the sender enciphers its frames as one continuous
  // stream.
  cipher.Decrypt(received.data(), received.data(), got);
  for (uint32_t i = 0; i < 50; ++i) {
    const uint8_t* frame = received.data() + 12 * i;
    EXPECT_EQ(frame[0], 0x57);
    EXPECT_EQ(frame[1], MSG_CALL_SIGNAL);
    // The value follows the 8 bytes that every frame starts with. Its lowest byte comes first and
    // is enough for numbers below 50.
    EXPECT_EQ(frame[8], i);
  }
  sink.Pump(300);
  // Still only MSG_CONNECTED and MSG_CLOSED: the three late frames gave no record.
  EXPECT_EQ(sink.Of(connection->Handle()).size(), 2u);
}

TEST_F(TransportTest, AbortDropsTheQueueAndEndsWithinASecondAgainstAPeerThatNeitherReadsNorCloses) {
  BarePeer peer;
  ASSERT_TRUE(ConnectToPeer(peer));
  MSG_PEER_DATA_RECORD large{};
  large.type = MSG_PEER_DATA;
  std::vector<uint8_t> blob(30000, 0x5A);
  large.data = blob.data();
  large.dataLength = static_cast<uint32_t>(blob.size());
  const size_t count = 300;  // about 9 MB: far more than the socket buffers hold
  for (size_t i = 0; i < count; ++i) ASSERT_TRUE(connection->SendRecord(large));
  // Gives the sender time to fill the socket buffers, so that the abort meets a write that cannot
  // go on.
  sink.Pump(300);
  EXPECT_GT(connection->QueuedFrames(), 0u);  // the sender is stuck on the full socket

  const DWORD start = GetTickCount();
  connection->Abort();
  EXPECT_FALSE(connection->SendRecord(large));
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED, 5000));
  // A stuck write checks the stop flag about every 50 ms, which leaves ample room within this
  // second.
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_EQ(connection->QueuedFrames(), 0u);
  // The peer first reads here, after the end, and finds only what had left the queue: less than
  // 300 times 30,020, or 9,006,000 bytes.
  EXPECT_LT(peer.Drain(), count * (blob.size() + 20));
}

TEST_F(TransportTest, BadMagicClosesTheConnectionWithNothingOfThatFrame) {
  StartServer();
  connection = ConnectTo(server.Port());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CONNECTED));
  ASSERT_EQ(server.Command(R"(push last {"type":30,"value":1})"), "ok");
  ASSERT_EQ(server.Command("badmagic last"), "ok");
  // Follows the bad frame in the stream and must not be delivered, though it is well formed
  // itself.
  ASSERT_EQ(server.Command(R"(push last {"type":30,"value":3})"), "ok");
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  sink.Pump(200);
  const std::vector<Taken> taken = sink.Of(connection->Handle());
  // The signal before the bad frame is still delivered, and the end comes without a MSG_ERROR.
  ASSERT_EQ(RecordSink::Types(taken), (std::vector<uint32_t>{MSG_CONNECTED, MSG_CALL_SIGNAL, MSG_CLOSED}));
  EXPECT_EQ(taken[1].value, 1u);
}

TEST_F(TransportTest, APeerThatClosesInTheMiddleOfAFrameStillGivesClosed) {
  StartServer();
  connection = ConnectTo(server.Port());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CONNECTED));
  ASSERT_EQ(server.Command(R"(push last {"type":30,"value":1})"), "ok");
  ASSERT_EQ(server.Command("midframe last"), "ok");
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  sink.Pump(200);
  // The whole record before the cut arrives, the partial frame gives none, and the owner sees a
  // plain end without an error.
  EXPECT_EQ(RecordSink::Types(sink.Of(connection->Handle())),
            (std::vector<uint32_t>{MSG_CONNECTED, MSG_CALL_SIGNAL, MSG_CLOSED}));
}

TEST_F(TransportTest, APeerResetEndsTheConnectionAndLaterSendsAreRefused) {
  BarePeer peer;
  ASSERT_TRUE(ConnectToPeer(peer));
  // Lingering switched on with a time of zero makes closesocket reset the connection instead of
  // closing it in an orderly way.
  const linger reset = {1, 0};
  setsockopt(peer.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof(reset));
  closesocket(peer.peer);
  // Keeps the peer's destructor from closing the same socket again.
  peer.peer = INVALID_SOCKET;
  ASSERT_TRUE(sink.PumpUntil([&] {
    // Sends on every check and ignores the result, since it changes from accepted to refused once
    // the reset is noticed. Reader and writer may both meet the failure, yet the owner must get
    // MSG_CLOSED just once.
    connection->SendRecord(Signal(0));
    return sink.Has(connection->Handle(), MSG_CLOSED);
  }));
  EXPECT_FALSE(connection->SendRecord(Signal(1)));
  EXPECT_EQ(RecordSink::Types(sink.Of(connection->Handle())), (std::vector<uint32_t>{MSG_CONNECTED, MSG_CLOSED}));
}

TEST_F(TransportTest, AListenerOnPortZeroHandsEachAcceptedConnectionToItsOwner) {
  // Both ends with settings of their own: the cipher pair is configuration.
  TRANSPORT_CIPHER_SETTINGS settings = {{1, 2, 3, 4, 5}, {9, 8, 7, 6, 5, 4, 3, 2}};
  CNetListenerPtr listener = CNetListener::Create();
  // Set before Open, because the accept thread copies the listener's settings to each connection
  // it makes.
  listener->SetCipherSettings(settings);
  ASSERT_TRUE(listener->Open(sink.window, 0));
  ASSERT_NE(listener->GetPort(), 0);

  connection = CNetConnection::Create();
  connection->SetOwner(sink.window);
  connection->SetCipherSettings(settings);
  connection->SetPeerAddress(kLoopback, listener->GetPort());
  ASSERT_TRUE(connection->Connect());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CONNECTED));
  ASSERT_TRUE(sink.PumpUntil([&] { return !sink.accepted.empty(); }));
  CNetConnectionPtr accepted = sink.accepted[0];
  ASSERT_TRUE(accepted);
  EXPECT_FALSE(accepted->IsOutgoing());
  EXPECT_EQ(accepted->GetPeerAddress(), kLoopback);
  // The accepted end starts with MSG_ACCEPTED where the connecting end has MSG_CONNECTED; it does
  // not get both.
  EXPECT_EQ(RecordSink::Types(sink.Of(accepted->Handle())), (std::vector<uint32_t>{MSG_ACCEPTED}));

  ASSERT_TRUE(connection->SendRecord(Signal(7)));
  MSG_CLOSE_TEXT_RECORD bye{};
  bye.type = MSG_CLOSE_TEXT;
  bye.text = const_cast<char*>("bye");
  ASSERT_TRUE(accepted->SendRecord(bye));
  ASSERT_TRUE(sink.WaitFor(accepted->Handle(), MSG_CALL_SIGNAL));  // a closing channel drops what comes in
  accepted->Close();
  ASSERT_TRUE(sink.WaitFor(accepted->Handle(), MSG_CLOSED));
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  // Within this test, server means the records of the accepting end and hides the fixture's test
  // server, which is not started here.
  const std::vector<Taken> server = sink.Of(accepted->Handle());
  ASSERT_EQ(RecordSink::Types(server), (std::vector<uint32_t>{MSG_ACCEPTED, MSG_CALL_SIGNAL, MSG_CLOSED}));
  EXPECT_EQ(server[1].value, 7u);
  const std::vector<Taken> client = sink.Of(connection->Handle());
  ASSERT_EQ(RecordSink::Types(client), (std::vector<uint32_t>{MSG_CONNECTED, MSG_CLOSE_TEXT, MSG_CLOSED}));
  EXPECT_EQ(client[1].text, "bye");

  // A listener that is stopped while it waits injects nothing.
  const LPARAM listenerHandle = listener->Handle();
  // Drops the only pointer the test holds, so the listener's destructor stops the accept thread.
  // The handle was saved above to look for records from it.
  listener.reset();
  sink.Pump(100);
  EXPECT_TRUE(sink.Of(listenerHandle).empty());
}

TEST_F(TransportTest, AListenerOnABusyPortReportsErrorTwo) {
  BarePeer busy;
  CNetListenerPtr listener = CNetListener::Create();
  EXPECT_FALSE(listener->Open(sink.window, busy.port));
  // Open sets the owner before it tries the port, so the error reaches the window although Open
  // returned false. The listener must stay alive until then, or its handle would resolve to
  // nothing.
  ASSERT_TRUE(sink.PumpUntil([&] { return !sink.Of(listener->Handle()).empty(); }));
  const std::vector<Taken> taken = sink.Of(listener->Handle());
  ASSERT_EQ(RecordSink::Types(taken), (std::vector<uint32_t>{MSG_ERROR}));
  EXPECT_EQ(taken[0].value, 2u);
  EXPECT_EQ(taken[0].text, "Failed to wait for connection");
}

// The most a channel held for its owner.
struct Peak {
  size_t bytes = 0;
  size_t records = 0;
  // Catches only what is held at the moments it is called, so the tests call it often.
  void Sample(const CNetConnectionPtr& c) {
    bytes = std::max(bytes, c->HeldBytes());
    records = std::max(records, c->ReadyRecords());
  }
};

TEST_F(TransportTest, AFloodOfSmallFramesStaysBoundedAndArrivesWhole) {
  BarePeer peer;
  ASSERT_TRUE(ConnectToPeer(peer));
  const LPARAM handle = connection->Handle();
  constexpr uint32_t kFrames = 100000;
  // Sends 100,000 frames of 8 bytes, 800,000 bytes in all, from another thread, because the writes
  // block while the channel is full.
  Flood flood(peer.peer, Enciphered(MinimalFrames(kFrames)));

  // The owner takes nothing until the channel has filled to its caps; the
  // rest waits in TCP.
  Peak peak;
  for (const DWORD start = GetTickCount();
       peak.records < CNetChannel::kMaxReadyRecords && GetTickCount() - start < 60000;) {
    // Sleeps without pumping, so no record leaves the channel while it fills.
    Sleep(50);
    peak.Sample(connection);
  }
  EXPECT_GE(peak.records, CNetChannel::kMaxReadyRecords);
  // Then it takes everything, at the pace of its message loop. The channel
  // never holds more than its caps and one receive chunk (128 such frames).
  sink.onRecord = [&] { peak.Sample(connection); };
  // One more than the frames, for the MSG_CONNECTED at the start.
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.records.size() == kFrames + 1; }, 120000)) << sink.records.size();
  // The callback refers to the local peak, while the sink lives on and pumps again in TearDown, so
  // it is removed.
  sink.onRecord = nullptr;
  // Room is checked before a read, not after, so the last read may go past the cap by one chunk:
  // 1,024 bytes divided by 8 is 128 frames.
  EXPECT_LE(peak.records, CNetChannel::kMaxReadyRecords + 128);
  EXPECT_LE(peak.bytes, CNetChannel::kMaxHeldBytes + 1024);
  EXPECT_EQ(flood.Join(), kFrames * 8u);

  const std::vector<Taken> taken = sink.Of(handle);
  ASSERT_EQ(taken.size(), kFrames + 1);
  EXPECT_EQ(taken[0].type, MSG_CONNECTED);
  for (uint32_t i = 0; i < kFrames; ++i) {
    ASSERT_EQ(taken[1 + i].type, MSG_VIDEO_MAIL_COUNT) << i;
    ASSERT_EQ(taken[1 + i].variant, i);
  }
  // Reaching the caps is no failure in itself; the connection stays open as long as the owner
  // starts taking records in time.
  EXPECT_FALSE(connection->IsClosing());
  connection->Close();
  ASSERT_TRUE(sink.WaitFor(handle, MSG_CLOSED));
}

TEST_F(TransportTest, AChannelThatStaysFullIsAbortedWithErrorThree) {
  BarePeer peer;
  ASSERT_TRUE(ConnectToPeer(peer));
  const LPARAM handle = connection->Handle();
  Flood flood(peer.peer, Enciphered(MinimalFrames(20000)));

  // The owner takes nothing at all.
  const DWORD start = GetTickCount();
  while (!connection->IsClosing() && GetTickCount() - start < 4 * CNetChannel::kFullTimeoutMs) Sleep(100);
  ASSERT_TRUE(connection->IsClosing());
  // The clock started before the channel was full, so the time measured includes the filling; one
  // second of slack is allowed below the time-out.
  EXPECT_GE(GetTickCount() - start, CNetChannel::kFullTimeoutMs - 1000);

  // What was held arrives in order, then the error and the end.
  ASSERT_TRUE(sink.WaitFor(handle, MSG_CLOSED));
  const std::vector<Taken> taken = sink.Of(handle);
  // The three extra records are MSG_CONNECTED in front and MSG_ERROR and MSG_CLOSED behind.
  ASSERT_GE(taken.size(), CNetChannel::kMaxReadyRecords + 3);
  EXPECT_EQ(taken.front().type, MSG_CONNECTED);
  // Covers the frames between the first record and the last two. Frame numbers start at 0 and sit
  // one place later in the list, hence i - 1.
  for (size_t i = 1; i + 2 < taken.size(); ++i) {
    ASSERT_EQ(taken[i].type, MSG_VIDEO_MAIL_COUNT) << i;
    ASSERT_EQ(taken[i].variant, i - 1);
  }
  const Taken& error = taken[taken.size() - 2];
  EXPECT_EQ(error.type, MSG_ERROR);
  EXPECT_EQ(error.value, 3u);
  EXPECT_EQ(error.local, 1u);
  EXPECT_EQ(error.text, "Out of memory");
  EXPECT_EQ(taken.back().type, MSG_CLOSED);
  // Closed before the join, so a send that is still blocked ends and the flood thread can finish.
  closesocket(peer.peer);
  peer.peer = INVALID_SOCKET;
  flood.Join();
}

TEST_F(TransportTest, ABurstOfConnectionsNobodyAdoptsGetsFewThreadsAndARealPeerStillGetsThrough) {
  CNetListenerPtr listener = CNetListener::Create();
  ASSERT_TRUE(listener->Open(sink.window, 0));
  // Counted after Open, so the accept thread is already part of the base figure.
  const size_t before = ThreadCount();

  // The owner takes nothing while 40 sockets connect and say nothing.
  std::vector<SOCKET> burst;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = kLoopback;
  address.sin_port = htons(listener->GetPort());
  for (int i = 0; i < 40; ++i) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Succeeds for sockets beyond the limit too, since TCP completes a connection before the
    // listener accepts it; the refusal shows only later, as a close.
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    burst.push_back(s);
  }
  // Those beyond the limit are closed at once, well before the time-out.
  const DWORD start = GetTickCount();
  std::vector<bool> closed(burst.size());
  size_t refused = 0;
  while (refused < burst.size() - CNetListener::kMaxUnadopted && GetTickCount() - start < 2500) {
    fd_set readable;
    FD_ZERO(&readable);
    for (size_t i = 0; i < burst.size(); ++i) {
      // Sockets already counted are left out, as a closed one stays readable and would be found
      // again on each pass. Forty sockets fit the default FD_SETSIZE of 64.
      if (!closed[i]) FD_SET(burst[i], &readable);
    }
    timeval wait = {0, 100000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    for (size_t i = 0; i < burst.size(); ++i) {
      char byte;
      // The listener's side sends nothing here, so a readable socket means an end or a reset, and
      // recv returns 0 or less.
      if (!closed[i] && FD_ISSET(burst[i], &readable) && recv(burst[i], &byte, 1, 0) <= 0) {
        closed[i] = true;
        ++refused;
      }
    }
  }
  EXPECT_EQ(refused, burst.size() - CNetListener::kMaxUnadopted);
  // Allows three threads for each connection that was kept, and two to spare.
  EXPECT_LE(ThreadCount(), before + 3 * CNetListener::kMaxUnadopted + 2);
  // The refusals came before the adoption time-out could have ended anything, so they are the work
  // of the limit.
  EXPECT_LT(GetTickCount() - start, CNetListener::kAdoptTimeoutMs);

  // Unadopted, they end unseen after the time-out.
  while (CNetChannel::LiveChannels() > 1 && GetTickCount() - start < 4 * CNetListener::kAdoptTimeoutMs) Sleep(50);
  EXPECT_EQ(CNetChannel::LiveChannels(), 1u);
  sink.Pump(100);
  for (const Taken& t : sink.records) EXPECT_NE(t.type, MSG_ACCEPTED);
  // Each notification taken names a connection that has since been deleted, so none of them yields
  // a record.
  EXPECT_EQ(sink.stale, sink.notifications);
  for (SOCKET s : burst) closesocket(s);

  // The expired connections no longer count: the accept thread drops their entries when it next
  // checks the limit.
  connection = ConnectTo(listener->GetPort());
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CONNECTED));
  ASSERT_TRUE(sink.PumpUntil([&] { return !sink.accepted.empty(); }));
  CNetConnectionPtr accepted = sink.accepted[0];
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(accepted->IsAdopted());
  ASSERT_TRUE(connection->SendRecord(Signal(5)));
  ASSERT_TRUE(sink.WaitFor(accepted->Handle(), MSG_CALL_SIGNAL));
  // Adopted, it outlives the time-out.
  sink.Pump(CNetListener::kAdoptTimeoutMs + 500);
  EXPECT_FALSE(accepted->IsClosing());
  accepted->Close();
  ASSERT_TRUE(sink.WaitFor(connection->Handle(), MSG_CLOSED));
  ASSERT_TRUE(sink.WaitFor(accepted->Handle(), MSG_CLOSED));
}

// The installation's cipher pair, written into this run's own prefix: the
// only test that sets one. Others find it absent and use the built-in pair.
class CipherSettingTest : public TransportTest {
 protected:
  void TearDown() override {
    // Removes the setting first, whether or not the test passed, so that later tests find no
    // values and use the built-in pair.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, transport_settings::kKey);
    g_pLogTracer->enabled = false;
    TransportTest::TearDown();
  }
  // Writes any number of bytes without checking, so a test can also store a value of the wrong
  // length.
  void SetValue(const char* name, const std::vector<uint8_t>& bytes) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, transport_settings::kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Connects to the server, logs on as a fixture user and tells whether the
  // logon reply came back.
  bool LogsOn() {
    // Makes a new connection on each call, because the cipher settings are read when a channel is
    // made and a changed value does not reach an existing one.
    connection = ConnectTo(server.Port());
    const LPARAM handle = connection->Handle();
    if (!sink.WaitFor(handle, MSG_CONNECTED)) return false;
    MSG_LOGON_RECORD logon{};
    logon.type = MSG_LOGON;
    logon.variant = 1;
    logon.constant = 9;
    logon.email = const_cast<char*>("alice@example.test");
    logon.password = const_cast<char*>("alice-pw");
    EXPECT_TRUE(connection->SendRecord(logon));
    // With different pairs no reply can be read, so the wait ends at MSG_CLOSED or after 3
    // seconds.
    sink.PumpUntil([&] { return sink.Has(handle, MSG_LOGON_REPLY) || sink.Has(handle, MSG_CLOSED); }, 3000);
    const bool replied = sink.Has(handle, MSG_LOGON_REPLY);
    connection->Abort();
    EXPECT_TRUE(sink.WaitFor(handle, MSG_CLOSED));
    connection.reset();
    return replied;
  }
};

TEST_F(CipherSettingTest, EqualPairsLogOnAndDifferentPairsDoNot) {
  StartServer();
  ASSERT_TRUE(LogsOn());  // nothing set: the built-in pair on both sides

  SetValue(transport_settings::kKeyValue, {0x11, 0x22, 0x33, 0x44, 0x55});
  SetValue(transport_settings::kRegisterValue, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_FALSE(LogsOn());  // the server still has the built-in pair
  // The same bytes as the two registry values, written in hex: the 5 of the key, then the 8 of the
  // register.
  ASSERT_EQ(server.Command("cipher 1122334455 0102030405060708"), "ok");
  EXPECT_TRUE(LogsOn());
  // Only the last byte of the register differs, 9 instead of 8, and that alone must keep the logon
  // from working.
  ASSERT_EQ(server.Command("cipher 1122334455 0102030405060709"), "ok");
  EXPECT_FALSE(LogsOn());
}

TEST_F(CipherSettingTest, AValueOfAnotherLengthIsRefusedWithATraceAndTheBuiltInPairServes) {
  StartServer();
  g_pLogTracer->enabled = true;
  g_pLogTracer->atLineStart = true;
  // Six bytes where five belong. The register set next has the right length but must be dropped as
  // well: the server uses the built-in pair, so a mixed pair could not log on.
  SetValue(transport_settings::kKeyValue, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
  SetValue(transport_settings::kRegisterValue, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(LogsOn());

  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string log = path;
  // The trace file lies beside the test program with its extension replaced, so a program test.exe
  // gives test.log.
  log = log.substr(0, log.rfind('.')) + ".log";
  std::string text;
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
  }
  const size_t at = text.find("Transport setting \"CipherKey\" refused");
  ASSERT_NE(at, std::string::npos) << text;
  // The line names the value, never its bytes.
  const std::string line = text.substr(at, text.find("\r\n", at) - at);
  // Looks for the start of the key as hex in both cases, as the decimal 161 for 0xA1, and as raw
  // bytes.
  for (const char* secret : {"A1", "a1", "161", "\xA1\xB2"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
