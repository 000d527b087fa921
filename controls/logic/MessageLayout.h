#pragma once
// Layout of the message box with a remembered answer, in pixels: which
// buttons, icon, text and check box it has and where they go. Texts are
// measured by the caller.

#include <functional>
#include <vector>

#include "Geometry.h"

namespace mfc::logic {

// Type flags of the library beyond the system's MB_ flags.
namespace mb {
constexpr unsigned kContinueAbort = 8;  // as button set
constexpr unsigned kDoNotAskAgain = 0x01000000;
constexpr unsigned kDoNotShowAgain = 0x02000000;
constexpr unsigned kYesToAll = 0x04000000;
constexpr unsigned kNoToAll = 0x08000000;
constexpr unsigned kNoSound = 0x80000000;
}  // namespace mb

// Button ids (the system's IDOK .. IDNO and the library's own).
namespace id {
constexpr int kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7;
constexpr int kContinue = 21, kYesToAll = 22, kNoToAll = 23;
constexpr int kHelp = 300, kIcon = 1000, kText = 1001, kCheck = 5555;
}  // namespace id

// Captions: string resources 9001 .. 9013, by their offset from 9001.
enum Caption { capOk, capCancel, capIgnore, capRetry, capAbort, capHelp, capYes, capNo, capContinue,
               capDoNotAsk, capDoNotShow, capYesToAll, capNoToAll, captionCount };

struct MessageItem {
    enum Kind { Button, Static, CheckBox, Icon } kind;
    int id;
    Rect rect;           // pixels
    int caption;         // a Caption, or -1 (the message text, or none)
    bool isDefault;
};

struct MessageLayout {
    std::vector<MessageItem> items;
    Rect dialog;         // (0, 0, width, height)
    int icon;            // 1 hand, 2 question, 3 exclamation, 4 asterisk, 0 none
    int defaultButton;   // 1-based number of the default button
    int focusId;
    bool hasCancel;
    bool singleOk;
    int checkMode;       // 0 none, else kDoNotAskAgain or kDoNotShowAgain
};

struct MessageMetrics {
    int screenWidth;
    int iconWidth, iconHeight;  // SM_CXICON, SM_CYICON
    // Size of the message in a square of maxWidth, word-wrapped.
    std::function<void(int maxWidth, int& width, int& height)> measureText;
    // Width of the check box caption on one line within maxWidth.
    std::function<int(int caption, int maxWidth)> measureCheck;
};

MessageLayout LayOutMessage(unsigned type, const MessageMetrics& metrics);

}  // namespace mfc::logic
