// The rich views and the input pane as real windows: the Enter keys, the Send
// button, the paste and drop filter, colours, smileys and the font dialog;
// and the conversation operations: entries with captions, pictures and
// formats, and sending through a stand-in master window.
#include "MasterTestSupport.h"

#include <gtest/gtest.h>
#include <richole.h>

#include <string>

#include "MessagesTestSupport.h"
#include "lmtest/DataObject.h"
#include "messages/Conversation.h"
#include "messages/MessageResources.h"
#include "session/HistoryManager.h"

using namespace messagestest;

sessiontest::CTestApp theApp;

namespace {

// PressKey puts this scan code into the key message's lParam, as a real Backspace would carry it.
constexpr UINT kBackScanCode = 14;

// Gives each test a fresh frame with both panes. The pane and view pointers are borrowed from the
// frame and are good only until TearDown destroys it. A failed ASSERT in SetUp skips the test body
// but not TearDown, so members may still be null there.
class PanesTest : public testing::Test {
 protected:
  void SetUp() override {
    ::OleInitialize(nullptr);
    // Has to come before the frame opens: the rich edit window classes exist only once their
    // library is loaded.
    ASSERT_TRUE(mfc::AfxInitRichEditEx());
    frame = CPaneTestFrame::Open();
    ASSERT_NE(frame, nullptr);
    input = frame->input->GetInput();
    output = frame->output->GetOutput();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
  }
  void TearDown() override {
    // The frame is null when SetUp gave up early, and a test may have closed the window already.
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    // Lets messages left over from the destruction run while OLE is still initialized.
    PumpFor(0);
    ::OleUninitialize();
  }
  bool SendEnabled() { return frame->input->GetSendButton().IsWindowEnabled() != FALSE; }
  // Pressed and checked are separate toolbar states: the colour and smiley buttons stay pressed
  // while their picker is open, the effect buttons stay checked while the effect is on. Both
  // helpers take the command id, not the button's index.
  bool ButtonPressed(UINT id) {
    return frame->input->GetToolBar().GetToolBarCtrl().SendMessage(TB_ISBUTTONPRESSED, id, 0) != 0;
  }
  bool ButtonChecked(UINT id) {
    return frame->input->GetToolBar().GetToolBarCtrl().SendMessage(TB_ISBUTTONCHECKED, id, 0) != 0;
  }

