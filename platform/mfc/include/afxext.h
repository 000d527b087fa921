#pragma once
// Framework extensions: frames, views, control bars and the other classes
// that build on the window layer (afxwin.h) and the common dialogs.

#include <afxwin.h>
#include <afxdlgs.h>
