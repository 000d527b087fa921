// The typed streams, the contact cache files byte for byte, and the contact
// list's rules, on real files under Wine.
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "session/ClientSeams.h"
#include "session/ContactList.h"
#include "session/FileErrors.h"
#include "session/HistoryManager.h"
#include "session/TypedStreams.h"

using namespace sessiontest;

namespace {

using std::string;

// Bytes of a cache file, written out by hand from the format: display name,
// NUL, renamed byte, user name, NUL, first name, NUL, e-mail, NUL, flag LE.
const string kBobCache = string("Bobby\0", 6) + string("\x01", 1) + string("bob\0", 4) + string("Bob\0", 4) +
                         string("bob@example.test\0", 17) + string("\x04\x03\x02\x01", 4);

TEST(TypedStreams, BinaryAndTextForms) {
  ScratchProgramFolder folder;
  com::shell_fileman files{com::g_pSfsErrHandler};
  const string binary = (folder / "b.bin").string(), text = (folder / "t.txt").string();
  {
    fpp<com::sf_ostream> out(new com::sf_ostream(files.open(binary.c_str(), com::SF_WRITE)));
    *out << std::int64_t(-2) << std::uint64_t(0x0102030405060708ull) << true << std::int32_t(-1) << string("ab");
  }
  EXPECT_EQ(ReadFileBytes(folder / "b.bin"),
            string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01\x01\xFF\xFF\xFF\xFF" "ab\0", 24));
  {
    fpp<com::sf_ostream> out(new com::sf_ostream(files.open(text.c_str(), com::SF_WRITE | com::SF_TEXT)));
    *out << std::int64_t(-25) << string(",") << std::uint64_t(7) << string(" ") << false << string(" ")
         << std::int32_t(-3);
  }
  EXPECT_EQ(ReadFileBytes(folder / "t.txt"), "-25,7 0 -3");
  fpp<com::sf_istream> in(new com::sf_istream(files.open(text.c_str(), com::SF_READ | com::SF_TEXT)));
  std::int64_t a = 0;
  std::uint64_t b = 9;
  string rest;
  *in >> a >> b >> rest;
  EXPECT_EQ(a, -25);
  EXPECT_EQ(b, 0u);  // "," is no digit: 0, and it stays unread
  EXPECT_EQ(rest, ",7 0 -3");  // a text string may run to the end of the file
  EXPECT_THROW(*in >> a, com::sfs_eof);

  WriteFileBytes(folder / "n.txt", "1-3+12x");
  fpp<com::sf_istream> numbers(
      new com::sf_istream(files.open((folder / "n.txt").string().c_str(), com::SF_READ | com::SF_TEXT)));
  bool flag = false;
  std::int32_t c = 0;
  std::int64_t d = 0;
  *numbers >> flag >> c >> d >> rest;
  EXPECT_TRUE(flag);
  EXPECT_EQ(c, -3);
  EXPECT_EQ(d, 12);
  EXPECT_EQ(rest, "x");
}

TEST(TypedStreams, ReadingPastTheEndAndTheNullFileThrow) {
  ScratchProgramFolder folder;
  com::shell_fileman files{com::g_pSfsErrHandler};
  WriteFileBytes(folder / "short.bin", string("\x01\x02\x03", 3));
  fpp<com::sf_istream> in(new com::sf_istream(files.open((folder / "short.bin").string().c_str(), com::SF_READ)));
  std::int32_t value = 0;
  EXPECT_THROW(*in >> value, com::sfs_eof);
  // The handler throws for the failed open itself; with a silent handler the
  // stream meets the null file.
  EXPECT_THROW(files.open((folder / "missing").string().c_str(), com::SF_READ), com::sfs_file_not_found);
  com::sfe_handler quiet;
  com::shell_fileman silent{&quiet};
  EXPECT_THROW(com::sf_istream(silent.open((folder / "missing").string().c_str(), com::SF_READ)), com::sfs_bad_file);
}

TEST(ContactCache, SavesTheFieldsByteForByteAndReadsThemBack) {
  ScratchProgramFolder folder;
  WriteFileBytes(folder / "Data" / "12" / "57.dat", kBobCache);
  CContactItem item(57, 12);
  EXPECT_TRUE(item.loaded);
  EXPECT_EQ(item.details.displayName, "Bobby");
  EXPECT_TRUE(item.details.renamed);
  EXPECT_EQ(item.details.userName, "bob");
  EXPECT_EQ(item.details.firstName, "Bob");
  EXPECT_EQ(item.details.email, "bob@example.test");
  EXPECT_EQ(item.flag, 0x01020304);
  EXPECT_EQ(item.details.status, 0u);
  // Fields that are not cached do not reach the file.
  item.details.lastName = "Baker";
  item.details.status = 8;
  std::filesystem::remove(folder / "Data" / "12" / "57.dat");
  EXPECT_EQ(item.Save(12), 1);
  EXPECT_EQ(ReadFileBytes(folder / "Data" / "12" / "57.dat"), kBobCache);
}

TEST(ContactCache, MissingAndCutFilesGiveDefaults) {
  ScratchProgramFolder folder;
  CContactItem missing(90, 12);
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.details.displayName, "New User");
  EXPECT_FALSE(missing.details.renamed);
  EXPECT_EQ(missing.details.status, 0u);

  // Cut after the user name.
  WriteFileBytes(folder / "Data" / "12" / "57.dat", kBobCache.substr(0, 6 + 1 + 4));
  CContactItem cut(57, 12);
  EXPECT_FALSE(cut.loaded);
  EXPECT_EQ(cut.details.displayName, "New User");
  EXPECT_FALSE(cut.details.renamed);
  EXPECT_EQ(cut.details.userName, "bob");
  EXPECT_EQ(cut.details.firstName, "");

  // Cut inside the flag; a name without its NUL.
  for (size_t length : {kBobCache.size() - 1, size_t{3}, size_t{0}}) {
    WriteFileBytes(folder / "Data" / "12" / "57.dat", kBobCache.substr(0, length));
    CContactItem item(57, 12);
    EXPECT_FALSE(item.loaded) << length;
    EXPECT_EQ(item.details.displayName, "New User") << length;
  }
}

TEST(ContactCache, SaveMakesTheFolderAndLeavesNoFileOnFailure) {
  ScratchProgramFolder folder;
  CContactItem item(57, 12);
  item.details.displayName = "bob";
  item.details.userName = "bob";
  EXPECT_EQ(item.Save(12), 1);
  EXPECT_EQ(ReadFileBytes(folder / "Data" / "12" / "57.dat"), string("bob\0\0bob\0\0\0\0\0\0\0", 15));
  // A folder where the file should be: 0.
  std::filesystem::create_directories(folder / "Data" / "12" / "90.dat");
  CContactItem blocked(90, 12);
  EXPECT_EQ(blocked.Save(12), 0);

  // A write that fails once the file is open and partly written: 0, and the
  // part written goes with the file.
  int writes = 0;
  SetFileWriteHook([&] { return ++writes < 3; });
  CContactItem cut(91, 12);
  cut.details.displayName = "carol";
  EXPECT_EQ(cut.Save(12), 0);
  SetFileWriteHook(nullptr);
  EXPECT_EQ(writes, 3);
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "91.dat"));
}

