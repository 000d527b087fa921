// The window framework as real windows under Wine: placement, keys, the
// wheel, flashing, the header bar, the status text, form views and mini
// windows.
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace {

// Resources the test program must contain. The tests expect frame resource 500 to carry the title
// "Framework Test", string 501 to read "Idle status from a string", and dialog template 600 to
// measure 100 by 50 dialog units and hold a button 602 and a group box 603.
constexpr UINT kFrameResource = 500;
constexpr UINT kIdleStringId = 501;
constexpr UINT kFormTemplate = 600;

// A frame that records the commands it gets.
class CTestFrame : public CCustomUIFrameWnd {
 public:
  std::vector<UINT> commands;
  // Overridden here because WindowProc sees a command before the message maps route it, so a
  // command nobody handles is recorded too. LOWORD keeps the id and drops the notification code;
  // the message then takes its normal way.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND)
      commands.push_back(LOWORD(wParam));
    return CCustomUIFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// OnDraw is pure virtual in CView, so the empty body is what makes this view creatable.
class CTestView : public CCustomUIView {
 public:
  void OnDraw(CDC*) override {}
};

class CTestForm : public CCustomUIFormView {
 public:
  CTestForm() : CCustomUIFormView(kFormTemplate) {}
  // Counting the calls lets a test tell a layout that ran once from one that ran again.
  void Layout() override { ++layouts; }
  int layouts = 0;
};

// A frame that makes its form view while it is being created.
class CFormFrame : public CTestFrame {
 public:
  CTestForm* form = nullptr;

 protected:
  // The form has to exist before LoadFrame returns, because the initial update goes out to the
  // frame's descendants at the end of loading. Returning -1 makes the window creation fail, and
  // with it LoadFrame. The id AFX_IDW_PANE_FIRST marks the form as the pane that RecalcLayout fits
  // into the space the bars leave.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CCustomUIFrameWnd::OnCreate(cs) == -1)
      return -1;
    form = new CTestForm;
    return form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, AFX_IDW_PANE_FIRST)
               ? 0
               : -1;
  }
  DECLARE_MESSAGE_MAP()
};

// OnCreate is not virtual: without this entry only the base handler would run and form would stay
// null. CTestFrame declares no map of its own, so the chain continues with the one it inherits.
BEGIN_MESSAGE_MAP(CFormFrame, CTestFrame)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CRect WorkArea() {
  // Read at run time, so the placement expectations hold for whatever desktop size the tests meet.
  CRect work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

int ProfileInt(const char* section, const char* entry) {
  // The default 12345 stands out from the expected values, so an entry that was never written
  // fails the comparison instead of passing as 0.
  return static_cast<int>(AfxGetApp()->GetProfileInt(section, entry, 12345));
}

HWND MakeChild(CWnd* parent, const char* cls, DWORD style, int id, int y) {
  // Makes a bare window without a CWnd object. For a child window the menu argument carries the
  // control id, hence the cast. New children go to the bottom of the z-order, so the order of the
  // calls is also the sibling order.
  return ::CreateWindowExA(0, cls, "", WS_CHILD | style, 10, y, 80, 20, parent->m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Keeps window handles, not frame pointers, so that TearDown can ask IsWindow whether a test has
// already closed a frame. Frames that are still open are destroyed there.
class Framework : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HWND frame : frames) {
      if (::IsWindow(frame))
        ::DestroyWindow(frame);
    }
    uitest::PumpFor(20);
  }

  // Everything that influences creation is set before LoadFrame: first the placement members, then
  // whatever the test put into configure. Setting them afterwards would be too late for the saved
  // placement, which is applied while the window is made. On failure the result is null and no
  // handle is recorded. The default style lacks WS_VISIBLE, so such frames start hidden.
  template <class Frame = CTestFrame>
  Frame* Open(const char* section = nullptr, DWORD style = WS_OVERLAPPEDWINDOW) {
    auto* frame = new Frame;
    if (section) {
      frame->m_bRememberPlacement = TRUE;
      frame->m_strPlacementSection = section;
    }
    configure(frame);
    if (!frame->LoadFrame(kFrameResource, style, nullptr, nullptr))
      return nullptr;
    frames.push_back(frame->m_hWnd);
    return frame;
  }

  // Runs on every Open until a test replaces it. The default is an empty lambda because calling an
  // empty std::function would throw.
  std::function<void(CCustomUIFrameWnd*)> configure = [](CCustomUIFrameWnd*) {};
  std::vector<HWND> frames;  // destroyed windows delete their objects
};

