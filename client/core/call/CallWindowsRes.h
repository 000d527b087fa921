// Resource and control ids of the invitations window (for the resource
// script and the code).
#pragma once

#define IDR_INVITE_FRAME 240       // the invitations window's frame resource
#define IDI_INVITE_WINDOW 130      // its class icon
#define IDI_INVITE_INCOMING 133    // an expanded incoming invitation
#define IDI_INVITE_OUTGOING 25002  // other invitations

#define IDD_INVITE_REASON 262
#define IDC_INVITE_REASON 1212
