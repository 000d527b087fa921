// Resource and control ids of the message windows. Messages.rc holds their
// resources; the program's resource script includes it.
#pragma once

// Frames: title string and icon of the same id.
#define IDR_MESSAGE_FRAME 21089         // "Instant Message"
#define IDR_HISTORY_FRAME 26000         // "Message Archive"

// The rich views' context menu: sub-menu 0 the conversation, 1 the input.
#define IDR_RICH_VIEW_MENU 21076
// The input pane's formatting tool bar and its images.
#define IDR_FORMAT_TOOLBAR 366
#define ID_FORMAT_FONT 32980
#define ID_FORMAT_BOLD 1161
#define ID_FORMAT_ITALIC 1162
#define ID_FORMAT_UNDERLINE 1163
#define ID_FORMAT_COLOR 1164
#define ID_FORMAT_SMILEY 1165

// Controls of the panes.
#define IDC_MESSAGE_OUTPUT 1155
#define IDC_MESSAGE_INPUT 1156
#define IDC_MESSAGE_SEND 1158           // also its tooltip string

// The message window's bars and buttons.
#define IDC_MESSAGE_INFO_BAR 59646
#define ID_MESSAGE_BAR_USER_PROFILE 21033
#define ID_MESSAGE_BAR_ADD_CONTACT 21034
#define ID_MESSAGE_BAR_ARCHIVE 21035
#define ID_MESSAGE_BAR_CALL 21036
#define ID_MESSAGE_BAR_VIDEO_MAIL 21037
#define ID_MESSAGE_BAR_ADD_IGNORE 21038

// The call type dialog.
#define IDD_CONFERENCE_TYPE 363
#define IDC_CONFERENCE_TYPE_COMBO 1311

// The archive window.
#define IDC_HISTORY_REPORT 26001
#define ID_HISTORY_FIND 26007
#define ID_HISTORY_COPY 26008
#define ID_HISTORY_EMPTY 26009

// Strings.
#define IDS_MESSAGE_IDLE 139            // the message window's status text
#define IDS_NOT_CONNECTED 32899
#define IDS_ADD_TO_SEE_STATUS 32900
#define IDS_MAY_NOT_REPLY 32901
#define IDS_HISTORY_TITLE 26003
#define IDS_HISTORY_SUBTITLE 26005
#define IDS_HISTORY_ASK_EMPTY 26010

// Icons that other resource scripts of the program hold: the status icons
// (IDI_NO_STATUS is the one for no status).
#define IDI_NO_STATUS 21077
