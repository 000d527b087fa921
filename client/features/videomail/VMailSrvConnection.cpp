/*
 * Runs one blocking HTTP request at a time through WinINet. The Put, Get and Copy methods build a
 * query and pass it to SendHttpQuery, which cracks the base address, sends the body in pieces,
 * reads the server's result headers and then collects the reply through CReplyBody. Its TRUE means
 * only that the exchange completed, so the three methods also require errCode 0. The cancel flag
 * is polled between WinINet calls and does not interrupt one that is waiting. errCode and errText
 * are overwritten by the next exchange, so they must be read before it.
 */
#include "videomail/VMailSrvConnection.h"

#include <afxwin.h>
#include <wininet.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "videomail/VideoMailModel.h"

namespace {

constexpr DWORD kWritePiece = 1024;
constexpr size_t kErrTextChars = 255;
constexpr const char* kCancelledText = "Terminated by user";

// The parts of the base address, with the buffer sizes the exchange allows.
struct URL_PARTS {
  char scheme[32];
  char host[256];
  char user[128];
  char password[128];
  char path[2084];
  char query[2048];
  INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port = 0;
};

bool CrackUrl(const std::string& url, URL_PARTS& parts) {
  if (url.empty()) return false;
  URL_COMPONENTSA c = {};
  c.dwStructSize = sizeof c;
  c.lpszScheme = parts.scheme;
  c.dwSchemeLength = sizeof parts.scheme;
  c.lpszHostName = parts.host;
  c.dwHostNameLength = sizeof parts.host;
  c.lpszUserName = parts.user;
  c.dwUserNameLength = sizeof parts.user;
  c.lpszPassword = parts.password;
  c.dwPasswordLength = sizeof parts.password;
  c.lpszUrlPath = parts.path;
  c.dwUrlPathLength = sizeof parts.path;
  // With the extra info split off, a query in the base address stays out of the path, to which
  // SendHttpQuery appends its own.
  c.lpszExtraInfo = parts.query;
  c.dwExtraInfoLength = sizeof parts.query;
  if (!::InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &c)) return false;
  parts.kind = c.nScheme;
  parts.port = c.nPort;
  return parts.host[0] != 0;
}

// The user agent: the application's title (the profile's application key).
const char* UserAgent() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : "Tarvo Video Network Client";
}

// The handles of one exchange, closed in reverse order.
struct HTTP_HANDLES {
  HINTERNET internet = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  ~HTTP_HANDLES() {
    if (request) ::InternetCloseHandle(request);
    if (connection) ::InternetCloseHandle(connection);
    if (internet) ::InternetCloseHandle(internet);
  }
};

// A reply header as text of any length; false when it is missing.
bool QueryHeader(HINTERNET request, const char* name, std::string& value) {
  // The buffer carries the header's name in and its value out, so it must hold the name, and each
  // attempt copies the name in afresh.
  std::vector<char> buffer(std::strlen(name) + 1 > 256 ? std::strlen(name) + 1 : 256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::strcpy(buffer.data(), name);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (::HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, buffer.data(), &size, nullptr)) {
      value.assign(buffer.data(), size);
      return true;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= buffer.size()) return false;
    // WinINet has put the needed size in size: a value needing 300 bytes fails with 256 and fits
    // the second time in 301.
    buffer.resize(size + 1);
  }
  return false;
}

// A decimal header value; false when missing or not a number.
bool QueryNumber(HINTERNET request, const char* name, long& value) {
  std::string text;
  if (!QueryHeader(request, name, text) || text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  // strtol must consume the text to its end: "12x" stops at the x and is refused.
  return end != text.c_str() && *end == 0;
}

bool QueryStandardNumber(HINTERNET request, DWORD info, DWORD& value) {
  DWORD size = sizeof value;
  // The number flag has WinINet convert the header to a DWORD; a missing header gives false, which
  // for Content-Length just means the length is unknown.
  return ::HttpQueryInfoA(request, info | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) != FALSE;
}

}  // namespace

