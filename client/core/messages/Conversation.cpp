/*
 * Builds conversation entries in a rich edit control and sends the input's text as an instant
 * message. SendInstantMessage passes the record to the master window and, once it is accepted,
 * calls AddConversationEntry, which makes the caption, notifies, records the history and ends in
 * AppendMessageText. That function writes at the end of the control and formats afterwards by
 * character positions. The helpers work on the control's one selection, so the caret goes back to
 * the end before each insertion.
 */
#include "messages/Conversation.h"

#include <richedit.h>

#include <lmshell/Pickers.h>
#include <lmshell/SmileyCodes.h>

#include <clocale>
#include <cstring>

#include "session/ClientHelpers.h"
#include "session/HistoryManager.h"
#include "session/Notifier.h"
#include "model/MasterMessages.h"

namespace {

constexpr LONG kEntryIndent = 85;    // twips
constexpr LONG kCaptionIndent = 20;  // twips
constexpr LONG kCaptionOffset = 65;  // twips

MESSAGE_BEEP_FUNCTION g_beep = nullptr;

size_t WideLength(const WideChar* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

struct STREAM_SOURCE {
  const BYTE* bytes;
  LONG left;
};

// The control calls this repeatedly until it gets 0 bytes. The source's pointer and remaining
// count move on with each call, and returning 0 reports no error.
DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<STREAM_SOURCE*>(cookie);
  const LONG count = wanted < source->left ? wanted : source->left;
  std::memcpy(buffer, source->bytes, static_cast<size_t>(count));
  source->bytes += count;
  source->left -= count;
  *given = count;
  return 0;
}

// The end of the text (before the control's last paragraph mark); the caret
// goes there.
LONG MoveToEnd(CRichEditCtrl& control) {
  control.SetSel(-1, -1);
  CHARRANGE range = {};
  control.GetSel(range);
  return range.cpMax;
}

// Inserts UTF-16 plain text at the caret; a text that looks like rich text
// stays text.
void InsertPlainText(CRichEditCtrl& control, const WideChar* text, size_t length) {
  if (length == 0) return;
  // The stream counts bytes, so 5 characters are 10 bytes. The source can live on the stack
  // because SendMessage returns after the streaming is done.
  STREAM_SOURCE source = {reinterpret_cast<const BYTE*>(text), static_cast<LONG>(length * sizeof(WideChar))};
  EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, &ReadSource};
  // SF_TEXT keeps rich text codes literal, and SFF_SELECTION replaces the selection, so the caret
  // must stand where the text belongs.
  control.SendMessage(EM_STREAMIN, SF_TEXT | SF_UNICODE | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream));
}

void InsertPlainText(CRichEditCtrl& control, const WideString& text) { InsertPlainText(control, text.data(), text.size()); }

const WideString kLineBreak = {'\r', '\n'};

void SetCharFormat(CRichEditCtrl& control, LONG start, LONG end, const TEXT_FORMAT& format) {
  CHARFORMAT2A chars = {};
  chars.cbSize = sizeof chars;
  // The mask names all these attributes, so those not set in the format are switched off instead
  // of carried over from the text before.
  chars.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
  chars.dwEffects = (format.bold ? CFE_BOLD : 0) | (format.italic ? CFE_ITALIC : 0) |
                    (format.underline ? CFE_UNDERLINE : 0) | (format.strikeout ? CFE_STRIKEOUT : 0);
  if (format.color == kAutomaticColor)
    chars.dwEffects |= CFE_AUTOCOLOR;
  else
    chars.crTextColor = format.color;
  control.SetSel(start, end);
  control.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&chars));
}

void SetIndents(CRichEditCtrl& control, LONG start, LONG end, LONG indent, LONG offset) {
  PARAFORMAT2 paragraph = {};
  paragraph.cbSize = sizeof paragraph;
  paragraph.dwMask = PFM_STARTINDENT | PFM_OFFSET;
  paragraph.dxStartIndent = indent;
  paragraph.dxOffset = offset;
  control.SetSel(start, end);
  control.SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
}

// The smiley's picture at the caret; where it cannot be made, its code as
// text, so that the message keeps every character.
void InsertSmiley(mfc::CRichEditViewEx* view, mfc::CSmileyPopup& images, int row) {
  CRichEditCtrl& control = view->GetRichEditCtrl();
  COLORREF background = ::GetSysColor(COLOR_WINDOW);
  bool inserted = false;
  if (HBITMAP picture = images.GetImage(row, background)) {
    // An exception leaves inserted false, so the code is written as text instead; the bitmap is
    // deleted either way.
    try {
      view->InsertBitmap(picture, row);
      inserted = true;
    } catch (CException* e) {
      TRACE("AppendMessageText: a smiley picture cannot be inserted\n");
      e->Delete();
    }
    ::DeleteObject(picture);
  }
  if (!inserted) {
    const char* code = mfc::g_smileyCodes[row][0];
    const WideString text(code, code + std::strlen(code));
    InsertPlainText(control, text);
  }
  MoveToEnd(control);
}

}  // namespace

