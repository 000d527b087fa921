/*
 * Holds decisions of the session as functions of their arguments: they return a value or a route,
 * and the caller does the opening, sending or reconnecting. The only shared data is the constant
 * table of window kinds. Apart from output parameters, the one argument changed is the attempt
 * counter, which the caller must keep between closed connections.
 */
#include "model/SessionRules.h"

#include <cstring>

std::string FormatUserIdList(const std::vector<uint32_t>& ids) {
  std::string text;
  for (uint32_t id : ids) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

bool ParseUserDataFileName(const char* name, uint32_t& userId) {
  if (!name) return false;
  uint64_t id = 0;
  size_t i = 0;
  for (; name[i] >= '0' && name[i] <= '9'; ++i) {
    id = id * 10 + static_cast<uint64_t>(name[i] - '0');
    // Checking after each digit keeps the value below 2^32 before the next multiplication, so 64
    // bits cannot overflow however long the name is. 4294967295.dat passes, 4294967296.dat does
    // not.
    if (id > 0xFFFFFFFFull) return false;
  }
  // Refuses a name without digits, such as ".dat". The extension must then match exactly and in
  // lower case, so "12.dat.bak" fails; userId is written only on success.
  if (i == 0 || name[i] != '.') return false;
  const char* ext = name + i + 1;
  if (std::strcmp(ext, "dat") != 0 && std::strcmp(ext, "hst") != 0 && std::strcmp(ext, "idx") != 0) return false;
  userId = static_cast<uint32_t>(id);
  return true;
}

bool IsUserDataReply(uint32_t replyCode) { return replyCode != 3 && replyCode != 4; }

int SearchReplyWindowKind(uint32_t tag) {
  // The low 16 bits play no part: 0x00020005 gives 2, the White Pages.
  switch (tag >> 16) {
    case 1: return CHILD_DIRECTORY;
    case 2: return CHILD_WHITE_PAGES;
    case 3: return CHILD_CALL_RELAY;
    default: return 0;
  }
}

VIDEO_MAIL_TARGETS VideoMailTargets(uint32_t subtype) {
  VIDEO_MAIL_TARGETS targets;
  // Higher bits are masked off first: 0x43 counts as 3 and goes to the send window, then to the
  // mail window.
  switch (subtype & kVideoMailSubtypeMask) {
    case 1: case 2: case 4: case 5: case 6: case 7:
      targets.count = 1;
      targets.kinds[0] = CHILD_VMAIL;
      break;
    case 3:
      targets.count = 2;
      targets.kinds[0] = CHILD_VMAIL_SEND;
      targets.kinds[1] = CHILD_VMAIL;
      break;
    default:
      break;
  }
  return targets;
}

RECONNECT_ACTION OnServerConnectionClosed(int& attempts, bool reconnect) {
  // A negative counter marks a wanted disconnect. It is used up here, so that the next close
  // follows the normal rule.
  if (attempts < 0) {
    attempts = 0;
    return RECONNECT_NONE;
  }
  if (!reconnect) return RECONNECT_NONE;
  // The counter is only read here; counting attempts is left to the caller, and while it stays 0
  // each close asks for an immediate reconnect.
  return attempts == 0 ? RECONNECT_NOW : RECONNECT_LATER;
}

namespace {

// The child-window kinds: registration, showing and reopening.
constexpr CHILD_KIND_RULE kChildKinds[] = {
    {CHILD_DIRECTORY, CHILD_DIRECTORY, false, CHILD_SHOW_SELF, CHILD_REOPEN_DIRECTORY},
    {CHILD_MESSAGE_BACKGROUND, CHILD_MESSAGE, true, CHILD_SHOW_BACKGROUND, CHILD_REOPEN_UNCHANGED},
    {CHILD_MESSAGE, CHILD_MESSAGE, true, CHILD_SHOW_FRONT, CHILD_REOPEN_SHOW},
    {CHILD_HISTORY, CHILD_HISTORY, true, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_USER_PROFILE, CHILD_USER_PROFILE, true, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_USER_PROFILE_BY_ID, CHILD_USER_PROFILE, true, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_ABOUT, CHILD_ABOUT, false, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_MY_PROFILE, CHILD_MY_PROFILE, false, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_OPTIONS, CHILD_OPTIONS, false, CHILD_SHOW_FRONT, CHILD_REOPEN_SHOW},
    {CHILD_AUTO_UPDATE, CHILD_AUTO_UPDATE, false, CHILD_SHOW_FRONT, CHILD_REOPEN_SHOW},
    {CHILD_WHITE_PAGES, CHILD_WHITE_PAGES, false, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE_IF_VISIBLE},
    {CHILD_INVITATIONS, CHILD_INVITATIONS, false, CHILD_SHOW_SELF, CHILD_REOPEN_UNCHANGED},
    {CHILD_QUICK_REF, CHILD_QUICK_REF, false, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
    {CHILD_CALL_RELAY, CHILD_CALL_RELAY, false, CHILD_SHOW_SELF, CHILD_REOPEN_UNCHANGED},
    {CHILD_VMAIL_SEND, CHILD_VMAIL_SEND, false, CHILD_SHOW_FRONT, CHILD_REOPEN_SHOW},
    {CHILD_VMAIL_RECV, CHILD_VMAIL_RECV, false, CHILD_SHOW_FRONT, CHILD_REOPEN_SHOW},
    {CHILD_VMAIL_BACKGROUND, CHILD_VMAIL, false, CHILD_SHOW_BACKGROUND, CHILD_REOPEN_UNCHANGED},
    {CHILD_VMAIL, CHILD_VMAIL, false, CHILD_SHOW_FRONT, CHILD_REOPEN_RESTORE},
};

}  // namespace

// The result points into the constant table: it stays valid for the whole run and is not to be
// freed.
const CHILD_KIND_RULE* FindChildKindRule(int kind) {
  for (const CHILD_KIND_RULE& rule : kChildKinds) {
    if (rule.kind == kind) return &rule;
  }
  return nullptr;
}

// Expects the registeredAs value of a rule, not the kind that was asked for.
bool IsSessionIndependentKind(int registeredKind) {
  return registeredKind == CHILD_ABOUT || registeredKind == CHILD_OPTIONS || registeredKind == CHILD_AUTO_UPDATE ||
         registeredKind == CHILD_QUICK_REF;
}

FT_DECISION RouteServerFileTransfer(const std::vector<FT_DIALOG_STATE>& dialogs, uint32_t from,
                                    uint32_t transferId, uint32_t state) {
  FT_DECISION decision;
  for (size_t i = 0; i < dialogs.size(); ++i) {
    const FT_DIALOG_STATE& d = dialogs[i];
    // The transfer id alone is not enough: a record from another peer that names the same id must
    // not reach this dialog.
    if (d.kind == FT_SEND_FILE || d.transferId != transferId || d.peerId != from) continue;
    // The first match settles the route. The index is set even when an offer not yet accepted
    // leads to FT_DROP, so callers must go by the route.
    decision.index = i;
    if (d.kind == FT_TRANSFER_FILE)
      decision.route = FT_DELIVER;
    else
      decision.route = d.accepted ? FT_REPLACE_WITH_RECEIVER : FT_DROP;
    return decision;
  }
  // Without a matching dialog only state 0 can open an offer; for other states the default FT_DROP
  // stands.
  if (state != 0) return decision;
  size_t pending = 0, fromPeer = 0;
  for (const FT_DIALOG_STATE& d : dialogs) {
    if (d.kind != FT_INCOME_FILE) continue;
    ++pending;
    if (d.peerId == from) ++fromPeer;
  }
  // The counts exclude the new offer: with 4 open from this peer the fifth is declined, and with
  // 32 open in all the 33rd is, whoever sends it.
  decision.route = pending >= kMaxPendingOffers || fromPeer >= kMaxPendingOffersPerPeer ? FT_DECLINE_OFFER
                                                                                         : FT_NEW_OFFER;
  return decision;
}
