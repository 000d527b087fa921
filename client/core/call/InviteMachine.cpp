/*
 * Keeps the invitations and moves them through their states as records, user actions and contact
 * changes come in. Server records enter through OnServerRecord, the list's actions through
 * OnAction; these look the invitation up, change or remove it, and send answers or start calls
 * through the host. Both ways of adding an entry deal with an older one for the same peer first,
 * so lookups by peer do not have to choose. Changes of state or details renew the display lines,
 * and m_selection holds the entry to select next until TakeSelection fetches it.
 */
#include "call/InviteMachine.h"

#include <cstdio>
#include <ctime>

#include "model/Lookup.h"

namespace {

constexpr size_t kTimeLineLimit = 127;

const char* CallKind(uint8_t callType) {
  switch (callType) {
    case CALL_AUDIO_VIDEO: return "video conference";
    case CALL_AUDIO_ONLY: return "audio conference";
    default: return "";
  }
}

// The format must take exactly two strings. The first pass only measures: "%s, %s" with Ann and
// Oslo gives 9, so the buffer gets 10 bytes to hold the terminator and is then cut back to 9.
std::string Format2(const char* format, const std::string& a, const std::string& b) {
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

}  // namespace

std::string FormatLocalDateTime(int64_t time) {
  const std::time_t value = static_cast<std::time_t>(time);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &value) != 0) return std::string();
#else
  if (!localtime_r(&value, &local)) return std::string();
#endif
  char text[256];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  const size_t length = std::strftime(text, sizeof(text), "%c", &local);
  return std::string(text, length);
}

InviteAction InviteActionFromCaption(const std::string& caption) {
  static const struct {
    const char* caption;
    InviteAction action;
  } kCaptions[] = {{"Accept", INVITE_ACTION_ACCEPT},
                   {"Reject", INVITE_ACTION_REJECT},
                   {"Cancel", INVITE_ACTION_CANCEL},
                   {"Dismiss", INVITE_ACTION_DISMISS},
                   {"Call back", INVITE_ACTION_CALL_BACK}};
  for (const auto& entry : kCaptions) {
    if (EqualsNoCase(caption, entry.caption)) return entry.action;
  }
  return INVITE_ACTION_NONE;
}

// The host is kept by reference and must outlive the model.
CInviteMachine::CInviteMachine(IInviteHost& host, uint32_t ownAddress) : m_host(host), m_ownAddress(ownAddress) {}

const CInviteInfo* CInviteMachine::Find(uint32_t id) const {
  for (const CInviteInfo& info : m_items) {
    if (info.id == id) return &info;
  }
  return nullptr;
}

const CInviteInfo* CInviteMachine::FindByPeer(uint32_t peer) const {
  for (const CInviteInfo& info : m_items) {
    if (info.Peer() == peer) return &info;
  }
  return nullptr;
}

CInviteInfo* CInviteMachine::FindMutable(uint32_t id) { return const_cast<CInviteInfo*>(Find(id)); }

CInviteInfo* CInviteMachine::FindByPeerMutable(uint32_t peer) { return const_cast<CInviteInfo*>(FindByPeer(peer)); }

uint32_t CInviteMachine::TakeSelection() {
  // A selection is handed out once; the 0 left behind is what CInviteList::Sync takes as keeping
  // the present selection.
  const uint32_t id = m_selection;
  m_selection = 0;
  return id;
}

void CInviteMachine::Remove(uint32_t id) {
  // Pointers and references to the entry die here, so callers copy what they still need first. An
  // unknown id removes nothing.
  m_items.remove_if([id](const CInviteInfo& info) { return info.id == id; });
}

void CInviteMachine::Append(CInviteInfo info) {
  // The id and the time are set before the texts, since the third line shows the time. The new
  // entry also becomes the next selection.
  info.id = m_nextId++;
  info.created = m_host.Now();
  UpdateTexts(info);
  m_items.push_back(std::move(info));
  m_selection = m_items.back().id;
}

