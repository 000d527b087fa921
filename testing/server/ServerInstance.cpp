/*
 * Runs a single-threaded chat test server: one poll loop serves the listening socket, the client
 * sessions and a line-based control channel. Received bytes are deciphered, cut into records,
 * logged and passed to a handler; answers are encoded, logged, enciphered and queued in the
 * session, which is flushed at once and again whenever the socket takes more. Handlers only mark a
 * session as dead or closing, and the loop removes it at the end of a round, so Session references
 * stay valid while records are handled. Control commands inspect the log, inject records or change
 * how the server answers, and a pending wait holds back the commands behind it. Start must succeed
 * before Run.
 */
#include "ServerInstance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "RecordJson.h"
#include "wire/RecordCodec.h"

namespace testserver {
namespace {

// Clients on this host listen for calls there.
constexpr uint16_t kCallControlPort = 1972;

constexpr uint32_t kOnline = 0x08;  // online state 1 in bits 3-5
// With 51 matches, 50 are sent and the last one carries reply code 2.
constexpr size_t kSearchLimit = 50;
constexpr uint32_t kPageSize = 25;
// Also the longest time the loop sleeps in poll, and so bounds how late an idle server sees the
// stop flag.
constexpr int kPollMs = 200;
constexpr int64_t kDefaultWaitMs = 5000;
constexpr size_t kMaxLogEntries = 100000;

// The steady clock keeps wait deadlines right when the system time is changed.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Returns only when everything is written or a write fails for good. A full pipe is polled for up
// to a second at a time and then tried again, and the whole server stands still meanwhile.
bool WriteAllBlocking(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t written = write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    data += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

// "0a1F" gives the two bytes 0A 1F. An empty text succeeds with no bytes; after a failure out may
// hold the bytes read so far.
bool ParseHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    char* end = nullptr;
    const long byte = std::strtol(pair.c_str(), &end, 16);
    // strtol skips a leading blank and takes a sign, so " 5" or "+5" would pass the end test
    // alone; the first character is therefore checked as well.
    if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

// Tells a list such as "12,15" from a White Pages letter. A text of commas alone also passes and
// then yields no ids.
bool IsIdList(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != ',') return false;
  }
  return true;
}

// "7,,0,12" gives 7 and 12: empty places and zeros are dropped, and so is a number above 32 bits.
std::vector<uint32_t> ParseIdList(const char* text) {
  std::vector<uint32_t> ids;
  uint64_t value = 0;
  bool digits = false;
  for (const char* p = text;; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Stops at 2^32, one above the largest id, so that a long run of digits cannot wrap round to
      // a valid id.
      value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), 0x100000000ULL);
      digits = true;
    } else {
      // The closing null comes through this branch too, which stores the last number before the
      // loop ends.
      if (digits && value > 0 && value <= 0xFFFFFFFFULL) ids.push_back(static_cast<uint32_t>(value));
      value = 0;
      digits = false;
      if (!*p) break;
    }
  }
  return ids;
}

bool Empty(const char* text) { return !text || !*text; }

// Lends the string's own buffer to a record member. The string must outlive the record's use and
// stay unchanged meanwhile, and a record filled this way must not go to FreeRecord.
char* Text(const std::string& s) { return const_cast<char*>(s.c_str()); }

// key=value arguments of a control command.
bool Argument(const std::vector<std::string>& tokens, const char* key, std::string& value) {
  const std::string prefix = std::string(key) + "=";
  // Word 0 is the command itself. The first argument with the key wins.
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].compare(0, prefix.size(), prefix) == 0) {
      value = tokens[i].substr(prefix.size());
      return true;
    }
  }
  return false;
}

int64_t IntegerArgument(const std::vector<std::string>& tokens, const char* key, int64_t fallback) {
  std::string value;
  if (!Argument(tokens, key, value)) return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  // An empty value leaves end on the closing null, so it needs its own test. "timeout=2s" also
  // yields the fallback, not 2.
  return *end || value.empty() ? fallback : n;
}

// The text after the first n blank-separated words of the line.
std::string Rest(const std::string& line, int words) {
  size_t i = 0;
  for (int w = 0; w < words; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  // Blanks inside the rest are kept, which JSON and message texts need. A line with fewer words
  // gives an empty string.
  return line.substr(i);
}

}  // namespace

// One client connection. Each direction has its own cipher, and both are set up when the client is
// accepted. A session ends in one of two ways: dead stops all further traffic, while
// closeWhenFlushed lets the pending bytes out first. Either way the entry stays in m_sessions
// until Run sweeps it.
struct ServerInstance::Session {
  int id = 0;
  int fd = -1;
  uint32_t user = 0;  // 0 until a logon succeeds
  CStreamCipher receiveCipher;
  CStreamCipher sendCipher;
  CFrameBuffer received;
  std::string pending;  // enciphered bytes not yet written
  // Makes FlushSession write byte by byte, to exercise a client's handling of partial reads.
  bool split = false;
  bool closeWhenFlushed = false;
  bool dead = false;
};

ServerInstance::ServerInstance(ServerOptions options) : m_options(std::move(options)) {}

// Frees the records still held for release and closes the sockets directly; no contact is told
// that a user has gone.
ServerInstance::~ServerInstance() {
  for (const HeldRecord& entry : m_held) FreeRecord(entry.record);
  for (auto& [id, session] : m_sessions) close(session->fd);
  if (m_listener >= 0) close(m_listener);
}

