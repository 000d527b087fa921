/*
 * Keeps the messages of all users in one vector and works out folders and unread counts from it on
 * each call. Messages enter through Register or Seed; ChangeFlags then moves them between folders
 * by setting bits. The results point into the vector, so adding a message can invalidate them.
 */
#include "VideoMailStore.h"

#include <cstring>

namespace testserver {
namespace {

bool SameUid(const WIRE_GUID& a, const WIRE_GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A message to oneself counts as both received and sent. Setting 0x04 takes a received message
// from the inbox to the deleted folder, and 0x08 on top removes it there too.
bool InFolder(const StoredMail& mail, uint32_t user, uint16_t subtype) {
  const bool received = mail.to == user && !mail.draft;
  const bool sent = mail.from == user;
  switch (subtype) {
    case kMailListInbox: return received && !(mail.flags & 0x04);
    case kMailListSent: return sent && !mail.draft && !(mail.flags & 0x01);
    case kMailListDraft: return sent && mail.draft && !(mail.flags & (0x02 | 0x20));
    case kMailListDeleted:
      return (received && (mail.flags & 0x04) && !(mail.flags & 0x08)) ||
             (sent && !mail.draft && (mail.flags & 0x01) && !(mail.flags & 0x02));
    default: return false;
  }
}

}  // namespace

VIDEO_MAIL_ITEM StoredMail::Item() const {
  VIDEO_MAIL_ITEM item{};
  item.from = from;
  item.to = to;
  item.address = const_cast<char*>(address.c_str());
  item.uid = uid;
  item.attribute = attribute;
  item.subject = const_cast<WideChar*>(subject.c_str());
  item.time = time;
  item.length = length;
  item.size = size;
  item.flags = flags;
  item.info = info;
  return item;
}

// Null strings become empty ones, and draft stays false because the item is not asked for it.
StoredMail MailFromItem(const VIDEO_MAIL_ITEM& item) {
  StoredMail mail;
  mail.from = item.from;
  mail.to = item.to;
  mail.address = item.address ? item.address : "";
  mail.uid = item.uid;
  mail.attribute = item.attribute;
  if (item.subject) mail.subject = item.subject;
  mail.time = item.time;
  mail.length = item.length;
  mail.size = item.size;
  mail.flags = item.flags;
  mail.info = item.info;
  return mail;
}

std::vector<const StoredMail*> VideoMailStore::Folder(uint32_t user, uint16_t listSubtype) const {
  std::vector<const StoredMail*> found;
  for (const StoredMail& mail : m_messages) {
    if (InFolder(mail, user, listSubtype)) found.push_back(&mail);
  }
  return found;
}

StoredMail* VideoMailStore::Find(const WIRE_GUID& uid, uint32_t sender) {
  for (StoredMail& mail : m_messages) {
    if (SameUid(mail.uid, uid) && mail.from == sender) return &mail;
  }
  return nullptr;
}

// Sender, flags and attribute of the item are ignored. A replacement keeps its place in the store
// but starts again with no flags and a new attribute, and a draft with that uid becomes a sent
// message.
const StoredMail& VideoMailStore::Register(uint32_t user, const VIDEO_MAIL_ITEM& item) {
  StoredMail mail = MailFromItem(item);
  mail.from = user;
  mail.flags = 0;
  mail.attribute = m_nextAttribute++;
  if (StoredMail* existing = Find(item.uid, user)) return *existing = mail;
  m_messages.push_back(mail);
  return m_messages.back();
}

const StoredMail& VideoMailStore::Seed(const StoredMail& mail) {
  m_messages.push_back(mail);
  if (!m_messages.back().attribute) m_messages.back().attribute = m_nextAttribute++;
  return m_messages.back();
}

// Bits are only added: 0x10 and then 0x04 leaves 0x14. A message matched by two items is listed
// twice.
std::vector<const StoredMail*> VideoMailStore::ChangeFlags(uint32_t user, const VIDEO_MAIL_ITEM* items,
                                                            size_t count) {
  std::vector<const StoredMail*> changed;
  for (size_t i = 0; i < count; ++i) {
    for (StoredMail& mail : m_messages) {
      if (!SameUid(mail.uid, items[i].uid) || (mail.from != user && mail.to != user)) continue;
      mail.flags |= items[i].flags;
      changed.push_back(&mail);
    }
  }
  return changed;
}

// Either bit of the mask, 0x14, is enough to stop a message from counting.
uint32_t VideoMailStore::Unread(uint32_t user) const {
  uint32_t unread = 0;
  for (const StoredMail& mail : m_messages) {
    if (mail.to == user && !mail.draft && !(mail.flags & (0x10 | 0x04))) ++unread;
  }
  return unread;
}

}  // namespace testserver
