/* Resource ids of the application and extension-library tests. */
#define IDS_COMPANY 140
#define IDS_EXTENSION_ONLY 7001
#define IDS_IN_BOTH 7002
#define IDS_NOWHERE 7999
#define IDD_EXTENSION 7100
#define IDM_EXTENSION 7300
#define IDM_EXTENSION_OPEN 7301
