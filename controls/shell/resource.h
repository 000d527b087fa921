/* Resource ids of LmShell (its resource script and its sources). */
#ifndef LMSHELL_RESOURCE_H
#define LMSHELL_RESOURCE_H

#define IDB_SMILEYS 1001     /* 30 smileys of 18 x 18, black transparent */
#define IDB_MENU_GLYPH 1002  /* the search edit's menu button */

/* Message box captions, 9001 .. 9013 in the order of their captions. */
#define IDS_MB_FIRST 9001
#define IDS_MB_OK 9001
#define IDS_MB_CANCEL 9002
#define IDS_MB_IGNORE 9003
#define IDS_MB_RETRY 9004
#define IDS_MB_ABORT 9005
#define IDS_MB_HELP 9006
#define IDS_MB_YES 9007
#define IDS_MB_NO 9008
#define IDS_MB_CONTINUE 9009
#define IDS_MB_DONOTASK 9010
#define IDS_MB_DONOTSHOW 9011
#define IDS_MB_YESTOALL 9012
#define IDS_MB_NOTOALL 9013

#endif
