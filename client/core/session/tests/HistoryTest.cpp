// The message history on real files: the bytes of both files, clearing,
// viewers before and after appends, deleting while held, hostile files, an
// index whose count and slots disagree, failed writes and a refused append,
// and one manager per owner.
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "session/ClientSeams.h"
#include "session/HistoryManager.h"

using namespace sessiontest;

namespace {

using std::string;

// Drives the history through its manager and compares the closed files with bytes built by hand. A
// records file is a 64-byte header followed by records of a 4-byte time, a 2-byte direction and
// UTF-16 text with its terminator; the index holds the count, padding up to 64 bytes and one
// 4-byte record offset per message. Writers and viewers of one owner share a manager, which is
// gone after the last release. Tests therefore append, release, and only then read the files or
// open a new viewer on them.
std::basic_string<WideChar> W(const char* text) { return std::basic_string<WideChar>(text, text + strlen(text)); }

std::filesystem::path Hst(const ScratchProgramFolder& f, int owner, int contact) {
  return f / "Data" / std::to_string(owner) / (std::to_string(contact) + ".hst");
}
std::filesystem::path Idx(const ScratchProgramFolder& f, int owner, int contact) {
  return f / "Data" / std::to_string(owner) / (std::to_string(contact) + ".idx");
}

TEST(History, FirstMessageCreatesBothFiles) {
  ScratchProgramFolder folder;
  CHistoryManager* history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  // Opening a writer on files that do not exist yet succeeds and starts with a count of 0.
  EXPECT_EQ(history->GetHistoryCount(57), 0);
  EXPECT_EQ(history->AppendHistoryRecord(57, W("hi").c_str(), 1000, 1), 1);
  EXPECT_EQ(history->AppendHistoryRecord(57, W("yo!").c_str(), 2000, 0), 1);
  EXPECT_EQ(history->GetHistoryCount(57), 2);
  EXPECT_EQ(history->AppendHistoryRecord(90, W("x").c_str(), 1, 1), 0);  // not open
  history->ReleaseHistoryWriter(57, false);
  EXPECT_EQ(FindHistoryManager(12), nullptr);
  // (The files are not shared while open: read them once closed.)
  EXPECT_EQ(ReadFileBytes(Hst(folder, 12, 57)),
            Zeros(64) + string("\xE8\x03\0\0\x01\0h\0i\0\0\0", 12) + string("\xD0\x07\0\0\0\0y\0o\0!\0\0\0", 14));
  // The first record takes 4 + 2 + 4 + 2 = 12 bytes for "hi", so the second starts at 64 + 12 =
  // 76.
  EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), LE32(2) + Zeros(60) + LE32(64) + LE32(76));
}

TEST(History, ClearingLeavesTheHeadersAndAppendsAfterThem) {
  ScratchProgramFolder folder;
  CHistoryManager* history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  history->AppendHistoryRecord(57, W("one").c_str(), 5, 1);
  CHistoryManager* viewer = OpenHistoryViewer(12, 57, reinterpret_cast<HWND>(1));
  ASSERT_EQ(viewer, history);
  // Windows does not let a file be shortened while a view of it is mapped, so the viewer's maps
  // have to go before the files can be cut. The viewer still counts as a holder and is released
  // separately below.
  EXPECT_EQ(history->ClearHistory(57), 1);
  EXPECT_EQ(history->GetHistoryCount(57), 0);
  const WideChar* text = nullptr;
  uint32_t time = 0;
  int direction = 0;
  EXPECT_EQ(history->GetHistoryRecord(57, 0, text, time, direction), 0);  // the maps went
  history->ReleaseHistoryViewer(57, false);
  history->AppendHistoryRecord(57, W("").c_str(), 7, 0);
  history->ReleaseHistoryWriter(57, false);
  // Clearing also moved the append position back: the next record lands at 64 again, and its slot
  // replaces the old one.
  EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), LE32(1) + Zeros(60) + LE32(64));
  EXPECT_EQ(ReadFileBytes(Hst(folder, 12, 57)), Zeros(64) + string("\x07\0\0\0\0\0\0\0", 8));
}

