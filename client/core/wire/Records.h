// The records of the client's wire protocol: the server session and the
// call-control channel between peers share this set, and the transport reports
// its own events as records of it. A record is a plain structure that starts
// with RECORD_HEADER; a decoded record owns every text, blob and item array it
// points to and is released with FreeRecord (RecordCodec.h).
#pragma once

#include <cstdint>
#include <type_traits>

// A UTF-16 code unit as the platform's wide-character API takes it.
using WideChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

// Record type numbers. The numbers 4, 7, 14, 18, 19, 20, 32, 36, 42, 44, 45,
// 46, 47 and 55 carry no fields and are not used.
enum RecordType : uint32_t {
  MSG_CONNECTED = 1,            // local: an outgoing connection was made
  MSG_ACCEPTED = 2,             // local: a listener accepted a connection
  MSG_PEER_DATA = 3,            // peer: media parameters
  MSG_CLOSE_TEXT = 5,           // peer, from server: end of call / disconnect notice
  MSG_RESERVED_6 = 6,
  MSG_RESERVED_8 = 8,           // the layout of MSG_PEER_DATA
  MSG_CALL_HELLO = 9,           // peer: identification
  MSG_RESERVED_10 = 10,
  MSG_RESERVED_11 = 11,         // the layout of MSG_RESERVED_10
  MSG_CLOSED = 12,              // local: always the last record of a connection
  MSG_ERROR = 13,               // local, from server
  MSG_RESERVED_15 = 15,
  MSG_RESERVED_16 = 16,         // the layout of MSG_RESERVED_15
  MSG_RESERVED_17 = 17,
  MSG_CALL_START = 21,          // peer
  MSG_CALL_START_ACK = 22,      // peer
  MSG_LOGON = 23,               // to server
  MSG_LOGON_REPLY = 24,         // from server
  MSG_INSTANT_MESSAGE = 25,     // both ways
  MSG_STATUS = 26,              // both ways
  MSG_CONTACT_EDIT = 27,        // to server
  MSG_INVITATION_NOTICE = 28,   // from server
  MSG_USER_DETAILS = 29,        // both ways
  MSG_CALL_SIGNAL = 30,         // peer
  MSG_RESERVED_31 = 31,
  MSG_RESERVED_33 = 33,
  MSG_RESERVED_34 = 34,
  MSG_RESERVED_35 = 35,
  MSG_RESERVED_37 = 37,
  MSG_RESERVED_38 = 38,
  MSG_RESERVED_39 = 39,         // the layout of MSG_RESERVED_17
  MSG_SYSTEM_MESSAGE = 40,      // from server
  MSG_INVITATION = 41,          // both ways
  MSG_RESERVED_43 = 43,         // the layout of MSG_RESERVED_15
  MSG_QUICK_LINKS = 48,         // from server
  MSG_UPDATE_AVAILABLE = 49,    // from server
  MSG_RESERVED_50 = 50,
  MSG_USER_LIST = 51,           // both ways
  MSG_VIDEO_MAIL = 52,          // both ways
  MSG_VIDEO_MAIL_URL = 53,      // from server
  MSG_VIDEO_MAIL_COUNT = 54,    // both ways; the variant carries the count
  MSG_RESERVED_56 = 56,
  MSG_FILE_TRANSFER = 57,       // both ways
};

constexpr uint32_t kLastRecordType = 57;

struct RECORD_HEADER {
  uint32_t type;
  uint32_t variant;  // layout option, flag set or count; 0 where the type gives it no meaning
};

// Types 1, 2, 12, 21, 22, 54 and every type number without a layout are bare
// headers.

// Types 3 and 8. The call sends subtype 2 with a 28-byte media block as data.
struct MSG_PEER_DATA_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_PEER_DATA;
  uint32_t audioRate;
  uint32_t ports;       // video receive port in the low 16 bits, audio in the high 16
  uint32_t subtype;
  uint32_t dataLength;
  char* text1;
  char* text2;
  uint8_t* data;
};

struct MSG_CLOSE_TEXT_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_CLOSE_TEXT;
  char* text;
};

