// TarvoTuning.exe: the tuning wizard's application object; everything else
// lives in the wizard library.
#include "MorvaneApp.h"

CMorvaneApp theApp;
