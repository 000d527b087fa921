// The message box with a remembered answer: a dialog template built in
// memory for each call, sized to its text.
#include <lmshell/CustomUI.h>
#include <lmshell/MessageDlg.h>

#include <string>
#include <vector>

#include "MessageLayout.h"
#include "resource.h"

namespace mfc {

namespace {

// The order is shared with the string resources from IDS_MB_FIRST on and with the caption numbers
// of the layout items. Build uses an entry only when its string cannot be loaded: entry 2,
// "&Ignore", stands in for IDS_MB_FIRST + 2.
const char* const kBuiltInCaptions[logic::captionCount] = {
    "OK",         "Cancel",    "&Ignore",   "&Retry", "&Abort", "&Help",
    "&Yes",       "&No",       "&Continue", "Don't ask me this question again",
    "Don't show me this message again", "Yes to &All", "No to A&ll"};

std::wstring Wide(const char* text) {
    if (!text || !*text)
        return std::wstring();
    // With -1 as the source length the count includes the terminator, so "OK" gives 3 and the
    // resize below cuts the string back to 2. A failed conversion gives 0; one zero character is
    // then allocated and the result is empty.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// The dialog of one call: settings, measured items and the template.
class CMessageTemplate {
public:
    CMessageTemplate(HWND owner, const char* text, const char* caption, UINT type, UINT helpId)
        : m_owner(owner), m_text(text ? text : ""), m_caption(caption), m_type(type), m_helpId(helpId) {}
    // m_hIcon is not released with the font: it is a shared system icon from LoadIcon, which must
    // not be destroyed.
    virtual ~CMessageTemplate() {
        if (m_font)
            ::DeleteObject(m_font);
    }

    // Must run before Serialise, and before a CMessageDlg uses the object, as it fills in the
    // layout, style, font and icon that they read.
    void Build();
    // The template in a movable, zero-initialised local block; null without memory.
    HLOCAL Serialise() const;

    HWND m_owner;
    std::string m_text;
    std::string m_caption;
    UINT m_type;
    UINT m_helpId;
    HICON m_hIcon = nullptr;
    HFONT m_font = nullptr;
    std::string m_fontFace;
    std::string m_captions[logic::captionCount];
    logic::MessageLayout m_layout{};
    DWORD m_style = 0;
};

void CMessageTemplate::Build() {
    for (int i = 0; i < logic::captionCount; ++i) {
        char buffer[256] = "";
        m_captions[i] = AfxLoadString(IDS_MB_FIRST + static_cast<UINT>(i), buffer, sizeof buffer) > 0
                            ? buffer
                            : kBuiltInCaptions[i];
    }
    HDC display = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    OSVERSIONINFOA version = {sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    m_fontFace = version.dwMajorVersion > 4 ? "MS Shell Dlg 2" : "MS Shell Dlg";
    // A negative height asks for character height instead of cell height. At 96 dots per inch, 8
    // points give -11, which is 8 * 96 / 72 rounded.
    m_font = ::CreateFontA(-::MulDiv(8, ::GetDeviceCaps(display, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, m_fontFace.c_str());
    // The measuring callbacks below work on this DC, so the font has to stay selected, and the DC
    // alive, until LayOutMessage has returned.
    HGDIOBJ old = ::SelectObject(display, m_font);

    logic::MessageMetrics metrics;
    metrics.screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    metrics.iconWidth = ::GetSystemMetrics(SM_CXICON);
    metrics.iconHeight = ::GetSystemMetrics(SM_CYICON);
    // DT_CALCRECT draws nothing and only sets the rectangle to the space the wrapped text needs.
    // DT_NOPREFIX counts an & as an ordinary character, which matches SS_NOPREFIX on the static in
    // Serialise.
    metrics.measureText = [&](int maxWidth, int& width, int& height) {
        RECT rect = {0, 0, maxWidth, maxWidth};
        ::DrawTextA(display, m_text.c_str(), -1, &rect, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    };
    metrics.measureCheck = [&](int caption, int maxWidth) {
        RECT rect = {0, 0, maxWidth, 16};
        ::DrawTextA(display, m_captions[caption].c_str(), -1, &rect, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        return static_cast<int>(rect.right - rect.left);
    };
    m_layout = logic::LayOutMessage(m_type, metrics);
    ::SelectObject(display, old);
    ::DeleteDC(display);

    static const LPCSTR kIcons[] = {nullptr, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    if (m_layout.icon)
        m_hIcon = ::LoadIconA(nullptr, kIcons[m_layout.icon]);
    m_style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    if (m_type & MB_SYSTEMMODAL)
        m_style |= DS_SYSMODAL;
}

// Collects the template as 16-bit words, so the size of m_bytes counts words, not bytes.
class TemplateWriter {
public:
    void Word(WORD value) { m_bytes.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const std::wstring& text) {
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    // An odd number of words means that the position is not a multiple of four bytes, so one zero
    // word is added.
    void AlignDword() {
        if (m_bytes.size() % 2)
            Word(0);
    }
    const std::vector<WORD>& Words() const { return m_bytes; }

private:
    std::vector<WORD> m_bytes;
};

// Writes a DLGTEMPLATE and its items in the fixed field order that the dialog manager reads, so no
// write can be dropped or moved. The caller owns the returned block and releases it with
// LocalFree.
HLOCAL CMessageTemplate::Serialise() const {
    auto units = [&](const logic::Rect& r, short& x, short& y, short& cx, short& cy) {
        // Templates measure in dialog units, which depend on the font, so pixels are converted
        // with m_font, the font the texts were measured in.
        SIZE position = {};
        SIZE size = {};
        ConvertPixelsToDialogUnits(m_font, r.left, r.top, &position);
        ConvertPixelsToDialogUnits(m_font, r.Width(), r.Height(), &size);
        x = static_cast<short>(position.cx);
        y = static_cast<short>(position.cy);
        cx = static_cast<short>(size.cx);
        cy = static_cast<short>(size.cy);
    };
    TemplateWriter out;
    short x = 0, y = 0, cx = 0, cy = 0;
    units(m_layout.dialog, x, y, cx, cy);
    out.Dword(m_style);
    out.Dword(0);
    out.Word(static_cast<WORD>(m_layout.items.size()));
    out.Word(0);
    out.Word(0);
    out.Word(static_cast<WORD>(cx));
    out.Word(static_cast<WORD>(cy));
    out.Word(0);  // no menu
    out.Word(0);  // default class
    out.Text(Wide(m_caption.c_str()));
    // Must stay equal to the 8 points used for m_font in Build; otherwise the dialog manager would
    // turn the units back into pixels with another font size than the one measured.
    out.Word(8);
    out.Text(Wide(m_fontFace.c_str()));
    for (const logic::MessageItem& item : m_layout.items) {
        // The dialog manager expects each item to start on a DWORD boundary, and the strings
        // before it can end on an odd word.
        out.AlignDword();
        DWORD style = WS_CHILD | WS_VISIBLE;
        // 0x0080 is the predefined class atom for buttons and 0x0082 the one for statics; the
        // 0xFFFF written below announces that an atom follows instead of a class name.
        WORD atom = 0x0080;
        std::wstring text;
        switch (item.kind) {
        case logic::MessageItem::Button:
            style |= WS_TABSTOP | (item.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            text = Wide(m_captions[item.caption].c_str());
            break;
        case logic::MessageItem::CheckBox:
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            text = Wide(m_captions[item.caption].c_str());
            break;
        case logic::MessageItem::Static:
            style |= SS_LEFT | SS_NOPREFIX;  // the text was measured without prefixes
            atom = 0x0082;
            text = Wide(m_text.c_str());
            break;
        case logic::MessageItem::Icon:
            atom = 0x0082;
            break;
        }
        units(item.rect, x, y, cx, cy);
        out.Dword(style);
        out.Dword(0);
        out.Word(static_cast<WORD>(x));
        out.Word(static_cast<WORD>(y));
        out.Word(static_cast<WORD>(cx));
        out.Word(static_cast<WORD>(cy));
        out.Word(static_cast<WORD>(item.id));
        out.Word(0xFFFF);
        out.Word(atom);
        out.Text(text);
        out.Word(0);  // no creation data
    }
    const size_t bytes = out.Words().size() * sizeof(WORD);
    HLOCAL block = ::LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    void* data = ::LocalLock(block);
    if (!data) {
        ::LocalFree(block);
        return nullptr;
    }
    memcpy(data, out.Words().data(), bytes);
    ::LocalUnlock(block);
    return block;
}

// The icon static draws its icon and nothing else.
LRESULT CALLBACK IconStaticProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This procedure replaces the static's own, so the icon is taken from the window's user data,
    // which OnInitDialog stores before it installs the procedure.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hWnd, &ps);
        if (HICON icon = reinterpret_cast<HICON>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA)))
            ::DrawIcon(dc, 0, 0, icon);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

class CMessageDlg : public CDialog {
public:
    explicit CMessageDlg(const CMessageTemplate* settings) : m_settings(settings) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const logic::MessageLayout& layout = m_settings->m_layout;
        if (::GetDlgItem(m_hWnd, logic::id::kCheck))
            CheckDlgButton(logic::id::kCheck, BST_UNCHECKED);
        // With neither a Cancel button nor a lone OK, as with Yes and No, closing the window would
        // give no answer, so Close is greyed.
        if (!layout.hasCancel && !layout.singleOk) {
            if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
                ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        }
        if (m_settings->m_hIcon) {
            if (HWND icon = ::GetDlgItem(m_hWnd, logic::id::kIcon)) {
                ::SetWindowLongPtrA(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_settings->m_hIcon));
                ::SetWindowLongPtrA(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconStaticProc));
            }
        }
        if (HWND focus = ::GetDlgItem(m_hWnd, layout.focusId)) {
            ::SetFocus(focus);
            return FALSE;
        }
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        const logic::MessageLayout& layout = m_settings->m_layout;
        if (HIWORD(wParam) != BN_CLICKED)
            return CDialog::OnCommand(wParam, lParam);
        switch (id) {
        // Escape and the close box arrive as IDCANCEL even when there is no Cancel button. A lone
        // OK then counts as OK, and otherwise the message stays open. These paths skip the check
        // box, so a cancelled message is never remembered.
        case IDCANCEL:
            if (layout.hasCancel)
                EndDialog(IDCANCEL);
            else if (layout.singleOk)
                EndDialog(IDOK);
            return TRUE;
        case logic::id::kHelp:
            ShowHelp();
            return TRUE;
        case logic::id::kCheck:
            return CDialog::OnCommand(wParam, lParam);
        case IDCLOSE:
            return TRUE;
        default:
            break;
        }
        if (!::GetDlgItem(m_hWnd, id))
            return CDialog::OnCommand(wParam, lParam);
        int result = id;
        // A ticked check box is reported as a flag added to the button's ID, which MessageDlgCheck
        // splits off again.
        if (layout.checkMode && IsDlgButtonChecked(logic::id::kCheck) == BST_CHECKED)
            result |= layout.checkMode;
        EndDialog(result);
        return TRUE;
    }

private:
    void ShowHelp() {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(AfxGetInstanceHandle(), path, sizeof path);
        std::string file = path;
        const size_t dot = file.rfind('.');
        if (dot != std::string::npos)
            file.erase(dot);
        file += ".hlp";
        if (m_settings->m_helpId)
            ::WinHelpA(m_hWnd, file.c_str(), HELP_CONTEXT, m_settings->m_helpId);
        else
            ::WinHelpA(m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(""));
    }

    // Only a pointer is kept, so the settings have to outlive the dialog.
    const CMessageTemplate* m_settings;
};

std::string DefaultCaption(const char* caption) {
    if (caption && *caption)
        return caption;
    char title[256] = "";
    if (AfxLoadString(AFX_IDS_APP_TITLE, title, sizeof title) > 0)
        return title;
    return "Error";
}

constexpr UINT kLibraryFlags = MB_DONOTASKAGAIN | MB_DONOTSHOWAGAIN | MB_YESTOALL | MB_NOTOALL | MB_NOSOUND;

}  // namespace

// Returns the ID of the chosen button, with the check box flag added if the box was ticked.
// IDCANCEL also stands for a dialog that could not be built or opened, even if the type has no
// Cancel button.
int MessageDlg(HWND parent, const char* text, const char* caption, UINT type, UINT helpId) {
    if (!parent)
        parent = ::GetDesktopWindow();
    const std::string title = DefaultCaption(caption);
    if ((type & MB_ICONMASK) == MB_ICONHAND && (type & MB_SYSTEMMODAL))
        return ::MessageBoxA(parent, text, title.c_str(), type & ~kLibraryFlags);

    CMessageTemplate settings(parent, text, title.c_str(), type, helpId);
    settings.Build();
    HLOCAL block = settings.Serialise();
    if (!block)
        return IDCANCEL;
    if (!(type & MB_NOSOUND))
        ::MessageBeep(type & MB_ICONMASK);
    int result = IDCANCEL;
    {
        CMessageDlg dialog(&settings);
        // InitModalIndirect keeps the template's address, not a copy, so the block stays locked
        // until DoModal has returned. The inner scope destroys the dialog before the block is
        // freed.
        auto* dlgTemplate = static_cast<LPCDLGTEMPLATE>(::LocalLock(block));
        if (dlgTemplate && dialog.InitModalIndirect(dlgTemplate, CWnd::FromHandle(parent)))
            result = static_cast<int>(dialog.DoModal());
        ::LocalUnlock(block);
    }
    ::LocalFree(block);
    return result;
}

// A stored answer is returned without showing anything. The result -1 means that the section, the
// entry or a check box flag is missing; it is also the default that stands for "nothing stored",
// so it is never written as an answer.
int MessageDlgCheck(HWND parent, const char* text, const char* section, const char* entry, const char* caption,
                    UINT type, UINT helpId) {
    if (!section || !*section || !entry || !*entry || !(type & (MB_DONOTASKAGAIN | MB_DONOTSHOWAGAIN)))
        return -1;
    CWinApp* app = AfxGetApp();
    if (app) {
        const int stored = static_cast<int>(app->GetProfileInt(section, entry, -1));
        if (stored != -1)
            return stored;
    }
    int result = MessageDlg(parent, text, caption, type, helpId);
    // Only a ticked box stores the answer. The flags are removed first, so Yes with the box ticked
    // is stored and returned as plain 6, the same value that a later call reads back.
    if (result != -1 && (result & (MB_DONOTASKAGAIN | MB_DONOTSHOWAGAIN))) {
        result &= ~static_cast<int>(MB_DONOTASKAGAIN | MB_DONOTSHOWAGAIN);
        if (app)
            app->WriteProfileInt(section, entry, result);
    }
    return result;
}

int MessageDlgCheck(HWND parent, UINT textId, const char* section, const char* entry, UINT captionId, UINT type,
                    UINT helpId) {
    // A text of more than 4095 characters is cut off. With captionId 0 the caption stays empty,
    // and MessageDlg falls back to the application title and then to "Error".
    std::vector<char> text(4096, '\0');
    AfxLoadString(textId, text.data(), static_cast<UINT>(text.size()));
    char caption[512] = "";
    if (captionId)
        AfxLoadString(captionId, caption, sizeof caption);
    return MessageDlgCheck(parent, text.data(), section, entry, caption, type, helpId);
}

}  // namespace mfc
