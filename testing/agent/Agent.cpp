// LmAgent: a console program that a host-side test runs in a Wine session
// next to the programs under test, to reach their windows (a program cannot
// reach the windows of another session). It reads one command per line on
// standard input and answers each with one line on standard output; see
// README.md for the commands.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Limits each sent message, not each command: TextOf sends two, so one slow window can hold a
// reply for nearly 20 seconds, and a listing adds up the waits of its windows.
constexpr UINT kSendTimeoutMs = 10000;

// Splits a command line into words; a word in double quotes may hold blanks
// and the escapes \n, \t, \" and \\.
std::vector<std::string> Split(const std::string& line) {
  // A carriage return counts as a blank, so lines ending in CR LF split cleanly. Quotes open a
  // word only at its start: ab"c d" gives the two words ab"c and d". A quoted empty word is kept
  // as an empty string, which lets settext clear a text.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char next = line[++i];
          // A backslash before any character other than n or t yields that character itself, which
          // covers \" and \\.
          word += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
          word += line[i];
        }
      }
      // With the closing quote missing, the word runs to the end of the line and this step goes
      // past it, which ends the outer loop.
      ++i;  // the closing quote
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

// A text as a quoted word of the replies.
std::string Quote(const std::string& text) {
  // Line breaks become escapes so that a multi-line text cannot split a reply. Backslashes are
  // doubled to keep the path C:\new distinct from a line break after C:.
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\n') quoted += "\\n";
    else if (c == '\r') quoted += "\\r";
    else if (c == '\t') quoted += "\\t";
    else if (c == '"') quoted += "\\\"";
    else if (c == '\\') quoted += "\\\\";
    else quoted += c;
  }
  return quoted + "\"";
}

bool Number(const std::string& word, long long& value) {
  // An empty word must be refused here: strtoll would stop at its terminator, and the test below
  // would accept it as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: 0x1F is 31, 31 is 31 and 010 is 8. This reads back the
  // handles that Hex writes. Trailing characters, as in 12x, make the word no number.
  value = std::strtoll(word.c_str(), &end, 0);
  return end && *end == '\0';
}

std::string Hex(const void* value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
  return text;
}

// If the window is already gone, the zeroed buffer yields an empty name.
std::string ClassOf(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// Asks by message because GetWindowText does not fetch the text of controls in other processes. A
// window that fails to answer in time gives an empty string, the same as one without text.
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return {};
  // WM_GETTEXT counts the terminator in the buffer size, hence the extra character; the resize
  // below then cuts the string to the characters really copied, as the announced length may be
  // larger.
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &copied))
    return {};
  text.resize(copied);
  return text;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  // The parameter carries the address of the caller's local vector. That holds because the
  // enumeration functions return only after the last callback; returning TRUE keeps them going.
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// EnumChildWindows also walks the children of children, so controls nested in panels or pages are
// included.
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  ::EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Matches(const std::string& pattern, const std::string& value, bool prefix) {
  if (pattern == "*") return true;
  // A prefix longer than the value does not match, and an empty prefix matches everything: "Sett"
  // fits "Settings" but not "Set".
  return prefix ? value.compare(0, pattern.size(), pattern) == 0 : value == pattern;
}

// The descendants of a window, one reply line each: HWND ID VISIBLE "CLASS"
// "TITLE" (the "descendants" command).
void ListDescendants(HWND parent, std::vector<std::string>& lines) {
  for (HWND child : Descendants(parent)) {
    lines.push_back(Hex(child) + " " + std::to_string(::GetDlgCtrlID(child)) + " " +
                    (::IsWindowVisible(child) ? "1" : "0") + " " + Quote(ClassOf(child)) + " " + Quote(TextOf(child)));
  }
}

// A visible dialog box with that caption.
HWND FindBox(const std::string& caption) {
  for (HWND window : TopLevelWindows()) {
    // #32770 is the system's class for dialog boxes. The text is asked for last, so only visible
    // dialogs are sent messages and other windows cannot delay the search.
    if (::IsWindowVisible(window) && ClassOf(window) == "#32770" && TextOf(window) == caption) return window;
  }
  return nullptr;
}

class Agent {
 public:
  // The reply to one command; false when the agent is to end.
  bool Run(const std::vector<std::string>& words) {
    // Needs at least one word. A command with the wrong number of words matches no branch and
    // falls through to one of the error replies further down.
    const std::string& name = words[0];
    if (name == "quit") {
      Reply("ok");
      return false;
    }
    if (name == "windows") {
      const std::vector<HWND> windows = TopLevelWindows();
      // The count comes first so that the host knows how many lines to read. Both come from one
      // snapshot, so they agree even if windows open or close meanwhile.
      Reply("ok " + std::to_string(windows.size()));
      for (HWND window : windows) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        Reply(Hex(window) + " " + std::to_string(pid) + " " + (::IsWindowVisible(window) ? "1" : "0") + " " +
              Quote(ClassOf(window)) + " " + Quote(TextOf(window)));
      }
      return true;
    }
    if (name == "find" && words.size() == 3) {
      for (HWND window : TopLevelWindows()) {
        // The class must match exactly and the title by its beginning; * accepts anything.
        // Checking the class first avoids sending messages to windows of other classes.
        if (Matches(words[1], ClassOf(window), false) && Matches(words[2], TextOf(window), true))
          return Reply("ok " + Hex(window));
      }
      return Reply("error none");
    }
    if (name == "box" && words.size() == 2) {
      HWND box = FindBox(words[1]);
      if (!box) return Reply("error none");
      std::string text;
      for (HWND child : Descendants(box)) {
        // The message of a box is gathered from its static controls, joined by line breaks; those
        // without text are skipped so they leave no blank lines.
        if (ClassOf(child) != "Static") continue;
        const std::string part = TextOf(child);
        if (part.empty()) continue;
        if (!text.empty()) text += "\n";
        text += part;
      }
      return Reply("ok " + Quote(text));
    }
    // Posts what a press of the OK button would send. The reply does not wait for the box to
    // close.
    if (name == "close-box" && words.size() == 2) {
      HWND box = FindBox(words[1]);
      if (!box) return Reply("error none");
      ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return Reply("ok");
    }

