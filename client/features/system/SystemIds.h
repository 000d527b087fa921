// Resource and control ids of the system message, update and quick-reference
// windows.
#pragma once

#define IDR_SYSTEM_MESSAGE 357     // frame title "System Message"
#define IDR_AUTO_UPDATE 238        // frame title "Tarvo Update"
#define IDR_QUICK_REF 166          // frame title, and the link icon
#define IDI_FEATURE_ABOUT 130      // icon of the About, system message and update windows
#define IDS_SYSTEM_MESSAGE_HEADER 224
#define IDS_AUTO_UPDATE_HEADER 61229
#define IDS_UPDATER_MISSING 61230

#define IDD_SYSTEM_MESSAGE_VIEW 231
#define IDD_AUTO_UPDATE_VIEW 101

#define IDC_SYSMSG_TEXT 1027
#define IDC_SEPARATOR 1060
#define IDC_MORE_INFORMATION 1151
#define IDC_CLOSE 1023
#define IDC_WHATS_NEW 1183
#define IDC_UPDATE_YES 1182
#define IDC_UPDATE_NO 1184