void AppendMessageText(mfc::CRichEditViewEx* view, const WideString& caption, const WideChar* text,
                       uint32_t formatFlags) {
  if (!view || !view->m_hWnd) return;
  CRichEditCtrl& control = view->GetRichEditCtrl();
  // Drawing stays off while the selection jumps about, and is turned on again with a full repaint
  // at the end.
  view->SetRedraw(FALSE);
  const int linesBefore = control.GetLineCount();

  // Everything is added behind this position, so it stays valid as the entry's start.
  const LONG entryStart = MoveToEnd(control);
  InsertPlainText(control, caption + kLineBreak);
  const LONG captionEnd = MoveToEnd(control);
  TEXT_FORMAT captionFormat;
  captionFormat.color = kCaptionColor;
  SetCharFormat(control, entryStart, captionEnd, captionFormat);

  if (text) {
    MoveToEnd(control);
    const size_t length = WideLength(text);
    // An empty text still takes a line of its own, whereas a null text leaves the entry with its
    // caption only.
    if (length == 0) {
      InsertPlainText(control, kLineBreak);
    } else {
      // The text with its first codes as pictures; the line break that ends
      // it comes with the entry's end.
      mfc::CSmileyPopup images;
      for (const MESSAGE_PIECE& piece : SplitSmileys(text, length, kMaxSmileyPictures)) {
        if (piece.smiley >= 0)
          InsertSmiley(view, images, piece.smiley);
        else
          InsertPlainText(control, piece.text);
        MoveToEnd(control);
      }
    }
    // One format goes over the whole text after the pieces are in, from the caption's end to the
    // new end.
    SetCharFormat(control, captionEnd, MoveToEnd(control), ReadFormatFlags(formatFlags));
  }

  const LONG entryEnd = MoveToEnd(control);
  SetIndents(control, entryStart, entryEnd, kEntryIndent, 0);
  // Must follow the call for the whole entry, which would overwrite it. The caption starts at 20
  // twips and its wrapped lines at 20 + 65 = 85, level with the text below.
  SetIndents(control, entryStart, entryStart, kCaptionIndent, kCaptionOffset);
  MoveToEnd(control);
  InsertPlainText(control, kLineBreak);

  control.SetSel(entryStart, entryStart);
  // Counted after wrapping: growing from 10 lines to 13 scrolls by 5.
  view->ScrollDown(control.GetLineCount() - linesBefore + 2);
  view->SetRedraw(TRUE);
  view->Invalidate();
  view->UpdateWindow();
}

void AddConversationEntry(mfc::CRichEditViewEx* view, uint32_t peerId, const WideChar* text, uint32_t formatFlags,
                          uint32_t time, CHistoryManager* history, bool outgoing, const std::string& senderName,
                          bool noAlert) {
  std::string timeText;
  if (time != kNoMessageTime) {
    // Takes the user's locale for times before the time is formatted.
    std::setlocale(LC_TIME, "");
    timeText = FormatMessageTime(time);
  }
  const WideString caption = MakeConversationCaption(timeText, outgoing, senderName);
  if (!outgoing && time != kNoMessageTime) g_notifier.NotifyMessage(peerId, senderName, text, noAlert);
  static const WideChar kEmpty[1] = {0};
  // The history gets an empty string for a null text, while the view gets the null itself and
  // shows just the caption.
  if (history) history->AppendHistoryRecord(peerId, text ? text : kEmpty, time, outgoing ? 1 : 0);
  AppendMessageText(view, caption, text, formatFlags);
}

int SendInstantMessage(HWND master, uint32_t peerId, uint32_t ownId, CRichViewInput* input,
                       mfc::CRichEditViewEx* conversation, CHistoryManager* history) {
  if (!input || !input->m_hWnd || input->GetWindowTextLengthA() <= 0) return 0;
  WideString text = input->ReadMessageText();
  // A control that reports some length can still yield no message text, so the result is tested as
  // well.
  if (text.empty()) return 0;

  TEXT_FORMAT format;
  format.bold = input->IsBold() != FALSE;
  format.italic = input->IsItalic() != FALSE;
  format.underline = input->IsUnderline() != FALSE;
  format.color = input->GetStoredColor();

  MSG_INSTANT_MESSAGE_RECORD record{};
  record.type = MSG_INSTANT_MESSAGE;
  record.variant = MakeFormatFlags(format);
  record.from = ownId;
  record.to = peerId;
  record.time = GetUnixTime();
  record.reserved = 0;
  // Points into the local text, which has to stay unchanged until SendMessage returns.
  record.text = text.data();
  // The record stays ours: the master window queues a copy.
  if (!::SendMessageA(master, WM_MASTER_SEND_RECORD, reinterpret_cast<WPARAM>(&record), 0)) return 0;

  // Reuses the record's flags and time, so the view and the history match what was sent. The
  // sender name is empty because outgoing captions do not use it.
  AddConversationEntry(conversation, peerId, text.c_str(), record.variant, record.time, history, true, std::string(),
                       true);
  input->SetTextW(L"");
  return 1;
}

// Passing null brings back MessageBeep.
void SetMessageBeepFunction(MESSAGE_BEEP_FUNCTION function) { g_beep = function; }

void MessageWindowBeep() {
  if (g_beep)
    g_beep(0);
  else
    ::MessageBeep(0);
}