  CPaneTestFrame* frame = nullptr;
  CRichViewInputImpl* input = nullptr;
  CRichViewOutput* output = nullptr;
};

// The frame records the input's text at the moment of each send request, so the recorded string
// shows the order of events: L"hi\r" means the line break went in before the request, L"hi" that
// none was made. An empty list means that no request came at all.
TEST_F(PanesTest, EnterKeys) {
  const struct {
    const char* name;
    // Added to the key message's lParam. Extended marks the keypad's Enter, which shares VK_RETURN
    // with the main key; repeated marks a key that was already down.
    LPARAM flags;
    bool ctrl;
    std::vector<std::wstring> sends;  // the input's text when the send request came
    std::wstring after;
  } cases[] = {
      {"main Enter sends after the line break", 0, false, {L"hi\r"}, L"hi\r"},
      {"keypad Enter", kExtendedKey, false, {}, L"hi\r"},
      {"auto-repeat", kRepeatedKey, false, {}, L"hi\r"},
      {"Ctrl+Enter sends without a line break", 0, true, {L"hi"}, L"hi"},
  };
  for (const auto& c : cases) {
    input->SetTextW(L"");
    TypeText(input->m_hWnd, "hi");
    // Cleared after the typing, so that only requests made by the Enter key are compared.
    frame->sends.clear();
    PressKey(input->m_hWnd, VK_RETURN, kEnterScanCode, c.flags, c.ctrl);
    EXPECT_EQ(frame->sends, c.sends) << c.name;
    EXPECT_EQ(ControlText(input->m_hWnd), c.after) << c.name;
  }
  // Ctrl+Enter on an empty input still asks (the window refuses and beeps).
  input->SetTextW(L"");
  frame->sends.clear();
  PressKey(input->m_hWnd, VK_RETURN, kEnterScanCode, 0, true);
  // One request with an empty text, which differs from an empty list: the pane leaves it to its
  // parent to refuse.
  EXPECT_EQ(frame->sends, std::vector<std::wstring>{L""});
}

TEST_F(PanesTest, SendIsEnabledWhileTheInputHoldsText) {
  input->SetTextW(L"");
  EXPECT_FALSE(SendEnabled());
  TypeText(input->m_hWnd, "a");
  EXPECT_TRUE(SendEnabled());
  PressKey(input->m_hWnd, VK_BACK, kBackScanCode);
  EXPECT_EQ(ControlText(input->m_hWnd), L"");
  EXPECT_FALSE(SendEnabled());
  // Text that arrives without a character (a paste, the Delete key) counts too.
  TypeText(input->m_hWnd, "ab");
  // Selects everything and deletes it without any key or WM_CHAR, so the button can follow only
  // from the change of the text itself.
  input->GetRichEditCtrl().SetSel(0, -1);
  input->GetRichEditCtrl().Clear();
  // The button need not change within the call, so this waits up to two seconds. The result of the
  // wait is ignored because the next line checks the same condition.
  Pump([&] { return !SendEnabled(); }, 2000);
  EXPECT_FALSE(SendEnabled());
}

// Registering a name that is already registered returns the same id, so these ids equal those of
// other code that registers the same names. Registered ids lie between 0xC000 and 0xFFFF and fit
// the 16-bit CLIPFORMAT.
CLIPFORMAT Registered(const char* name) { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(name)); }

// Calls the filter directly, without a window. S_OK with a changed format means that the filter
// picked plain text itself; S_FALSE leaves the format as it was asked. Files and embedded objects
// are refused even when text is offered beside them, and CF_UNICODETEXT wins over CF_TEXT where
// both are there.
TEST(PasteFilter, OnlyPlainTextEnters) {
  const CLIPFORMAT text = CF_TEXT, unicode = CF_UNICODETEXT, bitmap = CF_BITMAP, drop = CF_HDROP;
  const CLIPFORMAT rtf = Registered("Rich Text Format"), rto = Registered("RichEdit Text and Objects");
  const CLIPFORMAT object = Registered("Embedded Object"), fileName = Registered("FileName"),
                   fileNameW = Registered("FileNameW");
  const struct {
    const char* name;
    std::vector<CLIPFORMAT> offered;
    // FALSE while the control only asks whether a paste would be possible; the filter then agrees
    // even to a bitmap and chooses no format.
    BOOL really;
    // The format named by the caller, 0 for none. With CF_TEXT already named the filter has
    // nothing to replace and answers S_FALSE.
    CLIPFORMAT asked;
    int pasteType;
    HRESULT result;
    // The format after the call. For rich text and objects it is CF_TEXT although the data object
    // lists only the rich format.
    CLIPFORMAT chosen;
  } cases[] = {
      {"only asking", {bitmap}, FALSE, 0, 0, S_OK, 0},
      {"rich text as plain text", {rtf, text}, TRUE, 0, 0, S_OK, CF_TEXT},
      {"rich text and objects", {rto}, TRUE, 0, 0, S_OK, CF_TEXT},
      {"plain text", {text}, TRUE, 0, 0, S_OK, CF_TEXT},
      {"UTF-16 where offered", {rtf, text, unicode}, TRUE, 0, 0, S_OK, CF_UNICODETEXT},
      {"a picture", {bitmap}, TRUE, 0, 0, S_FALSE, 0},
      {"dropped files", {drop, fileName, fileNameW, text}, TRUE, 0, 0, S_FALSE, 0},
      {"an embedded object", {object, text}, TRUE, 0, 0, S_FALSE, 0},
      {"a format asked for", {text}, TRUE, CF_TEXT, 0, S_FALSE, CF_TEXT},
      {"a paste-special type", {text}, TRUE, 0, CF_TEXT, S_FALSE, 0},
  };
  for (const auto& c : cases) {
    lmtest::DataObject data;  // offers the formats, with no bytes
    for (CLIPFORMAT offered : c.offered) data.formats[offered];
    // A fresh copy for each case, because the filter writes its choice through the pointer.
    CLIPFORMAT format = c.asked;
    EXPECT_EQ(FilterPlainTextData(&data, &format, c.really, c.pasteType), c.result) << c.name;
    EXPECT_EQ(format, c.chosen) << c.name;
  }
}

