// The rows of the contact list view without the list box: the two caption
// rows ("Online" and "Offline"), the contacts placed in their section in the
// list's order (user 1 first, user 2 next, then by display name without
// regard to case, the row placed last first among equals), collapsed sections,
// and where the selection goes when a row moves. Also the x offsets of a
// row's icons and text. Portable, so the view's rules are tested without
// windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Negative, zero or positive as `a` sorts before, equal to or after `b`,
// comparing lower-cased characters; a prefix sorts first.
int CompareNamesNoCase(const std::string& a, const std::string& b);

class CContactRows {
 public:
  using Key = uintptr_t;
  static constexpr Key kOnlineCaption = 1;
  static constexpr Key kOfflineCaption = 2;

  // What the order needs of a contact row.
  struct CONTACT {
    uint32_t userId = 0;
    std::string name;
    bool online = false;
  };
  using Describe = std::function<CONTACT(Key key)>;

  // Where a placement left the rows: the row taken out (-1 none), the row
  // put in (-1 none: its section is collapsed) and the selection afterwards
  // (-1 none).
  struct CHANGE {
    int removedAt = -1;
    int insertedAt = -1;
    int selection = -1;
  };

  explicit CContactRows(Describe describe);

  // Only the two caption rows.
  void Reset();
  int Count() const { return static_cast<int>(m_rows.size()); }
  Key KeyAt(int index) const { return m_rows[static_cast<size_t>(index)]; }
  int Find(Key key) const;
  int OnlineCaptionIndex() const { return 0; }
  int OfflineCaptionIndex() const { return m_offlineCaption; }
  static bool IsCaption(Key key) { return key == kOnlineCaption || key == kOfflineCaption; }

  bool IsShown(bool onlineSection) const { return onlineSection ? m_showOnline : m_showOffline; }
  void SetShown(bool onlineSection, bool show) { (onlineSection ? m_showOnline : m_showOffline) = show; }

  // Takes the contact's row out and puts it into its section again (not when
  // the section is collapsed); `selection` is the selected index before.
  CHANGE Place(Key key, int selection);
  // Takes the contact's row out.
  CHANGE Remove(Key key, int selection);

 private:
  int InsertPosition(const CONTACT& contact) const;

  Describe m_describe;
  std::vector<Key> m_rows;
  int m_offlineCaption = 1;
  bool m_showOnline = true;
  bool m_showOffline = true;
};

// Service accounts that the list and the contact commands treat specially.
constexpr uint32_t kWelcomeUserId = 1;
constexpr uint32_t kSupportUserId = 2;

// X offsets from the margin of what a row draws (-1: not drawn).
struct CONTACT_ROW_LAYOUT {
  int expandBox = -1;  // caption rows: the 8 x 8 box at +2
  int video = -1;
  int audio = -1;
  int status = -1;
  int text = 0;
  bool operator==(const CONTACT_ROW_LAYOUT&) const = default;
};
CONTACT_ROW_LAYOUT LayOutCaptionRow();
CONTACT_ROW_LAYOUT LayOutContactRow(uint32_t status, bool showCaps);
