// Frames, views and control bars of the framework layer under Wine: a frame
// loaded from one resource id, laid out with a tool bar, a status bar and a
// form view; update-UI of tool-bar buttons at idle; status texts; a static
// splitter dragged with mouse messages.
#include <afxext.h>
#include <afxpriv.h>

#include <gtest/gtest.h>

#include "FrameTestIds.h"

namespace {

// Builds real windows in the test process and checks them by reading back their state, with
// messages sent directly instead of through a message loop. Most of the frame tests start from
// LoadMainFrame, which creates a MainFrame whose OnCreate adds the bars. The splitter tests start
// from CreateSplitFrame, whose frame fills a grid with CountingView panes while it is being
// created. Counters in the views and frames record which handlers ran, and expected splitter
// positions are computed from the border and gap that TestSplitter exposes. DestroyWindow at the
// end of a test also frees the frame object.
class FrameTestApp : public CWinApp {
public:
    FrameTestApp() : CWinApp("frame test") {}
};

// The CWinApp constructor registers the object as the program's application, so it must exist
// before a test creates windows. Nothing here runs its message loop; the tool-bar test calls
// OnIdle by hand.
FrameTestApp theApp;

/////////////////////////////////////////////////////////////////////////////
// A form view and a frame with bars

class NameForm : public CFormView {
    DECLARE_DYNCREATE(NameForm)
public:
    // The id names the dialog template whose controls the form hosts. The template also sets the
    // size that GetTotalSize reports and that scrolling is measured against.
    NameForm() : CFormView(IDD_FORM) {}
    int initialUpdates = 0;
    int sends = 0;

    void OnInitialUpdate() override {
        ++initialUpdates;
        CFormView::OnInitialUpdate();
    }

protected:
    afx_msg void OnSend() { ++sends; }
    DECLARE_MESSAGE_MAP()
};

// Lets a frame create the view from its runtime class alone, which is why the class needs a
// constructor without arguments.
IMPLEMENT_DYNCREATE(NameForm, CFormView)

BEGIN_MESSAGE_MAP(NameForm, CFormView)
    ON_COMMAND(ID_CMD_SEND, &NameForm::OnSend)
END_MESSAGE_MAP()

// A tool bar that draws its buttons itself (custom draw reflected to the bar).
class DrawnToolBar : public CToolBar {
public:
    int prePaints = 0;

protected:
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
        auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(pNMHDR);
        // The pre-paint stage opens a paint cycle, so this counts cycles and not buttons.
        // CDRF_DODEFAULT leaves the drawing to the control and asks for no notifications per
        // button.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            ++prePaints;
        *pResult = CDRF_DODEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

// The tool-bar control sends NM_CUSTOMDRAW to its parent, and the reflect entry catches it when
// the framework hands it back to the bar. A plain ON_NOTIFY entry belongs in the parent's map and
// would not be found here.
BEGIN_MESSAGE_MAP(DrawnToolBar, CToolBar)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &DrawnToolBar::OnCustomDraw)
END_MESSAGE_MAP()

class MainFrame : public CFrameWnd {
public:
    DrawnToolBar toolBar;
    CStatusBar statusBar;
    // The state behind OnUpdateBold. Changing it does not touch the button until the next idle
    // pass runs the update handlers.
    BOOL bold = TRUE;
    int boldCommands = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        // The base class comes first because it creates the view from the create context.
        // Returning -1 here or below aborts the window's creation, and LoadFrame then reports
        // failure.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The first pane, ID_SEPARATOR, holds the frame's messages. The second takes its initial
        // text from the string resource with the id ID_CMD_ITALIC.
        static const UINT indicators[] = {ID_SEPARATOR, ID_CMD_ITALIC};
        // The chain stops at the first failure. The order inside it matters: buttons can be loaded
        // only into a bar that has a window, and indicators set only on a created status bar.
        if (!toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
            !toolBar.LoadToolBar(IDR_MAINFRAME) || !statusBar.Create(this) ||
            !statusBar.SetIndicators(indicators, 2))
            return -1;
        // The bars were made after the view, so the room has to be divided again.
        RecalcLayout();
        return 0;
    }
    afx_msg void OnBold() { ++boldCommands; }
    afx_msg void OnUpdateBold(CCmdUI* pCmdUI) { pCmdUI->SetCheck(bold); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_CMD_BOLD, &MainFrame::OnBold)
    ON_UPDATE_COMMAND_UI(ID_CMD_BOLD, &MainFrame::OnUpdateBold)
END_MESSAGE_MAP()

// Frames delete themselves when their window goes.
MainFrame* LoadMainFrame() {
    // There is no matching delete, even on the failure path below: the object goes with its window
    // or with the failed creation. It must therefore live on the heap, and the pointer is dead
    // after DestroyWindow.
    auto* frame = new MainFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(NameForm);
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    // Gives the frame its active view, which the tests fetch with GetActiveView and which commands
    // are routed to. There is no document to pass, and FALSE leaves the frame hidden.
    frame->InitialUpdateFrame(nullptr, FALSE);
    frame->SetWindowPos(nullptr, 10, 10, 500, 350, SWP_NOZORDER | SWP_NOACTIVATE);
    return frame;
}

// Returns the child's window rectangle in the parent's client coordinates. If the parent's client
// area starts at screen (100, 120), a child at screen (110, 150) gets left 10 and top 30.
CRect ChildRect(CWnd* parent, CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

TEST(Frame, LoadFrameTakesTitleMenuIconAndAcceleratorsOfOneId) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, "Frame Test");
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_EQ(frame->GetMenu()->GetSubMenu(0)->GetMenuItemID(0), static_cast<UINT>(ID_CMD_BOLD));
    EXPECT_NE(GetClassLongPtrA(frame->m_hWnd, GCLP_HICON), 0);
    ACCEL accel = {};
    // The buffer holds one entry, so at most one is copied and a result of 1 means that the table
    // is not empty.
    ASSERT_EQ(CopyAcceleratorTableA(frame->m_hAccelTable, &accel, 1), 1);
    EXPECT_EQ(accel.cmd, ID_CMD_BOLD);
    EXPECT_EQ(accel.key, 'B');
    frame->DestroyWindow();
}

