/*
 * Passes records between a UI-thread owner and worker threads, with one re-entrant lock over both
 * directions. SendRecord encodes outgoing records into a queue that PopFrame empties. Incoming
 * bytes enter through AppendReceived, and TakeRecord hands them out as whole records, first those
 * in m_ready, then those still in m_received. The owner is told by a posted handle, which
 * FromHandle resolves through a process-wide table of weak pointers, so a channel has to be
 * registered before its handle is of use.
 */
#include "transport/NetChannel.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "transport/TransportSettings.h"

namespace {

// Every live channel by handle. Handles are never reused, so a stale one
// resolves to nothing. Never destroyed: worker threads may still look channels
// up while the process exits.
struct ChannelTable {
  std::mutex lock;
  std::unordered_map<LPARAM, std::weak_ptr<CNetChannel>> channels;
  LPARAM next = 0;
};

ChannelTable& Channels() {
  static ChannelTable* table = new ChannelTable;
  return *table;
}

// A deep copy of a record through the codec, owned by the caller.
RECORD_HEADER* CopyRecord(const RECORD_HEADER& record) {
  WIRE_FRAME frame;
  if (!EncodeRecord(record, frame)) return nullptr;
  RECORD_HEADER* copy = nullptr;
  if (DecodeRecord(frame.bytes.get(), frame.length, copy) == 0) return nullptr;
  return copy;
}

}  // namespace

