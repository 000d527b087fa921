// Resource and control ids of the invitations window and the Place a Call
// dialog (for the resource script and the code).
#pragma once

#define IDR_INVITE_FRAME 240       // the invitations window's frame resource
#define IDI_INVITE_WINDOW 130      // its class icon
#define IDI_INVITE_INCOMING 133    // an expanded incoming invitation
#define IDI_INVITE_OUTGOING 25002  // other invitations

#define IDD_INVITE_REASON 262
#define IDC_INVITE_REASON 1212

#define IDD_CALL 261
#define IDC_CALL_CONTACTS 1209
#define IDC_CALL_EMAIL 1011
#define IDC_CALL_ADD_FRIEND 1200
#define IDC_CALL_MESSAGE 1198

#define IDD_CALL_SEARCH 264
#define IDC_CALL_SEARCH_TEXT 21031

// Status icons of the contacts, by the online state 0 to 4.
#define IDI_STATUS_OFFLINE 21015
#define IDI_STATUS_ONLINE 21014
#define IDI_STATUS_NA 21005
#define IDI_STATUS_CONFERENCING 21007
#define IDI_STATUS_TRANSLATING 21009
