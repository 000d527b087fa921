// The invitations of a user: offers sent and received through the server,
// their answers and cancellations, and the call start that an accepted one
// becomes. The invitations window shows this model and turns its list's
// actions into calls on it. Portable: no platform headers.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "call/CallSession.h"
#include "model/UserDetails.h"
#include "wire/Records.h"

enum InviteState {
  INVITE_OUT_WAITING = 10,
  INVITE_OUT_REJECTED = 11,
  INVITE_OUT_FAILED = 12,
  INVITE_IN_OFFER = 20,
  INVITE_IN_CANCELED = 21,
  INVITE_IN_FAILED = 22,
};

// Actions of the list's buttons, by caption.
enum InviteAction {
  INVITE_ACTION_NONE = 0,
  INVITE_ACTION_ACCEPT = 1,
  INVITE_ACTION_REJECT = 2,
  INVITE_ACTION_CANCEL = 3,
  INVITE_ACTION_DISMISS = 4,
  INVITE_ACTION_CALL_BACK = 5,
};

// Flags of MSG_INVITATION.
constexpr uint32_t kInviteReachable = 0x0001;  // an offer's sender can be reached
constexpr uint32_t kInviteAnswer = 0x0002;
constexpr uint32_t kInviteRejectBit = 0x0200;
constexpr uint32_t kInviteFirewallBit = 0x0400;
constexpr uint32_t kInviteCancelBit = 0x0800;
constexpr uint32_t kInviteAccepted = 0x0002;
constexpr uint32_t kInviteRejected = 0x0202;
constexpr uint32_t kInviteBothFirewalled = 0x0402;
constexpr uint32_t kInviteCanceledWithSubject = 0x0802;
constexpr uint32_t kInviteCanceled = 0x0800;

inline constexpr char kTextBothFirewalled[] = "Unable to establish connection: both parties behind firewalls";
inline constexpr char kTextWentOffline[] = "User went off-line";

// The caption of a list button and its action; INVITE_ACTION_NONE for others.
InviteAction InviteActionFromCaption(const std::string& caption);

// The local date and time of `time` (seconds since 1970) in the locale's
// full representation (strftime's "%c"); empty when it cannot be converted.
std::string FormatLocalDateTime(int64_t time);

// One invitation.
struct CInviteInfo {
  uint32_t id = 0;  // serial, never reused: lists and messages name an invitation by it
  // The first fields of the invitation record.
  uint32_t type = MSG_INVITATION;
  uint32_t variant = 0;
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t address = 0;
  uint8_t callType = 0;
  uint32_t port = 0;
  uint32_t flags = 0;
  bool incoming = false;
  std::string lines[3];
  bool detailsKnown = false;  // the peer's details, empty until the server sends them
  USER_DETAILS details;
  std::string reason;
  bool notifyPending = false;
  int state = 0;
  // An incoming offer that replaced our own waiting offer to the same peer:
  // the peer's answer to our offer still counts for it.
  bool crossed = false;
  int64_t created = 0;

  uint32_t Peer() const { return incoming ? from : to; }
};

// What the invitations need of the session and the window.
class IInviteHost {
 public:
  virtual ~IInviteHost() = default;
  // Through the server session; false when it was not queued.
  virtual bool SendRecord(const MSG_INVITATION_RECORD& record) = 0;
  virtual void StartCall(const CALL_START_INFO& info) = 0;
  virtual void RequestUser(uint32_t userId) = 0;
  virtual void NotifyConfInv(const std::string& userName) = 0;
  // The own call-control port as announced.
  virtual uint32_t CallControlPort() = 0;
  // Whether this side can be reached (the firewall access method is not 1).
  virtual bool IsReachable() = 0;
  // The cancellation subject; false when the user dismissed the dialog.
  virtual bool AskCancelReason(std::string& reason) = 0;
  // The local date and time in the locale's full representation.
  virtual std::string FormatLocalTime(int64_t time) = 0;
  virtual int64_t Now() = 0;
};

class CInviteMachine {
 public:
  // ownAddress: the own IPv4 announced in offers and acceptances.
  CInviteMachine(IInviteHost& host, uint32_t ownAddress);

  // A record from the server (MSG_INVITATION).
  void OnServerRecord(const MSG_INVITATION_RECORD& record);
  // The server's MSG_INVITATION_NOTICE: an offer with flags 0 and no reason.
  void OnNotice(const MSG_INVITATION_NOTICE_RECORD& record);
  // A new outgoing invitation (from, to and call type filled).
  void OnOutgoing(const MSG_INVITATION_RECORD& record);
  // An action of the list on the invitation with this id; false when there
  // is none (an answer may have removed it meanwhile).
  bool OnAction(uint32_t id, InviteAction action);
  void OnUserDetails(const USER_DETAILS& details);
  void OnContactStatus(uint32_t userId, uint32_t status);
  // The own status flags: offline removes the first invitation.
  void OnSessionState(uint32_t ownStatus);
  // Answers every pending invitation (offers rejected, waiting ones
  // cancelled) and removes all.
  void CloseAll();

  const std::list<CInviteInfo>& Items() const { return m_items; }
  const CInviteInfo* Find(uint32_t id) const;
  const CInviteInfo* FindByPeer(uint32_t peer) const;
  // The invitation to select after the last call, 0 for no change; cleared
  // when read.
  uint32_t TakeSelection();

 private:
  CInviteInfo* FindMutable(uint32_t id);
  CInviteInfo* FindByPeerMutable(uint32_t peer);
  void Remove(uint32_t id);
  void Append(CInviteInfo info);
  void SetState(CInviteInfo& info, int state, const std::string& reason);
  void UpdateTexts(CInviteInfo& info);
  bool Send(uint32_t from, uint32_t to, uint8_t callType, uint32_t address, uint32_t port, const char* reason,
            uint32_t flags);
  void OnOffer(const MSG_INVITATION_RECORD& record);

  IInviteHost& m_host;
  uint32_t m_ownAddress;
  std::list<CInviteInfo> m_items;
  uint32_t m_nextId = 1;
  uint32_t m_selection = 0;
};
