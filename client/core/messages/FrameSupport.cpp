#include "messages/FrameSupport.h"

#include "model/MasterMessages.h"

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

bool CreateFrameStatusBar(CCustomUIStatusBar& bar, CWnd* frame) {
  static const UINT kIndicators[] = {ID_SEPARATOR};
  return bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP) && bar.SetIndicators(kIndicators, 1);
}

bool IsUserContact(HWND master, uint32_t userId) {
  return master && ::SendMessageA(master, WM_MASTER_FIND_CONTACT, 0, static_cast<LPARAM>(userId)) != 0;
}