// Takes the length from the string, so zero bytes inside survive and no terminator is added: L"ab"
// gives 4 bytes.
std::string Utf16Bytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST_F(PanesTest, PastesBringPlainTextOnly) {
  // Text copied from a word processor: its plain text, none of its bold.
  ASSERT_TRUE(lmtest::PutOnClipboard(frame->m_hWnd, {{Registered("Rich Text Format"), "{\\rtf1\\ansi {\\b bold} plain}"},
                                 {CF_TEXT, "bold plain"}}));
  input->SetTextW(L"");
  input->SendMessage(WM_PASTE);
  EXPECT_EQ(ControlText(input->m_hWnd), L"bold plain");
  // The rich text starts with its bold word, so the first character would be bold if that format
  // had been pasted.
  EXPECT_FALSE(CharFormatAt(input->m_hWnd, 0).dwEffects & CFE_BOLD);

  // Text outside the ANSI code page, and text that looks like rich text.
  for (const std::wstring& text : {std::wstring(L"\x41f\x440\x438\x432\x435\x442 \x263A"), std::wstring(L"{\\rtf1 {\\b x}}")}) {
    // Only UTF-16 is put there, but Windows offers a converted CF_TEXT as well. Taking that one
    // could turn the Cyrillic letters or the symbol into question marks, which the comparison
    // would show.
    ASSERT_TRUE(lmtest::PutOnClipboard(frame->m_hWnd, {{CF_UNICODETEXT, Utf16Bytes(text)}}));
    input->SetTextW(L"");
    input->SendMessage(WM_PASTE);
    EXPECT_EQ(ControlText(input->m_hWnd), text);
  }

  // A picture: nothing.
  HDC screen = ::GetDC(nullptr);
  // Not deleted here: SetClipboardData hands the bitmap over to the clipboard.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
  ::ReleaseDC(nullptr, screen);
  ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
  ::EmptyClipboard();
  ::SetClipboardData(CF_BITMAP, bitmap);
  ::CloseClipboard();
  input->SetTextW(L"");
  input->SendMessage(WM_PASTE);
  EXPECT_EQ(ControlText(input->m_hWnd), L"");
  EXPECT_TRUE(EmbeddedObjects(input->m_hWnd).empty());
}