    // Commands on a window.
    long long value = 0;
    // From here on the second word is a window handle, in the form the other replies give it.
    if (words.size() < 2 || !Number(words[1], value)) return Reply("error unknown command or missing window");
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    if (!::IsWindow(window)) return Reply("error no window " + words[1]);
    long long a = 0, b = 0, c = 0;
    if (name == "child" && words.size() == 3 && Number(words[2], a)) {
      for (HWND child : Descendants(window)) {
        // The first descendant with this identifier wins, at any depth.
        if (::GetDlgCtrlID(child) == static_cast<int>(a)) return Reply("ok " + Hex(child));
      }
      return Reply("error none");
    }
    if (name == "text" && words.size() == 2) return Reply("ok " + Quote(TextOf(window)));
    if (name == "descendants" && words.size() == 2) {
      // Lines are gathered before the first reply because their number has to precede them.
      std::vector<std::string> lines;
      ListDescendants(window, lines);
      Reply("ok " + std::to_string(lines.size()));
      for (const std::string& line : lines) Reply(line);
      return true;
    }
    if (name == "settext" && words.size() == 3) {
      DWORD_PTR result = 0;
      ::SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(words[2].c_str()), SMTO_ABORTIFHUNG,
                            kSendTimeoutMs, &result);
      return Reply("ok");
    }
    if (name == "visible" && words.size() == 2) return Reply(::IsWindowVisible(window) ? "ok 1" : "ok 0");
    if (name == "enabled" && words.size() == 2) return Reply(::IsWindowEnabled(window) ? "ok 1" : "ok 0");
    if (name == "rect" && words.size() == 2) {
      RECT r{};
      if (!::GetWindowRect(window, &r)) return Reply("error no rectangle");
      return Reply("ok " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                   std::to_string(r.bottom));
    }
    if (name == "pid" && words.size() == 2) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(window, &pid);
      return Reply("ok " + std::to_string(pid));
    }
    if ((name == "send" || name == "post") && words.size() == 5 && Number(words[2], a) && Number(words[3], b) &&
        Number(words[4], c)) {
      const auto message = static_cast<UINT>(a);
      const auto wParam = static_cast<WPARAM>(b);
      const auto lParam = static_cast<LPARAM>(c);
      if (name == "post") return Reply(::PostMessageA(window, message, wParam, lParam) ? "ok" : "error post failed");
      DWORD_PTR result = 0;
      if (!::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return Reply("error no answer");
      // The result is printed as signed: going through LONG_PTR makes an answer of -1 read -1 in a
      // 32-bit build too, not 4294967295.
      return Reply("ok " + std::to_string(static_cast<long long>(static_cast<LONG_PTR>(result))));
    }
    // Posted, not sent: a click that opens a modal box would otherwise hold the agent until the
    // box closes or the timeout passes, and the host could not ask about the box.
    if (name == "click" && words.size() == 2) {
      ::PostMessageA(window, BM_CLICK, 0, 0);
      return Reply("ok");
    }
    if (name == "key" && words.size() == 3 && Number(words[2], a)) {
      const auto key = static_cast<WPARAM>(a);
      // The key messages carry a repeat count of 1 in the low word and the scan code from bit 16;
      // the release also sets bits 30 and 31. Enter (0x0D, scan code 0x1C) gives 0x001C0001 and
      // then 0xC01C0001.
      const UINT scan = ::MapVirtualKeyA(static_cast<UINT>(key), 0);
      ::PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16));
      ::PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000);
      return Reply("ok");
    }
    if (name == "char" && words.size() == 3) {
      // The cast keeps bytes above 127 positive: 0xE9 is posted as 0xE9, not sign-extended.
      for (const char ch : words[2]) ::PostMessageA(window, WM_CHAR, static_cast<unsigned char>(ch), 1);
      return Reply("ok");
    }
    return Reply("error unknown command: " + name);
  }

 private:
  // Returns true so that a branch of Run can answer and keep the agent running in one statement.
  // std::endl flushes, without which a host reading through a pipe could wait for a reply still in
  // the buffer.
  bool Reply(const std::string& line) {
    std::cout << line << std::endl;
    return true;
  }
};

}  // namespace

int main() {
  Agent agent;
  std::string line;
  // Tells the host that commands are now being read. Blank lines get no reply, and the end of the
  // input stops the agent just as quit does.
  std::cout << "ready" << std::endl;
  while (std::getline(std::cin, line)) {
    const std::vector<std::string> words = Split(line);
    if (words.empty()) continue;
    if (!agent.Run(words)) break;
  }
  return 0;
}
