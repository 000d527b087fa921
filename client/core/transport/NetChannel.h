// The client's TCP transport: connections that carry records (the server
// session, a call's control channel) and listeners that accept them.
//
// Threads. A connection runs a control thread (connect, close sequence,
// deletion), a sender and a receiver; a listener runs an accept thread. The
// owner lives on a UI thread: it hands records to a channel and is told by a
// posted WM_TRANSPORT_RECORD when a whole record can be taken. The transport's
// own events (MSG_CONNECTED, MSG_ACCEPTED, MSG_ERROR, MSG_CLOSED) arrive as
// records of the same stream, in order with the data; MSG_CLOSED is always a
// connection's last record.
//
// Ownership. Channels are reference counted: the owner holds a
// CNetConnectionPtr or CNetListenerPtr, and a connection's control thread holds
// one from Connect/Adopt until the owner lets go (Detach) after MSG_CLOSED, or
// 20 s after the close. The notification carries the channel's handle, never a
// pointer: the owner resolves it with FromHandle, which gives null once the
// channel is gone, so a late notification cannot touch a deleted connection.
//
// Owner side, in the window procedure:
//
//   case WM_TRANSPORT_RECORD: {
//     CNetChannelPtr channel = CNetChannel::FromHandle(lParam);
//     RECORD_HEADER* record;
//     if (!channel || !channel->TakeRecord(record)) break;  // one record per message
//     if (record->type == MSG_ACCEPTED)                     // a listener's new connection:
//       m_call = CNetConnection::FromHandle(lParam);        // lParam names it; keep it to adopt it
//     ...
//     if (record->type == MSG_CLOSED) channel->Detach();    // let go; drop the pointer
//     FreeRecord(record);
//   }
//
// An accepted connection starts attached to the listener's owner window; an
// owner that does not want it calls Abort() and Detach(). One whose
// MSG_ACCEPTED the owner does not take within CNetListener::kAdoptTimeoutMs
// ends unseen.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "wire/FrameBuffer.h"
#include "wire/RecordCodec.h"
#include "wire/TransportCipherSettings.h"

// Posted to the owner window: wParam 0, lParam the channel's handle (for an
// accepted connection: the new connection's).
constexpr UINT WM_TRANSPORT_RECORD = WM_USER + 512;

// Codes of the MSG_ERROR records that the transport injects (local flag 1).
enum NetErrorCode : uint32_t {
  NET_ERROR_SUCCESS = 0,
  NET_ERROR_CONNECT = 1,  // "Failed to connect to another peer"
  NET_ERROR_LISTEN = 2,   // "Failed to wait for connection"
  NET_ERROR_MEMORY = 3,   // "Out of memory"
};

class CNetChannel;
class CNetConnection;
class CNetListener;
class CNetSender;
class CNetReceiver;
class CNetAcceptThread;
using CNetChannelPtr = std::shared_ptr<CNetChannel>;
using CNetConnectionPtr = std::shared_ptr<CNetConnection>;
using CNetListenerPtr = std::shared_ptr<CNetListener>;

// A re-entrant lock over a critical section.
class CNetLock {
 public:
  CNetLock() { InitializeCriticalSection(&m_section); }
  ~CNetLock() { DeleteCriticalSection(&m_section); }
  CNetLock(const CNetLock&) = delete;
  CNetLock& operator=(const CNetLock&) = delete;
  void Enter() { EnterCriticalSection(&m_section); }
  void Leave() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

class CNetLockGuard {
 public:
  explicit CNetLockGuard(CNetLock& lock) : m_lock(lock) { m_lock.Enter(); }
  ~CNetLockGuard() { m_lock.Leave(); }
  CNetLockGuard(const CNetLockGuard&) = delete;
  CNetLockGuard& operator=(const CNetLockGuard&) = delete;

 private:
  CNetLock& m_lock;
};

// FIFO of encoded frames waiting for the sender; the event (auto-reset) is set
// on every push. Used under the channel's lock.
class CNetSendQueue {
 public:
  CNetSendQueue();
  ~CNetSendQueue();
  CNetSendQueue(const CNetSendQueue&) = delete;
  CNetSendQueue& operator=(const CNetSendQueue&) = delete;

  bool IsValid() const { return m_event != nullptr; }
  // Encodes the record into a new frame and appends it; false when encoding fails.
  bool Push(const RECORD_HEADER& record);
  bool Pop(WIRE_FRAME& frame);
  bool IsEmpty() const { return m_frames.empty(); }
  size_t Size() const { return m_frames.size(); }
  void Clear() { m_frames.clear(); }
  HANDLE Event() const { return m_event; }

