/*
 * Drives rich edit windows the way a user would and reads back what they show. Keys are posted and
 * then pumped through the application's PreTranslateMessage, so shortcuts work as in the running
 * program. Text, formats and embedded objects are read with rich edit messages. The pane frame
 * hosts both message views without the full message window and records each send request.
 */
#include "MessagesTestSupport.h"

#include <richole.h>

#include "messages/Conversation.h"
#include "messages/MessageResources.h"

namespace messagestest {

int CBeepCounter::count = 0;

namespace {

void CountBeep(UINT) { ++CBeepCounter::count; }

// Drains the queue and returns when it is empty, without waiting for later messages.
void PumpOnce() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!AfxGetApp()->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

// Changes the calling thread's key table, which GetKeyState reads; the high bit 0x80 means down.
void SetCtrl(bool down) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

}  // namespace

// Counting restarts here and the destructor removes the hook, so two counters must not overlap.
CBeepCounter::CBeepCounter() {
  count = 0;
  SetMessageBeepFunction(&CountBeep);
}

CBeepCounter::~CBeepCounter() { SetMessageBeepFunction(nullptr); }

bool Pump(const std::function<bool()>& done, DWORD timeoutMs) { return lmtest::PumpAppUntil(done, timeoutMs, true); }

void PumpFor(DWORD ms) { lmtest::PumpAppFor(ms, true); }

void PressKey(HWND window, UINT vk, UINT scanCode, LPARAM flags, bool ctrl) {
  SetCtrl(ctrl);
  ::PostMessageA(window, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scanCode) << 16) | flags);
  // The key must be handled while Ctrl is still down, so the queue is emptied before the release.
  PumpOnce();
  SetCtrl(false);
}

void TypeText(HWND window, const std::string& text) {
  for (char c : text) ::PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
  PumpOnce();
}

std::wstring ControlText(HWND richEdit) {
  // 1200 is the code page of UTF-16, so the length counts wide characters.
  GETTEXTLENGTHEX lengthQuery = {GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT length = ::SendMessageW(richEdit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GETTEXTEX query = {};
  // A size in bytes with room for the terminator: "hi" needs 3 characters, 6 bytes.
  query.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  query.flags = GT_DEFAULT;
  query.codepage = 1200;
  const LRESULT got = ::SendMessageW(richEdit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                     reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

CHARFORMAT2W CharFormatAt(HWND richEdit, LONG at) {
  // The format can be read only for a selection, so the old one is saved and put back.
  CHARRANGE old = {};
  ::SendMessageW(richEdit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&old));
  CHARRANGE range = {at, at + 1};
  ::SendMessageW(richEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format = {};
  format.cbSize = sizeof format;
  ::SendMessageW(richEdit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  ::SendMessageW(richEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&old));
  return format;
}

std::vector<std::pair<LONG, DWORD>> EmbeddedObjects(HWND richEdit) {
  std::vector<std::pair<LONG, DWORD>> objects;
  IRichEditOle* ole = nullptr;
  ::SendMessageW(richEdit, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  if (!ole) return objects;
  for (LONG i = 0; i < ole->GetObjectCount(); ++i) {
    REOBJECT object = {};
    object.cbStruct = sizeof object;
    // No interfaces are requested, so there are none to release per object.
    if (SUCCEEDED(ole->GetObject(i, &object, REO_GETOBJ_NO_INTERFACES))) objects.emplace_back(object.cp, object.dwUser);
  }
  ole->Release();
  return objects;
}

CPaneTestFrame* CPaneTestFrame::Open() {
  auto* frame = new CPaneTestFrame;
  if (!frame->LoadFrame(IDR_MESSAGE_FRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) return nullptr;
  frame->SetWindowPos(nullptr, 20, 20, 600, 400, SWP_NOZORDER);
  frame->ShowWindow(SW_SHOW);
  ::SetForegroundWindow(frame->m_hWnd);
  frame->SetActiveView(frame->input);
  frame->input->SetFocus();
  Pump([] { return true; });
  return frame;
}

BOOL CPaneTestFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (!m_splitter.CreateStatic(this, 2, 1) ||
      !m_splitter.CreateView(0, 0, RUNTIME_CLASS(CMessageViewOutput), CSize(0, 0x7FFF), context) ||
      !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CMessageViewInput), CSize(0, 0), context))
    return FALSE;
  output = DYNAMIC_DOWNCAST(CMessageViewOutput, m_splitter.GetPane(0, 0));
  input = DYNAMIC_DOWNCAST(CMessageViewInput, m_splitter.GetPane(1, 0));
  const int minimum = input->GetPreferredSize().cy;
  // The conversation asks for more height than there is and so gets what the input row leaves.
  m_splitter.SetRowInfo(0, 0x7FFF, minimum);
  m_splitter.SetRowInfo(1, minimum, minimum);
  return output && input;
}

BOOL CPaneTestFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_MESSAGE_SEND) {
    // Recorded and not passed on, so the input keeps its text.
    sends.push_back(ControlText(input->GetInput()->m_hWnd));
    return TRUE;
  }
  return CCustomUIFrameWnd::OnCommand(wParam, lParam);
}

}  // namespace messagestest
