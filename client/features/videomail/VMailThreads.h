// The video mail workers: the download and upload workers, which their owner
// window tracks (one of each kind at most) and can cancel, and the forward,
// which runs to its end. Each runs one exchange on a thread of its own and
// reports only by posting WM_VMAIL_* messages to its notify window.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "videomail/VMailSrvConnection.h"
#include "videomail/WorkerLife.h"

// The base of the tracked workers (heap objects). The owner starts a worker
// and later lets go of it; a worker still running then is cancelled and
// deletes itself when it ends, a finished one is deleted by the owner.
class CVMailThread {
 public:
  CVMailThread() = default;
  virtual ~CVMailThread() = default;
  CVMailThread(const CVMailThread&) = delete;
  CVMailThread& operator=(const CVMailThread&) = delete;

  // The thread's exit code: 0 success, -1 failure.
  virtual int Run() = 0;

  // Starts the thread; false when it could not start (the worker is then
  // not running and stays the owner's).
  bool Start();
  // Lets go of the worker and forgets it (worker becomes null).
  static void Release(CVMailThread*& worker);
  // The exchange's time-outs (connect, send, receive).
  void SetTimeout(DWORD ms) { m_timeoutMs = ms; }
  bool IsRunning() const { return m_life.IsRunning(); }

 protected:
  std::atomic<uint8_t> m_cancel{0};
  DWORD m_timeoutMs = kVMailTimeoutMs;

 private:
  friend UINT RunMailThread(LPVOID param);
  CWorkerLife m_life;
};

// The entry of the tracked workers: runs the worker, then deletes it when
// its owner has let go.
UINT RunMailThread(LPVOID param);

// A worker that moves one message's file: its notify window, the message's
// recipient and uid, and the server's base address.
class CVMailFileThread : public CVMailThread {
 public:
  CVMailFileThread(HWND notify, uint32_t to, const GUID& uid, std::string url)
      : m_notify(notify), m_to(to), m_uid(uid), m_url(std::move(url)) {}

 protected:
  HWND m_notify;
  uint32_t m_to;
  GUID m_uid;
  std::string m_url;
};

// Downloads a message into its file in "Messages": the bytes go to a
// temporary file there, which replaces "{uid}.AV3" only when complete. The
// message's listed size (0 when unknown) bounds the body.
class CVMailRecvThread : public CVMailFileThread {
 public:
  CVMailRecvThread(HWND notify, uint32_t to, const GUID& uid, std::string url, uint32_t listedSize)
      : CVMailFileThread(notify, to, uid, std::move(url)), m_listedSize(listedSize) {}
  int Run() override;

 private:
  uint32_t m_listedSize;
};

// Uploads a message's file from "Messages".
class CVMailSendThread : public CVMailFileThread {
 public:
  using CVMailFileThread::CVMailFileThread;
  int Run() override;
};

// A forward: the server copies a stored message to a new recipient and uid.
struct VMAIL_FORWARD_JOB {
  HWND notify = nullptr;
  uint32_t sourceTo = 0;
  uint32_t targetTo = 0;
  GUID sourceUid{};
  GUID targetUid{};
  std::string url;
  DWORD timeoutMs = kVMailTimeoutMs;
};

// The forward's entry; it owns and frees the job (a new'ed object).
UINT ForwardThreadProc(LPVOID job);
// Starts a forward; false (the job freed) when the thread could not start.
bool StartForward(VMAIL_FORWARD_JOB* job);
