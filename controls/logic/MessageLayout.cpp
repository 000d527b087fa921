/*
 * Turns a message-box type and a set of measurements into a finished layout: item rectangles, the
 * default button, the focus and the dialog size. LayOutMessage works from top to bottom, placing
 * icon and text, then the button row, then an optional check box, and enlarges the dialog
 * rectangle as it goes. ButtonsOf supplies the buttons, and their order there fixes both their
 * place in the row and their number as default button.
 */
#include "MessageLayout.h"

#include <algorithm>

namespace mfc::logic {

namespace {

constexpr unsigned kOkCancelSet = 1, kAbortRetryIgnoreSet = 2, kYesNoCancelSet = 3, kYesNoSet = 4,
                   kRetryCancelSet = 5;
constexpr unsigned kHelpFlag = 0x4000;
// Distance from one button's left edge to the next: 82 pixels of button and a gap of 6.
constexpr int kPitch = 88;

struct ButtonSpec {
    int id;
    int caption;
};

std::vector<ButtonSpec> ButtonsOf(unsigned type, bool& hasCancel, bool& singleOk) {
    const unsigned set = type & 0xF;
    hasCancel = set == kOkCancelSet || set == kYesNoCancelSet || set == kRetryCancelSet;
    singleOk = false;
    std::vector<ButtonSpec> buttons;
    switch (set) {
    case kOkCancelSet:
        buttons = {{id::kOk, capOk}, {id::kCancel, capCancel}};
        break;
    case kAbortRetryIgnoreSet:
        buttons = {{id::kAbort, capAbort}, {id::kRetry, capRetry}, {id::kIgnore, capIgnore}};
        break;
    case kYesNoCancelSet:
    case kYesNoSet:
        buttons.push_back({id::kYes, capYes});
        if (type & mb::kYesToAll)
            buttons.push_back({id::kYesToAll, capYesToAll});
        buttons.push_back({id::kNo, capNo});
        if (type & mb::kNoToAll)
            buttons.push_back({id::kNoToAll, capNoToAll});
        if (set == kYesNoCancelSet)
            buttons.push_back({id::kCancel, capCancel});
        break;
    case kRetryCancelSet:
        buttons = {{id::kRetry, capRetry}, {id::kCancel, capCancel}};
        break;
    case mb::kContinueAbort:
        buttons = {{id::kContinue, capContinue}, {id::kAbort, capAbort}};
        break;
    default:  // MB_OK and any unknown set: a single OK button
        buttons = {{id::kOk, capOk}};
        singleOk = true;
        break;
    }
    // Added last so that the numbers of the other buttons do not change.
    if (type & kHelpFlag)
        buttons.push_back({id::kHelp, capHelp});
    return buttons;
}

}  // namespace

MessageLayout LayOutMessage(unsigned type, const MessageMetrics& m) {
    MessageLayout layout{};
    const unsigned iconBits = type & 0xF0;
    layout.icon = (iconBits >= 0x10 && iconBits <= 0x40) ? static_cast<int>(iconBits >> 4) : 0;

    const int maxWidth = iconBits ? m.screenWidth / 2 - m.iconWidth + 84 : m.screenWidth / 2 + 100;
    int tw = 0;
    int th = 0;
    m.measureText(maxWidth, tw, th);
    Rect text{16, 16, tw + 28, th + 21};
    Rect dialog{0, 0, tw + 28, th + 21};
    int iconBottom = 0;
    if (layout.icon) {
        // Must use text.right before the shift below. With tw 200 and an icon 32 wide, the dialog
        // ends at 276 and the shifted text at 268.
        dialog.right = text.right + m.iconWidth + 16;
        text.left += m.iconWidth + 8;
        text.right += m.iconWidth + 8;
        const Rect iconRect{8, 8, m.iconWidth + 10, m.iconHeight + 10};
        iconBottom = iconRect.bottom;
        layout.items.push_back({MessageItem::Icon, id::kIcon, iconRect, -1, false});
    }
    layout.items.push_back({MessageItem::Static, id::kText, text, -1, false});

    const std::vector<ButtonSpec> buttons = ButtonsOf(type, layout.hasCancel, layout.singleOk);
    const int count = static_cast<int>(buttons.size());
    // The row starts below the taller of text and icon: bottoms of 36 and 42 put it at 50.
    const int y0 = std::max(text.bottom, iconBottom) + 8;
    const int rowWidth = count * kPitch - 6;
    dialog.bottom = y0 + 23 + 10;
    // Leaves at least 16 pixels on both sides of the row. Three buttons take 258, so the dialog is
    // at least 290 wide.
    dialog.right = std::max(dialog.right, rowWidth + 32);

    static constexpr int kDefaultNumber[] = {1, 2, 3, 4, 5, 6};
    const unsigned defBits = (type & 0xF00) >> 8;
    // The bits count from 0 and the buttons from 1, so 0x200 means the third. A number beyond the
    // buttons present falls back to the first, so one button matches in the loop below and sets
    // the focus.
    layout.defaultButton = defBits <= 5 ? kDefaultNumber[defBits] : 1;
    if (layout.defaultButton > count)
        layout.defaultButton = 1;
    layout.focusId = id::kOk;

    // Centred on the width known so far; a wide check box may still widen the dialog below without
    // moving the buttons.
    const int x0 = (dialog.right - rowWidth) / 2;
    for (int i = 0; i < count; ++i) {
        const bool isDefault = i + 1 == layout.defaultButton;
        const Rect rect{x0 + i * kPitch, y0, x0 + i * kPitch + 82, y0 + 23};
        layout.items.push_back({MessageItem::Button, buttons[static_cast<size_t>(i)].id, rect,
                                buttons[static_cast<size_t>(i)].caption, isDefault});
        if (isDefault)
            layout.focusId = buttons[static_cast<size_t>(i)].id;
    }

    if (type & (mb::kDoNotAskAgain | mb::kDoNotShowAgain)) {
        // If both flags are set, the ask variant wins.
        const bool ask = (type & mb::kDoNotAskAgain) != 0;
        layout.checkMode = static_cast<int>(ask ? mb::kDoNotAskAgain : mb::kDoNotShowAgain);
        const int caption = ask ? capDoNotAsk : capDoNotShow;
        const int cw = m.measureCheck(caption, m.screenWidth / 3);
        // The box gets a third more than the measured width: 150 gives a right edge of 217.
        const Rect box{17, y0 + 35, cw + cw / 3 + 17, y0 + 51};
        layout.items.push_back({MessageItem::CheckBox, id::kCheck, box, caption, false});
        dialog.bottom = y0 + 59;
        dialog.right = std::max(dialog.right, box.right);
    }
    layout.dialog = dialog;
    return layout;
}

}  // namespace mfc::logic
