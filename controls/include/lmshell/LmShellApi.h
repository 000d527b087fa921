#pragma once
// Linkage of what LmShell exports: LMSHELL_BUILD while compiling the library.

#if defined(LMSHELL_BUILD)
#define LMSHELL_API __declspec(dllexport)
#else
#define LMSHELL_API __declspec(dllimport)
#endif
