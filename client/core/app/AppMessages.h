// Private messages between the main window, its panes and the signed-in
// view's parts (the master window's messages are in model/MasterMessages.h).
#pragma once

enum : unsigned int {
  WM_MAINFRAME_TRAY_NOTIFY = 0x401,     // the main window's tray icon: lParam the mouse message
  WM_CONTACTLIST_END_RENAME = 0x550,    // from the rename edit: wParam the edit, lParam 1 accepted
  WM_CONTACTLIST_SHOW_SECTION = 0x551,  // wParam 1 Online, 0 Offline; lParam 1 show, 0 hide
  WM_CONTACT_OPEN = 0x557,              // lParam a contact's user id: open its message window
  WM_VIEW_FIND_PEOPLE = 0x567,          // the main window's Find People to its pane
  WM_BAR_CALL = 0x569,                  // the button bar's Call (wParam 1)
  WM_BAR_HANG_UP = 0x579,               // the button bar's Hang Up (wParam 1)
};