TEST(Frame, WithoutAMenuResourceTheFrameIsNotCreated) {
    auto* frame = new MainFrame;  // deleted by the failed creation
    // CFrameWnd loads the menu before it makes a window, and IDD_FORM names a dialog template. The
    // frame object is already gone when this returns, so the pointer must not be used again.
    EXPECT_FALSE(frame->LoadFrame(IDD_FORM));
}

TEST(Frame, RecalcLayoutPlacesToolBarStatusBarAndFormView) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    auto* form = dynamic_cast<NameForm*>(frame->GetActiveView());
    ASSERT_NE(form, nullptr);
    // The layout gives the space left by the bars to the child with this id; under another id the
    // view would not be resized.
    EXPECT_EQ(form->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(form->initialUpdates, 1);
    EXPECT_EQ(form->GetDocument(), nullptr);
    EXPECT_TRUE(form->GetStyle() & WS_CHILD);
    EXPECT_TRUE(form->GetExStyle() & WS_EX_CONTROLPARENT);
    EXPECT_NE(form->GetDlgItem(IDC_NAME), nullptr);
    // Lower bounds only, since dialog units turn into pixels by way of the font and the exact size
    // depends on the system.
    CSize formSize = form->GetTotalSize();
    EXPECT_GT(formSize.cx, 100);
    EXPECT_GT(formSize.cy, 50);

    CRect client;
    frame->GetClientRect(&client);
    CRect tool = ChildRect(frame, &frame->toolBar);
    CRect status = ChildRect(frame, &frame->statusBar);
    CRect view = ChildRect(frame, form);
    EXPECT_EQ(tool.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(tool.Width(), client.Width());
    EXPECT_GT(tool.Height(), 15);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.Width(), client.Width());
    EXPECT_GT(status.Height(), 10);
    // Neighbours share their edges because right and bottom are exclusive. With a tool bar from 0
    // to 28 and a status bar starting at 280, the view must run from 28 to 280.
    EXPECT_EQ(view, CRect(0, tool.bottom, client.right, status.top));

    // A hidden bar leaves its room to the view.
    frame->ShowControlBar(&frame->toolBar, FALSE, FALSE);
    // The last argument of ShowControlBar, FALSE, asks for the change at once instead of at idle,
    // so the new layout can be checked immediately.
    EXPECT_EQ(ChildRect(frame, form).top, 0);
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &frame->toolBar);
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);  // the View menu's toggle
    EXPECT_TRUE(frame->toolBar.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(ChildRect(frame, form).top, tool.bottom);

    // The form's button reaches the form view, the active view.
    frame->SendMessage(WM_COMMAND, ID_CMD_SEND);
    // MainFrame has no entry for this command. The frame offers a command to its active view
    // before it looks in its own map, so the view's counter rises.
    EXPECT_EQ(form->sends, 1);
    frame->DestroyWindow();
}

