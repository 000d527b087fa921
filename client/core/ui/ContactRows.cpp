/*
 * Keeps one flat list of row keys, with the online caption at index 0 and the offline caption at
 * m_offlineCaption, so a contact's section follows from the side of that index it sits on. Place
 * takes the row out through Remove, asks m_describe for the contact's present data and inserts the
 * key where InsertPosition says. Any change to the rows has to carry m_offlineCaption and the
 * selected index along with it. The layout functions at the end use none of this state.
 */
#include "ui/ContactRows.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t kOnlineStateMask = 0x38;
constexpr uint32_t kStatusUnknown = 0xFFFFFFFF;
constexpr uint32_t kVideoBit = 0x40;
constexpr uint32_t kAudioBit = 0x80;

}  // namespace

int CompareNamesNoCase(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // The cast matters because tolower is undefined for negative values, which a signed char gives
    // for bytes above 127.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb)
      return ca - cb;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

CContactRows::CContactRows(Describe describe) : m_describe(std::move(describe)) { Reset(); }

void CContactRows::Reset() {
  m_rows = {kOnlineCaption, kOfflineCaption};
  m_offlineCaption = 1;
}

int CContactRows::Find(Key key) const {
  auto it = std::find(m_rows.begin(), m_rows.end(), key);
  return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

CContactRows::CHANGE CContactRows::Remove(Key key, int selection) {
  CHANGE change;
  change.selection = selection;
  const int at = Find(key);
  if (at < 0 || IsCaption(key))
    return change;
  m_rows.erase(m_rows.begin() + at);
  change.removedAt = at;
  if (at < m_offlineCaption)
    --m_offlineCaption;
  if (at == selection)
    change.selection = -1;
  else if (at < selection)
    --change.selection;
  return change;
}

int CContactRows::InsertPosition(const CONTACT& contact) const {
  // The section is the half-open range first to end. With rows {1, A, B, 2, C} online contacts get
  // 1 to 3 and offline ones 4 to 5.
  const int first = contact.online ? 1 : m_offlineCaption + 1;
  const int end = contact.online ? m_offlineCaption : Count();
  auto userAt = [&](int i) { return m_describe(m_rows[static_cast<size_t>(i)]).userId; };
  if (contact.userId == kWelcomeUserId)
    return first;
  if (contact.userId == kSupportUserId)
    return first < end && userAt(first) == kWelcomeUserId ? first + 1 : first;
  int at = first;
  while (at < end && (userAt(at) == kWelcomeUserId || userAt(at) == kSupportUserId))
    ++at;
  // Stopping at the first name that is not smaller puts the new row ahead of its equals.
  while (at < end && CompareNamesNoCase(m_describe(m_rows[static_cast<size_t>(at)]).name, contact.name) < 0)
    ++at;
  return at;
}

CContactRows::CHANGE CContactRows::Place(Key key, int selection) {
  if (IsCaption(key))
    return CHANGE{-1, -1, selection};
  CHANGE change = Remove(key, selection);
  const bool wasSelected = change.removedAt >= 0 && change.removedAt == selection;
  int remembered = wasSelected ? -1 : change.selection;

  const CONTACT contact = m_describe(key);
  if (!IsShown(contact.online)) {
    // Not inserted: a selected row leaves the selection at its old index.
    change.selection = wasSelected ? (change.removedAt < Count() ? change.removedAt : -1) : remembered;
    return change;
  }
  const int at = InsertPosition(contact);
  m_rows.insert(m_rows.begin() + at, key);
  // An online row appended to its section lands exactly on the offline caption and pushes it down,
  // hence <=. Offline rows start one past the caption and never match.
  if (at <= m_offlineCaption)
    ++m_offlineCaption;
  change.insertedAt = at;
  if (wasSelected)
    change.selection = at;
  else
    change.selection = remembered >= 0 && at <= remembered ? remembered + 1 : remembered;
  return change;
}

CONTACT_ROW_LAYOUT LayOutCaptionRow() {
  CONTACT_ROW_LAYOUT layout;
  layout.expandBox = 2;
  layout.text = 14;
  return layout;
}

CONTACT_ROW_LAYOUT LayOutContactRow(uint32_t status, bool showCaps) {
  CONTACT_ROW_LAYOUT layout;
  if (status == kStatusUnknown) {
    // No status icon is drawn here, so the text takes the offset the icon has in the next case.
    layout.text = 16;
  } else if ((status & kOnlineStateMask) == 0 || !showCaps) {
    layout.status = 16;
    layout.text = 34;
  } else {
    if (status & kVideoBit)
      layout.video = 7;
    if (status & kAudioBit)
      layout.audio = 19;
    layout.status = 32;
    layout.text = 50;
  }
  return layout;
}
