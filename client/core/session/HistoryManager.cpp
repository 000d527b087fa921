/*
 * Stores each contact's messages as an append-only records file plus an index of offsets, and
 * hands them out through reference-counted managers. Opening finds or makes the owner's manager,
 * opens both files unshared, repairs the index and then counts a writer or maps a read-only
 * snapshot for the viewer. Appends go through the file handles, while record reads go through the
 * snapshot, so the two can differ in count. The last release closes the files and deletes the
 * manager, after which its pointer must not be used.
 */
#include "session/HistoryManager.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "session/ClientHelpers.h"
#include "session/ClientSeams.h"
#include "wire/LittleEndian.h"

namespace {

// The managers by owner id.
std::map<uint32_t, CHistoryManager*>& Managers() {
  static std::map<uint32_t, CHistoryManager*> managers;
  return managers;
}

bool FileSize(HANDLE file, uint64_t& size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(file, &value)) return false;
  size = static_cast<uint64_t>(value.QuadPart);
  return true;
}

// A short write counts as a failure, and nothing is written while FileWriteAllowed says no. The
// part of a failed write that reached the file stays there; undoing it is left to the caller.
bool WriteAt(HANDLE file, uint64_t offset, const void* data, DWORD size) {
  if (!FileWriteAllowed()) return false;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
  DWORD written = 0;
  return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool ReadAt(HANDLE file, uint64_t offset, void* data, DWORD size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
  DWORD read = 0;
  return ::ReadFile(file, data, size, &read, nullptr) && read == size;
}

bool CutAt(HANDLE file, uint64_t size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// Opens a history file for reading and writing, not shared; a new file, or
// one shorter than the header, gets the zero header. False when it cannot be
// opened.
bool OpenHistoryFile(const std::string& path, HANDLE& file) {
  // Share mode 0 means that a second open of the same file fails while this handle lives, which is
  // why an open entry is reused and the viewer duplicates the handles.
  file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint64_t size = 0;
  if (!FileSize(file, size)) return false;
  if (size < kHistoryHeaderSize) {
    // Only the missing tail is filled: a file of 10 bytes gets 54 zero bytes at offset 10, which
    // makes up the 64 of the header. A failure leaves the handle open for the caller to close.
    const std::vector<uint8_t> header(kHistoryHeaderSize - size, 0);
    if (!WriteAt(file, size, header.data(), static_cast<DWORD>(header.size()))) return false;
  }
  return true;
}

// Makes the index's count and its slots agree; the count that the index
// then holds. A count beyond the whole slots (outside damage) is cut to them.
// An append that stopped between its slot and its count leaves one slot
// beyond the count: it is taken when it points past the last record into the
// records file. Any other slots beyond the count are cut off, so the next
// append's slot always follows the last counted one.
uint32_t RepairIndex(HANDLE records, HANDLE index, uint32_t count) {
  uint64_t indexSize = 0, recordsSize = 0;
  if (!FileSize(index, indexSize) || !FileSize(records, recordsSize)) return count;
  // The subtraction cannot wrap, since OpenHistoryFile has already brought the file to header
  // size. Division drops a partial slot: 75 bytes give 2 slots.
  const uint64_t slots = (indexSize - kHistoryHeaderSize) / 4;
  // The count is an int in the entry.
  uint64_t kept = std::min<uint64_t>(std::min<uint64_t>(count, slots), INT_MAX);
  // Example: count 2 and an index of 76 bytes give 3 slots, so slot 2 at offset 72 is a candidate.
  // The 8 bytes read from 68 hold slots 1 and 2, and slot 2 must be the larger. With count 0 there
  // is no earlier slot, so only the upper half of the buffer is read.
  if (kept == count && slots == kept + 1 && kept < INT_MAX) {
    uint8_t bytes[8] = {};
    const uint64_t slotAt = kHistoryHeaderSize + 4 * kept;
    if (kept == 0 ? ReadAt(index, slotAt, bytes + 4, 4) : ReadAt(index, slotAt - 4, bytes, 8)) {
      const uint32_t last = wire::LoadLE32(bytes), next = wire::LoadLE32(bytes + 4);
      // A record has its time, direction and terminator at least.
      if (next % 2 == 0 && next >= kHistoryHeaderSize && (kept == 0 || next > last) && next + 8ull <= recordsSize)
        ++kept;
    }
  }
  if (kept != count) {
    uint8_t header[4];
    wire::StoreLE32(header, static_cast<uint32_t>(kept));
    WriteAt(index, 0, header, 4);
  }
  // The file can only shrink here, because kept never exceeds the whole slots. In the 75-byte case
  // with count 2 it is cut to 72.
  if (indexSize != kHistoryHeaderSize + 4 * kept) CutAt(index, kHistoryHeaderSize + 4 * kept);
  return static_cast<uint32_t>(kept);
}

// Accepts both null and INVALID_HANDLE_VALUE and resets the handle, so closing twice does no harm.
void CloseFile(HANDLE& file) {
  if (file != INVALID_HANDLE_VALUE && file != nullptr) ::CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
}

}  // namespace

CHistoryManager::CHistoryManager(uint32_t ownerId) : m_ownerId(ownerId) {}

// Unregisters itself only when the registry still names this object for the owner.
CHistoryManager::~CHistoryManager() {
  for (auto& [contact, entry] : m_entries) {
    ReleaseViews(*entry);
    CloseFile(entry->records);
    CloseFile(entry->index);
  }
  auto& managers = Managers();
  auto it = managers.find(m_ownerId);
  if (it != managers.end() && it->second == this) managers.erase(it);
}

CHistoryManager* FindHistoryManager(uint32_t ownerId) {
  auto& managers = Managers();
  auto it = managers.find(ownerId);
  return it == managers.end() ? nullptr : it->second;
}

CHistoryManager::ENTRY* CHistoryManager::Find(uint32_t contactId) const {
  auto it = m_entries.find(contactId);
  return it == m_entries.end() ? nullptr : it->second.get();
}

// On failure one or both handles may be left open in the entry; OpenHistoryEntry closes them.
bool CHistoryManager::OpenHistoryFiles(uint32_t contactId, ENTRY& entry) {
  EnsureFolder(GetUserDataFolder(m_ownerId));
  if (!OpenHistoryFile(GetHistoryDataPath(m_ownerId, contactId), entry.records)) return false;
  if (!OpenHistoryFile(GetHistoryIndexPath(m_ownerId, contactId), entry.index)) return false;
  uint8_t count[4];
  if (!ReadAt(entry.index, 0, count, 4)) return false;
  entry.count = static_cast<int>(RepairIndex(entry.records, entry.index, wire::LoadLE32(count)));
  return true;
}

CHistoryManager::ENTRY* CHistoryManager::OpenHistoryEntry(uint32_t ownerId, uint32_t contactId,
                                                           CHistoryManager*& manager) {
  manager = FindHistoryManager(ownerId);
  if (!manager) {
    manager = new CHistoryManager(ownerId);
    Managers()[ownerId] = manager;
  }
  // An open history is shared by its holders; opening its files again would fail on the share
  // mode.
  if (ENTRY* open = manager->Find(contactId)) return open;
  auto entry = std::make_unique<ENTRY>();
  if (!manager->OpenHistoryFiles(contactId, *entry)) {
    CloseFile(entry->records);
    CloseFile(entry->index);
    // A manager that holds other histories survives the failure. One made just for this call is
    // deleted, and its destructor takes it out of the registry.
    if (manager->m_entries.empty()) delete manager;
    manager = nullptr;
    return nullptr;
  }
  ENTRY* result = entry.get();
  // Moving the unique_ptr does not move the ENTRY, so result stays valid until the entry is
  // erased.
  manager->m_entries.emplace(contactId, std::move(entry));
  return result;
}

CHistoryManager* OpenHistoryWriter(uint32_t ownerId, uint32_t contactId) {
  CHistoryManager* manager = nullptr;
  CHistoryManager::ENTRY* entry = CHistoryManager::OpenHistoryEntry(ownerId, contactId, manager);
  if (!entry) return nullptr;
  ++entry->writers;
  return manager;
}

CHistoryManager* OpenHistoryViewer(uint32_t ownerId, uint32_t contactId, HWND viewer) {
  CHistoryManager* manager = nullptr;
  CHistoryManager::ENTRY* entry = CHistoryManager::OpenHistoryEntry(ownerId, contactId, manager);
  if (!entry) return nullptr;
  // A history has one viewer at a time: a later one takes the place of the earlier, whose maps and
  // text pointers end here.
  CHistoryManager::ReleaseViews(*entry);
  entry->viewer = viewer;
  if (!manager->MapHistoryViews(*entry)) {
    CHistoryManager::ReleaseViews(*entry);
    entry->viewer = nullptr;
    // This may delete the manager, so nothing of it is touched afterwards.
    if (entry->writers == 0) manager->CloseHistoryEntry(contactId, false);
    return nullptr;
  }
  return manager;
}

// Stops at the first failure and leaves what it has made in the entry; the caller cleans up with
// ReleaseViews.
bool CHistoryManager::MapHistoryViews(ENTRY& entry) {
  HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, entry.records, process, &entry.viewRecords, 0, FALSE, DUPLICATE_SAME_ACCESS) ||
      !::DuplicateHandle(process, entry.index, process, &entry.viewIndex, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return false;
  uint64_t recordsSize = 0, indexSize = 0;
  if (!FileSize(entry.viewRecords, recordsSize) || !FileSize(entry.viewIndex, indexSize)) return false;
  // An empty file cannot be mapped, and in a 32-bit process a size above SIZE_MAX would not fit
  // the size fields.
  if (recordsSize == 0 || indexSize == 0 || recordsSize > SIZE_MAX || indexSize > SIZE_MAX) return false;
  // Zero for the maximum size takes the file's present length. Records appended later lie outside
  // the map until the history is opened for a viewer again.
  entry.mapRecords = ::CreateFileMappingA(entry.viewRecords, nullptr, PAGE_READONLY, 0, 0, nullptr);
  entry.mapIndex = ::CreateFileMappingA(entry.viewIndex, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!entry.mapRecords || !entry.mapIndex) return false;
  entry.recordsView = static_cast<const uint8_t*>(::MapViewOfFile(entry.mapRecords, FILE_MAP_READ, 0, 0, 0));
  entry.indexView = static_cast<const uint8_t*>(::MapViewOfFile(entry.mapIndex, FILE_MAP_READ, 0, 0, 0));
  if (!entry.recordsView || !entry.indexView) return false;
  entry.recordsSize = static_cast<size_t>(recordsSize);
  entry.indexSize = static_cast<size_t>(indexSize);
  // The viewer keeps the count the index held when it was mapped.
  entry.viewCount = ReadHistoryCount(HISTORY_VIEW{entry.indexView, entry.indexSize, nullptr, 0});
  return true;
}

// Works on a partly built set too, since each member is tested before it is released. The viewer
// window is left as it is.
void CHistoryManager::ReleaseViews(ENTRY& entry) {
  if (entry.recordsView) ::UnmapViewOfFile(entry.recordsView);
  if (entry.indexView) ::UnmapViewOfFile(entry.indexView);
  entry.recordsView = entry.indexView = nullptr;
  entry.recordsSize = entry.indexSize = 0;
  entry.viewCount = 0;
  for (HANDLE* h : {&entry.mapRecords, &entry.mapIndex, &entry.viewRecords, &entry.viewIndex}) {
    if (*h) ::CloseHandle(*h);
    *h = nullptr;
  }
}

bool CHistoryManager::CloseHistoryEntry(uint32_t contactId, bool deleteFiles) {
  auto it = m_entries.find(contactId);
  if (it != m_entries.end()) {
    ENTRY& entry = *it->second;
    ReleaseViews(entry);
    // Both files are closed before any deletion, because the unshared handles would make
    // DeleteFileA fail.
    CloseFile(entry.records);
    CloseFile(entry.index);
    m_entries.erase(it);
    if (deleteFiles) {
      ::DeleteFileA(GetHistoryDataPath(m_ownerId, contactId).c_str());
      ::DeleteFileA(GetHistoryIndexPath(m_ownerId, contactId).c_str());
    }
  }
  if (m_entries.empty()) {
    // The caller must not use the manager after a false result.
    delete this;
    return false;
  }
  return true;
}

// The manager may be gone on return. Only the release that closes the history acts on deleteFiles;
// with other holders left it has no effect.
void CHistoryManager::ReleaseHistoryWriter(uint32_t contactId, bool deleteFiles) {
  ENTRY* entry = Find(contactId);
  if (!entry) return;
  if (entry->writers > 0) --entry->writers;
  if (entry->writers == 0 && !entry->viewer) CloseHistoryEntry(contactId, deleteFiles);
}

void CHistoryManager::ReleaseHistoryViewer(uint32_t contactId, bool deleteFiles) {
  ENTRY* entry = Find(contactId);
  if (!entry) return;
  entry->viewer = nullptr;
  ReleaseViews(*entry);
  if (entry->writers == 0) CloseHistoryEntry(contactId, deleteFiles);
}

// Writes the record, then its slot, then the count, so that the count never covers data not yet
// written. With 3 records and a records file of 200 bytes, the record goes to offset 200, the
// value 200 into the slot at 76, and the count becomes 4. A stop before the last step leaves the
// one extra slot that RepairIndex can take.
int CHistoryManager::AppendHistoryRecord(uint32_t contactId, const WideChar* text, uint32_t time, int direction) {
  ENTRY* entry = Find(contactId);
  if (!entry || entry->count < 0) return 0;
  size_t length = 0;
  if (text)
    while (text[length]) ++length;
  const std::vector<uint8_t> record = EncodeHistoryRecord(time, direction, text, length);
  uint64_t offset = 0;
  if (!FileSize(entry->records, offset)) return 0;
  // Slots hold 32-bit offsets, so the end of the record must stay within 4 GB; the count must
  // still fit an int after the increment.
  if (offset + record.size() > 0xFFFFFFFFull || record.size() > 0x7FFFFFFF || entry->count == INT_MAX) return 0;
  // Record n's slot is at 64 + 4 n, whatever follows in the file.
  const uint64_t slotAt = kHistoryHeaderSize + 4ull * static_cast<uint32_t>(entry->count);
  uint8_t slot[4], count[4], oldCount[4];
  const uint32_t next = static_cast<uint32_t>(entry->count) + 1;
  wire::StoreLE32(slot, static_cast<uint32_t>(offset));
  wire::StoreLE32(count, next);
  wire::StoreLE32(oldCount, static_cast<uint32_t>(entry->count));
  if (!WriteAt(entry->records, offset, record.data(), static_cast<DWORD>(record.size()))) {
    CutAt(entry->records, offset);
    return 0;
  }
  if (!WriteAt(entry->index, slotAt, slot, 4)) {
    CutAt(entry->index, slotAt);
    CutAt(entry->records, offset);
    return 0;
  }
  if (!WriteAt(entry->index, 0, count, 4)) {
    // A failed write may have changed part of the count, so the old one is written back before the
    // slot and the record are cut off.
    WriteAt(entry->index, 0, oldCount, 4);
    CutAt(entry->index, slotAt);
    CutAt(entry->records, offset);
    return 0;
  }
  entry->count = static_cast<int>(next);
  return 1;
}

// The limit is the count at mapping time: with viewCount 10, index 10 gives 0 even after an
// eleventh record was appended. The outputs are set only on success.
int CHistoryManager::GetHistoryRecord(uint32_t contactId, int index, const WideChar*& text, uint32_t& time,
                                      int& direction) {
  ENTRY* entry = Find(contactId);
  if (!entry || !entry->recordsView || !entry->indexView || index < 0 ||
      static_cast<uint32_t>(index) >= entry->viewCount)
    return 0;
  HISTORY_ENTRY record;
  const HISTORY_VIEW view{entry->indexView, entry->indexSize, entry->recordsView, entry->recordsSize};
  if (!ReadHistoryRecord(view, static_cast<uint32_t>(index), record)) return 0;
  text = record.text;
  time = record.time;
  direction = record.direction;
  return 1;
}

// Counts appended records at once, so it can exceed what GetHistoryRecord can reach.
int CHistoryManager::GetHistoryCount(uint32_t contactId) const {
  ENTRY* entry = Find(contactId);
  return entry ? entry->count : -1;
}

int CHistoryManager::ClearHistory(uint32_t contactId) {
  ENTRY* entry = Find(contactId);
  if (!entry) return 0;
  // Windows refuses to truncate a file below a mapped view, so the maps go first. The viewer stays
  // registered but reads nothing until the history is opened for it again.
  ReleaseViews(*entry);
  const uint8_t zero[4] = {0, 0, 0, 0};
  // The records are cut first: if the work stops after the count is zeroed, a leftover slot points
  // past the 64-byte records file and RepairIndex rejects it. A failed step gives 0 as well.
  if (!CutAt(entry->records, kHistoryHeaderSize) || !WriteAt(entry->index, 0, zero, 4) ||
      !CutAt(entry->index, kHistoryHeaderSize))
    return 0;
  entry->count = 0;
  return 1;
}

// True means only that the history was not open; the results of the two deletions are not looked
// at.
bool DeleteHistoryFiles(uint32_t ownerId, uint32_t contactId) {
  CHistoryManager* manager = FindHistoryManager(ownerId);
  if (manager && manager->IsOpen(contactId)) return false;
  ::DeleteFileA(GetHistoryDataPath(ownerId, contactId).c_str());
  ::DeleteFileA(GetHistoryIndexPath(ownerId, contactId).c_str());
  return true;
}