TEST_F(Framework, SavedPlacementIsClampedAndWrittenBack) {
  uitest::ClearProfileSection("TestFrame");
  const CRect work = WorkArea();
  // Out of range on purpose: x lies 3000 pixels beyond the right edge and must come back to
  // work.right - minWidth, and the width of 10 must grow to the minimum. Y and the height of 300
  // are acceptable and must pass unchanged.
  uitest::WriteProfileInt("TestFrame", "PlacementX", work.right + 3000);
  uitest::WriteProfileInt("TestFrame", "PlacementY", work.top + 20);
  uitest::WriteProfileInt("TestFrame", "PlacementCX", 10);
  uitest::WriteProfileInt("TestFrame", "PlacementCY", 300);
  CTestFrame* frame = Open("TestFrame");
  ASSERT_NE(frame, nullptr);
  CString title;
  frame->GetWindowText(title);
  EXPECT_STREQ(title, "Framework Test");

  CRect rect;
  frame->GetWindowRect(&rect);
  const int minWidth = ::GetSystemMetrics(SM_CXMINTRACK);
  EXPECT_EQ(rect.left, work.right - minWidth);
  EXPECT_EQ(rect.top, work.top + 20);
  EXPECT_EQ(rect.Width(), minWidth);
  EXPECT_EQ(rect.Height(), 300);

  frame->SetWindowPos(nullptr, work.left + 40, work.top + 50, 333, 222, SWP_NOZORDER | SWP_NOACTIVATE);
  // Destroying the window writes the placement and deletes the frame object, so from here on only
  // the profile may be read.
  frame->DestroyWindow();
  EXPECT_EQ(ProfileInt("TestFrame", "PlacementX"), work.left + 40);
  EXPECT_EQ(ProfileInt("TestFrame", "PlacementY"), work.top + 50);
  EXPECT_EQ(ProfileInt("TestFrame", "PlacementCX"), 333);
  EXPECT_EQ(ProfileInt("TestFrame", "PlacementCY"), 222);
  EXPECT_EQ(ProfileInt("TestFrame", "PlacementSC"), SW_SHOWNORMAL);
}

TEST_F(Framework, ShowStateThreeOpensMaximised) {
  uitest::ClearProfileSection("TestMaxFrame");
  // The other four entries stay unset after the clearing, so the show state alone decides.
  uitest::WriteProfileInt("TestMaxFrame", "PlacementSC", 3);
  CTestFrame* frame = Open("TestMaxFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetStyle() & WS_MAXIMIZE);
  frame->DestroyWindow();
  EXPECT_EQ(ProfileInt("TestMaxFrame", "PlacementSC"), 3);
}

TEST_F(Framework, TabWrapsAroundTheFramesTabStops) {
  configure = [](CCustomUIFrameWnd* frame) { frame->m_bTabNavigation = TRUE; };
  CTestFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  // The frame was opened hidden, and Windows counts a child as visible only while its parents are
  // visible too.
  frame->ShowWindow(SW_SHOW);
  HWND first = MakeChild(frame, "EDIT", WS_VISIBLE | WS_TABSTOP, 1, 0);
  MakeChild(frame, "STATIC", WS_VISIBLE, 2, 20);
  MakeChild(frame, "EDIT", WS_TABSTOP, 3, 40);  // hidden
  HWND panel = MakeChild(frame, "STATIC", WS_VISIBLE, 4, 60);
  // Not a direct child of the frame: the search has to descend into the panel to find it.
  HWND nested = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 10, panel, nullptr,
                                  nullptr, nullptr);
  MakeChild(frame, "EDIT", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 5, 80);
  HWND last = MakeChild(frame, "EDIT", WS_VISIBLE | WS_TABSTOP, 6, 100);

  // Only first, nested and last qualify; the static, hidden and disabled children are skipped. The
  // third argument reverses the direction. At the end the function returns null instead of
  // wrapping, so the wrap seen below belongs to the key handling.
  EXPECT_EQ(FindNextTabStop(frame->m_hWnd, first, false), nested);
  EXPECT_EQ(FindNextTabStop(frame->m_hWnd, last, true), nested);
  EXPECT_EQ(FindNextTabStop(frame->m_hWnd, last, false), nullptr);

  ::SetFocus(last);
  uitest::PressKey(last, VK_TAB);
  EXPECT_EQ(::GetFocus(), first);
  // With the third argument the key runs backwards: from the first stop it wraps to the last.
  uitest::PressKey(first, VK_TAB, true);
  EXPECT_EQ(::GetFocus(), last);
  uitest::PressKey(last, VK_TAB, true);
  EXPECT_EQ(::GetFocus(), nested);
}

