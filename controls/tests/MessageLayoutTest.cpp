// Layout of the message box in pixels, over a table of button sets,
// default buttons, icons and check boxes; the text measures 200 by 30.
#include "MessageLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace mfc::logic;

// These repeat the Win32 values, so the test needs no Windows header. Those headers define the
// same names as macros.
constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                   MB_RETRYCANCEL = 5, MB_ICONQUESTION = 0x20, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                   MB_HELP = 0x4000;

// askedWidth, if given, receives the width offered to the text. The callback keeps the pointer, so
// the variable must live as long as the returned metrics are used.
MessageMetrics Metrics(int* askedWidth = nullptr, int checkWidth = 90) {
    MessageMetrics m;
    m.screenWidth = 1024;
    m.iconWidth = 32;
    m.iconHeight = 32;
    m.measureText = [askedWidth](int maxWidth, int& w, int& h) {
        if (askedWidth)
            *askedWidth = maxWidth;
        w = 200;
        h = 30;
    };
    m.measureCheck = [checkWidth](int, int) { return checkWidth; };
    return m;
}

std::vector<int> ButtonIds(const MessageLayout& layout) {
    std::vector<int> ids;
    for (const MessageItem& item : layout.items) {
        if (item.kind == MessageItem::Button)
            ids.push_back(item.id);
    }
    return ids;
}

