/*
 * Gives the session tests a master window connected to a test server, plus windows and dialogs
 * that record what the master does with them. Messages to a recorder window pass through one
 * window procedure, which copies what their pointers refer to at once, so that a test can inspect
 * it after the call has returned. The fixture starts the server first, writes its port to the
 * profile, then creates the master and the main window; teardown runs from the frames to the
 * master, the main window and the server. The helpers that look for traffic compare sequence
 * numbers in the server's log.
 */
#include "MasterTestSupport.h"

#include "wire/TextConversion.h"

namespace sessiontest {

namespace {

constexpr const char* kRecorderClass = "LmMasterTestRecorder";

std::string Narrow(const WideChar* text) {
  if (!text) return {};
  size_t length = 0;
  while (text[length]) ++length;
  // The first call has no output buffer and just measures; its result sizes the string that the
  // second call fills. The length leaves out the terminating zero, so none ends up in the string.
  std::string out(wire::WideToNarrow(text, length, nullptr, 0), '\0');
  wire::WideToNarrow(text, length, out.data(), out.size());
  return out;
}

// What a record handed over in a message shows, for the test's checks.
std::string Describe(const RECORD_HEADER* record) {
  if (!record) return "null";
  std::string text = std::to_string(record->type);
  // The type field decides which larger structure starts with this header, so each cast belongs
  // inside its own case. A type without a case yields its number alone. An instant message from 57
  // to 58 saying hi gives its type number followed by " from=57 to=58 hi".
  switch (record->type) {
    case MSG_INSTANT_MESSAGE: {
      auto* r = static_cast<const MSG_INSTANT_MESSAGE_RECORD*>(record);
      text += " from=" + std::to_string(r->from) + " to=" + std::to_string(r->to) + " " + Narrow(r->text);
      break;
    }
    case MSG_FILE_TRANSFER: {
      auto* r = static_cast<const MSG_FILE_TRANSFER_RECORD*>(record);
      text += " from=" + std::to_string(r->from) + " state=" + std::to_string(r->state) +
              " id=" + std::to_string(r->transferId);
      break;
    }
    case MSG_VIDEO_MAIL:
      text += " subtype=" + std::to_string(static_cast<const MSG_VIDEO_MAIL_RECORD*>(record)->subtype);
      break;
    case MSG_INVITATION:
      text += " to=" + std::to_string(static_cast<const MSG_INVITATION_RECORD*>(record)->to) +
              " type=" + std::to_string(static_cast<const MSG_INVITATION_RECORD*>(record)->callType);
      break;
    default:
      break;
  }
  return text;
}

}  // namespace

CRecorderWindow::CRecorderWindow(HWND masterWindow, DWORD style) : master(masterWindow) {
  WNDCLASSA windowClass{};
  // The class is registered by the first recorder and reused by later ones, since registering the
  // same name twice in a module fails.
  if (!GetClassInfoA(GetModuleHandleA(nullptr), kRecorderClass, &windowClass)) {
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kRecorderClass;
    RegisterClassA(&windowClass);
  }
  // The window has no owner, so destroying the master does not make Windows destroy it too.
  hwnd = CreateWindowExA(WS_EX_NOACTIVATE, kRecorderClass, "recorder", style, 0, 0, 100, 80, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  // Messages sent during CreateWindowExA arrive before this pointer is set; Proc gives them
  // default handling and records nothing.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CRecorderWindow::~CRecorderWindow() {
  // Proc clears hwnd on WM_DESTROY, so a window that something else already destroyed is not
  // destroyed again. DestroyWindow calls Proc before it returns, while the members still exist.
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

std::vector<SEEN> CRecorderWindow::Of(UINT message) const {
  std::vector<SEEN> found;
  for (const SEEN& s : seen)
    if (s.message == message) found.push_back(s);
  return found;
}

LRESULT CALLBACK CRecorderWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CRecorderWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Cleared before the master is told, so code that runs during the notice already finds the
    // window gone. The notice therefore passes the window parameter, not hwnd.
    self->hwnd = nullptr;
    if (self->master && IsWindow(self->master))
      SendMessageA(self->master, WM_MASTER_WINDOW_CLOSED, reinterpret_cast<WPARAM>(window), 0);
    return 0;
  }
  // Records messages 0x500 to 0x5FF and two system messages. Other messages, such as painting, are
  // left out of seen but still reach the answer function.
  const bool session = (message >= 0x500 && message < 0x600) || message == WM_COMMAND ||
                       message == WM_QUERYENDSESSION;
  if (session) {
    SEEN seen{message, wParam, lParam, {}, 0};
    switch (message) {
      case WM_SESSION_USER_DETAILS:
      case WM_SESSION_SEARCH_REPLY:
        // A null pointer is still recorded, with empty text and value 0.
        if (wParam) {
          const auto* details = reinterpret_cast<const USER_DETAILS*>(wParam);
          seen.text = details->displayName;
          seen.value = details->userId;
        }
        break;
      case WM_SESSION_RECORD:
        seen.text = Describe(reinterpret_cast<const RECORD_HEADER*>(wParam));
        break;
      case WM_SESSION_INVITATION:
      case WM_START_CALL:
        // The invitation carries its record in lParam, unlike WM_SESSION_RECORD, which uses
        // wParam.
        seen.text = message == WM_SESSION_INVITATION ? Describe(reinterpret_cast<const RECORD_HEADER*>(lParam)) : "";
        break;
      default:
        break;
    }
    // Stored before the answer function runs, so an answered message also appears in seen.
    self->seen.push_back(seen);
  }
  LRESULT result = 0;
  if (self->answer && self->answer(message, wParam, lParam, result)) return result;
  // Without an answer from the test, the window agrees to the end of the Windows session.
  if (message == WM_QUERYENDSESSION) return TRUE;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The recorder gets a null master, so closing this dialog sends no WM_MASTER_WINDOW_CLOSED.
CTestTransferDialog::CTestTransferDialog(HWND, FT_DIALOG_KIND k, uint32_t p, uint32_t id)
    : kind(k), peer(p), transferId(id), window(std::make_unique<CRecorderWindow>(nullptr)) {}

// The destructor is private, so dialogs are deleted through here. The flag belongs to the factory
// and outlives the dialog; the factory's made list keeps the old pointer, so look at the flag with
// the same index before using it.
void CTestTransferDialog::DestroyDialog() {
  if (destroyed) *destroyed = true;
  delete this;
}

CTestTransferDialog* CTestTransferFactory::Make(FT_DIALOG_KIND kind, uint32_t peer, uint32_t transferId,
                                                const std::string& fileName, const std::string& path) {
  auto* dialog = new CTestTransferDialog(nullptr, kind, peer, transferId);
  dialog->fileName = fileName;
  dialog->path = path;
  // Each flag has its own allocation, so its address stays valid when the vector grows.
  flags.push_back(new bool(false));
  dialog->destroyed = flags.back();
  made.push_back(dialog);
  return dialog;
}

IFileTransferDialog* CTestTransferFactory::CreateSendFile(CMasterWindow&, const USER_DETAILS& contact) {
  return Make(FT_SEND_FILE, contact.userId, 0, "", "C:\\send\\file.bin");
}

IFileTransferDialog* CTestTransferFactory::CreateIncomeFile(CMasterWindow&, const MSG_FILE_TRANSFER_RECORD& offer) {
  // A null name becomes an empty string, because std::string cannot be built from null.
  return Make(FT_INCOME_FILE, offer.from, offer.transferId, offer.name ? offer.name : "", "C:\\inbox");
}

// Direction 0 takes the peer from the record's to field and uses id 700; another direction takes
// from and the record's own id. With to=57, direction 0 gives peer 57 and id 700. Name and path
// are copied, so the replaced dialog may go afterwards.
IFileTransferDialog* CTestTransferFactory::CreateTransferFile(CMasterWindow&, const MSG_FILE_TRANSFER_RECORD& record,
                                                              int direction, const IFileTransferDialog& replaced) {
  // A sending transfer's id would come from the dialog; the test fixes it.
  CTestTransferDialog* dialog =
      Make(FT_TRANSFER_FILE, direction == 0 ? record.to : record.from, direction == 0 ? 700 : record.transferId,
           replaced.GetTransferFileName(), replaced.GetTransferPath());
  dialog->direction = direction;
  return dialog;
}

// Frees the flags but not the dialogs, so a dialog must not be destroyed after its factory.
CTestTransferFactory::~CTestTransferFactory() {
  for (bool* flag : flags) delete flag;
}

void MasterTest::SetUp() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  // Removes settings left by an earlier test; a missing key is no problem, as the result is
  // ignored.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarvo Labs");
  std::string error;
  ASSERT_TRUE(server.StartFromFixture(&error)) << error;
  App()->WriteProfileString("Connect3", "Server", "127.0.0.1");
  // The port is known once the server has started, and must be in the profile before the master is
  // used.
  SetProfileInt("Connect3", "Port", server.Port());
  master = std::make_unique<CMasterWindow>();
  master->SetTickSource(&ticks);
  MASTER_TIMINGS timings;
  timings.idlePollMs = 50;
  master->SetTimings(timings);
  ASSERT_TRUE(master->Create());
  mainWindow = std::make_unique<CRecorderWindow>(nullptr);
  master->SetMainWindow(mainWindow->hwnd);
}

void MasterTest::TearDown() {
  // Frames go while the master still exists, because their destruction sends it a message. The
  // master then goes before the main window it was given.
  frames.clear();
  master.reset();
  mainWindow.reset();
  server.Stop();
  PumpFor(0);
  WSACleanup();
}

bool MasterTest::LogOn(const char* email, const char* password) {
  // Taken before the logon is sent, so records from an earlier session cannot satisfy the wait.
  // Success needs both a video mail count record at the server and a contact list in the master.
  const long long after = LastSeq();
  if (!Send(WM_MASTER_LOGON, reinterpret_cast<WPARAM>(email), reinterpret_cast<LPARAM>(password))) return false;
  return !WaitIn(MSG_VIDEO_MAIL_COUNT, after).IsNull() &&
         PumpUntil([&] { return master->GetContactList() != nullptr; });
}

void MasterTest::RegisterFrameFactories() {
  for (int kind : {1, 3, 4, 5, 7, 8, 9, 13, 15, 16, 17, 18, 19, 20, 22}) {
    master->SetChildWindowFactory(kind, [this](const CHILD_WINDOW_REQUEST& request) {
      requests.push_back(request);
      // The fixture owns the recorder and the master receives just its handle; closing the frame
      // reports to the master that asked for it.
      frames.push_back(std::make_unique<CRecorderWindow>(request.masterWindow));
      return frames.back()->hwnd;
    });
  }
}

CRecorderWindow* MasterTest::FrameOf(HWND window) {
  for (auto& frame : frames)
    if (frame->hwnd == window) return frame.get();
  return nullptr;
}

std::vector<int> MasterTest::MainStates() const {
  std::vector<int> states;
  for (const SEEN& s : mainWindow->Of(WM_SESSION_STATE)) {
    // Merges neighbours alone: 1, 2, 2, 1 becomes 1, 2, 1.
    if (states.empty() || states.back() != static_cast<int>(s.lParam)) states.push_back(static_cast<int>(s.lParam));
  }
  return states;
}

std::vector<testserver::JsonValue> MasterTest::ServerRecords(const char* dir) {
  std::vector<std::string> lines;
  std::vector<testserver::JsonValue> records;
  // A failed command gives an empty list, the same as a log without matches.
  if (!server.CommandLines("log", lines)) return records;
  for (const std::string& line : lines) {
    testserver::JsonValue entry;
    if (!testserver::JsonValue::Parse(line, entry)) continue;
    const testserver::JsonValue* direction = entry.Find("dir");
    const testserver::JsonValue* record = entry.Find("record");
    if (direction && record && direction->string() == dir) records.push_back(*record);
  }
  return records;
}

testserver::JsonValue MasterTest::WaitIn(int type, long long after, int timeoutMs) {
  // The server's wait blocks the control connection: pump between short waits
  // so the client keeps running.
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps round. The limit is checked
  // between rounds, so the last round can run slightly past it.
  while (GetTickCount() - start < static_cast<DWORD>(timeoutMs)) {
    PumpFor(20);
    const std::string line = server.Wait("type=" + std::to_string(type) + " dir=in after=" + std::to_string(after), 30);
    testserver::JsonValue entry;
    if (!line.empty() && testserver::JsonValue::Parse(line, entry) && entry.Find("record")) return *entry.Find("record");
  }
  return {};
}

long long MasterTest::LastSeq() {
  std::vector<std::string> lines;
  long long last = 0;
  if (!server.CommandLines("log", lines)) return 0;
  for (const std::string& line : lines) {
    testserver::JsonValue entry;
    // The last numbered entry in log order wins. An empty or unreadable log gives 0, from which
    // WaitIn searches the whole log.
    if (testserver::JsonValue::Parse(line, entry) && entry.Find("seq"))
      last = static_cast<long long>(entry.Find("seq")->number());
  }
  return last;
}

bool MasterTest::Push(uint32_t user, const std::string& json) {
  // Tests just the start of the reply, so "ok" followed by more text also counts as success.
  return server.Command("push u" + std::to_string(user) + " " + json).rfind("ok", 0) == 0;
}

}  // namespace sessiontest