TEST_F(Framework, EscClosesOnlyWhenAsked) {
  configure = [](CCustomUIFrameWnd* frame) { frame->m_bEscCloses = FALSE; };
  CTestFrame* keeps = Open();
  // Resetting the hook leaves the second frame with its default m_bEscCloses, so the test also
  // pins that default.
  configure = [](CCustomUIFrameWnd*) {};
  CTestFrame* closes = Open();
  ASSERT_TRUE(keeps && closes);
  // Closing deletes the frame object, so the handles are copied while both objects still exist.
  HWND keepsWindow = keeps->m_hWnd;
  HWND closesWindow = closes->m_hWnd;
  HWND keepsEdit = MakeChild(keeps, "EDIT", WS_VISIBLE | WS_TABSTOP, 1, 0);
  HWND closesEdit = MakeChild(closes, "EDIT", WS_VISIBLE | WS_TABSTOP, 1, 0);

  // The key goes to a child edit, not to the frame, as it would while the user types.
  uitest::PressKey(keepsEdit, VK_ESCAPE);
  uitest::PressKey(closesEdit, VK_ESCAPE);
  EXPECT_TRUE(::IsWindow(keepsWindow));
  EXPECT_FALSE(::IsWindow(closesWindow));
}

TEST_F(Framework, WheelScrollsTheWindowUnderTheCursor) {
  CTestFrame* focused = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  CTestFrame* other = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(focused && other);
  // The frames are placed side by side, 0 to 200 and 300 to 550, so that neither covers the other
  // at the points tested.
  focused->SetWindowPos(&CWnd::wndTop, 0, 0, 200, 200, SWP_NOACTIVATE);
  other->SetWindowPos(&CWnd::wndTop, 300, 0, 250, 250, SWP_NOACTIVATE);
  HWND edit = MakeChild(focused, "EDIT", WS_VISIBLE, 1, 0);
  HWND list = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 150,
                                other->m_hWnd, nullptr, nullptr, nullptr);
  // Enough rows to overflow the 150-pixel list; a list that fits could not scroll and its top
  // index would stay 0.
  for (int i = 0; i < 100; ++i)
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
  ::SetFocus(edit);
  CRect listRect;
  ::GetWindowRect(list, &listRect);
  ASSERT_TRUE(uitest::MoveCursorTo(listRect.CenterPoint()));
  // Checked first, because another window lying over the list would make the wheel result
  // meaningless.
  ASSERT_EQ(::WindowFromPoint(listRect.CenterPoint()), list);

  MSG wheel = {};
  // The message is addressed to the edit with the focus while the cursor is over the list. The
  // negative delta turns the wheel towards the user, which scrolls down, so the top index must
  // rise above 0. True from PreTranslateMessage means the message is used up and will not reach
  // the edit.
  wheel.hwnd = edit;
  wheel.message = WM_MOUSEWHEEL;
  wheel.wParam = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  wheel.lParam = MAKELPARAM(listRect.CenterPoint().x, listRect.CenterPoint().y);
  EXPECT_TRUE(AfxGetApp()->PreTranslateMessage(&wheel));
  EXPECT_GT(::SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);

  // Over the focused frame itself the wheel takes its normal way.
  CRect frameRect;
  focused->GetWindowRect(&frameRect);
  ASSERT_TRUE(uitest::MoveCursorTo(CPoint(frameRect.left + 100, frameRect.bottom - 20)));
  // Checked only when the point really hits the frame. The message still carries the list's
  // coordinates, so the different result comes from the moved cursor.
  if (::WindowFromPoint(CPoint(frameRect.left + 100, frameRect.bottom - 20)) == focused->m_hWnd) {
    EXPECT_FALSE(AfxGetApp()->PreTranslateMessage(&wheel));
  }
}

