/*
 * Cuts message text into plain runs and smileys, packs a text format into one 32-bit value and
 * back, and writes the time, caption and archive row of a message. SplitSmileys walks the text
 * from the front with a single SmileyScanner, which remembers where codes occur next;
 * FindSmileyCode makes a new scanner for one search. The caption and archive functions take the
 * time as ready text and cut their result to a fixed limit.
 */
#include "messages/MessageText.h"

#include <lmshell/SmileyCodes.h>

#include <cstring>

namespace {

// The largest size_t would pass the test "at or after from", so Next checks for it separately.
constexpr size_t kNotSearched = static_cast<size_t>(-1);

// Finds the best code again and again as the text is consumed from the
// front. Each code's next occurrence is kept and searched for again only once
// the front has passed it, so a long text full of codes takes linear time.
class SmileyScanner {
 public:
  // Keeps only the pointer, so the text must outlive the scanner.
  SmileyScanner(const WideChar* text, size_t length) : m_text(text), m_length(length) {
    for (auto& row : m_next)
      for (size_t& next : row) next = kNotSearched;
  }

  // The best code in the text from `from` on; positions count from the start.
  bool Find(size_t from, SMILEY_MATCH& match) {
    // The text's length stands for "no match", as no code can start there.
    size_t bestPosition = m_length;
    size_t bestLength = 0;
    int bestRow = -1;
    for (int row = 0; row < mfc::kSmileyCount; ++row) {
      for (int column = 0; column < mfc::kSmileyCodesPerRow; ++column) {
        const char* code = mfc::g_smileyCodes[row][column];
        if (!*code) continue;
        const size_t position = Next(row, column, from);
        // The smallest position wins; at equal positions a code tried later replaces the earlier
        // one.
        if (position < m_length && position <= bestPosition) {
          bestPosition = position;
          bestLength = std::strlen(code);
          bestRow = row;
        }
        if (bestRow >= 2 && bestPosition == from) break;
      }
    }
    if (bestRow < 0) return false;
    match = {bestPosition, bestLength, bestRow};
    return true;
  }

 private:
  // The first occurrence of the code at or after `from`, m_length for none.
  size_t Next(int row, int column, size_t from) {
    size_t& next = m_next[row][column];
    // Holds only while `from` never goes back between calls: a smaller value would get the
    // remembered place and miss an earlier one.
    if (next != kNotSearched && next >= from) return next;
    const char* code = mfc::g_smileyCodes[row][column];
    const size_t codeLength = std::strlen(code);
    // Stored before the search, so a code that does not occur again is not searched for again.
    next = m_length;
    // Adding on the left avoids a subtraction that would wrap round when the code is longer than
    // the text.
    for (size_t at = from; at + codeLength <= m_length; ++at) {
      size_t i = 0;
      while (i < codeLength && m_text[at + i] == static_cast<WideChar>(static_cast<unsigned char>(code[i]))) ++i;
      if (i == codeLength) {
        next = at;
        break;
      }
    }
    return next;
  }

  const WideChar* m_text;
  size_t m_length;
  size_t m_next[mfc::kSmileyCount][mfc::kSmileyCodesPerRow];
};

}  // namespace

bool FindSmileyCode(const WideChar* text, size_t length, SMILEY_MATCH& match) {
  return SmileyScanner(text, length).Find(0, match);
}

// If ":)" is a code of row 3, "hi :) yo" gives "hi " with -1, an empty text with 3, and " yo" with
// -1. Empty text gives no pieces, and after maxSmileys smileys the rest stays one plain piece,
// codes included.
std::vector<MESSAGE_PIECE> SplitSmileys(const WideChar* text, size_t length, size_t maxSmileys) {
  std::vector<MESSAGE_PIECE> pieces;
  SmileyScanner scanner(text, length);
  size_t from = 0;
  size_t smileys = 0;
  while (from < length) {
    SMILEY_MATCH match{};
    if (smileys == maxSmileys || !scanner.Find(from, match)) {
      pieces.push_back({WideString(text + from, length - from), -1});
      break;
    }
    if (match.position > from) pieces.push_back({WideString(text + from, match.position - from), -1});
    pieces.push_back({WideString(), match.row});
    ++smileys;
    // Empty codes are skipped in the search, so the match has a length and the loop always moves
    // forward.
    from = match.position + match.length;
  }
  return pieces;
}

uint32_t MakeFormatFlags(const TEXT_FORMAT& format) {
  uint32_t flags = 0;
  // The colour goes above the low byte: 0x0000FF becomes 0x00FF00 before the flag bits are added.
  // The automatic colour is expressed by leaving the custom colour bit out.
  if (format.color != kAutomaticColor) flags |= kFormatCustomColor | (format.color << 8);
  if (format.bold) flags |= kFormatBold;
  if (format.italic) flags |= kFormatItalic;
  if (format.underline) flags |= kFormatUnderline;
  return flags;
}

TEXT_FORMAT ReadFormatFlags(uint32_t flags) {
  TEXT_FORMAT format;
  format.bold = (flags & kFormatBold) != 0;
  format.italic = (flags & kFormatItalic) != 0;
  format.underline = (flags & kFormatUnderline) != 0;
  format.strikeout = (flags & kFormatStrikeout) != 0;
  // The shift drops the low byte with the flags and restores the colour. Without the bit, the
  // colour keeps the initial value of TEXT_FORMAT.
  if (flags & kFormatCustomColor) format.color = flags >> 8;
  return format;
}

int MakeFontEffects(bool bold, bool italic, bool underline) {
  return (bold ? kFormatBold : 0) | (italic ? kFormatItalic : 0) | (underline ? kFormatUnderline : 0);
}

std::string FormatMessageTime(const std::tm* local) {
  if (!local) return {};
  char text[128];
  // Date and time follow the C locale in force, with two blanks at the end to set off what comes
  // next. strftime returns 0 if the text does not fit, which gives an empty string.
  const size_t length = std::strftime(text, sizeof text, "%x, %X  ", local);
  return std::string(text, length);
}

std::string FormatMessageTime(uint32_t unixTime) {
  const std::time_t time = static_cast<std::time_t>(unixTime);
  // localtime returns null for a time it cannot convert; the other overload turns that into an
  // empty string.
  return FormatMessageTime(std::localtime(&time));
}

WideString MakeConversationCaption(const std::string& timeText, bool outgoing, const std::string& senderName) {
  WideString caption = ToWide(timeText + (outgoing ? std::string("You say:") : senderName + " says:"));
  if (caption.size() > kCaptionLimit) {
    // The limit counts UTF-16 units, and the result can be one unit shorter than it.
    size_t cut = kCaptionLimit;
    // Never half a surrogate pair.
    if (caption[cut - 1] >= 0xD800 && caption[cut - 1] <= 0xDBFF) --cut;
    caption.resize(cut);
  }
  return caption;
}

std::string MakeArchiveRow(const std::string& timeText, bool outgoing, const std::string& contactName) {
  std::string row = timeText + (outgoing ? std::string("  You:") : "  " + contactName + ":");
  // The limit counts bytes of the whole row, so a long contact name loses its end and the colon.
  if (row.size() > kArchiveRowLimit) row.resize(kArchiveRowLimit);
  return row;
}
