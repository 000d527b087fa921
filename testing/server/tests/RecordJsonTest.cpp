// Records written as JSON for the control protocol and the log: each layout
// kind survives JSON -> record -> frame -> record -> JSON.
#include <gtest/gtest.h>

#include "RecordJson.h"
#include "wire/RecordCodec.h"

using testserver::JsonValue;
using testserver::RecordFromJson;
using testserver::RecordToJson;

namespace {

// Takes JSON text to a record, encodes it as a frame, decodes the frame and returns the new record
// as JSON. Failed expectations are reported but do not stop the test; only a missing record ends
// the trip early, with null JSON.
JsonValue ThroughTheWire(const std::string& text) {
  JsonValue json;
  std::string error;
  EXPECT_TRUE(JsonValue::Parse(text, json, &error)) << error;
  RECORD_HEADER* record = RecordFromJson(json, &error);
  EXPECT_NE(record, nullptr) << error;
  if (!record) return {};
  WIRE_FRAME frame;
  EXPECT_TRUE(EncodeRecord(*record, frame));
  FreeRecord(record);
  RECORD_HEADER* decoded = nullptr;
  // The decoder returns how many bytes it used. Comparing that with the frame length catches a
  // layout that reads less than the encoder wrote.
  EXPECT_EQ(DecodeRecord(frame.bytes.get(), frame.length, decoded), frame.length);
  JsonValue back = RecordToJson(*decoded);
  FreeRecord(decoded);
  return back;
}

TEST(RecordJsonTest, EveryKindOfMemberSurvivesTheWire) {
  // The texts are compared character for character after the round trip, so each must list all
  // members of its layout, in the order and spacing that Write produces. A new member in a layout
  // has to be added here as well.
  const char* records[] = {
      R"({"type":3,"variant":0,"audioRate":16000,"ports":131073,"subtype":2,"text1":"","text2":"t","data":"00ff10"})",
      R"({"type":24,"variant":1,"ownId":12,"ownStatus":10,"contacts":[{"userId":57,"status":72}],"ignoreList":[33,34]})",
      R"({"type":25,"variant":257,"from":1,"to":2,"time":3,"reserved":0,"text":"Grüße 😀 \"quoted\"\n"})",
      R"({"type":48,"variant":0,"links":[{"title":"Help","address":"http://h.test/"},{"title":"","address":""}]})",
      R"({"type":52,"variant":0,"requestNumber":1,"word2":2,"word3":3,"subtype":132,"messages":[{"from":1,"to":2,"address":"a","uid":"01234567-89ab-cdef-0011-223344556677","attribute":4,"subject":"s","time":5,"length":6,"size":7,"flags":8,"info":9}]})",
      R"({"type":51,"variant":0,"userId":0,"replyCode":0,"userName":"A","lastName":"","firstName":"","email":"","country":"","city":"","state":"","countryCode":0,"secondCode":0,"thirdCode":0,"status":0,"tag":131073,"list":"","startId":25,"maxCount":25})",
      R"({"type":56,"variant":0,"spare1":0,"byte":1,"text1":"1","text2":"2","text3":"3","text4":"4","text5":"5","spare2":0,"text6":"6","code1":7,"code2":8,"byte2":9,"word":10,"spare3":[0,0,0,0],"text7":"7"})",
      R"({"type":60,"variant":4294967295})",
  };
  for (const char* text : records) EXPECT_EQ(ThroughTheWire(text).Write(), text);
  // Members left out are 0 or empty.
  EXPECT_EQ(ThroughTheWire(R"({"type":26})").Write(), R"({"type":26,"variant":0,"userId":0,"status":0})");
}

TEST(RecordJsonTest, TheLogonPasswordNeverAppears) {
  // The password goes into the record in clear, and it is the conversion back to JSON that masks
  // it. The second check looks through the whole text, in case another member carries it.
  const JsonValue logon = ThroughTheWire(R"({"type":23,"variant":1,"constant":9,"email":"a@b.test","password":"secret"})");
  EXPECT_EQ(logon.Find("password")->string(), "***");
  EXPECT_EQ(logon.Write().find("secret"), std::string::npos);
}

TEST(RecordJsonTest, BadRecordsAreRefusedWithAReason) {
  // Each text is valid JSON that breaks a rule for records. Some sit right at a limit: types 0 and
  // 256, and user ids -1 and 4294967296, the latter one more than 32 bits can hold. The data "abc"
  // has an odd number of hex digits and so cannot make whole bytes.
  const char* bad[] = {
      R"([1,2])",
      R"({"variant":1})",
      R"({"type":0})",
      R"({"type":256})",
      R"({"type":26,"userId":-1})",
      R"({"type":26,"userId":4294967296})",
      R"({"type":26,"unknown":1})",
      R"({"type":26,"userId":"7"})",
      R"({"type":3,"data":"abc"})",
      R"({"type":24,"contacts":[1]})",
      R"({"type":52,"messages":[{"uid":"not-a-guid"}]})",
  };
  for (const char* text : bad) {
    JsonValue json;
    // Parsing has to succeed, so that the refusal below comes from RecordFromJson and not from the
    // parser.
    ASSERT_TRUE(JsonValue::Parse(text, json)) << text;
    std::string error;
    EXPECT_EQ(RecordFromJson(json, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // These are not JSON at all: no value, an unclosed object, a member without a value, text after
  // the end and an unknown escape. The parser itself must refuse them, here without an error
  // string to fill.
  for (const char* text : {"", "{", R"({"a":})", R"({"a":1} x)", R"("\q")"}) {
    JsonValue json;
    EXPECT_FALSE(JsonValue::Parse(text, json)) << text;
  }
}

}  // namespace
