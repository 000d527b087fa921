// The client's rich views of a conversation, on the control library's
// rich-edit view: CRichViewOutput, the read-only conversation, and
// CRichViewInput, the editable input, which turns Ctrl+Enter into a send
// request and hands every typed character on to its parent. Both let only
// plain text in by paste or drop, accept no dropped files and show the
// context menu of menu 21076. CRichViewInputImpl is the input of the message
// window's pane.
#pragma once

#include <lmshell/RichEditViewEx.h>

#include "model/NotifierRules.h"

// The paste and drop filter of both views: only asking accepts; data that
// offers an embedded object or a file name is refused; with no format asked
// for and no paste-special type set, rich or plain text is taken as plain
// text (as UTF-16 when the data offers it, else as CF_TEXT); anything else is
// refused.
HRESULT FilterPlainTextData(LPDATAOBJECT data, CLIPFORMAT* format, BOOL really, int pasteType);

class CRichViewInput : public mfc::CRichEditViewEx {
  DECLARE_DYNCREATE(CRichViewInput)
 public:
  CRichViewInput();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  HRESULT QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD reco, BOOL really, HGLOBAL metaPict) override;

  // The text as it is sent: UTF-16 with every smiley as its code (followed
  // by the space the control writes for the picture). The buffer is sized
  // from the UTF-16 length and the codes, so nothing is cut; the codes that
  // reading puts into the control are taken out again.
  WideString ReadMessageText();
  // The colour as stored: 0xFF000000 while automatic.
  COLORREF GetStoredColor() const { return IsCustomColor() ? GetColor() : 0xFF000000; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // A Ctrl+Enter was taken as a send request: the line feed character the
  // keyboard makes of it is dropped.
  bool m_dropLineFeed = false;
};

class CRichViewInputImpl : public CRichViewInput {
  DECLARE_DYNCREATE(CRichViewInputImpl)
 protected:
  // A click into the frame's active view while the focus is elsewhere
  // activates it again, so that it takes the focus.
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

class CRichViewOutput : public mfc::CRichEditViewEx {
  DECLARE_DYNCREATE(CRichViewOutput)
 public:
  CRichViewOutput();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  HRESULT QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD reco, BOOL really, HGLOBAL metaPict) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
