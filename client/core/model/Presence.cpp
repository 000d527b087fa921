/*
 * Works out the status to announce from the chosen status, the two busy indications and the idle
 * seconds. CIdleClock derives those seconds from tick values, and CPresence only compares them
 * with its limit; neither class refers to the other, so the caller carries the value across. When
 * Poll reports activity it leaves the seconds as they were, and Reset has to follow to clear them.
 */
#include "model/Presence.h"

namespace {

constexpr const char* kSection = "ContactList";

bool IsManualStatus(int value) {
  return value == kAutomaticStatus || value == STATUS_OFFLINE || value == STATUS_ONLINE || value == STATUS_NA;
}

}  // namespace

void CPresence::ReadSettings(IProfileStore& profile) {
  int stored = profile.GetInt(kSection, "LastStatus", kAutomaticStatus);
  if (!IsManualStatus(stored)) stored = kAutomaticStatus;
  // A choice already made in this run outranks the stored one: with 8 held and 16 stored, 8 is
  // kept and written back.
  if (stored == kAutomaticStatus || m_manual == kAutomaticStatus)
    m_manual = stored;
  else
    profile.WriteInt(kSection, "LastStatus", m_manual);
  m_rules.autoNA = profile.GetInt(kSection, "AutoNA", 1) != 0;
  m_rules.autoC = profile.GetInt(kSection, "AutoC", 1) != 0;
  m_rules.autoT = profile.GetInt(kSection, "AutoT", 1) != 0;
  m_rules.fromOnline = profile.GetInt(kSection, "FromOnline", 1) != 0;
  m_naDelay = profile.GetInt(kSection, "NADelay", kAutomaticIdleLimit);
  // A negative limit (a damaged value) would make every moment idle.
  if (m_naDelay < 0) m_naDelay = kAutomaticIdleLimit;
}

bool CPresence::ChooseStatus(int status, IProfileStore& profile) {
  // IsManualStatus accepts the automatic value, so it needs its own test here.
  if (status == kAutomaticStatus || !IsManualStatus(status) || status == m_manual) return false;
  m_manual = status;
  profile.WriteInt(kSection, "LastStatus", status);
  return true;
}

uint32_t CPresence::IdleLimit() const {
  return m_manual == kAutomaticStatus ? static_cast<uint32_t>(kAutomaticIdleLimit) : static_cast<uint32_t>(m_naDelay);
}

uint32_t CPresence::Compute() const {
  if (m_manual == kAutomaticStatus) {
    // The order is the priority: the second busy flag wins over a conference, and both win over
    // idleness.
    if (m_secondBusy) return STATUS_TRANSLATING;
    if (m_conferencePeer) return STATUS_CONFERENCING;
    return IsIdle() ? STATUS_NA : STATUS_ONLINE;
  }
  // With a manual 16 and a conference peer, fromOnline set gives 16; cleared, with autoC on, it
  // gives 24.
  if (!m_rules.fromOnline || m_manual == static_cast<int>(STATUS_ONLINE)) {
    if (m_rules.autoT && m_secondBusy) return STATUS_TRANSLATING;
    if (m_rules.autoC && m_conferencePeer) return STATUS_CONFERENCING;
    if (m_rules.autoNA && IsIdle()) return STATUS_NA;
  }
  return static_cast<uint32_t>(m_manual);
}

void CIdleClock::Start(uint32_t nowMs) {
  m_base = nowMs;
  m_lastInput = 0;
  m_started = false;
  m_idleSeconds = 0;
}

bool CIdleClock::Poll(uint32_t nowMs, uint32_t lastInputMs) {
  // The first poll after Start has no earlier value to compare with, so it never counts as
  // movement.
  const bool moved = m_started && lastInputMs != m_lastInput;
  m_lastInput = lastInputMs;
  m_started = true;
  if (moved) return true;
  // Ages on the wrapping clock: the younger of the two events counts. A last
  // input of 0 means none was seen yet.
  const uint32_t sinceInput = lastInputMs ? nowMs - lastInputMs : UINT32_MAX;
  // Unsigned subtraction survives the wrap: base 0xFFFFFF00 and now 0x100 give 512 ms.
  const uint32_t sinceBase = nowMs - m_base;
  const uint32_t idle = (sinceInput < sinceBase ? sinceInput : sinceBase) / 1000;
  m_idleSeconds = idle > kMaxIdleSeconds ? kMaxIdleSeconds : idle;
  return false;
}

void CIdleClock::Reset(uint32_t nowMs) {
  m_base = nowMs;
  m_idleSeconds = 0;
}