// Drives the colour button through the picker's own messages. 0xFF000000 stands for "Auto" in the
// stored colour, and it is also the value before any colour is chosen.
TEST_F(PanesTest, TextColour) {
  input->SetTextW(L"abc");
  HWND pane = frame->input->m_hWnd;
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 128, 0);

  // The button opens the picker pressed; Escape cancels and releases it.
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_COLOR);
  EXPECT_TRUE(ButtonPressed(ID_FORMAT_COLOR));
  // The open picker holds the mouse capture, which is how the test finds its window to send it the
  // Escape key.
  ASSERT_NE(::GetCapture(), nullptr);
  ::SendMessageA(::GetCapture(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump([&] { return !ButtonPressed(ID_FORMAT_COLOR); }, 2000);
  EXPECT_FALSE(ButtonPressed(ID_FORMAT_COLOR));
  EXPECT_EQ(input->GetStoredColor(), 0xFF000000u);

  // A chosen colour becomes the input's and colours all of its text.
  ::SendMessageA(pane, mfc::WM_COLOR_SELENDOK, red, 0);
  EXPECT_EQ(input->GetStoredColor(), red);
  EXPECT_EQ(CharFormatAt(input->m_hWnd, 2).crTextColor, red);

  // The same colour again leaves the format untouched.
  CHARFORMAT2W recolour = {};
  recolour.cbSize = sizeof recolour;
  recolour.dwMask = CFM_COLOR;
  recolour.crTextColor = green;
  // Turns the text green behind the pane's back, so the stored colour stays red. If choosing red
  // again reapplied the format, the text would go red and the check for green below would fail.
  input->SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&recolour));
  ::SendMessageA(pane, mfc::WM_COLOR_SELENDOK, red, 0);
  EXPECT_EQ(CharFormatAt(input->m_hWnd, 1).crTextColor, green);
  EXPECT_FALSE(ButtonPressed(ID_FORMAT_COLOR));

  // "Auto": the system's window text colour.
  ::SendMessageA(pane, mfc::WM_COLOR_SELENDOK, 0xFF000000, 0);
  EXPECT_EQ(input->GetStoredColor(), 0xFF000000u);
  // The stored value stays the "Auto" marker while the text itself gets the real system colour.
  EXPECT_EQ(CharFormatAt(input->m_hWnd, 1).crTextColor, ::GetSysColor(COLOR_WINDOWTEXT));
}

// Checks three places that must agree after each command: the input's own flags, the toolbar
// buttons and the format of the text. Italic is never switched on and shows that the commands do
// not mix.
TEST_F(PanesTest, EffectsToggleTheButtonsAndTheText) {
  input->SetTextW(L"abc");
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_BOLD);
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_UNDERLINE);
  EXPECT_TRUE(input->IsBold() && input->IsUnderline() && !input->IsItalic());
  EXPECT_TRUE(ButtonChecked(ID_FORMAT_BOLD) && ButtonChecked(ID_FORMAT_UNDERLINE) && !ButtonChecked(ID_FORMAT_ITALIC));
  const CHARFORMAT2W format = CharFormatAt(input->m_hWnd, 1);
  // The mask drops other effect bits that the control may report, such as the automatic colour.
  EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), static_cast<DWORD>(CFE_BOLD | CFE_UNDERLINE));
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_BOLD);
  EXPECT_FALSE(input->IsBold());
  EXPECT_FALSE(ButtonChecked(ID_FORMAT_BOLD));
  EXPECT_FALSE(CharFormatAt(input->m_hWnd, 1).dwEffects & CFE_BOLD);
}

// The bitmap belongs to whoever receives it; nothing here deletes it. The smiley test relies on
// that when it checks that the pane frees what it is sent.
HBITMAP SmallBitmap() {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 18, 18);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

