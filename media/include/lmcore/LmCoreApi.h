#pragma once
// Linkage of what LmCore exports. LMCORE_BUILD: compiling the library itself.

#if defined(LMCORE_BUILD)
#define LMCORE_API __declspec(dllexport)
#else
#define LMCORE_API __declspec(dllimport)
#endif
