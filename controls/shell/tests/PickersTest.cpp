// The smiley and colour pickers under Wine: keys, clicks, their messages
// and the bitmaps they hand over.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

using lmtest::RecordingFrame;

// Each test drives a picker through its window handle, which IsWindow can still check after the
// picker has ended, and reads the outcome from the messages the frame recorded.
class PickersTest : public ::testing::Test {
protected:
    void SetUp() override { frame.SetForegroundWindow(); }
    void TearDown() override {
        // The end messages carry a bitmap handle in lParam, and the test program is their
        // receiver. An end without a highlight carries 0 there, so that case is skipped.
        for (const auto& m : frame.messages) {
            if ((m.message == mfc::WM_SMILEY_SELENDOK || m.message == mfc::WM_SMILEY_SELENDCANCEL) && m.lParam)
                ::DeleteObject(reinterpret_cast<HBITMAP>(m.lParam));  // the receiver's
        }
        frame.DestroyWindow();
    }
    HWND OpenSmileys(CPoint at = CPoint(100, 100)) {
        auto* picker = new mfc::CSmileyPopup(at, &frame, "Auto", nullptr);
        return picker->m_hWnd;
    }

    RecordingFrame frame;
};

TEST_F(PickersTest, SmileyPickerEndedWithEnterHandsOverTheImage) {
    HWND picker = OpenSmileys();
    ASSERT_TRUE(::IsWindow(picker));
    // The open picker holds the mouse capture, so a click outside its window still reaches it.
    EXPECT_EQ(::GetCapture(), picker);
    ::SendMessageA(picker, WM_KEYDOWN, VK_UP, 1);  // from nothing to the last smiley
    ::SendMessageA(picker, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(::IsWindow(picker));
    const RecordingFrame::Message* moved = frame.Last(mfc::WM_SMILEY_SELCHANGE);
    ASSERT_NE(moved, nullptr);
    const RecordingFrame::Message* ok = frame.Last(mfc::WM_SMILEY_SELENDOK);
    ASSERT_NE(ok, nullptr);
    // The strip has thirty smileys numbered from 0. Up with no highlight wraps to the end, so the
    // index is 29.
    EXPECT_EQ(ok->wParam, 29u);
    BITMAP bm = {};
    ASSERT_TRUE(::GetObjectA(reinterpret_cast<HBITMAP>(ok->lParam), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 18);
    EXPECT_EQ(bm.bmHeight, 18);
}

TEST_F(PickersTest, SmileyPickerEndedBeforeAnyHighlightOrWithEscape) {
    ::SendMessageA(OpenSmileys(), WM_KEYDOWN, VK_RETURN, 1);
    const RecordingFrame::Message* ok = frame.Last(mfc::WM_SMILEY_SELENDOK);
    ASSERT_NE(ok, nullptr);
    // The index travels in an unsigned WPARAM, so it is cast back to compare with -1, the value
    // for no highlight. Without a highlight there is no image either.
    EXPECT_EQ(static_cast<int>(ok->wParam), -1);
    EXPECT_EQ(ok->lParam, 0);

    HWND picker = OpenSmileys();
    ::SendMessageA(picker, WM_KEYDOWN, VK_RIGHT, 1);
    ::SendMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 1);
    const RecordingFrame::Message* cancel = frame.Last(mfc::WM_SMILEY_SELENDCANCEL);
    ASSERT_NE(cancel, nullptr);
    // Right moved from nothing to the first smiley, index 0. Escape still hands over the index and
    // an image, so the receiver has a bitmap to delete after a cancel too.
    EXPECT_EQ(cancel->wParam, 0u);
    EXPECT_NE(cancel->lParam, 0);
    EXPECT_FALSE(::IsWindow(picker));
}

TEST_F(PickersTest, AClickOnASmileyChoosesItAndAClickOutsideCancels) {
    HWND picker = OpenSmileys();
    CRect rect;
    ::GetWindowRect(picker, &rect);
    // Cells are 25 pixels apart, starting one edge width inside the window. An offset of 25 + 12
    // is the middle of the second cell in either direction, and with six cells to a row the index
    // is 6 + 1 = 7.
    const int margin = ::GetSystemMetrics(SM_CXEDGE);
    // The second smiley of the second row: index 7.
    lmtest::ClickAt({rect.left + margin + 25 + 12, rect.top + margin + 25 + 12});
    // The click is real input that is handled once messages are pumped, so the test waits for the
    // window to vanish.
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return !::IsWindow(picker); }));
    const RecordingFrame::Message* ok = frame.Last(mfc::WM_SMILEY_SELENDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->wParam, 7u);

    picker = OpenSmileys();
    ::GetWindowRect(picker, &rect);
    lmtest::ClickAt({rect.right + 40, rect.bottom + 40});
    EXPECT_TRUE(lmtest::PumpAppUntil([&] { return !::IsWindow(picker); }));
    EXPECT_NE(frame.Last(mfc::WM_SMILEY_SELENDCANCEL), nullptr);
}