TEST(Frame, AFormLargerThanItsViewScrolls) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    auto* form = static_cast<NameForm*>(frame->GetActiveView());
    const CSize total = form->GetTotalSize();
    frame->SetWindowPos(nullptr, 0, 0, 160, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    // Read after the resize, so a vertical scroll bar, if one appeared, is already taken off the
    // width.
    form->GetClientRect(&client);
    // The scroll checks below mean something only if the view really is narrower than the form.
    ASSERT_LT(client.Width(), total.cx);
    EXPECT_TRUE(form->GetStyle() & WS_HSCROLL);
    form->ScrollToPosition(CPoint(30, 0));
    EXPECT_EQ(form->GetScrollPosition(), CPoint(30, 0));
    form->ScrollToPosition(CPoint(5000, 0));  // not past the end
    // The furthest position shows the form's right edge at the view's right edge. A form 300 wide
    // in a view 150 wide stops at 150, whatever larger value was asked for.
    EXPECT_EQ(form->GetScrollPosition().x, total.cx - client.Width());

    // Large enough again: no bars, back at the origin.
    frame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(form->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_EQ(form->GetScrollPosition(), CPoint(0, 0));
    frame->DestroyWindow();
}

TEST(Frame, TheFramesAcceleratorsWorkInsideTheFormView) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    CWnd* edit = frame->GetActiveView()->GetDlgItem(IDC_NAME);
    ASSERT_NE(edit, nullptr);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // Accelerators read modifiers from the thread's key state and not from the message, so Ctrl is
    // set there. The high bit, 0x80, means that the key is down.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG msg = {edit->m_hWnd, WM_KEYDOWN, 'B', 1};
    // The walk starts at the message's window, the edit control, and climbs through its parents to
    // the frame, letting each translate the message. TRUE means that one of them consumed it, here
    // as the frame's accelerator.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg));
    // Released before the check so that later tests on this thread do not see Ctrl held.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(frame->boldCommands, 1);
    frame->DestroyWindow();
}

TEST(Frame, ToolBarButtonsFollowUpdateHandlersAtIdle) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    CToolBarCtrl& buttons = frame->toolBar.GetToolBarCtrl();
    // Separators count as items: Bold is at 0, the separator at 1, and so Send is at 3 and not at
    // 2.
    EXPECT_EQ(frame->toolBar.GetCount(), 4);
    EXPECT_EQ(frame->toolBar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
    EXPECT_EQ(frame->toolBar.CommandToIndex(ID_CMD_SEND), 3);

    // The idle update passes over hidden frames, so without this the buttons would keep their
    // initial state. SW_SHOWNA shows the frame without activating it.
    frame->ShowWindow(SW_SHOWNA);
    // A count of 0 marks the first idle pass, the one that updates the user interface.
    theApp.OnIdle(0);
    EXPECT_TRUE(buttons.IsButtonEnabled(ID_CMD_BOLD));
    EXPECT_TRUE(buttons.IsButtonChecked(ID_CMD_BOLD));
    EXPECT_FALSE(buttons.IsButtonEnabled(ID_CMD_ITALIC));  // nobody handles it
    EXPECT_TRUE(buttons.IsButtonEnabled(ID_CMD_SEND));     // the active view does

    frame->bold = FALSE;
    theApp.OnIdle(0);
    EXPECT_FALSE(buttons.IsButtonChecked(ID_CMD_BOLD));
    EXPECT_TRUE(buttons.IsButtonEnabled(ID_CMD_BOLD));

    // A click on the button is the frame's command.
    CRect rect;
    frame->toolBar.GetItemRect(0, &rect);
    // Press and release both fall on the middle of item 0, as the control sends the command only
    // when the button is released over the item that was pressed.
    LPARAM at = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
    frame->toolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    frame->toolBar.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(frame->boldCommands, 1);

    // The bar's painting asks the bar itself for custom drawing.
    frame->toolBar.RedrawWindow();
    // Not an exact number, because showing the frame may already have painted the bar.
    EXPECT_GT(frame->toolBar.prePaints, 0);

    // Its tooltip is the second part of the command's string.
    NMTTDISPINFOA info = {};
    // Built by hand as the tooltip would send it, with the command id in idFrom. The command's
    // string has the form "prompt\ntip"; for "Make the text italic\nItalic" the tip would be
    // "Italic".
    info.hdr.hwndFrom = frame->toolBar.m_hWnd;
    info.hdr.idFrom = ID_CMD_BOLD;
    info.hdr.code = TTN_GETDISPINFOA;
    frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.lpszText, "Bold");
    frame->DestroyWindow();
}

