#include "session/ClientSeams.h"

#include <mmsystem.h>
#include <shellapi.h>

#include "session/ClientHelpers.h"

namespace {

class CSystemMessageBox : public IMessageAnswerer {
 public:
  int Ask(HWND owner, const char* text, const char* caption, UINT flags) override {
    return ::MessageBoxA(owner, text, caption, flags);
  }
};

class CSystemSound : public ISoundPlayer {
 public:
  void PlayFile(const std::string& path) override {
    ::PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC);
  }
};

class CSystemShell : public IShellOpener {
 public:
  bool Open(HWND window, const std::string& address) override {
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    HINSTANCE result = ::ShellExecuteA(window, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    ::SetCursor(previous);
    return reinterpret_cast<INT_PTR>(result) > 32;
  }
};

CSystemMessageBox g_systemMessageBox;
CSystemSound g_systemSound;
CSystemShell g_systemShell;

IMessageAnswerer* g_answerer = nullptr;
IAlertPresenter* g_presenter = nullptr;
ISoundPlayer* g_player = nullptr;
IShellOpener* g_opener = nullptr;
IMediaSource* g_mediaSource = nullptr;
std::string g_programFolder;
FILE_WRITE_HOOK g_fileWriteHook;

}  // namespace

void SetMessageAnswerer(IMessageAnswerer* answerer) { g_answerer = answerer; }
void SetAlertPresenter(IAlertPresenter* presenter) { g_presenter = presenter; }
void SetSoundPlayer(ISoundPlayer* player) { g_player = player; }
void SetShellOpener(IShellOpener* opener) { g_opener = opener; }
void SetMediaSource(IMediaSource* source) { g_mediaSource = source; }
void SetProgramFolder(const std::string& folder) { g_programFolder = folder; }
void SetFileWriteHook(FILE_WRITE_HOOK hook) { g_fileWriteHook = std::move(hook); }
bool FileWriteAllowed() { return !g_fileWriteHook || g_fileWriteHook(); }

IMessageAnswerer& GetMessageAnswerer() { return g_answerer ? *g_answerer : g_systemMessageBox; }
IAlertPresenter* GetAlertPresenter() { return g_presenter; }
ISoundPlayer& GetSoundPlayer() { return g_player ? *g_player : g_systemSound; }
IShellOpener& GetShellOpener() { return g_opener ? *g_opener : g_systemShell; }
IMediaSource* GetMediaSource() { return g_mediaSource; }
std::string GetProgramFolder() { return g_programFolder.empty() ? GetExeFolder() : g_programFolder; }
