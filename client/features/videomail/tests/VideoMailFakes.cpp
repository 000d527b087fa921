/*
 * Stands in for the main window and the recording helper around the video mail windows, and builds
 * the messages their tests use. The windows send their requests to the fake master, which answers
 * from its contact table and public fields and keeps copies of what it was asked. The helper's
 * states go the other way, as messages posted to the windows. The fixture joins the two: SetUp
 * installs the helper, OpenWindow creates one window with the fake as its master, and TearDown
 * removes both in the opposite order.
 */
#include "VideoMailFakes.h"

#include <cstring>

#include <richedit.h>

#include <gtest/gtest.h>

#include "lmtest/DataObject.h"

#include "model/MasterMessages.h"
#include "videomail/VideoMailWindows.h"

namespace vmailtest {

// The lambda keeps this object's address, so the fake must stay where it was constructed. The own
// user goes into the table too, so a lookup finds it, while the enumeration leaves it out.
CFakeMaster::CFakeMaster(uint32_t ownUserId) : m_ownUserId(ownUserId) {
  m_window.answer = [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return Answer(message, wParam, lParam, result);
  };
  AddContact(ownUserId, "me");
}

// Adding an id again replaces its contact and destroys the old one, so a pointer handed out by an
// earlier lookup is no longer valid.
void CFakeMaster::AddContact(uint32_t userId, const std::string& name, uint32_t status) {
  auto contact = std::make_unique<CContactItem>(userId, m_ownUserId);
  contact->details.displayName = name;
  contact->details.status = status;
  m_contacts[userId] = std::move(contact);
}

// The pointers lead into m_window.seen: use them before more messages are pumped or the list is
// cleared.
std::vector<const sessiontest::SEEN*> CFakeMaster::Seen(UINT message) const {
  std::vector<const sessiontest::SEEN*> found;
  for (const auto& seen : m_window.seen)
    if (seen.message == message) found.push_back(&seen);
  return found;
}

// True means that the result is the answer; false leaves the message to the window. Pointers in
// the parameters belong to the sender, so whatever a test looks at later is copied during the
// call.
bool CFakeMaster::Answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MASTER_SEND_RECORD: {
      const auto* header = reinterpret_cast<const RECORD_HEADER*>(wParam);
      if (header && header->type == MSG_VIDEO_MAIL) {
        const auto* record = static_cast<const MSG_VIDEO_MAIL_RECORD*>(header);
        SENT_MAIL mail;
        mail.requestNumber = record->requestNumber;
        mail.subtype = record->subtype;
        for (uint16_t i = 0; i < record->count && record->messages; ++i)
          mail.items.push_back(PropsFromItem(record->messages[i]));
        sent.push_back(mail);
      }
      // The mail is recorded even when queue is false, so a test can refuse a record and still see
      // what was sent.
      result = queue ? 1 : 0;
      return true;
    }
    case WM_MASTER_FIND_CONTACT: {
      auto it = m_contacts.find(static_cast<uint32_t>(lParam));
      // The contact stays owned by the table; the caller only borrows it.
      result = it == m_contacts.end() ? 0 : reinterpret_cast<LRESULT>(it->second.get());
      return true;
    }
    case WM_MASTER_ENUM_CONTACTS: {
      auto callback = reinterpret_cast<ENUM_CONTACTS_CALLBACK>(wParam);
      for (auto& [id, contact] : m_contacts)
        if (id != m_ownUserId) callback(id, m_ownUserId, contact.get(), static_cast<intptr_t>(lParam));
      result = 1;
      return true;
    }
    case WM_MASTER_GET_VMAIL_URL:
      // The text belongs to url, so changing that field ends the life of the pointer given out
      // here.
      result = reinterpret_cast<LRESULT>(url.c_str());
      return true;
    case WM_MASTER_OPEN_WINDOW: {
      OPENED open;
      open.kind = static_cast<int>(wParam);
      // The kind decides what lParam points to: a VMAIL_SEND_MODE with an optional message for the
      // send window, the message itself for the receive window. For other kinds only the kind is
      // kept.
      if (open.kind == CHILD_VMAIL_SEND && lParam) {
        const auto* mode = reinterpret_cast<const VMAIL_SEND_MODE*>(lParam);
        open.mode = mode->mode;
        if (mode->message) {
          open.hasMessage = true;
          open.message = *mode->message;
        }
      } else if (open.kind == CHILD_VMAIL_RECV && lParam) {
        open.hasMessage = true;
        open.message = *reinterpret_cast<const VIDEOMSG_PROPS*>(lParam);
      }
      opened.push_back(open);
      result = 0;
      return true;
    }
    case WM_MASTER_SET_UNREAD_VMAIL:
      unread.push_back(static_cast<int>(wParam));
      result = 1;
      return true;
    case WM_MASTER_REQUEST_USER:
      requestedUsers.push_back(static_cast<uint32_t>(lParam));
      result = 1;
      return true;
    case WM_MASTER_WINDOW_CLOSED:
      closed.push_back(reinterpret_cast<HWND>(wParam));
      result = 1;
      return true;
    default:
      return false;
  }
}