CNetSendQueue::CNetSendQueue() : m_event(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CNetSendQueue::~CNetSendQueue() {
  if (m_event) CloseHandle(m_event);
}

bool CNetSendQueue::Push(const RECORD_HEADER& record) {
  WIRE_FRAME frame;
  if (!EncodeRecord(record, frame)) return false;
  try {
    m_frames.push_back(std::move(frame));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set after the frame is in the deque, so a sender that wakes and takes the channel's lock finds
  // it. Pushes in quick succession can leave a single signal, so one wake may stand for several
  // frames.
  SetEvent(m_event);
  return true;
}

bool CNetSendQueue::Pop(WIRE_FRAME& frame) {
  if (m_frames.empty()) return false;
  frame = std::move(m_frames.front());
  m_frames.pop_front();
  return true;
}

// The events start out matching the fields: not released, since m_attached starts true, and room
// available, since nothing is held yet.
CNetChannel::CNetChannel()
    : m_released(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_room(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      m_cipher(ReadTransportCipherSettings()) {}

CNetChannel::~CNetChannel() {
  // Zero means that Register never succeeded, as handles start at 1. Until the erase FromHandle
  // can still find the entry, but its weak pointer has expired and gives null.
  if (m_handle) {
    ChannelTable& table = Channels();
    std::lock_guard<std::mutex> guard(table.lock);
    table.channels.erase(m_handle);
  }
  for (RECORD_HEADER* record : m_ready) FreeRecord(record);
  if (m_released) CloseHandle(m_released);
  if (m_room) CloseHandle(m_room);
}

bool CNetChannel::Register(const CNetChannelPtr& self) {
  // IsValid is virtual, so this runs on the finished object rather than in a constructor; the
  // derived class's events are then checked too.
  if (!self->IsValid() || !self->m_released || !self->m_room) return false;
  ChannelTable& table = Channels();
  std::lock_guard<std::mutex> guard(table.lock);
  try {
    const LPARAM handle = ++table.next;
    table.channels.emplace(handle, self);
    m_handle = handle;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

CNetChannelPtr CNetChannel::FromHandle(LPARAM handle) {
  ChannelTable& table = Channels();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.channels.find(handle);
  return it == table.channels.end() ? nullptr : it->second.lock();
}

size_t CNetChannel::LiveChannels() {
  ChannelTable& table = Channels();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.channels.size();
}

void CNetChannel::SetOwner(HWND window) {
  CNetLockGuard guard(m_lock);
  m_owner = window;
}

HWND CNetChannel::GetOwner() const {
  CNetLockGuard guard(m_lock);
  return m_owner;
}

void CNetChannel::CopyOwner(const CNetChannel& other) { SetOwner(other.GetOwner()); }

void CNetChannel::Attach() {
  CNetLockGuard guard(m_lock);
  m_attached = true;
  ResetEvent(m_released);
  // NotifyOwner posts nothing while detached, so records that came in meanwhile are announced
  // here.
  if (HasReadyRecord()) NotifyOwner();
}

void CNetChannel::Detach() {
  CNetLockGuard guard(m_lock);
  m_attached = false;
  SetEvent(m_released);
}

bool CNetChannel::IsOwnerAttached() const {
  CNetLockGuard guard(m_lock);
  return m_attached;
}

void CNetChannel::SetCipherSettings(const TRANSPORT_CIPHER_SETTINGS& settings) {
  CNetLockGuard guard(m_lock);
  m_cipher = settings;
}

TRANSPORT_CIPHER_SETTINGS CNetChannel::GetCipherSettings() const {
  CNetLockGuard guard(m_lock);
  return m_cipher;
}

bool CNetChannel::SendRecord(const RECORD_HEADER& record) {
  CNetLockGuard guard(m_lock);
  // Checked under the lock that also covers the push: once m_closing is set, a later ClearQueue
  // leaves a queue that stays empty.
  if (m_closing.load()) return false;
  return m_queue.Push(record);
}

bool CNetChannel::TakeRecord(RECORD_HEADER*& record) {
  record = nullptr;
  CNetLockGuard guard(m_lock);
  if (!m_attached) return false;
  if (!m_ready.empty()) {
    record = m_ready.front();
    m_ready.pop_front();
  } else {
    const FrameResult result = m_received.ExtractRecord(record);
    if (result == FrameResult::ProtocolError) {
      DiscardReceived();
      return false;
    }
    if (result != FrameResult::Complete) return false;
  }
  OnRecordTaken(*record);
  // A bad frame right behind the one taken ends the connection now.
  if (m_received.HasFrame() == FrameResult::ProtocolError) DiscardReceived();
  UpdateRoom();
  // AppendReceived posts only when the channel goes from nothing ready to something ready, so the
  // notifications are kept going here. Three frames from one read give one post there, then one
  // after the first record taken and one after the second.
  if (HasReadyRecord()) NotifyOwner();
  return true;
}

bool CNetChannel::InjectRecord(const RECORD_HEADER& record) {
  RECORD_HEADER* copy = CopyRecord(record);
  if (!copy) return false;
  CNetLockGuard guard(m_lock);
  const bool wasReady = HasReadyRecord();
  // Complete frames move ahead of the copy, while a partial frame stays in the buffer and becomes
  // a record behind it.
  MoveCompleteFrames();
  try {
    m_ready.push_back(copy);
  } catch (const std::bad_alloc&) {
    FreeRecord(copy);
    return false;
  }
  if (!wasReady) NotifyOwner();
  return true;
}

const char* CNetChannel::ErrorText(uint32_t code) {
  switch (code) {
    case NET_ERROR_SUCCESS: return "Success";
    case NET_ERROR_CONNECT: return "Failed to connect to another peer";
    case NET_ERROR_LISTEN: return "Failed to wait for connection";
    case NET_ERROR_MEMORY: return "Out of memory";
    default: return "";
  }
}

bool CNetChannel::InjectError(uint32_t code) {
  MSG_ERROR_RECORD error{};
  error.type = MSG_ERROR;
  error.code = code;
  error.local = 1;
  error.text = const_cast<char*>(ErrorText(code));
  return InjectRecord(error);
}

size_t CNetChannel::QueuedFrames() const {
  CNetLockGuard guard(m_lock);
  return m_queue.Size();
}

size_t CNetChannel::HeldBytes() const {
  CNetLockGuard guard(m_lock);
  return m_received.Held();
}

size_t CNetChannel::ReadyRecords() const {
  CNetLockGuard guard(m_lock);
  return m_ready.size() + m_received.CompleteFrames();
}

void CNetChannel::AppendReceived(const uint8_t* bytes, size_t n) {
  CNetLockGuard guard(m_lock);
  // The bytes of a closing channel are dropped.
  if (m_closing.load()) return;
  const bool wasReady = HasReadyRecord();
  if (!m_received.Append(bytes, n) || m_received.HasFrame() == FrameResult::ProtocolError) {
    DiscardReceived();
    return;
  }
  UpdateRoom();
  if (!wasReady && HasReadyRecord()) NotifyOwner();
}

bool CNetChannel::WaitForRoom(HANDLE stop) {
  // No lock is held during the wait, because TakeRecord needs it to make room. A true result does
  // not tell which event woke the receiver: the stop event gives true as well.
  const HANDLE waits[] = {stop, m_room};
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, kFullTimeoutMs);
  return woken != WAIT_TIMEOUT || m_closing.load();
}

void CNetChannel::FinishReceiving() {
  CNetLockGuard guard(m_lock);
  MoveCompleteFrames();
  m_received.Clear();
}

void CNetChannel::NotifyOwner() {
  CNetLockGuard guard(m_lock);
  if (m_attached && m_owner) PostMessageA(m_owner, WM_TRANSPORT_RECORD, 0, m_handle);
}

bool CNetChannel::PopFrame(WIRE_FRAME& frame) {
  CNetLockGuard guard(m_lock);
  return m_queue.Pop(frame);
}

void CNetChannel::ClearQueue() {
  CNetLockGuard guard(m_lock);
  m_queue.Clear();
}

bool CNetChannel::HasReadyRecord() const {
  return !m_ready.empty() || m_received.CompleteFrames() > 0;
}

bool CNetChannel::IsFull() const {
  // Both stores count towards the record limit: 500 in m_ready and 12 complete frames in the
  // buffer reach 512. The check follows an append, so it holds back further reading and does not
  // cut off bytes already in.
  return m_ready.size() + m_received.CompleteFrames() >= kMaxReadyRecords ||
         m_received.Held() >= kMaxHeldBytes;
}

void CNetChannel::UpdateRoom() {
  if (IsFull()) {
    ResetEvent(m_room);
  } else {
    SetEvent(m_room);
  }
}

void CNetChannel::MoveCompleteFrames() {
  for (;;) {
    RECORD_HEADER* record = nullptr;
    const FrameResult result = m_received.ExtractRecord(record);
    if (result == FrameResult::ProtocolError) {
      DiscardReceived();
      return;
    }
    if (result != FrameResult::Complete) return;
    try {
      m_ready.push_back(record);
    } catch (const std::bad_alloc&) {
      FreeRecord(record);
      DiscardReceived();
      return;
    }
  }
}

void CNetChannel::DiscardReceived() {
  // Records already in m_ready survive and can still be taken. For a connection the last call is
  // Abort, which only sets a flag and events and so does not block under the lock.
  m_received.Clear();
  UpdateRoom();
  OnProtocolError();
}
