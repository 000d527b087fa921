#include "session/ClientHelpers.h"

#include <objbase.h>
#include <rpc.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <afxwin.h>

#include "com/trace.h"
#include "model/MasterMessages.h"
#include "session/AppProfile.h"
#include "session/ClientSeams.h"

std::string GetExeFolder() {
  std::vector<char> path(256);
  for (;;) {
    const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) {
      std::string text(path.data(), n);
      const size_t cut = text.find_last_of("\\/");
      return cut == std::string::npos ? std::string() : text.substr(0, cut);
    }
    path.resize(path.size() + 128);
  }
}

std::string GetUserDataFolder(uint32_t ownId) {
  return GetProgramFolder() + "\\Data\\" + std::to_string(ownId);
}

std::string GetUserDataPath(uint32_t ownId, uint32_t contactId, const char* ext) {
  return GetUserDataFolder(ownId) + "\\" + std::to_string(contactId) + "." + ext;
}

std::string GetHistoryDataPath(uint32_t ownId, uint32_t contactId) { return GetUserDataPath(ownId, contactId, "hst"); }
std::string GetHistoryIndexPath(uint32_t ownId, uint32_t contactId) { return GetUserDataPath(ownId, contactId, "idx"); }
std::string GetContactDataPath(uint32_t ownId, uint32_t contactId) { return GetUserDataPath(ownId, contactId, "dat"); }

std::string GetVideoMessagePath(const GUID& id) {
  const std::string folder = GetProgramFolder() + "\\Messages";
  if (!EnsureFolder(folder)) return std::string();
  wchar_t text[64];
  if (!::StringFromGUID2(id, text, 64)) return std::string();
  char narrow[64];
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return folder + "\\" + narrow + ".AV3";
}

bool EnsureFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || cut == 0) return false;
  if (!EnsureFolder(path.substr(0, cut))) return false;
  return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

bool IsRenameSection(const std::string& line) {
  std::string trimmed = line;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  return ::lstrcmpiA(trimmed.c_str(), "[Rename]") == 0;
}

}  // namespace

bool AddWinInitRename(const std::string& iniPath, const char* newPath, const char* oldPath) {
  std::string text;
  ReadWholeFile(iniPath, text);  // a missing file is empty
  const std::string entry = std::string(newPath ? newPath : "NUL") + "=" + (oldPath ? oldPath : "") + "\r\n";
  size_t insertAt = std::string::npos;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t lineEnd = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(start, lineEnd - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsRenameSection(line)) {
      if (end == std::string::npos) {
        text += "\r\n";
        insertAt = text.size();
      } else {
        insertAt = end + 1;
      }
      break;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (insertAt != std::string::npos) {
    text.insert(insertAt, entry);
  } else {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "[Rename]\r\n" + entry;
  }
  std::ofstream out(iniPath, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

bool MoveFileAtReboot(const char* oldPath, const char* newPath) {
  if (!oldPath) return false;
  if (::MoveFileExA(oldPath, newPath, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  char windows[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryA(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  return AddWinInitRename(std::string(windows) + "\\WinInit.Ini", newPath, oldPath);
}

uint32_t GetUnixTime() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t units = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<uint32_t>((units - 116444736000000000ull) / 10000000ull);
}

bool HasSelectedCamera() {
  IMediaSource* source = GetMediaSource();
  return source && source->HasSelectedCamera();
}

bool HasSelectedMicrophone() {
  IMediaSource* source = GetMediaSource();
  return source && source->HasSelectedMicrophone();
}

const CContactItem* FindMasterContact(HWND master, uint32_t userId) {
  if (!master || !userId) return nullptr;
  return reinterpret_cast<const CContactItem*>(::SendMessageA(master, WM_MASTER_FIND_CONTACT, 0, userId));
}

HWND GetTopLevelAncestor(HWND window) {
  if (!window || !::IsWindow(window)) return nullptr;
  return ::GetAncestor(window, GA_ROOTOWNER);
}

namespace {

std::string LoadText(UINT stringId) {
  CString text;
  text.LoadString(stringId);
  return std::string(static_cast<LPCTSTR>(text));
}

}  // namespace

void ShowError(HWND window, const char* text) {
  GetMessageAnswerer().Ask(GetTopLevelAncestor(window), text, "Error", MB_OK | MB_ICONSTOP);
}

void ShowErrorId(HWND window, UINT stringId) { ShowError(window, LoadText(stringId).c_str()); }

bool ShowConfirmation(HWND window, const char* text) {
  return GetMessageAnswerer().Ask(GetTopLevelAncestor(window), text, "Confirmation",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool ShowConfirmationId(HWND window, UINT stringId) { return ShowConfirmation(window, LoadText(stringId).c_str()); }

bool IsFocusInTopLevel(HWND window) {
  HWND focus = ::GetFocus();
  return focus && window && GetTopLevelAncestor(focus) == GetTopLevelAncestor(window);
}

namespace {

struct OWNED_WINDOWS {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM context) {
  auto* owned = reinterpret_cast<OWNED_WINDOWS*>(context);
  if (::GetWindow(window, GW_OWNER) == owned->owner) owned->found.push_back(window);
  return TRUE;
}

}  // namespace

void CloseWindowAndOwned(HWND window, bool closeItself) {
  if (!window) return;
  OWNED_WINDOWS owned{window, {}};
  ::EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&owned));
  for (HWND w : owned.found) {
    if (::IsWindow(w)) ::SendMessageA(w, WM_CLOSE, 0, 0);
  }
  if (closeItself) ::PostMessageA(window, WM_CLOSE, 0, 0);
}

bool DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height) {
  if (!dc || !bitmap) return false;
  HDC memory = ::CreateCompatibleDC(dc);
  if (!memory) return false;
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  const BOOL copied = ::BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  return copied != FALSE;
}

bool GetComponentVersion(const CLSID* clsid, VS_FIXEDFILEINFO& version) {
  char path[MAX_PATH + 1] = {};
  if (clsid) {
    RPC_CSTR text = nullptr;
    if (::UuidToStringA(const_cast<UUID*>(clsid), &text) != RPC_S_OK) return false;
    std::string key = std::string("CLSID\\{") + reinterpret_cast<char*>(text) + "}\\InprocServer32";
    ::RpcStringFreeA(&text);
    LONG size = MAX_PATH;  // at most 260 bytes
    if (::RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), path, &size) != ERROR_SUCCESS) return false;
  } else {
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
  }
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!::GetFileVersionInfoA(path, 0, size, block.data())) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO))
    return false;
  version = *fixed;
  return true;
}

