// The call's windows that the master window opens by kind: the invitations
// window (16) and the hidden relay of the Place a Call dialog (18). The
// application's start-up registers their factories once.
#pragma once

class CMasterWindow;

void RegisterCallChildWindows(CMasterWindow& master);