TEST(History, ViewerKeepsTheCountOfItsMaps) {
  ScratchProgramFolder folder;
  CHistoryManager* writer = OpenHistoryWriter(12, 57);
  ASSERT_NE(writer, nullptr);
  writer->AppendHistoryRecord(57, W("first").c_str(), 100, 1);
  HWND viewer = reinterpret_cast<HWND>(0x1234);
  CHistoryManager* view = OpenHistoryViewer(12, 57, viewer);
  ASSERT_EQ(view, writer);
  // The viewer's maps were made when it opened and do not grow with this append, although both
  // pointers are the same manager.
  writer->AppendHistoryRecord(57, W("second").c_str(), 200, 0);
  const WideChar* text = nullptr;
  uint32_t time = 0;
  int direction = -1;
  ASSERT_EQ(view->GetHistoryRecord(57, 0, text, time, direction), 1);
  EXPECT_EQ(std::basic_string<WideChar>(text), W("first"));
  EXPECT_EQ(time, 100u);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(view->GetHistoryRecord(57, 1, text, time, direction), 0);  // appended after mapping
  EXPECT_EQ(view->GetHistoryRecord(57, -1, text, time, direction), 0);
  view->ReleaseHistoryViewer(57, false);
  // Opening again maps the files at their present size, which brings the second record into reach.
  view = OpenHistoryViewer(12, 57, viewer);
  ASSERT_EQ(view->GetHistoryRecord(57, 1, text, time, direction), 1);
  EXPECT_EQ(std::basic_string<WideChar>(text), W("second"));
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(view->GetHistoryRecord(57, 2, text, time, direction), 0);
  view->ReleaseHistoryViewer(57, false);
  writer->ReleaseHistoryWriter(57, false);
  // The manager outlived the viewer's release because the writer still held it.
  EXPECT_EQ(FindHistoryManager(12), nullptr);
}

TEST(History, FilesStayWhileHeldAndGoWithTheLastRelease) {
  ScratchProgramFolder folder;
  CHistoryManager* a = OpenHistoryWriter(12, 57);
  CHistoryManager* b = OpenHistoryWriter(12, 57);
  ASSERT_EQ(a, b);
  a->AppendHistoryRecord(57, W("x").c_str(), 1, 1);
  EXPECT_FALSE(DeleteHistoryFiles(12, 57));
  EXPECT_TRUE(std::filesystem::exists(Hst(folder, 12, 57)));
  // Both releases ask for deletion, but files go only when no holder remains, so this one leaves
  // them in place.
  a->ReleaseHistoryWriter(57, true);  // one writer left
  EXPECT_TRUE(std::filesystem::exists(Hst(folder, 12, 57)));
  b->ReleaseHistoryWriter(57, true);
  EXPECT_FALSE(std::filesystem::exists(Hst(folder, 12, 57)));
  EXPECT_FALSE(std::filesystem::exists(Idx(folder, 12, 57)));
  // Closed: deleting works.
  WriteFileBytes(Hst(folder, 12, 90), Zeros(64));
  WriteFileBytes(Idx(folder, 12, 90), Zeros(64));
  EXPECT_TRUE(DeleteHistoryFiles(12, 90));
  EXPECT_FALSE(std::filesystem::exists(Hst(folder, 12, 90)));
}

TEST(History, HostileFilesReadNothingOutsideTheirMaps) {
  ScratchProgramFolder folder;
  // Count 6; entries: good, odd, beyond, into the end, inside the header; the
  // sixth entry itself is missing. The last record has no terminator.
  WriteFileBytes(Idx(folder, 12, 57), LE32(6) + Zeros(60) + LE32(64) + LE32(65) + LE32(0x7FFFFFF0) + LE32(76) +
                                           LE32(8));
  // The first record runs from 64 to 76. The second starts there and ends with the file at 86
  // without a terminator, so reading its text to the zero would leave the map.
  WriteFileBytes(Hst(folder, 12, 57), Zeros(64) + string("\x01\0\0\0\x01\0o\0k\0\0\0", 12) +
                                          string("\x02\0\0\0\0\0n\0o\0", 10));
  CHistoryManager* view = OpenHistoryViewer(12, 57, reinterpret_cast<HWND>(1));
  ASSERT_NE(view, nullptr);
  // The index is 64 + 5 * 4 = 84 bytes long, so five slots fit whatever the stored count says. The
  // bad offsets among them still count; they are refused when the record is read.
  EXPECT_EQ(view->GetHistoryCount(57), 5);  // the count cut to the slots there are
  const WideChar* text = nullptr;
  uint32_t time = 0;
  int direction = 0;
  EXPECT_EQ(view->GetHistoryRecord(57, 0, text, time, direction), 1);
  // Numbers 1 to 4 have bad offsets, 5 is the slot that the count claims but the file lacks, and 6
  // and 7 lie beyond even the claimed count.
  for (int n = 1; n < 8; ++n) EXPECT_EQ(view->GetHistoryRecord(57, n, text, time, direction), 0) << n;
  view->ReleaseHistoryViewer(57, false);

  // Files shorter than their headers get them.
  WriteFileBytes(Idx(folder, 12, 90), "ab");
  WriteFileBytes(Hst(folder, 12, 90), "");
  CHistoryManager* writer = OpenHistoryWriter(12, 90);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->AppendHistoryRecord(90, W("z").c_str(), 3, 1), 1);
  writer->ReleaseHistoryWriter(90, false);
  EXPECT_EQ(ReadFileBytes(Hst(folder, 12, 90)), Zeros(64) + string("\x03\0\0\0\x01\0z\0\0\0", 10));
}

