// What the directory and White Pages windows share without windows: the
// users a search or a page brought, in arrival order, the request counter
// with its tags, the reply rules and the directory's texts and criteria rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/UserDetails.h"

namespace dir {

// Tags: the asking window in the high 16 bits, its request counter below.
constexpr uint32_t kDirectoryTagBase = 0x10000;
constexpr uint32_t kWhitePagesTagBase = 0x20000;
// A White Pages page.
constexpr uint32_t kPageSize = 25;
// The most users one request keeps: a server may send any number of replies,
// and each stored user is a row of the window's list. A further user ends the
// request as one that reached the server's limit.
constexpr size_t kMaxResults = 1000;

// Reply codes: a user and more follow, the last user, the last user with the
// limit reached (directory) or a full page (White Pages); 3 and 4 end without
// a user.
enum REPLY_CODE : uint8_t {
  REPLY_MORE = 0,
  REPLY_LAST = 1,
  REPLY_LIMIT = 2,
  REPLY_NONE = 3,
  REPLY_NOTHING = 4,
};

class CUserSearch {
 public:
  explicit CUserSearch(uint32_t tagBase) : m_tagBase(tagBase) {}

  // A new request: the results cleared, the counter increased (16 bits,
  // wrapping); its tag.
  uint32_t NewRequest();
  uint32_t CurrentTag() const { return m_tagBase + m_counter; }
  void SetRunning(bool running) { m_running = running; }
  bool IsRunning() const { return m_running; }

  struct OUTCOME {
    bool accepted = false;  // the reply belongs to the running request
    bool added = false;     // a new user, appended at the end
    bool ends = false;      // the request ends with this reply
    uint8_t code = 0;       // the reply's, REPLY_LIMIT when the list was cut
  };
  // A reply routed to the window: dropped unless a request runs and the tag
  // is its tag; a user already stored is not added again. A new user beyond
  // kMaxResults is not stored: the request ends with REPLY_LIMIT.
  OUTCOME OnReply(uint32_t tag, const USER_DETAILS& user, uint8_t code);
  // A user record of any broadcast: a stored user's record is replaced
  // (codes 3 and 4 carry no user). True when it was stored.
  bool Refresh(const USER_DETAILS& user, uint8_t code);
  void Clear();

  const std::vector<USER_DETAILS>& Users() const { return m_users; }
  const USER_DETAILS* Find(uint32_t userId) const;
  size_t Count() const { return m_users.size(); }

 private:
  uint32_t m_tagBase;
  uint16_t m_counter = 0;
  bool m_running = false;
  std::vector<USER_DETAILS> m_users;
  std::unordered_map<uint32_t, size_t> m_index;  // user id: place in m_users
};

// How a directory search ended, and the status text of it.
enum SEARCH_END : int {
  SEARCH_STOPPED,
  SEARCH_COMPLETED,
  SEARCH_LIMIT,
};
std::string SearchEndText(SEARCH_END end, size_t users);

// The search dialog's seven criteria in the order user name, first name, last
// name, e-mail, city, state, country.
using CRITERIA = std::array<std::string, 7>;
enum CRITERION : int { USER_NAME, FIRST_NAME, LAST_NAME, EMAIL, CITY, STATE, COUNTRY };
// Trailing blanks are dropped from the user name, the first name and the
// e-mail; "Find Now" and "Clear All" are enabled when any criterion is not
// empty.
bool TrimAndCheckCriteria(CRITERIA& criteria);

// The image of a user's status (bits 3-5 of the flags): 0 Offline, 1 Online,
// 2 N/A, 3 Conferencing, 4 Translating, 5 the values beyond.
int StatusImage(uint32_t statusFlags);

}  // namespace dir