 private:
  std::deque<WIRE_FRAME> m_frames;
  HANDLE m_event;
};

// The base of connections and listeners: owner, lock, receive buffer, send queue.
class CNetChannel : public std::enable_shared_from_this<CNetChannel> {
 public:
  virtual ~CNetChannel();
  CNetChannel(const CNetChannel&) = delete;
  CNetChannel& operator=(const CNetChannel&) = delete;

  // The live channel that a notification names, or null once it is deleted.
  static CNetChannelPtr FromHandle(LPARAM handle);
  // Channels alive in the process (diagnostics and tests).
  static size_t LiveChannels();
  LPARAM Handle() const { return m_handle; }

  void SetOwner(HWND window);
  HWND GetOwner() const;
  void CopyOwner(const CNetChannel& other);
  // The owner adopts the channel (set already when the channel is made).
  void Attach();
  // The owner lets go: as a rule after MSG_CLOSED. Then it takes no more
  // records, and the connection is deleted once nobody holds it.
  void Detach();
  bool IsOwnerAttached() const;
  bool IsClosing() const { return m_closing.load(); }

  // The transport key and initial register: the installation's setting,
  // read when the channel is made, unless set before the channel starts.
  void SetCipherSettings(const TRANSPORT_CIPHER_SETTINGS& settings);
  TRANSPORT_CIPHER_SETTINGS GetCipherSettings() const;

  // Queues an encoded copy of the record; the caller keeps its record. False
  // while closing or when encoding fails.
  bool SendRecord(const RECORD_HEADER& record);
  // Takes the next whole record; the caller frees it with FreeRecord. False
  // when there is none or the owner has let go. Posts the notification again
  // while more records are ready.
  bool TakeRecord(RECORD_HEADER*& record);
  // Puts a copy of the record into the channel's own stream, behind every
  // record already complete (any thread).
  bool InjectRecord(const RECORD_HEADER& record);
  // Injects MSG_ERROR {code, local 1, the code's text} (any thread).
  bool InjectError(uint32_t code);
  static const char* ErrorText(uint32_t code);

  // Frames still waiting for the sender (tests).
  size_t QueuedFrames() const;
  // What waits for the owner: received bytes and whole records (tests).
  size_t HeldBytes() const;
  size_t ReadyRecords() const;

  // The most a channel holds for its owner: whole records, and bytes
  // received (room for many of the largest frames). At either limit the
  // receiver stops reading, so TCP holds the peer back, until the owner has
  // taken a record; records the transport injects are never held back.
  static constexpr size_t kMaxReadyRecords = 512;
  static constexpr size_t kMaxHeldBytes = 1 << 20;
  // A channel that stays full this long without the owner taking anything
  // is aborted with MSG_ERROR 3.
  static constexpr DWORD kFullTimeoutMs = 15000;

 protected:
  CNetChannel();
  bool Register(const CNetChannelPtr& self);
  virtual bool IsValid() const { return m_queue.IsValid(); }

  // Receiver thread: appends deciphered bytes and notifies the owner when a
  // whole record became ready.
  void AppendReceived(const uint8_t* bytes, size_t n);
  // Receiver thread: waits until the channel has room for more bytes, the
  // stop event is set or the channel is closing. False when it stayed full
  // for kFullTimeoutMs.
  bool WaitForRoom(HANDLE stop);
  // Lets a receiver that waits for room go on (closing: its bytes are dropped).
  void ReleaseReceiver() { SetEvent(m_room); }
  // Moves the complete frames to the ready records and drops an incomplete
  // tail: nothing more will arrive.
  void FinishReceiving();
  void NotifyOwner();
  // A bad frame: the bytes are gone; the channel must end.
  virtual void OnProtocolError() {}
  // The owner took this record (under the lock).
  virtual void OnRecordTaken(const RECORD_HEADER&) {}

  bool PopFrame(WIRE_FRAME& frame);
  HANDLE QueueEvent() const { return m_queue.Event(); }
  void ClearQueue();

  mutable CNetLock m_lock;
  std::atomic<bool> m_closing{false};

 private:
  bool HasReadyRecord() const;
  bool IsFull() const;
  // Sets or resets the room event to match IsFull().
  void UpdateRoom();
  // Complete frames of the receive buffer become ready records.
  void MoveCompleteFrames();
  void DiscardReceived();

