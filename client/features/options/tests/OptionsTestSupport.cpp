/*
 * Drives a real options window against a recording master window and reads the results back from
 * the profile. SetUp clears the stored settings and creates the master, Open then creates the
 * window on that master's handle, and the page helpers work through the frame Open stored, so they
 * need Open to have succeeded. Input goes to the controls as sent messages, so their handlers have
 * run by the time a helper returns.
 */
#include "OptionsTestSupport.h"

#include "model/MasterMessages.h"
#include "options/OptionsWindow.h"

namespace optionstest {

using sessiontest::PumpUntil;

int StoredInt(const char* section, const char* entry) {
  return static_cast<int>(AfxGetApp()->GetProfileInt(section, entry, kMissing));
}

void StoreInt(const char* section, const char* entry, int value) {
  AfxGetApp()->WriteProfileInt(section, entry, value);
}

std::string StoredText(const char* section, const char* entry) {
  return AfxGetApp()->GetProfileString(section, entry, "<missing>").GetString();
}

std::string ItemText(CWnd* dialog, int id) { return TextOf(::GetDlgItem(dialog->m_hWnd, id)); }

bool IsEnabled(CWnd* dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, id)) != FALSE; }

bool IsChecked(CWnd* dialog, int id) { return ::IsDlgButtonChecked(dialog->m_hWnd, id) == BST_CHECKED; }

void Click(CWnd* dialog, int id) { ::SendMessageA(::GetDlgItem(dialog->m_hWnd, id), BM_CLICK, 0, 0); }

void Type(CWnd* dialog, int id, const char* text) {
  HWND control = ::GetDlgItem(dialog->m_hWnd, id);
  // A combo box's edit is its child.
  if (HWND edit = ::FindWindowExA(control, nullptr, "Edit", nullptr)) control = edit;
  ::SetFocus(control);
  // The old text selected and typed over, key by key.
  ::SendMessageA(control, EM_SETSEL, 0, -1);
  // With an empty text the loop below sends nothing, so a backspace deletes the selection.
  if (!*text) ::SendMessageA(control, WM_CHAR, VK_BACK, 0);
  // The cast keeps characters above 127 from being sign-extended in the WPARAM.
  for (const char* c = text; *c; ++c) ::SendMessageA(control, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

void OptionsTest::SetUp() {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarvo Labs");
  HKEY run = nullptr;
  // The Run key is shared with other programs, so one value is deleted and not the key.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE,
                      &run) == ERROR_SUCCESS) {
    ::RegDeleteValueA(run, "Tarvo Lumaro");
    ::RegCloseKey(run);
  }
  master = std::make_unique<sessiontest::CRecorderWindow>(nullptr);
  // The list is read when the message arrives, so a test may set ignoreList after SetUp.
  master->answer = [this](UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_MASTER_GET_IGNORE_LIST) {
      result = reinterpret_cast<LRESULT>(ignoreList.get());
      return true;
    }
    if (message == WM_MASTER_EDIT_CONTACT) {
      result = 1;
      return true;
    }
    return false;
  };
}

void OptionsTest::TearDown() {
  // The window goes before the master whose handle it was given.
  if (IsOpen()) ::DestroyWindow(frameWindow);
  sessiontest::PumpFor(0);
  master.reset();
  COptionsFrame::SetTuningWizardLauncher(nullptr);
}

COptionsFrame* OptionsTest::Open(int pageToSelect) {
  frameWindow = CreateOptionsWindow(master->hwnd, pageToSelect);
  if (!frameWindow) return nullptr;
  frame = static_cast<COptionsFrame*>(CWnd::FromHandlePermanent(frameWindow));
  ::ShowWindow(frameWindow, SW_SHOW);
  PumpUntil([&] { return Selected() && Selected()->IsLoaded() && Selected()->IsWindowVisible(); });
  return frame;
}

COptionsSection* OptionsTest::Selected() const {
  // The frame pointer is not reset when the window is destroyed, so the handle is checked first.
  if (!IsOpen()) return nullptr;
  return frame->SectionOf(frame->GetOptionsView()->Tree().GetSelectedItem());
}

COptionsSection* OptionsTest::Show(int templateId) {
  COptionsSection* page = frame->FindSection(templateId);
  if (!page) return nullptr;
  frame->GetOptionsView()->Tree().SelectItem(page->GetTreeItem());
  // The page is checked right after the selection, without pumping messages; nullptr means it is
  // unknown or not showing.
  return page->IsLoaded() && page->IsWindowVisible() ? page : nullptr;
}

void OptionsTest::ClickView(int id) { Click(frame->GetOptionsView(), id); }

int OptionsTest::SettingsChangedCount() const { return static_cast<int>(master->Of(WM_SETTINGS_CHANGED).size()); }

}  // namespace optionstest
