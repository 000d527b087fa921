// Process-wide services that the client core uses and the application binds:
// message boxes, alert popups, sounds, the shell, the media helper and the
// program folder. Until a service is bound, a plain default stands in (the
// system's message box, PlaySound, ShellExecute; no media helper; the
// executable's folder). Tests bind their own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "model/NotifierRules.h"

// Yes/No questions and error boxes of the client (ShowConfirmation, ShowError
// and the master window's questions). The box is owned by the given window.
class IMessageAnswerer {
 public:
  virtual ~IMessageAnswerer() = default;
  // MessageBox semantics: the system's MB_ flags, the button chosen (IDYES ...).
  virtual int Ask(HWND owner, const char* text, const char* caption, UINT flags) = 0;
};

// Called when the user clicks an alert; the three values given with it.
typedef void (*ALERT_CLICK_CALLBACK)(HWND window, WPARAM value1, LPARAM value2);

// Shows one alert popup with a UTF-16 text. A click calls the callback with
// its three values when the callback and the window are set.
class IAlertPresenter {
 public:
  virtual ~IAlertPresenter() = default;
  virtual void ShowAlert(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                         LPARAM value2) = 0;
};

// Plays a sound file asynchronously; a missing file plays nothing.
class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual void PlayFile(const std::string& path) = 0;
};

// Opens a checked address with the shell's "open" verb (normal window).
class IShellOpener {
 public:
  virtual ~IShellOpener() = default;
  virtual bool Open(HWND window, const std::string& address) = 0;
};

// The process's media helper, as far as the client core needs it: created at
// logon, stopped (and so destroyed) at every disconnect, and asked whether a
// camera and a microphone are selected.
class IMediaSource {
 public:
  virtual ~IMediaSource() = default;
  virtual void CreateHelper() = 0;
  virtual void StopHelper() = 0;
  virtual bool HasSelectedCamera() = 0;
  virtual bool HasSelectedMicrophone() = 0;
};

// Binding (null restores the default). The objects must outlive their use.
void SetMessageAnswerer(IMessageAnswerer* answerer);
void SetAlertPresenter(IAlertPresenter* presenter);
void SetSoundPlayer(ISoundPlayer* player);
void SetShellOpener(IShellOpener* opener);
void SetMediaSource(IMediaSource* source);
// The folder that holds "Data", "Sounds" and "Messages"; empty restores the
// executable's folder.
void SetProgramFolder(const std::string& folder);

// The client's own file writes (the contact cache, the message history) ask
// this hook first; a false answer fails the write as the disk would. Tests
// bind one to fail a chosen write; empty, every write goes ahead.
using FILE_WRITE_HOOK = std::function<bool()>;
void SetFileWriteHook(FILE_WRITE_HOOK hook);
bool FileWriteAllowed();

IMessageAnswerer& GetMessageAnswerer();
IAlertPresenter* GetAlertPresenter();  // null: alerts are not shown
ISoundPlayer& GetSoundPlayer();
IShellOpener& GetShellOpener();
IMediaSource* GetMediaSource();  // null until the media library is bound
std::string GetProgramFolder();
