// The video mail windows' place in the client: the master window's factories
// of the kinds 19 to 22, the media helper the windows drive, and what the
// three windows share (their buttons' look, the peer's name, fonts).
#pragma once

#include <afxwin.h>

#include <functional>
#include <string>

#include <lmcore/DShowHelper.h>

#include "session/MasterSeams.h"

namespace mfc {
class CRichEditViewEx;
class CTextAndImageButton;
}  // namespace mfc

// The media helper of the signed-in session, or null.
using VideoMailHelperSource = std::function<CDShowHelperAbstr*()>;

// Gives the master window the factories of the mailbox (22, and 21 in the
// background), the receive window (20) and the send window (19); the windows
// reach the media helper through the source.
void RegisterVideoMailWindows(CMasterWindow& master, VideoMailHelperSource helper);

// The media helper as the windows see it (null without one).
CDShowHelperAbstr* GetVideoMailHelper();
void SetVideoMailHelperSource(VideoMailHelperSource helper);

// The windows, made for a child-window request of their kind; null when the
// window could not be made.
HWND CreateMailboxWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateReceiveWindow(const CHILD_WINDOW_REQUEST& request);
HWND CreateSendWindow(const CHILD_WINDOW_REQUEST& request);

namespace videomail {

// The buttons' look: black text on light blue, white and blue-grey borders.
constexpr COLORREF kButtonText = RGB(0, 0, 0);
constexpr COLORREF kButtonFace = RGB(207, 207, 255);
constexpr COLORREF kButtonLight = RGB(255, 255, 255);
constexpr COLORREF kButtonDark = RGB(158, 158, 207);
constexpr COLORREF kSameBorder = 0xFF000000;

// A user's name as the windows show it: the contact's display name, or
// "New User" for anyone else (after asking the master for the user's record
// when askMaster is set).
std::string PeerName(HWND master, uint32_t userId, bool askMaster = false);
// The contact's status flags, or 0 when the user is no contact.
bool FindContactStatus(HWND master, uint32_t userId, uint32_t& status);

// A view's button in the windows' look.
void SubclassButton(mfc::CTextAndImageButton& button, CWnd* view, int id);
// The view's subject control taken over by the rich-edit view given (the
// client's input or output pane kind: plain text only by paste or drop, no
// dropped files), with the look's font; the view is deleted with its window.
// Null (the view deleted) when the control cannot be taken over.
mfc::CRichEditViewEx* SubclassSubject(CWnd* view, int id, mfc::CRichEditViewEx* subject);
// The bold font on the listed labels of a view.
void SetBoldLabels(CWnd* view, const int* ids, size_t count);
// Shows or hides a view's control.
void ShowItem(CWnd* view, int id, bool show);
void EnableItem(CWnd* view, int id, bool enable);

}  // namespace videomail
