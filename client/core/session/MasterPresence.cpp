// CMasterWindow, the presence: the status settings, the own status sent to
// the server, the call and busy state, and the idle clock (timer 1 polls the
// system's last-input time in-process).
#include "session/MasterWindow.h"

#include "session/AppProfile.h"
#include "session/ClientHelpers.h"

namespace {

// The system's clocks.
class CSystemTicks : public ITickSource {
 public:
  uint32_t Now() override { return ::GetTickCount(); }
  uint32_t LastInput() override {
    LASTINPUTINFO info{sizeof info, 0};
    // A failed query reads as 0, the value ITickSource gives for no input seen.
    return ::GetLastInputInfo(&info) ? info.dwTime : 0;
  }
};

CSystemTicks g_systemTicks;

}  // namespace

void CMasterWindow::StartIdleClock() {
  // A tick source set beforehand stays in place; the system's clocks are only the fallback.
  if (!m_ticks) m_ticks = &g_systemTicks;
  m_idleClock.Start(m_ticks->Now());
  m_presence.SetIdleSeconds(0);
  SetTimer(kIdleTimer, m_timings.idlePollMs, nullptr);
}

void CMasterWindow::OnIdleTick() {
  // Read before the new value overwrites it, so that the test below sees the step across the
  // limit. With a limit of 300, going from 299 to 300 recomputes the status once; the next poll
  // starts at 300 and does not. A limit of 0 never passes the test, as the seconds are unsigned.
  const uint32_t before = m_presence.IdleSeconds();
  if (m_idleClock.Poll(m_ticks->Now(), m_ticks->LastInput())) {
    // The user used keyboard or mouse since the last poll.
    PostMessage(WM_MASTER_USER_ACTIVITY);
    return;
  }
  m_presence.SetIdleSeconds(m_idleClock.IdleSeconds());
  const uint32_t limit = m_presence.IdleLimit();
  if (m_contactListView && before < limit && m_presence.IdleSeconds() >= limit) SetMyStatus(false, 0);
}

void CMasterWindow::OnUserActivity() {
  // Taken before the idle seconds are cleared, since only a return from idle needs the status
  // computed again.
  const bool wasIdle = m_presence.IsIdle();
  m_idleClock.Reset(m_ticks ? m_ticks->Now() : ::GetTickCount());
  m_presence.SetIdleSeconds(0);
  if (wasIdle && m_contactListView) SetMyStatus(false, 0);
}

void CMasterWindow::ReadStatusSettings() {
  IProfileStore& profile = GetAppProfile();
  if (!profile.GetInt("Connect3", "Reconnect", 0)) KillTimer(kReconnectTimer);
  m_presence.ReadSettings(profile);
}

void CMasterWindow::SetMyStatus(bool chosen, int value) {
  if (!m_contactList) return;
  if (chosen && value != kAutomaticStatus) m_presence.ChooseStatus(value, GetAppProfile());
  const uint32_t status = m_presence.Compute();
  // Compares the online state alone, so a camera or microphone change by itself sends nothing. The
  // own item is not updated here; OnStatus does that when the server reports the status.
  if (status == OnlineState(m_contactList->OwnItem()->details.status)) return;
  uint32_t flags = status;
  if (status != STATUS_OFFLINE) {
    if (HasSelectedCamera()) flags |= kVideoCaptureBit;
    if (HasSelectedMicrophone()) flags |= kAudioCaptureBit;
  }
  MSG_STATUS_RECORD record{};
  record.type = MSG_STATUS;
  record.userId = m_ownUserId;
  record.status = flags;
  SendRecord(record);
}

void CMasterWindow::SetBusy(bool on, uint32_t peer) {
  // A peer of 0 switches the second busy flag and leaves the conference peer as it is.
  if (peer)
    m_presence.SetConferencePeer(on ? peer : 0);
  else
    m_presence.SetSecondBusy(on);
  SendMessage(WM_MASTER_SET_STATUS, 0, 0);
}

void CMasterWindow::OnSettingsChanged() {
  Broadcast(WM_SETTINGS_CHANGED, 0, 0);
  if (m_mainWindow) ::SendMessageA(m_mainWindow, WM_SETTINGS_CHANGED, 0, 0);
  ReadStatusSettings();
  if (!m_contactListView) return;
  SetMyStatus(false, 0);
  if (m_mainWindow) ::SendMessageA(m_mainWindow, WM_SESSION_STATE, GetOwnStatusFlags(), SESSION_CONNECTED);
  m_contactListView->Refill();
}
