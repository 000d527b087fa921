// What the feature windows' frames share: the style of a frame that cannot be
// resized, the frame's icons, and a form view as the frame's only view.
#pragma once

#include <afxwin.h>

#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

// A caption, a system menu and a minimise box; no sizing border.
constexpr DWORD kFixedFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Removes the sizing border, the maximise box and the client edge.
void RemoveSizing(CREATESTRUCT& cs);

// The icon of the id, 32 x 32 and 16 x 16, as the frame's icons.
void SetFrameIcons(CWnd* frame, UINT iconId);

// Creates the form view as the frame's active view, gives it its initial
// update and the look's font, and fits the frame to it.
bool CreateFormViewPane(CCustomUIFrameWnd* frame, CCustomUIFormView* view);
