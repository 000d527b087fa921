// The one place where start-up plugs the client's windows into the master
// window: the login dialog, the child-window factories of the client's
// windows, the signed-in view's call half and the media helper of LmCore. A
// kind whose module has not been built in opens nothing.
#pragma once

#include "session/MasterWindow.h"

void RegisterClientWindows(CMasterWindow& master);