// Global because RecordFlash is passed as a plain function pointer and cannot capture anything.
std::vector<DWORD> g_flashes;
BOOL WINAPI RecordFlash(PFLASHWINFO info) {
  g_flashes.push_back(info->dwFlags);
  return TRUE;
}

TEST_F(Framework, FlashingRunsOnceUntilActivation) {
  const FLASH_WINDOW_EX_PROC system = g_pfnFlashWindowEx;
  // The frames flash through this pointer, so swapping it records the flags of each request in
  // place of real flashing. The system function is put back at the end of the test.
  g_pfnFlashWindowEx = &RecordFlash;
  g_flashes.clear();
  CTestFrame* frame = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // A second frame takes the activation, since an active frame that is not minimised does not
  // flash.
  CTestFrame* active = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(frame && active);
  active->SetActiveWindow();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ::GetActiveWindow() == active->m_hWnd; }));

  frame->FlashFrame(TRUE);
  // The repeated request must add no second entry: the frame is already flashing.
  frame->FlashFrame(TRUE);
  ASSERT_EQ(g_flashes.size(), 1u);
  EXPECT_EQ(g_flashes[0], static_cast<DWORD>(FLASHW_ALL | FLASHW_TIMER));
  EXPECT_TRUE(frame->IsFlashing());

  // Activation alone has to end the flashing; the test makes no FlashFrame(FALSE) call.
  frame->SetActiveWindow();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }));
  ASSERT_EQ(g_flashes.size(), 2u);
  EXPECT_EQ(g_flashes[1], static_cast<DWORD>(FLASHW_STOP));
  EXPECT_FALSE(frame->IsFlashing());

  frame->FlashFrame(TRUE);  // active and not minimised: nothing
  EXPECT_EQ(g_flashes.size(), 2u);
  EXPECT_FALSE(frame->IsFlashing());
  g_pfnFlashWindowEx = system;
}

TEST_F(Framework, HeaderBarHeightFollowsTheFont) {
  configure = [](CCustomUIFrameWnd* frame) { frame->m_bWithHeaderBar = TRUE; };
  CTestFrame* frame = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(frame, nullptr);
  CCustomUIHeaderBar* bar = frame->GetHeaderBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDlgCtrlID(), 59647);
  frame->SetHeaderTitle("Title");
  frame->LoadHeaderSubtitle(kIdleStringId);
  EXPECT_STREQ(bar->GetTitle(), "Title");
  EXPECT_STREQ(bar->GetSubtitle(), "Idle status from a string");

  mfc::CUSTOM_UI_DATA& look = GetCustomUIData();
  // The look data is shared by all windows, so the font height is restored after the loop for the
  // tests that follow.
  const int saved = look.nFontHeight;
  // Font 13 gives 2 * 13 + 25 = 51, raised to 60, plus 2 = 62. Font 20 gives 65 + 2 = 67, above
  // the floor.
  for (const auto& [font, height] : {std::pair{13, 62}, std::pair{20, 67}}) {
    look.nFontHeight = font;
    // Changing the shared value does not resize the bar; the new height takes effect with the next
    // layout.
    frame->RecalcLayout();
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_EQ(client.Height(), height) << font;
    // The animation stays 60 wide at the right edge and leaves the lowest 2 pixels of the bar
    // free.
    EXPECT_EQ(ChildRect(bar->Animation().m_hWnd), CRect(client.right - 60, 0, client.right, height - 2));
  }
  look.nFontHeight = saved;
}