TEST(Frame, StatusTextIdleMessageAndMenuSelection) {
    MainFrame* frame = LoadMainFrame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->statusBar;
    EXPECT_EQ(bar.GetDlgCtrlID(), 59393);
    frame->SetMessageText("Connecting");
    EXPECT_EQ(bar.GetPaneText(0), "Connecting");
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    // An indicator pane shows its string whole, line break included, unlike the tooltip, which
    // takes the part after the break.
    EXPECT_EQ(bar.GetPaneText(1), "Make the text italic\nItalic");

    // Selecting a menu item shows its message in the simple mode.
    HMENU popup = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    // The low word carries the item's id and the high word its flags, as Windows sends them while
    // a menu is open.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_CMD_MENU, MF_STRING), reinterpret_cast<LPARAM>(popup));
    EXPECT_TRUE(bar.IsSimple());
    char text[64] = "";
    bar.SendMessage(SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));  // in simple mode: the simple text
    EXPECT_STREQ(text, "Only in the menu");
    EXPECT_EQ(bar.GetPaneText(0), "Ready");  // the panes keep their texts

    // Flags of 0xFFFF with a null menu are how Windows reports that the menu was closed; the bar
    // then returns to its panes.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_FALSE(bar.IsSimple());
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    frame->DestroyWindow();
}

TEST(Frame, AMiniFrameIsAToolWindowFrame) {
    auto* mini = new CMiniFrameWnd;  // deleted with its window
    ASSERT_TRUE(mini->Create(nullptr, "tools", WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE,
                             CRect(0, 0, 200, 120)));
    EXPECT_TRUE(mini->GetExStyle() & WS_EX_TOOLWINDOW);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(NameForm);
    // The frame was created without a context and so has no view yet; this adds one as its child.
    CWnd* view = mini->CreateView(&context);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParentFrame(), mini);
    mini->DestroyWindow();
}

/////////////////////////////////////////////////////////////////////////////
// Static splitter

class CountingView : public CView {
    DECLARE_DYNCREATE(CountingView)
public:
    int initialUpdates = 0;
    // CView leaves OnDraw pure virtual, so even a view that paints nothing has to define it.
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
};

IMPLEMENT_DYNCREATE(CountingView, CView)

class TestSplitter : public CSplitterWnd {
public:
    using CSplitterWnd::HitTest;
    // These accessors open protected members of CSplitterWnd, so that the tests can follow a drag
    // and need not assume fixed values for border and gap.
    int Tracked() const { return m_htTrack; }
    CPoint Offset() const { return m_ptTrackOffset; }
    int Gap() const { return m_cxSplitterGap; }
    int Border() const { return m_cxBorder; }
};

class SplitFrame : public CFrameWnd {
public:
    TestSplitter splitter;
    int rows = 1;
    int cols = 2;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
        // Replaces the default, which would create a single view from the context. A static
        // splitter starts with empty cells and needs a pane in each of them before it is laid out,
        // hence the loop over the grid.
        if (!splitter.CreateStatic(this, rows, cols))
            return FALSE;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                if (!splitter.CreateView(row, col, RUNTIME_CLASS(CountingView), CSize(100, 80), pContext))
                    return FALSE;
            }
        }
        return TRUE;
    }
};

SplitFrame* CreateSplitFrame(int rows, int cols) {
    auto* frame = new SplitFrame;
    // Set before Create, because OnCreateClient reads both while Create is still running.
    frame->rows = rows;
    frame->cols = cols;
    // A popup without border or caption has a client area equal to its window, so the splitter
    // gets exactly 400 by 300.
    if (!frame->Create(nullptr, "split", WS_POPUP, CRect(0, 0, 400, 300)))
        return nullptr;
    return frame;
}

