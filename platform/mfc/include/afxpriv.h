#pragma once
// The framework's private window messages and the hooks that frames,
// views, bars and property sheets build on.

#include <afxwin.h>

#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_RECALCPARENT 0x0368

// Window procedure of every window the framework attached a CWnd to.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
WNDPROC AFXAPI AfxGetAfxWndProc();
// Calls pWnd's WindowProc as the current message; an exception a handler
// throws ends there (traced, and the message's failure result returned).
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Dialog procedure of the framework's dialogs (their messages go through AfxWndProc).
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The next window the calling thread creates is attached to pWnd while it
// is being created (before WM_NCCREATE). AfxUnhookWindowCreate tells
// whether that happened and forgets the pending object.
void AFXAPI AfxHookWindowCreate(CWnd* pWnd);
BOOL AFXAPI AfxUnhookWindowCreate();

// Update-UI of a popup menu's items: each item asks pTarget's update
// handler; with bDisableIfNoHandler, items nothing handles are greyed.
void AFXAPI AfxUpdateMenuCmdUI(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bDisableIfNoHandler);

// Registers the common-control window classes once per process.
void AFXAPI AfxInitCommonControls();