TEST_F(Framework, StatusBarShowsAndAnswersTheStatusText) {
  configure = [](CCustomUIFrameWnd* frame) { frame->m_bOwnStatusText = TRUE; };
  CTestFrame* frame = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(frame, nullptr);
  CCustomUIStatusBar bar;
  static const UINT indicators[] = {ID_SEPARATOR};
  ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
  ASSERT_TRUE(bar.SetIndicators(indicators, 1));

  frame->SetStatusText("Connected (Online)");
  char text[64] = {};
  // The text must come out the same as window text, as length, as pane text and as the frame's
  // idle message. The 18 characters do not include the terminator.
  EXPECT_EQ(::GetWindowTextA(bar.m_hWnd, text, sizeof text), 18);
  EXPECT_STREQ(text, "Connected (Online)");
  EXPECT_EQ(::SendMessageA(bar.m_hWnd, WM_GETTEXTLENGTH, 0, 0), 18);
  EXPECT_STREQ(bar.GetPaneText(0), "Connected (Online)");
  CString idle;
  // MFC asks for this id whenever it returns to the idle text, so answering it with the status
  // text is what brings the status back after a menu closes.
  frame->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
  EXPECT_STREQ(idle, "Connected (Online)");

  // A selected menu item shows its prompt in simple mode; the status comes back.
  HMENU menu = ::CreatePopupMenu();
  // The string's id doubles as the id of the menu item, because MFC takes an item's prompt from
  // the string with the same number. The menu itself may stay empty.
  frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(kIdleStringId, 0), reinterpret_cast<LPARAM>(menu));
  EXPECT_TRUE(bar.IsSimple());
  ::GetWindowTextA(bar.m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Idle status from a string");
  // Flags of 0xFFFF with a null menu are how Windows reports that the menu was closed.
  frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_FALSE(bar.IsSimple());
  ::GetWindowTextA(bar.m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Connected (Online)");
  ::DestroyMenu(menu);

  // An unknown id empties the status text instead of leaving the old one.
  frame->LoadStatusText(4711);  // no such string
  EXPECT_EQ(::SendMessageA(bar.m_hWnd, WM_GETTEXTLENGTH, 0, 0), 0);
  // The bar object is local while the frame lives until TearDown, so its window is destroyed
  // before the object goes out of scope.
  bar.DestroyWindow();
}

TEST_F(Framework, SizeToViewCountsTheBars) {
  configure = [](CCustomUIFrameWnd* frame) { frame->m_bWithHeaderBar = TRUE; };
  CTestFrame* frame = Open(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(frame, nullptr);
  auto* status = new CCustomUIStatusBar;
  static const UINT indicators[] = {ID_SEPARATOR};
  ASSERT_TRUE(status->Create(frame));
  status->SetIndicators(indicators, 1);
  auto* view = new CTestView;
  // WS_BORDER is requested so that its removal can be seen. Both checks below are needed, since
  // CView by itself turns a border into a client edge, and either one would make the client area
  // smaller than the view.
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), frame,
                           AFX_IDW_PANE_FIRST));
  EXPECT_FALSE(view->GetStyle() & WS_BORDER);
  EXPECT_FALSE(view->GetExStyle() & WS_EX_CLIENTEDGE);

  // The size asked for is the view's client area: the frame has to add its own borders and
  // caption, the header bar and the status bar. RecalcLayout then hands the view what remains.
  frame->SizeToView(view, CSize(300, 200), FALSE);
  frame->RecalcLayout();
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(300, 200));
  // The status bar does not delete itself, unlike the view, so the window is destroyed first and
  // then the object.
  status->DestroyWindow();
  delete status;
}

