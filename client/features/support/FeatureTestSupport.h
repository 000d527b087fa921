// The feature windows' Windows tests: a master window with its test server,
// records read from the server's log with their sequence numbers, and
// helpers for dialog controls and bytes.
#pragma once

#include "MasterTestSupport.h"
#include "lmtest/WindowText.h"

namespace featuretest {

// One record of the server's log.
struct LOGGED {
  long long seq = 0;
  testserver::JsonValue record;
  bool Found() const { return seq != 0; }
  // A number or text member of the record (0 or empty when missing).
  long long Int(const char* name) const;
  std::string Text(const char* name) const;
};

class FeatureTest : public sessiontest::MasterTest {
 protected:
  // Logs on and waits until every contact's user record has arrived too
  // (the windows show names and details from them).
  bool LogOn(const char* email, const char* password);
  // The first record of the type that the client sent after the sequence
  // number, waited for; not found on time-out.
  LOGGED WaitFromClient(int type, long long after, int timeoutMs = 10000);
  // Every record of the type that the client sent after the sequence number.
  std::vector<LOGGED> FromClient(int type, long long after);
};

// The links that the test prefix's shell recorder received (LM_SHELL_LOG),
// in order; WaitForLinks waits until there are at least n.
std::vector<std::string> RecordedLinks();
void ClearRecordedLinks();
bool WaitForLinks(size_t n, DWORD timeoutMs = 20000);

// A dialog control's text; clicking a button as the user would.
std::string ItemText(HWND dialog, int id);
void Click(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);
using lmtest::WindowText;

std::string Hex(const std::string& bytes);
std::string Unhex(const std::string& hex);
// Test bytes that differ per position and per seed.
std::string Pattern(size_t size, unsigned seed);

}  // namespace featuretest
