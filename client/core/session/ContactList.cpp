#include "session/ContactList.h"

#include <windows.h>

#include "com/shell_file.h"
#include "session/ClientHelpers.h"
#include "session/FileErrors.h"
#include "session/HistoryManager.h"
#include "session/TypedStreams.h"

namespace {

com::shell_fileman CacheFiles() { return com::shell_fileman{com::g_pSfsErrHandler}; }

}  // namespace

CContactItem::CContactItem(uint32_t userId, uint32_t ownerId) : details(userId) { Load(ownerId); }

void CContactItem::Load(uint32_t ownerId) {
  const std::string remembered = details.displayName;
  try {
    fpp<com::sf_istream> in(new com::sf_istream(
        CacheFiles().open(GetContactDataPath(ownerId, details.userId).c_str(), com::SF_READ)));
    std::string displayName;
    *in >> displayName;
    details.displayName = displayName;
    *in >> details.renamed;
    std::string text;
    *in >> text;
    details.userName = text;
    *in >> text;
    details.firstName = text;
    *in >> text;
    details.email = text;
    std::int32_t value = 0;
    *in >> value;
    flag = value;
    loaded = true;
  } catch (const com::sfs_generic&) {
    loaded = false;
    details.displayName = remembered;
    details.renamed = false;
  }
  details.status = 0;
}

int CContactItem::Save(uint32_t ownerId) {
  const std::string path = GetContactDataPath(ownerId, details.userId);
  try {
    fpp<com::sf_ostream> out(new com::sf_ostream(
        CacheFiles().open(path.c_str(), com::SF_WRITE | com::SF_TRUNCATE)));
    *out << details.displayName << details.renamed << details.userName << details.firstName << details.email
         << static_cast<std::int32_t>(flag);
    return 1;
  } catch (const com::sfs_generic&) {
  }
  ::DeleteFileA(path.c_str());
  return 0;
}

void CContactItem::DeleteFiles(uint32_t ownerId, bool withHistory) {
  ::DeleteFileA(GetContactDataPath(ownerId, details.userId).c_str());
  if (withHistory) DeleteHistoryFiles(ownerId, details.userId);
}

CContactList::CContactList(uint32_t ownerId) : m_ownerId(ownerId) { AddContact(ownerId, 0); }

CContactList::~CContactList() {
  for (CContactItem* item : m_items) delete item;
}

bool CContactList::AddContact(uint32_t userId, uint32_t status) {
  CContactItem* item = FindContact(userId);
  if (!item) {
    item = new CContactItem(userId, m_ownerId);
    m_items.push_back(item);
  }
  if (status != kStatusUnknown) item->details.status = status;
  return item->loaded;
}

CContactItem* CContactList::FindContact(uint32_t userId) const {
  for (CContactItem* item : m_items) {
    if (item->details.userId == userId) return item;
  }
  return nullptr;
}

void CContactList::RemoveContact(uint32_t userId, bool deleteFiles) {
  if (userId == 1 || userId == 2 || userId == m_ownerId) return;
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if ((*it)->details.userId != userId) continue;
    CContactItem* item = *it;
    m_items.erase(it);
    if (deleteFiles) item->DeleteFiles(m_ownerId, true);
    delete item;
    return;
  }
}
