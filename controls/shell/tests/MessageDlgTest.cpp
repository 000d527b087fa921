// The message box under Wine: its buttons, keys and check box, and the
// answer remembered in the application profile.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using lmtest::TimerScript;

// The message box of the test, found by its caption.
HWND Box(const char* caption) { return ::FindWindowA("#32770", caption); }

// The details are copied while the box is open, so they can be checked after it has closed and its
// windows are gone.
struct ButtonInfo {
    int id;
    std::string text;
    bool isDefault;
    CRect rect;
};

// Children are visited in sibling order, so the list shows the order of the buttons in the dialog
// as well as their places.
std::vector<ButtonInfo> Buttons(HWND box) {
    std::vector<ButtonInfo> buttons;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(child, cls, sizeof cls);
        const LONG style = ::GetWindowLongA(child, GWL_STYLE);
        // A check box is also of the class "Button", so the type in the low four bits of the style
        // has to tell it apart.
        if (lstrcmpiA(cls, "Button") != 0 || (style & 0xF) == BS_AUTOCHECKBOX)
            continue;
        char text[64] = "";
        ::GetWindowTextA(child, text, sizeof text);
        CRect rect;
        ::GetWindowRect(child, &rect);
        buttons.push_back({::GetDlgCtrlID(child), text, (style & 0xF) == BS_DEFPUSHBUTTON, rect});
    }
    return buttons;
}

// Clicks a button of the box by id (BM_CLICK goes through the dialog as a press would).
bool Click(const char* caption, int id) {
    // The answer is false as long as the box or its button cannot be found. The click is posted,
    // so this returns before the box acts on it.
    HWND box = Box(caption);
    HWND button = box ? ::GetDlgItem(box, id) : nullptr;
    if (!button)
        return false;
    ::PostMessageA(button, BM_CLICK, 0, 0);
    return true;
}

// The dialog manager turns the Escape key into this IDCANCEL command, which is posted here
// directly. It needs no Cancel button in the box.
bool Escape(const char* caption) {
    HWND box = Box(caption);
    if (!box)
        return false;
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
}

TEST(MessageDlg, SixButtonsInTheirOrderInOneCentredRow) {
    std::vector<ButtonInfo> seen;
    TimerScript script;
    // The first step only takes a snapshot, and the second closes the box. Nothing is checked
    // until MessageDlg has returned.
    script.Then([&] {
        HWND box = Box("Six");
        if (!box)
            return false;
        seen = Buttons(box);
        return true;
    });
    script.Then([] { return Click("Six", mfc::IDNOTOALL); });
    // The script must be running before MessageDlg is called, since that call does not return
    // until the box is closed.
    script.Start();
    const int result = mfc::MessageDlg(nullptr, "Replace the file?", "Six",
                                       MB_YESNOCANCEL | mfc::MB_YESTOALL | mfc::MB_NOTOALL | MB_HELP | mfc::MB_NOSOUND);
    EXPECT_EQ(result, mfc::IDNOTOALL);
    ASSERT_EQ(seen.size(), 6u);
    // The "to all" buttons follow their plain forms, whatever the order of the flags. 300 is the
    // id of the Help button.
    const int ids[] = {IDYES, mfc::IDYESTOALL, IDNO, mfc::IDNOTOALL, IDCANCEL, 300};
    const char* texts[] = {"&Yes", "Yes to &All", "&No", "No to A&ll", "Cancel", "&Help"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].id, ids[i]) << i;
        EXPECT_EQ(seen[i].text, texts[i]) << i;
        // No default button is asked for, so the first one must be it, and no other.
        EXPECT_EQ(seen[i].isDefault, i == 0) << i;
        if (i > 0) {
            EXPECT_EQ(seen[i].rect.top, seen[0].rect.top);
            // Each button starts to the right of where the one before it ends, so they neither
            // touch nor overlap.
            EXPECT_GT(seen[i].rect.left, seen[i - 1].rect.right);
        }
    }
}

// A Yes/No box has no cancel answer, so Escape must leave it open. A box with only OK treats
// Escape as OK, and one with Cancel returns IDCANCEL.
TEST(MessageDlg, EscapeEndsOnlyBoxesThatCanBeCancelled) {
    bool closeGrayed = false;
    bool escapeIgnored = false;
    TimerScript script;
    script.Then([&] {
        HWND box = Box("YesNo");
        if (!box)
            return false;
        // With FALSE the call returns the box's own system menu, whose Close entry must be greyed
        // to match the ignored Escape.
        HMENU menu = ::GetSystemMenu(box, FALSE);
        closeGrayed = (::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        return Escape("YesNo");
    });
    script.Then([&] {
        // The Escape was posted by the step before. Finding the box still open here shows that it
        // had no effect.
        escapeIgnored = Box("YesNo") != nullptr;
        return Click("YesNo", IDNO);
    });
    script.Start();
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Go on?", "YesNo", MB_YESNO | MB_ICONQUESTION | mfc::MB_NOSOUND), IDNO);
    EXPECT_TRUE(closeGrayed);
    EXPECT_TRUE(escapeIgnored);

    TimerScript ok;
    ok.Then([] { return Escape("JustOK"); });
    ok.Start();
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Done.", "JustOK", MB_OK | mfc::MB_NOSOUND), IDOK);

    TimerScript cancel;
    cancel.Then([] { return Escape("OkCancel"); });
    cancel.Start();
    // The third button is asked for as default in a box of two. Escape must still give IDCANCEL.
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Really?", "OkCancel", MB_OKCANCEL | MB_DEFBUTTON3 | mfc::MB_NOSOUND),
              IDCANCEL);
}