TEST_F(PanesTest, SmileyPicker) {
  input->SetTextW(L"ab");
  // Puts the caret between the two letters, so the picked smiley has to land at position 1.
  input->GetRichEditCtrl().SetSel(1, 1);
  HWND pane = frame->input->m_hWnd;

  // The picker opens pressed; picking a smiley inserts it and releases.
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_SMILEY);
  EXPECT_TRUE(ButtonPressed(ID_FORMAT_SMILEY));
  // As with the colour picker, the window that holds the capture is the open picker.
  HWND picker = ::GetCapture();
  ASSERT_NE(picker, nullptr);
  ::SendMessageA(picker, WM_KEYDOWN, VK_RIGHT, 0);
  ::SendMessageA(picker, WM_KEYDOWN, VK_RETURN, 0);
  Pump([&] { return !ButtonPressed(ID_FORMAT_SMILEY); }, 2000);
  EXPECT_FALSE(ButtonPressed(ID_FORMAT_SMILEY));
  ASSERT_EQ(EmbeddedObjects(input->m_hWnd).size(), 1u);
  EXPECT_EQ(EmbeddedObjects(input->m_hWnd)[0].first, 1);
  EXPECT_TRUE(SendEnabled());

  // The bitmaps that come with the picker's messages are freed, used or not.
  HBITMAP chosen = SmallBitmap();
  ::SendMessageA(pane, mfc::WM_SMILEY_SELENDOK, 7, reinterpret_cast<LPARAM>(chosen));
  // GetObjectType returns 0 for a handle that no longer names an object, so this shows that the
  // pane deleted the bitmap after inserting it.
  EXPECT_EQ(::GetObjectType(chosen), 0u);
  ASSERT_EQ(EmbeddedObjects(input->m_hWnd).size(), 2u);
  // The number sent with the message becomes the object's user value, from which the smiley can be
  // told again later.
  EXPECT_EQ(EmbeddedObjects(input->m_hWnd)[1].second, 7u);
  HBITMAP cancelled = SmallBitmap();
  ::SendMessageA(pane, mfc::WM_SMILEY_SELENDCANCEL, 3, reinterpret_cast<LPARAM>(cancelled));
  EXPECT_EQ(::GetObjectType(cancelled), 0u);
  // Still two: a cancelled pick frees its bitmap but inserts nothing.
  EXPECT_EQ(EmbeddedObjects(input->m_hWnd).size(), 2u);
}

// Stops the enumeration at the first visible window of the system's dialog class and stores it
// through the lParam, which must point to an HWND. That variable stays as it was when no dialog is
// found.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Presses OK in the first dialog that the thread shows.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  // Runs from the message loop of the modal dialog itself, because the test is blocked inside the
  // command that opened it.
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
  // The dialog is not up yet; the timer stays alive and looks again 50 ms later.
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(PanesTest, FontDialog) {
  input->SetTextW(L"abc");
  const std::wstring before = CharFormatAt(input->m_hWnd, 1).szFaceName;
  ::SetTimer(nullptr, 0, 50, &AnswerDialog);
  // Does not return until the dialog is closed, so the timer that answers it has to be set first.
  frame->input->SendMessage(WM_COMMAND, ID_FORMAT_FONT);
  const std::wstring after = CharFormatAt(input->m_hWnd, 1).szFaceName;
  EXPECT_FALSE(after.empty());
  // The timer presses OK without choosing anything, so the new face is the one the dialog came up
  // with, and it has to differ from the input's earlier face.
  EXPECT_NE(after, before);
}

// Reads the items of the context menu that the thread shows, then closes it.
std::vector<std::string> g_menuItems;
// Polls from a timer because the menu runs its own message loop inside the right-click that opened
// it. EndMenu leaves that loop and lets the test go on.
void CALLBACK ReadContextMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menuWindow = ::FindWindowA("#32768", nullptr);
  if (!menuWindow || !::IsWindowVisible(menuWindow)) return;
  ::KillTimer(nullptr, timer);
  // The menu window answers this message with the handle of the menu it shows; a null answer ends
  // the loop below before its first step.
  HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    // A separator has the id 0 and no text, so it is listed as "-".
    g_menuItems.push_back(::GetMenuItemID(menu, i) == 0 ? "-" : text);
  }
  ::EndMenu();
}

