// Smiley codes in message texts, format flags, captions and archive rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "messages/MessageText.h"

namespace {

WideString W(const std::string& ascii) { return WideString(ascii.begin(), ascii.end()); }

// The pieces as one text: plain text as it is, each smiley as "[row]".
std::string Show(const std::vector<MESSAGE_PIECE>& pieces) {
  std::string shown;
  for (const MESSAGE_PIECE& piece : pieces) {
    if (piece.smiley >= 0) {
      shown += "[" + std::to_string(piece.smiley) + "]";
      continue;
    }
    EXPECT_FALSE(piece.text.empty());
    for (WideChar c : piece.text) shown += static_cast<char>(c);
  }
  return shown;
}

TEST(MessageText, SmileysInText) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"hello", "hello"},
      {":)", "[0]"},                           // a text of one code only
      {"a:)b", "a[0]b"},
      {":):(", "[0][1]"},                      // adjacent codes
      {"Hi :) and ;-)", "Hi [0] and [2]"},
      {":))", "[14]"},                         // equal positions: the later row wins
      {":-))", "[14]"},
      {"x:-((", "x[13]"},
      {"(:", "[0]"},                           // the last code of a row
      {":o)", "[25]"},                         // row 8 best at 0, row 25's first code still examined
      {":O)", "[8])"},                         // ... but no longer its third one
      {";-(", "[1]"},                          // below row 2 every code is examined
      {":d :P", ":d [7]"},                     // case-sensitive
      {"@};-@};-", "[21][21]"},
      {"3:-O", "[20]"},
  };
  for (const auto& c : cases) {
    const WideString text = W(c.text);
    EXPECT_EQ(Show(SplitSmileys(text.data(), text.size())), c.shown) << c.text;
  }
}

TEST(MessageText, FindReportsPositionAndLength) {
  const WideString text = W("ab :-D");
  SMILEY_MATCH match{};
  ASSERT_TRUE(FindSmileyCode(text.data(), text.size(), match));
  EXPECT_EQ(match.position, 3u);
  EXPECT_EQ(match.length, 3u);
  EXPECT_EQ(match.row, 3);
  EXPECT_FALSE(FindSmileyCode(text.data(), 2, match));
}

// Seconds per split of the text with no cap on its smileys: the least of a
// few rounds, each of enough splits to take a while.
double SplitSeconds(const WideString& text) {
  using Clock = std::chrono::steady_clock;
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const Clock::time_point start = Clock::now();
    int splits = 0;
    double elapsed = 0;
    do {
      EXPECT_FALSE(SplitSmileys(text.data(), text.size(), SIZE_MAX).empty());
      ++splits;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.05);
    best = std::min(best, elapsed / splits);
  }
  return best;
}

WideString Repeated(const char* part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return W(text);
}

TEST(MessageText, LongTextFullOfCodes) {
  const WideString wide = Repeated(":)", 2048);
  const std::vector<MESSAGE_PIECE> pieces = SplitSmileys(wide.data(), wide.size(), SIZE_MAX);
  ASSERT_EQ(pieces.size(), 2048u);
  for (const MESSAGE_PIECE& piece : pieces) EXPECT_EQ(piece.smiley, 0);

  // Linear time: four times the codes take about four times as long, far
  // from the sixteen times of a search that starts over for every code.
  for (const char* part : {":)", "ab:-D", "x"}) {
    const double one = SplitSeconds(Repeated(part, 256));
    const double four = SplitSeconds(Repeated(part, 1024));
    EXPECT_LT(four, 4 * one * 2.5) << part << ": " << one << " s, then " << four << " s";
  }
}

