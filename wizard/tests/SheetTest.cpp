// The wizard sheet in the test's process: its caption band, the answer to
// the running-instance probe, the meter control and the off-screen context.
#include <gtest/gtest.h>

#include "MemDC.h"
#include "ProgressCtrlEx.h"
#include "WizardLook.h"
#include "WizardRules.h"
#include "WizardTestSupport.h"

using namespace wiztest;

namespace {

TEST(WizardSheet, CaptionBandSitsBetweenTitleBarAndPages) {
    WizardFixture f;
    f.Show();
    CMorvaneDlg& sheet = f.sheet();
    EXPECT_EQ(TextOf(sheet.m_hWnd), "Tarvo Audio and Video Tuning Wizard");
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(std::string(sheet.GetStepTitle()), "Step 1");
    EXPECT_EQ(std::string(sheet.GetStepSubtitle()), "Welcome to the Tarvo Audio and Video Tuning Wizard.");
    EXPECT_FALSE(f.BackEnabled());
    EXPECT_TRUE(f.NextEnabled());

    const int band = CCustomUISheet::GetBandHeight();
    EXPECT_EQ(band, wizard::BandHeight(g_wizardLook.nFontHeight));
    CRect window, client;
    sheet.GetWindowRect(&window);
    sheet.GetClientRect(&client);
    sheet.ClientToScreen(&client);
    const CRect bandRect = sheet.GetBandRect();
    EXPECT_EQ(bandRect.Height(), band);
    // The client area starts right below the band.
    EXPECT_EQ(client.top - window.top, bandRect.bottom);

    // The band is painted: window colour inside, the two lines at its bottom.
    sheet.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetWindowDC(sheet.m_hWnd);
    EXPECT_EQ(::GetPixel(dc, bandRect.right - 5, bandRect.top + 3), g_wizardLook.crWindow);
    EXPECT_EQ(::GetPixel(dc, bandRect.left + 3, bandRect.bottom - 2), g_wizardLook.crBtnShadow);
    EXPECT_EQ(::GetPixel(dc, bandRect.left + 3, bandRect.bottom - 1), g_wizardLook.crBtnHighlight);
    ::ReleaseDC(sheet.m_hWnd, dc);

    // The pages end above the line over the buttons.
    CRect page, line;
    f.wizard().start.GetWindowRect(&page);
    ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, 0x3026), &line);
    EXPECT_LE(page.bottom, line.top);
    EXPECT_LE(line.bottom, window.bottom);

    // A point in the band counts as client area.
    CPoint inBand(window.left + bandRect.left + 20, window.top + bandRect.top + 5);
    EXPECT_EQ(sheet.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inBand.x, inBand.y)), HTCLIENT);

    sheet.SetStepTitle(static_cast<LPCTSTR>(nullptr));
    EXPECT_EQ(std::string(sheet.GetStepTitle()), "");
}

TEST(WizardSheet, OnlyTheSheetAnswersTheInstanceProbe) {
    WizardFixture f;
    f.Show();
    EXPECT_EQ(f.sheet().SendMessage(WM_WIZARD_INSTANCE, 1, 2), static_cast<LRESULT>(WM_WIZARD_INSTANCE));
    EXPECT_EQ(f.wizard().start.SendMessage(WM_WIZARD_INSTANCE), 0);
    EXPECT_EQ(FindRunningWizard(), f.sheet().m_hWnd);
    EXPECT_EQ(WM_WIZARD_INSTANCE, ::RegisterWindowMessageA("TarvoWizard-92ECF6A7-E318-41aa-A4CA-9C25BB59F3E8"));
}

TEST(WizardSheet, ModuleFolderHoldsTheTestSound) {
    CString folder = GetModuleFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_NE(folder[folder.GetLength() - 1], '\\');
    EXPECT_NE(::GetFileAttributesA(folder + "\\test.wav"), INVALID_FILE_ATTRIBUTES);
}

// A meter in a plain popup, painted into a memory DC for reading back.
class MeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.CreateEx(0, AfxRegisterWndClass(0), "meter", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
        HWND hMeter = ::CreateWindowExA(0, LM_PROGRESS_CTRL_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 10, 12, 52,
                                        parent.m_hWnd, reinterpret_cast<HMENU>(1040), AfxGetInstanceHandle(), nullptr);
        ASSERT_TRUE(hMeter);
        meter.SubclassWindow(hMeter);
    }
    void TearDown() override {
        meter.DestroyWindow();
        parent.DestroyWindow();
    }
    // Colour of the inner column at a height above its bottom.
    COLORREF At(int height) {
        HDC dc = ::GetDC(meter.m_hWnd);
        CRect client;
        meter.GetClientRect(&client);
        COLORREF color = ::GetPixel(dc, client.Width() / 2, client.bottom - 2 - height);
        ::ReleaseDC(meter.m_hWnd, dc);
        return color;
    }
    CWnd parent;
    CProgressCtrlEx meter;
};

TEST_F(MeterTest, PaintsBarsOverZoneBackgrounds) {
    const COLORREF bars[] = {RGB(0, 0, 160), RGB(0, 160, 0), RGB(160, 0, 0)};
    const COLORREF backs[] = {RGB(192, 192, 208), RGB(192, 208, 192), RGB(208, 192, 192)};
    meter.SetBarColors(bars[0], bars[1], bars[2]);
    meter.SetBackColors(backs[0], backs[1], backs[2]);
    meter.SetRange(0, 50);  // inner height 50: one pixel a step
    meter.SetThresholds(10, 40);
    EXPECT_EQ(At(5), backs[0]);
    EXPECT_EQ(At(25), backs[1]);
    EXPECT_EQ(At(45), backs[2]);
    meter.SetPos(30);
    EXPECT_EQ(At(5), bars[0]);
    EXPECT_EQ(At(25), bars[1]);
    EXPECT_EQ(At(35), backs[1]);
    meter.SetPos(60);  // above the maximum: the top bar runs to the top
    EXPECT_EQ(At(45), bars[2]);
    meter.SetRange(20, 20);  // an empty range paints the middle background
    EXPECT_EQ(At(5), backs[1]);
    EXPECT_EQ(meter.GetPos(), 20);
}

TEST_F(MeterTest, RangeOperationsResetThePosition) {
    meter.SetRange(10, 78);
    meter.SetPos(40);
    meter.SetRangeMax(90);
    EXPECT_EQ(meter.GetPos(), 10);
    meter.SetPos(40);
    meter.SetRangeMin(5);
    EXPECT_EQ(meter.GetPos(), 5);
    EXPECT_EQ(meter.GetRangeMax(), 90);
}

TEST(WizardMemDC, CopiesItsClipBoxBackToTheTarget) {
    HDC screen = ::GetDC(nullptr);
    HDC target = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = ::SelectObject(target, bitmap);
    ::IntersectClipRect(target, 10, 10, 30, 30);
    CDC dc;
    dc.Attach(target);
    {
        CMemDC mem(&dc);
        EXPECT_NE(mem.m_hDC, target);  // off-screen
        mem.FillSolidRect(0, 0, 40, 40, RGB(10, 200, 30));
        EXPECT_EQ(::GetPixel(target, 15, 15), RGB(0, 0, 0));  // nothing yet
    }
    EXPECT_EQ(::GetPixel(target, 15, 15), RGB(10, 200, 30));
    EXPECT_EQ(::GetPixel(target, 29, 29), RGB(10, 200, 30));
    ::SelectClipRgn(target, nullptr);
    EXPECT_EQ(::GetPixel(target, 5, 5), RGB(0, 0, 0));  // outside the clip box
    dc.Detach();
    ::SelectObject(target, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
