#pragma once
// Linkage of what LmCom exports. LMCOM_BUILD: compiling the library itself;
// LMCOM_STATIC: the portable parts linked straight into a program (tests).

#if defined(_WIN32) && !defined(LMCOM_STATIC)
#if defined(LMCOM_BUILD)
#define LMCOM_API __declspec(dllexport)
#else
#define LMCOM_API __declspec(dllimport)
#endif
#else
#define LMCOM_API
#endif
