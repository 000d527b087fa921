// The system message, update and quick-reference windows in a signed-in
// client, opened by the master window from the test server's records. Links
// go through the real shell to the test prefix's recorder.
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "FeatureTestSupport.h"
#include "FeatureWindows.h"
#include "com/trace.h"
#include "lmtest/ProgramFolder.h"
#include "system/SystemIds.h"
#include "system/SystemWindows.h"

using namespace featuretest;

sessiontest::CTestApp theApp;

namespace {

namespace fs = std::filesystem;

// The user the tests push records to, the account that SetUp logs on.
constexpr uint32_t kAlice = 12;

struct FIND {
  std::string title;
  std::vector<HWND> found;
};

// Returns TRUE even after a match so that the enumeration goes on and windows sharing one title
// are all collected.
BOOL CALLBACK CollectByTitle(HWND window, LPARAM context) {
  auto* find = reinterpret_cast<FIND*>(context);
  if (WindowText(window) == find->title) find->found.push_back(window);
  return TRUE;
}

// This thread's top-level windows of the title.
std::vector<HWND> WindowsTitled(const std::string& title) {
  // The callback gets a single LPARAM, so the title and the results travel together in this local.
  // That is sound because EnumThreadWindows returns only after the last callback.
  FIND find{title, {}};
  EnumThreadWindows(GetCurrentThreadId(), CollectByTitle, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

HWND View(HWND frame) { return GetDlgItem(frame, AFX_IDW_PANE_FIRST); }

// FromHandlePermanent finds only an object already attached to the handle, else null. The cast is
// unchecked, so the handle must be that of a CCustomUIFrameWnd.
CCustomUIFrameWnd* Frame(HWND window) { return static_cast<CCustomUIFrameWnd*>(CWnd::FromHandlePermanent(window)); }

// Formats a time as the message window is expected to show it: "%#c" is the Microsoft runtime's
// long date and time. The 32-bit value is widened without sign, so times after 2038 stay positive.
std::string LocalTime(uint32_t time) {
  const __time64_t seconds = time;
  struct tm local {};
  char text[256] = {};
  _localtime64_s(&local, &seconds);
  std::strftime(text, sizeof text, "%#c", &local);
  return text;
}

class SystemWindowsTest : public FeatureTest {
 protected:
  // The recorder is emptied first so that each test counts its links from zero. The windows are
  // registered before the log on, so a record that arrives afterwards finds a window to open.
  void SetUp() override {
    FeatureTest::SetUp();
    ClearRecordedLinks();
    RegisterFeatureWindows(Master());
    ASSERT_TRUE(LogOn("alice@example.test", "alice-pw"));
  }
  // The one window of the title, waited for.
  HWND WaitForWindow(const std::string& title, size_t count = 1) {
    // Waits by pumping, because the windows belong to this thread and could not open while it is
    // blocked.
    sessiontest::PumpUntil([&] { return WindowsTitled(title).size() >= count; });
    const std::vector<HWND> windows = WindowsTitled(title);
    // Gives the last window in enumeration order, which need not be the newest, so a caller
    // waiting for a second window must check which one it got. Null when the wait ended with too
    // few.
    return windows.size() >= count ? windows.back() : nullptr;
  }
};

TEST_F(SystemWindowsTest, SystemMessages) {
  // Taken before the push, and its partner after the window is up, so the arrival time lies
  // between the two.
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ASSERT_TRUE(Push(kAlice, R"({"type":40,"time":0,"message":"Line one\nLine two","subtitle":"Maintenance",)"
                           R"("link":"http://status.test/a b"})"));
  HWND first = WaitForWindow("System Message");
  ASSERT_TRUE(first);
  const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(Frame(first)->GetHeaderBar()->GetTitle(), "Tarvo System Message");
  EXPECT_EQ(Frame(first)->GetHeaderBar()->GetSubtitle(), "Maintenance");
  EXPECT_FALSE(GetWindowLongA(first, GWL_STYLE) & WS_THICKFRAME);
  // Time 0 is the time of arrival.
  const std::string text = ItemText(View(first), IDC_SYSMSG_TEXT);
  const size_t lineEnd = text.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos);
  bool now = false;
  // The arrival second is not known exactly, so the first line may equal the text of any second
  // from before to after.
  for (uint32_t t = before; t <= after; ++t) now = now || text.substr(0, lineEnd) == LocalTime(t);
  EXPECT_TRUE(now) << text;
  // The 2 skips the line break after the time. The record's "\n" has become "\r\n" in the text
  // control.
  EXPECT_EQ(text.substr(lineEnd + 2), "Line one\r\nLine two");
  EXPECT_TRUE(ItemEnabled(View(first), IDC_MORE_INFORMATION));
  Click(View(first), IDC_MORE_INFORMATION);
  ASSERT_TRUE(WaitForLinks(1));
  // The blank in the record's link reaches the shell as %20.
  EXPECT_EQ(RecordedLinks()[0], "http://status.test/a%20b");

  // Every message opens a window of its own; no link, no button.
  ASSERT_TRUE(Push(kAlice, R"({"type":40,"time":86400,"message":"Old","subtitle":"","link":""})"));
  HWND second = WaitForWindow("System Message", 2);
  ASSERT_TRUE(second);
  ASSERT_EQ(WindowsTitled("System Message").size(), 2u);
  // Exactly two windows are open here, so if the wait returned the first one, the other end of the
  // list is the new one.
  if (second == first) second = WindowsTitled("System Message").front();
  // 86400 is 2 January 1970 in UTC, which falls in 1970 in every time zone. A time of 0 could not
  // be used, as it stands for the arrival.
  EXPECT_NE(ItemText(View(second), IDC_SYSMSG_TEXT).find("1970"), std::string::npos);
  EXPECT_FALSE(ItemEnabled(View(second), IDC_MORE_INFORMATION));

  // A link of a scheme the client does not open from the server opens nothing.
  ASSERT_TRUE(Push(kAlice, R"({"type":40,"time":1,"message":"x","subtitle":"","link":"file:///C:/windows/notepad.exe"})"));
  ASSERT_TRUE(WaitForWindow("System Message", 3));
  for (HWND window : WindowsTitled("System Message")) {
    // The third window is found by exclusion, since the enumeration order does not tell which is
    // new.
    if (window != first && window != second) Click(View(window), IDC_MORE_INFORMATION);
  }
  // Nothing signals a link that was not opened, so the test pumps for a while and then checks that
  // the count is still the 1 from the first message.
  sessiontest::PumpFor(500);
  EXPECT_EQ(RecordedLinks().size(), 1u);

  Click(View(first), IDC_CLOSE);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(first); }));
  // Closing one message leaves the windows of the others open.
  EXPECT_EQ(WindowsTitled("System Message").size(), 2u);
}

// The log file beside the test program, as the log tracer writes it.
std::string LogText() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string log = path;
  // Swaps the program's extension for ".log": "C:\t\tests.exe" gives "C:\t\tests.log".
  return sessiontest::ReadFileBytes(log.substr(0, log.rfind('.')) + ".log");
}

// A server's links longer than a browser takes open nothing, and a refused
// link is logged as one line, whatever it holds. (The longest that opens is
// the link rules' own test; the last link here shows the clicks were taken.)
TEST_F(SystemWindowsTest, LongOrForgedLinksOpenNothingAndLogOneLine) {
  // The log file is the program's and outlives the run: only what this test
  // adds counts.
  const size_t logged = LogText().size();
  // Logging is on only from here until the links have been clicked.
  g_pLogTracer->enabled = true;
  g_pLogTracer->atLineStart = true;
  const std::string page = "http://status.test/";
  // The page is 19 characters, so the first link is 2084 long, one more than the 2083 the limit
  // allows. In the third, the doubled backslashes leave JSON escapes, which the parser turns into
  // a real CR and LF.
  const struct {
    std::string json;  // the link as a JSON string's content
    std::string opened;  // empty: refused
  } cases[] = {
      {page + std::string(2083 - page.size() + 1, 'b'), ""},
      {page + std::string(12000, 'c'), ""},
      {page + "\\r\\n! forged", ""},
      {page + "ok", page + "ok"},
  };
  // Windows already open are remembered so that only the ones this test adds are counted and
  // clicked.
  const std::vector<HWND> earlier = WindowsTitled("System Message");
  size_t windows = earlier.size();
  for (const auto& c : cases) {
    ASSERT_TRUE(Push(kAlice, R"({"type":40,"time":1,"message":"x","subtitle":"","link":")" + c.json + "\"}"));
    // Waits for each window before the next push, raising the expected total by one every time.
    ASSERT_TRUE(WaitForWindow("System Message", ++windows));
  }
  for (HWND window : WindowsTitled("System Message")) {
    if (std::find(earlier.begin(), earlier.end(), window) == earlier.end()) Click(View(window), IDC_MORE_INFORMATION);
  }
  ASSERT_TRUE(WaitForLinks(1));
  // Comparing the whole list, not just its size, shows that the one valid link opened and the
  // three refused ones did not.
  EXPECT_EQ(RecordedLinks(), std::vector<std::string>{cases[3].opened});
  g_pLogTracer->enabled = false;

  const std::string log = LogText().substr(logged);
  // The CR and LF are logged as \x0D\x0A, which keeps the text after them on the same line.
  EXPECT_NE(log.find("  Link not opened: " + page + "\\x0D\\x0A! forged\r\n"), std::string::npos) << log;
  // With a raw line break this text would start a line and look like an entry of its own.
  EXPECT_EQ(log.find("\n! forged"), std::string::npos);
  // A refused link is logged by its first 200 characters: the 19 of the page and 181 times "c",
  // then the line end.
  EXPECT_NE(log.find("  Link not opened: " + page + std::string(200 - page.size(), 'c') + "\r\n"), std::string::npos);
}

// Puts the stub in the updater's place. A test presses Yes and then reads, from the file the stub
// writes, the command line it was started with.
class UpdateTest : public SystemWindowsTest {
 protected:
  void SetUp() override {
    SystemWindowsTest::SetUp();
    stub = fs::path(lmtest::TestProgramFolder()) / LM_UPDATER_STUB;
    // The client looks for Update.exe in this folder, so the stub takes that name.
    fs::copy_file(stub, folder / "Update.exe");
    log = folder / "updater.log";
    // A child process inherits the environment, which is how the stub learns its log file without
    // an extra argument on the command line under test.
    SetEnvironmentVariableA("LM_UPDATER_LOG", log.string().c_str());
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    tempFolder = temp;
  }
  void TearDown() override {
    // The variable belongs to the whole test process, so it is removed before later tests run.
    SetEnvironmentVariableA("LM_UPDATER_LOG", nullptr);
    SystemWindowsTest::TearDown();
  }
  // The temporary folder is shared and may hold copies from elsewhere, so callers compare the list
  // before and after an action instead of expecting it to be empty.
  std::vector<std::string> Copies() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tempFolder)) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (name.rfind("LmU", 0) == 0 && entry.path().extension() == ".tmp") names.push_back(entry.path().string());
    }
    return names;
  }
  // Reads the file operations that Windows has put off until the next restart. Gives an empty text
  // when the key cannot be opened or the value does not exist.
  std::string Pending() {
    HKEY key = nullptr;
    std::string values;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
      return values;
    DWORD size = 0;
    // The first query has no buffer and gets only the size in bytes; the second fills the text.
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      values.resize(size);
      RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(values.data()),
                       &size);
      // The value is a list of strings separated by zero characters; as line breaks they leave one
      // entry on each line.
      for (char& c : values) {
        if (c == '\0') c = '\n';
      }
    }
    RegCloseKey(key);
    return values;
  }
  HWND UpdateWindow() { return WaitForWindow("Tarvo Update"); }

  fs::path stub, log, tempFolder;
};

