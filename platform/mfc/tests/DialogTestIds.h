/* Resource ids of the dialog tests. */
#define IDD_FORM 100
#define IDD_PLACED 101
#define IDC_TEXT 1001
#define IDC_NUMBER 1002
#define IDC_COUNT 1003
#define IDC_CHECK 1004
