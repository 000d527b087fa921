// Dialogs of the framework layer under Wine: modal dialogs from resource
// and in-memory templates ended by posted commands, centring over the owner,
// modeless dialogs, data exchange with the standard prompt, file dialog set-up.
#include <afxwin.h>
#include <afxdlgs.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DialogTestIds.h"

namespace {

constexpr UINT ID_OWNER_COMMAND = 0x8001;
constexpr UINT ID_APP_COMMAND = 0x8002;
// Both command handlers append here, so the contents show which object handled a command and in
// what order. The test that reads it clears it first.
std::vector<std::string> g_commands;

// Records the framework's prompts instead of showing them.
class DialogTestApp : public CWinApp {
public:
    std::vector<std::string> prompts;
    // The framework's message boxes pass through this virtual function. Answering IDOK at once
    // keeps a failed exchange from blocking on a box that nobody would close.
    int DoMessageBox(LPCTSTR lpszPrompt, UINT, UINT) override {
        prompts.emplace_back(lpszPrompt);
        return IDOK;
    }

protected:
    afx_msg void OnAppCommand() { g_commands.push_back("application"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DialogTestApp, CWinApp)
    ON_COMMAND(ID_APP_COMMAND, &DialogTestApp::OnAppCommand)
END_MESSAGE_MAP()

DialogTestApp theApp;

// An owner window, shown without activation (no window-manager wait under Wine).
class Owner : public CWnd {
public:
    Owner() {
        // Position 200, 150 and size 600 by 400 put the centre at 500, 350, the point a centred
        // dialog has to share.
        EXPECT_TRUE(CreateEx(0, nullptr, "owner", WS_POPUP, 200, 150, 600, 400, nullptr, nullptr));
        ShowWindow(SW_SHOWNA);
    }

protected:
    afx_msg void OnOwnerCommand() { g_commands.push_back("owner"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
    ON_COMMAND(ID_OWNER_COMMAND, &Owner::OnOwnerCommand)
END_MESSAGE_MAP()

// The form: its OnInitDialog records what it finds and posts the commands
// the test gives it.
class FormDialog : public CDialog {
public:
    // Only the template ID and parent are given here; the window comes later, from DoModal or
    // Create. This leaves the test time to set the public fields that OnInitDialog reads.
    explicit FormDialog(UINT id = IDD_FORM, CWnd* parent = nullptr) : CDialog(id, parent) {}

    bool exchange = true;  // the placed template has none of the form's controls
    CString m_text = "hello";
    int m_number = -42;
    UINT m_count = 7;
    int m_check = 1;
    CEdit m_edit;

    // Posted in this order at the end of OnInitDialog and handled only once the dialog's message
    // loop runs.
    std::vector<UINT> postedCommands;
    std::vector<std::pair<int, CString>> edits;  // control texts set after the initial exchange
    bool initialised = false;
    CRect rectAtInit;
    BOOL ownerEnabledAtInit = TRUE;
    bool editSubclassed = false;
    CString textsAtInit;
    // Control ID of the window that had the focus when Cancel arrived, or 0 if there was none. It
    // shows where a failed exchange left the focus.
    int focusAtCancel = 0;
    int nonClientSizings = 0;
    int nonClientSizingsAtInit = 0;

protected:
    // Counts the message and passes it on. Windows sends it while the window is still being
    // created, so a count above zero at OnInitDialog shows that messages reached this object
    // before then.
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* params) {
        ++nonClientSizings;
        CDialog::OnNcCalcSize(bCalcValidRects, params);
    }
    DECLARE_MESSAGE_MAP()

    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        if (!exchange)
            return;
        // Attaches m_edit to the control on the first exchange. The calls below move values in
        // both directions; when saving, a field that fails throws, so fields before it are already
        // stored and those after it keep their old values.
        DDX_Control(pDX, IDC_TEXT, m_edit);
        DDX_Text(pDX, IDC_TEXT, m_text);
        DDX_Text(pDX, IDC_NUMBER, m_number);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_CHECK, m_check);
    }

    BOOL OnInitDialog() override {
        // The base class performs the first exchange, which fills the controls and attaches
        // m_edit. Everything below reads or changes that result, so this call has to come first.
        CDialog::OnInitDialog();
        initialised = true;
        nonClientSizingsAtInit = nonClientSizings;
        GetWindowRect(&rectAtInit);
        if (CWnd* owner = GetOwner())
            ownerEnabledAtInit = owner->IsWindowEnabled();
        // The permanent lookup never makes a temporary wrapper, so it yields m_edit only if that
        // member is really attached to the control.
        editSubclassed = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_TEXT)) == &m_edit;
        // The texts are gathered before the edits are applied, so textsAtInit holds what the
        // exchange wrote, for example "hello|-42|7|" followed by the check state.
        for (int id : {IDC_TEXT, IDC_NUMBER, IDC_COUNT}) {
            if (!exchange)
                break;
            CString text;
            GetDlgItemText(id, text);
            textsAtInit += text + "|";
        }
        textsAtInit += IsDlgButtonChecked(IDC_CHECK) ? "checked" : "unchecked";
        for (const auto& edit : edits) {
            // For the check box the text "1" means checked and other texts mean cleared.
            if (edit.first == IDC_CHECK)
                CheckDlgButton(IDC_CHECK, edit.second == "1");
            else
                SetDlgItemText(edit.first, edit.second);
        }
        // Posting, unlike sending, lets initialisation finish before a command can end the dialog.
        // An ID without a control gives a null handle, which makes the message look like a menu
        // command.
        for (UINT id : postedCommands)
            PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
        // TRUE lets the system set the initial focus itself.
        return TRUE;
    }