CVMailSrvConnection::CVMailSrvConnection(HWND notify, DWORD timeoutMs) : m_notify(notify), m_timeoutMs(timeoutMs) {}

CVMailSrvConnection::~CVMailSrvConnection() = default;

BOOL CVMailSrvConnection::SetServerUrl(const char* url) {
  m_url = url ? url : "";
  return TRUE;
}

void CVMailSrvConnection::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_notify) ::PostMessageA(m_notify, message, wParam, lParam);
}

BOOL CVMailSrvConnection::IsCancelled() {
  // The flag is used up here, so a caller that gets TRUE must abandon the exchange; a later check
  // would let it go on.
  if (!m_cancel || m_cancel->load() != 1) return FALSE;
  errCode = kVMailCancelled;
  errText = kCancelledText;
  m_cancel->store(0);
  return TRUE;
}

BOOL CVMailSrvConnection::SendHttpQuery(const char* query, const void* body, DWORD length, BYTE** reply,
                                        DWORD* replyLength, const REPLY_BODY_LIMIT& limit) {
  // A cancel already pending returns before *reply is written, so callers that free it afterwards
  // must start with a null pointer, as the Put, Get and Copy methods do.
  if (IsCancelled()) return FALSE;
  errCode = 0;
  errText.clear();
  *reply = nullptr;
  *replyLength = 0;
  if (IsCancelled()) return FALSE;

  HTTP_HANDLES h;
  h.internet = ::InternetOpenA(UserAgent(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!h.internet) return FALSE;
  URL_PARTS url;
  if (!CrackUrl(m_url, url) || url.kind != INTERNET_SCHEME_HTTP || IsCancelled()) return FALSE;
  h.connection = ::InternetConnectA(h.internet, url.host, url.port, url.user, url.password, INTERNET_SERVICE_HTTP,
                                    0, 0);
  if (!h.connection) return FALSE;
  const std::string object = std::string(url.path) + "?" + query;
  if (IsCancelled()) return FALSE;
  // A null verb means GET, with or without a body. The flags make the request reach the server
  // instead of being answered from the cache.
  h.request = ::HttpOpenRequestA(h.connection, nullptr, object.c_str(), nullptr, nullptr, nullptr,
                                 INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE, 0);
  if (!h.request || IsCancelled()) return FALSE;
  // A silent server fails the exchange instead of holding the worker.
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
    ::InternetSetOptionA(h.request, option, &m_timeoutMs, sizeof m_timeoutMs);

  INTERNET_BUFFERSA buffers = {};
  buffers.dwStructSize = sizeof buffers;
  // The total is announced up front because the body follows in separate writes.
  buffers.dwBufferTotal = length;
  // Wine leaves the header out for an empty body; the server reads it all the same.
  if (length == 0) {
    static const char kNoBody[] = "Content-Length: 0\r\n";
    ::HttpAddRequestHeadersA(h.request, kNoBody, static_cast<DWORD>(sizeof kNoBody - 1),
                             HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  }
  if (!::HttpSendRequestExA(h.request, &buffers, nullptr, 0, 0)) return FALSE;
  Post(WM_VMAIL_SEND_PROGRESS, 0, length);
  const auto* bytes = static_cast<const BYTE*>(body);
  for (DWORD sent = 0; sent < length;) {
    // A 3000-byte body goes out as 1024, 1024 and 952 bytes, with a cancel check and a progress
    // post after each.
    const DWORD piece = length - sent < kWritePiece ? length - sent : kWritePiece;
    DWORD written = 0;
    if (!::InternetWriteFile(h.request, bytes + sent, piece, &written) || written != piece || IsCancelled())
      return FALSE;
    sent += piece;
    Post(WM_VMAIL_SEND_PROGRESS, sent, length);
  }
  // The request must be ended before the status and headers below can be queried.
  if (IsCancelled() || !::HttpEndRequestA(h.request, nullptr, 0, 0)) return FALSE;

  DWORD status = 0;
  if (!QueryStandardNumber(h.request, HTTP_QUERY_STATUS_CODE, status) || status != 200) return FALSE;
  long code = 0;
  std::string text;
  // Both headers go into locals first, so a reply lacking either leaves errCode 0, the mark of a
  // local failure.
  if (!QueryNumber(h.request, "errCode", code) || !QueryHeader(h.request, "errText", text)) return FALSE;
  if (text.size() > kErrTextChars) text.resize(kErrTextChars);
  DWORD contentLength = 0;
  const bool hasLength = QueryStandardNumber(h.request, HTTP_QUERY_CONTENT_LENGTH, contentLength);
  errCode = static_cast<int>(code);
  errText = text;

  CReplyBody held(limit, hasLength, contentLength);
  auto fail = [&] {
    // The server's result is already published while the body is read. A failure there must not
    // leave it standing, but the code and text set by IsCancelled are kept.
    if (errCode != kVMailCancelled) {
      errCode = 0;
      errText.clear();
    }
    return FALSE;
  };
  // An announced body larger than the message may be is not read at all.
  if (!held.LengthAcceptable()) return fail();
  for (;;) {
    if (IsCancelled()) return fail();
    DWORD available = 0;
    if (!::InternetQueryDataAvailable(h.request, &available, 0, 0)) return fail();
    // Nothing available is the end, or a read that says so.
    uint32_t want = 0;
    BYTE* room = held.Room(available, want);
    if (!room) return fail();
    DWORD read = 0;
    if (!::InternetReadFile(h.request, room, want, &read)) return fail();
    // Posted before Take, so the count leaves out the bytes just read; the last, empty read posts
    // the full count. Without a Content-Length the total is posted as 0.
    Post(WM_VMAIL_RECV_PROGRESS, held.Held(), hasLength ? contentLength : 0);
    if (read == 0) break;
    // Past its announced length or the limit the body fails at once.
    if (!held.Take(read) || IsCancelled()) return fail();
  }
  // A body cut short reads like a complete one: its announced length, or
  // the listed size, tells.
  if (!held.Whole()) return fail();
  *replyLength = held.Held();
  *reply = held.Release();
  return TRUE;
}

BOOL CVMailSrvConnection::PutMailMessage(uint32_t to, const char* uid, const void* data, DWORD length) {
  BYTE* reply = nullptr;
  DWORD replyLength = 0;
  const BOOL done =
      SendHttpQuery(PutQuery(to, uid).c_str(), data, length, &reply, &replyLength, DiscardedBodyLimit());
  // A server that refuses may still send a body, so the block is freed whatever the result.
  std::free(reply);
  return done && errCode == 0;
}

BOOL CVMailSrvConnection::GetMailMessage(uint32_t to, const char* uid, uint32_t listedSize, BYTE** data,
                                         DWORD* length) {
  *data = nullptr;
  *length = 0;
  BYTE* reply = nullptr;
  DWORD replyLength = 0;
  if (!SendHttpQuery(GetQuery(to, uid).c_str(), nullptr, 0, &reply, &replyLength, MessageBodyLimit(listedSize)) ||
      errCode != 0) {
    // The exchange may have completed with a body and a nonzero errCode; that body is not handed
    // on as the message.
    std::free(reply);
    return FALSE;
  }
  *data = reply;
  *length = replyLength;
  return TRUE;
}

BOOL CVMailSrvConnection::CopyMailMessage(uint32_t sourceTo, const char* sourceUid, uint32_t targetTo,
                                          const char* targetUid) {
  BYTE* reply = nullptr;
  DWORD replyLength = 0;
  const BOOL done =
      SendHttpQuery(CopyQuery(sourceTo, sourceUid, targetTo, targetUid).c_str(), nullptr, 0, &reply, &replyLength,
                    DiscardedBodyLimit());
  std::free(reply);
  return done && errCode == 0;
}
