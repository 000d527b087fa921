// Video mail without windows: one message as the client keeps it
// (VIDEOMSG_PROPS), the message numbers of the workers, the request texts of
// the video mail server and the texts and numbers the windows show.
// Portable: tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/Records.h"

// Posted by the workers of the video mail server (never sent).
enum : unsigned int {
  WM_VMAIL_RECV_PROGRESS = 0x55B,  // wParam bytes of the reply held before the read, lParam its Content-Length or 0
  WM_VMAIL_RECV_STATUS = 0x55C,    // wParam VMAIL_STATUS, lParam the failure text (a literal) for 3
  WM_VMAIL_SEND_PROGRESS = 0x561,  // wParam bytes of the request body sent, lParam its length
  WM_VMAIL_SEND_STATUS = 0x562,    // as WM_VMAIL_RECV_STATUS
};

enum VMAIL_STATUS : int {
  VMAIL_STARTED = 1,
  VMAIL_DONE = 2,
  VMAIL_FAILED = 3,
};

// Subtypes of MSG_VIDEO_MAIL (low six bits) and the bits of a reply.
enum : uint16_t {
  VMAIL_LIST_INBOX = 1,
  VMAIL_LIST_SENT = 2,
  VMAIL_REGISTER = 3,
  VMAIL_ADDED = 4,
  VMAIL_CHANGE_FLAGS = 5,
  VMAIL_LIST_DRAFT = 6,
  VMAIL_LIST_DELETED = 7,
  VMAIL_SUBTYPE_MASK = 0x3F,
  VMAIL_CLOSE_WINDOW = 0x40,  // a registration reply: the send window closes
  VMAIL_FAILED_BIT = 0x80,    // the server failed the request
};

// Flag bits of a message.
enum : uint8_t {
  VMAIL_DELETED_SENT = 0x01,
  VMAIL_DELETED_DRAFT = 0x02,
  VMAIL_DELETED_INBOX = 0x04,
  VMAIL_DELETED_DELETED = 0x08,
  VMAIL_READ = 0x10,
  VMAIL_DRAFT_GONE = 0x20,
};

constexpr size_t kSubjectChars = 255;

// One video message, copied by value between the windows.
struct VIDEOMSG_PROPS {
  WIRE_GUID uid{};
  uint32_t attribute = 0;
  uint32_t to = 0;        // 0: sent to the e-mail address
  std::string address;
  uint32_t from = 0;
  uint32_t time = 0;      // seconds since 1970 UTC
  uint32_t size = 0;      // bytes
  uint32_t length = 0;    // seconds
  WideChar subject[kSubjectChars + 1] = {};
  uint8_t info = 0;       // bit 0 video; bits 2-4 the bandwidth class
  uint8_t flags = 0;
};

VIDEOMSG_PROPS PropsFromItem(const VIDEO_MAIL_ITEM& item);
// The subject, cut to 255 UTF-16 units; null gives the empty subject.
void SetSubject(VIDEOMSG_PROPS& message, const WideChar* text);
size_t SubjectLength(const VIDEOMSG_PROPS& message);
bool SameUid(const WIRE_GUID& a, const WIRE_GUID& b);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal digits.
std::string UidText(const WIRE_GUID& uid);

// The request kinds' query texts, appended to the handler path after "?".
std::string PutQuery(uint32_t to, const std::string& uid);
std::string GetQuery(uint32_t to, const std::string& uid);
std::string CopyQuery(uint32_t sourceTo, const std::string& sourceUid, uint32_t targetTo,
                      const std::string& targetUid);

// The texts of the windows.
std::string FormatKilobytes(uint32_t bytes);         // "%.1f KB" of bytes / 1024
std::string FormatKbytes(uint32_t bytes);            // "%.1f Kbytes" of bytes * 0.001
std::string FormatMinutesSeconds(uint32_t seconds);  // "%u min %02u sec"
// The bandwidth class of an info byte (bits 2 to 4) and its name; the name
// is empty for a class above 4.
int InfoBandwidthClass(uint8_t info);
const char* BandwidthClassName(int bandwidthClass);
// A recording's info byte: class << 2, 1 with video, and 0x22.
uint8_t RecordingInfo(int bandwidthClass, bool withVideo);
// "Re: " or "Fwd: " before the subject, cut to 255 units.
std::basic_string<WideChar> PrefixedSubject(const char* prefix, const VIDEOMSG_PROPS& message);

// A played message is reported read once: a playback ran, someone else sent
// it and it is not marked read yet.
bool NeedsReadNotice(bool wasPlaying, uint32_t sender, uint32_t ownUserId, uint8_t flags);