// Posted, not sent: the window reads the code later, when messages are pumped, so the string must
// live until then. A literal does.
void CFakeHelper::PostRecordState(int state, const char* code) {
  ::PostMessageA(recordWindow, CORE_NOTIFY_RECORD_STATE, static_cast<WPARAM>(state), reinterpret_cast<LPARAM>(code));
}

void CFakeHelper::PostPlaybackState(int state, const char* code) {
  ::PostMessageA(playbackWindow, CORE_NOTIFY_PLAYBACK_STATE, static_cast<WPARAM>(state),
                 reinterpret_cast<LPARAM>(code));
}

// Builds a record as it would arrive, with three layers that point into each other: record to
// items, items to the address texts in props. The object must therefore outlive each use of its
// record.
MAIL_RECORD::MAIL_RECORD(uint16_t subtype, uint32_t requestNumber, const std::vector<VIDEOMSG_PROPS>& messages)
    : props(messages) {
  // By reference, because the address pointer has to lead into the stored copy; one into a loop
  // copy would dangle after the step.
  for (VIDEOMSG_PROPS& message : props) {
    VIDEO_MAIL_ITEM item{};
    item.from = message.from;
    item.to = message.to;
    item.address = const_cast<char*>(message.address.c_str());
    item.uid = message.uid;
    item.attribute = message.attribute;
    item.subject = message.subject;
    item.time = message.time;
    item.length = message.length;
    item.size = message.size;
    item.flags = message.flags;
    item.info = message.info;
    items.push_back(item);
  }
  record.type = MSG_VIDEO_MAIL;
  record.requestNumber = requestNumber;
  record.subtype = subtype;
  record.count = static_cast<uint16_t>(items.size());
  // Taken only after the last item was added, since a growing vector moves its array.
  record.messages = items.empty() ? nullptr : items.data();
}

void VideoMailWindowTest::SetUp() {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarvo Labs");
  master.AddContact(57, "bob");
  // The windows get the fixture's own helper, so the source must be removed before the fixture
  // goes.
  SetVideoMailHelperSource([this] { return &helper; });
}

void VideoMailWindowTest::TearDown() {
  // A test may have closed the window itself. Otherwise it is destroyed first, while the helper
  // can still be reached, and the messages left over are pumped before the source is removed.
  if (::IsWindow(window)) ::DestroyWindow(window);
  sessiontest::PumpFor(0);
  SetVideoMailHelperSource(nullptr);
}

CWnd* VideoMailWindowTest::OpenWindow(HWND (*factory)(const CHILD_WINDOW_REQUEST&), int kind, LPARAM key) {
  CHILD_WINDOW_REQUEST request{};
  request.masterWindow = master.Handle();
  request.kind = request.registeredKind = kind;
  request.ownUserId = 12;
  request.lParam = key;
  window = factory(request);
  // Finds only a window object already attached to the handle and makes no temporary one, so null
  // also means that the factory created no such object.
  return window ? CWnd::FromHandlePermanent(window) : nullptr;
}

std::string VideoMailWindowTest::ItemText(CWnd* view, int id) {
  CString text;
  view->GetDlgItemText(id, text);
  return static_cast<LPCTSTR>(text);
}