  LPARAM m_handle = 0;
  HWND m_owner = nullptr;
  bool m_attached = true;
  HANDLE m_released;  // manual-reset: set while the owner has let go
  HANDLE m_room;      // manual-reset: set while the receiver may add bytes
  TRANSPORT_CIPHER_SETTINGS m_cipher;
  CFrameBuffer m_received;
  std::deque<RECORD_HEADER*> m_ready;  // decoded records that come before the buffer's bytes
  CNetSendQueue m_queue;

  friend class CNetConnection;
  friend class CNetSender;
  friend class CNetReceiver;
  friend class CNetAcceptThread;
};

// One TCP connection: outgoing (Connect) or accepted (Adopt).
class CNetConnection : public CNetChannel {
 public:
  static CNetConnectionPtr Create();
  static CNetConnectionPtr FromHandle(LPARAM handle);
  ~CNetConnection() override;

  // IPv4 address in network byte order and port; set before Connect.
  void SetPeerAddress(uint32_t address, uint16_t port);
  // Starts the control thread, which connects and then injects MSG_CONNECTED,
  // or MSG_ERROR 1 and MSG_CLOSED. False when it cannot start.
  bool Connect();
  // Takes an accepted socket and starts; MSG_ACCEPTED follows. On false the
  // caller keeps the socket.
  bool Adopt(SOCKET socket);
  // Graceful: queued frames go out first (a write that makes no progress for
  // 5 s gives up), then the sending side is shut down and MSG_CLOSED follows
  // at once; the socket stays open up to 5 s more for the peer to close its
  // side, and nothing it sends meanwhile reaches the owner.
  void Close();
  // At once, from any thread: queued frames are dropped; MSG_CLOSED follows.
  void Abort();

  // An accepted connection is adopted once its owner has taken MSG_ACCEPTED.
  bool IsAdopted() const;

  uint32_t GetPeerAddress() const;
  uint16_t GetPeerPort() const;
  // The local IPv4 address of the connected socket (network byte order), 0
  // before the connection is made or when it cannot be read.
  uint32_t GetLocalAddress() const;
  bool IsOutgoing() const { return m_outgoing; }

 protected:
  bool IsValid() const override;
  void OnProtocolError() override { Abort(); }
  void OnRecordTaken(const RECORD_HEADER& record) override;

 private:
  CNetConnection();
  bool StartControl();
  static unsigned __stdcall ControlThreadProc(void* param);
  void RunControl();
  bool ConnectSocket();
  bool PrepareSocket();
  void RunConnected();
  void CloseGracefully();
  void ReportClosed();
  void StopWorkers();
  bool WaitForAbort(HANDLE other, DWORD timeout);

  static constexpr DWORD kCloseTimeoutMs = 5000;
  static constexpr DWORD kReleaseTimeoutMs = 20000;

  bool m_outgoing = true;
  bool m_startedOnce = false;
  bool m_closedReported = false;  // control thread only
  std::atomic<bool> m_closeRequested{false};
  uint32_t m_peerAddress = 0;
  uint16_t m_peerPort = 0;
  uint32_t m_localAddress = 0;
  SOCKET m_socket = INVALID_SOCKET;
  WSAEVENT m_netEvent;
  HANDLE m_startEvent;
  HANDLE m_closeEvent;  // manual-reset, like the abort event: each stays set
  HANDLE m_abortEvent;
  HANDLE m_adoptedEvent;  // manual-reset: the owner took MSG_ACCEPTED
  HANDLE m_controlThread = nullptr;
  std::unique_ptr<CNetSender> m_sender;
  std::unique_ptr<CNetReceiver> m_receiver;

  friend class CNetSender;
  friend class CNetReceiver;
};

// A listening socket whose accept thread hands each accepted socket to a new
// connection owned by the listener's owner window.
class CNetListener : public CNetChannel {
 public:
  static CNetListenerPtr Create();
  ~CNetListener() override;

  // Sets the owner and listens on the port (0: the system chooses). A failure
  // injects MSG_ERROR 2 into the listener's stream and returns false.
  bool Open(HWND owner, uint16_t port);
  // The port the socket is bound to, 0 before Open succeeded.
  uint16_t GetPort() const;
  // Stops the accept thread; no error is injected. Also done on destruction.
  void Close();

  // Accepted connections that the owner has not yet adopted (taken their
  // MSG_ACCEPTED): beyond this many, a new socket is closed at once, and one
  // not adopted within the time-out is aborted without a word to the owner.
  static constexpr size_t kMaxUnadopted = 8;
  static constexpr DWORD kAdoptTimeoutMs = 5000;

 private:
  CNetListener();
  std::unique_ptr<CNetAcceptThread> m_accept;
};
