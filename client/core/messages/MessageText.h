// What the message windows work out without windows: the smiley codes in a
// message text, the format flags a message carries, the input format kept in
// the profile, conversation captions and archive rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "model/NotifierRules.h"
#include "wire/Records.h"

// A smiley code found in a text: its first unit, its length, its row of the
// smiley alias table.
struct SMILEY_MATCH {
  size_t position;
  size_t length;
  int row;
};

// The smiley code that a message shows as a picture first: the earliest
// occurrence of any code of the alias table (case-sensitive), where at equal
// positions the later row and the later code win. Once the best lies at
// position 0 in row 2 or higher, each later row has only its first non-empty
// code examined. False when no code occurs.
bool FindSmileyCode(const WideChar* text, size_t length, SMILEY_MATCH& match);

// The most smiley codes of one message that are shown as pictures. Each
// picture is an OLE object in the conversation view, slow to insert and tens
// of kilobytes to keep, and a peer's message is not held to the input's 4096
// characters: codes past this many stay text.
constexpr size_t kMaxSmileyPictures = 64;

// A message text cut into plain pieces and smileys, in order: at most
// maxSmileys smileys, the rest of the text after the last of them one plain
// piece. Every character but the codes made smileys stays; an empty text gives
// no piece.
struct MESSAGE_PIECE {
  WideString text;  // the plain text of a piece, empty for a smiley
  int smiley;       // the smiley's row, or -1 for plain text
};
std::vector<MESSAGE_PIECE> SplitSmileys(const WideChar* text, size_t length, size_t maxSmileys = kMaxSmileyPictures);

// The format flags of an instant message (its record's variant): bit 0 a
// custom colour, whose COLORREF is flags >> 8; bits 1 to 4 bold, italic,
// underline and strikeout. The same bits 1 to 3 store the input's effects in
// the profile ("MessageFontEffects").
enum : uint32_t {
  kFormatCustomColor = 0x01,
  kFormatBold = 0x02,
  kFormatItalic = 0x04,
  kFormatUnderline = 0x08,
  kFormatStrikeout = 0x10,
};
constexpr uint32_t kAutomaticColor = 0xFF000000;  // the window text colour of the system

struct TEXT_FORMAT {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  uint32_t color = kAutomaticColor;  // a COLORREF, or kAutomaticColor
};

// The flags of a message typed in this format; strikeout is never sent.
uint32_t MakeFormatFlags(const TEXT_FORMAT& format);
TEXT_FORMAT ReadFormatFlags(uint32_t flags);

// "MessageFontEffects": 2 bold, 4 italic, 8 underline.
int MakeFontEffects(bool bold, bool italic, bool underline);

// A message's time as the captions and archive rows show it: the local time
// formatted "%x, %X  " in the current locale; empty for a time the runtime
// cannot convert (localtime gives none).
std::string FormatMessageTime(const std::tm* local);
std::string FormatMessageTime(uint32_t unixTime);

// The caption of a conversation entry: the time text, then "You say:" for an
// outgoing entry, else the sender's name and " says:"; at most 251 units.
constexpr size_t kCaptionLimit = 251;
WideString MakeConversationCaption(const std::string& timeText, bool outgoing, const std::string& senderName);

// An archive row: the time text, then "  You:" for a sent record, else two
// spaces, the contact's name and ":"; at most 255 characters.
constexpr size_t kArchiveRowLimit = 255;
std::string MakeArchiveRow(const std::string& timeText, bool outgoing, const std::string& contactName);