TEST(ContactList, OwnItemFirstAndAddingRules) {
  ScratchProgramFolder folder;
  WriteFileBytes(folder / "Data" / "12" / "57.dat", kBobCache);
  CContactList list(12);
  ASSERT_EQ(list.Items().size(), 1u);
  EXPECT_EQ(list.OwnItem()->details.userId, 12u);
  EXPECT_EQ(list.OwnItem()->details.status, 0u);
  EXPECT_TRUE(list.AddContact(57, 0x0A));
  EXPECT_FALSE(list.AddContact(90, 0));
  EXPECT_EQ(list.FindContact(57)->details.status, 0x0Au);
  // A listed user: no second item; 0xFFFFFFFF keeps the status.
  EXPECT_TRUE(list.AddContact(57, 0xFFFFFFFF));
  EXPECT_EQ(list.Items().size(), 3u);
  EXPECT_EQ(list.FindContact(57)->details.status, 0x0Au);
  EXPECT_EQ(list.FindContact(33), nullptr);
  EXPECT_EQ(list.Items()[1]->details.userId, 57u);
  EXPECT_EQ(list.Items()[2]->details.userId, 90u);
}

TEST(ContactList, RemovingDeletesFilesButNeverTheServiceAccounts) {
  ScratchProgramFolder folder;
  for (const char* name : {"1.dat", "1.hst", "57.dat", "57.hst", "57.idx", "12.dat"})
    WriteFileBytes(folder / "Data" / "12" / name, "x");
  CContactList list(12);
  list.AddContact(1, 8);
  list.AddContact(2, 0);
  list.AddContact(57, 8);
  list.RemoveContact(1);
  list.RemoveContact(2);
  list.RemoveContact(12);  // the own item stays
  list.RemoveContact(4711);
  EXPECT_EQ(list.Items().size(), 4u);
  EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "12" / "1.dat"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "12" / "12.dat"));
  list.RemoveContact(57);
  EXPECT_EQ(list.FindContact(57), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "57.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "57.hst"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "57.idx"));
}

TEST(ContactList, RemovingKeepsAnOpenHistory) {
  ScratchProgramFolder folder;
  CContactList list(12);
  list.AddContact(57, 8);
  CHistoryManager* history = OpenHistoryWriter(12, 57);
  ASSERT_NE(history, nullptr);
  list.RemoveContact(57);
  EXPECT_TRUE(std::filesystem::exists(folder / "Data" / "12" / "57.hst"));
  history->ReleaseHistoryWriter(57, true);
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "57.hst"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Data" / "12" / "57.idx"));
}

}  // namespace