void CInviteMachine::SetState(CInviteInfo& info, int state, const std::string& reason) {
  info.state = state;
  info.reason = reason;
  UpdateTexts(info);
}

void CInviteMachine::UpdateTexts(CInviteInfo& info) {
  const std::string peer = info.detailsKnown && !info.details.userName.empty() ? info.details.userName
                                                                              : std::string("Unknown user");
  const std::string kind = CallKind(info.callType);
  std::string line1;
  std::string line2;
  switch (info.state) {
    case INVITE_OUT_WAITING:
      line1 = Format2("Sending invitation request to %s to %s", peer, kind);
      line2 = "Waiting for user response...";
      break;
    case INVITE_OUT_REJECTED:
      line1 = Format2("%s rejected your invitation to %s", peer, kind);
      break;
    case INVITE_OUT_FAILED:
      line1 = Format2("Unable to invite %s to %s", peer, kind);
      line2 = info.reason;
      break;
    case INVITE_IN_OFFER: {
      line1 = Format2("%s invite you to %s", peer, kind);
      // Two empty names leave a single space, which Trim reduces to nothing, so the fallback
      // applies; a lone last name loses its leading space.
      std::string realName = Trim(info.details.firstName + " " + info.details.lastName);
      if (realName.empty()) realName = "Real name unknown";
      const char* countryName = GetCountryName(info.details.countryCode);
      const std::string country = countryName ? countryName : "unknown location";
      line2 = info.detailsKnown ? Format2("From: %s, %s", realName, country) : "Retrieving user details...";
      break;
    }
    case INVITE_IN_CANCELED:
      line1 = Format2("%s canceled invitation to %s", peer, kind);
      line2 = info.detailsKnown ? "Subject: " + (info.reason.empty() ? std::string("(None)") : info.reason)
                                : "Retrieving user details...";
      break;
    case INVITE_IN_FAILED:
      line1 = Format2("Unable to accept incoming invitation to %s from %s", kind, peer);
      line2 = info.reason;
      break;
    default:
      break;
  }
  std::string time = m_host.FormatLocalTime(info.created);
  // The text is cut to 125 characters so that the two brackets bring the line to 127 at most.
  if (time.size() > kTimeLineLimit - 2) time.resize(kTimeLineLimit - 2);
  info.lines[0] = std::move(line1);
  info.lines[1] = std::move(line2);
  info.lines[2] = "[" + time + "]";
}

bool CInviteMachine::Send(uint32_t from, uint32_t to, uint8_t callType, uint32_t address, uint32_t port,
                          const char* reason, uint32_t flags) {
  MSG_INVITATION_RECORD record{};
  record.type = MSG_INVITATION;
  record.from = from;
  record.to = to;
  record.address = address;
  record.callType = callType;
  record.port = port;
  // The record borrows the caller's text; for a cancellation that is a local string in OnAction,
  // so the host has to use or copy it before SendRecord returns.
  record.reason = const_cast<char*>(reason);
  record.flags = flags;
  return m_host.SendRecord(record);
}

// ---------------------------------------------------------------------------

void CInviteMachine::OnServerRecord(const MSG_INVITATION_RECORD& record) {
  const uint32_t flags = record.flags;
  CInviteInfo* info = FindByPeerMutable(record.from);
  // Answers count only for our own waiting offer, or for the offer that
  // replaced it when both users called each other at once.
  const bool answerable =
      info && (info->state == INVITE_OUT_WAITING || (info->state == INVITE_IN_OFFER && info->crossed));
  const std::string reason = record.reason ? record.reason : "";
  // The order matters: a rejection and a firewall answer also carry kInviteAnswer, so the plain
  // test for it further down would take them for an acceptance and start a call. A record that
  // matches none of the tests is a new offer.
  if ((flags & kInviteAnswer) && (flags & kInviteRejectBit)) {
    if (answerable) SetState(*info, INVITE_OUT_REJECTED, reason);
  } else if ((flags & kInviteAnswer) && (flags & kInviteFirewallBit)) {
    if (answerable) SetState(*info, INVITE_OUT_FAILED, kTextBothFirewalled);
  } else if (flags & kInviteCancelBit) {
    if (info && info->state == INVITE_IN_OFFER) SetState(*info, INVITE_IN_CANCELED, reason);
  } else if (flags & kInviteAnswer) {
    if (answerable) {
      // This side listens when it can be reached; else it connects to the
      // address the peer announced.
      const CALL_START_INFO start{record.from, info->callType, m_host.IsReachable() ? 0u : record.address,
                                  record.port, record.address};
      Remove(info->id);
      m_host.StartCall(start);
    }
  } else {
    OnOffer(record);
  }
}

