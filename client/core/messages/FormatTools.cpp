/*
 * Keeps a rich edit input, its format tool bar and the stored profile values in step. The input
 * holds the flags and the colour: a toggle changes a flag there, then UpdateButtons copies the
 * flags to the bar and ApplyFormat sends them to the control. SetInput has to supply the input
 * first, since the toggles, the pickers and LoadFormat return early without one. Each picker has
 * an open flag that is cleared by its chosen or cancelled handler, so the owner must forward both
 * messages or that picker never opens again.
 */
#include "messages/FormatTools.h"

#include <commdlg.h>

#include "messages/MessageResources.h"
#include "messages/MessageText.h"
#include "session/AppProfile.h"

namespace {

constexpr char kSection[] = "Message";
constexpr int kToolImageSize = 16;
constexpr COLORREF kToolImageField = RGB(192, 192, 192);
constexpr UINT kFormatButtons[] = {ID_FORMAT_FONT,  ID_FORMAT_BOLD,  ID_FORMAT_ITALIC,
                                   ID_FORMAT_UNDERLINE, ID_FORMAT_COLOR, ID_FORMAT_SMILEY};

}  // namespace

CInputFormatTools::CInputFormatTools() : m_input(nullptr), m_logFont{}, m_colorOpen(false), m_smileyOpen(false) {}

bool CInputFormatTools::Create(CWnd* parent) {
  if (!m_toolBar.CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
      !m_toolBar.LoadToolBar(IDR_FORMAT_TOOLBAR))
    return false;
  UseMaskedImages();
  return true;
}

void CInputFormatTools::UseMaskedImages() {
  // The pictures' light grey field shows the bar's own face.
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_FORMAT_TOOLBAR), RT_BITMAP);
  HBITMAP strip = static_cast<HBITMAP>(
      ::LoadImageA(module, MAKEINTRESOURCEA(IDR_FORMAT_TOOLBAR), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // Without the strip the bar keeps the pictures that LoadToolBar gave it.
  if (!strip) return;
  BITMAP info = {};
  ::GetObjectA(strip, sizeof info, &info);
  // The strip's width gives the picture count: 96 pixels make 96 / 16 = 6. The list copies the
  // pixels, so the strip is deleted afterwards, but the tool bar only borrows the list, which is
  // why it lives in a member.
  if (m_images.Create(kToolImageSize, kToolImageSize, ILC_COLOR24 | ILC_MASK, info.bmWidth / kToolImageSize, 1) &&
      ::ImageList_AddMasked(m_images.GetSafeHandle(), strip, kToolImageField) >= 0)
    m_toolBar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images.GetSafeHandle()));
  ::DeleteObject(strip);
}

int CInputFormatTools::GetHeight() {
  if (!m_toolBar.m_hWnd) return 0;
  const DWORD buttonSize = static_cast<DWORD>(m_toolBar.SendMessage(TB_GETBUTTONSIZE));
  // TB_GETBUTTONSIZE packs the height into the high word: 0x00160017 is 22 high, and with borders
  // of 1 and 1 the result is 24.
  return HIWORD(buttonSize) + m_toolBar.m_cyTopBorder + m_toolBar.m_cyBottomBorder;
}

