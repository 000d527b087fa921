/*
 * Keeps the users of one request in arrival order, with a map from user id to place in the vector.
 * NewRequest empties both and moves the tag on, OnReply appends under that tag while the request
 * is marked running, and Refresh overwrites a record in place, so mapped places hold until Clear.
 */
#include "directory/UserSearch.h"

#include <cstdio>

namespace dir {

uint32_t CUserSearch::NewRequest() {
  Clear();
  ++m_counter;
  return CurrentTag();
}

void CUserSearch::Clear() {
  m_users.clear();
  m_index.clear();
}

CUserSearch::OUTCOME CUserSearch::OnReply(uint32_t tag, const USER_DETAILS& user, uint8_t code) {
  OUTCOME outcome;
  if (!m_running || tag != CurrentTag()) return outcome;
  outcome.accepted = true;
  outcome.code = code;
  if (code == REPLY_NONE || code == REPLY_NOTHING) {
    outcome.ends = true;
    return outcome;
  }
  if (!Find(user.userId)) {
    // Tested after the lookup, so a repeated user at a full list does not end the request; the
    // 1001st distinct one does.
    if (m_users.size() == kMaxResults) {
      outcome.ends = true;
      outcome.code = REPLY_LIMIT;
      return outcome;
    }
    // The size before push_back is the new user's place.
    m_index.emplace(user.userId, m_users.size());
    m_users.push_back(user);
    outcome.added = true;
  }
  outcome.ends = code != REPLY_MORE;
  return outcome;
}

bool CUserSearch::Refresh(const USER_DETAILS& user, uint8_t code) {
  if (code == REPLY_NONE || code == REPLY_NOTHING) return false;
  auto it = m_index.find(user.userId);
  if (it == m_index.end()) return false;
  m_users[it->second] = user;
  return true;
}

const USER_DETAILS* CUserSearch::Find(uint32_t userId) const {
  auto it = m_index.find(userId);
  return it == m_index.end() ? nullptr : &m_users[it->second];
}

std::string SearchEndText(SEARCH_END end, size_t users) {
  static const char* const kTexts[] = {
      "Search stopped. %u user(s) found.",
      "Search completed. %u user(s) found.",
      "Search completed. %u user(s) found. Search limit reached, be more specific.",
  };
  char text[128];
  std::snprintf(text, sizeof text, kTexts[end], static_cast<unsigned>(users));
  return text;
}

bool TrimAndCheckCriteria(CRITERIA& criteria) {
  for (int trimmed : {USER_NAME, FIRST_NAME, EMAIL}) {
    std::string& text = criteria[static_cast<size_t>(trimmed)];
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  // Blanks alone still count as text in the four untrimmed criteria.
  for (const std::string& text : criteria) {
    if (!text.empty()) return true;
  }
  return false;
}

int StatusImage(uint32_t statusFlags) {
  // Flags 0x10 give state 2, 0x30 state 6 and so image 5.
  const uint32_t state = (statusFlags >> 3) & 7;
  return state <= 4 ? static_cast<int>(state) : 5;
}

}  // namespace dir