std::string VideoMailWindowTest::Title() const {
  char title[128] = {};
  ::GetWindowTextA(window, title, sizeof title);
  return title;
}

bool VideoMailWindowTest::HasClassIcon(UINT id) const {
  // LoadIcon returns the same shared handle for the same resource, which is why comparing handles
  // is enough.
  const HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
  return icon && reinterpret_cast<HICON>(::GetClassLongPtrA(window, GCLP_HICON)) == icon;
}

bool VideoMailWindowTest::ItemEnabled(CWnd* view, int id) {
  return ::IsWindowEnabled(view->GetDlgItem(id)->m_hWnd) != FALSE;
}

// Delivers the notification of a click directly and returns when the handler has run. A disabled
// button does not stop it, so check ItemEnabled separately.
void VideoMailWindowTest::ClickItem(CWnd* view, int id) {
  ::SendMessageA(view->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->GetDlgItem(id)->m_hWnd));
}

namespace {

std::wstring ControlText(HWND control) {
  wchar_t text[512] = {};
  ::GetWindowTextW(control, text, 512);
  return text;
}

}  // namespace

// Tries both ways to paste: the frame's command and WM_PASTE straight to the control.
void ExpectPlainTextPastesOnly(HWND frame, HWND subject) {
  const UINT rtf = ::RegisterClipboardFormatA("Rich Text Format");
  const UINT fileName = ::RegisterClipboardFormatA("FileNameW");
  // Both formats hold the same words, so the text alone cannot tell which one was taken. The first
  // letter is bold in the rich version, and the selection below tests just that letter.
  ASSERT_TRUE(lmtest::PutOnClipboard(frame, {{rtf, "{\\rtf1\\ansi {\\b bold} plain}"}, {CF_TEXT, "bold plain"}}));
  ::SetWindowTextW(subject, L"");
  ::SendMessageW(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
  EXPECT_EQ(ControlText(subject), L"bold plain");
  ::SendMessageW(subject, EM_SETSEL, 0, 1);
  CHARFORMATW format{};
  format.cbSize = sizeof format;
  ::SendMessageW(subject, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_FALSE(format.dwEffects & CFE_BOLD);

  // What a copied file offers: its name, also as text.
  const std::wstring path = L"C:\\notes.txt";
  // The size is in bytes: 12 characters of two bytes each make 24.
  ASSERT_TRUE(lmtest::PutOnClipboard(frame, {{fileName, std::string(reinterpret_cast<const char*>(path.c_str()), path.size() * 2)},
                         {CF_TEXT, "C:\\notes.txt"}}));
  ::SetWindowTextW(subject, L"");
  ::SendMessageW(subject, WM_PASTE, 0, 0);
  // Nothing is pasted although plain text is offered as well: the file name format beside it rules
  // the paste out.
  EXPECT_EQ(ControlText(subject), L"");
  EXPECT_FALSE(::GetWindowLongA(subject, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

HFONT ItemFont(CWnd* view, int id) {
  return reinterpret_cast<HFONT>(::SendMessageA(view->GetDlgItem(id)->m_hWnd, WM_GETFONT, 0, 0));
}

// Only the last byte depends on n, so ids repeat after 256: 1 and 257 give the same one.
WIRE_GUID TestUid(uint32_t n) {
  WIRE_GUID uid{};
  uid.data1 = 0x0A1B2C3D;
  uid.data2 = 0x4E5F;
  uid.data3 = 0x6071;
  uid.data4[0] = 0x82;
  uid.data4[7] = static_cast<uint8_t>(n);
  return uid;
}

// Widens each char by itself without decoding, so it suits ASCII text only.
std::basic_string<WideChar> Wide(const std::string& text) { return {text.begin(), text.end()}; }

// The attribute follows n, 103 for n = 3, but the time is the same for each message, so a test of
// sorting by time has to set it.
VIDEOMSG_PROPS TestMessage(uint32_t n, uint32_t from, uint32_t to, const std::string& subject) {
  VIDEOMSG_PROPS message;
  message.uid = TestUid(n);
  message.attribute = 100 + n;
  message.from = from;
  message.to = to;
  message.time = 1700000000;
  SetSubject(message, Wide(subject).c_str());
  return message;
}

}  // namespace vmailtest
