// Resource and control ids of the options window. The template ids are also
// the pages' identifiers for preselection and WM_CHILD_REFRESH.
#pragma once

// The frame: title string "Options" and the class icon.
#define IDR_OPTIONS_FRAME 21090

// The view.
#define IDD_OPTIONS_VIEW 147
#define IDC_OPTIONS_TREE 1033
#define IDC_OPTIONS_PAGE_AREA 1042
#define IDC_OPTIONS_OK 1070
#define IDC_OPTIONS_CANCEL 1023
#define IDC_OPTIONS_APPLY 1039

// Page templates.
#define IDD_OPTIONS_CONNECTION 149
#define IDD_OPTIONS_FIREWALL 21085
#define IDD_OPTIONS_REPLICATED 21106
#define IDD_OPTIONS_CONTACT_LIST 159
#define IDD_OPTIONS_STATUS 21075

// Icons of the tree, one per page. 21013 and 21077 are the program's own
// (connecting, no status).
#define IDI_OPTIONS_CONNECTION 21013
#define IDI_OPTIONS_FIREWALL 21077
#define IDI_OPTIONS_REPLICATED 256
#define IDI_OPTIONS_CONTACT_LIST 25007
#define IDI_OPTIONS_STATUS 163

// The heading of most pages.
#define IDC_OPT_HEADING 1060

// Connection.
#define IDC_CONN_HOST 1041
#define IDC_CONN_PORT 1058
#define IDC_CONN_RESET 1059
#define IDC_CONN_AUTO_LOGON 1045
#define IDC_CONN_RECONNECT 1131
#define IDC_CONN_RETRY_LABEL 1132
#define IDC_CONN_RETRY_DELAY 1133
#define IDC_CONN_RETRY_SPIN 1134
#define IDC_CONN_SECONDS 1135

// Firewalls.
#define IDC_FW_METHOD 1111
#define IDC_FW_EXTERNAL_IP 1115
#define IDC_FW_VIDEO_PORT 1114
#define IDC_FW_AUDIO_PORT 1116
#define IDC_FW_CC_PORT 1118
#define IDC_FW_RESET 1123

// Firewall video.
#define IDC_RELAY_USE 1304
#define IDC_RELAY_HOST_LABEL 1310
#define IDC_RELAY_HOST 1309
#define IDC_RELAY_RESET 1123

// Address Book.
#define IDC_CL_HIDE_ON_CLOSE 1071
#define IDC_CL_HIDE_ON_MINIMIZE 1072
#define IDC_CL_SHOW_CAPS 1108
#define IDC_CL_BEHAVIOUR 1092
#define IDC_CL_AUTOSTART 1171
#define IDC_CL_AUTO_UPDATE 1185

// Status Mode.
#define IDC_ST_AUTOMATIC 1061
#define IDC_ST_MANUAL 1062
#define IDC_ST_AUTO_NA 1063
#define IDC_ST_NA_MINUTES 1064
#define IDC_ST_NA_SPIN 1073
#define IDC_ST_NA_LABEL 1067
#define IDC_ST_AUTO_C 1065
#define IDC_ST_AUTO_T 1066
#define IDC_ST_FROM_ONLINE 1068
