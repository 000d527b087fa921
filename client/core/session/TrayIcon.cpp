/*
 * Keeps one NOTIFYICONDATAA as the full state of a tray icon and passes it to the shell. Create
 * must set the window and id before Show(true) adds the icon. Setters write into the structure
 * first and notify the shell only while the icon is shown, so earlier values go out with the add.
 */
#include "session/TrayIcon.h"

#include <algorithm>
#include <cstring>

#include <afxwin.h>

namespace {

// A shared icon stays in the system's cache and is never destroyed.
HICON LoadSmallIcon(UINT id, bool shared) {
  HINSTANCE module = AfxGetResourceHandle();
  if (!module) module = ::GetModuleHandleA(nullptr);
  return static_cast<HICON>(
      ::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, shared ? LR_SHARED : 0));
}

}  // namespace

CTrayIcon::CTrayIcon() {
  std::memset(&m_data, 0, sizeof m_data);
  // The form with the 128-character tip, sized as the shell expects it of
  // this architecture.
  m_data.cbSize = NOTIFYICONDATAA_V2_SIZE;
}

CTrayIcon::~CTrayIcon() { Remove(); }

void CTrayIcon::Create(HWND window, UINT callbackMessage, UINT id) {
  m_data.hWnd = window;
  m_data.uID = id;
  m_data.uCallbackMessage = callbackMessage;
}

BOOL CTrayIcon::Show(bool show) {
  if (show == m_shown) return TRUE;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  const BOOL result = ::Shell_NotifyIconA(show ? NIM_ADD : NIM_DELETE, &m_data);
  // A failed add leaves the icon marked hidden, so a later Show(true) tries again; a delete counts
  // as done even if the shell reports failure.
  if (result || !show) m_shown = show;
  return result;
}

BOOL CTrayIcon::Modify(UINT flags) {
  if (!m_shown) return TRUE;
  m_data.uFlags = flags;
  return ::Shell_NotifyIconA(NIM_MODIFY, &m_data);
}

void CTrayIcon::SetTip(const char* text) {
  // A tip of 200 characters is cut to 127, leaving index 127 of the 128-character array for the
  // NUL.
  const size_t length = text ? std::min(std::strlen(text), kTipLimit) : 0;
  std::memcpy(m_data.szTip, text ? text : "", length);
  m_data.szTip[length] = '\0';
  Modify(NIF_TIP);
}

void CTrayIcon::SetIcon(HICON icon) {
  m_data.hIcon = icon;
  Modify(NIF_ICON);
}

void CTrayIcon::SetIconById(UINT id) { SetIcon(LoadSmallIcon(id, true)); }

void CTrayIcon::SetIconSequence(const UINT* ids, int count) {
  FreeSequence();
  // Loaded unshared, because FreeSequence destroys these handles.
  for (int i = 0; i < count; ++i) m_icons.push_back(LoadSmallIcon(ids[i], false));
  if (!m_icons.empty()) {
    m_current = 0;
    SetIcon(m_icons[0]);
  }
}

void CTrayIcon::NextIcon() {
  if (m_icons.empty()) return;
  m_current = (m_current + 1) % static_cast<int>(m_icons.size());
  SetIcon(m_icons[static_cast<size_t>(m_current)]);
}

void CTrayIcon::Remove() {
  Show(false);
  FreeSequence();
}

void CTrayIcon::FreeSequence() {
  for (HICON icon : m_icons) {
    // Forget the handle before destroying it, so that a later add does not pass a dead icon.
    if (m_data.hIcon == icon) m_data.hIcon = nullptr;
    if (icon) ::DestroyIcon(icon);
  }
  m_icons.clear();
  m_current = -1;
}
