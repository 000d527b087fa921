// Small helpers that the client's windows and models share: per-user file
// paths, folder and file tests, the time, the standard boxes, closing a window
// with its owned windows, versions, a delayed file move, the log, and opening
// links. The tables and texts without windows live in model/Lookup.h.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <cstdint>
#include <string>

#include "model/ExternalLinks.h"
#include "model/Lookup.h"

class CContactItem;

// The running program's folder, without the file name and the last separator.
std::string GetExeFolder();

// "<program folder>\Data\<own id>\<contact id>.<ext>".
std::string GetUserDataPath(uint32_t ownId, uint32_t contactId, const char* ext);
std::string GetHistoryDataPath(uint32_t ownId, uint32_t contactId);   // "hst"
std::string GetHistoryIndexPath(uint32_t ownId, uint32_t contactId);  // "idx"
std::string GetContactDataPath(uint32_t ownId, uint32_t contactId);   // "dat"
// "<program folder>\Data\<own id>".
std::string GetUserDataFolder(uint32_t ownId);
// "<program folder>\Messages\{GUID}.AV3", the folder made when missing; empty
// when it cannot be made.
std::string GetVideoMessagePath(const GUID& id);

// An existing path: true exactly when it is a folder. A missing one is made
// when its parent is (or becomes, by the same rule) a folder.
bool EnsureFolder(const std::string& path);
// The path exists and is neither a folder nor hidden nor a system file.
bool IsPlainFile(const std::string& path);
// Moves (newPath null: deletes) the file at the next restart; where the system
// refuses, adds "<new or NUL>=<old>" to the [Rename] section of WinInit.Ini in
// the Windows folder. False when neither works.
bool MoveFileAtReboot(const char* oldPath, const char* newPath);
// The [Rename] entry of MoveFileAtReboot in the given file: behind the section
// line when the section exists, else the section and the entry at the end.
bool AddWinInitRename(const std::string& iniPath, const char* newPath, const char* oldPath);

// Seconds since 1970-01-01 UTC.
uint32_t GetUnixTime();

// Whether the media helper reports a selected camera, microphone.
bool HasSelectedCamera();
bool HasSelectedMicrophone();

// The client's error box ("Error", stop icon) and Yes/No question
// ("Confirmation", question icon, No the default; true on Yes), owned by the
// top-level ancestor of the window.
void ShowError(HWND window, const char* text);
void ShowErrorId(HWND window, UINT stringId);
bool ShowConfirmation(HWND window, const char* text);
bool ShowConfirmationId(HWND window, UINT stringId);
// WM_MASTER_FIND_CONTACT: the signed-in user's contact of the id, or null
// (also for id 0 and without a master window).
const CContactItem* FindMasterContact(HWND master, uint32_t userId);
// The window itself when it has neither parent nor owner, else the last of its
// parents and owners.
HWND GetTopLevelAncestor(HWND window);
// The keyboard focus lies in the window's top-level window.
bool IsFocusInTopLevel(HWND window);
// Sends WM_CLOSE to the top-level windows that the window owns, then, when
// asked, posts WM_CLOSE to the window.
void CloseWindowAndOwned(HWND window, bool closeItself);

// Copies the bitmap to the context at (x, y) through a compatible context.
bool DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height);

// The fixed version block of the module that serves the class (its
// InprocServer32 file), or of the running program when clsid is null.
bool GetComponentVersion(const CLSID* clsid, VS_FIXEDFILEINFO& version);
std::string FormatVersionText(const char* label, const VS_FIXEDFILEINFO& version);

// Opens a link by the rules of model/ExternalLinks.h through the shell opener.
// False when the link is not of an allowed kind or the shell fails.
bool OpenExternalLink(const std::string& text, LINK_SOURCE source, HWND window = nullptr);
// A rich-edit link notification: a left-button press opens the link's text
// (the control's text without carriage returns, the link's range) as a link
// from a text. The result is 0 in every case.
void OpenClickedLink(const ENLINK* link, HWND richEdit, LRESULT* result);

// The maker's web site, settings of the installation: the site root
// ("Connect3"\"WebSite") with the path appended, and the home page
// ("Connect3"\"HomePage", the site root by default).
std::string GetWebSitePage(const char* path);
std::string GetHomePage();

// One line in the client's log (the log tracer, when it is enabled).
void LogLine(const std::string& text);