TEST_F(PickersTest, APickerNearTheCornerStaysOnTheScreenAboveItsParent) {
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    HWND picker = OpenSmileys(CPoint(cx - 10, cy - 10));
    CRect rect;
    ::GetWindowRect(picker, &rect);
    CRect parent;
    frame.GetWindowRect(&parent);
    EXPECT_EQ(rect.right, cx);
    // The asked point is taken as the parent's lower edge. Below it there are 10 pixels left, so
    // the picker flips up by the parent's height and its own, while its right edge is pushed back
    // to the screen's.
    EXPECT_EQ(rect.top, cy - 10 - parent.Height() - rect.Height());
    ::SendMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 1);
}

TEST_F(PickersTest, ImagesWithoutAPickerWindow) {
    mfc::CSmileyPopup images;
    EXPECT_EQ(images.m_hWnd, nullptr);
    COLORREF background = RGB(0, 0, 255);
    HBITMAP image = images.GetImage(0, background);
    ASSERT_NE(image, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The old bitmap has to go back before the image is deleted, because GDI does not delete a
    // bitmap that is selected into a DC.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, image);
    // The strip's grey field (in the image list's 8-bit colours) in the
    // corners, the face in the middle.
    const COLORREF field = dc.GetPixel(0, 0);
    EXPECT_NE(field, background);
    EXPECT_EQ(dc.GetPixel(17, 17), field);
    EXPECT_NE(dc.GetPixel(9, 9), field);
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(image);
    // Valid indexes run from 0 to 29; one past either end yields null.
    EXPECT_EQ(images.GetImage(30, background), nullptr);
    EXPECT_EQ(images.GetImage(-1, background), nullptr);
}

TEST_F(PickersTest, ColourPickerOpenedWithAutomatic) {
    mfc::CUSTOM_UI_DATA look(141);
    auto* picker = new mfc::CColorPopup(CPoint(100, 100), 0xFF000000, &frame, &look, RGB(0, 0, 0), "Auto", nullptr);
    HWND window = picker->m_hWnd;
    EXPECT_EQ(picker->GetInitialCell(), -3);  // the "Auto" cell
    ::SendMessageA(window, WM_KEYDOWN, VK_RIGHT, 1);  // nothing highlighted: to "Auto"
    ::SendMessageA(window, WM_KEYDOWN, VK_RIGHT, 1);  // to Black
    ::SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(::IsWindow(window));
    // The order matters here. "Auto" is reported as 0xFF000000 and Black as 0, so a receiver can
    // tell the two apart although the automatic colour passed in is black as well.
    std::vector<WPARAM> changes;
    for (const auto& m : frame.messages) {
        if (m.message == mfc::WM_COLOR_SELCHANGE)
            changes.push_back(m.wParam);
    }
    EXPECT_EQ(changes, (std::vector<WPARAM>{0xFF000000, RGB(0, 0, 0)}));
    const RecordingFrame::Message* cancel = frame.Last(mfc::WM_COLOR_SELENDCANCEL);
    ASSERT_NE(cancel, nullptr);
    // Cancelling reports the colour the picker was opened with, not Black, which was highlighted
    // last.
    EXPECT_EQ(cancel->wParam, 0xFF000000u);
}

TEST_F(PickersTest, ColourPickerChoosesWithEnter) {
    mfc::CUSTOM_UI_DATA look(141);
    auto* picker = new mfc::CColorPopup(CPoint(100, 100), RGB(1, 2, 3), &frame, &look, RGB(0, 0, 0), "Auto", nullptr);
    EXPECT_EQ(picker->GetInitialCell(), -1);  // not in the table, no custom cell
    HWND window = picker->m_hWnd;
    ::SendMessageA(window, WM_KEYDOWN, VK_UP, 1);    // before the start: "Auto"
    ::SendMessageA(window, WM_KEYDOWN, VK_UP, 1);    // "Auto" to White
    ::SendMessageA(window, WM_KEYDOWN, VK_LEFT, 1);  // Lavender
    ::SendMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    const RecordingFrame::Message* ok = frame.Last(mfc::WM_COLOR_SELENDOK);
    ASSERT_NE(ok, nullptr);
    // The message carries the colour itself, not the number of the cell.
    EXPECT_EQ(ok->wParam, static_cast<WPARAM>(RGB(230, 230, 250)));
}

}  // namespace
