// The message archive under the master window, signed in as alice on the
// test server: rows newest first with their previews, the count as the files
// held it at opening, Copy, Empty, an unreadable record, and closing when the
// contact goes.
#include <gtest/gtest.h>

#include <string>

#include "MasterTestSupport.h"
#include "MessagesTestSupport.h"
#include "messages/HistoryFrame.h"
#include "messages/MessageFrame.h"
#include "messages/MessageResources.h"
#include "messages/MessageWindows.h"

using namespace sessiontest;

namespace {

using std::string;

// One record of the history's records file: time, direction, UTF-16LE text, 0.
string Record(uint32_t time, int direction, const string& ascii) {
  // Four bytes of time, the direction (1 sent, 0 received), a zero byte, two bytes per character
  // and a two-byte terminator. "first" takes 4 + 2 + 10 + 2 = 18 bytes, hence the offset 64 + 18
  // for the record after it. Only ASCII works, as the high byte is always zero.
  string bytes = LE32(time) + string{static_cast<char>(direction), 0};
  for (char c : ascii) bytes += string{c, 0};
  return bytes + string(2, '\0');
}

// Runs the archive under a real master window. The tests write the history files first, then log
// on and open the archive, whose contents they compare with those files.
class ArchiveTest : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    ::OleInitialize(nullptr);
    // Comes before any window is opened, since the message window contains rich-edit views.
    ASSERT_TRUE(mfc::AfxInitRichEditEx());
    RegisterMessageWindowFactories(Master());
  }
  void TearDown() override {
    // The child windows go while the master window still exists, and the pumping lets messages
    // they posted run before the base class tears down.
    Master().CloseAllChildWindows();
    PumpFor(50);
    MasterTest::TearDown();
    ::OleUninitialize();
  }
  CHistoryFrame* Open(uint32_t user) {
    HWND window = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_HISTORY, user));
    // The permanent lookup finds only an object already attached to the handle and never makes a
    // temporary wrapper, which the cast would turn into a wrong frame pointer.
    return window ? static_cast<CHistoryFrame*>(CWnd::FromHandlePermanent(window)) : nullptr;
  }
  bool Enabled(CHistoryFrame* archive, UINT button) {
    CWnd* item = archive->GetButtonBar().GetDlgItem(static_cast<int>(button));
    return item && item->IsWindowEnabled();
  }
  string Row(CHistoryFrame* archive, int row) {
    return archive->GetReport().GetItemText(row, 0).GetString();
  }
  std::wstring Message(CHistoryFrame* archive, int row) {
    WideString text;
    string caption;
    archive->ReadRow(row, text, caption);
    return text;
  }
  // The folder is named after the signed-in user, 12, and the file after the contact.
  std::filesystem::path Hst(uint32_t contact) { return folder / "Data" / "12" / (std::to_string(contact) + ".hst"); }
  std::filesystem::path Idx(uint32_t contact) { return folder / "Data" / "12" / (std::to_string(contact) + ".idx"); }
  // Selects a row the way the keyboard does.
  void SelectRow(CHistoryFrame* archive, int row) {
    // Home goes to row 0 and each Down one row further, so the row number equals the count of Down
    // keys. The messages are sent, not posted, so the selection stands on return.
    archive->GetReport().SetFocus();
    archive->GetReport().SendMessage(WM_KEYDOWN, VK_HOME, 0);
    for (int i = 0; i < row; ++i) archive->GetReport().SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  }
};

