/*
 * Gives both panes of a conversation one filter that reduces pasted or dropped content to plain
 * text, and adds to the input pane the key handling and text reading needed for sending. Typed
 * characters and Ctrl+Enter go on to the parent as WM_CHAR. ReadMessageText fetches the text by
 * letting the control write the smiley codes into itself and then removing them. OnKeyDown and
 * OnChar share one flag and rely on the key-down arriving before its character.
 */
#include "messages/RichViews.h"

#include <richole.h>

#include <cstring>
#include <vector>

#include "messages/MessageResources.h"

namespace {

constexpr int kOutputSubMenu = 0;
constexpr int kInputSubMenu = 1;

bool Offers(LPDATAOBJECT data, CLIPFORMAT format) {
  // Only content in global memory counts: data that offers the format solely as a stream or a file
  // is taken as not offering it. The index -1 asks for the whole content.
  FORMATETC query = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data->QueryGetData(&query) == S_OK;
}

bool Offers(LPDATAOBJECT data, const char* formatName) {
  return Offers(data, static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(formatName)));
}

// The views are created with exactly the styles their pane gives, and never
// accept dropped files.
void PrepareView(CREATESTRUCT& cs) { cs.dwExStyle &= ~WS_EX_ACCEPTFILES; }

}  // namespace

// The framework's class macros name the base class without its namespace.
using mfc::CRichEditViewEx;

HRESULT FilterPlainTextData(LPDATAOBJECT data, CLIPFORMAT* format, BOOL really, int pasteType) {
  if (!really) return S_OK;
  if (!data || !format) return S_FALSE;
  // Tested before the text formats, because such data can offer text as well and would otherwise
  // get in as text.
  if (Offers(data, "Embedded Object") || Offers(data, "FileName") || Offers(data, "FileNameW")) return S_FALSE;
  if (*format != 0 || pasteType != 0) return S_FALSE;
  // Rich formats only admit the data. A copy offering both RTF and UTF-16 text goes in as UTF-16
  // and loses its formatting.
  if (!Offers(data, CF_RETEXTOBJ) && !Offers(data, CF_RTF) && !Offers(data, CF_TEXT) &&
      !Offers(data, static_cast<CLIPFORMAT>(CF_UNICODETEXT)))
    return S_FALSE;
  // Plain text; as UTF-16 where offered, so that no character is lost to the
  // ANSI code page.
  *format = static_cast<CLIPFORMAT>(Offers(data, static_cast<CLIPFORMAT>(CF_UNICODETEXT)) ? CF_UNICODETEXT : CF_TEXT);
  return S_OK;
}

/////////////////////////////////////////////////////////////////////////////
// CRichViewInput

IMPLEMENT_DYNCREATE(CRichViewInput, CRichEditViewEx)

BEGIN_MESSAGE_MAP(CRichViewInput, CRichEditViewEx)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CRichViewInput::CRichViewInput() {
  nContextMenuId = IDR_RICH_VIEW_MENU;
  nContextSubMenu = kInputSubMenu;
  m_dwDefaultStyle = 0;
}

BOOL CRichViewInput::PreCreateWindow(CREATESTRUCT& cs) {
  if (!mfc::CRichEditViewEx::PreCreateWindow(cs)) return FALSE;
  // Done after the base class, so that a style it sets is cleared as well.
  PrepareView(cs);
  return TRUE;
}

int CRichViewInput::OnCreate(LPCREATESTRUCT cs) {
  if (mfc::CRichEditViewEx::OnCreate(cs) == -1) return -1;
  DragAcceptFiles(FALSE);
  return 0;
}

HRESULT CRichViewInput::QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD, BOOL really, HGLOBAL) {
  return FilterPlainTextData(data, format, really, m_nPasteType);
}

// Ctrl+Enter goes to the parent as character 13 and never reaches the control, so no line break is
// typed. Each key-down first clears the flag, so that a stale one cannot swallow a later line
// feed.
void CRichViewInput::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  m_dropLineFeed = false;
  if (key == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0) {
    // Set before sending: if the parent pumps messages while it handles the request, the line feed
    // already arrives during that call.
    m_dropLineFeed = true;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_CHAR, 13, flags);
    return;
  }
  mfc::CRichEditViewEx::OnKeyDown(key, repeat, flags);
}

// Whatever character comes first clears the flag, so one Ctrl+Enter drops at most one line feed.
// The control handles the character before the parent hears of it, so the parent finds the text
// already changed.
void CRichViewInput::OnChar(UINT character, UINT repeat, UINT flags) {
  const bool drop = m_dropLineFeed && character == 10;
  m_dropLineFeed = false;
  if (drop) return;
  mfc::CRichEditViewEx::OnChar(character, repeat, flags);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_CHAR, character, flags);
}

