/* Resource ids of the property sheet tests. */
#define IDD_PAGE1 201
#define IDD_PAGE2 202
#define IDD_PAGE3 203
#define IDD_PAGE4 204
#define IDC_VALUE 1001
