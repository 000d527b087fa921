/*
 * Checks the record codec against frames spelled out field by field. LayoutSamples pairs filled
 * records with their expected frames; the main test encodes each one, decodes the expected frame
 * and encodes the result again. Further tests cover literal bytes, variants, damaged frames, the
 * size limit and the allocators. Records that come from DecodeRecord or AllocRecord belong to the
 * test and go back through FreeRecord, while the sample records point at static data and must not.
 */
#include "wire/RecordCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WireBytes.h"

namespace {

// The three blob bytes shared by the samples; records that point here give a length of 3.
uint8_t kBlock[] = {0xB1, 0xB2, 0xB3};

// The record is borrowed, so it must outlive the sample.
struct Sample {
  const char* name;
  const RECORD_HEADER* record;
  std::vector<uint8_t> wire;
};

// One sample of every layout, each field with its own value, and the frame
// it must travel as.
std::vector<Sample> LayoutSamples() {
  // The records are static because the samples returned below keep pointers to them. Each
  // initializer follows the order of the struct's members, which often differs from the wire: here
  // t1 comes before t2, but t2 travels first, and the 3 is the length of kBlock and travels as the
  // blob's count.
  static MSG_PEER_DATA_RECORD peerData{
      {MSG_PEER_DATA, 0}, 8000, 0x07C107C0, 2, 3, Text("t1"), Text("t2"), kBlock};
  // A null blob with length 0 is valid and travels as a bare count of 0.
  static MSG_PEER_DATA_RECORD reserved8{
      {MSG_RESERVED_8, 0}, 1, 2, 3, 0, Text("a"), Text("b"), nullptr};
  static MSG_CLOSE_TEXT_RECORD closeText{{MSG_CLOSE_TEXT, 0}, Text("bye")};
  static MSG_RESERVED_6_RECORD reserved6{{MSG_RESERVED_6, 0}, 3, Text("six"), kBlock};
  static MSG_CALL_HELLO_RECORD hello{{MSG_CALL_HELLO, 0}, 4, 1234};
  static MSG_RESERVED_10_RECORD reserved10{{MSG_RESERVED_10, 0}, 0x10A, 0x10B};
  static MSG_RESERVED_10_RECORD reserved11{{MSG_RESERVED_11, 0}, 0x11A, 0x11B};
  static MSG_ERROR_RECORD error{{MSG_ERROR, 0}, 1, 1, Text("Failed to connect to another peer")};
  // Types 15, 16 and 43 share one record struct, so only the type in the header tells them apart.
  // The first field takes a single byte on the wire.
  static MSG_RESERVED_15_RECORD reserved15{{MSG_RESERVED_15, 0}, 0x15, 0x151, 0x152};
  static MSG_RESERVED_15_RECORD reserved16{{MSG_RESERVED_16, 0}, 0x16, 0x161, 0x162};
  static MSG_RESERVED_15_RECORD reserved43{{MSG_RESERVED_43, 0}, 0x43, 0x431, 0x432};
  static MSG_RESERVED_17_RECORD reserved17{{MSG_RESERVED_17, 0}, 0x17};
  static MSG_RESERVED_17_RECORD reserved39{{MSG_RESERVED_39, 0}, 0x39};
  // With variant 0 the version words stay off the wire, so they are left zero here.
  static MSG_LOGON_RECORD logon0{{MSG_LOGON, 0}, 9, Text("a@b.c"), Text("pw"), {}};
  // With variant 1 the 13 version words travel ahead of the constant, although they are the last
  // member of the struct.
  static MSG_LOGON_RECORD logon1{
      {MSG_LOGON, 1}, 9, Text("a@b.c"), Text("pw"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
  static CONTACT_ITEM contacts[] = {{5, 0x48}, {6, 0x08}};
  static uint32_t ignored[] = {9, 10};
  // With variant 0 the frame ends after the two contacts; not even an ignore count of 0 is sent.
  static MSG_LOGON_REPLY_RECORD reply0{{MSG_LOGON_REPLY, 0}, 77, 8, 2, contacts, 0, nullptr};
  // The contact count is 1 although the array holds two, so the second contact must not appear in
  // the frame. The two ignored ids follow with their own count.
  static MSG_LOGON_REPLY_RECORD reply1{{MSG_LOGON_REPLY, 1}, 77, 8, 1, contacts, 2, ignored};
  // The time stands before 0x25 in the struct but after it on the wire. The large variant shows
  // that all 32 bits of it travel.
  static MSG_INSTANT_MESSAGE_RECORD message{
      {MSG_INSTANT_MESSAGE, 0x00FF0001}, 5, 6, 1700000000, 0x25, WIDE("hi")};
  static MSG_STATUS_RECORD status{{MSG_STATUS, 0}, 7, 0x48};
  static MSG_CONTACT_EDIT_RECORD edit{{MSG_CONTACT_EDIT, 0}, 77, 5, 2};
  // The 4 is sent as one byte and after 1972, the reverse of the member order.
  static MSG_INVITATION_NOTICE_RECORD notice{
      {MSG_INVITATION_NOTICE, 0}, 5, 6, 0x0100007F, 4, 1972};
  // Several members change places on the wire: 0x22 goes before 0x4544 and 0x10005 before 0x48,
  // and the texts go out as un, fn, ln, em, st, ci, co. Distinct values make any swap visible in
  // the byte comparison.
  static MSG_USER_DETAILS_RECORD details{
      {MSG_USER_DETAILS, 0}, 7, 1, Text("un"), Text("ln"), Text("fn"), Text("em"), Text("co"),
      Text("ci"), Text("st"), 0x4544, 0x22, 0x33, 0x48, 0x10005};
  // The inner braces fill the part laid out like the user details; the three members after it
  // travel at the end of the frame.
  static MSG_USER_LIST_RECORD list{{{MSG_USER_LIST, 0}, 8, 2, Text("un"), Text("ln"), Text("fn"),
                                    Text("em"), Text("co"), Text("ci"), Text("st"), 0x5553, 0x44,
                                    0x55, 0x08, 0x20003},
                                   Text("1,2"), 0x51, 0x7FFF};
  static MSG_CALL_SIGNAL_RECORD signal{{MSG_CALL_SIGNAL, 0}, 0x30};
  static MSG_RESERVED_31_RECORD reserved31{
      {MSG_RESERVED_31, 0}, 0x311, 0x312, 0x31, Text("r31"), 0x313};
  // Two items with different values, so that an item read twice or a wrong step between items
  // would show.
  static RESERVED_33_ITEM items33[] = {{1, 2, 3, Text("a"), 4}, {5, 6, 7, Text("b"), 8}};
  static MSG_RESERVED_33_RECORD reserved33{{MSG_RESERVED_33, 0}, 2, items33};
  static MSG_RESERVED_34_RECORD reserved34{
      {MSG_RESERVED_34, 0}, 0x341, 0x342, Text("r34"), 0x343, 0x344, 0x34};
  // One wide and one narrow text; on the wire both are UTF-16LE and look alike.
  static MSG_RESERVED_35_RECORD reserved35{
      {MSG_RESERVED_35, 0}, 0x351, 0x352, 0x353, WIDE("w35"), Text("n35"), 0x354};
  static RESERVED_37_ITEM items37[] = {{1, 2, Text("a"), 3}, {4, 5, Text("b"), 6}};
  // The item count follows 0x371 in the struct but is sent before it.
  static MSG_RESERVED_37_RECORD reserved37{{MSG_RESERVED_37, 0}, 0x371, 2, items37};
  static MSG_RESERVED_38_RECORD reserved38{{MSG_RESERVED_38, 0}, 0x381, 0x382, Text("r38")};
  // The struct holds msg before sub, while the frame carries sub first.
  static MSG_SYSTEM_MESSAGE_RECORD system{
      {MSG_SYSTEM_MESSAGE, 0}, 0x40, 1700000000, Text("msg"), Text("sub"), Text("http://l")};
  static MSG_INVITATION_RECORD invitation{
      {MSG_INVITATION, 0}, 5, 6, 0x0100007F, 1, 1972, Text("call me"), 0x41};
  static QUICK_LINK_ITEM links[] = {{Text("t1"), Text("a1")}, {Text("t2"), Text("a2")}};
  static MSG_QUICK_LINKS_RECORD quickLinks{{MSG_QUICK_LINKS, 0}, 2, links};
  static MSG_UPDATE_AVAILABLE_RECORD update{
      {MSG_UPDATE_AVAILABLE, 0}, 0x49, Text("u"), Text("d"), Text("w"), Text("o"), Text("p")};
  static MSG_RESERVED_50_RECORD reserved50{{MSG_RESERVED_50, 0}, Text("r50"), 0x501, 0x502, 0x50};
  // The GUID's first three parts travel little-endian, 0x01020304 as 04 03 02 01, and its last
  // eight bytes in their given order.
  static VIDEO_MAIL_ITEM mails[] = {{5, 6, Text("addr"),
                                     {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}},
                                     0x11, WIDE("subj"), 1700000000, 30, 4096, 0x10, 0x20}};
  // The 4 and the item count 1 are 16-bit values on the wire, unlike the 32-bit counts of the
  // other lists here.
  static MSG_VIDEO_MAIL_RECORD videoMail{{MSG_VIDEO_MAIL, 0}, 0x52, 0x522, 0x523, 4, 1, mails};
  static MSG_VIDEO_MAIL_URL_RECORD url{{MSG_VIDEO_MAIL_URL, 0}, Text("http://v")};
  // The two zeros and the empty braces fill members that do not travel; the expected frame has
  // nothing in their place.
  static MSG_RESERVED_56_RECORD reserved56{
      {MSG_RESERVED_56, 0}, 0, 0x56, Text("1"), Text("2"), Text("3"), Text("4"), Text("5"), 0,
      Text("6"), 0x561, 0x562, 0x57, 0x563, {}, Text("7")};
  // The struct has the sender 5 before the receiver 6, and the wire has them the other way round.
  // The 3 is sent twice, once among the numbers and once as the blob's count; the two zeros are
  // not sent.
  static MSG_FILE_TRANSFER_RECORD transfer{
      {MSG_FILE_TRANSFER, 0}, 5, 6, 1, 0, Text("f.txt"), Text("d"), Text("12:34:56"), Text("p"),
      4096, 3, 0, 0x57, kBlock};

  // The expected frames are written by hand in wire order. When a layout changes, the record above
  // and its frame here must change together. A text travels as a 32-bit byte count and its
  // UTF-16LE units with a terminator, so "bye" brings 8 bytes of units.
  return {
      {"peer data", &peerData,
       WireBytes(3).U32(8000).U32(0x07C107C0).U32(2).Text(u"t2").Text(u"t1")
           .Blob({0xB1, 0xB2, 0xB3}).Frame()},
      {"reserved 8", &reserved8,
       WireBytes(8).U32(1).U32(2).U32(3).Text(u"b").Text(u"a").Blob({}).Frame()},
      {"close text", &closeText, WireBytes(5).Text(u"bye").Frame()},
      {"reserved 6", &reserved6,
       WireBytes(6).U32(3).Text(u"six").Blob({0xB1, 0xB2, 0xB3}).Frame()},
      {"call hello", &hello, WireBytes(9).U32(4).U32(1234).Frame()},
      {"reserved 10", &reserved10, WireBytes(10).U32(0x10A).U32(0x10B).Frame()},
      {"reserved 11", &reserved11, WireBytes(11).U32(0x11A).U32(0x11B).Frame()},
      {"error", &error,
       WireBytes(13).U32(1).U32(1).Text(u"Failed to connect to another peer").Frame()},
      {"reserved 15", &reserved15, WireBytes(15).U8(0x15).U32(0x151).U32(0x152).Frame()},
      {"reserved 16", &reserved16, WireBytes(16).U8(0x16).U32(0x161).U32(0x162).Frame()},
      {"reserved 43", &reserved43, WireBytes(43).U8(0x43).U32(0x431).U32(0x432).Frame()},
      {"reserved 17", &reserved17, WireBytes(17).U32(0x17).Frame()},
      {"reserved 39", &reserved39, WireBytes(39).U32(0x39).Frame()},
      {"logon, variant 0", &logon0, WireBytes(23).U8(9).Text(u"a@b.c").Text(u"pw").Frame()},
      {"logon, variant 1", &logon1,
       WireBytes(23, 1).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7).U32(8).U32(9).U32(10)
           .U32(11).U32(12).U32(13).U8(9).Text(u"a@b.c").Text(u"pw").Frame()},
      {"logon reply, variant 0", &reply0,
       WireBytes(24).U32(77).U8(8).U32(2).U32(5).U32(0x48).U32(6).U32(0x08).Frame()},
      {"logon reply, variant 1", &reply1,
       WireBytes(24, 1).U32(77).U8(8).U32(1).U32(5).U32(0x48).U32(2).U32(9).U32(10).Frame()},
      {"instant message", &message,
       WireBytes(25, 0x00FF0001).U32(5).U32(6).U32(0x25).U32(1700000000).Text(u"hi").Frame()},
      {"status", &status, WireBytes(26).U32(7).U32(0x48).Frame()},
      {"contact edit", &edit, WireBytes(27).U32(77).U32(5).U8(2).Frame()},
      {"invitation notice", &notice,
       WireBytes(28).U32(5).U32(6).U32(0x0100007F).U32(1972).U8(4).Frame()},
      {"user details", &details,
       WireBytes(29).U32(7).U8(1).U16(0x22).U16(0x4544).U8(0x33).U32(0x10005).U32(0x48)
           .Text(u"un").Text(u"fn").Text(u"ln").Text(u"em").Text(u"st").Text(u"ci").Text(u"co")
           .Frame()},
      {"user list", &list,
       WireBytes(51).U32(8).U8(2).U16(0x44).U16(0x5553).U8(0x55).U32(0x20003).U32(0x08)
           .Text(u"un").Text(u"fn").Text(u"ln").Text(u"em").Text(u"st").Text(u"ci").Text(u"co")
           .Text(u"1,2").U32(0x51).U32(0x7FFF).Frame()},
      {"call signal", &signal, WireBytes(30).U32(0x30).Frame()},
      {"reserved 31", &reserved31,
       WireBytes(31).U32(0x311).U32(0x312).U8(0x31).Text(u"r31").U32(0x313).Frame()},
      {"reserved 33", &reserved33,
       WireBytes(33).U32(2).U32(1).U32(2).U8(3).Text(u"a").U32(4)
           .U32(5).U32(6).U8(7).Text(u"b").U32(8).Frame()},
      {"reserved 34", &reserved34,
       WireBytes(34).U32(0x341).U32(0x342).Text(u"r34").U32(0x343).U32(0x344).U8(0x34).Frame()},
      {"reserved 35", &reserved35,
       WireBytes(35).U32(0x351).U32(0x352).U32(0x353).Text(u"w35").Text(u"n35").U32(0x354)
           .Frame()},
      {"reserved 37", &reserved37,
       WireBytes(37).U32(2).U32(0x371).U32(1).U32(2).Text(u"a").U32(3)
           .U32(4).U32(5).Text(u"b").U32(6).Frame()},
      {"reserved 38", &reserved38, WireBytes(38).U32(0x381).U32(0x382).Text(u"r38").Frame()},
      {"system message", &system,
       WireBytes(40).U32(0x40).U32(1700000000).Text(u"sub").Text(u"msg").Text(u"http://l")
           .Frame()},
      {"invitation", &invitation,
       WireBytes(41).U32(5).U32(6).U32(0x0100007F).U32(1972).U8(1).U32(0x41).Text(u"call me")
           .Frame()},
      {"quick links", &quickLinks,
       WireBytes(48).U32(2).Text(u"t1").Text(u"a1").Text(u"t2").Text(u"a2").Frame()},
      {"update available", &update,
       WireBytes(49).U32(0x49).Text(u"u").Text(u"d").Text(u"w").Text(u"o").Text(u"p").Frame()},
      {"reserved 50", &reserved50,
       WireBytes(50).Text(u"r50").U32(0x501).U32(0x502).U8(0x50).Frame()},
      {"video mail", &videoMail,
       WireBytes(52).U32(0x52).U32(0x522).U32(0x523).U16(4).U16(1)
           .U32(5).U32(6).Text(u"addr")
           .Raw({0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 9, 10, 11, 12, 13, 14, 15, 16})
           .U32(0x11).Text(u"subj").U32(1700000000).U32(30).U32(4096).U8(0x10).U8(0x20).Frame()},
      {"video mail url", &url, WireBytes(53).Text(u"http://v").Frame()},
      {"reserved 56", &reserved56,
       WireBytes(56).U8(0x56).Text(u"1").Text(u"2").Text(u"3").Text(u"4").Text(u"5").Text(u"6")
           .U16(0x561).U16(0x562).U8(0x57).U32(0x563).Text(u"7").Frame()},
      {"file transfer", &transfer,
       WireBytes(57).U32(6).U32(5).U32(1).U32(4096).U32(3).Text(u"f.txt").Text(u"d")
           .Text(u"12:34:56").Text(u"p").U32(0x57).Blob({0xB1, 0xB2, 0xB3}).Frame()},
  };
}

TEST(RecordCodecTest, EveryRecordTypeTravelsInWireOrderAndRoundTrips) {
  std::vector<Sample> samples = LayoutSamples();
  static std::vector<RECORD_HEADER> bare;
  // The types that have no sample above; their frames are just header and variant. Tripling the
  // type gives each its own variant, 54 for instance 162.
  for (uint32_t type :
       {1, 2, 4, 7, 12, 14, 18, 19, 20, 21, 22, 32, 36, 42, 44, 45, 46, 47, 54, 55}) {
    bare.push_back({type, type * 3});
  }
  // Pointers into the vector are taken in a second loop because push_back may move the elements.
  for (const RECORD_HEADER& record : bare) {
    samples.push_back({"bare", &record,
                       WireBytes(static_cast<uint8_t>(record.type), record.variant).Frame()});
  }

  std::set<uint32_t> types;
  for (const Sample& sample : samples) {
    SCOPED_TRACE(testing::Message() << sample.name << ", type " << sample.record->type);
    types.insert(sample.record->type);
    WIRE_FRAME frame;
    ASSERT_TRUE(EncodeRecord(*sample.record, frame));
    EXPECT_EQ(Bytes(frame), sample.wire);

    RECORD_HEADER* decoded = nullptr;
    // DecodeRecord returns the number of bytes it used, so a result equal to the frame size means
    // that the whole frame was taken.
    ASSERT_EQ(DecodeRecord(sample.wire.data(), sample.wire.size(), decoded), sample.wire.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->type, sample.record->type);
    EXPECT_EQ(decoded->variant, sample.record->variant);
    WIRE_FRAME again;
    // Encoding the decoded record again compares the fields that travel without a comparison for
    // each type. Members that stay off the wire are not checked this way.
    EXPECT_TRUE(EncodeRecord(*decoded, again));
    EXPECT_EQ(Bytes(again), sample.wire);
    EXPECT_TRUE(FreeRecord(decoded));
  }
  // As many distinct types as the highest number, with 1 as the smallest and that number as the
  // largest, leave no gap: a new record type fails here until it has a sample.
  EXPECT_EQ(types.size(), kLastRecordType);
  EXPECT_EQ(*types.begin(), 1u);
  EXPECT_EQ(*types.rbegin(), kLastRecordType);
}

// Decodes a frame that must hold a T. The result is null when the frame is refused, otherwise a
// record that the caller frees.
template <class T>
T* Decode(const std::vector<uint8_t>& frame) {
  RECORD_HEADER* record = nullptr;
  if (DecodeRecord(frame.data(), frame.size(), record) != frame.size()) return nullptr;
  // The cast below is valid only for a record of this type, since the codec picks the struct by
  // the type in the header.
  EXPECT_EQ(record->type, T::kType);
  return static_cast<T*>(record);
}

// Literal bytes, so that a mistake shared by the codec and the WireBytes helper cannot hide. 0x36
// is type 54, the length 4 covers the variant alone, and the variant 7 follows in little-endian
// order.
TEST(RecordCodecTest, GoldenFrames) {
  RECORD_HEADER count{MSG_VIDEO_MAIL_COUNT, 7};
  WIRE_FRAME frame;
  ASSERT_TRUE(EncodeRecord(count, frame));
  EXPECT_EQ(Bytes(frame), (std::vector<uint8_t>{0x57, 0x36, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00}));

  MSG_STATUS_RECORD status{{MSG_STATUS, 0}, 7, 0x48};
  // The frame still holds the first result; encoding must replace both its bytes and its length.
  // Two fields and the variant make 0x0C bytes after the header.
  ASSERT_TRUE(EncodeRecord(status, frame));
  EXPECT_EQ(Bytes(frame), (std::vector<uint8_t>{0x57, 0x1A, 0x0C, 0x00, 0, 0, 0, 0, 0x07, 0, 0, 0,
                                                0x48, 0, 0, 0}));
}

TEST(RecordCodecTest, VariantDecidesTheOptionalParts) {
  // A logon reply without its ignore list leaves the ignore fields 0; with
  // variant 1 and no ignored users the list is present and empty.
  auto* reply = Decode<MSG_LOGON_REPLY_RECORD>(WireBytes(24).U32(77).U8(8).U32(0).Frame());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->ignoreCount, 0u);
  EXPECT_EQ(reply->ignoreList, nullptr);
  FreeRecord(reply);
  reply = Decode<MSG_LOGON_REPLY_RECORD>(WireBytes(24, 1).U32(77).U8(8).U32(0).U32(0).Frame());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->ownId, 77u);
  FreeRecord(reply);
  // Variant 1 promises an ignore list, so a frame that ends after the contact count is refused
  // rather than read as having no ignored users.
  EXPECT_EQ(Decode<MSG_LOGON_REPLY_RECORD>(WireBytes(24, 1).U32(77).U8(8).U32(0).Frame()), nullptr);

  // A logon with variant 0 has no version words: its constant comes first.
  auto* logon = Decode<MSG_LOGON_RECORD>(WireBytes(23).U8(9).Text(u"e").Text(u"p").Frame());
  ASSERT_NE(logon, nullptr);
  EXPECT_EQ(logon->constant, 9);
  EXPECT_STREQ(logon->email, "e");
  // The words that were not sent read as zero instead of leftover memory.
  EXPECT_EQ(logon->version[0], 0u);
  FreeRecord(logon);
}