TEST_F(PanesTest, ContextMenus) {
  const struct {
    HWND view;
    std::vector<std::string> items;
  } cases[] = {
      {input->m_hWnd, {"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}},
      {output->m_hWnd, {"Copy", "Select All"}},
  };
  for (const auto& c : cases) {
    // The timer callback appends to this global list, so the items of the previous view have to go
    // first.
    g_menuItems.clear();
    ::SetTimer(nullptr, 0, 50, &ReadContextMenu);
    ::SendMessageA(c.view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    // The right-click returns only after the callback has closed the menu, so the list is complete
    // here.
    EXPECT_EQ(g_menuItems, c.items);
  }
}

/////////////////////////////////////////////////////////////////////////////
// The conversation operations

class ConversationTest : public PanesTest {
 protected:
  // Members of a fixture are built before SetUp and destroyed after TearDown, so the folder and
  // both recorders are there for the frame's whole life.
  sessiontest::ScratchProgramFolder folder;
  sessiontest::CRecordingPresenter presenter;
  sessiontest::CRecordingSound sound;
};

// 10 * 3600 + 17 * 60 + 36 gives the 37056 seconds after the first day's 86400.
constexpr uint32_t kTime = 86400 + 37056;  // 2 January 1970, 10:17:36 UTC

TEST_F(ConversationTest, EntriesWithCaptionsPicturesAndFormats) {
  // The format argument carries flags in its low byte and the text colour above them, so 0x0000FF
  // is shifted by 8 and comes back as the text's colour 0x000000FF.
  AddConversationEntry(output, 57, L"hi :) there", kFormatBold | kFormatCustomColor | (0x0000FFu << 8), kTime,
                       nullptr, false, "bob", false);
  // The harness pins the locale (the user's: English, United States) and UTC.
  const std::wstring caption = L"1/2/1970, 10:17:36 AM  bob says:";
  std::wstring text = ControlText(output->m_hWnd);
  ASSERT_GE(text.size(), caption.size());
  EXPECT_EQ(text.substr(0, caption.size() + 1), caption + L"\r") << std::string(text.begin(), text.end());
  // The message begins right after the caption and its line break; all positions below count from
  // here.
  const LONG textStart = static_cast<LONG>(caption.size() + 1);
  const auto objects = EmbeddedObjects(output->m_hWnd);
  ASSERT_EQ(objects.size(), 1u);
  // "hi " takes positions 0 to 2, so the picture for the two-character code stands at 3, as a
  // single position. Its user value is 0.
  EXPECT_EQ(objects[0], std::make_pair(textStart + 3, DWORD(0)));
  EXPECT_EQ(text.substr(static_cast<size_t>(textStart)), L"hi \x20 there\r");  // the picture reads as a space

  const CHARFORMAT2W captionFormat = CharFormatAt(output->m_hWnd, 1);
  // The caption keeps its own colour and has no effects, although the message is bold and red.
  EXPECT_EQ(captionFormat.crTextColor, 0x00002AA5u);
  EXPECT_FALSE(captionFormat.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
  // Offset 5 is the "t" of "there", beyond the picture at 3 and the blank at 4, so this also shows
  // that the format goes on after a picture.
  const CHARFORMAT2W textFormat = CharFormatAt(output->m_hWnd, textStart + 5);
  EXPECT_TRUE(textFormat.dwEffects & CFE_BOLD);
  EXPECT_EQ(textFormat.crTextColor, 0x000000FFu);
  // An incoming entry with a time: sound and alert.
  EXPECT_EQ(sound.played.size(), 1u);
  ASSERT_EQ(presenter.alerts.size(), 1u);

  // A message of one code only: a caption line and one picture; an entry
  // without a time: no notification.
  AddConversationEntry(output, 57, L":(", 0, kNoMessageTime, nullptr, false, "Lumaro", true);
  text = ControlText(output->m_hWnd);
  const std::wstring second = L"Lumaro says:\r";
  const size_t at = text.find(second);
  ASSERT_NE(at, std::wstring::npos);
  // The 2 stands for the picture and the closing line break; nothing is left of the code's
  // characters.
  EXPECT_EQ(text.size(), at + second.size() + 2);
  ASSERT_EQ(EmbeddedObjects(output->m_hWnd).size(), 2u);
  EXPECT_EQ(EmbeddedObjects(output->m_hWnd)[1], std::make_pair(static_cast<LONG>(at + second.size()), DWORD(1)));
  // The count is still that of the first entry.
  EXPECT_EQ(sound.played.size(), 1u);

  // Text that looks like rich text stays text.
  output->SetTextW(L"");
  AppendMessageText(output, L"c", L"{\\rtf1 {\\b x}}", 0);
  EXPECT_EQ(ControlText(output->m_hWnd), L"c\r{\\rtf1 {\\b x}}\r");
}

// The recorder window plays the master and its answer decides the outcome: with 0 the send counts
// as failed and leaves input and history alone, with 1 it clears the input, shows the entry and
// writes one history record.
TEST_F(ConversationTest, SendingThroughTheMasterWindow) {
  CHistoryManager* history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  sessiontest::CRecorderWindow master(nullptr);
  // Captured by reference, so the test can change the master's reply between two sends.
  LRESULT answer = 1;
  std::vector<std::pair<std::wstring, uint32_t>> queued;
  master.answer = [&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_MASTER_SEND_RECORD) return false;
    const auto* record = reinterpret_cast<const MSG_INSTANT_MESSAGE_RECORD*>(wParam);
    EXPECT_EQ(record->type, static_cast<uint32_t>(MSG_INSTANT_MESSAGE));
    EXPECT_EQ(record->from, 12u);
    EXPECT_EQ(record->to, 57u);
    // Copies text and format, since the record is only lent for the duration of the message.
    queued.emplace_back(record->text, record->variant);
    result = answer;
    return true;
  };

  // An empty input sends nothing.
  input->SetTextW(L"");
  EXPECT_EQ(SendInstantMessage(master.hwnd, 57, 12, input, output, history), 0);
  EXPECT_TRUE(queued.empty());

  // A long text outside the ANSI code page with a smiley arrives whole.
  const std::wstring body = L"\x41f\x440\x438\x432\x435\x442 " + std::wstring(4000, L'x') + L" \xD83D\xDE00 ";
  input->SetTextW(body.c_str());
  // Moves the caret to the end, so the picture follows the last blank of the body.
  input->GetRichEditCtrl().SetSel(-1, -1);
  input->InsertBitmap(SmallBitmap(), 7);
  input->SetBold(TRUE);
  input->SetColor(RGB(0, 0, 255));
  answer = 0;  // not queued: the input keeps its text and its picture
  EXPECT_EQ(SendInstantMessage(master.hwnd, 57, 12, input, output, history), 0);
  ASSERT_EQ(queued.size(), 1u);
  const std::wstring kept = ControlText(input->m_hWnd);
  // The extra position is the picture.
  EXPECT_EQ(kept.size(), body.size() + 1);
  EXPECT_EQ(kept.substr(0, body.size()), body);
  EXPECT_EQ(EmbeddedObjects(input->m_hWnd).size(), 1u);
  EXPECT_EQ(history->GetHistoryCount(57), 0);

  answer = 1;
  EXPECT_EQ(SendInstantMessage(master.hwnd, 57, 12, input, output, history), 1);
  ASSERT_EQ(queued.size(), 2u);
  // On the way out the picture with the value 7 becomes its text code and a blank.
  EXPECT_EQ(queued[1].first, body + L":p ");
  // RGB(0, 0, 255) is 0x00FF0000, and shifted by 8 it is 0xFF000000; the low byte is free for the
  // two flags.
  EXPECT_EQ(queued[1].second, 0x00FF0000u << 8 | kFormatCustomColor | kFormatBold);
  EXPECT_EQ(ControlText(input->m_hWnd), L"");
  EXPECT_EQ(history->GetHistoryCount(57), 1);
  const std::wstring shown = ControlText(output->m_hWnd);
  EXPECT_NE(shown.find(L"You say:\r\x41f"), std::wstring::npos);
  EXPECT_TRUE(sound.played.empty());  // own messages make no notification
  history->ReleaseHistoryWriter(57, false);
}

}  // namespace
