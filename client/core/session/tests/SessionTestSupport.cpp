/*
 * Captures calls to message boxes and alerts for a test to inspect, and supplies its scratch
 * folder, file, byte and message-pump helpers. A test loads the answers before the call that
 * consumes them, then reads the recorded entries. Pumping and file reading are handed on to
 * lmtest.
 */
#include "SessionTestSupport.h"

#include <fstream>

#include "lmtest/MessagePump.h"
#include "lmtest/TempDir.h"

namespace sessiontest {

CTestApp::CTestApp() : CWinApp("Tarvo Video Network Client") { SetRegistryKey("Tarvo Labs"); }

ScratchProgramFolder::ScratchProgramFolder() : m_dir("lmclient") { SetProgramFolder(m_dir.path().string()); }

// Runs before m_dir is destroyed, so the setting stops naming the folder before the folder goes.
ScratchProgramFolder::~ScratchProgramFolder() { SetProgramFolder(std::string()); }

int CRecordingAnswerer::Ask(HWND owner, const char* text, const char* caption, UINT flags) {
  asked.push_back({owner, text ? text : "", caption ? caption : "", flags});
  if (answers.empty()) return IDNO;
  const int answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

void CRecordingPresenter::ShowAlert(const WideString& text, ALERT_CLICK_CALLBACK callback, HWND window,
                                    WPARAM value1, LPARAM value2) {
  alerts.push_back({std::wstring(text.begin(), text.end()), callback, window, value1, value2});
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) { return lmtest::PumpUntil(done, timeoutMs); }

void PumpFor(DWORD ms) { lmtest::PumpFor(ms); }

// Lowest byte first: 0x01020304 gives 04 03 02 01, as each cast keeps the low eight bits.
std::string LE32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

std::string ReadFileBytes(const std::filesystem::path& path) { return lmtest::TempDir::read(path); }

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The stream creates no folders itself.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace sessiontest