TEST(MessageDlg, TheTickedCheckBoxComesBackInTheResult) {
    TimerScript script;
    script.Then([] {
        HWND box = Box("Ask");
        // 5555 is the id of the check box. The step waits until both the box and the check box
        // exist, then sends the click, so the tick is set before the step ends.
        if (!box || !::GetDlgItem(box, 5555))
            return false;
        ::SendMessageA(::GetDlgItem(box, 5555), BM_CLICK, 0, 0);
        return true;
    });
    script.Then([] { return Click("Ask", IDYES); });
    script.Start();
    // The flag is combined with the button's id, so a caller has to separate the two before
    // comparing the answer with IDYES.
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Save?", "Ask", MB_YESNO | mfc::MB_DONOTASKAGAIN | mfc::MB_NOSOUND),
              static_cast<int>(IDYES | mfc::MB_DONOTASKAGAIN));
}

TEST(MessageDlg, AnEmptyCaptionBecomesTheApplicationsTitle) {
    bool found = false;
    TimerScript script;
    script.Then([&] {
        // The result is kept in a variable, so it can be checked after the box has closed.
        found = Box("Error") != nullptr;  // the test program has no title string
        return found && Click("Error", IDOK);
    });
    script.Start();
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Text", "", MB_OK | mfc::MB_NOSOUND), IDOK);
    EXPECT_TRUE(found);
}

// For this combination of flags the check box is left out although it was asked for, and the
// result is the plain button id. The system's box has the same window class, so Box finds it too.
TEST(MessageDlg, AStopSignThatIsSystemModalIsTheSystemsBox) {
    bool noCheckBox = false;
    TimerScript script;
    script.Then([&] {
        HWND box = Box("Fatal");
        if (!box)
            return false;
        noCheckBox = ::GetDlgItem(box, 5555) == nullptr;
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    script.Start();
    EXPECT_EQ(mfc::MessageDlg(nullptr, "Stop.", "Fatal", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL | mfc::MB_DONOTASKAGAIN),
              IDOK);
    EXPECT_TRUE(noCheckBox);
}

// Answers live in the application's profile and would outlast a test. A null entry name deletes
// the whole section, so each test starts with no stored answer and leaves none.
class MessageDlgCheckTest : public ::testing::Test {
protected:
    void SetUp() override { AfxGetApp()->WriteProfileString("Answers", nullptr, nullptr); }
    void TearDown() override { AfxGetApp()->WriteProfileString("Answers", nullptr, nullptr); }
};

// The first call shows the box, and its ticked check box makes the answer be stored. The second
// finds IDOK in the profile and returns it without a window.
TEST_F(MessageDlgCheckTest, ARememberedAnswerComesBackWithoutAWindow) {
    TimerScript script;
    script.Then([] {
        HWND box = Box("Hide");
        if (!box)
            return false;
        ::SendMessageA(::GetDlgItem(box, 5555), BM_CLICK, 0, 0);
        return Click("Hide", IDOK);
    });
    script.Start();
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "Still running in the taskbar.", "Answers", "Hide", "Hide",
                                   MB_OK | mfc::MB_DONOTSHOWAGAIN | mfc::MB_NOSOUND),
              IDOK);
    // The default of -1 is no button id, so it tells a missing entry from a stored answer.
    EXPECT_EQ(static_cast<int>(AfxGetApp()->GetProfileInt("Answers", "Hide", -1)), IDOK);

    bool shown = false;
    TimerScript watch(500);
    // The step looks for the box and returns false even when it finds one. Once set, the flag
    // stays set, so a box seen only briefly still counts.
    watch.Then([&] {
        shown = shown || Box("Hide") != nullptr;
        return false;
    });
    watch.Start();
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "Still running in the taskbar.", "Answers", "Hide", "Hide",
                                   MB_OK | mfc::MB_DONOTSHOWAGAIN),
              IDOK);
    EXPECT_FALSE(shown);

    // Any stored value comes back, even one that is no button of the box.
    AfxGetApp()->WriteProfileInt("Answers", "Hide", 42);
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "x", "Answers", "Hide", "Hide", MB_OK | mfc::MB_DONOTSHOWAGAIN), 42);
}

// The check box is ticked here too, yet Cancel is no answer worth keeping: the call returns
// IDCANCEL and the entry stays missing, so the default of -1 comes back.
TEST_F(MessageDlgCheckTest, ACancelledBoxStoresNothing) {
    TimerScript script;
    script.Then([] {
        HWND box = Box("Quit");
        if (!box)
            return false;
        ::SendMessageA(::GetDlgItem(box, 5555), BM_CLICK, 0, 0);
        return Click("Quit", IDCANCEL);
    });
    script.Start();
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "Quit now?", "Answers", "Quit", "Quit",
                                   MB_YESNOCANCEL | mfc::MB_DONOTASKAGAIN | mfc::MB_NOSOUND),
              IDCANCEL);
    EXPECT_EQ(static_cast<int>(AfxGetApp()->GetProfileInt("Answers", "Quit", -1)), -1);
}

// Section, entry name and a flag for the check box are all needed; each call lacks one and gets
// -1. No script runs here to close a box, so a box that did appear would hold up the test.
TEST_F(MessageDlgCheckTest, WithoutAPlaceToRememberNothingIsShown) {
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "x", nullptr, "Hide", "c", MB_OK | mfc::MB_DONOTSHOWAGAIN), -1);
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "x", "Answers", "", "c", MB_OK | mfc::MB_DONOTSHOWAGAIN), -1);
    EXPECT_EQ(mfc::MessageDlgCheck(nullptr, "x", "Answers", "Hide", "c", MB_OK), -1);
}

}  // namespace