struct MSG_RESERVED_6_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_6;
  uint32_t dataLength;  // travels twice: as a field and as the blob's count
  char* text;
  uint8_t* data;
};

struct MSG_CALL_HELLO_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_CALL_HELLO;
  uint32_t version;
  uint32_t userId;
};

// Types 10 and 11.
struct MSG_RESERVED_10_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_10;
  uint32_t word1;
  uint32_t word2;
};

struct MSG_ERROR_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_ERROR;
  uint32_t code;
  uint32_t local;  // 1 when the transport injected it, 0 from the server
  char* text;
};

// Types 15, 16 and 43.
struct MSG_RESERVED_15_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_15;
  uint8_t byte;
  uint32_t word1;
  uint32_t word2;
};

// Types 17 and 39.
struct MSG_RESERVED_17_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_17;
  uint32_t word;
};

constexpr uint32_t kLogonConstant = 9;
constexpr uint32_t kLogonVersionWords = 13;

// Variant 1 carries the version words (the program's fixed file version block
// in its published field order), variant 0 does not.
struct MSG_LOGON_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_LOGON;
  uint8_t constant;
  char* email;
  char* password;
  uint32_t version[kLogonVersionWords];
};

struct CONTACT_ITEM {
  uint32_t userId;
  uint32_t status;
};

// Variant 1 carries the ignore list.
struct MSG_LOGON_REPLY_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_LOGON_REPLY;
  uint32_t ownId;
  uint8_t ownStatus;
  uint32_t contactCount;
  CONTACT_ITEM* contacts;
  uint32_t ignoreCount;
  uint32_t* ignoreList;
};

// The variant holds the text format: bit 0 custom colour (the 0x00BBGGRR value
// shifted left by 8), bit 1 bold, bit 2 italic, bit 3 underline, bit 4 strikeout.
struct MSG_INSTANT_MESSAGE_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_INSTANT_MESSAGE;
  uint32_t from;
  uint32_t to;
  uint32_t time;      // seconds since 1970 UTC by the sender's clock
  uint32_t reserved;  // always 0
  WideChar* text;
};

struct MSG_STATUS_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_STATUS;
  uint32_t userId;
  uint32_t status;  // bits 3-5 online state, 0x40 video and 0x80 audio capture device
};

struct MSG_CONTACT_EDIT_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_CONTACT_EDIT;
  uint32_t ownId;
  uint32_t userId;
  uint8_t action;  // 0 remove, 1 add, 2 add to ignore list, 3 remove from ignore list
};

struct MSG_INVITATION_NOTICE_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_INVITATION_NOTICE;
  uint32_t from;
  uint32_t to;
  uint32_t address;  // the inviter's IPv4 address
  uint8_t callType;  // 1 audio and video, 4 audio only
  uint32_t port;     // the inviter's call-control port
};

// As a request by id or a search; as a reply one user's record. Reply codes 3
// and 4 end a search reply and carry no user. The tag's high 16 bits name the
// asking window, its low 16 bits that window's request number.
struct MSG_USER_DETAILS_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_USER_DETAILS;
  uint32_t userId;
  uint8_t replyCode;
  char* userName;
  char* lastName;
  char* firstName;
  char* email;
  char* country;
  char* city;
  char* state;
  uint16_t countryCode;  // two ASCII letters
  uint16_t secondCode;
  uint8_t thirdCode;
  uint32_t status;
  uint32_t tag;
};

struct MSG_USER_LIST_RECORD : MSG_USER_DETAILS_RECORD {
  static constexpr uint32_t kType = MSG_USER_LIST;
  char* list;  // a White Pages letter, or decimal user ids separated by commas
  uint32_t startId;
  uint32_t maxCount;
};

struct MSG_CALL_SIGNAL_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_CALL_SIGNAL;
  uint32_t value;  // 0 asks for a key frame
};

struct MSG_RESERVED_31_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_31;
  uint32_t word1;
  uint32_t word2;
  uint8_t byte;
  char* text;
  uint32_t word3;
};

struct RESERVED_33_ITEM {
  uint32_t word1;
  uint32_t word2;
  uint8_t byte;
  char* text;
  uint32_t word3;
};

