// The application object of the video mail window tests: the client's
// profile key.
#include "SessionTestSupport.h"

sessiontest::CTestApp theApp;
