// File-transfer rules without files: blocks, names, texts and transfer ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filetransfer/TransferRules.h"

namespace {

// Checks the pure functions of the transfer rules with tables of inputs and expected results, from
// splitting a size into blocks to drawing an id. No test shares state with another. A failed row
// prints its input, so the tables can grow without a message for each row.
TEST(TransferRules, BlockCount) {
  struct Case {
    uint32_t size, blocks;
  };
  // The count is size / 4096 + 1, so 4095 gives 1 and 4096 gives 2. The last rows check that it
  // passes 65535 without wrapping and that the largest 32-bit size gives 1048575 + 1.
  const Case cases[] = {{0, 1}, {1, 1}, {4095, 1}, {4096, 2}, {8192, 3}, {10000, 3},
                        {65535u * 4096u, 65536}, {0xFFFFFFFFu, 1048576}};
  for (const Case& c : cases) EXPECT_EQ(ft::BlockCount(c.size), c.blocks) << c.size;
}

TEST(TransferRules, ReceivedNamesAreBaseNamesOrTheFallback) {
  struct Case {
    const char* offered;
    const char* saved;
  };
  // The part after the last slash, backslash or colon counts, so "a.txt:stream" gives "stream". A
  // bad name is replaced whole, not repaired. Device names match in either case and with an
  // extension, even with a blank before the dot, while COM0 and console are ordinary names. Bytes
  // above 0x7F pass.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"../../etc/passwd", "passwd"},
      {"C:\\boot.ini", "boot.ini"},
      {"C:evil.txt", "evil.txt"},
      {"a.txt:stream", "stream"},
      {"\\\\server\\share\\x.doc", "x.doc"},
      {"folder\\", "received.dat"},
      {"", "received.dat"},
      {".", "received.dat"},
      {"..", "received.dat"},
      {"dir\\..", "received.dat"},
      {"CON", "received.dat"},
      {"con.txt", "received.dat"},
      {"NuL.tar.gz", "received.dat"},
      {"COM1.log", "received.dat"},
      {"lpt9", "received.dat"},
      {"CON .txt", "received.dat"},
      {"conin$", "received.dat"},
      {"COM0.txt", "COM0.txt"},
      {"console.txt", "console.txt"},
      {"name.", "received.dat"},
      {"name ", "received.dat"},
      {"tab\tname", "received.dat"},
      {"bell\x07", "received.dat"},
      {"del\x7F", "received.dat"},
      {"what?.txt", "received.dat"},
      {"a*b", "received.dat"},
      {"a<b>.txt", "received.dat"},
      {"pipe|x", "received.dat"},
      {"quote\".txt", "received.dat"},
      {".profile", ".profile"},
      {"[0]a.txt", "[0]a.txt"},
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ft::SafeReceivedName(c.offered), c.saved) << c.offered;
}

// The last extension decides, in either case: archive.exe.txt opens and photo.jpg.exe asks. An
// unlisted or absent extension asks as well.
TEST(TransferRules, OnlyKnownDocumentsAndMediaOpenWithoutQuestion) {
  for (const char* name : {"notes.txt", "Report.PDF", "photo.jpg", "x.jpeg", "p.png", "a.gif", "b.bmp", "song.mp3",
                           "s.wav", "clip.avi", "c.mpg", "c.mpeg", "c.mp4", "archive.exe.txt", ".txt"})
    EXPECT_TRUE(ft::OpensWithoutQuestion(name)) << name;
  // Programs, scripts and whatever the shell may run, known or not.
  for (const char* name : {"setup.exe", "A.COM", "run.bat", "x.cmd", "p.pif", "s.scr", "i.msi", "v.vbs", "j.js",
                           "link.LNK", "invoice.hta", "a.wsf", "a.jse", "a.vbe", "a.cpl", "a.reg", "a.url", "a.scf",
                           "a.chm", "a.ps1", "a.jar", "a.msc", "a.inf", "a.application", "a.doc", "a.rtf", "a.zip",
                           "a.html", "a.xyz", "photo.jpg.exe", "txt", "noext", ""})
    EXPECT_FALSE(ft::OpensWithoutQuestion(name)) << name;
}

TEST(TransferRules, Texts) {
  EXPECT_EQ(ft::FormatSizeKb(0), "0.00 Kb");
  // 10000 / 1024 is 9.766, shown with two decimals here and with one by FormatTransferred below.
  EXPECT_EQ(ft::FormatSizeKb(10000), "9.77 Kb");
  EXPECT_EQ(ft::FormatOfferFiles("a.txt", 2048), "a.txt, Size:2.00 Kb");
  // The text is cut to 511 characters.
  EXPECT_EQ(ft::FormatOfferFiles(std::string(600, 'n'), 1).size(), 511u);
  EXPECT_EQ(ft::FormatTimeOfDay(7, 5, 9), "07:05:09");
  EXPECT_EQ(ft::FormatSpeed(4096), "4.0 Kb/s");
  EXPECT_EQ(ft::FormatSpeed(4096.0 / 3), "1.3 Kb/s");
  EXPECT_EQ(ft::FormatTransferred(10000), "9.8 Kb");
}

TEST(TransferRules, TransferIdsAreNonZeroAndFreeAmongTheSendersTransfers) {
  // With 7 and 9 in use, 0, 7, 9 and the second 7 are passed over and the fifth draw, 12, is
  // taken. With none in use, the draw starting at index 1 takes 7 at once.
  std::vector<uint32_t> draws = {0, 7, 9, 7, 12};
  size_t next = 0;
  auto random = [&] { return draws[next++]; };
  EXPECT_EQ(ft::DrawTransferId(random, {7, 9}), 12u);
  EXPECT_EQ(next, 5u);
  next = 1;
  EXPECT_EQ(ft::DrawTransferId(random, {}), 7u);
  // The system's source: two draws in a row differ (a 1 in 2^32 chance not).
  EXPECT_NE(ft::SystemRandom(), ft::SystemRandom());
}

}  // namespace
