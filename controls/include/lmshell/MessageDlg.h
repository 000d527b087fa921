#pragma once
// The client's message box: the system's MB_ type flags plus Yes to All,
// No to All, Continue and Abort, no sound, and a check box with which the
// user asks not to be asked again. MessageDlgCheck remembers an answer given
// with the box ticked in the application profile and returns it later
// without showing anything.

#include <afxwin.h>

#include "lmshell/LmShellApi.h"

namespace mfc {

constexpr UINT MB_CONTINUEABORT = 8;            // as button set: "&Continue" and "&Abort"
constexpr UINT MB_DONOTASKAGAIN = 0x01000000;   // "Don't ask me this question again"
constexpr UINT MB_DONOTSHOWAGAIN = 0x02000000;  // "Don't show me this message again"
constexpr UINT MB_YESTOALL = 0x04000000;        // "Yes to &All" after "&Yes"
constexpr UINT MB_NOTOALL = 0x08000000;         // "No to A&ll" after "&No"
constexpr UINT MB_NOSOUND = 0x80000000;

constexpr int IDDLGCONTINUE = 21;
constexpr int IDYESTOALL = 22;
constexpr int IDNOTOALL = 23;

// The id of the button that ended the box, or-ed with MB_DONOTASKAGAIN or
// MB_DONOTSHOWAGAIN when the check box was ticked. A null parent means the
// desktop; an empty caption the application's title.
LMSHELL_API int MessageDlg(HWND parent, const char* text, const char* caption, UINT type, UINT helpId = 0);

// -1 without a section and entry or without a check-box flag; a stored
// answer when there is one (nothing shown); else MessageDlg, whose answer is
// stored (as the plain button id) when the box was ticked. The result never
// carries the check flags.
LMSHELL_API int MessageDlgCheck(HWND parent, const char* text, const char* section, const char* entry,
                                const char* caption, UINT type, UINT helpId = 0);
LMSHELL_API int MessageDlgCheck(HWND parent, UINT textId, const char* section, const char* entry, UINT captionId,
                                UINT type, UINT helpId = 0);

}  // namespace mfc