TEST(MessageText, OnlyTheFirstCodesBecomeSmileys) {
  const struct {
    const char* text;
    size_t maxSmileys;
    const char* shown;
  } cases[] = {
      {"a:)b:(c;)d", 2, "a[0]b[1]c;)d"},
      {"a:)b:(c;)d", 3, "a[0]b[1]c[2]d"},
      {":):(", 1, "[0]:("},  // the rest right after the last smiley
      {":)", 0, ":)"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const WideString text = W(c.text);
    EXPECT_EQ(Show(SplitSmileys(text.data(), text.size(), c.maxSmileys)), c.shown) << c.text << " " << c.maxSmileys;
  }

  // A peer's message of 8,000 codes: the first 64 as smileys, the other codes
  // as one text, nothing lost.
  const WideString flood = Repeated(":)", 8000);
  const std::vector<MESSAGE_PIECE> pieces = SplitSmileys(flood.data(), flood.size());
  ASSERT_EQ(pieces.size(), kMaxSmileyPictures + 1);
  for (size_t i = 0; i < kMaxSmileyPictures; ++i) EXPECT_EQ(pieces[i].smiley, 0) << i;
  EXPECT_EQ(pieces.back().smiley, -1);
  EXPECT_EQ(pieces.back().text, Repeated(":)", 8000 - static_cast<int>(kMaxSmileyPictures)));
}

TEST(MessageText, TheCaptionsCutNeverSplitsASurrogatePair) {
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600 in UTF-8
  const WideString pair = ToWide(face);
  if (pair.size() != 2) GTEST_SKIP() << "the narrow code page has no UTF-8";
  // The pair across the cut after unit 251 goes whole; one just before it stays.
  EXPECT_EQ(MakeConversationCaption("", false, std::string(250, 'n') + face + "x"), W(std::string(250, 'n')));
  EXPECT_EQ(MakeConversationCaption("", false, std::string(249, 'n') + face + "x"), W(std::string(249, 'n')) + pair);
}

TEST(MessageText, FormatFlags) {
  const struct {
    TEXT_FORMAT format;
    uint32_t flags;
  } cases[] = {
      {{}, 0x00},
      {{true, false, false, false, kAutomaticColor}, 0x02},
      {{false, true, true, false, kAutomaticColor}, 0x0C},
      {{true, true, true, true, kAutomaticColor}, 0x0E},  // strikeout is never sent
      {{false, false, false, false, 0x00332211}, 0x33221101},
      {{true, false, true, false, 0x000000FF}, 0x0000FF0B},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeFormatFlags(c.format), c.flags) << std::hex << c.flags;

  const TEXT_FORMAT custom = ReadFormatFlags(0x33221111);
  EXPECT_EQ(custom.color, 0x00332211u);
  EXPECT_TRUE(custom.strikeout);
  EXPECT_FALSE(custom.bold || custom.italic || custom.underline);
  const TEXT_FORMAT all = ReadFormatFlags(0x1E);
  EXPECT_TRUE(all.bold && all.italic && all.underline && all.strikeout);
  EXPECT_EQ(all.color, kAutomaticColor);
  // Without bit 0 the high bits name no colour.
  EXPECT_EQ(ReadFormatFlags(0xABCDEF00).color, kAutomaticColor);

  EXPECT_EQ(MakeFontEffects(true, false, true), 10);
  EXPECT_EQ(MakeFontEffects(false, true, false), 4);
}

TEST(MessageText, CaptionsAndRows) {
  std::tm local{};
  local.tm_year = 70;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 10;
  local.tm_min = 17;
  local.tm_sec = 36;
  const std::string time = FormatMessageTime(&local);  // the "C" locale
  EXPECT_EQ(time, "01/02/70, 10:17:36  ");
  EXPECT_EQ(FormatMessageTime(nullptr), "");

  EXPECT_EQ(MakeConversationCaption(time, true, "bob"), W("01/02/70, 10:17:36  You say:"));
  EXPECT_EQ(MakeConversationCaption(time, false, "bob"), W("01/02/70, 10:17:36  bob says:"));
  EXPECT_EQ(MakeConversationCaption("", false, "bob"), W("bob says:"));
  const WideString cut = MakeConversationCaption(time, false, std::string(400, 'n'));
  EXPECT_EQ(cut.size(), 251u);
  EXPECT_EQ(cut, W(time + std::string(251 - time.size(), 'n')));

  EXPECT_EQ(MakeArchiveRow(time, true, "bob"), "01/02/70, 10:17:36    You:");
  EXPECT_EQ(MakeArchiveRow(time, false, "bob"), "01/02/70, 10:17:36    bob:");
  EXPECT_EQ(MakeArchiveRow("", false, "bob"), "  bob:");
  EXPECT_EQ(MakeArchiveRow(time, false, std::string(300, 'n')).size(), 255u);
}

}  // namespace