std::string FormatVersionText(const char* label, const VS_FIXEDFILEINFO& version) {
  return FormatVersionText(label, version.dwFileVersionMS, version.dwFileVersionLS);
}

bool OpenExternalLink(const std::string& text, LINK_SOURCE source, HWND window) {
  std::string address;
  if (!MakeExternalLink(text, source, address)) {
    LogLine("Link not opened: " + LinkForLog(text));
    return false;
  }
  return GetShellOpener().Open(window, address);
}

void OpenClickedLink(const ENLINK* link, HWND richEdit, LRESULT* result) {
  if (result) *result = 0;
  if (!link || !richEdit || link->msg != WM_LBUTTONDOWN) return;
  const int length = ::GetWindowTextLengthW(richEdit);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(richEdit, text.data(), length + 1)));
  std::wstring plain;
  plain.reserve(text.size());
  for (wchar_t c : text) {
    if (c != L'\r') plain += c;
  }
  const LONG first = link->chrg.cpMin, last = link->chrg.cpMax;
  if (first < 0 || last <= first || static_cast<size_t>(last) > plain.size()) return;
  const std::wstring range = plain.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, range.data(), static_cast<int>(range.size()), nullptr, 0,
                                          nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, range.data(), static_cast<int>(range.size()), narrow.data(), bytes, nullptr,
                        nullptr);
  OpenExternalLink(narrow, LINK_FROM_TEXT, ::GetParent(richEdit));
}

std::string GetWebSitePage(const char* path) {
  std::string site = GetAppProfile().GetString("Connect3", "WebSite", "http://www.tarvo.invalid/");
  if (!site.empty() && site.back() != '/') site += '/';
  return site + path;
}

std::string GetHomePage() { return GetAppProfile().GetString("Connect3", "HomePage", GetWebSitePage("").c_str()); }

void LogLine(const std::string& text) {
  if (!g_pLogTracer || !g_pLogTracer->enabled) return;
  g_pLogTracer->write(text.c_str());
  g_pLogTracer->write("\r\n");
  g_pLogTracer->atLineStart = true;
}
