/*
 * Ties the video mail windows to the master window and holds the helpers they share.
 * RegisterVideoMailWindows stores the source of the media helper before it hands over the window
 * factories. GetVideoMailHelper asks that source anew at each call, so the windows follow a
 * changed helper.
 */
#include <winsock2.h>

#include "videomail/VideoMailWindows.h"

#include "session/MasterWindow.h"

#include <lmshell/Buttons.h>
#include <lmshell/RichEditViewEx.h>

#include "session/ClientHelpers.h"
#include "session/ContactList.h"
#include "ui/CustomUIFrame.h"
#include "ui/CustomUIViews.h"

namespace {

VideoMailHelperSource& HelperSource() {
  // Built at the first call, so it does not depend on the order in which other static objects are
  // set up.
  static VideoMailHelperSource source;
  return source;
}

}  // namespace

void SetVideoMailHelperSource(VideoMailHelperSource helper) { HelperSource() = std::move(helper); }

// Calling an empty std::function throws, hence the test before the call.
CDShowHelperAbstr* GetVideoMailHelper() { return HelperSource() ? HelperSource()() : nullptr; }

void RegisterVideoMailWindows(CMasterWindow& master, VideoMailHelperSource helper) {
  SetVideoMailHelperSource(std::move(helper));
  master.SetChildWindowFactory(CHILD_VMAIL, &CreateMailboxWindow);  // also kind 21
  master.SetChildWindowFactory(CHILD_VMAIL_RECV, &CreateReceiveWindow);
  master.SetChildWindowFactory(CHILD_VMAIL_SEND, &CreateSendWindow);
}

namespace videomail {

std::string PeerName(HWND master, uint32_t userId, bool askMaster) {
  if (const CContactItem* contact = FindMasterContact(master, userId)) return contact->details.displayName;
  if (askMaster) ::SendMessageA(master, WM_MASTER_REQUEST_USER, 1, userId);
  return kNewUserName;
}

bool FindContactStatus(HWND master, uint32_t userId, uint32_t& status) {
  const CContactItem* contact = FindMasterContact(master, userId);
  // status is written only for a contact. For other users it keeps the caller's value, and the
  // false result is the sign.
  if (!contact) return false;
  status = contact->details.status;
  return true;
}

void SubclassButton(mfc::CTextAndImageButton& button, CWnd* view, int id) {
  button.SubclassDlgItem(id, view);
  button.SetColors(kButtonText, kButtonFace);
  button.SetBorderColors(kButtonLight, kButtonDark, kSameBorder, kSameBorder);
}

mfc::CRichEditViewEx* SubclassSubject(CWnd* view, int id, mfc::CRichEditViewEx* subject) {
  subject->SetCustomUIData(&GetCustomUIData());
  if (!subject->SubclassDlgItem(id, view)) {
    // With no window attached, the deletion that comes with a window's end would never happen, so
    // the view is deleted here.
    delete subject;
    return nullptr;
  }
  subject->DragAcceptFiles(FALSE);
  subject->SendMessage(WM_INITIALUPDATE, 1);
  return subject;
}

void SetBoldLabels(CWnd* view, const int* ids, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (CWnd* label = view->GetDlgItem(ids[i]))
      label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetCustomUIData().hFontBold), TRUE);
  }
}

void ShowItem(CWnd* view, int id, bool show) {
  if (CWnd* item = view->GetDlgItem(id)) item->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void EnableItem(CWnd* view, int id, bool enable) {
  if (CWnd* item = view->GetDlgItem(id)) item->EnableWindow(enable);
}

}  // namespace videomail
