// The two panes of a conversation window: CMessageViewOutput holds the
// conversation (a CRichViewOutput), CMessageViewInput a formatting tool bar
// (font, bold, italic, underline, text colour, smileys), the input (a
// CRichViewInputImpl) and the Send button. The Send button, the main Enter
// key and Ctrl+Enter send through the frame's command 1158.
#pragma once

#include <afxcmn.h>

#include "messages/FormatTools.h"
#include "messages/RichViews.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

// Adds one deferred move of the window (none: nothing) to the batch.
HDWP DeferWindowToRect(HDWP batch, CWnd* window, const CRect& rect, UINT flags);

class CMessageViewInput : public CCustomUIView {
  DECLARE_DYNCREATE(CMessageViewInput)
 public:
  CMessageViewInput();
  ~CMessageViewInput() override;

  // Null until the first initial update has made the controls.
  CRichViewInputImpl* GetInput() const { return m_pInput; }
  CButton& GetSendButton() { return m_send; }
  CFormatToolBar& GetToolBar() { return m_tools.GetToolBar(); }
  CInputFormatTools& GetFormatTools() { return m_tools; }
  // The controls were made.
  bool IsCreated() const { return m_bCreated; }

  // One character format over the whole input: its effects and colour.
  void ApplyFormat();
  // The bold, italic and underline buttons show the input's flags.
  void UpdateFormatButtons();
  // Send is enabled exactly while the input holds text.
  void UpdateSendButton();
  void Layout();
  CSize GetSendButtonSize();
  // The Send button's width + 106 by the tool bar's height + its height + 6.
  CSize GetPreferredSize();
  // The tool bar's fixed height: its buttons and borders.
  int GetToolBarHeight();

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnInputChar(WPARAM wParam, LPARAM lParam);
  afx_msg void OnInputChange();
  afx_msg void OnBold();
  afx_msg void OnItalic();
  afx_msg void OnUnderline();
  afx_msg void OnTextColor();
  afx_msg void OnSmiley();
  afx_msg void OnFont();
  afx_msg LRESULT OnColorEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorCancel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSmileyEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSmileyCancel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CRichViewInputImpl* m_pInput;  // deleted with its window
  CInputFormatTools m_tools;
  CButton m_send;
  CToolTipCtrl m_toolTip;
  bool m_bCreated;
};

class CMessageViewOutput : public CCustomUIView {
  DECLARE_DYNCREATE(CMessageViewOutput)
 public:
  CMessageViewOutput();

  CRichViewOutput* GetOutput() const { return m_pOutput; }
  bool IsCreated() const { return m_bCreated; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

  void Layout();

  CRichViewOutput* m_pOutput;  // deleted with its window
  bool m_bCreated;
};
