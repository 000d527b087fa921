// The seams through which the application's windows plug into the master
// window: a factory per child-window kind (and for the system-message window
// and the file-transfer dialogs), the contact list view, the call window's
// hook, the login prompt and the tick source of the idle clock. A seam left
// empty makes the master do without: a kind without a factory opens nothing
// and returns 0, as for a window that cannot be created.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "model/MasterMessages.h"
#include "model/SessionRules.h"
#include "model/UserDetails.h"
#include "wire/Records.h"

class CMasterWindow;
class CContactItem;
class CQuickRefLinkList;

// What a child-window factory gets. The factory creates the window (its
// frame loaded with the overlapped-window style) and returns its handle, or
// null; it does not show it: the master registers and shows it by the kind's
// rules, and the window sends WM_MASTER_WINDOW_CLOSED from its WM_DESTROY.
// Everything pointed to is valid during the call only.
struct CHILD_WINDOW_REQUEST {
  CMasterWindow* master;
  HWND masterWindow;
  int kind;            // as asked: 2 and 21 open the windows of 3 and 22 in the background
  int registeredKind;  // the kind the window is registered as
  LPARAM lParam;       // as given to WM_MASTER_OPEN_WINDOW
  uint32_t ownUserId;
  uint32_t key;        // the user id of kinds 2 to 6, else 0
  // Kinds 2, 3 and 4: the contact's details, or a "New User" record of the id
  // for any other user; kind 5: the given details; else null.
  const USER_DETAILS* user;
  CQuickRefLinkList* quickLinks;  // the master's list, for kind 17
};
using ChildWindowFactory = std::function<HWND(const CHILD_WINDOW_REQUEST& request)>;

// Makes the system-message window for the record (the window copies what it
// keeps); the master shows it and brings it to the front. It is not
// registered.
using SystemMessageFactory = std::function<HWND(CMasterWindow& master, const MSG_SYSTEM_MESSAGE_RECORD& record)>;

// The contact list view of the signed-in view, which the master keeps
// current. Keys are CContactItem pointers, 1 for the Online caption row and 2
// for the Offline one.
class IContactListView {
 public:
  virtual ~IContactListView() = default;
  // Places the item's row again (after a change of its status or details).
  virtual void PlaceContact(CContactItem* item) = 0;
  virtual void PlaceContactById(uint32_t userId) = 0;
  virtual void RemoveRow(CContactItem* item) = 0;
  // The settings changed: reload them, rebuild the rows and redraw.
  virtual void Refill() = 0;
  // The selected row's key, 0 without a selection.
  virtual ULONG_PTR GetSelectedKey() const = 0;
};
constexpr ULONG_PTR kOnlineCaptionKey = 1;
constexpr ULONG_PTR kOfflineCaptionKey = 2;

// The call window's hook, set while the call window exists. The call's peer
// is the conference peer of WM_MASTER_SET_BUSY.
class ICallHook {
 public:
  virtual ~ICallHook() = default;
  virtual void BringCallWindowForward() = 0;
  // Hangs the running call up and hides the call window.
  virtual void HangUpAndHide() = 0;
  // The audio-only choice for the next call (WM_MASTER_SET_CALL_AUDIO_ONLY).
  virtual void SetAudioOnly(bool audioOnly) = 0;
  // Whether the call's session has started: only then does its chat take
  // the peer's instant messages.
  virtual bool IsSessionStarted() = 0;
};

struct LOGIN_CREDENTIALS {
  std::string email;
  std::string password;
  bool remember = true;  // "Remember my email and password"
};

// The login dialog: shown modally, filled with the credentials; false when
// the user cancels.
class ILoginPrompt {
 public:
  virtual ~ILoginPrompt() = default;
  virtual bool AskCredentials(HWND owner, LOGIN_CREDENTIALS& credentials) = 0;
};

// Millisecond ticks and the system's last-input time for the idle clock.
class ITickSource {
 public:
  virtual ~ITickSource() = default;
  virtual uint32_t Now() = 0;
  virtual uint32_t LastInput() = 0;  // 0 while no input was seen
};

// Timer periods; tests shorten them.
struct MASTER_TIMINGS {
  UINT idlePollMs = 1000;     // timer 1, the idle clock
  UINT retrySecondMs = 1000;  // one second of Connect3\RetryDelay
};

// A file-transfer dialog as the master's routing sees it. The dialog reports
// to the master with WM_MASTER_FILE_TRANSFER (wParam this interface); the
// master releases a dialog it has dropped with DestroyDialog, later, from its
// own message loop, and all of them when it is destroyed.
class IFileTransferDialog {
 public:
  virtual FT_DIALOG_KIND GetTransferKind() const = 0;
  virtual HWND GetDialogWindow() const = 0;
  virtual uint32_t GetTransferId() const = 0;
  // The user the transfer is with: an offer's sender, a send's recipient.
  virtual uint32_t GetPeerId() const = 0;
  // An offer whose user accepted it.
  virtual bool IsAccepted() const = 0;
  // The file's name, size and path (a send's chosen file, an offer's folder).
  virtual std::string GetTransferFileName() const = 0;
  virtual uint32_t GetTransferFileSize() const = 0;
  virtual std::string GetTransferPath() const = 0;
  // Destroys the window (when it still exists) and the object.
  virtual void DestroyDialog() = 0;

 protected:
  ~IFileTransferDialog() = default;
};

// Makes the three file-transfer dialogs (modeless, owned by the master
// window); the master shows them. Null when a dialog cannot be made.
class IFileTransferFactory {
 public:
  virtual ~IFileTransferFactory() = default;
  virtual IFileTransferDialog* CreateSendFile(CMasterWindow& master, const USER_DETAILS& contact) = 0;
  virtual IFileTransferDialog* CreateIncomeFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& offer) = 0;
  // A transfer (direction 0 sending, 1 receiving) in place of the dialog
  // that composed or received the offer, whose file it takes.
  virtual IFileTransferDialog* CreateTransferFile(CMasterWindow& master, const MSG_FILE_TRANSFER_RECORD& record,
                                                  int direction, const IFileTransferDialog& replaced) = 0;
};
