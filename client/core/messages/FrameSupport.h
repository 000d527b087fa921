// What the message window and the archive window share: their window class,
// string resources and asking the master window whether a user is a contact.
#pragma once

#include <afxwin.h>

#include <cstdint>

#include "ui/CustomUIFrame.h"

// A string resource, empty when it is missing.
CString LoadResourceText(UINT id);
// The frame's own window class (arrow cursor, no background brush, the icon
// of iconId) and no client edge.
void PrepareFrameClass(CREATESTRUCT& cs, UINT iconId);
// WM_MASTER_FIND_CONTACT: whether the user is one of the signed-in user's contacts.
bool IsUserContact(HWND master, uint32_t userId);
