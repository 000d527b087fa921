// The test server's video mail: the messages its users sent each other, one
// flag byte per message shared by sender and recipient, and the folder views
// of a user by the client's flag rules:
//   Inbox    received, without 0x04
//   Sent     sent (not drafts), without 0x01
//   Draft    seeded drafts of the sender, without 0x02 and 0x20
//   Deleted  received with 0x04 and without 0x08, or sent with 0x01 and
//            without 0x02
// Unread: received messages without 0x10 and 0x04.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/Records.h"

namespace testserver {

struct StoredMail {
  uint32_t from = 0;
  uint32_t to = 0;
  std::string address;
  WIRE_GUID uid{};
  uint32_t attribute = 0;
  std::basic_string<WideChar> subject;
  uint32_t time = 0;
  uint32_t length = 0;
  uint32_t size = 0;
  uint8_t flags = 0;
  uint8_t info = 0;
  bool draft = false;

  // An item that points into this message (valid while it is unchanged).
  VIDEO_MAIL_ITEM Item() const;
};

// Subtypes of the video-mail record (low six bits) and the reply bits.
enum : uint16_t {
  kMailListInbox = 1,
  kMailListSent = 2,
  kMailRegister = 3,
  kMailAdded = 4,
  kMailChangeFlags = 5,
  kMailListDraft = 6,
  kMailListDeleted = 7,
  kMailClosesWindow = 0x40,
  kMailFailed = 0x80,
};

class VideoMailStore {
 public:
  // The messages of one folder (a list subtype) of the user, in store order.
  std::vector<const StoredMail*> Folder(uint32_t user, uint16_t listSubtype) const;
  // A message the user sent: stored with the user as sender and a new
  // attribute; a message of the same sender and uid is replaced.
  const StoredMail& Register(uint32_t user, const VIDEO_MAIL_ITEM& item);
  // Adds a seeded message as given (attribute 0 gets a new one).
  const StoredMail& Seed(const StoredMail& mail);
  // Sets the items' flags on the messages of the same uid that the user sent
  // or received; the changed messages.
  std::vector<const StoredMail*> ChangeFlags(uint32_t user, const VIDEO_MAIL_ITEM* items, size_t count);
  uint32_t Unread(uint32_t user) const;
  const std::vector<StoredMail>& Messages() const { return m_messages; }

 private:
  StoredMail* Find(const WIRE_GUID& uid, uint32_t sender);
  std::vector<StoredMail> m_messages;
  uint32_t m_nextAttribute = 1;
};

StoredMail MailFromItem(const VIDEO_MAIL_ITEM& item);

}  // namespace testserver
