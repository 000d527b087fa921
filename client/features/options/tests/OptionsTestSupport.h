// The options window under test: a fake master window (a recording window
// that answers WM_MASTER_GET_IGNORE_LIST), a scratch program folder, the
// recording answerer and sound player, and helpers that drive the window
// the way the user does and read the profile back.
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MasterTestSupport.h"
#include "SessionTestSupport.h"
#include "lmtest/WindowText.h"
#include "options/OptionsFrame.h"
#include "session/ContactList.h"

namespace optionstest {

// What a profile value reads when it was never written.
constexpr int kMissing = -12345;

int StoredInt(const char* section, const char* entry);
void StoreInt(const char* section, const char* entry, int value);
std::string StoredText(const char* section, const char* entry);  // "<missing>" when absent

// A control's window text; whether it is enabled, checked.
inline std::string TextOf(HWND window) { return lmtest::WindowText(window); }
std::string ItemText(CWnd* dialog, int id);
bool IsEnabled(CWnd* dialog, int id);
bool IsChecked(CWnd* dialog, int id);
// Clicks a button as the mouse would (BM_CLICK).
void Click(CWnd* dialog, int id);
// Types a text over the text of an edit (or the edit of a combo box), key by
// key, as the user does.
void Type(CWnd* dialog, int id, const char* text);

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the window for the page, shows it and waits until the preselected
  // page is shown.
  COptionsFrame* Open(int pageToSelect = 0);
  bool IsOpen() const { return frameWindow && ::IsWindow(frameWindow); }
  // The page of the tree's selection.
  COptionsSection* Selected() const;
  // Selects the page as a click in the tree would and waits until it shows.
  COptionsSection* Show(int templateId);
  // Clicks a button of the view (OK, Cancel, Apply).
  void ClickView(int id);
  int SettingsChangedCount() const;

  sessiontest::ScratchProgramFolder folder;
  sessiontest::CRecordingAnswerer answerer;
  sessiontest::CRecordingSound sound;
  std::unique_ptr<sessiontest::CRecorderWindow> master;
  std::unique_ptr<CContactList> ignoreList;  // the fake master's answer
  COptionsFrame* frame = nullptr;
  HWND frameWindow = nullptr;
};

}  // namespace optionstest
