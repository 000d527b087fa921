// CTrayIcon: one icon in the notification area with its tip, its callback
// message and an optional sequence of icons to step through. Icons and tips
// set while the icon is not shown are kept until it is shown.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

class CTrayIcon {
 public:
  // The tip holds at most this many characters.
  static constexpr size_t kTipLimit = 127;

  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  void Create(HWND window, UINT callbackMessage, UINT id);
  // True adds the icon unless shown, false deletes it unless hidden: the
  // shell's result, TRUE when nothing had to be done.
  BOOL Show(bool show);
  bool IsShown() const { return m_shown; }
  void SetTip(const char* text);
  // One icon handle (not owned).
  void SetIcon(HICON icon);
  // A 16 x 16 icon resource of the application.
  void SetIconById(UINT id);
  // Icon resources loaded at 16 x 16; the first becomes current.
  void SetIconSequence(const UINT* ids, int count);
  // The next icon of the sequence, wrapping to the first.
  void NextIcon();
  // Deletes the icon when shown and frees the sequence.
  void Remove();

  const NOTIFYICONDATAA& Data() const { return m_data; }
  std::string GetTip() const { return m_data.szTip; }
  int CurrentIndex() const { return m_current; }

 private:
  void FreeSequence();
  BOOL Modify(UINT flags);

  NOTIFYICONDATAA m_data;
  std::vector<HICON> m_icons;  // owned
  int m_current = -1;
  bool m_shown = false;
};
