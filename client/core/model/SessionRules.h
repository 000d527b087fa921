// The session controller's decisions that need no window: the reconnect
// rule, routing of video-mail and user records, file-transfer routing, the
// child-window kinds' rules and the per-user file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/MasterMessages.h"

// The server network's host name ("Connect3"\"Server" when not set): a
// setting of the installation.
inline constexpr char kDefaultServerHost[] = "server.tarvo.invalid";

// The user ids of a MSG_USER_LIST request: decimal, separated by commas.
std::string FormatUserIdList(const std::vector<uint32_t>& ids);

// A per-user file name "<user id>.<dat|hst|idx>": true with the id. The id is
// decimal digits only and fits 32 bits.
bool ParseUserDataFileName(const char* name, uint32_t& userId);

// False for the reply codes 3 and 4 (end of a search reply without a user).
bool IsUserDataReply(uint32_t replyCode);

// The window kind that a user record's tag names (its high 16 bits: 1
// directory, 2 White Pages, 3 the call dialog's relay window), else 0.
int SearchReplyWindowKind(uint32_t tag);

// The window kinds a MSG_VIDEO_MAIL record goes to, in order, by the low six
// bits of its subtype (at most two; count 0: dropped).
struct VIDEO_MAIL_TARGETS {
  int count = 0;
  int kinds[2] = {0, 0};
};
VIDEO_MAIL_TARGETS VideoMailTargets(uint32_t subtype);
constexpr uint32_t kVideoMailSubtypeMask = 0x3F;
constexpr uint32_t kVideoMailAdded = 4;  // a message was added: the unread count grows

// The attempt counter's rule when the server connection closed: below 0 (the
// user disconnected) it becomes 0 and nothing follows; else with Reconnect
// set, a lost session (0) reconnects now and a failed attempt (above 0) after
// the retry delay.
enum RECONNECT_ACTION : int {
  RECONNECT_NONE,
  RECONNECT_NOW,
  RECONNECT_LATER,
};
RECONNECT_ACTION OnServerConnectionClosed(int& attempts, bool reconnect);

// The rules of one child-window kind.
enum CHILD_SHOW : int {
  CHILD_SHOW_FRONT,       // shown and brought to the front
  CHILD_SHOW_BACKGROUND,  // shown minimised without activation
  CHILD_SHOW_SELF,        // left to show itself
};
enum CHILD_REOPEN : int {
  CHILD_REOPEN_UNCHANGED,         // returned unchanged
  CHILD_REOPEN_RESTORE,           // restored when minimised, brought to the front
  CHILD_REOPEN_SHOW,              // shown (restored when minimised), brought to the front
  CHILD_REOPEN_RESTORE_IF_VISIBLE,// a visible one restored and brought to the front
  CHILD_REOPEN_DIRECTORY,         // a visible one posted Stop and New Search
};
struct CHILD_KIND_RULE {
  int kind;
  int registeredAs;   // the kind under which the window is registered
  bool keyedByUser;   // key = the user id, else 0
  CHILD_SHOW show;
  CHILD_REOPEN reopen;
};
// Null for a number that is no kind.
const CHILD_KIND_RULE* FindChildKindRule(int kind);
// Kinds that stay open when another user logs on.
bool IsSessionIndependentKind(int registeredKind);

// File-transfer routing of a record from the server. A record reaches a
// dialog only when both its transfer id and its peer agree: the peer of a
// received record is its (server-stamped) sender; of a dialog, the user it
// exchanges with. An offer dialog becomes a receiver only once its user
// accepted it.
enum FT_DIALOG_KIND : int {
  FT_SEND_FILE,      // composing an offer; takes no server records
  FT_INCOME_FILE,    // an offer received
  FT_TRANSFER_FILE,  // a running transfer, either direction
};
struct FT_DIALOG_STATE {
  FT_DIALOG_KIND kind;
  uint32_t peerId;
  uint32_t transferId;
  bool accepted;  // FT_INCOME_FILE: the user accepted the offer
};
enum FT_ROUTE : int {
  FT_DROP,
  FT_DELIVER,                // to the dialog at index
  FT_REPLACE_WITH_RECEIVER,  // the offer at index becomes a receiving transfer, which gets the record
  FT_NEW_OFFER,              // a new offer dialog for the record
  FT_DECLINE_OFFER,          // a new offer beyond the pending limits: declined unseen
};
// Offers whose dialog is open (unanswered, or accepted and waiting for the
// first block): each holds a dialog of about a dozen window objects, so a
// peer that floods offers would use up the process's window quota. Beyond
// these a new offer is declined without a dialog.
constexpr size_t kMaxPendingOffersPerPeer = 4;
constexpr size_t kMaxPendingOffers = 32;
// A transfer record's state that refuses an offer (the transfer dialogs' own).
constexpr uint32_t kFileOfferRefused = 3;
struct FT_DECISION {
  FT_ROUTE route = FT_DROP;
  size_t index = 0;
};
FT_DECISION RouteServerFileTransfer(const std::vector<FT_DIALOG_STATE>& dialogs, uint32_t from,
                                    uint32_t transferId, uint32_t state);
