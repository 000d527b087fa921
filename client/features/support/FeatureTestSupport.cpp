/*
 * Gives the feature windows' tests their view of two logs: the test server's records and the links
 * written down by a shell recorder. The waiting functions pump messages while they poll, because
 * the client under test runs on the same thread and could not send or react otherwise. A test
 * usually remembers a record's sequence number, acts on a window and then asks for records after
 * that number, so earlier traffic cannot satisfy it.
 */
#include "FeatureTestSupport.h"

namespace featuretest {

// A missing member and one of another kind both read as 0, so a test cannot tell them from a real
// 0. Fractions are cut off.
long long LOGGED::Int(const char* name) const {
  const testserver::JsonValue* value = record.Find(name);
  return value && value->kind() == testserver::JsonValue::Kind::Number ? static_cast<long long>(value->number()) : 0;
}

std::string LOGGED::Text(const char* name) const {
  const testserver::JsonValue* value = record.Find(name);
  return value && value->kind() == testserver::JsonValue::Kind::String ? value->string() : std::string();
}

namespace {

// Fills logged only when the line is JSON with both "seq" and "record"; on false it is left as it
// was.
bool ParseLogged(const std::string& line, LOGGED& logged) {
  testserver::JsonValue entry;
  if (line.empty() || !testserver::JsonValue::Parse(line, entry)) return false;
  const testserver::JsonValue* seq = entry.Find("seq");
  const testserver::JsonValue* record = entry.Find("record");
  if (!seq || !record) return false;
  logged.seq = static_cast<long long>(seq->number());
  logged.record = *record;
  return true;
}

}  // namespace

bool FeatureTest::LogOn(const char* email, const char* password) {
  if (!MasterTest::LogOn(email, password)) return false;
  // No contact list yet means keep waiting, while an existing but empty list passes at once.
  return sessiontest::PumpUntil([&] {
    const CContactList* contacts = Master().GetContactList();
    if (!contacts) return false;
    for (const CContactItem* item : contacts->Items())
      if (item->details.userName.empty()) return false;
    return true;
  });
}

LOGGED FeatureTest::WaitFromClient(int type, long long after, int timeoutMs) {
  // The server's wait blocks the control connection: short waits with the
  // client's messages pumped in between.
  const DWORD start = GetTickCount();
  LOGGED logged;
  // The body runs before the time is checked, so even a time-out of 0 asks the server once. The
  // unsigned difference stays right when the tick count wraps.
  do {
    sessiontest::PumpFor(20);
    const std::string line =
        server.Wait("type=" + std::to_string(type) + " dir=in after=" + std::to_string(after), 30);
    if (ParseLogged(line, logged)) return logged;
  } while (GetTickCount() - start < static_cast<DWORD>(timeoutMs));
  return {};
}

std::vector<LOGGED> FeatureTest::FromClient(int type, long long after) {
  std::vector<LOGGED> found;
  std::vector<std::string> lines;
  if (!server.CommandLines("log after=" + std::to_string(after), lines)) return found;
  for (const std::string& line : lines) {
    testserver::JsonValue entry;
    LOGGED logged;
    // The line is parsed here as well because "dir" stands beside the record, not in it, and
    // LOGGED keeps only the number and the record.
    if (!testserver::JsonValue::Parse(line, entry) || !ParseLogged(line, logged)) continue;
    const testserver::JsonValue* dir = entry.Find("dir");
    if (dir && dir->string() == "in" && logged.Int("type") == type) found.push_back(logged);
  }
  return found;
}

namespace {

// The recorder's log (LM_SHELL_LOG) as a Windows path; empty without one.
std::string ShellLog() {
  char unixPath[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("LM_SHELL_LOG", unixPath, MAX_PATH)) return {};
  // Wine shows the Unix root as drive Z:, so "/tmp/links" becomes "Z:\tmp\links".
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

void ClearRecordedLinks() {
  const std::string path = ShellLog();
  if (!path.empty()) DeleteFileA(path.c_str());
}

std::vector<std::string> RecordedLinks() {
  std::vector<std::string> links;
  const std::string path = ShellLog();
  if (path.empty()) return links;
  // One call: its arguments a line each, then "--".
  std::string call;
  const std::string text = sessiontest::ReadFileBytes(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without its line break may still be being written; it is left for the next read.
    // Likewise a call counts only once its "--" has been read.
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "--") {
      links.push_back(call);
      call.clear();
    } else {
      // The lines "a", "b" and "--" give the one entry "a b".
      call += call.empty() ? line : " " + line;
    }
  }
  return links;
}

bool WaitForLinks(size_t n, DWORD timeoutMs) {
  return sessiontest::PumpUntil([&] { return RecordedLinks().size() >= n; }, timeoutMs);
}

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

void Click(HWND dialog, int id) {
  // Sent, not posted: the button's handler has finished when this returns.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool ItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, so that bytes from 0x80 up do not give a negative index. 0xAF becomes "af".
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  // An odd last digit is ignored: "4a6" gives the single byte 0x4A. A pair such as "zz" makes
  // std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t state = 0x9E3779B9u * (seed + 1u);
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after a few steps.
    // Equal size and seed give equal bytes.
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace featuretest
