/*
 * Turns session events into a sound and an alert popup. Each Notify method looks up its event
 * name, then decides on the sound and the alert separately, so either can occur without the other.
 * Both decisions use the application profile and the stored own status, so SetStatus has to be
 * kept current. An alert carries a callback with its window and two values: either the master
 * window is asked to open a child window, or an existing window is activated.
 */
#include "session/Notifier.h"

#include "model/MasterMessages.h"
#include "session/AppProfile.h"

CNotifier g_notifier;

void ShowAlertWindow(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                     LPARAM value2) {
  if (IAlertPresenter* presenter = GetAlertPresenter()) presenter->ShowAlert(text, callback, window, value1, value2);
}

// Runs when the alert is clicked, with the master handle as it was when the alert was shown; that
// handle is null if the notifier had no owner then.
void OpenChildWindowCallback(HWND window, WPARAM kind, LPARAM key) {
  if (window) ::SendMessageA(window, WM_MASTER_OPEN_WINDOW, kind, key);
}

void ActivateWindowCallback(HWND window, WPARAM, LPARAM) {
  // A hidden window stays hidden: the click is ignored, as it is for a handle whose window has
  // been destroyed.
  if (!window || !::IsWindowVisible(window)) return;
  // SetForegroundWindow does not restore a minimised window, so this comes first.
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
}

std::string CNotifier::GetEventSound(const char* eventName) {
  // The leading :: selects the free function; inside the class its name is hidden by this member.
  return ::GetEventSound(GetAppProfile(), eventName, GetProgramFolder());
}

void CNotifier::SetEventSound(const char* eventName, const char* path) {
  ::SetEventSound(GetAppProfile(), eventName, path);
}

bool CNotifier::IsSoundEnabled() { return ::IsSoundEnabled(GetAppProfile(), m_ownStatus); }

bool CNotifier::IsAlertEnabled(const char* eventName) {
  return ::IsAlertEnabled(GetAppProfile(), eventName, m_ownStatus);
}

void CNotifier::PlayEventSound(const char* eventName) {
  const std::string path = GetEventSound(eventName);
  // An empty path means that the event has no sound to play.
  if (!path.empty()) GetSoundPlayer().PlayFile(path);
}

void CNotifier::NotifyOnline(uint32_t userId, const std::string& displayName, uint32_t status) {
  const char* event = GetEventName(NOTIFY_ONLINE);
  if (IsSoundEnabled()) PlayEventSound(event);
  if (IsAlertEnabled(event))
    ShowAlertWindow(FormatOnlineAlert(displayName, status), OpenChildWindowCallback, m_master, CHILD_MESSAGE,
                    static_cast<LPARAM>(userId));
}

void CNotifier::NotifyMessage(uint32_t userId, const std::string& sender, const WideChar* text, bool suppressAlert) {
  const char* event = GetEventName(NOTIFY_MESSAGE);
  if (IsSoundEnabled()) PlayEventSound(event);
  // suppressAlert holds back only the popup; the sound above still plays.
  if (!suppressAlert && IsAlertEnabled(event))
    ShowAlertWindow(FormatMessageAlert(sender, text), OpenChildWindowCallback, m_master, CHILD_MESSAGE,
                    static_cast<LPARAM>(userId));
}

void CNotifier::NotifyConfInv(HWND invitations, const std::string& caller) {
  const char* event = GetEventName(NOTIFY_CONF_INV);
  if (IsSoundEnabled()) PlayEventSound(event);
  // ActivateWindowCallback ignores both values, hence the zeros.
  if (IsAlertEnabled(event)) ShowAlertWindow(FormatConfInvAlert(caller), ActivateWindowCallback, invitations, 0, 0);
}

void CNotifier::NotifyConfStart(HWND window, const std::string& peer) {
  const char* event = GetEventName(NOTIFY_CONF_START);
  if (IsSoundEnabled()) PlayEventSound(event);
  if (IsAlertEnabled(event)) ShowAlertWindow(FormatConfStartAlert(peer), ActivateWindowCallback, window, 0, 0);
}

void CNotifier::NotifyError(HWND window, const std::string& text) {
  const char* event = GetEventName(NOTIFY_ERROR);
  if (IsSoundEnabled()) PlayEventSound(event);
  if (IsAlertEnabled(event)) ShowAlertWindow(ToWide(text), ActivateWindowCallback, window, 0, 0);
}

void CNotifier::NotifyVMessage(const std::string& sender, const WideChar* subject) {
  const char* event = GetEventName(NOTIFY_VMESSAGE);
  if (IsSoundEnabled()) PlayEventSound(event);
  if (IsAlertEnabled(event))
    ShowAlertWindow(FormatVMessageAlert(sender, subject), OpenChildWindowCallback, m_master, CHILD_VMAIL, 0);
}

void CNotifier::NotifyUnreadVMessages(int count) {
  // Shares its event with NotifyVMessage, so one pair of sound and alert settings governs both.
  // The key is 0 because the video mail window is not registered per user.
  const char* event = GetEventName(NOTIFY_VMESSAGE);
  if (IsSoundEnabled()) PlayEventSound(event);
  if (IsAlertEnabled(event))
    ShowAlertWindow(FormatUnreadVMessagesAlert(count), OpenChildWindowCallback, m_master, CHILD_VMAIL, 0);
}
