// The contacts of one signed-in user (and, as a second list, the users that
// user ignores), each with its details cached per contact in the file
// "<program folder>\Data\<owner id>\<user id>.dat":
//
//   display name   bytes and a NUL
//   renamed        1 byte, 0 or 1
//   user name      bytes and a NUL
//   first name     bytes and a NUL
//   e-mail         bytes and a NUL
//   flag           4 bytes, signed little-endian
//
// The file holds no header; presence is never cached.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/UserDetails.h"

class CContactItem {
 public:
  // The details of the id, then the cache file when it reads to its end.
  CContactItem(uint32_t userId, uint32_t ownerId);

  // Writes the cache file: 1, or 0 (and no file) on a failure.
  int Save(uint32_t ownerId);
  // Deletes the cache file and, when asked, the history files (which stay
  // while the history is open).
  void DeleteFiles(uint32_t ownerId, bool withHistory);

  USER_DETAILS details;
  int flag = 0;         // kept in the cache file; no operation changes it
  bool loaded = false;  // the cache file existed and was read to its end

 private:
  void Load(uint32_t ownerId);
};

class CContactList {
 public:
  // An empty list with the owner's own item first.
  explicit CContactList(uint32_t ownerId);
  virtual ~CContactList();
  CContactList(const CContactList&) = delete;
  CContactList& operator=(const CContactList&) = delete;

  // The loaded flag of the user's item, which is appended (reading its cache)
  // when the list has none. A status other than kStatusUnknown becomes the
  // item's status.
  bool AddContact(uint32_t userId, uint32_t status);
  // The first item of the id, or null.
  CContactItem* FindContact(uint32_t userId) const;
  // Unlinks the item, deletes its cache and history files (unless told to
  // keep them) and the item; the service's accounts 1 and 2 and the owner's
  // own item are never removed.
  void RemoveContact(uint32_t userId, bool deleteFiles = true);

  uint32_t OwnerId() const { return m_ownerId; }
  CContactItem* OwnItem() const { return m_items.front(); }
  // Every item in list order, the own item first. Pointers stay valid until
  // the item is removed or the list destroyed.
  const std::vector<CContactItem*>& Items() const { return m_items; }

 private:
  uint32_t m_ownerId;
  std::vector<CContactItem*> m_items;  // owned
};
