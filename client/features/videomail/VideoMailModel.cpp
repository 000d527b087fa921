/*
 * Builds the client's video messages and turns their numbers into request and window texts. A
 * mailbox item becomes a VIDEOMSG_PROPS through SetSubject, which ends the subject with a zero,
 * and SubjectLength and PrefixedSubject then measure it up to that zero. The query builders take
 * uids as text and insert them unescaped. No function keeps state between calls, so there is no
 * order to observe.
 */
#include "videomail/VideoMailModel.h"

#include <cstdio>
#include <cstring>

namespace {

// The names of the bandwidth classes 0 to 4.
constexpr const char* kBandwidthClassNames[] = {"9.6 KBits Wireless", "28.8, 33.6 KBits Dialup",
                                                "56.6 KBits Dialup", "ISDN, Cable, DSL", "T1, LAN"};

template <class... Args>
std::string Format(const char* format, Args... args) {
  // snprintf cuts the text at 127 characters plus the zero. The longest text made here, a uid,
  // takes 38.
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

VIDEOMSG_PROPS PropsFromItem(const VIDEO_MAIL_ITEM& item) {
  VIDEOMSG_PROPS message;
  message.uid = item.uid;
  message.attribute = item.attribute;
  message.to = item.to;
  // A std::string must not be built from a null pointer, so a missing address becomes the empty
  // string.
  message.address = item.address ? item.address : "";
  message.from = item.from;
  message.time = item.time;
  message.size = item.size;
  message.length = item.length;
  SetSubject(message, item.subject);
  message.info = item.info;
  message.flags = item.flags;
  return message;
}

void SetSubject(VIDEOMSG_PROPS& message, const WideChar* text) {
  size_t n = 0;
  // The bound is tested before text[n] is read. n ends at 255 at most, which is the last element
  // of the array, so the closing zero fits.
  while (text && n < kSubjectChars && text[n]) {
    message.subject[n] = text[n];
    ++n;
  }
  message.subject[n] = 0;
}

size_t SubjectLength(const VIDEOMSG_PROPS& message) {
  size_t n = 0;
  while (n < kSubjectChars && message.subject[n]) ++n;
  return n;
}

bool SameUid(const WIRE_GUID& a, const WIRE_GUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

std::string UidText(const WIRE_GUID& uid) {
  return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", uid.data1, uid.data2, uid.data3,
                uid.data4[0], uid.data4[1], uid.data4[2], uid.data4[3], uid.data4[4], uid.data4[5], uid.data4[6],
                uid.data4[7]);
}

std::string PutQuery(uint32_t to, const std::string& uid) { return "Put?uinTo=" + std::to_string(to) + "&uid=" + uid; }

std::string GetQuery(uint32_t to, const std::string& uid) { return "Get?uinTo=" + std::to_string(to) + "&uid=" + uid; }

std::string CopyQuery(uint32_t sourceTo, const std::string& sourceUid, uint32_t targetTo,
                      const std::string& targetUid) {
  return "Copy?uinToSrc=" + std::to_string(sourceTo) + "&uidSrc=" + sourceUid + "&uinToDst=" +
         std::to_string(targetTo) + "&uidDst=" + targetUid;
}

std::string FormatKilobytes(uint32_t bytes) { return Format("%.1f KB", bytes / 1024.0); }

// Thousands here, 1024s in FormatKilobytes: 1000000 bytes give "1000.0 Kbytes" but "976.6 KB".
std::string FormatKbytes(uint32_t bytes) { return Format("%.1f Kbytes", bytes * 0.001); }

std::string FormatMinutesSeconds(uint32_t seconds) { return Format("%u min %02u sec", seconds / 60, seconds % 60); }

int InfoBandwidthClass(uint8_t info) { return (info >> 2) & 7; }

const char* BandwidthClassName(int bandwidthClass) {
  return bandwidthClass >= 0 && bandwidthClass <= 4 ? kBandwidthClassNames[bandwidthClass] : "";
}

uint8_t RecordingInfo(int bandwidthClass, bool withVideo) {
  // The parts share no bits for classes 0 to 7, so adding equals or-ing. Class 3 with video gives
  // 12 + 1 + 0x22 = 0x2F, and InfoBandwidthClass gets 3 back.
  return static_cast<uint8_t>((bandwidthClass << 2) + (withVideo ? 1 : 0) + 0x22);
}

std::basic_string<WideChar> PrefixedSubject(const char* prefix, const VIDEOMSG_PROPS& message) {
  std::basic_string<WideChar> subject;
  for (const char* p = prefix; *p; ++p) subject += static_cast<WideChar>(*p);
  subject.append(message.subject, SubjectLength(message));
  // A full subject of 255 units behind "Re: " makes 259, so its last four units are dropped.
  if (subject.size() > kSubjectChars) subject.resize(kSubjectChars);
  return subject;
}

bool NeedsReadNotice(bool wasPlaying, uint32_t sender, uint32_t ownUserId, uint8_t flags) {
  return wasPlaying && sender != ownUserId && !(flags & VMAIL_READ);
}
