// Shared helpers of the client core's Windows tests: the application object
// with the client's profile key, a scratch program folder, and recording
// stand-ins for the process-wide services.
#pragma once

#include <afxwin.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lmtest/TempDir.h"
#include "session/ClientSeams.h"

namespace sessiontest {

// The test program's application object: the client's company and title, so
// the profile lies under HKCU\Software\Tarvo Labs\Tarvo Video Network Client.
class CTestApp : public CWinApp {
 public:
  CTestApp();
};

// A scratch program folder for one test ("Data", "Sounds", "Messages"),
// removed afterwards.
class ScratchProgramFolder {
 public:
  ScratchProgramFolder();
  ~ScratchProgramFolder();
  std::string Path() const { return m_dir.path().string(); }
  std::filesystem::path operator/(const std::string& name) const { return m_dir.path() / name; }

 private:
  lmtest::TempDir m_dir;
};

struct ASKED {
  HWND owner;
  std::string text;
  std::string caption;
  UINT flags;
};

// Answers every box with the next answer of its list (IDNO when empty).
class CRecordingAnswerer : public IMessageAnswerer {
 public:
  CRecordingAnswerer() { SetMessageAnswerer(this); }
  ~CRecordingAnswerer() override { SetMessageAnswerer(nullptr); }
  int Ask(HWND owner, const char* text, const char* caption, UINT flags) override;
  std::vector<int> answers;
  std::vector<ASKED> asked;
};

struct ALERT {
  std::wstring text;
  ALERT_CLICK_CALLBACK callback;
  HWND window;
  WPARAM value1;
  LPARAM value2;
};

class CRecordingPresenter : public IAlertPresenter {
 public:
  CRecordingPresenter() { SetAlertPresenter(this); }
  ~CRecordingPresenter() override { SetAlertPresenter(nullptr); }
  void ShowAlert(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window, WPARAM value1,
                 LPARAM value2) override;
  std::vector<ALERT> alerts;
};

class CRecordingSound : public ISoundPlayer {
 public:
  CRecordingSound() { SetSoundPlayer(this); }
  ~CRecordingSound() override { SetSoundPlayer(nullptr); }
  void PlayFile(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

class CRecordingShell : public IShellOpener {
 public:
  CRecordingShell() { SetShellOpener(this); }
  ~CRecordingShell() override { SetShellOpener(nullptr); }
  bool Open(HWND, const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

// Pumps this thread's messages until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
void PumpFor(DWORD ms);

// The four little-endian bytes of a 32-bit value; n zero bytes.
std::string LE32(uint32_t value);
inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Reads a whole file into bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace sessiontest
