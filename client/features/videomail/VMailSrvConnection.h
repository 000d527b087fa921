// CVMailSrvConnection: one HTTP exchange with the video mail server, and the
// three requests built on it ("Put", "Get", "Copy"). It runs on a worker's
// thread with handles of its own and reports progress only by posting
// messages to its notify window.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "videomail/ReplyBody.h"

// The connect, send and receive time-outs of an exchange.
constexpr DWORD kVMailTimeoutMs = 30000;
// errCode of a cancelled exchange.
constexpr int kVMailCancelled = 99;

class CVMailSrvConnection {
 public:
  explicit CVMailSrvConnection(HWND notify, DWORD timeoutMs = kVMailTimeoutMs);
  virtual ~CVMailSrvConnection();
  CVMailSrvConnection(const CVMailSrvConnection&) = delete;
  CVMailSrvConnection& operator=(const CVMailSrvConnection&) = delete;

  // The base address: an absolute "http:" URL whose path names the request
  // handler; its own query is not used.
  BOOL SetServerUrl(const char* url);
  // The flag that asks the exchange to stop (null: it cannot be cancelled).
  void SetCancelFlag(std::atomic<uint8_t>* flag) { m_cancel = flag; }

  // One exchange: GET of "<handler path>?<query>" with the body and its
  // Content-Length. TRUE when it completed (status 200 and both result
  // headers, a whole reply body within the limit: see CReplyBody); the reply
  // body is a malloc'ed block the caller frees (null when empty).
  BOOL SendHttpQuery(const char* query, const void* body, DWORD length, BYTE** reply, DWORD* replyLength,
                     const REPLY_BODY_LIMIT& limit);
  BOOL PutMailMessage(uint32_t to, const char* uid, const void* data, DWORD length);
  // The message's file; listedSize is its size in the folder list (0 when
  // unknown), which bounds the body. On success the caller owns *data
  // (free); otherwise null and 0.
  BOOL GetMailMessage(uint32_t to, const char* uid, uint32_t listedSize, BYTE** data, DWORD* length);
  BOOL CopyMailMessage(uint32_t sourceTo, const char* sourceUid, uint32_t targetTo, const char* targetUid);
  // TRUE once for a set cancel flag: errCode 99, "Terminated by user", and
  // the flag cleared.
  BOOL IsCancelled();

  // The result of the last exchange: the server's, or 0 for a local failure.
  int errCode = 0;
  std::string errText;

 private:
  void Post(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_notify;
  DWORD m_timeoutMs;
  std::atomic<uint8_t>* m_cancel = nullptr;
  std::string m_url;
};