// Two records as the files hold them: "a" at 64 and "b" at 74; the next one
// goes to 84.
const string kTwoRecords = Zeros(64) + string("\x01\0\0\0\x01\0a\0\0\0", 10) + string("\x02\0\0\0\0\0b\0\0\0", 10);

// Builds the part of an index that follows its 64-byte header.
string Slots(std::initializer_list<uint32_t> offsets) {
  string bytes;
  for (uint32_t offset : offsets) bytes += LE32(offset);
  return bytes;
}

TEST(History, AnIndexWhoseCountAndSlotsDisagreeIsMadeToAgree) {
  // A count larger than the number of whole slots is cut to them. A single slot beyond the count
  // is taken in if it is even, lies behind the last counted record and starts inside the records
  // file: count 1 with slots 64 and 74 opens as 2, but with 64 and 84 it stays 1, because the
  // records end at 84. Two slots beyond the count are both dropped.
  const struct {
    const char* what;
    string index;
    int count;     // once opened
    // The new record goes to 84, the end of the records file, in every case, even where earlier
    // records have lost their slots: their bytes stay, and nothing points to them.
    string after;  // the slots after one more append
  } cases[] = {
      {"agreeing", LE32(2) + Zeros(60) + Slots({64, 74}), 2, Slots({64, 74, 84})},
      {"an append stopped before its count", LE32(1) + Zeros(60) + Slots({64, 74}), 2, Slots({64, 74, 84})},
      {"the first append stopped before its count", LE32(0) + Zeros(60) + Slots({64}), 1, Slots({64, 84})},
      {"a count beyond the slots", LE32(3) + Zeros(60) + Slots({64}), 1, Slots({64, 84})},
      {"a count of all bits", LE32(0xFFFFFFFF) + Zeros(60) + Slots({64, 74}), 2, Slots({64, 74, 84})},
      {"a slot beyond the records file", LE32(1) + Zeros(60) + Slots({64, 84}), 1, Slots({64, 84})},
      {"a slot before the last record", LE32(1) + Zeros(60) + Slots({64, 64}), 1, Slots({64, 84})},
      {"an odd slot", LE32(1) + Zeros(60) + Slots({64, 75}), 1, Slots({64, 84})},
      {"two slots beyond the count", LE32(0) + Zeros(60) + Slots({64, 74}), 0, Slots({84})},
      {"a part of a slot", LE32(1) + Zeros(60) + Slots({64}) + "\x4A", 1, Slots({64, 84})},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the files of the previous one out of it.
    ScratchProgramFolder folder;
    WriteFileBytes(Hst(folder, 12, 57), kTwoRecords);
    WriteFileBytes(Idx(folder, 12, 57), c.index);
    CHistoryManager* history = OpenHistoryWriter(12, 57);
    ASSERT_NE(history, nullptr) << c.what;
    EXPECT_EQ(history->GetHistoryCount(57), c.count) << c.what;
    EXPECT_EQ(history->AppendHistoryRecord(57, W("n").c_str(), 9, 1), 1) << c.what;
    history->ReleaseHistoryWriter(57, false);
    // The whole file is compared, so a dropped slot or part of a slot must not be left behind the
    // new one.
    EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), LE32(c.count + 1) + Zeros(60) + c.after) << c.what;

    // The new message reads as the last one.
    CHistoryManager* view = OpenHistoryViewer(12, 57, reinterpret_cast<HWND>(1));
    ASSERT_NE(view, nullptr) << c.what;
    const WideChar* text = nullptr;
    uint32_t time = 0;
    int direction = 0;
    // Records are numbered from 0, so the old count is the number of the one just appended.
    const int read = view->GetHistoryRecord(57, c.count, text, time, direction);
    EXPECT_EQ(read, 1) << c.what;
    // A failed EXPECT does not stop the test, and text would still be null after a failed read, so
    // it is used only on success.
    if (read) {
      EXPECT_EQ(std::basic_string<WideChar>(text), W("n")) << c.what;
      EXPECT_EQ(time, 9u) << c.what;
    }
    view->ReleaseHistoryViewer(57, false);
  }
}