TEST_F(ArchiveTest, RowsNewestFirstAndTheCountOfTheOpening) {
  // alice sent one, bob sent one (written as the message window writes them).
  messagestest::PumpFor(0);
  WriteFileBytes(Hst(57), string(64, '\0') + Record(1000, 1, "first") + Record(2000, 0, "second"));
  // The index holds the record count, padding up to byte 64, then one four-byte offset into the
  // records file per record, oldest first.
  WriteFileBytes(Idx(57), LE32(2) + string(60, '\0') + LE32(64) + LE32(64 + 18));
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  // The rows and the title show the display name, so the test waits until it is known.
  ASSERT_TRUE(PumpUntil([&] { return Master().GetContactList()->FindContact(57)->details.displayName == "bob"; }));

  CHistoryFrame* archive = Open(57);
  ASSERT_NE(archive, nullptr);
  CString title;
  archive->GetWindowText(title);
  EXPECT_EQ(string(title), "bob - Message Archive");
  EXPECT_EQ(string(archive->GetHeaderBar()->GetTitle()), "Message Archive");
  EXPECT_EQ(string(archive->GetHeaderBar()->GetSubtitle()),
            "Click the Copy button to copy the selected text message to the Clipboard.");
  ASSERT_EQ(archive->GetCount(), 2);
  EXPECT_EQ(archive->GetReport().GetItemCount(), 2);
  // 2000 seconds are 33 minutes 20 seconds past midnight, which fits only where local time equals
  // UTC. Two of the four spaces end the time text, and two precede the name.
  EXPECT_EQ(Row(archive, 0), "1/1/1970, 12:33:20 AM    bob:");
  EXPECT_EQ(Row(archive, 1), "1/1/1970, 12:16:40 AM    You:");
  EXPECT_EQ(Message(archive, 0), L"second");
  EXPECT_EQ(Message(archive, 1), L"first");
  EXPECT_TRUE(Enabled(archive, ID_HISTORY_FIND));
  // No row is selected yet, so there is nothing to copy.
  EXPECT_FALSE(Enabled(archive, ID_HISTORY_COPY));
  EXPECT_TRUE(Enabled(archive, ID_HISTORY_EMPTY));

  // A message that arrives now is not in this archive...
  ASSERT_TRUE(Push(12, R"({"type":25,"from":57,"to":12,"time":3000,"text":"third"})"));
  // The open message window shows that the new message has been handled, so the checks below do
  // not simply run too early.
  ASSERT_TRUE(PumpUntil([&] { return Master().FindChildWindow(CHILD_MESSAGE, 57) != nullptr; }));
  // Dropping the cached rows makes the report ask for them again. A count or row order that
  // followed the files would show up here.
  archive->GetReport().FlushCache();
  archive->GetReport().Invalidate();
  archive->GetReport().UpdateWindow();
  EXPECT_EQ(archive->GetCount(), 2);
  EXPECT_EQ(Message(archive, 0), L"second");
  // ... but in the next one, first.
  archive->DestroyWindow();
  archive = Open(57);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetCount(), 3);
  EXPECT_EQ(Message(archive, 0), L"third");
  EXPECT_EQ(Row(archive, 0), "1/1/1970, 12:50:00 AM    bob:");
}

TEST_F(ArchiveTest, CopyAndEmpty) {
  WriteFileBytes(Hst(57), string(64, '\0') + Record(1000, 1, "first") + Record(2000, 0, "second"));
  WriteFileBytes(Idx(57), LE32(2) + string(60, '\0') + LE32(64) + LE32(64 + 18));
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CHistoryFrame* archive = Open(57);
  ASSERT_NE(archive, nullptr);
  archive->ShowWindow(SW_SHOW);
  ::SetForegroundWindow(archive->m_hWnd);

  // Row 1 is the older record, the first in the file, so a copy that took the file order for the
  // row order would yield "second".
  SelectRow(archive, 1);
  EXPECT_EQ(archive->GetSelectedRow(), 1);
  EXPECT_TRUE(Enabled(archive, ID_HISTORY_COPY));
  archive->SendMessage(WM_COMMAND, ID_HISTORY_COPY);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(::GlobalLock(data))), L"first");
  ::GlobalUnlock(data);
  ::CloseClipboard();

  // Empty asks first; No keeps everything.
  answerer.answers = {IDNO};
  archive->SendMessage(WM_COMMAND, ID_HISTORY_EMPTY);
  // The command is sent, so the question has been asked and answered by the time it returns.
  ASSERT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(answerer.asked[0].caption, "Confirmation");
  EXPECT_EQ(answerer.asked[0].text, "Are you sure you want to permanently delete all messages from this user ?");
  EXPECT_EQ(archive->GetCount(), 2);
  answerer.answers = {IDYES};
  archive->SendMessage(WM_COMMAND, ID_HISTORY_EMPTY);
  EXPECT_EQ(archive->GetCount(), 0);
  EXPECT_EQ(archive->GetReport().GetItemCount(), 0);
  EXPECT_FALSE(Enabled(archive, ID_HISTORY_FIND));
  EXPECT_FALSE(Enabled(archive, ID_HISTORY_COPY));
  EXPECT_FALSE(Enabled(archive, ID_HISTORY_EMPTY));
  // Emptying cuts both files back to their 64-byte headers and does not delete them.
  EXPECT_EQ(std::filesystem::file_size(Hst(57)), 64u);
  EXPECT_EQ(std::filesystem::file_size(Idx(57)), 64u);
  // Without records, Empty only beeps.
  messagestest::CBeepCounter beeps;
  archive->SendMessage(WM_COMMAND, ID_HISTORY_EMPTY);
  EXPECT_EQ(messagestest::CBeepCounter::count, 1);
  // Still the two questions answered No and Yes: an empty archive asks nothing.
  EXPECT_EQ(answerer.asked.size(), 2u);
}