bool ServerInstance::Start(std::string* error) {
  if (m_options.port == kCallControlPort) {
    if (error) *error = "port 1972 is the clients' call-control port";
    return false;
  }
  if (!m_options.usersFile.empty() && !m_users.Load(m_options.usersFile, error)) return false;
  // Comes after Load so that the URL from the options has the last word.
  if (!m_options.videoMailUrl.empty()) m_users.SetVideoMailUrl(m_options.videoMailUrl);
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // Lets a restarted server bind the port while connections of the previous run are still in
  // TIME_WAIT.
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_options.port);
  socklen_t length = sizeof(address);
  if (m_listener < 0 || inet_pton(AF_INET, m_options.host.c_str(), &address.sin_addr) != 1 ||
      bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(m_listener, SOMAXCONN) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (error) *error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port) + ": " + std::strerror(errno);
    return false;
  }
  SetNonBlocking(m_listener);
  // With port 0 the system picks a free one; getsockname has put it into address, and the "port"
  // command reports it.
  m_port = ntohs(address.sin_port);
  return true;
}

// Each round polls, accepts clients, reads control input, serves the sessions, removes finished
// ones, checks the pending wait and then carries out queued commands.
void ServerInstance::Run(int controlIn, int controlOut, const std::atomic<bool>* stop) {
  m_controlOut = controlOut;
  bool controlOpen = controlIn >= 0;
  while (!m_quit && !(stop && stop->load())) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    fds.push_back({m_listener, POLLIN, 0});
    // poll skips a negative descriptor, so a closed control input still keeps its slot and the
    // session entries begin at index 2.
    fds.push_back({controlOpen ? controlIn : -1, POLLIN, 0});
    for (auto& [id, session] : m_sessions) {
      // POLLOUT is asked for only while bytes are pending; an idle socket is nearly always
      // writable and would keep poll from sleeping.
      fds.push_back({session->fd, static_cast<short>(POLLIN | (session->pending.empty() ? 0 : POLLOUT)), 0});
      ids.push_back(id);
    }
    int timeout = kPollMs;
    // With 80 ms left poll sleeps 80 ms, with 3000 ms left 200 ms. The lower bound matters because
    // a negative timeout would make poll block without limit.
    if (m_wait.active) timeout = static_cast<int>(std::clamp<int64_t>(m_wait.deadline - NowMs(), 0, kPollMs));
    // After an interrupted poll revents are still the zeros set above, so the round goes on with
    // nothing ready.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) AcceptClients();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char chunk[4096];
      const ssize_t n = read(controlIn, chunk, sizeof(chunk));
      if (n > 0) {
        m_controlInput.append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        controlOpen = false;
        // End of input stops the server unless complete lines are still queued behind a wait. A
        // last line without a newline is not carried out.
        m_quit = m_controlInput.find('\n') == std::string::npos;
      }
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      auto it = m_sessions.find(ids[i]);
      if (it == m_sessions.end()) continue;
      Session& session = *it->second;
      if (fds[i + 2].revents & POLLOUT) FlushSession(session);
      if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) ReadSession(session);
    }
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
      // The iterator moves on before EndSession erases the entry. A session that dies while this
      // sweep announces another may already be behind it and is then taken in the next round.
      Session& session = *it++->second;
      if (session.dead) EndSession(session.id, "lost");
      else if (session.closeWhenFlushed && session.pending.empty()) EndSession(session.id, "closed");
    }
    // Runs after the sessions were read, so a record from this round can end the wait and let the
    // queued commands follow at once.
    CheckWait(NowMs());
    // A wait started by one line stops this loop; the lines behind it stay in m_controlInput until
    // it is answered. A script can therefore write all its commands in one go.
    while (!m_wait.active && !m_quit) {
      const size_t end = m_controlInput.find('\n');
      if (end == std::string::npos) break;
      std::string line = m_controlInput.substr(0, end);
      m_controlInput.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      HandleCommand(line);
    }
    // Once the input has ended, lines already received are still carried out, including a wait
    // among them, and then the loop stops.
    if (!controlOpen && !m_wait.active && m_controlInput.find('\n') == std::string::npos) m_quit = true;
  }
}

void ServerInstance::AcceptClients() {
  // Takes all connections queued so far and ends when accept4 fails, which relies on the
  // non-blocking listener set up in Start.
  for (;;) {
    const int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int yes = 1;
    // Without this the kernel could gather small writes into one segment, which would defeat the
    // byte-by-byte mode.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    auto session = std::make_unique<Session>();
    session->id = m_nextSession++;
    session->fd = fd;
    // Setup runs only here, from the options in force now, so the "cipher" command matters to
    // later connections and not to this one.
    session->receiveCipher.Setup(m_options.cipher);
    session->sendCipher.Setup(m_options.cipher);
    m_lastSession = session->id;
    m_sessions.emplace(session->id, std::move(session));
  }
}