void CRichViewInput::OnRButtonDown(UINT, CPoint point) { GetContextMenu(point); }

WideString CRichViewInput::ReadMessageText() {
  size_t codes = 0;
  ForEachSmiley([&](const REOBJECT&, const char* code) { codes += std::strlen(code); });
  const long units = GetRichEditCtrl().GetTextLengthEx(GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200);
  if (units <= 0 && codes == 0) return {};
  // Room for the text, the codes that reading adds and a terminating zero. For "hi" and a picture
  // with the code ":)" that is 3 + 2 + 1 = 6 units, or 12 bytes.
  std::vector<WideChar> buffer(static_cast<size_t>(units > 0 ? units : 0) + codes + 1, 0);
  const int capacity = static_cast<int>(buffer.size() * sizeof(WideChar));
  const int bytes = GetTextW(reinterpret_cast<wchar_t*>(buffer.data()), capacity);
  WideString text(buffer.data(), static_cast<size_t>(bytes > 0 ? bytes : 0) / sizeof(WideChar));

  // Reading put each code in front of its picture: take them out again, the
  // last first so that the earlier positions stay.
  struct INSERTED {
    LONG end;
    LONG length;
  };
  std::vector<INSERTED> inserted;
  // Enumerated again because the positions have moved: a picture now stands directly behind its
  // code, so its position is the end of that code.
  ForEachSmiley([&](const REOBJECT& object, const char* code) {
    inserted.push_back({object.cp, static_cast<LONG>(std::strlen(code))});
  });
  if (!inserted.empty()) {
    CRichEditCtrl& control = GetRichEditCtrl();
    CHARRANGE selection = {};
    control.GetSel(selection);
    SetRedraw(FALSE);
    LONG removedBeforeStart = 0, removedBeforeEnd = 0;
    for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
      // In the example the control now holds "hi:)" and the picture at 4, so units 2 to 4 go and
      // the picture is back at 2.
      const LONG start = it->end - it->length;
      if (start < 0) continue;
      control.SetSel(start, it->end);
      // FALSE keeps the removal out of the undo list.
      control.ReplaceSel("", FALSE);
      // The selection was read with the codes in place, so each end moves back by the codes that
      // lie wholly before it. A caret at 5, behind the picture, returns to 3.
      if (it->end <= selection.cpMin) removedBeforeStart += it->length;
      if (it->end <= selection.cpMax) removedBeforeEnd += it->length;
    }
    control.SetSel(selection.cpMin - removedBeforeStart, selection.cpMax - removedBeforeEnd);
    SetRedraw(TRUE);
    Invalidate();
  }
  return text;
}

/////////////////////////////////////////////////////////////////////////////
// CRichViewInputImpl

IMPLEMENT_DYNCREATE(CRichViewInputImpl, CRichViewInput)

BEGIN_MESSAGE_MAP(CRichViewInputImpl, CRichViewInput)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

int CRichViewInputImpl::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  CFrameWnd* frame = GetParentFrame();
  HWND focus = ::GetFocus();
  // The frame already counts this view as active, and making it active again would change nothing,
  // so the view is activated directly to fetch the focus.
  if (frame && frame->GetActiveView() == this && focus != m_hWnd && !::IsChild(m_hWnd, focus)) {
    const int result = CWnd::OnMouseActivate(desktop, hitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    OnActivateView(TRUE, this, this);
    return result;
  }
  return CRichViewInput::OnMouseActivate(desktop, hitTest, message);
}

/////////////////////////////////////////////////////////////////////////////
// CRichViewOutput

IMPLEMENT_DYNCREATE(CRichViewOutput, CRichEditViewEx)

BEGIN_MESSAGE_MAP(CRichViewOutput, CRichEditViewEx)
  ON_WM_CREATE()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CRichViewOutput::CRichViewOutput() {
  nContextMenuId = IDR_RICH_VIEW_MENU;
  nContextSubMenu = kOutputSubMenu;
  m_dwDefaultStyle = 0;
}

BOOL CRichViewOutput::PreCreateWindow(CREATESTRUCT& cs) {
  if (!mfc::CRichEditViewEx::PreCreateWindow(cs)) return FALSE;
  PrepareView(cs);
  return TRUE;
}

int CRichViewOutput::OnCreate(LPCREATESTRUCT cs) {
  if (mfc::CRichEditViewEx::OnCreate(cs) == -1) return -1;
  DragAcceptFiles(FALSE);
  return 0;
}

HRESULT CRichViewOutput::QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD, BOOL really, HGLOBAL) {
  return FilterPlainTextData(data, format, really, m_nPasteType);
}

void CRichViewOutput::OnRButtonDown(UINT, CPoint point) { GetContextMenu(point); }
