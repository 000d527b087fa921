// One test server for the record protocol: a listening port, the sessions of
// the clients that connect to it, the users of a fixture file, and a control
// channel through which a test drives it. Single-threaded: Run() polls the
// listener, the sessions and the control channel.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Json.h"
#include "UserStore.h"
#include "VideoMailStore.h"
#include "wire/FrameBuffer.h"
#include "wire/StreamCipher.h"
#include "wire/TransportCipherSettings.h"

namespace testserver {

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::string usersFile;  // empty: no users
  std::string videoMailUrl;
  TRANSPORT_CIPHER_SETTINGS cipher = DefaultTransportCipherSettings();
};

// The control protocol: one command a line, one reply a line ("ok ..." or
// "error ..."); "log" and "sessions" answer "ok N" and N lines of JSON.
// A target names a session: "u<id>" the session of a signed-in user,
// "s<n>" session n, "last" the session accepted last.
//   port                          ok <client port>
//   load <path>                   users from another fixture file
//   cipher <key hex> <iv hex>     cipher of connections accepted from now on
//   vmail-url <address>|-         video mail address sent after logon (- none)
//   sessions                      one JSON line per session
//   push <target> <record JSON>   send a record
//   raw <target> <hex>            send these plain bytes (enciphered)
//   split <target> on|off         later writes go one byte per send
//   badmagic <target>             send a frame whose first byte is not 0x57
//   midframe <target> [JSON]      send the first half of a frame, then close
//   drop <target>                 close the session without a word
//   close <target> [text]         MSG_CLOSE_TEXT with the text, then close
//   log [after=<seq>]             the log: every record received and sent
//   wait [type=N] [dir=in|out] [user=N] [session=N] [after=<seq>] [timeout=<ms>]
//                                 ok <first matching log line> | error timeout
//   clear                         empty the log
//   vmail-add [draft] <item JSON> store a video message (ok <attribute>)
//   vmail-messages                the stored video messages, one JSON line each
//   vmail-replies normal|failed|keep-open|wrong-number
//                                 video-mail replies from now on: as the rules
//                                 say, with 0x80 (nothing done), subtype 3
//                                 without 0x40, or request number + 1
//   quit                          end this server
// A log line: {"seq":N,"dir":"in"|"out","session":S,"user":U,"record":{...}}.
class ServerInstance {
 public:
  explicit ServerInstance(ServerOptions options);
  ~ServerInstance();
  ServerInstance(const ServerInstance&) = delete;
  ServerInstance& operator=(const ServerInstance&) = delete;

  // Loads the users and binds the client port.
  bool Start(std::string* error);
  uint16_t Port() const { return m_port; }
  // Serves until the control input ends, "quit" or *stop becomes true. The
  // control channel may be one socket (in == out).
  void Run(int controlIn, int controlOut, const std::atomic<bool>* stop);

 private:
  struct Session;
  struct LogEntry {
    int64_t seq;
    bool incoming;
    int session;
    uint32_t user;
    uint32_t type;
    std::string line;
  };
  // A relayed record kept back by "hold", for its recipient.
  struct HeldRecord {
    uint32_t to;
    RECORD_HEADER* record;  // a copy, freed by type
  };
  struct WaitRequest {
    bool active = false;
    int64_t after = 0;
    uint32_t type = 0;  // 0: any
    int dir = 1;        // 1 in, 0 out, -1 either
    uint32_t user = 0;
    int session = 0;
    int64_t deadline = 0;
  };

  void AcceptClients();
  void ReadSession(Session& session);
  void FlushSession(Session& session);
  void EndSession(int id, const char* why);
  void HandleRecord(Session& session, RECORD_HEADER& record);
  void HandleLogon(Session& session, const MSG_LOGON_RECORD& logon);
  void HandleStatus(Session& session, MSG_STATUS_RECORD& status);
  void HandleContactEdit(Session& session, const MSG_CONTACT_EDIT_RECORD& edit);
  void HandleUserRequest(Session& session, const MSG_USER_DETAILS_RECORD& request);
  void HandleVideoMail(Session& session, const MSG_VIDEO_MAIL_RECORD& request);
  std::string VideoMailCommand(const std::vector<std::string>& tokens, const std::string& line);
  void Relay(Session& session, RECORD_HEADER& record, uint32_t& from, uint32_t to);
  // Sends the held records to their recipients; the count sent.
  size_t ReleaseHeld();
  void SendUserRecord(Session& session, const MSG_USER_DETAILS_RECORD& request, const TestUser* user,
                      uint8_t replyCode);

  bool Send(Session& session, const RECORD_HEADER& record);
  void SendBytes(Session& session, std::string plain);
  void CloseAfterFlush(Session& session);
  void Announce(uint32_t userId, uint32_t status);
  uint32_t StatusOf(uint32_t userId) const;
  Session* SessionOfUser(uint32_t userId);
  Session* FindTarget(const std::string& target);

  void Log(bool incoming, const Session& session, const RECORD_HEADER& record);
  bool Matches(const WaitRequest& wait, const LogEntry& entry) const;
  void CheckWait(int64_t now);

  void ReadControl(int fd);
  void HandleCommand(const std::string& line);
  std::string Command(const std::vector<std::string>& tokens, const std::string& line);
  void Reply(const std::string& line);

  ServerOptions m_options;
  UserStore m_users;
  int m_listener = -1;
  uint16_t m_port = 0;
  std::map<int, std::unique_ptr<Session>> m_sessions;
  int m_nextSession = 1;
  int m_lastSession = 0;
  std::map<uint32_t, uint32_t> m_status;  // users signed in, with their status flags
  VideoMailStore m_videoMail;
  enum class MailReplies { Normal, Failed, KeepOpen, WrongNumber } m_mailReplies = MailReplies::Normal;
  std::deque<LogEntry> m_log;
  int64_t m_nextSeq = 1;
  WaitRequest m_wait;
  uint32_t m_holdType = 0;  // relayed records of this type are held; 0 none
  uint32_t m_silentType = 0;  // requests of this type get no answer; 0 none
  std::vector<HeldRecord> m_held;
  std::string m_controlInput;
  int m_controlOut = -1;
  bool m_quit = false;
};

}  // namespace testserver
