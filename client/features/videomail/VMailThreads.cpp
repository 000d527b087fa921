/*
 * Moves message files to and from the server on worker threads and posts each stage to a window as
 * started, done or failed. Start launches RunMailThread, which calls the worker's Run; the
 * download stores its bytes in a file, while the upload reads the whole file before sending it.
 * The owner's Release and the thread's end meet in m_life, which settles who deletes the worker. A
 * forward has no such owner: its thread frees the job.
 */
#include "videomail/VMailThreads.h"

#include <afxwin.h>

#include <cstdlib>
#include <memory>

#include "session/ClientHelpers.h"
#include "videomail/VideoMailModel.h"
#include "videomail/VideoMailUid.h"

namespace {

void PostStatus(HWND window, UINT message, int status, const char* text = nullptr) {
  // The text travels as a bare pointer and is read after this returns, so it must outlive the
  // call; the callers pass string literals.
  if (window) ::PostMessageA(window, message, static_cast<WPARAM>(status), reinterpret_cast<LPARAM>(text));
}

// A file handle closed at the end of its scope.
struct FILE_HANDLE {
  HANDLE handle;
  explicit FILE_HANDLE(HANDLE h) : handle(h) {}
  ~FILE_HANDLE() { Close(); }
  bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
  void Close() {
    if (Valid()) ::CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
};

// The folder part of a path ("...\Messages" of "...\Messages\{uid}.AV3").
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Writes the bytes to a new temporary file beside the target (a name that
// does not end in ".AV3") and renames it onto the target; nothing is left
// behind on failure. The texts are the download's failure texts.
const char* StoreDownload(const std::string& target, const BYTE* data, DWORD length) {
  if (target.empty()) return "Failed to create storage!";
  char temp[MAX_PATH];
  // With 0 as the number, GetTempFileNameA creates the file itself, so each later failure has to
  // delete it.
  if (!::GetTempFileNameA(FolderOf(target).c_str(), "vm", 0, temp)) return "Failed to create storage!";
  FILE_HANDLE file(::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    ::DeleteFileA(temp);
    return "Failed to create storage!";
  }
  DWORD written = 0;
  const bool whole = (length == 0 || ::WriteFile(file.handle, data, length, &written, nullptr)) && written == length;
  // The handle shares nothing, so it must be closed before the rename.
  file.Close();
  if (!whole || !::MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileA(temp);
    return "Failed to save message data!";
  }
  return nullptr;
}

}  // namespace

bool CVMailThread::Start() {
  // Marked before the thread exists, because it may reach Finish before AfxBeginThread returns.
  m_life.Started();
  if (AfxBeginThread(RunMailThread, this)) return true;
  m_life.Finish();
  return false;
}

void CVMailThread::Release(CVMailThread*& worker) {
  if (!worker) return;
  CVMailThread* released = worker;
  worker = nullptr;
  // The flag is set first: once m_life.Release() lets go, a running thread may delete the object
  // at any moment, so a false result must be the last contact with it.
  released->m_cancel.store(1);
  if (released->m_life.Release()) delete released;
}

UINT RunMailThread(LPVOID param) {
  auto* worker = static_cast<CVMailThread*>(param);
  // The result is kept in a local because the worker may be gone after Finish, deleted here or by
  // its owner.
  const int result = worker->Run();
  if (worker->m_life.Finish()) delete worker;
  return static_cast<UINT>(result);
}

int CVMailRecvThread::Run() {
  PostStatus(m_notify, WM_VMAIL_RECV_STATUS, VMAIL_STARTED);
  const std::string uid = UidText(m_uid);
  CVMailSrvConnection connection(m_notify, m_timeoutMs);
  connection.SetCancelFlag(&m_cancel);
  connection.SetServerUrl(m_url.c_str());
  BYTE* data = nullptr;
  DWORD length = 0;
  if (!connection.GetMailMessage(m_to, uid.c_str(), m_listedSize, &data, &length)) {
    PostStatus(m_notify, WM_VMAIL_RECV_STATUS, VMAIL_FAILED, "Failed to download message data!");
    return -1;
  }
  // The cancel flag is not looked at again, so a completed download is stored even if the owner
  // lets go now.
  const char* failure = StoreDownload(GetVideoMessagePath(m_uid), data, length);
  std::free(data);
  if (failure) {
    PostStatus(m_notify, WM_VMAIL_RECV_STATUS, VMAIL_FAILED, failure);
    return -1;
  }
  PostStatus(m_notify, WM_VMAIL_RECV_STATUS, VMAIL_DONE);
  return 0;
}

int CVMailSendThread::Run() {
  PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_STARTED);
  const std::string uid = UidText(m_uid);
  const std::string path = GetVideoMessagePath(m_uid);
  // Share mode 0 makes the open fail while another handle is still reading or writing the file.
  FILE_HANDLE file(path.empty() ? INVALID_HANDLE_VALUE
                                : ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_FAILED, "Failed to open file!");
    return -1;
  }
  const DWORD size = ::GetFileSize(file.handle, nullptr);
  // An empty file gets one byte, so that a null buffer can only mean that memory ran out.
  std::unique_ptr<BYTE, decltype(&std::free)> buffer(static_cast<BYTE*>(std::malloc(size ? size : 1)), &std::free);
  if (size == INVALID_FILE_SIZE || !buffer) {
    PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_FAILED, "Not enough memory!");
    return -1;
  }
  DWORD read = 0;
  if (size && (!::ReadFile(file.handle, buffer.get(), size, &read, nullptr) || read < size)) {
    PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_FAILED, "Failed to read file!");
    return -1;
  }
  // Closed before the exchange, so the file is not locked during a long upload.
  file.Close();
  CVMailSrvConnection connection(m_notify, m_timeoutMs);
  connection.SetCancelFlag(&m_cancel);
  connection.SetServerUrl(m_url.c_str());
  const BOOL put = connection.PutMailMessage(m_to, uid.c_str(), buffer.get(), size);
  buffer.reset();
  if (!put) {
    PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_FAILED, "Failed to post data!");
    return -1;
  }
  PostStatus(m_notify, WM_VMAIL_SEND_STATUS, VMAIL_DONE);
  return 0;
}

UINT ForwardThreadProc(LPVOID param) {
  const std::unique_ptr<VMAIL_FORWARD_JOB> owned(static_cast<VMAIL_FORWARD_JOB*>(param));
  const VMAIL_FORWARD_JOB job = *owned;
  PostStatus(job.notify, WM_VMAIL_SEND_STATUS, VMAIL_STARTED);
  CVMailSrvConnection connection(job.notify, job.timeoutMs);
  connection.SetServerUrl(job.url.c_str());
  if (connection.CopyMailMessage(job.sourceTo, UidText(job.sourceUid).c_str(), job.targetTo,
                                 UidText(job.targetUid).c_str())) {
    PostStatus(job.notify, WM_VMAIL_SEND_STATUS, VMAIL_DONE);
    return 0;
  }
  PostStatus(job.notify, WM_VMAIL_SEND_STATUS, VMAIL_FAILED, "Failed to forward message!");
  return static_cast<UINT>(-1);
}

bool StartForward(VMAIL_FORWARD_JOB* job) {
  // The thread may free the job before this returns, so the caller must not touch it after either
  // result.
  if (AfxBeginThread(ForwardThreadProc, job)) return true;
  delete job;
  return false;
}
