/*
 * Turns wire records into JSON objects and JSON objects into newly allocated records. Each layout
 * has one field list, a Members overload templated on a visitor; the JSON writer and reader offer
 * the same method names, so a single list drives both directions. WithMembers picks the structure
 * from the record's type number and hands it to a lambda that runs the list. Array fields run the
 * list of their item type with a nested writer or reader. On reading, the first error is kept in
 * one shared string, and a record with an error is freed instead of returned.
 */
#include "RecordJson.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "wire/RecordCodec.h"
#include "wire/TextConversion.h"

namespace testserver {
namespace {

// The members of each layout by name, in declaration order.

template <class V>
void Members(V& v, CONTACT_ITEM& item) {
  // The item layouts have no case in WithMembers: they are reached through Array, which gives each
  // item an object of its own. The strings are the JSON names in both directions, so changing one
  // changes what is written and what is accepted.
  v.U32("userId", item.userId);
  v.U32("status", item.status);
}

// Shared by an item and a record whose fields have the same names. T is resolved at compile time,
// so the two structures need no common base.
template <class V, class T>
void ReservedWordsByteText(V& v, T& r) {
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
  v.U8("byte", r.byte);
  v.Text("text", r.text);
  v.U32("word3", r.word3);
}

template <class V>
void Members(V& v, RESERVED_33_ITEM& item) { ReservedWordsByteText(v, item); }

template <class V>
void Members(V& v, RESERVED_37_ITEM& item) {
  v.U32("word1", item.word1);
  v.U32("word2", item.word2);
  v.Text("text", item.text);
  v.U32("word3", item.word3);
}

template <class V>
void Members(V& v, QUICK_LINK_ITEM& item) {
  v.Text("title", item.title);
  v.Text("address", item.address);
}

template <class V>
void Members(V& v, VIDEO_MAIL_ITEM& item) {
  v.U32("from", item.from);
  v.U32("to", item.to);
  v.Text("address", item.address);
  v.Guid("uid", item.uid);
  v.U32("attribute", item.attribute);
  v.WideText("subject", item.subject);
  v.U32("time", item.time);
  v.U32("length", item.length);
  v.U32("size", item.size);
  v.U8("flags", item.flags);
  v.U8("info", item.info);
}

// The fallback for types without a case in WithMembers. Only type and variant are written for
// them, and on reading another member is refused as unknown, because nothing here asks for it.
template <class V>
void Members(V&, RECORD_HEADER&) {}

template <class V>
void Members(V& v, MSG_PEER_DATA_RECORD& r) {
  v.U32("audioRate", r.audioRate);
  v.U32("ports", r.ports);
  v.U32("subtype", r.subtype);
  v.Text("text1", r.text1);
  v.Text("text2", r.text2);
  // The length has no JSON name of its own. The reader takes it from the number of hex digits, and
  // a "dataLength" member would be refused as unknown.
  v.Blob("data", r.data, r.dataLength);
}

template <class V>
void Members(V& v, MSG_CLOSE_TEXT_RECORD& r) { v.Text("text", r.text); }

template <class V>
void Members(V& v, MSG_RESERVED_6_RECORD& r) {
  v.Text("text", r.text);
  v.Blob("data", r.data, r.dataLength);
}

template <class V>
void Members(V& v, MSG_CALL_HELLO_RECORD& r) {
  v.U32("version", r.version);
  v.U32("userId", r.userId);
}

template <class V>
void Members(V& v, MSG_RESERVED_10_RECORD& r) {
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
}

template <class V>
void Members(V& v, MSG_ERROR_RECORD& r) {
  v.U32("code", r.code);
  v.U32("local", r.local);
  v.Text("text", r.text);
}

template <class V>
void Members(V& v, MSG_RESERVED_15_RECORD& r) {
  v.U8("byte", r.byte);
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
}

template <class V>
void Members(V& v, MSG_RESERVED_17_RECORD& r) { v.U32("word", r.word); }

template <class V>
void Members(V& v, MSG_LOGON_RECORD& r) {
  v.U8("constant", r.constant);
  v.Text("email", r.email);
  // Written as "***" but read as given, so a logon record that goes to JSON and back does not
  // regain its password.
  v.Secret("password", r.password);
  v.Words("version", r.version, kLogonVersionWords);
}

template <class V>
void Members(V& v, MSG_LOGON_REPLY_RECORD& r) {
  v.U32("ownId", r.ownId);
  v.U8("ownStatus", r.ownStatus);
  // The counts are not JSON members: the writer loops up to them and the reader sets them from the
  // list's size.
  v.Array("contacts", r.contacts, r.contactCount);
  v.Array("ignoreList", r.ignoreList, r.ignoreCount);
}

template <class V>
void Members(V& v, MSG_INSTANT_MESSAGE_RECORD& r) {
  v.U32("from", r.from);
  v.U32("to", r.to);
  v.U32("time", r.time);
  v.U32("reserved", r.reserved);
  v.WideText("text", r.text);
}

template <class V>
void Members(V& v, MSG_STATUS_RECORD& r) {
  v.U32("userId", r.userId);
  v.U32("status", r.status);
}

template <class V>
void Members(V& v, MSG_CONTACT_EDIT_RECORD& r) {
  v.U32("ownId", r.ownId);
  v.U32("userId", r.userId);
  v.U8("action", r.action);
}

template <class V>
void Members(V& v, MSG_INVITATION_NOTICE_RECORD& r) {
  v.U32("from", r.from);
  v.U32("to", r.to);
  v.U32("address", r.address);
  v.U8("callType", r.callType);
  v.U32("port", r.port);
}

template <class V>
void Members(V& v, MSG_USER_DETAILS_RECORD& r) {
  v.U32("userId", r.userId);
  v.U8("replyCode", r.replyCode);
  v.Text("userName", r.userName);
  v.Text("lastName", r.lastName);
  v.Text("firstName", r.firstName);
  v.Text("email", r.email);
  v.Text("country", r.country);
  v.Text("city", r.city);
  v.Text("state", r.state);
  v.U16("countryCode", r.countryCode);
  v.U16("secondCode", r.secondCode);
  v.U8("thirdCode", r.thirdCode);
  v.U32("status", r.status);
  v.U32("tag", r.tag);
}

template <class V>
void Members(V& v, MSG_USER_LIST_RECORD& r) {
  // The cast selects the overload for the base structure. Without it the call would pick this same
  // function again and recurse without end.
  Members(v, static_cast<MSG_USER_DETAILS_RECORD&>(r));
  v.Text("list", r.list);
  v.U32("startId", r.startId);
  v.U32("maxCount", r.maxCount);
}

template <class V>
void Members(V& v, MSG_CALL_SIGNAL_RECORD& r) { v.U32("value", r.value); }

template <class V>
void Members(V& v, MSG_RESERVED_31_RECORD& r) { ReservedWordsByteText(v, r); }

template <class V>
void Members(V& v, MSG_RESERVED_33_RECORD& r) { v.Array("items", r.items, r.count); }

template <class V>
void Members(V& v, MSG_RESERVED_34_RECORD& r) {
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
  v.Text("text", r.text);
  v.U32("word3", r.word3);
  v.U32("word4", r.word4);
  v.U8("byte", r.byte);
}

template <class V>
void Members(V& v, MSG_RESERVED_35_RECORD& r) {
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
  v.U32("word3", r.word3);
  v.WideText("wideText", r.wideText);
  v.Text("text", r.text);
  v.U32("word4", r.word4);
}

template <class V>
void Members(V& v, MSG_RESERVED_37_RECORD& r) {
  v.U32("word1", r.word1);
  v.Array("items", r.items, r.count);
}

template <class V>
void Members(V& v, MSG_RESERVED_38_RECORD& r) {
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
  v.Text("text", r.text);
}

template <class V>
void Members(V& v, MSG_SYSTEM_MESSAGE_RECORD& r) {
  v.U32("word", r.word);
  v.U32("time", r.time);
  v.Text("message", r.message);
  v.Text("subtitle", r.subtitle);
  v.Text("link", r.link);
}

template <class V>
void Members(V& v, MSG_INVITATION_RECORD& r) {
  v.U32("from", r.from);
  v.U32("to", r.to);
  v.U32("address", r.address);
  v.U8("callType", r.callType);
  v.U32("port", r.port);
  v.Text("reason", r.reason);
  v.U32("flags", r.flags);
}

template <class V>
void Members(V& v, MSG_QUICK_LINKS_RECORD& r) { v.Array("links", r.links, r.count); }

template <class V>
void Members(V& v, MSG_UPDATE_AVAILABLE_RECORD& r) {
  v.U32("version", r.version);
  v.Text("argU", r.argU);
  v.Text("argD", r.argD);
  v.Text("whatsNew", r.whatsNew);
  v.Text("argO", r.argO);
  v.Text("argP", r.argP);
}

template <class V>
void Members(V& v, MSG_RESERVED_50_RECORD& r) {
  v.Text("text", r.text);
  v.U32("word1", r.word1);
  v.U32("word2", r.word2);
  v.U8("byte", r.byte);
}

template <class V>
void Members(V& v, MSG_VIDEO_MAIL_RECORD& r) {
  v.U32("requestNumber", r.requestNumber);
  v.U32("word2", r.word2);
  v.U32("word3", r.word3);
  v.U16("subtype", r.subtype);
  v.Array("messages", r.messages, r.count);
}

template <class V>
void Members(V& v, MSG_VIDEO_MAIL_URL_RECORD& r) { v.Text("url", r.url); }

template <class V>
void Members(V& v, MSG_RESERVED_56_RECORD& r) {
  v.U32("spare1", r.spare1);
  v.U8("byte", r.byte);
  v.Text("text1", r.text1);
  v.Text("text2", r.text2);
  v.Text("text3", r.text3);
  v.Text("text4", r.text4);
  v.Text("text5", r.text5);
  v.U32("spare2", r.spare2);
  v.Text("text6", r.text6);
  v.U16("code1", r.code1);
  v.U16("code2", r.code2);
  v.U8("byte2", r.byte2);
  v.U32("word", r.word);
  v.Words("spare3", r.spare3, 4);
  v.Text("text7", r.text7);
}

template <class V>
void Members(V& v, MSG_FILE_TRANSFER_RECORD& r) {
  v.U32("from", r.from);
  v.U32("to", r.to);
  v.U32("state", r.state);
  v.U32("localCommand", r.localCommand);
  v.Text("name", r.name);
  v.Text("description", r.description);
  v.Text("time", r.time);
  v.Text("path", r.path);
  v.U32("size", r.size);
  v.U32("spare", r.spare);
  v.U32("transferId", r.transferId);
  v.Blob("block", r.block, r.blockLength);
}

// Calls f with the record as the structure of its type.
template <class F>
void WithMembers(RECORD_HEADER& record, F&& f) {
  // The casts are not checked: the record must have been allocated as the structure its type
  // number stands for. f gets a different structure type from case to case, so it has to be
  // generic. A new layout needs both a Members overload and a case here, or its records fall to
  // the default and lose their fields.
  switch (record.type) {
    case MSG_PEER_DATA:
    case MSG_RESERVED_8: return f(static_cast<MSG_PEER_DATA_RECORD&>(record));
    case MSG_CLOSE_TEXT: return f(static_cast<MSG_CLOSE_TEXT_RECORD&>(record));
    case MSG_RESERVED_6: return f(static_cast<MSG_RESERVED_6_RECORD&>(record));
    case MSG_CALL_HELLO: return f(static_cast<MSG_CALL_HELLO_RECORD&>(record));
    case MSG_RESERVED_10:
    case MSG_RESERVED_11: return f(static_cast<MSG_RESERVED_10_RECORD&>(record));
    case MSG_ERROR: return f(static_cast<MSG_ERROR_RECORD&>(record));
    case MSG_RESERVED_15:
    case MSG_RESERVED_16:
    case MSG_RESERVED_43: return f(static_cast<MSG_RESERVED_15_RECORD&>(record));
    case MSG_RESERVED_17:
    case MSG_RESERVED_39: return f(static_cast<MSG_RESERVED_17_RECORD&>(record));
    case MSG_LOGON: return f(static_cast<MSG_LOGON_RECORD&>(record));
    case MSG_LOGON_REPLY: return f(static_cast<MSG_LOGON_REPLY_RECORD&>(record));
    case MSG_INSTANT_MESSAGE: return f(static_cast<MSG_INSTANT_MESSAGE_RECORD&>(record));
    case MSG_STATUS: return f(static_cast<MSG_STATUS_RECORD&>(record));
    case MSG_CONTACT_EDIT: return f(static_cast<MSG_CONTACT_EDIT_RECORD&>(record));
    case MSG_INVITATION_NOTICE: return f(static_cast<MSG_INVITATION_NOTICE_RECORD&>(record));
    case MSG_USER_DETAILS: return f(static_cast<MSG_USER_DETAILS_RECORD&>(record));
    case MSG_CALL_SIGNAL: return f(static_cast<MSG_CALL_SIGNAL_RECORD&>(record));
    case MSG_RESERVED_31: return f(static_cast<MSG_RESERVED_31_RECORD&>(record));
    case MSG_RESERVED_33: return f(static_cast<MSG_RESERVED_33_RECORD&>(record));
    case MSG_RESERVED_34: return f(static_cast<MSG_RESERVED_34_RECORD&>(record));
    case MSG_RESERVED_35: return f(static_cast<MSG_RESERVED_35_RECORD&>(record));
    case MSG_RESERVED_37: return f(static_cast<MSG_RESERVED_37_RECORD&>(record));
    case MSG_RESERVED_38: return f(static_cast<MSG_RESERVED_38_RECORD&>(record));
    case MSG_SYSTEM_MESSAGE: return f(static_cast<MSG_SYSTEM_MESSAGE_RECORD&>(record));
    case MSG_INVITATION: return f(static_cast<MSG_INVITATION_RECORD&>(record));
    case MSG_QUICK_LINKS: return f(static_cast<MSG_QUICK_LINKS_RECORD&>(record));
    case MSG_UPDATE_AVAILABLE: return f(static_cast<MSG_UPDATE_AVAILABLE_RECORD&>(record));
    case MSG_RESERVED_50: return f(static_cast<MSG_RESERVED_50_RECORD&>(record));
    case MSG_USER_LIST: return f(static_cast<MSG_USER_LIST_RECORD&>(record));
    case MSG_VIDEO_MAIL: return f(static_cast<MSG_VIDEO_MAIL_RECORD&>(record));
    case MSG_VIDEO_MAIL_URL: return f(static_cast<MSG_VIDEO_MAIL_URL_RECORD&>(record));
    case MSG_RESERVED_56: return f(static_cast<MSG_RESERVED_56_RECORD&>(record));
    case MSG_FILE_TRANSFER: return f(static_cast<MSG_FILE_TRANSFER_RECORD&>(record));
    default: return f(record);
  }
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The grouping is the one JsonReader::Guid scans, without braces, so the two formats must change
// together. 32 digits, 4 dashes and the terminator take 37 of the 40 characters.
std::string GuidText(const WIRE_GUID& g) {
  char text[40];
  std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

// Field visitor that stores each field into the given JSON object, in list order. The parameters
// are non-const references only to match JsonReader, whose methods assign to them; nothing here
// changes the record. The object is held by reference and must outlive the writer.
class JsonWriter {
 public:
  explicit JsonWriter(JsonValue& object) : m_object(object) {}

  void U8(const char* name, uint8_t& v) { Put(name, JsonValue::Number(v)); }
  void U16(const char* name, uint16_t& v) { Put(name, JsonValue::Number(v)); }
  void U32(const char* name, uint32_t& v) { Put(name, JsonValue::Number(v)); }
  void Text(const char* name, char*& text) { Put(name, JsonValue::String(text ? text : "")); }
  void Secret(const char* name, char*&) { Put(name, JsonValue::String("***")); }
  void WideText(const char* name, WideChar*& text) {
    std::string narrow;
    if (text) {
      size_t units = 0;
      while (text[units]) ++units;
      // The first call, with no buffer, only gives the size needed; the second fills the string.
      narrow.resize(wire::WideToNarrow(text, units, nullptr, 0));
      wire::WideToNarrow(text, units, narrow.data(), narrow.size());
    }
    Put(name, JsonValue::String(std::move(narrow)));
  }
  void Blob(const char* name, uint8_t*& data, uint32_t& length) {
    // Null data gives an empty string even if length is not zero.
    Put(name, JsonValue::String(data ? Hex(data, length) : std::string()));
  }
  void Guid(const char* name, WIRE_GUID& g) { Put(name, JsonValue::String(GuidText(g))); }
  void Words(const char* name, uint32_t* words, size_t n) {
    JsonValue array = JsonValue::Array();
    for (size_t i = 0; i < n; ++i) array.Append(JsonValue::Number(words[i]));
    Put(name, std::move(array));
  }
  // A null items pointer gives an empty array whatever count says. Numbers are stored directly, as
  // uint32_t has no Members overload; other items each get an object and a writer of their own, so
  // equal names in two items do not overwrite each other.
  template <class Item, class Count>
  void Array(const char* name, Item*& items, Count& count) {
    JsonValue array = JsonValue::Array();
    for (Count i = 0; items && i < count; ++i) {
      if constexpr (std::is_same_v<Item, uint32_t>) {
        array.Append(JsonValue::Number(items[i]));
      } else {
        JsonValue object = JsonValue::Object();
        JsonWriter writer(object);
        Members(writer, items[i]);
        array.Append(std::move(object));
      }
    }
    Put(name, std::move(array));
  }

 private:
  // Set replaces a member of the same name, so two fields of one layout with one name would leave
  // only the last, and a field called type or variant would overwrite the value RecordToJson put
  // there.
  void Put(const char* name, JsonValue value) { m_object.Set(name, std::move(value)); }
  JsonValue& m_object;
};

// The copy includes the terminating zero and comes from malloc, so it must be released with free
// and not delete. Null when memory runs out.
char* CopyText(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Field visitor that looks up each field by name, so the order of the JSON members does not
// matter. The field lists have no early exit: after a failure the remaining fields are still
// visited, and Fail ignores their messages. Run Members first and CheckAllUsed after it, since the
// check relies on the names gathered on the way.
class JsonReader {
 public:
  JsonReader(const JsonValue& object, std::string& error) : m_object(object), m_error(error) {}

  bool Ok() const { return m_error.empty(); }
  // Every member of the object must name a field of the layout.
  void CheckAllUsed() {
    for (const auto& [name, value] : m_object.members()) {
      // Commas on both sides make the search match whole names: ",text," is not found in
      // ",text1,".
      if (m_used.find("," + name + ",") == std::string::npos) Fail("unknown member " + name);
    }
  }

  // The second argument is a limit, not a mask: 256 for a U8 is reported as an error rather than
  // wrapped.
  void U8(const char* name, uint8_t& v) { v = static_cast<uint8_t>(Integer(name, 0xFF)); }
  void U16(const char* name, uint16_t& v) { v = static_cast<uint16_t>(Integer(name, 0xFFFF)); }
  void U32(const char* name, uint32_t& v) { v = static_cast<uint32_t>(Integer(name, 0xFFFFFFFF)); }
  void Text(const char* name, char*& text) {
    // A missing or null member leaves the pointer as it was.
    if (const JsonValue* value = String(name)) text = CopyText(value->string());
  }
  void Secret(const char* name, char*& text) { Text(name, text); }
  void WideText(const char* name, WideChar*& text) {
    const JsonValue* value = String(name);
    if (!value) return;
    const std::string& narrow = value->string();
    const size_t units = wire::NarrowToWide(narrow.data(), narrow.size(), nullptr, 0);
    // One unit more than the conversion needs. calloc clears it and the conversion is given only
    // units as its room, so the last unit stays zero and ends the text.
    text = static_cast<WideChar*>(std::calloc(units + 1, sizeof(WideChar)));
    if (text) wire::NarrowToWide(narrow.data(), narrow.size(), text, units);
  }
  void Blob(const char* name, uint8_t*& data, uint32_t& length) {
    const JsonValue* value = String(name);
    if (!value) return;
    const std::string& hex = value->string();
    if (hex.size() % 2) return Fail(std::string(name) + ": odd number of hex digits");
    length = static_cast<uint32_t>(hex.size() / 2);
    // At least one byte is asked for, because malloc(0) may return null and an empty blob would
    // then look like absent data.
    data = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    for (uint32_t i = 0; data && i < length; ++i) {
      unsigned byte;
      // Each byte takes two digits at offset 2 * i: in "0aff", i = 1 reads "ff" at offset 2.
      // Pointer and length are already in the record if this fails.
      if (std::sscanf(hex.c_str() + 2 * i, "%2x", &byte) != 1) return Fail(std::string(name) + ": bad hex");
      data[i] = static_cast<uint8_t>(byte);
    }
  }
  void Guid(const char* name, WIRE_GUID& g) {
    const JsonValue* value = String(name);
    if (!value) return;
    // Three leading fields and then eight single bytes, eleven numbers in all. The widths in the
    // format keep each within its field, so the casts below drop nothing.
    unsigned d[11];
    if (std::sscanf(value->string().c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d[0], &d[1],
                    &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]) != 11) {
      return Fail(std::string(name) + ": bad GUID");
    }
    g.data1 = d[0];
    g.data2 = static_cast<uint16_t>(d[1]);
    g.data3 = static_cast<uint16_t>(d[2]);
    for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(d[3 + i]);
  }
  void Words(const char* name, uint32_t* words, size_t n) {
    const JsonValue* value = Member(name, JsonValue::Kind::Array);
    if (!value) return;
    // n is the room in the record's array. A shorter list is accepted and leaves the words after
    // it untouched.
    if (value->items().size() > n) return Fail(std::string(name) + ": too many words");
    for (size_t i = 0; i < value->items().size(); ++i) {
      words[i] = static_cast<uint32_t>(ToInteger(name, value->items()[i], 0xFFFFFFFF));
    }
  }
  template <class Item, class Count>
  void Array(const char* name, Item*& items, Count& count) {
    const JsonValue* value = Member(name, JsonValue::Kind::Array);
    // Missing, null and empty lists are treated alike: pointer and count keep the values they had.
    if (!value || value->items().empty()) return;
    count = static_cast<Count>(value->items().size());
    items = AllocRecord<Item>(count);
    if (!items) return Fail("out of memory");
    // Ok() ends the loop at the first error, including one from a nested reader, and skips it
    // altogether if an earlier field failed.
    for (Count i = 0; i < count && Ok(); ++i) {
      const JsonValue& element = value->items()[i];
      if constexpr (std::is_same_v<Item, uint32_t>) {
        items[i] = static_cast<uint32_t>(ToInteger(name, element, 0xFFFFFFFF));
      } else {
        if (element.kind() != JsonValue::Kind::Object) return Fail(std::string(name) + ": items are objects");
        // The nested reader gathers its own used names but shares the error string, so an unknown
        // name is judged against the item's layout and the failure is seen here.
        JsonReader reader(element, m_error);
        Members(reader, items[i]);
        reader.CheckAllUsed();
      }
    }
  }

 private:
  void Fail(const std::string& what) {
    if (m_error.empty()) m_error = what;
  }
  const JsonValue* Member(const char* name, JsonValue::Kind kind) {
    // Noted before the lookup, so that a field that is null or of the wrong kind is still known to
    // CheckAllUsed.
    m_used += std::string(",") + name + ",";
    const JsonValue* value = m_object.Find(name);
    if (!value || value->IsNull()) return nullptr;
    if (value->kind() != kind) {
      Fail(std::string(name) + ": wrong kind of value");
      return nullptr;
    }
    return value;
  }
  const JsonValue* String(const char* name) { return Member(name, JsonValue::Kind::String); }
  uint64_t ToInteger(const char* name, const JsonValue& value, uint64_t max) {
    // The sign and limit tests come before the cast, because converting a double outside the range
    // of uint64_t is undefined. The last test refuses fractions: 3.5 converts to 3, which differs.
    if (value.kind() != JsonValue::Kind::Number || value.number() < 0 ||
        value.number() > static_cast<double>(max) || value.number() != static_cast<double>(static_cast<uint64_t>(value.number()))) {
      Fail(std::string(name) + ": not an integer in range");
      return 0;
    }
    return static_cast<uint64_t>(value.number());
  }
  // Does not go through Member, as ToInteger checks the kind itself. A missing or null member
  // gives 0, which the caller stores, whereas absent text leaves its field alone.
  uint64_t Integer(const char* name, uint64_t max) {
    m_used += std::string(",") + name + ",";
    const JsonValue* value = m_object.Find(name);
    return value && !value->IsNull() ? ToInteger(name, *value, max) : 0;
  }

  const JsonValue& m_object;
  std::string& m_error;
  // RecordFromJson reads these two itself, so they count as used from the start.
  std::string m_used = ",type,variant,";
};

}  // namespace

// The record's type must match the structure it was allocated as, since WithMembers casts by it.
// Type and variant are set first and so lead the output: a status record has the members type,
// variant, userId and status in that order.
JsonValue RecordToJson(const RECORD_HEADER& record) {
  JsonValue object = JsonValue::Object();
  object.Set("type", JsonValue::Number(record.type));
  object.Set("variant", JsonValue::Number(record.variant));
  JsonWriter writer(object);
  // The writer only reads; the member lists take references for both directions.
  WithMembers(const_cast<RECORD_HEADER&>(record), [&](auto& fields) { Members(writer, fields); });
  return object;
}

// The caller owns the returned record and releases it with FreeRecord. On failure the result is
// null and the first error goes to *error, if given; on success *error is not touched.
RECORD_HEADER* RecordFromJson(const JsonValue& json, std::string* error) {
  std::string failure;
  const JsonValue* type = json.Find("type");
  const JsonValue* variant = json.Find("variant");
  RECORD_HEADER* record = nullptr;
  if (json.kind() != JsonValue::Kind::Object) {
    failure = "a record is a JSON object";
  } else if (!type || type->kind() != JsonValue::Kind::Number || type->number() < 1 || type->number() > 255 ||
             type->number() != static_cast<double>(static_cast<int>(type->number()))) {
    failure = "type: an integer from 1 to 255";
  } else if (!(record = AllocRecord(static_cast<uint32_t>(type->number())))) {
    failure = "out of memory";
  } else {
    // An absent variant leaves the value AllocRecord set. JSON null is refused here, unlike for
    // the fields of a layout.
    if (variant && variant->kind() == JsonValue::Kind::Number && variant->number() >= 0 && variant->number() <= 4294967295.0) {
      record->variant = static_cast<uint32_t>(variant->number());
    } else if (variant) {
      failure = "variant: an unsigned 32-bit integer";
    }
    // The reader gets the string that may already hold a variant error; the fields are then still
    // visited, but that first message is the one returned.
    JsonReader reader(json, failure);
    // Dispatches on record->type, which AllocRecord is relied on to have set from the number it
    // was given.
    WithMembers(*record, [&](auto& fields) { Members(reader, fields); });
    reader.CheckAllUsed();
  }
  if (failure.empty()) return record;
  // Null if a check stopped before the allocation or the allocation failed; otherwise the record
  // may be partly filled.
  if (record) FreeRecord(record);
  if (error) *error = failure;
  return nullptr;
}

}  // namespace testserver
