// The three conversation operations that the message window and the call
// window's chat share: AppendMessageText writes one entry (caption, text with
// its smileys as pictures, formats) into a conversation view,
// AddConversationEntry adds the caption's time, the history record and the
// message notification, and SendInstantMessage hands the input's text to the
// master window as an instant message.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "messages/MessageText.h"
#include "messages/RichViews.h"

class CHistoryManager;

// The time of an entry that shows none (the welcome entry).
constexpr uint32_t kNoMessageTime = 0xFFFFFFFF;
// The colour of captions.
constexpr COLORREF kCaptionColor = 0x00002AA5;

// Appends one entry at the end of the view: the caption and a line break in
// the caption colour, then (with a text) the text in its format with its
// first kMaxSmileyPictures smiley codes shown as their pictures (the others
// stay text), then a line break; the caret goes to the entry's start and the
// view scrolls down by the entry's lines and 2. Texts are inserted as plain
// text, never read as rich text.
void AppendMessageText(mfc::CRichEditViewEx* view, const WideString& caption, const WideChar* text, uint32_t formatFlags);

// The caption (the local time unless the time is kNoMessageTime, then "You
// say:" or the sender's name and " says:"), the message notification for an
// incoming entry with a time, the history record when a history is given,
// and AppendMessageText.
void AddConversationEntry(mfc::CRichEditViewEx* view, uint32_t peerId, const WideChar* text, uint32_t formatFlags,
                          uint32_t time, CHistoryManager* history, bool outgoing, const std::string& senderName,
                          bool noAlert);

// Sends the input's text (format flags from the input) to the peer through
// the master window; when it is queued, adds the outgoing entry and empties
// the input. Non-zero when the master window queued the record; 0 for an
// input without text or a record that could not be queued (the input keeps
// its text).
int SendInstantMessage(HWND master, uint32_t peerId, uint32_t ownId, CRichViewInput* input,
                       mfc::CRichEditViewEx* conversation, CHistoryManager* history);

// The beep of a refused send (MessageBeep(0) unless a test binds its own).
typedef void (*MESSAGE_BEEP_FUNCTION)(UINT type);
void SetMessageBeepFunction(MESSAGE_BEEP_FUNCTION function);
void MessageWindowBeep();