// Reads until the socket has nothing more, deciphers in place and hands over each complete record.
// An incomplete one stays in session.received until further bytes arrive.
void ServerInstance::ReadSession(Session& session) {
  uint8_t chunk[4096];
  while (!session.dead) {
    const ssize_t n = recv(session.fd, chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero means that the client closed the connection, and other errors are treated alike.
    if (n <= 0) {
      session.dead = true;
      return;
    }
    session.receiveCipher.Decrypt(chunk, chunk, static_cast<size_t>(n));
    // Reading goes on so that the client's own close is still noticed.
    if (session.closeWhenFlushed) continue;  // nothing more is handled from a closing session
    if (!session.received.Append(chunk, static_cast<size_t>(n))) {
      session.dead = true;
      return;
    }
    // One chunk may hold several records, or end in the middle of one.
    for (;;) {
      RECORD_HEADER* record = nullptr;
      const FrameResult result = session.received.ExtractRecord(record);
      if (result == FrameResult::ProtocolError) {
        session.dead = true;
        return;
      }
      if (result != FrameResult::Complete) break;
      // Logged before it is handled, because handlers overwrite members such as the sender's id;
      // the log shows what the client really sent.
      Log(true, session, *record);
      // A record before this one in the same chunk may have led to the session being closed, for
      // example by a refused logon. The rest is then logged but not handled.
      if (!session.closeWhenFlushed) HandleRecord(session, *record);
      // The record belongs to this loop, so a handler that wants to keep it must make a copy, as
      // Relay does.
      FreeRecord(record);
    }
  }
}

// Called when bytes are queued and again from Run when the socket is writable. Split mode writes
// everything before it returns and sleeps 1 ms after each byte, so 500 bytes hold up the whole
// server for at least half a second.
void ServerInstance::FlushSession(Session& session) {
  if (session.dead) return;
  if (session.split) {
    // One byte per write, a little apart, so that the client reads them one by one.
    for (char byte : session.pending) {
      for (;;) {
        if (send(session.fd, &byte, 1, MSG_NOSIGNAL) == 1) break;
        if (errno != EAGAIN && errno != EINTR) {
          session.dead = true;
          return;
        }
        pollfd p = {session.fd, POLLOUT, 0};
        poll(&p, 1, kPollMs);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    session.pending.clear();
    return;
  }
  while (!session.pending.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the process.
    const ssize_t n = send(session.fd, session.pending.data(), session.pending.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // The rest stays in pending, which makes Run ask for POLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      session.dead = true;
      return;
    }
    session.pending.erase(0, static_cast<size_t>(n));
  }
}

void ServerInstance::EndSession(int id, const char*) {
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return;
  std::unique_ptr<Session> session = std::move(it->second);
  // Taken out of the map before the announcement, so that SessionOfUser can no longer find it.
  m_sessions.erase(it);
  close(session->fd);
  // User 0 means that nobody signed in here or that a newer session took the user over; in both
  // cases the presence must not change.
  if (session->user) {
    m_status.erase(session->user);
    Announce(session->user, 0);
  }
}

// True means that the record was encoded and queued, not that the client has received it. Only
// records that could be encoded are logged.
bool ServerInstance::Send(Session& session, const RECORD_HEADER& record) {
  if (session.dead || session.closeWhenFlushed) return false;
  WIRE_FRAME frame;
  if (!EncodeRecord(record, frame)) return false;
  Log(false, session, record);
  SendBytes(session, std::string(reinterpret_cast<const char*>(frame.bytes.get()), frame.length));
  return true;
}

// Queues bytes without logging them or testing whether the session is closing. Bytes are
// enciphered once, in the order they are appended, so a partial write can be resumed from pending
// without touching the cipher again.
void ServerInstance::SendBytes(Session& session, std::string plain) {
  auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
  session.sendCipher.Encrypt(bytes, bytes, plain.size());
  session.pending += plain;
  FlushSession(session);
}

// Send refuses records from here on, so a farewell must be sent first. The socket is closed by Run
// once pending is empty.
void ServerInstance::CloseAfterFlush(Session& session) { session.closeWhenFlushed = true; }

uint32_t ServerInstance::StatusOf(uint32_t userId) const {
  auto it = m_status.find(userId);
  return it == m_status.end() ? 0 : it->second;
}

ServerInstance::Session* ServerInstance::SessionOfUser(uint32_t userId) {
  // Sessions without a logon have user 0, so a search for 0 would find one of them.
  if (!userId) return nullptr;
  for (auto& [id, session] : m_sessions) {
    // A dead session stays in the map until the sweep and must not be taken for a live one.
    if (session->user == userId && !session->dead) return session.get();
  }
  return nullptr;
}

// Tells every signed-in user who lists userId among the contacts.
void ServerInstance::Announce(uint32_t userId, uint32_t status) {
  MSG_STATUS_RECORD record{};
  record.type = MSG_STATUS;
  record.userId = userId;
  record.status = status;
  // m_status holds the signed-in users and so doubles as the list of possible watchers. Send may
  // mark a session dead but does not change this map.
  for (const auto& [watcherId, watcherStatus] : m_status) {
    const TestUser* watcher = m_users.Find(watcherId);
    if (watcherId == userId || !watcher) continue;
    if (std::find(watcher->contacts.begin(), watcher->contacts.end(), userId) == watcher->contacts.end()) continue;
    if (Session* session = SessionOfUser(watcherId)) Send(*session, record);
  }
}

void ServerInstance::HandleRecord(Session& session, RECORD_HEADER& record) {
  if (!session.user) {
    if (record.type == MSG_LOGON) HandleLogon(session, static_cast<MSG_LOGON_RECORD&>(record));
    return;  // nothing else before a logon
  }
  // Swallows the type chosen with "silent", so the client gets no answer; the record is already in
  // the log.
  if (record.type == m_silentType) return;
  switch (record.type) {
    case MSG_STATUS: HandleStatus(session, static_cast<MSG_STATUS_RECORD&>(record)); break;
    case MSG_INSTANT_MESSAGE: {
      auto& message = static_cast<MSG_INSTANT_MESSAGE_RECORD&>(record);
      // from goes by reference into the record, so Relay replaces the sender in what it passes on.
      Relay(session, record, message.from, message.to);
      break;
    }
    case MSG_INVITATION: {
      auto& invitation = static_cast<MSG_INVITATION_RECORD&>(record);
      Relay(session, record, invitation.from, invitation.to);
      break;
    }
    case MSG_FILE_TRANSFER: {
      auto& transfer = static_cast<MSG_FILE_TRANSFER_RECORD&>(record);
      // A value set by the sender must not reach the recipient.
      transfer.localCommand = 0;
      Relay(session, record, transfer.from, transfer.to);
      break;
    }
    case MSG_CONTACT_EDIT: HandleContactEdit(session, static_cast<MSG_CONTACT_EDIT_RECORD&>(record)); break;
    case MSG_USER_DETAILS:
    // Both types share one handler, which casts back to the list record only after testing the
    // type.
    case MSG_USER_LIST: HandleUserRequest(session, static_cast<MSG_USER_DETAILS_RECORD&>(record)); break;
    case MSG_VIDEO_MAIL: HandleVideoMail(session, static_cast<MSG_VIDEO_MAIL_RECORD&>(record)); break;
    case MSG_VIDEO_MAIL_COUNT: {
      const TestUser* user = m_users.Find(session.user);
      // Adds the unread figure kept with the user to the unread messages in the mail store. The
      // sum travels in the record header itself.
      const uint32_t unread = (user ? user->unreadVideoMail : 0) + m_videoMail.Unread(session.user);
      RECORD_HEADER reply{MSG_VIDEO_MAIL_COUNT, unread};
      Send(session, reply);
      break;
    }
    default: break;  // logged only
  }
}

void ServerInstance::HandleLogon(Session& session, const MSG_LOGON_RECORD& logon) {
  TestUser* user = Empty(logon.email) ? nullptr : m_users.FindByEmail(logon.email);
  // An unknown address and a wrong password get the same answer.
  if (!user || !logon.password || user->password != logon.password) {
    MSG_CLOSE_TEXT_RECORD refusal{};
    refusal.type = MSG_CLOSE_TEXT;
    refusal.text = const_cast<char*>("Invalid e-mail address or password.");
    Send(session, refusal);
    CloseAfterFlush(session);
    return;
  }
  // Must come before session.user is set; otherwise the search could return this very session.
  if (Session* previous = SessionOfUser(user->id)) {
    MSG_CLOSE_TEXT_RECORD notice{};
    notice.type = MSG_CLOSE_TEXT;
    notice.text = const_cast<char*>("You have signed in from another place.");
    // Sent before the old session is marked as closing, since Send would refuse it afterwards.
    Send(*previous, notice);
    previous->user = 0;  // the user stays signed in through the new session
    CloseAfterFlush(*previous);
  }
  session.user = user->id;
  m_status[user->id] = kOnline;

  std::vector<CONTACT_ITEM> contacts;
  for (uint32_t id : user->contacts) contacts.push_back({id, StatusOf(id)});
  std::vector<uint32_t> ignore = user->ignore;
  MSG_LOGON_REPLY_RECORD reply{};
  reply.type = MSG_LOGON_REPLY;
  // Variants other than 1 are answered as 0; only variant 1 carries the ignore list.
  reply.variant = logon.variant == 1 ? 1 : 0;
  reply.ownId = user->id;
  reply.ownStatus = static_cast<uint8_t>(kOnline);
  reply.contactCount = static_cast<uint32_t>(contacts.size());
  // The reply borrows the local vectors. That works because Send encodes the record before it
  // returns.
  reply.contacts = contacts.data();
  if (reply.variant == 1) {
    reply.ignoreCount = static_cast<uint32_t>(ignore.size());
    reply.ignoreList = ignore.data();
  }
  Send(session, reply);
  Announce(user->id, kOnline);
  if (!m_users.videoMailUrl().empty()) {
    MSG_VIDEO_MAIL_URL_RECORD url{};
    url.type = MSG_VIDEO_MAIL_URL;
    url.url = Text(m_users.videoMailUrl());
    Send(session, url);
  }
}

// The status belongs to the sender whatever user id the record names.
void ServerInstance::HandleStatus(Session& session, MSG_STATUS_RECORD& status) {
  status.userId = session.user;
  m_status[session.user] = status.status;
  // The sender gets the status back as confirmation. A status of 0 keeps its entry in m_status, so
  // the user looks offline to others but still receives announcements.
  Send(session, status);
  Announce(session.user, status.status);
}

void ServerInstance::Relay(Session& session, RECORD_HEADER& record, uint32_t& from, uint32_t to) {
  from = session.user;  // the sender is who signed in on this session
  // The caller frees the record after handling, so a held one needs a copy of its own, which
  // m_held then owns. The recipient is looked up only on release and need not be signed in yet.
  if (record.type == m_holdType) {
    // A copy through the codec, as a recipient would decode it.
    WIRE_FRAME frame;
    RECORD_HEADER* copy = nullptr;
    if (EncodeRecord(record, frame) && DecodeRecord(frame.bytes.get(), frame.length, copy) > 0 && copy)
      m_held.push_back(HeldRecord{to, copy});
    return;
  }
  // With no session for the recipient the record is dropped; only its incoming log entry remains.
  if (Session* target = SessionOfUser(to)) Send(*target, record);
}

// Sends in order of arrival and frees every entry, delivered or not. With three held and one
// recipient gone, the result is 2.
size_t ServerInstance::ReleaseHeld() {
  std::vector<HeldRecord> held;
  held.swap(m_held);
  size_t sent = 0;
  for (const HeldRecord& entry : held) {
    if (Session* target = SessionOfUser(entry.to)) sent += Send(*target, *entry.record) ? 1 : 0;
    FreeRecord(entry.record);
  }
  return sent;
}

void ServerInstance::HandleContactEdit(Session& session, const MSG_CONTACT_EDIT_RECORD& edit) {
  TestUser* user = m_users.Find(session.user);
  // Unknown users and edits of oneself are ignored without an answer.
  if (!user || !m_users.Find(edit.userId) || edit.userId == session.user) return;
  auto remove = [](std::vector<uint32_t>& list, uint32_t id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
  };
  auto add = [](std::vector<uint32_t>& list, uint32_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  };
  // 0 removes a contact, 1 adds one, 2 ignores a user and 3 ends that. Adding twice leaves one
  // entry. The lists edited here are the ones that logon replies and Announce read.
  switch (edit.action) {
    case 0: remove(user->contacts, edit.userId); break;
    case 1: {
      add(user->contacts, edit.userId);
      // A new contact's presence, as a logon reply would have carried it.
      MSG_STATUS_RECORD status{};
      status.type = MSG_STATUS;
      status.userId = edit.userId;
      status.status = StatusOf(edit.userId);
      // An offline contact needs no record.
      if (status.status) Send(session, status);
      break;
    }
    case 2: add(user->ignore, edit.userId); break;
    case 3: remove(user->ignore, edit.userId); break;
    default: break;
  }
}

// Builds details and list replies from the same, wider record; type and tag are taken from the
// request so that the client can match them. The texts are borrowed from user, which must stay
// unchanged until Send returns.
void ServerInstance::SendUserRecord(Session& session, const MSG_USER_DETAILS_RECORD& request,
                                    const TestUser* user, uint8_t replyCode) {
  MSG_USER_LIST_RECORD reply{};
  reply.type = request.type;
  reply.tag = request.tag;
  reply.replyCode = replyCode;
  if (user) {
    reply.userId = user->id;
    reply.userName = Text(user->userName);
    reply.lastName = Text(user->lastName);
    reply.firstName = Text(user->firstName);
    reply.email = Text(user->email);
    reply.country = Text(user->country);
    reply.city = Text(user->city);
    reply.state = Text(user->state);
    reply.countryCode = user->countryCode;
    reply.secondCode = user->secondCode;
    reply.thirdCode = user->thirdCode;
    reply.status = StatusOf(user->id);
  } else if (request.type == MSG_USER_DETAILS) {
    // A failed lookup still names the id that was asked for.
    reply.userId = request.userId;
  }
  Send(session, reply);
}

// Reply codes: 0 a user, more follow; 1 the last user; 2 the last user, more
// exist beyond the limit or the page; 3 no user found; 4 a request that names
// nothing to look for.
void ServerInstance::HandleUserRequest(Session& session, const MSG_USER_DETAILS_RECORD& request) {
  // Three users found give the codes 0, 0, 1, or 0, 0, 2 when more exist. An empty result is one
  // record with code 3.
  auto sendAll = [&](const std::vector<const TestUser*>& found, bool more) {
    if (found.empty()) return SendUserRecord(session, request, nullptr, 3);
    for (size_t i = 0; i < found.size(); ++i) {
      const bool last = i + 1 == found.size();
      SendUserRecord(session, request, found[i], last ? (more ? 2 : 1) : 0);
    }
  };
  std::vector<const TestUser*> found;
  if (request.type == MSG_USER_LIST) {
    const auto& list = static_cast<const MSG_USER_LIST_RECORD&>(request);
    // Ids without a user are skipped, so asking for three users may bring two records.
    if (IsIdList(list.list)) {
      for (uint32_t id : ParseIdList(list.list)) {
        if (const TestUser* user = m_users.Find(id)) found.push_back(user);
      }
      return sendAll(found, false);
    }
    // A White Pages page: user names that start with the letter.
    const char* letter = !Empty(list.list) ? list.list : list.userName;
    if (Empty(letter)) return SendUserRecord(session, request, nullptr, 4);
    for (const TestUser& user : m_users.users()) {
      // Only the first character counts: "Smith" asks for the same page as "S".
      if (StartsWithNoCase(user.userName, std::string_view(letter, 1))) found.push_back(&user);
    }
    // Equal names are ordered by id, which keeps the order fixed from one page request to the
    // next.
    std::sort(found.begin(), found.end(), [](const TestUser* a, const TestUser* b) {
      return a->userName != b->userName ? a->userName < b->userName : a->id < b->id;
    });
    // startId is an offset into the sorted names, not a user id. With 60 names and the default
    // page size, offset 25 gives 25 users and more is true; offset 50 gives the last 10. An offset
    // past the end is cut to the size, which keeps the subtraction below from wrapping and leads
    // to code 3.
    const size_t first = std::min<size_t>(list.startId, found.size());
    const size_t count = std::min<size_t>(list.maxCount ? list.maxCount : kPageSize, found.size() - first);
    const bool more = first + count < found.size();
    return sendAll(std::vector<const TestUser*>(found.begin() + first, found.begin() + first + count), more);
  }
  if (request.userId) {
    const TestUser* user = m_users.Find(request.userId);
    return SendUserRecord(session, request, user, user ? 1 : 3);
  }
  // A search: every criterion given must match; e-mail exactly, the other
  // texts as a prefix, without regard to case; status 1 asks for online users.
  const std::pair<const char*, std::string TestUser::*> criteria[] = {
      {request.userName, &TestUser::userName}, {request.firstName, &TestUser::firstName},
      {request.lastName, &TestUser::lastName}, {request.city, &TestUser::city},
      {request.state, &TestUser::state},       {request.country, &TestUser::country}};
  // The status is no criterion by itself: a request with nothing but status 1 gets code 4.
  bool any = !Empty(request.email);
  for (const auto& [text, member] : criteria) any = any || !Empty(text);
  if (!any) return SendUserRecord(session, request, nullptr, 4);
  for (const TestUser& user : m_users.users()) {
    bool match = Empty(request.email) || EqualNoCase(user.email, request.email);
    for (const auto& [text, member] : criteria) match = match && (Empty(text) || StartsWithNoCase(user.*member, text));
    if (match && request.status == 1) match = StatusOf(user.id) != 0;
    if (match) found.push_back(&user);
  }
  // Sorting comes before the cut, so the 50 lowest ids are kept.
  std::sort(found.begin(), found.end(), [](const TestUser* a, const TestUser* b) { return a->id < b->id; });
  const bool more = found.size() > kSearchLimit;
  if (more) found.resize(kSearchLimit);
  sendAll(found, more);
}

// Lists, registrations and flag changes of the video mail, answered to the
// sender with its request number; a registered message goes to its
// recipient as a new message (subtype 4).
void ServerInstance::HandleVideoMail(Session& session, const MSG_VIDEO_MAIL_RECORD& request) {
  // The low six bits are the operation; the reply starts from them alone and adds its own flags.
  const uint16_t operation = request.subtype & 0x3F;
  if (operation == kMailAdded || operation == 0 || operation > kMailListDeleted) return;  // logged only
  MSG_VIDEO_MAIL_RECORD reply{};
  reply.type = MSG_VIDEO_MAIL;
  // In wrong-number mode request 7 is answered as 8.
  reply.requestNumber = request.requestNumber + (m_mailReplies == MailReplies::WrongNumber ? 1 : 0);
  reply.subtype = operation;
  std::vector<VIDEO_MAIL_ITEM> items;
  const StoredMail* registered = nullptr;
  // Tested first, so a simulated failure leaves the mail store untouched and no recipient is told.
  if (m_mailReplies == MailReplies::Failed) {
    reply.subtype |= kMailFailed;
  } else if (operation == kMailRegister) {
    if (request.count && request.messages) {
      // Only the first message of the request is registered.
      registered = &m_videoMail.Register(session.user, request.messages[0]);
      items.push_back(registered->Item());
      if (m_mailReplies != MailReplies::KeepOpen) reply.subtype |= kMailClosesWindow;
    } else {
      reply.subtype |= kMailFailed;
    }
  } else if (operation == kMailChangeFlags) {
    for (const StoredMail* mail : m_videoMail.ChangeFlags(session.user, request.messages, request.messages ? request.count : 0))
      items.push_back(mail->Item());
  } else {
    // The operation also selects the folder to list.
    for (const StoredMail* mail : m_videoMail.Folder(session.user, operation)) items.push_back(mail->Item());
  }
  reply.count = static_cast<uint16_t>(items.size());
  reply.messages = items.empty() ? nullptr : items.data();
  Send(session, reply);
  if (!registered) return;
  if (Session* recipient = SessionOfUser(registered->to)) {
    VIDEO_MAIL_ITEM item = registered->Item();
    MSG_VIDEO_MAIL_RECORD added{};
    added.type = MSG_VIDEO_MAIL;
    added.subtype = kMailAdded;
    added.count = 1;
    added.messages = &item;
    Send(*recipient, added);
  }
}

std::string ServerInstance::VideoMailCommand(const std::vector<std::string>& tokens, const std::string& line) {
  const std::string& name = tokens[0];
  if (name == "vmail-replies" && tokens.size() == 2) {
    const std::pair<const char*, MailReplies> modes[] = {{"normal", MailReplies::Normal},
                                                          {"failed", MailReplies::Failed},
                                                          {"keep-open", MailReplies::KeepOpen},
                                                          {"wrong-number", MailReplies::WrongNumber}};
    for (const auto& [word, mode] : modes) {
      if (tokens[1] == word) {
        m_mailReplies = mode;
        return "ok";
      }
    }
    return "error vmail-replies normal|failed|keep-open|wrong-number";
  }
  if (name == "vmail-add") {
    const bool draft = tokens.size() > 1 && tokens[1] == "draft";
    JsonValue item;
    std::string error;
    // Parsed from the raw line, because the JSON may contain blanks that split it into several
    // tokens.
    if (!JsonValue::Parse(Rest(line, draft ? 2 : 1), item, &error)) return "error " + error;
    // The item is wrapped in a whole record so that RecordFromJson checks its member names and
    // converts the values.
    JsonValue record = JsonValue::Object();
    record.Set("type", JsonValue::Number(MSG_VIDEO_MAIL));
    JsonValue messages = JsonValue::Array();
    messages.Append(item);
    record.Set("messages", messages);
    RECORD_HEADER* parsed = RecordFromJson(record, &error);
    if (!parsed) return "error " + error;
    const auto* mail = static_cast<const MSG_VIDEO_MAIL_RECORD*>(parsed);
    StoredMail stored = MailFromItem(mail->messages[0]);
    stored.draft = draft;
    // stored is used after this, so it must not point into the record's memory.
    FreeRecord(parsed);
    return "ok " + std::to_string(m_videoMail.Seed(stored).attribute);
  }
  if (name == "vmail-messages") {
    Reply("ok " + std::to_string(m_videoMail.Messages().size()));
    for (const StoredMail& mail : m_videoMail.Messages()) {
      VIDEO_MAIL_ITEM item = mail.Item();
      MSG_VIDEO_MAIL_RECORD record{};
      record.type = MSG_VIDEO_MAIL;
      record.count = 1;
      record.messages = &item;
      // The first item is copied into json before the temporary object is destroyed at the end of
      // the statement.
      JsonValue json = RecordToJson(record).Find("messages")->items()[0];
      json.Set("draft", JsonValue::Number(mail.draft ? 1 : 0));
      Reply(json.Write());
    }
    // An empty result tells HandleCommand that the answer is already written.
    return {};
  }
  return "error unknown command: " + line;
}

// Stores the record as finished JSON text, so the record may be changed or freed afterwards. The
// user is the one at this moment: a first logon is logged with user 0.
void ServerInstance::Log(bool incoming, const Session& session, const RECORD_HEADER& record) {
  LogEntry entry;
  entry.seq = m_nextSeq++;
  entry.incoming = incoming;
  entry.session = session.id;
  entry.user = session.user;
  entry.type = record.type;
  JsonValue line = JsonValue::Object();
  line.Set("seq", JsonValue::Number(static_cast<double>(entry.seq)));
  line.Set("dir", JsonValue::String(incoming ? "in" : "out"));
  line.Set("session", JsonValue::Number(session.id));
  line.Set("user", JsonValue::Number(session.user));
  line.Set("record", RecordToJson(record));
  entry.line = line.Write();
  m_log.push_back(std::move(entry));
  // The oldest entry goes first; sequence numbers run on, also after "clear".
  if (m_log.size() > kMaxLogEntries) m_log.pop_front();
}

// 0 stands for any type, user or session; dir is 1 for incoming, 0 for outgoing and negative for
// both. The sequence number must be greater than after, so a script can pass the last one it has
// seen.
bool ServerInstance::Matches(const WaitRequest& wait, const LogEntry& entry) const {
  return entry.seq > wait.after && (!wait.type || entry.type == wait.type) &&
         (wait.dir < 0 || entry.incoming == (wait.dir == 1)) && (!wait.user || entry.user == wait.user) &&
         (!wait.session || entry.session == wait.session);
}

// Searches from the oldest entry, so a record logged before the wait began can answer it. The log
// is searched before the deadline is tested, so a match wins even when time is up.
void ServerInstance::CheckWait(int64_t now) {
  if (!m_wait.active) return;
  for (const LogEntry& entry : m_log) {
    if (Matches(m_wait, entry)) {
      m_wait.active = false;
      Reply("ok " + entry.line);
      return;
    }
  }
  if (now >= m_wait.deadline) {
    m_wait.active = false;
    Reply("error timeout");
  }
}

void ServerInstance::Reply(const std::string& line) {
  if (m_controlOut < 0) return;
  const std::string text = line + "\n";
  // After a failed write the output is given up for good, while the server keeps running.
  if (!WriteAllBlocking(m_controlOut, text.data(), text.size())) m_controlOut = -1;
}

// Takes "last" for the newest connection, "u12" for the session of user 12 and "s3" for session 3.
// The result may be a dead session, which Command tests for.
ServerInstance::Session* ServerInstance::FindTarget(const std::string& target) {
  if (target == "last") {
    auto it = m_sessions.find(m_lastSession);
    return it == m_sessions.end() ? nullptr : it->second.get();
  }
  if (target.size() < 2 || (target[0] != 'u' && target[0] != 's')) return nullptr;
  char* end = nullptr;
  const unsigned long n = std::strtoul(target.c_str() + 1, &end, 10);
  if (*end) return nullptr;
  if (target[0] == 'u') return SessionOfUser(static_cast<uint32_t>(n));
  auto it = m_sessions.find(static_cast<int>(n));
  return it == m_sessions.end() ? nullptr : it->second.get();
}

void ServerInstance::HandleCommand(const std::string& line) {
  const std::vector<std::string> tokens = Tokenize(line);
  if (tokens.empty()) return;
  const std::string reply = Command(tokens, line);
  // Some commands write several lines themselves, and "wait" answers later through CheckWait; both
  // return an empty string.
  if (!reply.empty()) Reply(reply);
}

// Commands without a target are tried first, then those starting with "vmail-"; whatever is left
// needs a session as its second word.
std::string ServerInstance::Command(const std::vector<std::string>& tokens, const std::string& line) {
  const std::string& name = tokens[0];
  if (name == "port") return "ok " + std::to_string(m_port);
  if (name == "quit") {
    m_quit = true;
    return "ok";
  }
  if (name == "clear") {
    m_log.clear();
    return "ok";
  }
  if (name == "hold") {
    // A missing or extra argument becomes 0 and so ends in the error below.
    const long type = tokens.size() == 2 ? std::strtol(tokens[1].c_str(), nullptr, 10) : 0;
    if (type != MSG_INSTANT_MESSAGE && type != MSG_INVITATION && type != MSG_FILE_TRANSFER)
      return "error hold <type>: 25, 41 or 57";
    // One type is held at a time. Records already held under an earlier type stay until "release".
    m_holdType = static_cast<uint32_t>(type);
    return "ok";
  }
  if (name == "silent" && tokens.size() == 2) {
    m_silentType = tokens[1] == "off" ? 0 : static_cast<uint32_t>(std::strtoul(tokens[1].c_str(), nullptr, 10));
    return "ok";
  }
  if (name == "release") {
    // Cleared along with the release, so later records of this type are relayed directly again.
    m_holdType = 0;
    return "ok " + std::to_string(ReleaseHeld());
  }
  if (name == "load") {
    std::string error;
    if (tokens.size() != 2 || !m_users.Load(tokens[1], &error)) return "error " + (error.empty() ? "load <path>" : error);
    return "ok";
  }
  if (name == "vmail-url" && tokens.size() == 2) {
    m_users.SetVideoMailUrl(tokens[1] == "-" ? std::string() : tokens[1]);
    return "ok";
  }
  if (name == "cipher") {
    std::string key, iv;
    // Both values are checked completely before either is copied, so a bad command leaves the old
    // settings as they were.
    if (tokens.size() != 3 || !ParseHex(tokens[1], key) || !ParseHex(tokens[2], iv) ||
        key.size() != sizeof(m_options.cipher.key) || iv.size() != sizeof(m_options.cipher.initialRegister)) {
      return "error cipher <10 hex digits> <16 hex digits>";
    }
    std::memcpy(m_options.cipher.key, key.data(), key.size());
    std::memcpy(m_options.cipher.initialRegister, iv.data(), iv.size());
    return "ok";
  }
  if (name == "sessions") {
    Reply("ok " + std::to_string(m_sessions.size()));
    for (const auto& [id, session] : m_sessions) {
      JsonValue entry = JsonValue::Object();
      entry.Set("session", JsonValue::Number(id));
      entry.Set("user", JsonValue::Number(session->user));
      entry.Set("status", JsonValue::Number(StatusOf(session->user)));
      Reply(entry.Write());
    }
    return {};
  }
  if (name == "log") {
    const int64_t after = IntegerArgument(tokens, "after", 0);
    // Collected first because the count has to be written before the lines. Reply adds nothing to
    // the log, so the pointers stay valid.
    std::vector<const LogEntry*> lines;
    for (const LogEntry& entry : m_log) {
      if (entry.seq > after) lines.push_back(&entry);
    }
    Reply("ok " + std::to_string(lines.size()));
    for (const LogEntry* entry : lines) Reply(entry->line);
    return {};
  }
  if (name == "wait") {
    std::string dir;
    m_wait = WaitRequest{};
    m_wait.after = IntegerArgument(tokens, "after", 0);
    m_wait.type = static_cast<uint32_t>(IntegerArgument(tokens, "type", 0));
    m_wait.user = static_cast<uint32_t>(IntegerArgument(tokens, "user", 0));
    m_wait.session = static_cast<int>(IntegerArgument(tokens, "session", 0));
    // Without dir the wait is for incoming records; a word other than "in" or "out" matches both
    // directions.
    m_wait.dir = !Argument(tokens, "dir", dir) || dir == "in" ? 1 : dir == "out" ? 0 : -1;
    m_wait.deadline = NowMs() + IntegerArgument(tokens, "timeout", kDefaultWaitMs);
    m_wait.active = true;
    // An entry already in the log answers at once, and timeout=0 makes the command a plain test of
    // the log.
    CheckWait(NowMs());
    return {};
  }

  if (name.rfind("vmail-", 0) == 0) return VideoMailCommand(tokens, line);

  // Commands on a session.
  if (tokens.size() < 2) return "error unknown command or missing target: " + line;
  Session* session = FindTarget(tokens[1]);
  if (!session || session->dead) return "error no session " + tokens[1];
  if (name == "push") {
    JsonValue json;
    std::string error;
    if (!JsonValue::Parse(Rest(line, 2), json, &error)) return "error " + error;
    RECORD_HEADER* record = RecordFromJson(json, &error);
    if (!record) return "error " + error;
    // Goes the normal way through Send and therefore appears in the log as outgoing.
    const bool sent = Send(*session, *record);
    FreeRecord(record);
    return sent ? "ok" : "error the record cannot be sent";
  }
  if (name == "raw") {
    std::string bytes;
    if (tokens.size() != 3 || !ParseHex(tokens[2], bytes)) return "error raw <target> <hex>";
    // The bytes need not form a valid frame; they are enciphered like others but not logged.
    SendBytes(*session, bytes);
    return "ok";
  }
  if (name == "split" && tokens.size() == 3) {
    session->split = tokens[2] == "on";
    return "ok";
  }
  if (name == "badmagic") {
    const RECORD_HEADER record{MSG_VIDEO_MAIL_COUNT, 0};
    WIRE_FRAME frame;
    EncodeRecord(record, frame);
    // Flips every bit of the magic byte, so it is certain to differ from the expected one while
    // the rest of the frame stays as encoded.
    frame.bytes[0] = kWireMagic ^ 0xFF;
    SendBytes(*session, std::string(reinterpret_cast<const char*>(frame.bytes.get()), frame.length));
    return "ok";
  }
  if (name == "midframe") {
    const std::string text = Rest(line, 2);
    JsonValue json;
    std::string error;
    RECORD_HEADER* record = nullptr;
    if (text.empty()) {
      JsonValue::Parse(R"({"type":40,"message":"This message is cut off in the middle."})", json);
    } else if (!JsonValue::Parse(text, json, &error)) {
      return "error " + error;
    }
    // Without JSON on the line the built-in sample message is used.
    if (!(record = RecordFromJson(json, &error))) return "error " + error;
    WIRE_FRAME frame;
    const bool encoded = EncodeRecord(*record, frame);
    // Freed before the result is tested, so the error return leaks nothing.
    FreeRecord(record);
    if (!encoded) return "error the record cannot be encoded";
    // A frame of 41 bytes is cut to 20; the connection then closes and the client is left with an
    // unfinished record.
    SendBytes(*session, std::string(reinterpret_cast<const char*>(frame.bytes.get()), frame.length / 2));
    CloseAfterFlush(*session);
    return "ok";
  }
  // Ends the connection without a notice, though bytes already queued still go out.
  if (name == "drop") {
    CloseAfterFlush(*session);
    return "ok";
  }
  if (name == "close") {
    MSG_CLOSE_TEXT_RECORD notice{};
    notice.type = MSG_CLOSE_TEXT;
    // Kept in a variable because the notice only borrows its text until Send has encoded it.
    const std::string text = Rest(line, 2);
    notice.text = const_cast<char*>(text.c_str());
    Send(*session, notice);
    CloseAfterFlush(*session);
    return "ok";
  }
  return "error unknown command: " + line;
}

}  // namespace testserver