TEST_F(ArchiveTest, AnUnreadableRecordIsAnEmptyRow) {
  // Three records in the index; the second points past the records file.
  WriteFileBytes(Hst(57), string(64, '\0') + Record(1000, 1, "first") + Record(2000, 0, "second"));
  // The records file is 64 + 18 + 20 = 102 bytes long, so offset 9999 lies far behind its end. As
  // the middle entry of three, it is row 1 in either order.
  WriteFileBytes(Idx(57), LE32(3) + string(60, '\0') + LE32(64) + LE32(9999) + LE32(64 + 18));
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CHistoryFrame* archive = Open(57);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(archive->GetCount(), 3);
  EXPECT_EQ(Message(archive, 0), L"second");
  // The bad record keeps its row, so its neighbours stay at rows 0 and 2 with their own texts.
  EXPECT_EQ(Row(archive, 1), "");
  EXPECT_EQ(Message(archive, 2), L"first");
  mfc::_RVITEM item = {};
  item.nMask = mfc::RVIF_PREVIEW;
  item.iItem = 1;
  // Without this, the report could answer from rows it fetched earlier.
  archive->GetReport().FlushCache();
  ASSERT_TRUE(archive->GetReport().GetItem(&item));
  EXPECT_EQ(item.nPreview, 0);
  item.iItem = 0;
  ASSERT_TRUE(archive->GetReport().GetItem(&item));
  EXPECT_GT(item.nPreview, 6);
}

TEST_F(ArchiveTest, ClosesWhenTheContactGoes) {
  WriteFileBytes(Hst(57), string(64, '\0') + Record(1000, 1, "first"));
  WriteFileBytes(Idx(57), LE32(1) + string(60, '\0') + LE32(64));
  ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  CHistoryFrame* archive = Open(57);
  ASSERT_NE(archive, nullptr);
  // The handle is kept because the frame object must not be used once its window is gone.
  const HWND window = archive->m_hWnd;
  // An ignore-list action for the contact leaves it open.
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_UNIGNORE, 57);
  // Gives a close that was merely posted the time to happen, so that the window still being there
  // means something.
  PumpFor(50);
  ASSERT_TRUE(::IsWindow(window));
  Send(WM_MASTER_EDIT_CONTACT, CONTACT_REMOVE, 57);
  // The removal closes the archive by way of the message loop, so the test pumps until the window
  // is gone.
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
  EXPECT_EQ(Master().FindChildWindow(CHILD_HISTORY, 57), nullptr);
  // No longer a contact: the files went with the last holder.
  EXPECT_FALSE(std::filesystem::exists(Hst(57)));
  EXPECT_FALSE(std::filesystem::exists(Idx(57)));
}

}  // namespace
