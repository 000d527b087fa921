/*
 * Loads string resources and prepares a frame's window class and border style by changing its
 * CREATESTRUCT before the window is made.
 */
#include "messages/FrameSupport.h"

CString LoadResourceText(UINT id) {
  CString text;
  if (!text.LoadString(id)) text.Empty();
  return text;
}

void PrepareFrameClass(CREATESTRUCT& cs, UINT iconId) {
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  LPCTSTR iconName = MAKEINTRESOURCEA(iconId);
  HICON icon = ::LoadIconA(AfxFindResourceHandle(iconName, RT_GROUP_ICON), iconName);
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, icon);
}
