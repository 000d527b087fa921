// The decisions of the Place a Call dialog without its windows: the order of
// its contacts, the state of its buttons and what a search reply means.
// Portable: no platform headers.
#pragma once

#include <cstdint>

#include "model/UserDetails.h"

// The tag of the dialog's e-mail searches: its window kind in the high 16
// bits, the search counter in the low 16.
constexpr uint32_t kCallSearchTagBase = 0x30000;
constexpr uint32_t CallSearchTag(uint16_t counter) { return kCallSearchTagBase + counter; }

// Negative, zero or positive as contact a sorts before, with or after b:
// an unknown contact (null) after a known one, online before offline, then
// the display names without regard to case.
int CompareCallContacts(const USER_DETAILS* a, const USER_DETAILS* b);

struct CALL_DLG_BUTTONS {
  bool placeCall;
  bool message;
};

// The buttons for the selected item's contact (null when the selected id is
// no contact) or, without a selected item, for the e-mail edit.
CALL_DLG_BUTTONS CallDlgButtons(bool connected, bool itemSelected, const USER_DETAILS* contact, bool emailEmpty);

enum class CallSearchResult {
  Ignored,      // not the reply to the latest search
  NotFound,     // "User with specified e-mail not found."
  Yourself,     // "Sorry, but you can not place calls to yourself."
  Online,       // the user to call
  Offline,      // "User with specified e-mail is not online now."
};

// A search reply by its tag and reply code, and the user it names.
CallSearchResult ClassifySearchReply(uint32_t tag, uint16_t counter, uint8_t replyCode, uint32_t userId,
                                     uint32_t status, uint32_t ownUserId);
// The text the Search dialog shows for a result; null for Ignored and Online.
const char* CallSearchResultText(CallSearchResult result);