// A write that fails (the record's, the slot's or the count's) leaves both
// files as they were and the count unchanged; the next append goes on.
TEST(History, AFailedWriteLeavesBothFilesAsTheyWere) {
  ScratchProgramFolder folder;
  CHistoryManager* history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->AppendHistoryRecord(57, W("a").c_str(), 1, 1), 1);
  history->ReleaseHistoryWriter(57, false);
  // Taken while the files are closed, as the state that every failed append must lead back to.
  const string records = ReadFileBytes(Hst(folder, 12, 57)), index = ReadFileBytes(Idx(folder, 12, 57));
  for (int failing = 1; failing <= 3; ++failing) {
    history = OpenHistoryWriter(12, 57);
    ASSERT_NE(history, nullptr);
    int writes = 0;
    // The hook is set after opening, so only the append's own writes are counted. When the third
    // write fails, the record and slot already written have to be taken back.
    SetFileWriteHook([&] { return ++writes != failing; });
    EXPECT_EQ(history->AppendHistoryRecord(57, W("lost").c_str(), 2, 0), 0) << failing;
    // The hook refers to variables of this loop pass and must be removed before they go out of
    // scope.
    SetFileWriteHook(nullptr);
    EXPECT_EQ(history->GetHistoryCount(57), 1) << failing;
    history->ReleaseHistoryWriter(57, false);
    EXPECT_EQ(ReadFileBytes(Hst(folder, 12, 57)), records) << failing;
    EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), index) << failing;
  }
  history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->AppendHistoryRecord(57, W("b").c_str(), 3, 0), 1);
  history->ReleaseHistoryWriter(57, false);
  // "b" starts at 64 + 10 = 74, directly behind "a", so the three lost messages left no gap.
  EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), LE32(2) + Zeros(60) + Slots({64, 74}));
}

TEST(History, AppendBeyondFourGigabytesIsRefusedAndChangesNothing) {
  ScratchProgramFolder folder;
  CHistoryManager* writer = OpenHistoryWriter(12, 57);
  ASSERT_NE(writer, nullptr);
  writer->AppendHistoryRecord(57, W("a").c_str(), 1, 1);
  writer->ReleaseHistoryWriter(57, false);
  // A records file grown to just below 4 GiB (sparse).
  HANDLE file = CreateFileA(Hst(folder, 12, 57).string().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // This is 8 bytes below 4 GiB. The offset would still fit a 32-bit slot, but the record needs 4
  // + 2 + 14 + 2 = 22 bytes and would end beyond the limit.
  size.QuadPart = 0xFFFFFFF8ll;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  // Moves the end of the file to the pointer set above, so the size changes without gigabytes
  // being written.
  ASSERT_TRUE(SetEndOfFile(file));
  // The handle was opened without sharing, so the history could not open the file before this.
  CloseHandle(file);
  writer = OpenHistoryWriter(12, 57);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->AppendHistoryRecord(57, W("too far").c_str(), 2, 1), 0);
  EXPECT_EQ(writer->GetHistoryCount(57), 1);
  writer->ReleaseHistoryWriter(57, false);
  // The index still holds the one slot, so the refusal came without a trace of the new record.
  EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), LE32(1) + Zeros(60) + LE32(64));
  EXPECT_TRUE(DeleteHistoryFiles(12, 57));
}

TEST(History, EachOwnerHasItsOwnManagerAndFolder) {
  ScratchProgramFolder folder;
  // Both writers use the same contact number, so only the owner can keep their counts and files
  // apart.
  CHistoryManager* alice = OpenHistoryWriter(12, 57);
  CHistoryManager* carol = OpenHistoryWriter(90, 57);
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(carol, nullptr);
  EXPECT_NE(alice, carol);
  EXPECT_EQ(alice->OwnerId(), 12u);
  EXPECT_EQ(carol->OwnerId(), 90u);
  carol->AppendHistoryRecord(57, W("c").c_str(), 1, 1);
  EXPECT_EQ(alice->GetHistoryCount(57), 0);
  alice->ReleaseHistoryWriter(57, false);
  carol->ReleaseHistoryWriter(57, false);
  EXPECT_EQ(ReadFileBytes(Idx(folder, 90, 57)).substr(0, 4), LE32(1));
  // Opening a writer already gives the index its header, so without any message it is 64 zero
  // bytes: a count of 0 and the padding.
  EXPECT_EQ(ReadFileBytes(Idx(folder, 12, 57)), Zeros(64));
}

}  // namespace
