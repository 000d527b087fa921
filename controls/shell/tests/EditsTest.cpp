// Edit-type controls and file information under Wine.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestSupport.h"

namespace {

using lmtest::RecordingFrame;

// The edit sends this message to the frame when it ends. The frame records it, and the tests look
// it up by the same number.
constexpr UINT kNotify = 0x550;

class InplaceEditTest : public ::testing::Test {
protected:
    // Nothing here deletes the object. Callers keep only the window handle, which can still be
    // tested with IsWindow once the edit has gone.
    HWND Open() {
        auto* edit = new mfc::CLBInplaceEdit;
        edit->SetCustomUIData(&look);
        EXPECT_TRUE(edit->Create(WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 60, 30), &frame, 0, "name", 1, kNotify,
                                 ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW)));
        // The edit needs the focus, since losing it is one of the ways to end the edit.
        edit->SetFocus();
        return edit->m_hWnd;
    }
    void TearDown() override { frame.DestroyWindow(); }

    mfc::CUSTOM_UI_DATA look{141};
    RecordingFrame frame;
};

// Enter and a loss of focus both confirm, with lParam 1; Escape cancels, with lParam 0. In each
// case exactly one notice arrives and the window is gone.
TEST_F(InplaceEditTest, EnterConfirmsEscapeCancelsAndTheEditGoes) {
    const struct {
        const char* name;
        std::function<void(HWND)> end;
        LPARAM confirmed;
    } cases[] = {
        {"Enter", [](HWND edit) { lmtest::PostKey(edit, VK_RETURN); }, 1},
        {"Escape", [](HWND edit) { lmtest::PostKey(edit, VK_ESCAPE); }, 0},
        {"focus elsewhere", [this](HWND) { frame.SetFocus(); }, 1},
    };
    for (const auto& c : cases) {
        // The frame is shared by all the cases, so the earlier notices must go or the count would
        // start above zero.
        frame.messages.clear();
        HWND edit = Open();
        // EM_GETSEL packs the start in the low word and the end in the high word; 0 and 4 span the
        // four letters of "name".
        EXPECT_EQ(::SendMessageA(edit, EM_GETSEL, 0, 0), MAKELONG(0, 4)) << c.name;  // all text selected
        c.end(edit);
        EXPECT_TRUE(lmtest::PumpAppUntil([&] { return frame.Count(kNotify) == 1; })) << c.name;
        const RecordingFrame::Message* notice = frame.Last(kNotify);
        ASSERT_NE(notice, nullptr) << c.name;
        // The handle serves only as a value here, to tell which edit the notice is about.
        EXPECT_EQ(notice->wParam, reinterpret_cast<WPARAM>(edit)) << c.name;
        EXPECT_EQ(notice->lParam, c.confirmed) << c.name;
        EXPECT_FALSE(::IsWindow(edit)) << c.name;
    }
}

TEST_F(InplaceEditTest, GrowsAndShrinksWithItsText) {
    HWND edit = Open();
    // The expected width is the text measured in the look's font plus 15 pixels, so a text of 60
    // pixels needs an edit of 75. Without selecting that font the DC would measure with its
    // default one.
    auto widthFor = [&](const char* text) {
        HDC dc = ::GetDC(edit);
        HGDIOBJ old = ::SelectObject(dc, look.hFont);
        SIZE size = {};
        ::GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(edit, dc);
        return static_cast<int>(size.cx) + 15;
    };
    ::SetWindowTextA(edit, "a longer name");
    CRect rect;
    ::GetWindowRect(edit, &rect);
    // No messages are pumped after the text is set, so the edit must resize before SetWindowText
    // returns.
    EXPECT_EQ(rect.Width(), widthFor("a longer name"));
    ::SetWindowTextA(edit, "ab");
    ::GetWindowRect(edit, &rect);
    EXPECT_EQ(rect.Width(), widthFor("ab"));
    ::SetWindowTextA(edit, std::string(400, 'w').c_str());
    ::GetWindowRect(edit, &rect);
    CRect client;
    frame.GetClientRect(&client);
    frame.ScreenToClient(&rect);
    // The 400 letters would run past the frame, so growth stops at the right edge of its client
    // area.
    EXPECT_EQ(rect.right, client.right);
    // Taking the focus away ends the edit, and pumping lets that finish before the frame is
    // destroyed.
    frame.SetFocus();
    lmtest::PumpAppFor();
}

