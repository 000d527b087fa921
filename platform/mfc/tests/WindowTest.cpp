// Windows of the framework layer under Wine: attachment during creation,
// message-map dispatch and reflection, exceptions in handlers, handle
// maps, self-deleting windows, command routing and update-UI.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxpriv.h>

#include <afxdtctl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the framework's window layer against real windows, topic by topic. Many tests derive
// small classes whose message-map handlers record what reaches them, in their own fields or in the
// shared g_handled, then send messages and compare the record. Sent messages are handled before
// the call returns; posted ones need a loop, either RunModalLoop or PumpPending, which dispatches
// what is queued and returns once nothing is left. Command routing ends at the static theApp,
// whose OnIdle also starts the idle updates of bars. Window objects on the stack must outlive
// their use by the window, so many tests destroy the window explicitly before leaving.
void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Top-level windows of the tests are pop-ups shown without activation: under
// Wine without a window manager, hiding a managed window waits two seconds.

// A hidden top-level window to host children.
class HostWnd : public CWnd {
public:
    // The window exists when the constructor returns, so the object can be passed on as a parent
    // at once. A failure is only recorded, because googletest's ASSERT_ macros return from the
    // function and do not compile in a constructor.
    HostWnd() {
        EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr));
    }
};

/////////////////////////////////////////////////////////////////////////////
// Creation