struct MSG_RESERVED_33_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_33;
  uint32_t count;
  RESERVED_33_ITEM* items;
};

struct MSG_RESERVED_34_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_34;
  uint32_t word1;
  uint32_t word2;
  char* text;
  uint32_t word3;
  uint32_t word4;
  uint8_t byte;
};

struct MSG_RESERVED_35_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_35;
  uint32_t word1;
  uint32_t word2;
  uint32_t word3;
  WideChar* wideText;
  char* text;
  uint32_t word4;
};

struct RESERVED_37_ITEM {
  uint32_t word1;
  uint32_t word2;
  char* text;
  uint32_t word3;
};

struct MSG_RESERVED_37_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_37;
  uint32_t word1;
  uint32_t count;
  RESERVED_37_ITEM* items;
};

struct MSG_RESERVED_38_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_38;
  uint32_t word1;
  uint32_t word2;
  char* text;
};

struct MSG_SYSTEM_MESSAGE_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_SYSTEM_MESSAGE;
  uint32_t word;
  uint32_t time;  // Unix seconds, 0 for the time of arrival
  char* message;
  char* subtitle;
  char* link;     // empty for none
};

struct MSG_INVITATION_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_INVITATION;
  uint32_t from;
  uint32_t to;
  uint32_t address;
  uint8_t callType;  // 1 audio and video, 4 audio only
  uint32_t port;
  char* reason;
  uint32_t flags;
};

struct QUICK_LINK_ITEM {
  char* title;
  char* address;
};

struct MSG_QUICK_LINKS_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_QUICK_LINKS;
  uint32_t count;
  QUICK_LINK_ITEM* links;
};

// The texts are the updater's "/u", "/d", "/o" and "/p" values and the page that
// describes the new version; the version travels to the updater as "/v".
struct MSG_UPDATE_AVAILABLE_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_UPDATE_AVAILABLE;
  uint32_t version;
  char* argU;
  char* argD;
  char* whatsNew;
  char* argO;
  char* argP;  // empty for none
};

struct MSG_RESERVED_50_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_50;
  char* text;
  uint32_t word1;
  uint32_t word2;
  uint8_t byte;
};

// A GUID in its in-memory layout; travels as 16 bytes.
struct WIRE_GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

struct VIDEO_MAIL_ITEM {
  uint32_t from;
  uint32_t to;
  char* address;
  WIRE_GUID uid;
  uint32_t attribute;
  WideChar* subject;
  uint32_t time;
  uint32_t length;
  uint32_t size;
  uint8_t flags;
  uint8_t info;
};

// Subtype low 6 bits: 1, 2, 6, 7 list a folder, 3 new message, 4 message
// added, 5 change flags; bit 7 marks a failed request.
struct MSG_VIDEO_MAIL_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_VIDEO_MAIL;
  uint32_t requestNumber;
  uint32_t word2;
  uint32_t word3;
  uint16_t subtype;
  uint16_t count;
  VIDEO_MAIL_ITEM* messages;
};

struct MSG_VIDEO_MAIL_URL_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_VIDEO_MAIL_URL;
  char* url;
};

struct MSG_RESERVED_56_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_RESERVED_56;
  uint32_t spare1;
  uint8_t byte;
  char* text1;
  char* text2;
  char* text3;
  char* text4;
  char* text5;
  uint32_t spare2;
  char* text6;
  uint16_t code1;
  uint16_t code2;
  uint8_t byte2;
  uint32_t word;
  uint32_t spare3[4];
  char* text7;
};

struct MSG_FILE_TRANSFER_RECORD : RECORD_HEADER {
  static constexpr uint32_t kType = MSG_FILE_TRANSFER;
  uint32_t from;
  uint32_t to;
  uint32_t state;         // 0 in a new offer
  uint32_t localCommand;  // never travels: 1 open the transfer window, 2 the dialog is finished
  char* name;
  char* description;
  char* time;             // "%02u:%02u:%02u" local time of the offer
  char* path;
  uint32_t size;
  uint32_t blockLength;   // travels twice: as a field and as the block's count
  uint32_t spare;
  uint32_t transferId;    // 0 in a new offer
  uint8_t* block;
};
