// The formatting tools of a conversation input, shared by the message
// window's input pane and the call window's chat: the tool bar (resource 366:
// font, bold, italic, underline, text colour, smiley) with masked pictures,
// the input's one character format, the colour and smiley pickers and the
// font dialog. The window that holds the tool bar receives its commands and
// the pickers' messages and hands them on to the tools.
#pragma once

#include <afxcmn.h>

#include <lmshell/Pickers.h>

#include "messages/RichViews.h"
#include "ui/CustomUIFrame.h"

// The input's tool bar. Its buttons' states are the tools' to set, so the
// idle update through the frame's command routing leaves them alone.
class CFormatToolBar : public CCustomUIToolBar {
 public:
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

class CInputFormatTools {
 public:
  CInputFormatTools();
  CInputFormatTools(const CInputFormatTools&) = delete;
  CInputFormatTools& operator=(const CInputFormatTools&) = delete;

  // Makes the flat tool bar with tool tips in the parent, which gets its
  // commands; false when it cannot be made.
  bool Create(CWnd* parent);
  void SetInput(CRichViewInput* input) { m_input = input; }
  CFormatToolBar& GetToolBar() { return m_toolBar; }
  // The tool bar's fixed height: its buttons and borders.
  int GetHeight();

  // One character format over the whole input: its effects and colour.
  void ApplyFormat();
  // The bold, italic and underline buttons show the input's flags.
  void UpdateButtons();
  // All six buttons enabled or disabled, then UpdateButtons.
  void EnableButtons(bool enable);
  // The input's effects and colour as the profile keeps them for every
  // conversation input (section "Message": "MessageFontEffects",
  // "MessageFontColor"); loading updates the buttons and applies the format.
  void LoadFormat();
  void SaveFormat();

  // Bold, italic and underline flip the input's flag; the buttons and the
  // format follow.
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();

  // The pickers open below their buttons with the owner as the window that
  // gets their closing messages; their buttons stay pressed until then.
  void OpenColorPicker(CWnd* owner);
  // A colour was chosen (WM_COLOR_SELENDOK): a different one is applied.
  void OnColorChosen(COLORREF color);
  void OnColorCancelled();
  void OpenSmileyPicker(CWnd* owner);
  // A smiley was chosen (WM_SMILEY_SELENDOK): its picture goes into the
  // input at the caret; the bitmap is freed in any case.
  void OnSmileyChosen(int index, HBITMAP bitmap);
  void OnSmileyCancelled(HBITMAP bitmap);

  // The font dialog with these CHOOSEFONT flags (the initial font is the one
  // chosen last); on OK the input takes the font.
  void ChooseInputFont(HWND owner, DWORD flags);

 private:
  // The screen point below the button's left edge.
  CPoint BelowButton(UINT id);
  void PressButton(UINT id, BOOL pressed);
  // The tool bar's pictures as a masked image list.
  void UseMaskedImages();

  CRichViewInput* m_input;
  CFormatToolBar m_toolBar;
  CImageList m_images;
  LOGFONTA m_logFont;
  CFont m_font;  // the font chosen in the font dialog
  bool m_colorOpen;
  bool m_smileyOpen;
};