TEST(SearchEdit, ShrinksForItsButtonWhichFollowsItsState) {
    RecordingFrame frame;
    // A plain EDIT window is created first and attached afterwards, the way a control from a
    // dialog template would be. The menu argument carries the child id.
    HWND hEdit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 22, frame.m_hWnd,
                                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
    mfc::CSearchEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(hEdit));
    CWnd& button = edit.GetButton();
    ASSERT_NE(button.m_hWnd, nullptr);
    CRect editRect;
    CRect buttonRect;
    edit.GetWindowRect(&editRect);
    button.GetWindowRect(&buttonRect);
    // The button takes its room from the edit: 177 for the edit, a gap of 5 and 18 for the button
    // add up to the original 200.
    EXPECT_EQ(editRect.Width(), 177);
    EXPECT_EQ(buttonRect.Width(), 18);
    EXPECT_EQ(buttonRect.left - editRect.right, 5);
    EXPECT_EQ(buttonRect.Height(), editRect.Height());
    EXPECT_EQ(button.GetDlgCtrlID(), 32767);
    CString caption;
    button.GetWindowText(caption);
    EXPECT_EQ(caption, "...");
    EXPECT_EQ(::GetWindow(edit.m_hWnd, GW_HWNDNEXT), button.m_hWnd);  // next in the tab order
    // The button has to follow the edit at once when it is disabled, enabled, hidden or shown, as
    // no messages are pumped before the checks.
    edit.EnableWindow(FALSE);
    EXPECT_FALSE(button.IsWindowEnabled());
    edit.EnableWindow(TRUE);
    EXPECT_TRUE(button.IsWindowEnabled());
    edit.ShowWindow(SW_HIDE);
    EXPECT_FALSE(button.IsWindowVisible());
    edit.ShowWindow(SW_SHOW);
    EXPECT_TRUE(button.IsWindowVisible());
    frame.DestroyWindow();
}

TEST(SearchEdit, AMenuButtonShowsTheGlyph) {
    RecordingFrame frame;
    HWND hEdit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 22, frame.m_hWnd,
                                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
    mfc::CSearchEdit edit;
    // The type is set before the window is attached, so it is known by the time the button is
    // made.
    edit.SetSearchType(mfc::SEARCH_MENU, 200);
    ASSERT_TRUE(edit.SubclassWindow(hEdit));
    EXPECT_TRUE(edit.GetButton().GetStyle() & BS_ICON);
    // BM_GETIMAGE returns the handle of the button's icon, or zero if it has none.
    EXPECT_NE(edit.GetButton().SendMessage(BM_GETIMAGE, IMAGE_ICON), 0);
    frame.DestroyWindow();
}

TEST(FlatEdit, NarrowMargins) {
    RecordingFrame frame;
    mfc::CFlatEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 100, 25), &frame, 3));
    // The low word is the left margin, 1 pixel, and the high word the right one, 0.
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), MAKELONG(1, 0));
    frame.DestroyWindow();
}

std::string TempFile(const char* name, size_t bytes) {
    char folder[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    // The stream is a temporary, closed at the end of this statement, so the file has its full
    // size before anyone looks at it. The caller deletes the file.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path;
}

// The file name has a space and two dots on purpose: only the last dot starts the extension, so
// the title keeps ".test".
TEST(SHFileInfo, SizesAreGroupedAndPathsTakenApart) {
    const struct {
        size_t bytes;
        const char* text;
    } cases[] = {{100, "100"}, {1000, "1,000"}, {1234567, "1,234,567"}};
    for (const auto& c : cases) {
        const std::string path = TempFile("lmshell size.test.bin", c.bytes);
        CFileFind find;
        ASSERT_TRUE(find.FindFile(path.c_str()));
        // CFileFind gives no details of a file until FindNextFile has been called once, even for a
        // single match.
        find.FindNextFile();
        CSHFileInfo info(&find);
        EXPECT_EQ(info.GetFileSize(), c.text);
        EXPECT_EQ(info.GetFileName(), "lmshell size.test.bin");
        EXPECT_EQ(info.GetFileExt(), ".bin");
        EXPECT_EQ(info.GetFileTitle(), "lmshell size.test");
        const CString written = info.GetLastWriteTime();
        EXPECT_EQ(written.GetLength(), 16) << written.GetString();  // MM/DD/YYYY hh:mm
        EXPECT_EQ(written[2], '/');
        EXPECT_TRUE(info.Exist());
        // The finder is closed only after the last use of the info object built on it.
        find.Close();
        ::DeleteFileA(path.c_str());
    }
    // Built from a path alone, the object has no size to report, but it can still take the path
    // apart. The root runs up to and including the last backslash.
    CSHFileInfo noFinder("C:\\dir\\file.txt");
    EXPECT_EQ(noFinder.GetFileSize(), "");
    EXPECT_EQ(noFinder.GetRoot(), "C:\\dir\\");
}

TEST(SHFileInfo, Existence) {
    char folder[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);  // ends with a backslash
    // Drive roots and a folder with a trailing backslash count as existing, while a missing name
    // inside an existing folder does not.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {{"C:\\", true}, {"Q:\\", true}, {folder, true}, {std::string(folder) + "no such thing", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CSHFileInfo(c.path.c_str()).Exist(), c.exists) << c.path;
}

}  // namespace
