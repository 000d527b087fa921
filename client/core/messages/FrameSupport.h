// What the message window and the archive window share: their window class
// and string resources.
#pragma once

#include <afxwin.h>

#include <cstdint>

#include "ui/CustomUIFrame.h"

// A string resource, empty when it is missing.
CString LoadResourceText(UINT id);
// The frame's own window class (arrow cursor, no background brush, the icon
// of iconId) and no client edge.
void PrepareFrameClass(CREATESTRUCT& cs, UINT iconId);