void CInviteMachine::OnNotice(const MSG_INVITATION_NOTICE_RECORD& notice) {
  // Flags stay 0 and the reason null, so the record matches none of the answer tests in
  // OnServerRecord and ends in OnOffer, as an offer from a peer not marked as reachable.
  MSG_INVITATION_RECORD record{};
  record.type = MSG_INVITATION;
  record.from = notice.from;
  record.to = notice.to;
  record.address = notice.address;
  record.callType = notice.callType;
  record.port = notice.port;
  OnServerRecord(record);
}

void CInviteMachine::OnOffer(const MSG_INVITATION_RECORD& record) {
  bool crossed = false;
  if (const CInviteInfo* old = FindByPeer(record.from)) {
    // If we are waiting for a peer whose own offer comes in, that offer replaces ours but is
    // marked crossed, so that the peer's acceptance of ours still starts the call. A repeated
    // offer inherits the mark.
    crossed = old->state == INVITE_OUT_WAITING || (old->state == INVITE_IN_OFFER && old->crossed);
    Remove(old->id);
  }
  CInviteInfo info;
  info.type = record.type;
  info.variant = record.variant;
  info.from = record.from;
  info.to = record.to;
  info.address = record.address;
  info.callType = record.callType;
  info.port = record.port;
  info.flags = record.flags;
  info.incoming = true;
  info.reason = record.reason ? record.reason : "";
  info.state = INVITE_IN_OFFER;
  info.crossed = crossed;
  // The notice needs the peer's name, so it waits for OnUserDetails, which gives it once.
  info.notifyPending = true;
  // With neither side reachable no connection can be made: the entry is added as failed at once
  // and the peer is told, with from and to swapped because this is an answer.
  if (!(record.flags & kInviteReachable) && !m_host.IsReachable()) {
    info.state = INVITE_IN_FAILED;
    info.reason = kTextBothFirewalled;
    Send(record.to, record.from, record.callType, 0, 0, nullptr, kInviteBothFirewalled);
  }
  Append(std::move(info));
  // Requested after Append, because OnUserDetails looks the entry up by peer and drops details it
  // has no entry for.
  m_host.RequestUser(record.from);
}

void CInviteMachine::OnOutgoing(const MSG_INVITATION_RECORD& record) {
  if (const CInviteInfo* old = FindByPeer(record.to)) {
    // An open invitation with this peer is only selected, not doubled; a finished one makes room
    // for the new.
    if (old->state == INVITE_IN_OFFER || old->state == INVITE_OUT_WAITING) {
      m_selection = old->id;
      return;
    }
    Remove(old->id);
  }
  const uint32_t port = m_host.CallControlPort();
  // The peer reads this flag to decide whether it can connect to us or has to listen.
  const uint32_t flags = m_host.IsReachable() ? kInviteReachable : 0;
  Send(record.from, record.to, record.callType, m_ownAddress, port, nullptr, flags);

  CInviteInfo info;
  info.from = record.from;
  info.to = record.to;
  info.address = m_ownAddress;
  info.callType = record.callType;
  info.port = port;
  info.flags = flags;
  info.incoming = false;
  info.state = INVITE_OUT_WAITING;
  Append(std::move(info));
  m_host.RequestUser(record.to);
}

