/*
 * Pure decisions on the values passed in, without stored state. The dialog uses them to sort its
 * list, set its buttons and judge search replies.
 */
#include "call/CallDlgRules.h"

#include "ui/ContactRows.h"

int CompareCallContacts(const USER_DETAILS* a, const USER_DETAILS* b) {
  // A null a against a known b gives 1, the reverse gives -1, and two nulls are equal.
  if (!a || !b) return (a ? 0 : 1) - (b ? 0 : 1);
  const bool aOnline = OnlineState(a->status) != STATUS_OFFLINE;
  const bool bOnline = OnlineState(b->status) != STATUS_OFFLINE;
  if (aOnline != bOnline) return aOnline ? -1 : 1;
  return CompareNamesNoCase(a->displayName, b->displayName);
}

CALL_DLG_BUTTONS CallDlgButtons(bool connected, bool itemSelected, const USER_DETAILS* contact, bool emailEmpty) {
  if (itemSelected) {
    const bool found = connected && contact;
    // A message may go to an offline contact, a call may not.
    return {found && OnlineState(contact->status) != STATUS_OFFLINE, found};
  }
  return {connected && !emailEmpty, false};
}

CallSearchResult ClassifySearchReply(uint32_t tag, uint16_t counter, uint8_t replyCode, uint32_t userId,
                                     uint32_t status, uint32_t ownUserId) {
  // The tag is tested first, as an outdated reply says nothing about the current search. The
  // not-found codes come before the user fields, which count just for a found user.
  if (tag != CallSearchTag(counter)) return CallSearchResult::Ignored;
  if (replyCode == 3 || replyCode == 4) return CallSearchResult::NotFound;
  if (userId == ownUserId) return CallSearchResult::Yourself;
  return OnlineState(status) != STATUS_OFFLINE ? CallSearchResult::Online : CallSearchResult::Offline;
}

const char* CallSearchResultText(CallSearchResult result) {
  switch (result) {
    case CallSearchResult::NotFound: return "User with specified e-mail not found.";
    case CallSearchResult::Yourself: return "Sorry, but you can not place calls to yourself.";
    case CallSearchResult::Offline: return "User with specified e-mail is not online now.";
    default: return nullptr;
  }
}