class RichView : public CWnd {
public:
    // The m_hWnd seen during WM_NCCREATE; equal to the final handle only if the object was
    // attached before creation finished.
    HWND hWndAtNcCreate = nullptr;
    bool created = false;
    LRESULT limitAtCreate = 0;

protected:
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs) {
        hWndAtNcCreate = m_hWnd;
        return CWnd::OnNcCreate(cs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        // The base call passes WM_CREATE on to the rich edit control itself. It has to come first,
        // as the limit message below needs a control that is set up. Returning -1 makes the
        // creation fail.
        if (CWnd::OnCreate(cs) == -1)
            return -1;
        created = true;
        limitAtCreate = SendMessage(EM_EXLIMITTEXT, 0, 1000);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RichView, CWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Creation, RichEditWindowRunsOnCreateAndStaysTheControl) {
    // Loading the library registers the window class "RichEdit20A"; without it CreateEx has no
    // class to create from.
    ASSERT_NE(LoadLibraryA("riched20.dll"), nullptr);
    HostWnd host;
    RichView view;
    ASSERT_TRUE(view.CreateEx(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 100),
                              &host, 1));
    EXPECT_TRUE(view.created);
    EXPECT_EQ(view.hWndAtNcCreate, view.m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(view.m_hWnd), &view);
    // The control behind the object works.
    view.SetWindowText("rich text");
    CString text;
    view.GetWindowText(text);
    EXPECT_EQ(text, "rich text");
    // The 1000 set inside OnCreate is still there, so the message reached the real control and its
    // later setup did not reset it.
    EXPECT_EQ(view.SendMessage(EM_GETLIMITTEXT), 1000);

    // Kept aside because destruction clears m_hWnd, and the old handle is needed to look for
    // leftovers in the map.
    HWND hWnd = view.m_hWnd;
    view.DestroyWindow();
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(Creation, FailedCreateCleansUp) {
    CWnd wnd;
    // With an unregistered class no window comes into being, so the object must end up unattached
    // as if nothing had been tried.
    EXPECT_FALSE(wnd.CreateEx(0, "NoSuchWindowClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

/////////////////////////////////////////////////////////////////////////////
// Exceptions thrown by handlers

constexpr UINT WM_THROW_FRAMEWORK = WM_APP + 1;
constexpr UINT WM_THROW_STD = WM_APP + 2;
// Ends the modal loop; wParam becomes the loop's result.
constexpr UINT WM_FINISH = WM_APP + 3;

// A window whose handlers throw framework exceptions and standard ones, to show that neither kind
// escapes through the window procedure into the system.
class Thrower : public CWnd {
public:
    bool throwOnCreate = false;
    int paints = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (throwOnCreate)
            throw std::runtime_error("cannot create");
        return CWnd::OnCreate(cs);
    }
    // Throws before any paint DC is made, so the handler itself leaves the update region as it
    // was.
    afx_msg void OnPaint() {
        ++paints;
        AfxThrowResourceException();
    }
    // Needs no return statement, since the helper always throws.
    afx_msg LRESULT OnThrowFramework(WPARAM, LPARAM) { AfxThrowInvalidArgException(); }
    afx_msg LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::logic_error("handler failed"); }
    afx_msg LRESULT OnFinish(WPARAM wParam, LPARAM) {
        EndModalLoop(static_cast<int>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Thrower, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_THROW_FRAMEWORK, &Thrower::OnThrowFramework)
    ON_MESSAGE(WM_THROW_STD, &Thrower::OnThrowStd)
    ON_MESSAGE(WM_FINISH, &Thrower::OnFinish)
END_MESSAGE_MAP()

TEST(HandlerExceptions, TheLoopGoesOnAfterThem) {
    Thrower wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "thrower", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    wnd.ShowWindow(SW_SHOWNA);
    // A sent message whose handler threw yields 0 to its sender.
    EXPECT_EQ(wnd.SendMessage(WM_THROW_FRAMEWORK), 0);
    // Posted messages are taken in order, so the loop must survive both throwing handlers before
    // it can reach WM_FINISH and return 7.
    wnd.PostMessage(WM_THROW_FRAMEWORK);
    wnd.PostMessage(WM_THROW_STD);
    wnd.PostMessage(WM_FINISH, 7);
    EXPECT_EQ(wnd.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE), 7);

    // A failed paint is validated, so it does not come back.
    PumpPending();
    // Showing the window may already have caused paints, so counting starts afresh. Invalidate
    // only marks the area; UpdateWindow then sends WM_PAINT directly. An empty update region
    // afterwards means that no further WM_PAINT is generated, which would otherwise keep
    // PumpPending turning for ever.
    wnd.paints = 0;
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_FALSE(wnd.GetUpdateRect(nullptr));
    wnd.DestroyWindow();
}

TEST(HandlerExceptions, ThrowingOnCreateFailsTheCreation) {
    Thrower wnd;
    wnd.throwOnCreate = true;
    // The exception thrown in WM_CREATE has to come out as a failed creation: FALSE, and an object
    // with no handle.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "thrower", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

/////////////////////////////////////////////////////////////////////////////
// Dispatch and reflection

const UINT g_registered = RegisterWindowMessageA("Lumaro-Framework-Test-Message");

constexpr UINT ID_REFLECTING = 201;
constexpr UINT ID_PEEKING = 202;
constexpr UINT ID_PLAIN = 203;
constexpr UINT ID_COLORED = 204;
constexpr UINT ID_DRAWN = 205;
constexpr UINT ID_MEASURED = 206;
// First id of the range entry in Panel's map, which covers 300 to 309.
constexpr UINT ID_RANGE_FIRST = 300;
// Notification codes are unsigned in NMHDR but customarily negative, hence the casts to UINT where
// a header is filled.
constexpr int NM_TEST = -1200;

class ReflectingButton : public CButton {
public:
    int clicks = 0;
    // Decides whether the parent sees the click as well, once the button has handled it.
    BOOL passOn = FALSE;

protected:
    afx_msg void OnClicked() { ++clicks; }
    afx_msg BOOL OnClickedEx() {
        ++clicks;
        // TRUE ends the handling at the button, FALSE lets the notification go on to the parent's
        // own map.
        return !passOn;
    }
    // The value stored in result becomes the return value of WM_NOTIFY, which tells the test who
    // answered: 55 here, 77 from Panel.
    afx_msg void OnTestNotify(NMHDR* header, LRESULT* result) {
        ++clicks;
        *result = 55;
        (void)header;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &ReflectingButton::OnClickedEx)
    ON_NOTIFY_REFLECT(NM_TEST, &ReflectingButton::OnTestNotify)
END_MESSAGE_MAP()

class ColoredStatic : public CStatic {
public:
    CBrush brush{RGB(1, 2, 3)};
    // Starts at a value other than CTLCOLOR_STATIC, so a handler that never ran is noticed.
    UINT kind = 99;

protected:
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) {
        kind = nCtlColor;
        // A non-null brush settles the matter at the control; the parent is not asked. The handle
        // stays owned by the member, so it is valid as long as the object lives.
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColoredStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// Made owner-drawn by its object, as soon as the object has the window.
class DrawnButton : public CButton {
public:
    int draws = 0;
    void PreSubclassWindow() override {
        CButton::PreSubclassWindow();
        // Keeps the low style byte and adds the owner-draw type. This works for a push button,
        // whose type bits are 0: 0 | BS_OWNERDRAW is BS_OWNERDRAW. Another button type would have
        // its bits mixed in. FALSE skips the redraw.
        SetButtonStyle((GetButtonStyle() & 0xFF) | BS_OWNERDRAW, FALSE);
    }
    // The system sends WM_DRAWITEM to the parent; it gets here only by being handed back to the
    // control that it concerns.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++draws;
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 128, 0));
    }
};

class MeasuredList : public CListBox {
public:
    // The height depends on the index, so a mix-up of items shows: item 0 is 20 high, item 1 is
    // 21.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 20 + mis->itemID; }
    void DrawItem(LPDRAWITEMSTRUCT) override {}
};

// Sorted without strings: the control asks its object to compare items.
class NumberCombo : public CComboBox {
public:
    // A negative result sorts the first item before the second, a positive one after it. For data
    // 30 and 10 the result is 20, so 30 comes later. The plain difference is enough for the small
    // values used here.
    int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
        return static_cast<int>(cis->itemData1) - static_cast<int>(cis->itemData2);
    }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 18; }
    void DrawItem(LPDRAWITEMSTRUCT) override {}
};

// The parent side of the dispatch tests. Its handlers keep the unpacked arguments or log a line,
// so a test can tell both that a handler ran and what it was given.
class Panel : public CWnd {
public:
    std::vector<std::string> log;
    CSize size;
    CPoint click;
    LRESULT notifyResult = 0;

protected:
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    afx_msg void OnLButtonDown(UINT, CPoint point) { click = point; }
    afx_msg LRESULT OnApp(WPARAM wParam, LPARAM lParam) { return wParam + lParam; }
    // Reached through the run-time id in g_registered, which is why the map needs its own kind of
    // entry for it.
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return wParam * 2; }
    afx_msg void OnReflectingClicked() { log.push_back("parent reflecting"); }
    afx_msg void OnPeekingClicked() { log.push_back("parent peeking"); }
    afx_msg void OnPlainClicked() { log.push_back("parent plain"); }
    // One handler serves the whole range and learns from the argument which control was clicked.
    afx_msg void OnRange(UINT id) { log.push_back("range " + std::to_string(id)); }
    afx_msg void OnTestNotify(NMHDR* header, LRESULT* result) {
        log.push_back("notify " + std::to_string(header->idFrom));
        *result = 77;
    }
    DECLARE_MESSAGE_MAP()
};

