// The message history: per contact a records file ("hst") and an index file
// ("idx") in the signed-in user's folder (format in model/HistoryFormat.h).
// One manager per owner id holds the open histories of that owner: message
// and call windows hold a contact's history open for appending while they
// live, the archive window maps the same files read-only. A manager lives
// while it holds an open history; its pointer stays valid until its holder's
// last release.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include "model/HistoryFormat.h"

class CHistoryManager {
 public:
  virtual ~CHistoryManager();
  CHistoryManager(const CHistoryManager&) = delete;
  CHistoryManager& operator=(const CHistoryManager&) = delete;

  uint32_t OwnerId() const { return m_ownerId; }

  // Removes one writer; without writers and viewer the history is closed
  // (its files deleted when asked). The manager goes with its last history.
  void ReleaseHistoryWriter(uint32_t contactId, bool deleteFiles);
  // Releases the viewer's maps; without writers the history is closed.
  void ReleaseHistoryViewer(uint32_t contactId, bool deleteFiles);

  // Appends one record: 1, or 0 when the history is not open or a write
  // fails (the files are then as before and the count unchanged).
  int AppendHistoryRecord(uint32_t contactId, const WideChar* text, uint32_t time, int direction);
  // Record number index through the viewer's maps: 0 when the history is not
  // mapped or the record does not read (model/HistoryFormat.h). The text lies
  // in the map, valid while the viewer holds it.
  int GetHistoryRecord(uint32_t contactId, int index, const WideChar*& text, uint32_t& time, int& direction);
  // The record count, -1 when the history is not open.
  int GetHistoryCount(uint32_t contactId) const;
  // Empties both files (the viewer's maps are released): 0 when not open.
  int ClearHistory(uint32_t contactId);
  // Whether the contact's history is open in this manager.
  bool IsOpen(uint32_t contactId) const { return m_entries.count(contactId) != 0; }

 private:
  struct ENTRY {
    int writers = 0;
    HWND viewer = nullptr;
    HANDLE records = INVALID_HANDLE_VALUE;
    HANDLE index = INVALID_HANDLE_VALUE;
    HANDLE viewRecords = nullptr;  // duplicated handles and maps of the viewer
    HANDLE viewIndex = nullptr;
    HANDLE mapRecords = nullptr;
    HANDLE mapIndex = nullptr;
    const uint8_t* recordsView = nullptr;
    const uint8_t* indexView = nullptr;
    size_t recordsSize = 0;
    size_t indexSize = 0;
    uint32_t viewCount = 0;  // the index's count when the viewer mapped it
    int count = -1;
  };

  explicit CHistoryManager(uint32_t ownerId);
  ENTRY* Find(uint32_t contactId) const;
  // The owner's manager (made when there is none) with the contact's history
  // open, or null (and no empty manager left) when the files cannot be opened.
  static ENTRY* OpenHistoryEntry(uint32_t ownerId, uint32_t contactId, CHistoryManager*& manager);
  bool OpenHistoryFiles(uint32_t contactId, ENTRY& entry);
  bool MapHistoryViews(ENTRY& entry);
  static void ReleaseViews(ENTRY& entry);
  // Closes the entry; deletes the manager when it was the last. Returns
  // whether the manager still exists.
  bool CloseHistoryEntry(uint32_t contactId, bool deleteFiles);

  uint32_t m_ownerId;
  std::map<uint32_t, std::unique_ptr<ENTRY>> m_entries;

  friend CHistoryManager* OpenHistoryWriter(uint32_t ownerId, uint32_t contactId);
  friend CHistoryManager* OpenHistoryViewer(uint32_t ownerId, uint32_t contactId, HWND viewer);
  friend bool DeleteHistoryFiles(uint32_t ownerId, uint32_t contactId);
  friend CHistoryManager* FindHistoryManager(uint32_t ownerId);
};

// Opens the contact's history (creating the files with their headers; an
// index whose count and slots disagree is made to agree) and adds one writer:
// the owner's manager, or null when the files cannot be opened.
CHistoryManager* OpenHistoryWriter(uint32_t ownerId, uint32_t contactId);
// Opens the history and maps both files read-only for the viewer window.
CHistoryManager* OpenHistoryViewer(uint32_t ownerId, uint32_t contactId, HWND viewer);
// Deletes both files unless the owner's manager holds that history open.
bool DeleteHistoryFiles(uint32_t ownerId, uint32_t contactId);
// The owner's manager, or null when it holds no history.
CHistoryManager* FindHistoryManager(uint32_t ownerId);
