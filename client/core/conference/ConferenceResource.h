// Resource and control ids of the call window and its mini windows. The
// numbers are the ones the windows and the profile know them by.
#pragma once

// The call window: frame (title "Conference", icon) and form. The chat's
// formatting tool bar is the message windows' (messages/MessageResources.h).
#define IDR_CONFERENCE 274
#define IDD_CONFERENCE_VIEW 21102
#define IDB_VIDEO_PLACEHOLDER 263

// Icons of the call window.
#define IDI_CONF_SPEAKER 153
#define IDI_CONF_SEND 253
#define IDI_CONF_CALL 255
#define IDI_CONF_MICROPHONE 257
#define IDI_CONF_HANG_UP 266
#define IDI_CONF_ZOOMED 298
#define IDI_CONF_ZOOM 299
#define IDI_CONF_VMAIL 26014

// Controls of the call view.
#define IDC_CONF_OUTPUT 1155
#define IDC_CONF_INPUT 1156
#define IDC_CONF_CAPTURE_SLIDER 1179
#define IDC_CONF_MICROPHONE_ICON 1181
#define IDC_CONF_CALL 1195
#define IDC_CONF_SEND 1196
#define IDC_CONF_VMAIL 1201
#define IDC_CONF_SPEAKER_BOX 1202
#define IDC_CONF_MICROPHONE_BOX 1203
#define IDC_CONF_SPEAKER_ICON 1205
#define IDC_CONF_PLAYBACK_SLIDER 1206
#define IDC_CONF_VIDEO 1208
#define IDC_CONF_COUNTRY 1213
#define IDC_CONF_CLOCK 1214
#define IDC_CONF_AUDIO_GROUP 1285
#define IDC_CONF_AUDIO_LABEL 1286
#define IDC_CONF_INDICATOR_LABEL 1287
#define IDC_CONF_ZOOM 1288
#define IDC_CONF_INDICATOR 1289
#define IDC_CONF_HINT 1290
#define IDC_CONF_LINK 1291
#define IDC_CONF_CAPTION 1292

// The statistics window's form and fields.
#define IDD_STATISTICS_VIEW 21103
#define IDC_STAT_IN_GROUP 1222
#define IDC_STAT_IN_AUDIO_RATE 1174
#define IDC_STAT_IN_AUDIO_BYTES 1223
#define IDC_STAT_IN_VIDEO_RATE 1173
#define IDC_STAT_IN_VIDEO_BYTES 1219
#define IDC_STAT_IN_VIDEO_FPS 1176
#define IDC_STAT_OUT_GROUP 1224
#define IDC_STAT_OUT_AUDIO_RATE 1177
#define IDC_STAT_OUT_AUDIO_BYTES 1218
#define IDC_STAT_OUT_VIDEO_RATE 1175
#define IDC_STAT_OUT_VIDEO_BYTES 1217
