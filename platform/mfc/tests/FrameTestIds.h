/* Resource ids of the frame tests. */
#define IDR_MAINFRAME 100
#define IDD_FORM 101
#define IDC_NAME 1001
#define ID_CMD_BOLD 32001
#define ID_CMD_ITALIC 32002
#define ID_CMD_SEND 32003
#define ID_CMD_MENU 32004