bool CInviteMachine::OnAction(uint32_t id, InviteAction action) {
  CInviteInfo* info = FindMutable(id);
  // False means only that the id is unknown, as when the entry went away before the posted action
  // arrived; a declined dialog still gives true.
  if (!info) return false;
  switch (info->state) {
    case INVITE_OUT_WAITING:
      if (action == INVITE_ACTION_CANCEL) {
        std::string subject;
        if (!m_host.AskCancelReason(subject)) return true;
        // The dialog ran a message loop: look the invitation up again.
        info = FindMutable(id);
        // While the dialog was open the peer may have answered or gone offline, and a cancellation
        // would no longer fit.
        if (!info || info->state != INVITE_OUT_WAITING) return true;
        Send(info->from, info->to, info->callType, 0, 0, subject.c_str(), kInviteCanceledWithSubject);
      }
      Remove(id);
      break;
    case INVITE_OUT_REJECTED:
    case INVITE_OUT_FAILED:
    case INVITE_IN_FAILED:
      Remove(id);
      break;
    case INVITE_IN_OFFER:
      if (action == INVITE_ACTION_ACCEPT) {
        Send(info->to, info->from, info->callType, m_ownAddress, m_host.CallControlPort(), nullptr, kInviteAccepted);
        // A caller that cannot be reached connects to us: we listen.
        const CALL_START_INFO start{info->from, info->callType,
                                    (info->flags & kInviteReachable) ? info->address : 0u, info->port, info->address};
        Remove(id);
        m_host.StartCall(start);
      } else if (action == INVITE_ACTION_REJECT) {
        Send(info->to, info->from, info->callType, 0, 0, nullptr, kInviteRejected);
        Remove(id);
      }
      break;
    case INVITE_IN_CANCELED:
      if (action == INVITE_ACTION_CALL_BACK) {
        // The data is copied because Remove destroys the entry. Address and port stay 0, since
        // OnOutgoing fills in its own.
        MSG_INVITATION_RECORD again{};
        again.type = MSG_INVITATION;
        again.from = info->to;
        again.to = info->from;
        again.callType = info->callType;
        Remove(id);
        OnOutgoing(again);
      } else if (action == INVITE_ACTION_DISMISS) {
        Remove(id);
      }
      break;
    default:
      break;
  }
  return true;
}

void CInviteMachine::OnUserDetails(const USER_DETAILS& details) {
  CInviteInfo* info = FindByPeerMutable(details.userId);
  if (!info) return;
  if (info->notifyPending) {
    m_host.NotifyConfInv(details.userName);
    info->notifyPending = false;
  }
  info->details = details;
  info->detailsKnown = true;
  UpdateTexts(*info);
}

void CInviteMachine::OnContactStatus(uint32_t userId, uint32_t status) {
  if (OnlineState(status) != STATUS_OFFLINE) return;
  CInviteInfo* info = FindByPeerMutable(userId);
  if (!info) return;
  // A cancelled invitation fails too, since an offline peer cannot be called back; rejected and
  // failed ones keep their text. A waiting one becomes INVITE_OUT_FAILED, so its button changes
  // from Cancel to Dismiss.
  if (info->state == INVITE_OUT_WAITING || info->state == INVITE_IN_OFFER || info->state == INVITE_IN_CANCELED) {
    SetState(*info, info->incoming ? INVITE_IN_FAILED : INVITE_OUT_FAILED, kTextWentOffline);
  }
}

void CInviteMachine::OnSessionState(uint32_t ownStatus) {
  if (OnlineState(ownStatus) == STATUS_OFFLINE && !m_items.empty()) m_items.pop_front();
}

void CInviteMachine::CloseAll() {
  // Peers whose offers are still open get a rejection and those we invited a cancellation without
  // subject; finished entries just go. SendRecord must not change m_items, as the loop is running
  // over it.
  for (const CInviteInfo& info : m_items) {
    if (info.state == INVITE_IN_OFFER) {
      Send(info.to, info.from, info.callType, 0, 0, nullptr, kInviteRejected);
    } else if (info.state == INVITE_OUT_WAITING) {
      Send(info.from, info.to, info.callType, 0, 0, nullptr, kInviteCanceled);
    }
  }
  m_items.clear();
}