TEST(RecordCodecTest, DecodedFieldsThatTheClientReads) {
  RECORD_HEADER* count = nullptr;
  const auto frame = WireBytes(54, 5).Frame();
  ASSERT_EQ(DecodeRecord(frame.data(), frame.size(), count), frame.size());
  EXPECT_EQ(count->variant, 5u);  // five unread video messages
  FreeRecord(count);

  // The block length travels twice; the blob's own count wins.
  auto* transfer = Decode<MSG_FILE_TRANSFER_RECORD>(
      WireBytes(57).U32(6).U32(5).U32(1).U32(4096).U32(100).Text(u"n").Text(u"").Text(u"")
          .Text(u"").U32(0x57).Blob({1, 2}).Frame());
  ASSERT_NE(transfer, nullptr);
  // The frame says 100 among its numbers but brings a blob of 2 bytes. Taking the blob's count
  // keeps the length in step with the memory that was really filled.
  EXPECT_EQ(transfer->blockLength, 2u);
  EXPECT_EQ(transfer->block[1], 2);
  EXPECT_EQ(transfer->from, 5u);
  EXPECT_EQ(transfer->to, 6u);
  FreeRecord(transfer);
}

TEST(RecordCodecTest, FramesThatDoNotDecodeLeaveNoRecord) {
  // Each frame breaks one rule. The contact count 0x20000000 times 8 bytes is 2^32, which would
  // wrap to 0 in 32 bits and seem to fit. The length 2 cannot hold the variant, and 13 is one more
  // than the 12 bytes that follow the header. The two partial records fail after some texts were
  // read, so the codec itself must dispose of them.
  const struct {
    const char* name;
    std::vector<uint8_t> frame;
  } cases[] = {
      {"field missing", WireBytes(26).U32(7).Frame()},
      {"text count past the frame", WireBytes(5).U32(100).U16('a').Frame()},
      {"blob count past the frame", WireBytes(6).U32(3).Text(u"").U32(50).Raw({1, 2}).Frame()},
      {"contact count the frame cannot hold", WireBytes(24).U32(1).U8(8).U32(0x20000000).Frame()},
      {"link count the frame cannot hold", WireBytes(48).U32(0xFFFFFFFF).Frame()},
      {"video mail count the frame cannot hold", WireBytes(52).U32(1).U32(0).U32(0).U16(4)
                                                     .U16(0xFFFF).Repeat(60, 0).Frame()},
      {"texts of a partial record",
       WireBytes(29).U32(7).U8(0).U16(0).U16(0).U8(0).U32(0).U32(0).Text(u"un").Text(u"fn")
           .Text(u"ln").Frame()},
      {"items of a partial record",
       WireBytes(48).U32(2).Text(u"t1").Text(u"a1").Text(u"t2").Frame()},
      {"ignore list missing", WireBytes(24, 1).U32(1).U8(8).U32(1).U32(5).U32(8).Frame()},
      {"length below the variant", WireBytes(26).FrameWithLength(2)},
      {"length beyond the bytes", WireBytes(26).U32(7).U32(8).FrameWithLength(13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECORD_HEADER* record = nullptr;
    // Failure shows as 0 bytes used and a null record, which leaves the caller nothing to free.
    EXPECT_EQ(DecodeRecord(c.frame.data(), c.frame.size(), record), 0u);
    EXPECT_EQ(record, nullptr);
  }
}

TEST(RecordCodecTest, RecordsThatDoNotFitAFrameAreRefused) {
  // Variant, length field, empty text and blob count take 18 bytes.
  std::vector<uint8_t> data(kWireMaxLength - 18 + 1, 0xAA);
  // The null text is written as an empty one, 4 bytes of count and 2 of terminator.
  MSG_RESERVED_6_RECORD record{{MSG_RESERVED_6, 0}, 0, nullptr, data.data()};
  WIRE_FRAME frame;
  // The largest blob that fits: 32749 bytes and the 18 others make 32767, the highest value of the
  // signed length field, stored as FF 7F.
  record.dataLength = static_cast<uint32_t>(data.size() - 1);
  ASSERT_TRUE(EncodeRecord(record, frame));
  EXPECT_EQ(frame.length, kWireMaxFrameSize);
  EXPECT_EQ(frame.bytes[2], 0xFF);
  EXPECT_EQ(frame.bytes[3], 0x7F);

  WIRE_FRAME refused;
  // One byte more would need the length 0x8000, which a reader takes as negative.
  record.dataLength = static_cast<uint32_t>(data.size());
  EXPECT_FALSE(EncodeRecord(record, refused));
  // A failed encode leaves the caller's frame as it was, here empty.
  EXPECT_EQ(refused.bytes, nullptr);
  // Adding the other 18 bytes in 32 bits would wrap to 17 and pass as small. The count also
  // reaches far beyond the array, so it must be refused before any copying.
  record.dataLength = 0xFFFFFFFF;
  EXPECT_FALSE(EncodeRecord(record, refused));

  // A count of 3 without an array has to be refused before an item is read.
  MSG_QUICK_LINKS_RECORD links{{MSG_QUICK_LINKS, 0}, 3, nullptr};
  EXPECT_FALSE(EncodeRecord(links, refused));
}

TEST(RecordCodecTest, AllocatorsGiveZeroedRecordsOfEveryType) {
  // The range takes in 0 and three numbers past the last type; these too give a record that can be
  // freed.
  for (uint32_t type = 0; type <= kLastRecordType + 3; ++type) {
    RECORD_HEADER* record = AllocRecord(type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, type);
    EXPECT_EQ(record->variant, 0u);
    EXPECT_TRUE(FreeRecord(record));
  }
  EXPECT_FALSE(FreeRecord(nullptr));

  // A record built from the allocators owns what it points to.
  auto* links = AllocRecord<MSG_QUICK_LINKS_RECORD>();
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->type, MSG_QUICK_LINKS);
  links->links = AllocRecord<QUICK_LINK_ITEM>(2);
  links->count = 2;
  // Four zero bytes make an empty text. FreeRecord has to release it together with the array and
  // must cope with the null texts of the other members.
  links->links[1].title = static_cast<char*>(std::calloc(4, 1));
  EXPECT_EQ(links->links[0].title, nullptr);
  EXPECT_TRUE(FreeRecord(links));
}

}  // namespace