// Both reflecting buttons have entries here too. The one for ID_REFLECTING must stay unused, which
// proves that a reflected click handled by the child stops there.
BEGIN_MESSAGE_MAP(Panel, CWnd)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_APP, &Panel::OnApp)
    ON_REGISTERED_MESSAGE(g_registered, &Panel::OnRegistered)
    ON_BN_CLICKED(ID_REFLECTING, &Panel::OnReflectingClicked)
    ON_BN_CLICKED(ID_PEEKING, &Panel::OnPeekingClicked)
    ON_BN_CLICKED(ID_PLAIN, &Panel::OnPlainClicked)
    ON_CONTROL_RANGE(BN_CLICKED, ID_RANGE_FIRST, ID_RANGE_FIRST + 9, &Panel::OnRange)
    ON_NOTIFY(NM_TEST, ID_REFLECTING, &Panel::OnTestNotify)
    ON_NOTIFY(NM_TEST, ID_PLAIN, &Panel::OnTestNotify)
END_MESSAGE_MAP()

struct DispatchFixture : ::testing::Test {
    // Runs before each test, on a new fixture object, so the log starts empty. A fatal failure
    // here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_POPUP, 50, 50, 400, 300, nullptr, nullptr));
    }
    // Comes after the test body, when the child controls declared there have already gone.
    void TearDown() override { panel.DestroyWindow(); }
    Panel panel;
};

TEST_F(DispatchFixture, WindowMessagesAreCrackedForTheirHandlers) {
    panel.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(123, 45));
    EXPECT_EQ(panel.size, CSize(123, 45));
    // Coordinates are signed 16-bit halves of lParam. Without sign extension, -5 would arrive as
    // 65531.
    panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 17));
    EXPECT_EQ(panel.click, CPoint(-5, 17));
    EXPECT_EQ(panel.SendMessage(WM_APP, 3, 4), 7);
    EXPECT_EQ(panel.SendMessage(g_registered, 21), 42);
    // Messages without an entry get the window's default processing.
    EXPECT_EQ(panel.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(-10000, -10000)), HTNOWHERE);
}

TEST_F(DispatchFixture, ChildNotificationsAreReflectedFirst) {
    ReflectingButton reflecting;
    ReflectingButton peeking;
    peeking.passOn = TRUE;
    CButton plain;
    CButton ranged;
    CRect rect(0, 0, 50, 20);
    ASSERT_TRUE(reflecting.Create("r", WS_VISIBLE | BS_PUSHBUTTON, rect, &panel, ID_REFLECTING));
    ASSERT_TRUE(peeking.Create("p", WS_VISIBLE | BS_PUSHBUTTON, rect, &panel, ID_PEEKING));
    ASSERT_TRUE(plain.Create("x", WS_VISIBLE | BS_PUSHBUTTON, rect, &panel, ID_PLAIN));
    ASSERT_TRUE(ranged.Create("n", WS_VISIBLE | BS_PUSHBUTTON, rect, &panel, ID_RANGE_FIRST + 4));

    // The casts give all list elements the type CButton*, without which the braced list has no
    // single type to deduce. BM_CLICK makes each button send BN_CLICKED to the panel as a real
    // click would.
    for (CButton* button : {static_cast<CButton*>(&reflecting), static_cast<CButton*>(&peeking), &plain, &ranged})
        button->SendMessage(BM_CLICK);
    EXPECT_EQ(reflecting.clicks, 1);
    EXPECT_EQ(peeking.clicks, 1);
    // The first button kept its click, the second passed it on, and id 300 + 4 fell into the range
    // entry.
    EXPECT_EQ(panel.log, (std::vector<std::string>{"parent peeking", "parent plain", "range 304"}));

    // WM_NOTIFY: the reflecting child answers for itself; a plain one's parent answers.
    panel.log.clear();
    // The test plays the control's part: it fills the header and sends it to the parent, which
    // finds the child to ask first through the window handle in it.
    NMHDR header = {reflecting.m_hWnd, ID_REFLECTING, static_cast<UINT>(NM_TEST)};
    EXPECT_EQ(panel.SendMessage(WM_NOTIFY, ID_REFLECTING, reinterpret_cast<LPARAM>(&header)), 55);
    header = {plain.m_hWnd, ID_PLAIN, static_cast<UINT>(NM_TEST)};
    EXPECT_EQ(panel.SendMessage(WM_NOTIFY, ID_PLAIN, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(panel.log, (std::vector<std::string>{"notify 203"}));
}

TEST_F(DispatchFixture, ControlColorsAndOwnerDrawGoToTheControl) {
    panel.ShowWindow(SW_SHOWNA);
    ColoredStatic colored;
    ASSERT_TRUE(colored.Create("colour", WS_VISIBLE, CRect(0, 0, 80, 20), &panel, ID_COLORED));
    CClientDC dc(&colored);
    // Sent to the parent, as the system does when a static control is about to paint; the brush
    // that comes back must be the control's own.
    LRESULT brush = panel.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                      reinterpret_cast<LPARAM>(colored.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(colored.brush));
    EXPECT_EQ(colored.kind, static_cast<UINT>(CTLCOLOR_STATIC));

    DrawnButton drawn;
    ASSERT_TRUE(drawn.Create("", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 30, 40, 60), &panel, ID_DRAWN));
    // Creation asked for a push button, so the owner-draw style can only come from
    // PreSubclassWindow.
    EXPECT_EQ(drawn.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    drawn.RedrawWindow();
    // At least one, not exactly one, as the button may also have been drawn when it was created.
    EXPECT_GE(drawn.draws, 1);
    CClientDC buttonDC(&drawn);
    EXPECT_EQ(buttonDC.GetPixel(5, 5), RGB(0, 128, 0));

    MeasuredList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(100, 0, 200, 200), &panel,
                            ID_MEASURED));
    // With variable heights the list box asks for a measurement as each item is added, so the
    // object is already attached by then.
    list.AddString("zero");
    list.AddString("one");
    EXPECT_EQ(list.GetItemHeight(0), 20);
    EXPECT_EQ(list.GetItemHeight(1), 21);

    NumberCombo combo;
    // A fixed-height combo box asks for its item height while it is being created. The 18 expected
    // below therefore requires that the parent can find the object before Create has returned.
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, CRect(0, 70, 80, 200),
                             &panel, ID_MEASURED + 1));
    // Without CBS_HASSTRINGS the string pointer is not read but stored as item data, so plain
    // numbers can be passed. Added as 30, 10, 20, they must come out as 10, 20, 30.
    for (int value : {30, 10, 20})
        combo.AddString(reinterpret_cast<LPCTSTR>(static_cast<INT_PTR>(value)));
    ASSERT_EQ(combo.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(combo.GetItemData(i), static_cast<DWORD_PTR>(10 * (i + 1)));
    EXPECT_EQ(combo.GetItemHeight(0), 18);
}