TEST_F(UpdateTest, YesStartsTheUpdaterFromACopy) {
  ASSERT_TRUE(Push(kAlice, R"({"type":49,"version":1234,"argU":"a","argD":"b","whatsNew":"http://news.test/new",)"
                           R"("argO":"c","argP":""})"));
  HWND window = UpdateWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(Frame(window)->GetHeaderBar()->GetTitle(), "Tarvo Auto Update");
  EXPECT_TRUE(ItemEnabled(View(window), IDC_WHATS_NEW));
  Click(View(window), IDC_WHATS_NEW);
  ASSERT_TRUE(WaitForLinks(1));
  EXPECT_EQ(RecordedLinks()[0], "http://news.test/new");

  // Must be taken before the click, as it is what tells the new copy from older ones.
  const std::vector<std::string> before = Copies();
  Click(View(window), IDC_UPDATE_YES);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(window); }));
  // The updater is another process, so its log appears some time after the window has closed;
  // hence the longer limit of 20 seconds.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !sessiontest::ReadFileBytes(log).empty(); }, 20000));
  const std::string line = sessiontest::ReadFileBytes(log);
  std::vector<std::string> copies = Copies();
  ASSERT_EQ(copies.size(), before.size() + 1);
  std::string copy;
  for (const std::string& c : copies) {
    if (std::find(before.begin(), before.end(), c) == before.end()) copy = c;
  }
  // The program started is the copy, not Update.exe itself. An empty argP leaves out /p, and the
  // last line break is the stub's own.
  EXPECT_EQ(line, "\"" + copy + "\" /u a /d b /v 1234 /o c\n");
  EXPECT_EQ(sessiontest::ReadFileBytes(copy), sessiontest::ReadFileBytes(stub));
  // The copy is still there after the run, but it is registered for the next restart.
  EXPECT_NE(Pending().find(copy), std::string::npos);
  // The start succeeded without a message box.
  EXPECT_TRUE(answerer.asked.empty());
}

