// Resource and control ids of the file-transfer dialogs.
#pragma once

#define IDD_INCOME_FILE 310
#define IDD_SEND_FILE 311
#define IDD_TRANSFER_FILE 312
// The dialogs' window icon: the client's small header animation icon.
#define IDI_FILE_TRANSFER 222

// "Send File(s)"
#define IDC_FT_RECIPIENT 32937
#define IDC_FT_PATH 32938
#define IDC_FT_CHOOSE_AGAIN 32939
#define IDC_FT_TOTAL_SIZE 32940
#define IDC_FT_DESCRIPTION 32936
#define IDC_FT_SEND 1305
#define IDC_FT_CANCEL 1306

// "Incoming File Transfer" (Accept is IDOK, Decline IDCANCEL)
#define IDC_FT_FROM 32946
#define IDC_FT_DATE 1302
#define IDC_FT_FILES 32947
#define IDC_FT_FOLDER 32949

// "Transferred"
#define IDC_FT_STATUS 32951
#define IDC_FT_FILE_NAME 32953
#define IDC_FT_FILE_TRANSFERRED 32954
#define IDC_FT_FILE_SPEED 32955
#define IDC_FT_FILE_PROGRESS 32956
#define IDC_FT_ALL_TRANSFERRED 32958
#define IDC_FT_ALL_SPEED 32960
#define IDC_FT_ALL_PROGRESS 32961
#define IDC_FT_OPEN_FOLDER 32962
#define IDC_FT_OPEN_FILE 32963