/////////////////////////////////////////////////////////////////////////////
// Handle maps

TEST(HandleMap, TemporaryPermanentAttachAndDetach) {
    // Created with the plain system call, so the framework knows nothing of this window yet.
    HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    CWnd* temporary = CWnd::FromHandle(raw);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, raw);
    // A second lookup finds the same temporary object instead of making another.
    EXPECT_EQ(CWnd::FromHandle(raw), temporary);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    {
        CWnd attached;
        ASSERT_TRUE(attached.Attach(raw));
        EXPECT_EQ(CWnd::FromHandlePermanent(raw), &attached);
        // Once attached, the permanent object takes precedence over the temporary one made
        // earlier.
        EXPECT_EQ(CWnd::FromHandle(raw), &attached);
        EXPECT_EQ(attached.Detach(), raw);
        EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    }
    // Detached: the object's end left the window alone.
    EXPECT_TRUE(IsWindow(raw));
    // Deletes the temporary wrappers, so the pointer obtained above must not be used from here on.
    CWnd::DeleteTempMap();

    {
        CWnd owner;
        owner.Attach(raw);
    }
    // Attached: the object's end destroyed the window and left no entry behind.
    EXPECT_FALSE(IsWindow(raw));
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
}

TEST(HandleMap, GdiObjectsComeBackWithTheirClass) {
    CFont font;
    // The size is in tenths of a point: 90 means 9 points.
    ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
    CClientDC dc(nullptr);
    CFont* previous = dc.SelectObject(&font);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(previous->IsKindOf(RUNTIME_CLASS(CFont)));
    // The old font goes back before the new one is destroyed, since a GDI object should not be
    // deleted while selected into a DC. The returned pointer is &font itself, as a permanent
    // object is found before a wrapper is made.
    EXPECT_EQ(dc.SelectObject(previous), &font);
    // The wrapper's class is chosen from the type of the handle: a brush handle comes back as a
    // CBrush.
    CGdiObject* stock = CGdiObject::FromHandle(GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(stock->IsKindOf(RUNTIME_CLASS(CBrush)));
    CGdiObject::DeleteTempMap();
    // Temporary objects never delete the handles they wrap.
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

class Button2 : public CWnd {
public:
    int hits = 0;

protected:
    afx_msg LRESULT OnApp(WPARAM, LPARAM) { return ++hits; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Button2, CWnd)
    ON_MESSAGE(WM_APP, &Button2::OnApp)
END_MESSAGE_MAP()

TEST(HandleMap, SubclassingAndUnsubclassing) {
    HWND raw = CreateWindowExA(0, "BUTTON", "b", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    // Remembered so that the test can see the exact window procedure put back.
    const LONG_PTR original = GetWindowLongPtrA(raw, GWLP_WNDPROC);
    Button2 wnd;
    ASSERT_TRUE(wnd.SubclassWindow(raw));
    EXPECT_EQ(SendMessageA(raw, WM_APP, 0, 0), 1);
    // Messages without entries still reach the button.
    SendMessageA(raw, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(raw, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(wnd.UnsubclassWindow(), raw);
    EXPECT_EQ(GetWindowLongPtrA(raw, GWLP_WNDPROC), original);
    // The same message that returned 1 while subclassed now gets the button's default answer, 0.
    EXPECT_EQ(SendMessageA(raw, WM_APP, 0, 0), 0);
    DestroyWindow(raw);
}

// Must be created with new, as it deletes itself. The counter it points to belongs to the test and
// has to outlive the object.
class SelfDeleting : public CWnd {
public:
    explicit SelfDeleting(int* alive) : alive_(alive) { ++*alive_; }
    ~SelfDeleting() override { --*alive_; }

protected:
    // The framework calls this last, when the window is gone and the object detached; nothing may
    // touch the object afterwards.
    void PostNcDestroy() override { delete this; }

private:
    int* alive_;
};

TEST(HandleMap, SelfDeletingWindowsGoWithTheirWindow) {
    int alive = 0;
    auto* wnd = new SelfDeleting(&alive);
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND hWnd = wnd->m_hWnd;
    EXPECT_EQ(alive, 1);
    // The object dies during this call, so wnd is dangling afterwards. Only the saved handle and
    // the counter are still usable.
    DestroyWindow(hWnd);  // not through the object
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);

    // Children of a destroyed parent go too, each with its object.
    auto* parent = new SelfDeleting(&alive);
    ASSERT_TRUE(parent->CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    auto* child = new SelfDeleting(&alive);
    ASSERT_TRUE(child->Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 5, 5), parent, 1));
    EXPECT_EQ(alive, 2);
    // The system destroys child windows along with their parent, and each one's PostNcDestroy
    // frees its own object, taking the count from 2 to 0.
    parent->DestroyWindow();
    EXPECT_EQ(alive, 0);
}

/////////////////////////////////////////////////////////////////////////////
// Framework tooltips

class TippedWnd : public CWnd {
public:
    CRect toolRect{10, 10, 60, 40};

    // Tells the framework which tool lies under a client point. -1 means none; otherwise pTI is
    // filled in and a hit value is returned.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
        if (!toolRect.PtInRect(point))
            return -1;
        pTI->hwnd = m_hWnd;
        pTI->uId = 77;
        pTI->rect = toolRect;
        // Supplies no text now; the tooltip asks for it with TTN_NEEDTEXT, which ends up in
        // OnNeedText.
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        return 1;
    }

protected:
    afx_msg BOOL OnNeedText(UINT, NMHDR* header, LRESULT* result) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        // The id is the uId given in the hit test. lstrcpynA cuts the text to the fixed szText
        // buffer and always ends it with a null.
        lstrcpynA(info->szText, header->idFrom == 77 ? "tool tip" : "other", sizeof info->szText);
        *result = 0;
        // TRUE marks the notification as handled, so the search for a handler stops.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The id range takes in every 16-bit id, so the handler itself has to tell the tools apart.
BEGIN_MESSAGE_MAP(TippedWnd, CWnd)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, &TippedWnd::OnNeedText)
END_MESSAGE_MAP()

struct ToolTipSearch {
    HWND owner;
    HWND found;
};

// Enumeration callback: FALSE stops at the first match, TRUE goes on. The owner is compared as
// well, because other windows of the thread may have tooltips of their own.
BOOL CALLBACK MatchToolTip(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<ToolTipSearch*>(lParam);
    char name[64] = "";
    GetClassNameA(hWnd, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && GetWindow(hWnd, GW_OWNER) == search->owner) {
        search->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Tooltips are top-level windows, not children, so they are looked for among the thread's windows.
// Returns null when none matches.
HWND FindToolTipOf(HWND owner) {
    ToolTipSearch search = {owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchToolTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(ToolTips, HitTestedToolsAskTheirWindowForText) {
    TippedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tips", WS_POPUP, 100, 100, 200, 100, nullptr, nullptr));
    wnd.ShowWindow(SW_SHOWNA);
    wnd.EnableToolTips(TRUE);
    // Feeds a made-up mouse move to PreTranslateMessage, where the framework does its tooltip
    // work, without moving the real pointer. lParam carries client coordinates, while msg.pt must
    // be in screen coordinates.
    auto mouseAt = [&](int x, int y) {
        MSG msg = {wnd.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)};
        msg.pt = CPoint(x, y);
        wnd.ClientToScreen(&msg.pt);
        return wnd.PreTranslateMessage(&msg);
    };
    // The tooltip window appears with the first hit: (20, 20) lies within toolRect. The move
    // itself must not be swallowed, hence FALSE.
    EXPECT_FALSE(mouseAt(20, 20));
    HWND tip = FindToolTipOf(wnd.m_hWnd);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // A tool is identified by window and id together, so both must match what OnToolHitTest filled
    // in.
    TOOLINFOA ti = {sizeof ti, 0, wnd.m_hWnd, 77};
    char text[80] = "";
    ti.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "tool tip");

    // Leaving toolRect removes the tool again, while the tooltip window remains until tips are
    // switched off.
    mouseAt(150, 80);  // outside every tool
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    wnd.EnableToolTips(FALSE);
    EXPECT_FALSE(IsWindow(tip));
    wnd.DestroyWindow();
}

/////////////////////////////////////////////////////////////////////////////
// Common controls

TEST(CommonControls, WrappersPassTheirArgumentsRight) {
    HostWnd host;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 1));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "City", LVCFMT_LEFT, 80), 1);
    // Long enough that GetItemText cannot get by with a small fixed buffer; a truncated copy would
    // fail the comparison.
    CString longText('x', 600);
    for (int i = 0; i < 3; ++i) {
        // GetString gives both branches of the conditional the same type, const char*.
        list.InsertItem(i, i == 1 ? longText.GetString() : "item");
        list.SetItemText(i, 1, "Berlin");
        list.SetItemData(i, 100 + i);
    }
    EXPECT_EQ(list.GetItemText(1, 0), longText);
    EXPECT_EQ(list.GetItemText(2, 1), "Berlin");
    EXPECT_EQ(list.GetItemData(2), 102u);
    EXPECT_EQ(list.GetColumnWidth(1), 80);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the current item and moves pos on, setting it to null after the
    // last one.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 200, 200), &host, 2));
    HTREEITEM root = tree.InsertItem("Connection");
    HTREEITEM child = tree.InsertItem("Firewalls", root);
    tree.SetItemData(child, 21085);
    EXPECT_EQ(tree.GetItemText(child), "Firewalls");
    EXPECT_EQ(tree.GetParentItem(child), root);
    EXPECT_EQ(tree.GetChildItem(root), child);
    EXPECT_EQ(tree.GetItemData(child), 21085u);
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_EQ(tree.GetSelectedItem(), child);

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(0, 0, 20, 20), &host, 3));
    // The negative lower bound shows whether the sign survives the trip to the control and back.
    spin.SetRange(-5, 50);
    int lower = 0;
    int upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 50);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &host, 4));
    slider.SetRange(10, 90);
    // Beyond the range of 10 to 90, so the control limits it to 90.
    slider.SetPos(95);
    EXPECT_EQ(slider.GetPos(), 90);

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    EXPECT_EQ(images.Add(LoadIconA(nullptr, IDI_APPLICATION)), 0);
    EXPECT_EQ(images.GetImageCount(), 1);
    // Getting the same address back shows that image lists too are entered in a permanent map.
    EXPECT_EQ(CImageList::FromHandle(images.m_hImageList), &images);
}

