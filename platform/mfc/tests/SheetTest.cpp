// Property sheets and pages of the framework layer under Wine: the sheet's
// own handlers during creation, page activation, wizard navigation that
// skips refusing pages, and the modal loop.
#include <afxdlgs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetTestIds.h"

namespace {

// Drives real property sheets through creation, page changes and wizard buttons, then compares
// what the pages recorded with the expected sequence. TestPage overrides append "<name>.<event>"
// to the shared g_events, so one vector shows the order of calls across all pages of a sheet; each
// test clears it first. BandSheet adds a count of non-client size calculations and can press its
// own wizard buttons from inside a modal loop.
class SheetTestApp : public CWinApp {
public:
    SheetTestApp() : CWinApp("sheet test") {}
};

// The framework takes a constructed CWinApp as the current application, so this static object has
// to exist before the tests run.
SheetTestApp theApp;

std::vector<std::string> g_events;

class TestPage : public CPropertyPage {
public:
    TestPage(UINT nIDTemplate, const char* name) : CPropertyPage(nIDTemplate), name(name) {}
    std::string name;
    BOOL refuse = FALSE;
    // Answer to the Next button: 0 lets the wizard move on, -1 holds it on this page.
    LRESULT next = 0;
    bool attachedAtInit = false;

    BOOL OnInitDialog() override {
        // True only if the permanent handle map already leads to this object during WM_INITDIALOG;
        // a temporary wrapper would not count.
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        g_events.push_back(name + ".init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        g_events.push_back(name + (refuse ? ".refuse" : ".active"));
        return refuse ? FALSE : CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        g_events.push_back(name + ".kill");
        return CPropertyPage::OnKillActive();
    }
    LRESULT OnWizardNext() override {
        g_events.push_back(name + ".next");
        return next;
    }
    BOOL OnWizardFinish() override {
        g_events.push_back(name + ".finish");
        return TRUE;
    }
};

// A sheet that draws its own non-client band, as custom-drawn sheets do.
class BandSheet : public CPropertySheet {
public:
    explicit BandSheet(LPCTSTR caption) : CPropertySheet(caption) {}
    int ncCalcSizes = 0;
    // Stays -1 until OnInitDialog runs, then holds the number of WM_NCCALCSIZE messages handled up
    // to that point.
    int ncCalcSizesBeforeInit = -1;
    bool finishWhenShown = false;

    BOOL OnInitDialog() override {
        ncCalcSizesBeforeInit = ncCalcSizes;
        BOOL result = CPropertySheet::OnInitDialog();
        // Posted, not sent: the buttons are pressed only once the message loop runs, after
        // initialization has returned.
        if (finishWhenShown)
            PostMessage(WM_APP);
        return result;
    }

protected:
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
        ++ncCalcSizes;
        CPropertySheet::OnNcCalcSize(bCalcValidRects, lpncsp);
        // Only with bCalcValidRects set does the message carry a full NCCALCSIZE_PARAMS. The base
        // call has by then turned rgrc[0] into the client rectangle, so the band is cut from its
        // top.
        if (bCalcValidRects)
            lpncsp->rgrc[0].top += 20;  // the band
    }
    afx_msg LRESULT OnRunWizard(WPARAM, LPARAM) {
        PressButton(PSBTN_NEXT);
        PressButton(PSBTN_FINISH);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BandSheet, CPropertySheet)
    ON_WM_NCCALCSIZE()
    ON_MESSAGE(WM_APP, &BandSheet::OnRunWizard)
END_MESSAGE_MAP()

TEST(Sheets, TheSheetsHandlersRunFromItsCreationOn) {
    g_events.clear();
    BandSheet sheet("Options");
    TestPage first(IDD_PAGE1, "first");
    TestPage second(IDD_PAGE2, "second");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(CWnd::FromHandlePermanent(sheet.m_hWnd), &sheet);
    EXPECT_GT(sheet.ncCalcSizesBeforeInit, 0);  // WM_NCCALCSIZE reached the object before WM_INITDIALOG
    CRect window;
    CRect client;
    sheet.GetWindowRect(&window);
    sheet.GetClientRect(&client);
    // Both rectangles must be in screen coordinates before their tops can be compared.
    sheet.ClientToScreen(&client);
    EXPECT_GE(client.top - window.top, 20);

    EXPECT_TRUE(first.attachedAtInit);
    EXPECT_EQ(sheet.GetActivePage(), &first);
    EXPECT_EQ(first.GetSheet(), &sheet);
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(second.attachedAtInit);
    // Pages get their windows lazily: "second.init" comes only with the switch, after the first
    // page has agreed to be left.
    EXPECT_EQ(g_events, (std::vector<std::string>{"first.init", "first.active", "first.kill", "second.init",
                                                   "second.active"}));
    // Locals die in reverse order, pages before the sheet, so the window is destroyed while all of
    // them still exist.
    sheet.DestroyWindow();
}

TEST(Sheets, AWizardSkipsARefusingPageInTheDirectionOfTravel) {
    g_events.clear();
    CPropertySheet sheet("Wizard");
    TestPage welcome(IDD_PAGE1, "welcome");
    TestPage playback(IDD_PAGE2, "playback");
    TestPage capture(IDD_PAGE3, "capture");
    TestPage finish(IDD_PAGE4, "finish");
    for (TestPage* page : {&welcome, &playback, &capture, &finish})
        sheet.AddPage(page);
    sheet.SetWizardMode();
    EXPECT_TRUE(sheet.IsWizard());
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    sheet.SetWizardButtons(PSWIZB_NEXT);
    EXPECT_FALSE(sheet.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
    EXPECT_TRUE(sheet.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());

    playback.refuse = TRUE;
    sheet.PressButton(PSBTN_NEXT);
    EXPECT_EQ(sheet.GetActivePage(), &capture);
    sheet.PressButton(PSBTN_BACK);
    EXPECT_EQ(sheet.GetActivePage(), &welcome);

    // A page that answers -1 to Next keeps the wizard where it is.
    welcome.next = -1;
    sheet.PressButton(PSBTN_NEXT);
    EXPECT_EQ(sheet.GetActivePage(), &welcome);
    // Going forward, playback is created, refuses, and capture is tried next. Going back, playback
    // refuses again without a second init, since its window exists. The last Next yields
    // "welcome.next" with no kill, because -1 stops the change before the page is left.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"welcome.init", "welcome.active", "welcome.next", "welcome.kill",
                                        "playback.init", "playback.refuse", "capture.init", "capture.active",
                                        "capture.kill", "playback.refuse", "welcome.active", "welcome.next"}));
    sheet.DestroyWindow();
}

TEST(Sheets, AModalWizardEndsWithFinish) {
    g_events.clear();
    BandSheet sheet("Wizard");
    sheet.finishWhenShown = true;
    TestPage welcome(IDD_PAGE1, "welcome");
    TestPage finish(IDD_PAGE4, "finish");
    sheet.AddPage(&welcome);
    sheet.AddPage(&finish);
    sheet.SetWizardMode();
    // The posted WM_APP moves from welcome to the finish page and presses Finish there;
    // OnWizardFinish returns TRUE, which ends the loop with the button's id.
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(g_events.back(), "finish.finish");
}

}  // namespace