TEST_F(UpdateTest, ASecondRecordReplacesTheTexts) {
  ASSERT_TRUE(Push(kAlice, R"({"type":49,"version":1,"argU":"a","argD":"b","whatsNew":"http://n.test/",)"
                           R"("argO":"c","argP":""})"));
  HWND window = UpdateWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(Push(kAlice, R"({"type":49,"version":99,"argU":"u2","argD":"d2","whatsNew":"","argO":"o2",)"
                           R"("argP":"x"})"));
  // The second record has no news address, so the button going grey is the sign that it has
  // arrived. Only then does the window count mean anything.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !ItemEnabled(View(window), IDC_WHATS_NEW); }));
  EXPECT_EQ(WindowsTitled("Tarvo Update").size(), 1u);
  Click(View(window), IDC_UPDATE_YES);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return !sessiontest::ReadFileBytes(log).empty(); }, 20000));
  const std::string line = sessiontest::ReadFileBytes(log);
  // The search starts at the quote that ends the path, because the copy's name is not known here.
  EXPECT_NE(line.find("\" /u u2 /d d2 /v 99 /o o2 /p x\n"), std::string::npos) << line;
}

TEST_F(UpdateTest, AMissingUpdaterOrTextsThatWouldShiftArgumentsGiveTheBox) {
  struct Case {
    const char* what;
    const char* record;
    bool removeUpdater;
  };
  // The records leave out whatsNew, which must disable its button just as an empty text does. In
  // "a quote" the \" is a JSON escape, so argD arrives as b and a quote.
  const Case cases[] = {
      {"no Update.exe", R"({"type":49,"version":2,"argU":"a","argD":"b","argO":"c","argP":""})", true},
      {"a blank", R"({"type":49,"version":2,"argU":"a /x","argD":"b","argO":"c","argP":""})", false},
      {"a quote", R"({"type":49,"version":2,"argU":"a","argD":"b\"","argO":"c","argP":""})", false},
      {"a switch", R"({"type":49,"version":2,"argU":"a","argD":"b","argO":"c","argP":"/s"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removeUpdater) fs::remove(folder / "Update.exe");
    const std::vector<std::string> before = Copies();
    answerer.asked.clear();
    ASSERT_TRUE(Push(kAlice, c.record));
    HWND window = UpdateWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(ItemEnabled(View(window), IDC_WHATS_NEW));
    Click(View(window), IDC_UPDATE_YES);
    // Checked without pumping: the box is asked and answered while the click is being handled.
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_EQ(answerer.asked[0].text, "Cannot find the updating module! Please repair the program installation.");
    EXPECT_EQ(answerer.asked[0].caption, "Error");
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return !IsWindow(window); }));
    // A refused start leaves no copy in the temporary folder.
    EXPECT_EQ(Copies(), before);
    if (!c.removeUpdater) fs::copy_file(stub, folder / "Update.exe", fs::copy_options::overwrite_existing);
  }
  // Gives a started stub time to write; the log still being empty shows that none ran.
  sessiontest::PumpFor(300);
  EXPECT_TRUE(sessiontest::ReadFileBytes(log).empty());
}