/////////////////////////////////////////////////////////////////////////////
// Two framework bases in one class

class BitmapMenu : public CWnd, public CMenu {
    DECLARE_DYNAMIC(BitmapMenu)
public:
    int paintedItems = -1;
    // Both bases have an Attach and a Detach, so an unqualified call would be ambiguous. These two
    // settle it in favour of the menu; the window side is attached through CreateEx.
    BOOL Attach(HMENU hMenu) { return CMenu::Attach(hMenu); }
    HMENU Detach() { return CMenu::Detach(); }

protected:
    // The paint DC validates the window, and the count comes from the menu base, so one handler
    // uses both halves of the object.
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        paintedItems = static_cast<int>(GetMenuItemCount());
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(BitmapMenu, CWnd)

BEGIN_MESSAGE_MAP(BitmapMenu, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MultipleBases, WindowAndMenuInOneObject) {
    // On the heap, because the test ends by deleting it through a base pointer.
    auto* menu = new BitmapMenu;
    HMENU hMenu = CreatePopupMenu();
    AppendMenuA(hMenu, MF_STRING, 1, "one");
    AppendMenuA(hMenu, MF_STRING, 2, "two");
    ASSERT_TRUE(menu->Attach(hMenu));
    ASSERT_TRUE(menu->CreateEx(0, nullptr, "menu", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    menu->ShowWindow(SW_SHOWNA);

    EXPECT_TRUE(static_cast<CWnd*>(menu)->IsKindOf(RUNTIME_CLASS(BitmapMenu)));
    EXPECT_EQ(static_cast<CMenu*>(menu)->GetRuntimeClass(), RUNTIME_CLASS(BitmapMenu));
    // The two bases lie at different addresses inside the object. The casts from CWnd* and CMenu*
    // adjust for that, so both lookups must lead back to the same pointer.
    EXPECT_EQ(static_cast<BitmapMenu*>(CWnd::FromHandlePermanent(menu->m_hWnd)), menu);
    EXPECT_EQ(static_cast<BitmapMenu*>(CMenu::FromHandlePermanent(hMenu)), menu);

    menu->Invalidate();
    menu->UpdateWindow();
    EXPECT_EQ(menu->paintedItems, 2);

    // Deletion through one base works only because the destructor is virtual; it then runs the
    // menu base's destructor too.
    CWnd* asWindow = menu;
    delete asWindow;  // destroys the window and the menu still attached
    EXPECT_FALSE(IsMenu(hMenu));
}

/////////////////////////////////////////////////////////////////////////////
// Command routing and update-UI

constexpr UINT ID_PANE_CMD = 1001;
constexpr UINT ID_FRAME_CMD = 1002;
constexpr UINT ID_APP_CMD = 1003;
// Has no entry in any of the maps, so its menu item must turn grey and its command must vanish.
constexpr UINT ID_NOBODY = 1004;
constexpr UINT ID_VETOED = 1005;
constexpr UINT ID_RADIO = 1006;

// Names of the command handlers in the order they ran, shared by the pane, the frame and the
// application.
std::vector<std::string> g_handled;

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("window test") {}

protected:
    afx_msg void OnAppCommand() { g_handled.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_APP_CMD, &TestApp::OnAppCommand)
END_MESSAGE_MAP()

TestApp theApp;

class Pane : public CWnd {
protected:
    afx_msg void OnPaneCommand() { g_handled.push_back("pane"); }
    afx_msg void OnUpdatePane(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdateRadio(CCmdUI* pCmdUI) { pCmdUI->SetRadio(TRUE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Pane, CWnd)
    ON_COMMAND(ID_PANE_CMD, &Pane::OnPaneCommand)
    ON_UPDATE_COMMAND_UI(ID_PANE_CMD, &Pane::OnUpdatePane)
    ON_UPDATE_COMMAND_UI(ID_RADIO, &Pane::OnUpdateRadio)
END_MESSAGE_MAP()

// Routes commands the way frames do: the pane, the frame itself, the application.
class RoutingFrame : public CWnd {
public:
    Pane pane;

    // Commands and update requests both take this route, and the first target that handles one
    // ends it. The pane is skipped while it has no window. The order matters: a command known to
    // both pane and frame goes to the pane.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (pane.m_hWnd && pane.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return AfxGetApp()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CWnd::OnCreate(cs) == -1)
            return -1;
        // -1 makes the frame's own creation fail when the pane cannot be created.
        return pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 50, 50), this, AFX_IDW_PANE_FIRST) ? 0 : -1;
    }
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
        // The system menu is left alone. TRUE asks for items without a command handler to be
        // disabled.
        if (!bSysMenu)
            AfxUpdateMenuCmdUI(this, pPopupMenu, TRUE);
    }
    afx_msg void OnFrameCommand() { g_handled.push_back("frame"); }
    // Must never run in the test: the update handler disables this command, and a disabled command
    // is not carried out.
    afx_msg void OnVetoed() { g_handled.push_back("vetoed"); }
    afx_msg void OnUpdateFrame(CCmdUI* pCmdUI) { pCmdUI->SetText("&Frame command"); }
    afx_msg void OnUpdateVetoed(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingFrame, CWnd)
    ON_WM_CREATE()
    ON_WM_INITMENUPOPUP()
    ON_COMMAND(ID_FRAME_CMD, &RoutingFrame::OnFrameCommand)
    ON_COMMAND(ID_VETOED, &RoutingFrame::OnVetoed)
    ON_UPDATE_COMMAND_UI(ID_FRAME_CMD, &RoutingFrame::OnUpdateFrame)
    ON_UPDATE_COMMAND_UI(ID_VETOED, &RoutingFrame::OnUpdateVetoed)
END_MESSAGE_MAP()

TEST(CommandRouting, MenuUpdateAndCommandsReachPaneFrameAndApplication) {
    RoutingFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id : {ID_PANE_CMD, ID_FRAME_CMD, ID_APP_CMD, ID_NOBODY, ID_VETOED, ID_RADIO})
        menu.AppendMenu(MF_STRING, id, "item");
    menu.AppendMenu(MF_SEPARATOR);

    // An lParam of 0 means position 0 and not a system menu, so OnInitMenuPopup goes ahead with
    // the update.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
    auto state = [&](UINT id) { return menu.GetMenuState(id, MF_BYCOMMAND); };
    EXPECT_TRUE(state(ID_PANE_CMD) & MF_CHECKED);
    EXPECT_FALSE(state(ID_PANE_CMD) & MF_GRAYED);
    CString text;
    menu.GetMenuString(ID_FRAME_CMD, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Frame command");
    EXPECT_FALSE(state(ID_APP_CMD) & MF_GRAYED);  // the application handles it
    EXPECT_TRUE(state(ID_NOBODY) & MF_GRAYED);    // nobody handles it
    EXPECT_TRUE(state(ID_VETOED) & MF_GRAYED);    // its update handler disables it
    MENUITEMINFOA info = {sizeof info, MIIM_FTYPE | MIIM_STATE};
    ASSERT_TRUE(menu.GetMenuItemInfo(ID_RADIO, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(info.fState & MFS_CHECKED);

    g_handled.clear();
    // With a zero high word and a zero lParam these count as menu commands. The last two leave no
    // trace: one is disabled by its update handler, the other has no handler.
    for (UINT id : {ID_PANE_CMD, ID_FRAME_CMD, ID_APP_CMD, ID_VETOED, ID_NOBODY})
        frame.SendMessage(WM_COMMAND, id);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"pane", "frame", "app"}));
    frame.DestroyWindow();
}

constexpr UINT ID_BAR_BUTTON = 2001;
constexpr UINT ID_BAR_CHECK = 2002;

// A bar updates its buttons from its owner's update handlers at idle time.
class IdleBar : public CWnd {
public:
    CButton button;
    CButton check;
    int updates = 0;

protected:
    // Runs the update handlers of the parent for each button. m_nID selects the handler, m_pOther
    // is the control that the result is applied to, and TRUE disables a button whose command
    // nobody handles.
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
        ++updates;
        for (CButton* control : {&button, &check}) {
            CCmdUI state;
            state.m_nID = static_cast<UINT>(control->GetDlgCtrlID());
            state.m_pOther = control;
            state.DoUpdate(GetParent(), TRUE);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IdleBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &IdleBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

class BarFrame : public CWnd {
public:
    BOOL checked = TRUE;

protected:
    afx_msg void OnUpdateCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(checked); }
    // Does nothing, but its map entry is needed: it counts as the command's handler and so keeps
    // the check button enabled.
    afx_msg void OnCheck() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarFrame, CWnd)
    ON_COMMAND(ID_BAR_CHECK, &BarFrame::OnCheck)
    ON_UPDATE_COMMAND_UI(ID_BAR_CHECK, &BarFrame::OnUpdateCheck)
END_MESSAGE_MAP()

TEST(CommandRouting, BarsUpdateAtIdle) {
    BarFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    IdleBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_VISIBLE, CRect(0, 0, 300, 30), &frame, AFX_IDW_CONTROLBAR_FIRST));
    ASSERT_TRUE(bar.button.Create("go", WS_VISIBLE, CRect(0, 0, 40, 20), &bar, ID_BAR_BUTTON));
    ASSERT_TRUE(bar.check.Create("on", WS_VISIBLE | BS_CHECKBOX, CRect(50, 0, 90, 20), &bar, ID_BAR_CHECK));

    // Count 0 is the round in which bars are updated; TRUE asks for another idle call.
    EXPECT_TRUE(theApp.OnIdle(0));
    EXPECT_EQ(bar.updates, 0);  // hidden windows are not updated

    frame.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(theApp.OnIdle(0));
    EXPECT_EQ(bar.updates, 1);
    EXPECT_FALSE(bar.button.IsWindowEnabled());  // no handler: greyed
    EXPECT_TRUE(bar.check.IsWindowEnabled());
    EXPECT_EQ(bar.check.GetCheck(), BST_CHECKED);

    // The state is fetched anew at each update, so changing the field is enough for the next idle
    // round to clear the check mark.
    frame.checked = FALSE;
    theApp.OnIdle(0);
    EXPECT_EQ(bar.check.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(theApp.OnIdle(1));
    frame.DestroyWindow();
}

TEST(Application, NamedAfterTheExecutableWithoutATitleString) {
    ASSERT_EQ(AfxGetApp(), &theApp);
    ASSERT_EQ(AfxGetThread(), &theApp);
    EXPECT_STREQ(theApp.m_pszAppName, "window test");
    free(const_cast<char*>(theApp.m_pszAppName));
    // AfxWinInit derives a name from the executable only while this is null. The expected strings
    // hold only if the test program is called mfc_window_test, and theApp keeps the new name
    // afterwards.
    theApp.m_pszAppName = nullptr;
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    EXPECT_STREQ(theApp.m_pszAppName, "mfc_window_test");
    EXPECT_STREQ(theApp.m_pszExeName, "mfc_window_test");
    EXPECT_STREQ(AfxGetAppName(), "mfc_window_test");
}

/////////////////////////////////////////////////////////////////////////////
// Style changes and dropped files

class StyleWatcher : public CWnd {
public:
    struct Change {
        // GWL_STYLE or GWL_EXSTYLE, telling which of the two style words changed.
        int type;
        DWORD oldStyle;
        DWORD newStyle;
    };
    std::vector<Change> changes;

protected:
    afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct) {
        // Copies the values, since the structure belongs to the sender and is valid only during
        // the message.
        changes.push_back({nStyleType, lpStyleStruct->styleOld, lpStyleStruct->styleNew});
        CWnd::OnStyleChanged(nStyleType, lpStyleStruct);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StyleWatcher, CWnd)
    ON_WM_STYLECHANGED()
END_MESSAGE_MAP()

TEST(StyleChanged, TheHandlerSeesTheOldAndTheNewStyle) {
    HostWnd host;
    StyleWatcher watcher;
    ASSERT_TRUE(watcher.Create(nullptr, "w", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 1));
    // The first argument names the bits to remove, the second those to add. WM_STYLECHANGED is
    // sent within the call, so each change is recorded on return, one entry apiece.
    watcher.ModifyStyle(0, WS_DISABLED);
    watcher.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    ASSERT_EQ(watcher.changes.size(), 2u);
    EXPECT_EQ(watcher.changes[0].type, GWL_STYLE);
    EXPECT_FALSE(watcher.changes[0].oldStyle & WS_DISABLED);
    EXPECT_TRUE(watcher.changes[0].newStyle & WS_DISABLED);
    EXPECT_EQ(watcher.changes[1].type, GWL_EXSTYLE);
    EXPECT_TRUE(watcher.changes[1].newStyle & WS_EX_CLIENTEDGE);
    host.DestroyWindow();
}

TEST(DragAcceptFiles, TurnsTheWindowsFileDropsOnAndOff) {
    HostWnd host;
    // The default argument turns drops on, which shows as WS_EX_ACCEPTFILES in the extended style.
    host.DragAcceptFiles();
    EXPECT_TRUE(host.GetExStyle() & WS_EX_ACCEPTFILES);
    host.DragAcceptFiles(FALSE);
    EXPECT_FALSE(host.GetExStyle() & WS_EX_ACCEPTFILES);
    host.DestroyWindow();
}

}  // namespace