// Null when the item is absent. The result points into layout, which must outlive its use.
const MessageItem* Find(const MessageLayout& layout, int id) {
    for (const MessageItem& item : layout.items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Ids are compared in item order: Yes to All (22) comes right after Yes (6) and No to All (23)
// right after No (7), and neither is added to a set without those buttons. Default buttons count
// from 1, and a number beyond the last button falls back to 1. MB_DEFBUTTON2 is 0x100, so 0x500
// picks the sixth.
TEST(MessageLayout, ButtonSets) {
    const struct {
        const char* name;
        unsigned type;
        std::vector<int> ids;
        int defaultButton;
        bool hasCancel;
        bool singleOk;
    } cases[] = {
        {"OK", MB_OK, {1}, 1, false, true},
        {"Yes to All needs Yes and No", MB_OK | mb::kYesToAll, {1}, 1, false, true},
        {"OK Cancel", MB_OKCANCEL, {1, 2}, 1, true, false},
        {"Yes to All after OK Cancel adds nothing", MB_OKCANCEL | mb::kYesToAll | mb::kNoToAll, {1, 2}, 1, true,
         false},
        {"Abort Retry Ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {3, 4, 5}, 2, false, false},
        {"Yes No Cancel, all of them", MB_YESNOCANCEL | mb::kYesToAll | mb::kNoToAll | MB_HELP,
         {6, 22, 7, 23, 2, 300}, 1, true, false},
        {"Yes No", MB_YESNO | MB_DEFBUTTON2, {6, 7}, 2, false, false},
        {"Yes No and No to All", MB_YESNO | mb::kNoToAll, {6, 7, 23}, 1, false, false},
        {"Retry Cancel", MB_RETRYCANCEL, {4, 2}, 1, true, false},
        {"Continue Abort", mb::kContinueAbort, {21, 3}, 1, false, false},
        {"an unknown set shows OK", 7, {1}, 1, false, true},
        {"a third default button on a two-button box", MB_OKCANCEL | MB_DEFBUTTON3, {1, 2}, 1, true, false},
        {"the sixth default button", MB_YESNOCANCEL | mb::kYesToAll | mb::kNoToAll | MB_HELP | 0x500,
         {6, 22, 7, 23, 2, 300}, 6, true, false},
    };
    for (const auto& c : cases) {
        const MessageLayout layout = LayOutMessage(c.type, Metrics());
        EXPECT_EQ(ButtonIds(layout), c.ids) << c.name;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << c.name;
        EXPECT_EQ(layout.hasCancel, c.hasCancel) << c.name;
        EXPECT_EQ(layout.singleOk, c.singleOk) << c.name;
        EXPECT_EQ(layout.focusId, c.ids[static_cast<size_t>(c.defaultButton - 1)]) << c.name;
        // Counts the flagged items, since focusId alone would not reveal a second default.
        int defaults = 0;
        for (const MessageItem& item : layout.items)
            defaults += item.isDefault;
        EXPECT_EQ(defaults, 1) << c.name;
    }
}

// A button is 82 wide with 6 between, hence the steps of 88: the sixth starts at 16 + 440 = 456
// and ends at 538, 16 short of the dialog's edge. The text rectangle is the measured 200 by 30
// plus 12 and 5.
TEST(MessageLayout, SixButtonsInOneCentredRow) {
    const MessageLayout layout = LayOutMessage(MB_YESNOCANCEL | mb::kYesToAll | mb::kNoToAll | MB_HELP, Metrics());
    // Text (16, 16, 228, 51); row y0 = 59, 6 * 88 - 6 = 522 wide; the dialog
    // is 522 + 32 wide, so the row starts at 16.
    EXPECT_EQ(layout.dialog, (Rect{0, 0, 554, 92}));
    EXPECT_EQ(Find(layout, mfc::logic::id::kText)->rect, (Rect{16, 16, 228, 51}));
    EXPECT_EQ(Find(layout, 6)->rect, (Rect{16, 59, 98, 82}));
    EXPECT_EQ(Find(layout, 300)->rect, (Rect{16 + 5 * 88, 59, 16 + 5 * 88 + 82, 82}));
}

TEST(MessageLayout, OneButtonUnderAWideText) {
    const MessageLayout layout = LayOutMessage(MB_OK, Metrics());
    // Dialog as wide as the text (228); the 82-wide row centred: (228 - 82) / 2.
    EXPECT_EQ(layout.dialog, (Rect{0, 0, 228, 92}));
    EXPECT_EQ(Find(layout, 1)->rect, (Rect{73, 59, 155, 82}));
    EXPECT_EQ(layout.icon, 0);
}

// The icon's rectangle is 34 wide, two more than the icon. The text moves from 16 to 56 and keeps
// its width of 212, ending at 268, 8 short of the dialog's 276. The width offered to it drops from
// 612 to 564.
TEST(MessageLayout, AnIconMovesTheTextAndNarrowsIt) {
    int asked = 0;
    const MessageLayout layout = LayOutMessage(MB_OK | MB_ICONQUESTION, Metrics(&asked));
    EXPECT_EQ(asked, 1024 / 2 - 32 + 84);
    EXPECT_EQ(layout.icon, 2);
    EXPECT_EQ(Find(layout, mfc::logic::id::kIcon)->rect, (Rect{8, 8, 42, 42}));
    EXPECT_EQ(Find(layout, mfc::logic::id::kText)->rect, (Rect{56, 16, 268, 51}));
    EXPECT_EQ(layout.dialog.right, 228 + 32 + 16);
    LayOutMessage(MB_OK, Metrics(&asked));
    EXPECT_EQ(asked, 1024 / 2 + 100);
    // An unknown icon value shows none.
    EXPECT_EQ(LayOutMessage(MB_OK | 0x50, Metrics()).icon, 0);
}

// A text 30 high ends at 51, below the icon's 42, so only a shorter text lets the icon decide
// where the row starts: 42 + 8 = 50.
TEST(MessageLayout, ATallIconPushesTheButtonsDown) {
    MessageMetrics m = Metrics();
    m.measureText = [](int, int& w, int& h) {
        w = 200;
        h = 10;
    };
    const MessageLayout layout = LayOutMessage(MB_OK | 0x10, m);
    // Text bottom 31, icon bottom 42: the row starts at 50.
    EXPECT_EQ(Find(layout, 1)->rect.top, 50);
}

// The row ends at 82, the box starts 12 lower and is 16 high, and the dialog ends 8 below it at
// 118. The box is a third wider than its measured caption: 90 gives 120, 300 gives 400. Buttons
// stay centred in the 228 of the text even when the box widens the dialog: OK at (228 - 82) / 2 =
// 73, and Yes and No, 170 together, at 29.
TEST(MessageLayout, TheCheckBoxGoesBelowTheCentredRow) {
    const struct {
        const char* name;
        unsigned type;
        int checkWidth;
        int caption;
        Rect box;
        Rect dialog;
        int firstButtonLeft;
    } cases[] = {
        {"ask again", MB_YESNO | mb::kDoNotAskAgain, 90, capDoNotAsk, {17, 94, 137, 110}, {0, 0, 228, 118}, 29},
        {"show again loses to ask again", MB_OK | mb::kDoNotAskAgain | mb::kDoNotShowAgain, 90, capDoNotAsk,
         {17, 94, 137, 110}, {0, 0, 228, 118}, 73},
        {"show again", MB_OK | mb::kDoNotShowAgain, 90, capDoNotShow, {17, 94, 137, 110}, {0, 0, 228, 118}, 73},
        {"a wide caption widens the dialog and leaves the buttons", MB_OK | mb::kDoNotShowAgain, 300,
         capDoNotShow, {17, 94, 417, 110}, {0, 0, 417, 118}, 73},
    };
    for (const auto& c : cases) {
        const MessageLayout layout = LayOutMessage(c.type, Metrics(nullptr, c.checkWidth));
        const MessageItem* box = Find(layout, mfc::logic::id::kCheck);
        // Ends the test if the box is missing, because the checks below read through the pointer.
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->caption, c.caption) << c.name;
        EXPECT_EQ(box->rect, c.box) << c.name;
        EXPECT_EQ(layout.dialog, c.dialog) << c.name;
        // These boxes have no icon, so the first button is item 1 and the check box must not come
        // before it.
        EXPECT_EQ(layout.items[1 + 0].kind, MessageItem::Button) << c.name;
        EXPECT_EQ(layout.items[1].rect.left, c.firstButtonLeft) << c.name;
    }
    EXPECT_EQ(Find(LayOutMessage(MB_OK, Metrics()), mfc::logic::id::kCheck), nullptr);
}

}  // namespace
