// Shared by the message windows' tests: keys and characters delivered the way
// the message loop delivers them, message pumping through the application's
// PreTranslateMessage, a frame that hosts the two conversation panes, texts
// read out of rich edits, and a counted beep.
#pragma once

#include <afxwin.h>

#include "lmtest/AppPump.h"
#include <richedit.h>

#include <lmshell/Progress.h>

#include <functional>
#include <string>
#include <vector>

#include "messages/MessagePanes.h"
#include "ui/CustomUIFrame.h"

namespace messagestest {

// Pumps the thread's messages (PreTranslateMessage, TranslateMessage,
// DispatchMessage) until done() holds or the time is up.
bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 10000);
void PumpFor(DWORD ms);

// The key flags of a key message's lParam.
constexpr LPARAM kExtendedKey = 1 << 24;
constexpr LPARAM kRepeatedKey = 1 << 30;
constexpr UINT kEnterScanCode = 28;

// Posts a key-down for the window (scan code and flags in lParam) with Ctrl
// held or not, and pumps until the queue is empty: TranslateMessage makes its
// character as it would for a real key.
void PressKey(HWND window, UINT vk, UINT scanCode, LPARAM flags = 0, bool ctrl = false);
// Posts one WM_CHAR per character (scan code 0) and pumps.
void TypeText(HWND window, const std::string& text);

// The control's text as UTF-16 (paragraph breaks as "\r").
std::wstring ControlText(HWND richEdit);
// The character format at a position (the range [at, at + 1)).
CHARFORMAT2W CharFormatAt(HWND richEdit, LONG at);
// The embedded objects' positions and user values, in order.
std::vector<std::pair<LONG, DWORD>> EmbeddedObjects(HWND richEdit);

// Counts MessageWindowBeep while it lives.
class CBeepCounter {
 public:
  CBeepCounter();
  ~CBeepCounter();
  static int count;
};

// A frame with the two conversation panes in a flat splitter, like the
// message window's; records the send requests (command 1158) with the
// input's text at that moment.
class CPaneTestFrame : public CCustomUIFrameWnd {
 public:
  static CPaneTestFrame* Open();

  CMessageViewOutput* output = nullptr;
  CMessageViewInput* input = nullptr;
  std::vector<std::wstring> sends;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  mfc::CFlatSplitterEx m_splitter;
};

}  // namespace messagestest
