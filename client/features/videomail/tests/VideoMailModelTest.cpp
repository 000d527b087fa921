// The texts and numbers of video mail: uids and request texts as the server
// reads them, the windows' texts, the info byte and the read notice.
#include "videomail/VideoMailModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
WIRE_GUID SampleUid() {
  // Every byte of the uid is different, so a swapped or misplaced byte shows in the text. The
  // first two bytes of the array form the fourth group (8293), the other six the last.
  WIRE_GUID uid{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  return uid;
}

// Widens char by char without a code page, so it suits ASCII text only.
std::basic_string<WideChar> Wide(const std::string& text) { return {text.begin(), text.end()}; }

TEST(VideoMailModelTest, UidsAndQueriesAreWrittenAsTheServerReadsThem) {
  const std::string uid = UidText(SampleUid());
  EXPECT_EQ(uid, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(PutQuery(57, uid), "Put?uinTo=57&uid={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  // The largest 32-bit number would come out as -1 if it were formatted as signed.
  EXPECT_EQ(GetQuery(4294967295u, "{X}"), "Get?uinTo=4294967295&uid={X}");
  EXPECT_EQ(CopyQuery(12, "{A}", 0, "{B}"), "Copy?uinToSrc=12&uidSrc={A}&uinToDst=0&uidDst={B}");
}

TEST(VideoMailModelTest, SizesLengthsAndBandwidthClassesReadAsTheWindowsShowThem) {
  // 2560 / 1024 = 2.5 here, whereas the Kbytes text below divides by 1000: 2500 / 1000 = 2.5.
  EXPECT_EQ(FormatKilobytes(2560), "2.5 KB");
  EXPECT_EQ(FormatKilobytes(0), "0.0 KB");
  EXPECT_EQ(FormatKbytes(2500), "2.5 Kbytes");
  EXPECT_EQ(FormatMinutesSeconds(75), "1 min 15 sec");
  EXPECT_EQ(FormatMinutesSeconds(90), "1 min 30 sec");
  // Minutes don't roll over into hours, and seconds keep two digits.
  EXPECT_EQ(FormatMinutesSeconds(3600), "60 min 00 sec");
  struct Case {
    uint8_t info;
    const char* name;
  };
  // Shifted right by two, the named bytes give 8 to 12 for classes 0 to 4; 0x37 gives 13 and 0x1C
  // gives 7, both outside the range, hence no name.
  const Case cases[] = {{0x22, "9.6 KBits Wireless"}, {0x27, "28.8, 33.6 KBits Dialup"}, {0x2B, "56.6 KBits Dialup"},
                        {0x2F, "ISDN, Cable, DSL"},   {0x33, "T1, LAN"},                 {0x37, ""},
                        {0x1C, ""}};
  for (const Case& c : cases) EXPECT_STREQ(BandwidthClassName(InfoBandwidthClass(c.info)), c.name) << int(c.info);
  // (3 + 8) << 2 is 0x2C; the low bits are 3 with true and 2 with false.
  EXPECT_EQ(RecordingInfo(3, true), 0x2F);
  EXPECT_EQ(RecordingInfo(0, false), 0x22);
  EXPECT_EQ(RecordingInfo(4, true), 0x33);
}

TEST(VideoMailModelTest, SubjectsAreCutTo255Units) {
  VIDEO_MAIL_ITEM item{};
  // The item only points at this text, so it must outlive the PropsFromItem call.
  const auto longSubject = Wide(std::string(300, 's'));
  item.subject = const_cast<WideChar*>(longSubject.c_str());
  item.address = const_cast<char*>("x@y.test");
  item.uid = SampleUid();
  item.flags = 0x10;
  const VIDEOMSG_PROPS message = PropsFromItem(item);
  EXPECT_EQ(SubjectLength(message), 255u);
  EXPECT_EQ(message.subject[255], 0);
  EXPECT_EQ(message.address, "x@y.test");
  EXPECT_TRUE(SameUid(message.uid, item.uid));
  // The prefix counts towards the limit: 4 + 255 units are cut to 255.
  EXPECT_EQ(PrefixedSubject("Re: ", message).size(), 255u);
  VIDEOMSG_PROPS shortOne;
  SetSubject(shortOne, Wide("Hello").c_str());
  EXPECT_EQ(PrefixedSubject("Fwd: ", shortOne), Wide("Fwd: Hello"));
  // A null subject clears the earlier "Hello".
  SetSubject(shortOne, nullptr);
  EXPECT_EQ(SubjectLength(shortOne), 0u);
}

TEST(VideoMailModelTest, OnlyAFirstPlaybackOfAnotherUsersMessageIsReportedRead) {
  struct Case {
    bool playing;
    uint32_t sender;
    uint8_t flags;
    bool notice;
  };
  // User 12 is the reader. Bit 0x10 is what stops the notice: 0x14 has it, 0x04 does not.
  const Case cases[] = {{true, 57, 0, true},  {true, 57, 0x14, false}, {false, 57, 0, false},
                        {true, 12, 0, false}, {true, 57, 0x04, true}};
  for (const Case& c : cases)
    EXPECT_EQ(NeedsReadNotice(c.playing, c.sender, 12, c.flags), c.notice) << c.sender << " " << int(c.flags);
}

}  // namespace
