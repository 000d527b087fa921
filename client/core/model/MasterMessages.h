// The private window messages between the client's windows and the master
// window, the child-window kinds and the structures the messages carry.
// Windows address the session only through these messages, sent (not posted)
// to the master window's handle; the master window answers with the session
// messages, broadcast to its registered windows in the order they were
// opened. A record or structure handed over in a message is valid only during
// the call: the receiver copies what it keeps.
//
// Portable: the numbers are plain constants, so code without <windows.h> (the
// call engine, the models) can name them too.
#pragma once

#include <cstdint>

class CContactItem;
struct VIDEOMSG_PROPS;

// Messages to the master window. Results are the message's return value.
enum : unsigned int {
  WM_MASTER_USER_ACTIVITY = 0x4C7,        // posted: the user is active
  WM_MASTER_HOST_RESOLVED = 0x501,        // wParam lookup task, lParam error in the high 16 bits
  WM_MASTER_EDIT_CONTACT = 0x502,         // wParam CONTACT_EDIT_ACTION, lParam user id; 1
  WM_MASTER_OPEN_WINDOW = 0x503,          // wParam CHILD_* kind, lParam per kind; the window or 0
  WM_MASTER_WINDOW_CLOSED = 0x504,        // wParam the closing window; 1
  WM_MASTER_SEND_RECORD = 0x505,          // wParam a record the sender keeps; nonzero when queued
  WM_MASTER_REQUEST_USER = 0x506,         // wParam 0 cached allowed, 1 ask the server; lParam user id; 1
  WM_MASTER_FIND_CONTACT = 0x507,         // lParam user id; the CContactItem or 0 (use at once)
  WM_MASTER_SET_BUSY = 0x509,             // wParam 1 on, 0 off; lParam peer id, or 0 for the second flag
  WM_MASTER_GET_OWN_ADDRESS = 0x50A,      // the own IPv4 address to announce, or 0
  WM_MASTER_ENUM_CONTACTS = 0x50B,        // wParam ENUM_CONTACTS_CALLBACK, lParam context; 1, or 0
  WM_MASTER_GET_PORT = 0x50D,             // wParam MASTER_PORT_*; the port or 0
  WM_CONTACT_SELECTED = 0x510,            // lParam the contact list's selected key (notice only)
  WM_MASTER_LOGON = 0x511,                // wParam e-mail, lParam password; or 0 and 0/1 (force the dialog)
  WM_MASTER_DISCONNECT = 0x512,           // wParam 1 forced, 0 normal; 1, or 0 when the user declined
  WM_MASTER_SET_STATUS = 0x514,           // wParam 1 chosen (lParam 0, 8 or 16), 0 re-evaluate
  WM_MASTER_INVITE = 0x515,               // wParam peer id, lParam call type (1 or 4)
  WM_START_CALL = 0x516,                  // lParam a CALL_START_INFO; passed on to the main window
  WM_MASTER_FIND_MESSAGE_WINDOW = 0x518,  // lParam user id; that window's own answer, or 0
  WM_MASTER_GET_VMAIL_URL = 0x51A,        // the video mail base address (const char*, until the next)
  WM_MASTER_SET_UNREAD_VMAIL = 0x51B,     // wParam the unread count
  WM_MASTER_TRAY_NOTIFY = 0x51C,          // the master tray icon's callback
  WM_MASTER_FILE_TRANSFER = 0x576,        // wParam the IFileTransferDialog, lParam a MSG_FILE_TRANSFER or 0
  WM_MASTER_SEND_FILE = 0x578,            // a file to the contact selected in the main window
  WM_MASTER_GET_IGNORE_LIST = 0x580,      // the ignore list (CContactList, use at once) or 0
  WM_MASTER_SET_CALL_AUDIO_ONLY = 0x581,  // wParam 1 audio only, 0 audio and video
};

