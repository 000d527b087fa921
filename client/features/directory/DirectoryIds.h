// Resource, control and command ids of the directory and White Pages windows.
#pragma once

#define IDR_DIRECTORY 21001      // frame title "Find People", icon
#define IDR_WHITE_PAGES 260      // frame title "Find a Friend in the White Pages"
#define IDS_SEARCHING 21002
#define IDS_RETRIEVING 21003
#define IDR_USER_LIST_MENU 219
#define IDD_CRITERIA 204
#define IDB_ONLINE_ONLY 340      // the client's Online bitmap

#define IDC_USER_LIST 21028
#define IDW_LETTER_BAR 59646

#define ID_NEW_SEARCH 21020
#define ID_STOP_SEARCH 21021
#define ID_SEND_MESSAGE_TO_USER 21022
#define ID_VIEW_USER_PROFILE 21023
#define ID_ADD_USER_CONTACT 21024
#define ID_PREVIOUS_PAGE 21025
#define ID_NEXT_PAGE 21026

// The search dialog.
#define IDC_CRIT_USER_NAME 1008
#define IDC_CRIT_FIRST_NAME 1009
#define IDC_CRIT_LAST_NAME 1010
#define IDC_CRIT_EMAIL 1011
#define IDC_CRIT_CITY 1012
#define IDC_CRIT_STATE 1013
#define IDC_CRIT_COUNTRY 1015
#define IDC_CRIT_ONLINE_ONLY 1304
#define IDC_CRIT_ONLINE_BITMAP 1305
#define IDC_CRIT_WHITE_PAGES 1209
#define IDC_CRIT_CLEAR_ALL 1148
