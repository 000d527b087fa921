// CNotifier: the one global object that tells the user about six kinds of
// event with a sound and an alert popup, as the profile sections "Sound" and
// "AlertWnd" and the own N/A status allow (model/NotifierRules.h). A click on
// an alert opens or activates the window the event concerns. Sounds go to the
// sound player and alerts to the alert presenter (session/ClientSeams.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "model/NotifierRules.h"
#include "model/UserDetails.h"
#include "session/ClientSeams.h"

class CNotifier {
 public:
  CNotifier() = default;
  virtual ~CNotifier() = default;
  CNotifier(const CNotifier&) = delete;
  CNotifier& operator=(const CNotifier&) = delete;

  // The master window, which the click callbacks ask to open windows.
  void SetOwner(HWND master) { m_master = master; }
  HWND GetOwner() const { return m_master; }
  // The own status flags; only the online state (flags & 0x38) is kept.
  void SetStatus(uint32_t flags) { m_ownStatus = flags & kOnlineStateMask; }
  uint32_t GetStatus() const { return m_ownStatus; }

  std::string GetEventSound(const char* eventName);
  void SetEventSound(const char* eventName, const char* path);
  bool IsSoundEnabled();
  bool IsAlertEnabled(const char* eventName);
  void PlayEventSound(const char* eventName);

  void NotifyOnline(uint32_t userId, const std::string& displayName, uint32_t status);
  void NotifyMessage(uint32_t userId, const std::string& sender, const WideChar* text, bool suppressAlert);
  void NotifyConfInv(HWND invitations, const std::string& caller);
  void NotifyConfStart(HWND window, const std::string& peer);
  void NotifyError(HWND window, const std::string& text);
  void NotifyVMessage(const std::string& sender, const WideChar* subject);
  void NotifyUnreadVMessages(int count);

 private:
  HWND m_master = nullptr;
  uint32_t m_ownStatus = 0;
};

extern CNotifier g_notifier;

// One alert popup through the alert presenter (nothing without one).
void ShowAlertWindow(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                     LPARAM value2);
// Click callbacks: WM_MASTER_OPEN_WINDOW with the kind and key to the window;
// a visible window restored when minimised and brought to the foreground.
void OpenChildWindowCallback(HWND window, WPARAM kind, LPARAM key);
void ActivateWindowCallback(HWND window, WPARAM, LPARAM);
