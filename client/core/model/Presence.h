// The own presence: the status the user chose (or the automatic one), turned
// into the status to announce by the idle time and the call state under four
// rules of the profile; and the idle clock that measures the idle time from
// the system's last-input time.
#pragma once

#include <cstdint>

#include "model/ProfileStore.h"
#include "model/UserDetails.h"

constexpr int kAutomaticStatus = -1;
constexpr int kAutomaticIdleLimit = 300;  // seconds, with the automatic status
constexpr uint32_t kMaxIdleSeconds = 0xFFFFFF;

struct PRESENCE_RULES {
  bool autoNA = true;      // N/A when idle
  bool autoC = true;       // Conferencing during a call
  bool autoT = true;       // Translating while the second busy flag is set
  bool fromOnline = true;  // the three rules apply only while the manual status is Online
};

class CPresence {
 public:
  // Reads ContactList\LastStatus (a manual status of -1 or a stored value of
  // -1 takes the stored one, else the current one is written back), the four
  // rules and ContactList\NADelay. A stored status other than -1, 0, 8 and 16
  // counts as -1.
  void ReadSettings(IProfileStore& profile);
  // The user chose a status (0, 8 or 16): a new manual status is kept and
  // written to ContactList\LastStatus. False when nothing changed (also for
  // any other value).
  bool ChooseStatus(int status, IProfileStore& profile);

  // The status to announce (an online-state value).
  uint32_t Compute() const;

  int ManualStatus() const { return m_manual; }
  const PRESENCE_RULES& Rules() const { return m_rules; }
  // 300 with the automatic status, else ContactList\NADelay (300 when
  // that is negative).
  uint32_t IdleLimit() const;

  void SetConferencePeer(uint32_t peer) { m_conferencePeer = peer; }
  uint32_t ConferencePeer() const { return m_conferencePeer; }
  void SetSecondBusy(bool on) { m_secondBusy = on; }
  bool SecondBusy() const { return m_secondBusy; }
  void SetIdleSeconds(uint32_t seconds) { m_idleSeconds = seconds > kMaxIdleSeconds ? kMaxIdleSeconds : seconds; }
  uint32_t IdleSeconds() const { return m_idleSeconds; }
  bool IsIdle() const { return m_idleSeconds >= IdleLimit(); }

 private:
  int m_manual = kAutomaticStatus;
  PRESENCE_RULES m_rules;
  int m_naDelay = kAutomaticIdleLimit;
  uint32_t m_conferencePeer = 0;
  bool m_secondBusy = false;
  uint32_t m_idleSeconds = 0;
};

// Idle time from millisecond ticks (a 32-bit clock that wraps): the time since
// the later of the last input and the clock's start (or its last reset); a
// last-input time of 0 means no input was seen yet. A last-input time that
// moved since the previous poll is user activity.
class CIdleClock {
 public:
  void Start(uint32_t nowMs);
  // One poll. True when the last-input time moved since the previous poll;
  // the idle seconds are then left for the activity to reset.
  bool Poll(uint32_t nowMs, uint32_t lastInputMs);
  // The user is active: idle time counts from now.
  void Reset(uint32_t nowMs);
  uint32_t IdleSeconds() const { return m_idleSeconds; }

 private:
  uint32_t m_base = 0;
  uint32_t m_lastInput = 0;
  bool m_started = false;
  uint32_t m_idleSeconds = 0;
};