    void OnCancel() override {
        // The focus has to be read before the base class ends the dialog.
        CWnd* focus = GetFocus();
        focusAtCancel = focus ? focus->GetDlgCtrlID() : 0;
        CDialog::OnCancel();
    }
};

BEGIN_MESSAGE_MAP(FormDialog, CDialog)
    ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CPoint Centre(const CRect& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

TEST(ModalDialog, FromATemplateCentredOverItsOwnerAndEndedByAPostedCommand) {
    Owner owner;
    FormDialog dialog(IDD_FORM, &owner);
    dialog.postedCommands = {IDOK};
    // DoModal returns only after the posted OK has been handled. The window is gone by then, but
    // the object remains, so the recorded fields can still be checked.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_FALSE(dialog.ownerEnabledAtInit);  // the owner is disabled while the dialog runs
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    CRect ownerRect;
    owner.GetWindowRect(&ownerRect);
    const CSize offset = Centre(dialog.rectAtInit) - Centre(ownerRect);
    // Halving integer coordinates can round either way, so one pixel of difference is accepted.
    EXPECT_LE(std::abs(offset.cx), 1);
    EXPECT_LE(std::abs(offset.cy), 1);

    // A template that places its dialog keeps that place.
    FormDialog placed(IDD_PLACED, &owner);
    placed.exchange = false;
    placed.postedCommands = {IDOK};
    EXPECT_EQ(placed.DoModal(), IDOK);
    EXPECT_NE(Centre(placed.rectAtInit), Centre(ownerRect));
}

TEST(ModalDialog, PassesCommandsItDoesNotHandleToItsOwnerAndTheApplication) {
    Owner owner;
    FormDialog dialog(IDD_FORM, &owner);
    // Menu-like commands (no control), then OK.
    dialog.postedCommands = {ID_OWNER_COMMAND, ID_APP_COMMAND, IDOK};
    g_commands.clear();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // A command the dialog has no handler for is offered to its owner and then to the application.
    // Each handler adds its own name, so the list confirms both the route and the posting order.
    EXPECT_EQ(g_commands, (std::vector<std::string>{"owner", "application"}));
}

// A dialog template built in memory: caption, font and one OK button.
class MemoryTemplate {
public:
    // Lays out a DLGTEMPLATE as a run of 16-bit words: styles, item count, rectangle, menu, class,
    // caption and font, followed by the button. The system reads these fields by position, so
    // their order and widths are fixed.
    MemoryTemplate() {
        Put32(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_BORDER);
        Put32(0);
        // Must equal the number of items appended below, since the system reads that many.
        words_.push_back(1);  // items
        for (short v : {0, 0, 120, 60})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(0);  // menu
        words_.push_back(0);  // class
        PutText(L"In memory");
        // The point size and face name are present only because DS_SETFONT is set; without that
        // style they would be read as the start of the item.
        words_.push_back(8);
        PutText(L"MS Shell Dlg");
        // An item has to start on a DWORD boundary. The words so far number 35, so one zero is
        // added to make 36.
        while (words_.size() % 2)
            words_.push_back(0);
        Put32(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
        Put32(0);
        for (short v : {35, 20, 50, 14})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(IDOK);
        // 0xFFFF announces that the next word is the number of a predefined window class and not
        // the start of a class name.
        words_.push_back(0xFFFF);
        words_.push_back(0x0080);  // button
        PutText(L"OK");
        words_.push_back(0);  // no creation data
    }
    // Points into the vector, so it is valid only while this object lives.
    LPCDLGTEMPLATE get() const { return reinterpret_cast<LPCDLGTEMPLATE>(words_.data()); }
    size_t size() const { return words_.size() * sizeof(WORD); }

private:
    // Low word first, which is how a DWORD lies in memory on Windows.
    void Put32(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    // The test comes after the copy, so the terminating zero is stored too and an empty string
    // still yields one word.
    void PutText(const wchar_t* text) {
        do
            words_.push_back(static_cast<WORD>(*text));
        while (*text++);
    }
    std::vector<WORD> words_;
};

class MemoryDialog : public CDialog {
public:
    bool initialised = false;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // True only if the window handle already maps to this very object when initialisation
        // runs.
        initialised = CWnd::FromHandlePermanent(m_hWnd) == this;
        // No OnCancel override exists here, so the default handler ends the dialog with IDCANCEL.
        PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
};

TEST(ModalDialog, FromAnInMemoryTemplate) {
    Owner owner;
    MemoryTemplate memory;
    MemoryDialog dialog;
    ASSERT_TRUE(dialog.InitModalIndirect(memory.get(), &owner));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.initialised);

    // The same from a global memory block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, memory.size());
    // A moveable block has no fixed address until it is locked, so the copy goes through
    // GlobalLock.
    std::memcpy(GlobalLock(block), memory.get(), memory.size());
    GlobalUnlock(block);
    MemoryDialog fromBlock;
    ASSERT_TRUE(fromBlock.InitModalIndirect(block, &owner));
    EXPECT_EQ(fromBlock.DoModal(), IDCANCEL);
    EXPECT_TRUE(fromBlock.initialised);
    // The test allocated the block and frees it, after DoModal has finished with the template.
    GlobalFree(block);
}

TEST(DataExchange, RoundTripsThroughTheControls) {
    Owner owner;
    FormDialog dialog(IDD_FORM, &owner);
    // The spaces around 123 must be tolerated, and 4294967295 is the largest value a 32-bit UINT
    // can hold.
    dialog.edits = {{IDC_TEXT, "world"}, {IDC_NUMBER, " 123 "}, {IDC_COUNT, "4294967295"}, {IDC_CHECK, "0"}};
    dialog.postedCommands = {IDOK};
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.textsAtInit, "hello|-42|7|checked");
    EXPECT_TRUE(dialog.editSubclassed);
    EXPECT_EQ(dialog.m_text, "world");
    EXPECT_EQ(dialog.m_number, 123);
    EXPECT_EQ(dialog.m_count, 4294967295u);
    EXPECT_EQ(dialog.m_check, 0);
    EXPECT_TRUE(theApp.prompts.empty());
}

TEST(DataExchange, ABadNumberIsPromptedAndKeepsTheDialogOpen) {
    struct Case {
        int control;
        const char* text;
        const char* prompt;
    };
    // The out-of-range cases lie one past the limit: 2147483648 is above the largest int and
    // 4294967296 above the largest UINT. Trailing letters, an empty field and a minus sign for an
    // unsigned field are refused too.
    const Case cases[] = {
        {IDC_NUMBER, "12x", "Please enter an integer."},
        {IDC_NUMBER, "", "Please enter an integer."},
        {IDC_NUMBER, "2147483648", "Please enter an integer."},
        {IDC_COUNT, "-5", "Please enter a positive integer."},
        {IDC_COUNT, "4294967296", "Please enter a positive integer."},
    };
    Owner owner;
    for (const Case& c : cases) {
        theApp.prompts.clear();
        FormDialog dialog(IDD_FORM, &owner);
        dialog.edits = {{c.control, c.text}};
        // OK fails and leaves the dialog open; Cancel then ends it.
        dialog.postedCommands = {IDOK, IDCANCEL};
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.text;
        // Exactly one prompt is expected: OK runs the exchange and fails, while Cancel closes the
        // dialog without one.
        EXPECT_EQ(theApp.prompts, std::vector<std::string>{c.prompt}) << c.text;
        // The failed exchange puts the focus on the offending control, and it is still there when
        // Cancel arrives.
        EXPECT_EQ(dialog.focusAtCancel, c.control) << c.text;
        EXPECT_EQ(dialog.m_number, -42) << c.text;
        EXPECT_EQ(dialog.m_count, 7u) << c.text;
    }
}

// Deletes itself when its window goes, so it must be created with new and not touched after that.
// The counter it is given must outlive it, since the destructor writes to it.
class ModelessForm : public FormDialog {
public:
    explicit ModelessForm(int* alive) : alive_(alive) { ++*alive_; }
    ~ModelessForm() override { --*alive_; }

protected:
    // The base version ends a modal loop, which a modeless dialog does not have, so the window is
    // destroyed directly.
    void OnCancel() override { DestroyWindow(); }
    // Called last in the window's destruction, when no further message can reach the object.
    void PostNcDestroy() override { delete this; }

private:
    int* alive_;
};

TEST(ModelessDialog, FromATemplateLivesUntilItsWindowGoes) {
    Owner owner;
    int alive = 0;
    auto* dialog = new ModelessForm(&alive);
    // Create returns with the window built and OnInitDialog already run, so the recorded values
    // can be checked without a message loop.
    ASSERT_TRUE(dialog->Create(IDD_FORM, &owner));
    EXPECT_TRUE(dialog->initialised);
    EXPECT_GT(dialog->nonClientSizingsAtInit, 0);  // the object had its window from the start
    EXPECT_EQ(dialog->textsAtInit, "hello|-42|7|checked");
    EXPECT_TRUE(owner.IsWindowEnabled());  // modeless: the owner stays enabled
    EXPECT_EQ(alive, 1);
    // Sent, not posted, so OnCancel, the window's destruction and the deletion all happen before
    // the call returns. The pointer is dangling from here on; only the counter may be read.
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(alive, 0);
}

// Presses OK in the system dialog that the thread shows next.
struct SystemDialogCloser {
    // Static because a timer callback receives no object pointer; only one closer can therefore be
    // in use at a time.
    static inline UINT_PTR timer = 0;
    static inline HWND closed = nullptr;

    // Called for each top-level window of the thread. Class "#32770" is the system's dialog class;
    // returning FALSE stops the search at the first visible match, whose handle goes out through
    // lParam.
    static BOOL CALLBACK Find(HWND hWnd, LPARAM lParam) {
        char name[16] = "";
        GetClassNameA(hWnd, name, sizeof name);
        if (lstrcmpA(name, "#32770") == 0 && IsWindowVisible(hWnd)) {
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    // Runs from the message loop of the modal dialog, which is what lets it act while DoModal
    // blocks. If no dialog is visible yet it returns, and the timer tries again about 50 ms later.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog)
            return;
        // Stopped before OK is posted, so that a later tick cannot press it a second time.
        KillTimer(nullptr, timer);
        closed = dialog;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }

    SystemDialogCloser() {
        closed = nullptr;
        // Without a window the system ignores the requested ID and returns one of its own, which
        // must be kept to stop the timer.
        timer = SetTimer(nullptr, 0, 50, &Tick);
    }
    // Stops the timer even if no dialog ever appeared.
    ~SystemDialogCloser() { KillTimer(nullptr, timer); }
};

TEST(CommonDialogs, ColorDialogRunsWithItsSettings) {
    Owner owner;
    CColorDialog dialog(RGB(12, 34, 56), CC_FULLOPEN, &owner);
    // Must exist before DoModal, which returns only after something has closed the dialog.
    SystemDialogCloser closer;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_NE(SystemDialogCloser::closed, nullptr);
    EXPECT_EQ(dialog.GetColor(), RGB(12, 34, 56));  // the initial colour, chosen with OK
    EXPECT_EQ(dialog.m_cc.hwndOwner, owner.m_hWnd);
}

TEST(FileDialog, FilterAndNameParts) {
    // The filter is written with bars, which the class turns into the null-separated list that the
    // system structure expects. The dialog is never shown; the name parts come from the initial
    // path.
    CFileDialog dialog(TRUE, "txt", "C:\\folder\\name.ext", OFN_HIDEREADONLY, "Text (*.txt)|*.txt|All|*.*||");
    const char expected[] = "Text (*.txt)\0*.txt\0All\0*.*\0\0";
    // The list contains embedded nulls, at which a string comparison would stop, so all bytes are
    // compared, including the closing ones.
    EXPECT_EQ(std::memcmp(dialog.m_ofn.lpstrFilter, expected, sizeof expected), 0);
    EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, "txt");
    EXPECT_EQ(dialog.GetPathName(), "C:\\folder\\name.ext");
    EXPECT_EQ(dialog.GetFileName(), "name.ext");
    EXPECT_EQ(dialog.GetFileTitle(), "name");
    EXPECT_EQ(dialog.GetFileExt(), "ext");
}

}  // namespace
