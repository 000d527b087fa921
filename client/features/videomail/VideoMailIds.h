// Resource and control ids of the video mail windows: the numbers the
// windows, the master window and the profile know them by.
#pragma once

// Frames (title string and class icon ids; the mailbox's icon 273 is the
// program's video mail icon).
#define IDR_VMAIL_SEND 272
#define IDR_VMAIL_RECV 271
#define IDR_VMAIL 273

// The mailbox rows' icons.
#define IDI_VMAIL_UNREAD 26012
#define IDI_VMAIL_READ 26013

// Dialog templates.
#define IDD_VMAIL_MAILBOX 21104
#define IDD_VMAIL_RECV 269
#define IDD_VMAIL_SEND 268
#define IDD_VMAIL_INITIALIZING 279

// Mailbox view and button bar.
#define IDC_VMAIL_FOLDER 1262
#define IDC_VMAIL_LIST 1263
#define ID_VMAIL_NEW 35101
#define ID_VMAIL_PLAY 35102
#define ID_VMAIL_DELETE 35103
#define ID_VMAIL_REPLY 35104
#define ID_VMAIL_FORWARD 35105

// The receive and send views.
#define IDC_VMAIL_VIDEO 1208
#define IDC_VMAIL_PROGRESS 1227
#define IDC_VMAIL_LABEL_SIZE 1232
#define IDC_VMAIL_LABEL_LENGTH 1233
#define IDC_VMAIL_SIZE 1234
#define IDC_VMAIL_LENGTH 1235
#define IDC_VMAIL_RECORD 1236
#define IDC_VMAIL_PREVIEW 1237
#define IDC_VMAIL_CLOSE 1238
#define IDC_VMAIL_SEND 1238
#define IDC_VMAIL_LABEL_1239 1239
#define IDC_VMAIL_LABEL_1240 1240
#define IDC_VMAIL_STATUS 1242
#define IDC_VMAIL_LABEL_1243 1243
#define IDC_VMAIL_QUALITY 1244
#define IDC_VMAIL_PLAY 1245
#define IDC_VMAIL_LABEL_1245 1245
#define IDC_VMAIL_TYPE 1246
#define IDC_VMAIL_BITRATE 1249
#define IDC_VMAIL_SUBJECT 1253
#define IDC_VMAIL_CONTACTS 1258
#define IDC_VMAIL_LABEL_1259 1259
#define IDC_VMAIL_LABEL_1260 1260
#define IDC_VMAIL_EMAIL 1260
#define IDC_VMAIL_FROM 1261
#define IDC_VMAIL_TO 1264
#define IDC_VMAIL_REPLY 1267
#define IDC_VMAIL_FORWARD 1268
#define IDC_VMAIL_SLIDER 1275
#define IDC_VMAIL_ESTIMATE 1276
#define IDC_VMAIL_BY_CONTACT 1278
#define IDC_VMAIL_BY_EMAIL 1279