TEST(Splitter, PanesAreLaidOutFromTheirSizes) {
    SplitFrame* frame = CreateSplitFrame(1, 2);
    ASSERT_NE(frame, nullptr);
    TestSplitter& splitter = frame->splitter;
    EXPECT_EQ(splitter.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    // Made without a context: each view got its initial update.
    auto* left = dynamic_cast<CountingView*>(splitter.GetPane(0, 0));
    auto* right = dynamic_cast<CountingView*>(splitter.GetPane(0, 1));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->initialUpdates, 1);
    EXPECT_EQ(right->GetDlgCtrlID(), splitter.IdFromRowCol(0, 1));
    int row = -1;
    int col = -1;
    EXPECT_TRUE(splitter.IsChildPane(right, &row, &col));
    EXPECT_EQ(col, 1);

    CRect client;
    splitter.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(400, 300));
    int cur = 0;
    int min = 0;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    splitter.GetColumnInfo(1, cur, min);
    // The last column takes what is left instead of the 100 it was created with. With a border of
    // 2 and a gap of 7 that is 400 - 4 - 100 - 7 = 289.
    EXPECT_EQ(cur, 400 - 2 * splitter.Border() - 100 - splitter.Gap());
    EXPECT_EQ(ChildRect(&splitter, left).left, splitter.Border());
    EXPECT_EQ(ChildRect(&splitter, left).Width(), 100);
    EXPECT_EQ(ChildRect(&splitter, right).left, splitter.Border() + 100 + splitter.Gap());
    frame->DestroyWindow();
}

TEST(Splitter, HitCodesNameBarsAndCrossings) {
    SplitFrame* frame = CreateSplitFrame(2, 2);
    ASSERT_NE(frame, nullptr);
    TestSplitter& splitter = frame->splitter;
    const int border = splitter.Border();
    // With a border of 2 and a gap of 7, barX is 2 + 100 + 3 = 105 and barY is 2 + 80 + 3 = 85.
    const int barX = border + 100 + splitter.Gap() / 2;  // the middle of the first column bar
    const int barY = border + 80 + splitter.Gap() / 2;   // and of the first row bar
    // The letter in a code tells which way the bar moves: v codes are bars between rows, dragged
    // vertically, and h codes are bars between columns.
    const struct {
        CPoint pt;
        int code;
    } cases[] = {
        {CPoint(border + 50, barY), CSplitterWnd::vSplitterBar1},
        {CPoint(barX, border + 40), CSplitterWnd::hSplitterBar1},
        {CPoint(barX, barY), CSplitterWnd::splitterIntersection1},
        {CPoint(border + 50, border + 40), CSplitterWnd::noHit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitter.HitTest(c.pt), c.code) << c.pt.x << "," << c.pt.y;
    frame->DestroyWindow();
}

TEST(Splitter, DraggingAColumnBarWithTheMouseResizesThePanes) {
    SplitFrame* frame = CreateSplitFrame(1, 2);
    ASSERT_NE(frame, nullptr);
    TestSplitter& splitter = frame->splitter;
    // Two pixels into the bar, which starts right after the border and the first column's 100
    // pixels.
    const int barX = splitter.Border() + 100 + 2;
    const int y = 150;
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, y));
    ASSERT_TRUE(splitter.IsTracking());
    EXPECT_EQ(splitter.Tracked(), CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(splitter.Offset().x, -2);  // the grip keeps its place on the bar
    EXPECT_EQ(CWnd::GetCapture(), &splitter);
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 20, y));
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 60, y + 30));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(barX + 60, y + 30));
    EXPECT_FALSE(splitter.IsTracking());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    int cur = 0;
    int min = 0;
    splitter.GetColumnInfo(0, cur, min);
    // The mouse ends at border + 162. The offset of -2 puts the bar's left edge at border + 160,
    // so the column is 160 wide; the vertical movement has no effect on a column bar.
    EXPECT_EQ(cur, 160);
    EXPECT_EQ(ChildRect(&splitter, splitter.GetPane(0, 0)).Width(), 160);
    EXPECT_EQ(ChildRect(&splitter, splitter.GetPane(0, 1)).left, splitter.Border() + 160 + splitter.Gap());

    // A drag past the other pane stops at its edge; Escape cancels a drag.
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(splitter.Border() + 161, y));
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1000, y));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1000, y));
    splitter.GetColumnInfo(0, cur, min);
    // The mouse went to 1000 in a window 400 wide. With a border of 2 and a gap of 7 the column
    // may be at most 396 - 7 = 389, which keeps the whole bar inside.
    EXPECT_LE(cur + splitter.Gap(), 400 - 2 * splitter.Border());
    // The width after the limited drag is what Escape has to preserve; the next press grabs the
    // bar one pixel inside its new left edge.
    const int before = cur;
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(splitter.Border() + before + 1, y));
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, y));
    splitter.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    splitter.GetColumnInfo(0, cur, min);
    // The move to 50 left no trace. No button release is sent, so it is Escape alone that ended
    // the tracking.
    EXPECT_EQ(cur, before);
    EXPECT_FALSE(splitter.IsTracking());
    frame->DestroyWindow();
}

}  // namespace
