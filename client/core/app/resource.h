// Resource and command ids of the client program (menus, dialogs, icons,
// bitmaps, strings). The numbers are the ones the windows and the profile
// know them by; feature windows add their own.
#pragma once

// Frames, menus and the application's strings.
#define IDR_MAINFRAME 128        // main menu, frame title "Tarvo Lumaro", icon
#define IDR_STATUS_MENU 135      // first popup: the "Status" items
#define IDS_COMPANY 140          // "Tarvo Labs", the profile's company key
#define IDC_LOOK_CURSOR 141      // the look object's hand cursor
#define IDR_TRAY_MENU 317
#define IDB_MENU_BANNER 318      // vertical side banner of the bitmap menus
#define IDR_CONTACT_MENU 346

// Dialogs and their controls.
#define IDD_CONNECT 138
#define IDC_CONNECT_EMAIL 1000
#define IDC_CONNECT_PASSWORD 1001
#define IDC_CONNECT_REMEMBER 1002
#define IDC_CONNECT_SIGN_UP 1003
#define IDC_CONNECT_FORGOT 1004
#define IDC_CONNECT_SEPARATOR 1018
#define IDC_CONNECT_NO_ACCOUNT 1019
#define IDD_CONNECTED_VIEW 280
#define IDC_CONTACT_LIST 1197
#define IDC_BAR_CALL 1195
#define IDC_BAR_HANG_UP 1196

// Icons.
#define IDI_DISCONNECTED 146
#define IDI_HEADER_ANIMATION 221
#define IDI_HEADER_ANIMATION_SMALL 222
#define IDI_AUDIO 240
#define IDI_VIDEO 241
#define IDI_VMAIL 273
#define IDI_CALL 368
#define IDI_HANG_UP 369
#define IDI_CALL_DISABLED 370
#define IDI_HANG_UP_DISABLED 371
#define IDI_STATUS_NA 21005
#define IDI_STATUS_CONFERENCING 21007
#define IDI_STATUS_TRANSLATING 21009
#define IDI_CONNECTING_1 21011
#define IDI_CONNECTING_2 21013
#define IDI_STATUS_ONLINE 21014
#define IDI_STATUS_OFFLINE 21015
#define IDI_STATUS_UNKNOWN 21077

// Menu item bitmaps.
#define IDB_MENU_VMAIL 331
#define IDB_MENU_RESTORE 336
#define IDB_MENU_EXIT 337
#define IDB_MENU_OFFLINE 338
#define IDB_MENU_NA 339
#define IDB_MENU_ONLINE 340
#define IDB_MENU_CALL 347
#define IDB_MENU_MESSAGE 348
#define IDB_MENU_ARCHIVE 349
#define IDB_MENU_PROFILE 350
#define IDB_MENU_DELETE 351
#define IDB_MENU_RENAME 352
#define IDB_MENU_EMAIL 355
#define IDB_MENU_IGNORE 360

// Strings.
#define IDS_HIDE_NOTICE 27001
#define IDS_ASK_DELETE_CONTACT 32815
#define IDS_MY_STATUS 32820
#define IDS_ASK_IGNORE 32981

// Commands of the main window.
#define ID_SEND_FILE 308
#define ID_FIND_PEOPLE 291
#define ID_VIDEO_MESSAGES_FRAME 292
#define ID_FAQ 293
#define ID_ADD_TO_IGNORE_LIST 359
#define ID_STATUS_OFFLINE 32771
#define ID_STATUS_ONLINE 32772
#define ID_STATUS_NA 32773
#define ID_SEND_MESSAGE 32790
#define ID_EMAIL_CONTACT 32791
#define ID_MESSAGE_ARCHIVE 32793
#define ID_USER_PROFILE 32794
#define ID_DELETE_CONTACT 32795
#define ID_CONNECT 32799
#define ID_DISCONNECT 32800
#define ID_RENAME_CONTACT 32801
#define ID_CANCEL_CONNECTING 32802
#define ID_OPTIONS 32803
#define ID_ADD_FRIEND 32804
#define ID_HOME_PAGE 32807
#define ID_RESTORE 32808
#define ID_MY_PROFILE 32809
#define ID_FORCE_DISCONNECT 32810
#define ID_PHONE_PLACEHOLDER 32811
#define ID_CLOSE_WINDOW 32812
#define ID_VIDEO_MESSAGES 32869
#define ID_QUICK_REFERENCE 32870
#define ID_SEND_INVITE 32868
#define ID_MIRROR 32920
#define ID_SET_CONNECTION_SPEED 32921
#define ID_CALL 32922
#define ID_TUNING_WIZARD 32923
#define ID_ADJUST_CAMERA 32924
#define ID_STATISTICS 32925
#define ID_VIDEO_OUT 32927
#define ID_AUDIO_IN 32928
#define ID_AUDIO_OUT 32929
#define ID_HOME_PAGE_2 32931
#define ID_SEND_VIDEO_MAIL 32932
#define ID_ZOOM 32934
#define ID_ADJUST_AUDIO 32935
#define ID_VIDEO_IN 32941
#define ID_BANDWIDTH_FIRST 31900
#define ID_BANDWIDTH_LAST_CLASS 31904
#define ID_BANDWIDTH_RANGE_LAST 31999