TEST_F(SystemWindowsTest, QuickReferenceKeysAndClicks) {
  ASSERT_TRUE(Push(kAlice, R"({"type":48,"links":[{"title":"Getting started","address":"http://help.test/start"},)"
                           R"({"title":"Calls","address":"http://help.test/calls"},)"
                           R"({"title":"Local","address":"file:///C:/windows/notepad.exe"}]})"));
  // The master window holds the list, so it must have arrived before the window opens for the size
  // check to see three rows.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return Master().GetQuickRefLinks().GetCount() == 3; }));
  HWND frame = reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_QUICK_REF, 0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(WindowText(frame), "Frequently Asked Questions");
  EXPECT_FALSE(GetWindowLongA(frame, GWL_STYLE) & WS_MAXIMIZEBOX);
  auto* view = static_cast<CQuickRefView*>(CWnd::FromHandlePermanent(GetDlgItem(frame, 2)));
  ASSERT_TRUE(view);
  // The height depends on the font, so it is read from the view and the sizes below are computed
  // from it.
  const int row = view->GetRowHeight();
  EXPECT_GE(row, 19);
  CRect client;
  view->GetClientRect(&client);
  // The frame fits its list: three rows of 19 would give 61.
  EXPECT_EQ(client.Height(), row * 3 + 4);

  // The focus chooses the first link; the keys walk and stop at the ends.
  view->SetFocus();
  EXPECT_EQ(view->GetHover(), 0);
  EXPECT_TRUE(view->IsKeyboardChoice());
  struct Step {
    UINT key;
    int hover;
  };
  // From link 0: Up stays at 0, Down goes to 1 and 2, a further Down stays at 2, and Up returns to
  // 1, the "Calls" link that Return opens next.
  for (const Step& step : {Step{VK_UP, 0}, Step{VK_DOWN, 1}, Step{VK_DOWN, 2}, Step{VK_DOWN, 2}, Step{VK_UP, 1}}) {
    // SendMessage returns after the key is handled, so the choice can be read at once.
    view->SendMessage(WM_KEYDOWN, step.key);
    EXPECT_EQ(view->GetHover(), step.hover) << step.key;
  }
  view->SendMessage(WM_KEYDOWN, VK_RETURN);
  ASSERT_TRUE(WaitForLinks(1));
  EXPECT_EQ(RecordedLinks()[0], "http://help.test/calls");
  view->SendMessage(WM_KEYDOWN, VK_DOWN);
  view->SendMessage(WM_KEYDOWN, VK_SPACE);  // the local file opens nothing

  // A click beside the texts opens nothing and takes the focus; a click on a
  // link opens it.
  const CRect first = view->GetLinks()[0].hitBox;
  EXPECT_EQ(first.left, 4);
  ::SetFocus(frame);
  // 5 pixels to the right of the text but at the height of its row, so only the box's width
  // decides.
  view->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(first.right + 5, first.top + 3));
  EXPECT_EQ(::GetFocus(), view->m_hWnd);
  view->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(first.left + 2, first.top + 3));
  ASSERT_TRUE(WaitForLinks(2));
  // Time for a link from the Space key or the click beside the text to turn up; the exact list
  // then shows there was none.
  sessiontest::PumpFor(300);
  EXPECT_EQ(RecordedLinks(), (std::vector<std::string>{"http://help.test/calls", "http://help.test/start"}));

  // A new list from the server reaches the open window, which fits it.
  ASSERT_TRUE(Push(kAlice, R"({"type":48,"links":[{"title":"One","address":"http://help.test/one"}]})"));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return view->GetLinks().size() == 1; }));
  view->GetClientRect(&client);
  // One row and the 4 pixels of margin; with the empty list below only the margin is left.
  EXPECT_EQ(client.Height(), row + 4);
  ASSERT_TRUE(Push(kAlice, R"({"type":48,"links":[]})"));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return view->GetLinks().empty(); }));
  view->GetClientRect(&client);
  EXPECT_EQ(client.Height(), 4);
  // One window only.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(WM_MASTER_OPEN_WINDOW, CHILD_QUICK_REF, 0)), frame);
}

}  // namespace