// Messages from the master window.
enum : unsigned int {
  WM_SESSION_STATE = 0x520,             // wParam own status flags, lParam SESSION_STATE
  WM_SESSION_CONTACT_STATUS = 0x521,    // wParam status flags, lParam user id
  WM_SESSION_RECORD = 0x522,            // wParam a decoded record
  WM_SESSION_USER_DETAILS = 0x523,      // wParam a USER_DETAILS, lParam reply code
  WM_SESSION_SEARCH_REPLY = 0x524,      // wParam a USER_DETAILS, lParam the reply record
  WM_SESSION_CONTACTS_CHANGED = 0x525,  // wParam 1 added or ignore-list action, 0 removed; lParam user id
  WM_SETTINGS_CHANGED = 0x526,          // also sent to the master window by the options windows
  WM_SESSION_INVITATION = 0x52D,        // wParam 0 from the server, 1 new outgoing; lParam the record
  WM_CHILD_REFRESH = 0x554,             // wParam per window kind (options page, White Pages letter)
  WM_CUSTOMUI_FONT = 0x559,             // push the look object's font to the descendants
  WM_VMAIL_OPEN_MESSAGE = 0x55A,        // wParam a VIDEOMSG_PROPS
  WM_VMAIL_SET_SEND_MODE = 0x560,       // wParam a VMAIL_SEND_MODE
};

// lParam of WM_SESSION_STATE.
enum SESSION_STATE : int {
  SESSION_CONNECTED = 0,
  SESSION_CONNECTING = 1,
  SESSION_DISCONNECTED = 2,
  SESSION_DISCONNECTING = 3,
};

// wParam of WM_MASTER_EDIT_CONTACT.
enum CONTACT_EDIT_ACTION : int {
  CONTACT_REMOVE = 0,
  CONTACT_ADD = 1,
  CONTACT_IGNORE = 2,
  CONTACT_UNIGNORE = 3,
};

// wParam of WM_MASTER_GET_PORT.
enum MASTER_PORT : int {
  MASTER_PORT_CALL_CONTROL = 0,
  MASTER_PORT_VIDEO_IN = 1,
  MASTER_PORT_AUDIO_IN = 2,
};

// Child-window kinds (wParam of WM_MASTER_OPEN_WINDOW). Kinds 2 and 21 open
// the windows of kinds 3 and 22 in the background and register as those.
enum CHILD_KIND : int {
  CHILD_DIRECTORY = 1,
  CHILD_MESSAGE_BACKGROUND = 2,
  CHILD_MESSAGE = 3,
  CHILD_HISTORY = 4,
  CHILD_USER_PROFILE = 5,
  CHILD_USER_PROFILE_BY_ID = 6,
  CHILD_ABOUT = 7,
  CHILD_MY_PROFILE = 8,
  CHILD_OPTIONS = 9,
  CHILD_AUTO_UPDATE = 13,
  CHILD_WHITE_PAGES = 15,
  CHILD_INVITATIONS = 16,
  CHILD_QUICK_REF = 17,
  CHILD_CALL_RELAY = 18,
  CHILD_VMAIL_SEND = 19,
  CHILD_VMAIL_RECV = 20,
  CHILD_VMAIL_BACKGROUND = 21,
  CHILD_VMAIL = 22,
};

// The directory's commands that an open directory window is posted when it
// is asked for again.
constexpr unsigned int kDirectoryNewSearchCommand = 21020;
constexpr unsigned int kDirectoryStopCommand = 21021;

// Called by WM_MASTER_ENUM_CONTACTS for every contact but the owner, in list
// order. The item is valid only during the call.
typedef void (*ENUM_CONTACTS_CALLBACK)(uint32_t userId, uint32_t ownUserId, CContactItem* contact, intptr_t context);

// Call types of an invitation and a call start.
enum CALL_TYPE : uint32_t {
  CALL_AUDIO_VIDEO = 1,
  CALL_AUDIO_ONLY = 4,
};

// lParam of WM_START_CALL: the invitations window's start of a call.
struct CALL_START_INFO {
  uint32_t peerId;
  uint32_t callType;     // CALL_TYPE
  uint32_t peerAddress;  // IPv4 in network byte order; 0: listen for the peer
  uint32_t peerPort;     // the peer's call-control port
  // The address the invitation carried (network byte order, 0 none): while
  // this side listens, a connection from it is preferred.
  uint32_t announcedAddress = 0;
};

// lParam of WM_MASTER_OPEN_WINDOW with CHILD_VMAIL_SEND, handed on as
// WM_VMAIL_SET_SEND_MODE.
enum VMAIL_SEND_MODE_VALUE : uint32_t {
  VMAIL_MODE_NEW = 1,
  VMAIL_MODE_REPLY = 2,
  VMAIL_MODE_FORWARD = 3,
};
struct VMAIL_SEND_MODE {
  uint32_t mode;                   // VMAIL_SEND_MODE_VALUE
  uint32_t recipient;              // user id to preselect, 0 for none
  const VIDEOMSG_PROPS* message;   // replied to or forwarded; null for a new message
};