void CInputFormatTools::ApplyFormat() {
  if (!m_input || !m_input->m_hWnd) return;
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  // An effect named in the mask but absent from dwEffects is switched off, so clearing bold works
  // too. Face and size are not in the mask and stay as they are.
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
  format.dwEffects = (m_input->IsBold() ? CFE_BOLD : 0) | (m_input->IsItalic() ? CFE_ITALIC : 0) |
                     (m_input->IsUnderline() ? CFE_UNDERLINE : 0);
  format.crTextColor = m_input->GetColor();
  m_input->SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void CInputFormatTools::UpdateButtons() {
  if (!m_toolBar.m_hWnd || !m_input) return;
  CToolBarCtrl& bar = m_toolBar.GetToolBarCtrl();
  bar.CheckButton(ID_FORMAT_BOLD, m_input->IsBold());
  bar.CheckButton(ID_FORMAT_ITALIC, m_input->IsItalic());
  bar.CheckButton(ID_FORMAT_UNDERLINE, m_input->IsUnderline());
}

void CInputFormatTools::EnableButtons(bool enable) {
  if (!m_toolBar.m_hWnd) return;
  for (UINT id : kFormatButtons) m_toolBar.GetToolBarCtrl().EnableButton(static_cast<int>(id), enable);
  UpdateButtons();
}

void CInputFormatTools::LoadFormat() {
  if (!m_input) return;
  IProfileStore& profile = GetAppProfile();
  const int effects = profile.GetInt(kSection, "MessageFontEffects", 0);
  // The store keeps plain ints, so a colour with its top bit set is held as a negative number:
  // 0xFF000000 becomes -16777216 and the cast restores it.
  const auto color =
      static_cast<uint32_t>(profile.GetInt(kSection, "MessageFontColor", static_cast<int>(kAutomaticColor)));
  // The input takes all values first, because UpdateButtons and ApplyFormat read them back from
  // it.
  m_input->SetBold((effects & kFormatBold) != 0);
  m_input->SetItalic((effects & kFormatItalic) != 0);
  m_input->SetUnderline((effects & kFormatUnderline) != 0);
  m_input->SetColor(color);
  UpdateButtons();
  ApplyFormat();
}

void CInputFormatTools::SaveFormat() {
  if (!m_input) return;
  IProfileStore& profile = GetAppProfile();
  profile.WriteInt(kSection, "MessageFontEffects",
                   MakeFontEffects(m_input->IsBold() != FALSE, m_input->IsItalic() != FALSE, m_input->IsUnderline() != FALSE));
  profile.WriteInt(kSection, "MessageFontColor", static_cast<int>(m_input->GetStoredColor()));
}

void CInputFormatTools::ToggleBold() {
  if (!m_input) return;
  m_input->SetBold(!m_input->IsBold());
  UpdateButtons();
  ApplyFormat();
}

void CInputFormatTools::ToggleItalic() {
  if (!m_input) return;
  m_input->SetItalic(!m_input->IsItalic());
  UpdateButtons();
  ApplyFormat();
}

void CInputFormatTools::ToggleUnderline() {
  if (!m_input) return;
  m_input->SetUnderline(!m_input->IsUnderline());
  UpdateButtons();
  ApplyFormat();
}

// Needs a created bar. A button at client x 23 to 46, y 0 to 22, in a bar whose client area starts
// at screen 100, 200, gives 123, 222.
CPoint CInputFormatTools::BelowButton(UINT id) {
  CRect item;
  m_toolBar.GetItemRect(m_toolBar.CommandToIndex(id), &item);
  m_toolBar.ClientToScreen(&item);
  return CPoint(item.left, item.bottom);
}

void CInputFormatTools::PressButton(UINT id, BOOL pressed) {
  if (m_toolBar.m_hWnd) m_toolBar.GetToolBarCtrl().PressButton(static_cast<int>(id), pressed);
}

void CInputFormatTools::OpenColorPicker(CWnd* owner) {
  if (!m_input || m_colorOpen) return;
  PressButton(ID_FORMAT_COLOR, TRUE);
  m_colorOpen = true;
  // The picker deletes itself when its window goes.
  new mfc::CColorPopup(BelowButton(ID_FORMAT_COLOR), m_input->GetStoredColor(), owner, &GetCustomUIData(),
                       ::GetSysColor(COLOR_WINDOWTEXT), "Auto", nullptr);
}

void CInputFormatTools::OnColorChosen(COLORREF color) {
  m_colorOpen = false;
  // Compared with the same stored colour the picker was opened with, so choosing the current one
  // sends no format.
  if (m_input && color != m_input->GetStoredColor()) {
    m_input->SetColor(color);
    ApplyFormat();
  }
  PressButton(ID_FORMAT_COLOR, FALSE);
}

void CInputFormatTools::OnColorCancelled() {
  m_colorOpen = false;
  PressButton(ID_FORMAT_COLOR, FALSE);
}

void CInputFormatTools::OpenSmileyPicker(CWnd* owner) {
  if (!m_input || m_smileyOpen) return;
  PressButton(ID_FORMAT_SMILEY, TRUE);
  m_smileyOpen = true;
  new mfc::CSmileyPopup(BelowButton(ID_FORMAT_SMILEY), owner, "Auto", nullptr);
}

void CInputFormatTools::OnSmileyChosen(int index, HBITMAP bitmap) {
  m_smileyOpen = false;
  if (bitmap && m_input && m_input->m_hWnd) {
    // A failed insertion is caught here so that the bitmap is still deleted and the button still
    // released.
    try {
      m_input->InsertBitmap(bitmap, index);
    } catch (CException* e) {
      TRACE("CInputFormatTools: the smiley cannot be inserted\n");
      e->Delete();
    }
  }
  if (bitmap) ::DeleteObject(bitmap);
  PressButton(ID_FORMAT_SMILEY, FALSE);
}

void CInputFormatTools::OnSmileyCancelled(HBITMAP bitmap) {
  m_smileyOpen = false;
  if (bitmap) ::DeleteObject(bitmap);
  PressButton(ID_FORMAT_SMILEY, FALSE);
}

void CInputFormatTools::ChooseInputFont(HWND owner, DWORD flags) {
  if (!m_input) return;
  CHOOSEFONTA choose = {};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  choose.lpLogFont = &m_logFont;
  // The dialog starts from m_logFont and writes the choice back into it, which makes the last
  // choice the next starting point.
  choose.Flags = flags | CF_INITTOLOGFONTSTRUCT;
  if (!::ChooseFontA(&choose)) return;
  HFONT font = ::CreateFontIndirectA(&m_logFont);
  if (!font) return;
  // The input gets the new font before the old one is deleted, so it is never left with a dead
  // handle. DeleteObject also empties m_font, which Attach requires.
  m_input->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  m_font.DeleteObject();
  m_font.Attach(font);
}