TEST_F(Framework, FormViewRemembersItsSizeAndPassesCommandsOn) {
  CFormFrame* frame = Open<CFormFrame>(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(frame, nullptr);
  CTestForm* form = frame->form;
  ASSERT_NE(form, nullptr);
  // The frame's creation gave the form its one initial update.
  EXPECT_EQ(form->layouts, 1);
  EXPECT_TRUE(form->IsInitialized());
  // A second initial update must not lay the form out again.
  form->SendMessage(WM_INITIALUPDATE);
  EXPECT_EQ(form->layouts, 1);

  // The template's size is in dialog units; MapDialogRect converts it to pixels with the form's
  // own font, so the expected size follows the font in use.
  CRect templateRect(0, 0, 100, 50);
  ::MapDialogRect(form->m_hWnd, &templateRect);
  EXPECT_EQ(form->GetFormSize(), templateRect.Size());
  EXPECT_FALSE(form->GetStyle() & WS_BORDER);
  EXPECT_FALSE(form->GetExStyle() & WS_EX_CLIENTEDGE);

  form->SetWindowPos(nullptr, 0, 0, 321, 123, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(form->layouts, 2);

  // The form is 321 by 123 at this point, so getting the template's size back shows that the
  // remembered size is used and not the current one.
  frame->SizeToFormView(form);
  frame->RecalcLayout();
  CRect client;
  form->GetClientRect(&client);
  EXPECT_EQ(client.Size(), templateRect.Size());

  // The button notifies its parent, the form, which has to hand the command to the frame. A count
  // of exactly 1 also rules out a command delivered twice.
  form->GetDlgItem(602)->SendMessage(BM_CLICK);
  EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), 602u), 1);
}

// Erasing a form view leaves its controls alone but paints inside a group
// box, which draws only its frame and label.
TEST_F(Framework, FormViewErasesInsideGroupBoxesButNotUnderControls) {
  CFormFrame* frame = Open<CFormFrame>(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(frame, nullptr);
  CTestForm* form = frame->form;
  CRect client;
  form->GetClientRect(&client);
  CDC dc;
  CDC* screen = form->GetDC();
  ASSERT_TRUE(dc.CreateCompatibleDC(screen));
  // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible with
  // it could not keep the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen->m_hDC, client.Width(), client.Height());
  form->ReleaseDC(screen);
  HGDIOBJ old = dc.SelectObject(bitmap);
  // A marker colour: a pixel that still has it after the erase was not painted.
  const COLORREF unpainted = RGB(1, 2, 3);
  dc.FillSolidRect(&client, unpainted);
  form->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC));

  // A point near the top right corner, where the template has no control, gives the background
  // colour to compare with.
  const COLORREF erased = dc.GetPixel(client.right - 2, 2);
  EXPECT_NE(erased, unpainted);
  const CRect box = ChildRect(form->GetDlgItem(603)->m_hWnd);
  EXPECT_EQ(dc.GetPixel(box.CenterPoint()), erased);
  EXPECT_EQ(dc.GetPixel(ChildRect(form->GetDlgItem(602)->m_hWnd).CenterPoint()), unpainted);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  dc.SelectObject(old);
  ::DeleteObject(bitmap);
}

TEST_F(Framework, MiniWindowHidesOnCloseAndKeepsItsPlace) {
  uitest::ClearProfileSection("TestMini");
  const CRect work = WorkArea();
  // Only the position is stored, so the size still comes from the rectangle given to Create.
  uitest::WriteProfileInt("TestMini", "PlacementX", work.left + 30);
  uitest::WriteProfileInt("TestMini", "PlacementY", work.top + 40);
  auto* mini = new CCustomUIMiniWnd;
  mini->m_bCloseHides = TRUE;
  mini->m_bRememberPlacement = TRUE;
  mini->m_strPlacementSection = "TestMini";
  ASSERT_TRUE(mini->Create(nullptr, "Mini", WS_THICKFRAME, CRect(0, 0, 150, 100)));
  frames.push_back(mini->m_hWnd);
  // Create was given only WS_THICKFRAME. The window must drop it and add the popup, caption and
  // system menu styles itself.
  const DWORD style = mini->GetStyle();
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_FALSE(style & WS_THICKFRAME);
  CRect rect;
  mini->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(work.left + 30, work.top + 40));
  EXPECT_EQ(rect.Width(), 150);

  mini->ShowWindow(SW_SHOW);
  // With m_bCloseHides the close command leaves the window alive but invisible.
  mini->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(::IsWindow(mini->m_hWnd));
  EXPECT_FALSE(mini->IsWindowVisible());

  // Moved while hidden: the position written on destruction must be the latest one, whether or not
  // the window is showing.
  mini->SetWindowPos(nullptr, work.left + 50, work.top + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  mini->DestroyWindow();
  EXPECT_EQ(ProfileInt("TestMini", "PlacementX"), work.left + 50);
  EXPECT_EQ(ProfileInt("TestMini", "PlacementY"), work.top + 60);
}

}  // namespace
