// The message windows as the master window opens them: the instant message
// window for the kinds CHILD_MESSAGE and CHILD_MESSAGE_BACKGROUND (both
// registered as CHILD_MESSAGE) and the message archive for CHILD_HISTORY.
#pragma once

#include <windows.h>

#include "session/MasterSeams.h"

// Registers the factories with the master window; the start-up calls it once
// after creating the master window.
void RegisterMessageWindowFactories(CMasterWindow& master);

// The factories: the window created from its frame resource (overlapped
// style, not shown), or null when it cannot be created.
HWND CreateMessageWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateHistoryWindow(const CHILD_WINDOW_REQUEST& request);
