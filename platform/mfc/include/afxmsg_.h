/*
 * Builds the entries of a message map: each ON_ macro expands to one brace initialiser with a
 * trailing comma, holding message, notification code, first and last id, signature code and
 * handler. The signature name given to an entry macro does two jobs: it picks the member-pointer
 * type in AfxMsgFn that the handler must match, and it is pasted into the AfxSig constant stored
 * beside the pointer. Since the pointer is stored as a plain AFX_PMSG, that constant is what tells
 * a caller how to pass the arguments, so type and constant must change together. The implicit
 * handler names need ThisClass in scope where the map is written.
 */
#pragma once
// Message-map entry macros (included by afxwin.h). Window-message entries
// name their handler implicitly (ON_WM_SIZE calls OnSize); the others take
// the handler as a member pointer, e.g. ON_COMMAND(ID_APP_EXIT, &CMyApp::OnAppExit).
// The handler's signature is checked at compile time.

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// Handler types by signature (see AfxSig).
struct AfxMsgFn {
    // Hands over wParam and lParam unpacked. ON_MESSAGE and ON_REGISTERED_MESSAGE use this type,
    // so their handlers must take both parameters and return an LRESULT even if they need neither.
    typedef LRESULT (CCmdTarget::*lwl)(WPARAM, LPARAM);
    typedef int (CCmdTarget::*is)(LPCREATESTRUCT);
    // BOOL is a typedef of int, so this is the same C++ type as the one above and the compiler
    // cannot tell them apart. The difference lies in the result: WM_CREATE fails on -1,
    // WM_NCCREATE on FALSE (0).
    typedef BOOL (CCmdTarget::*bs)(LPCREATESTRUCT);
    typedef void (CCmdTarget::*vv)();
    typedef BOOL (CCmdTarget::*bD)(CDC*);
    typedef void (CCmdTarget::*vwii)(UINT, int, int);
    typedef void (CCmdTarget::*vii)(int, int);
    // The timer id is pointer-sized. A handler declared with UINT matches in a 32-bit build but
    // fails to compile in a 64-bit one.
    typedef void (CCmdTarget::*vt)(UINT_PTR);
    typedef void (CCmdTarget::*vwp)(UINT, CPoint);
    // The short is the wheel's signed turn, negative towards the user; an unsigned type would lose
    // the direction. The point is in screen coordinates, unlike that of the client-area button
    // messages.
    typedef BOOL (CCmdTarget::*bwsp)(UINT, short, CPoint);
    typedef void (CCmdTarget::*vwww)(UINT, UINT, UINT);
    typedef void (CCmdTarget::*vW)(CWnd*);
    // The same C++ type under a second name, so that pasting yields a signature code of its own.
    // WM_CAPTURECHANGED needs it because its window handle comes in lParam, while WM_SETFOCUS,
    // WM_KILLFOCUS and WM_PALETTECHANGED carry theirs in wParam.
    typedef vW vW2;
    typedef void (CCmdTarget::*vwWb)(UINT, CWnd*, BOOL);
    typedef void (CCmdTarget::*vbh)(BOOL, DWORD);
    typedef BOOL (CCmdTarget::*bb)(BOOL);
    typedef BOOL (CCmdTarget::*bWww)(CWnd*, UINT, UINT);
    typedef int (CCmdTarget::*iWww)(CWnd*, UINT, UINT);
    // Windows passes a full NCCALCSIZE_PARAMS only when the BOOL is TRUE. When it is FALSE, lParam
    // points to a single RECT, so a handler may then touch rgrc[0] and nothing after it.
    typedef void (CCmdTarget::*vbn)(BOOL, NCCALCSIZE_PARAMS*);
    typedef LRESULT (CCmdTarget::*lp)(CPoint);
    typedef void (CCmdTarget::*vws)(UINT, LPCTSTR);
    // WM_HSCROLL and WM_VSCROLL have a null lParam when the window's own scroll bar sends them, so
    // there is a CScrollBar to point to only when a scroll-bar control is the sender.
    typedef void (CCmdTarget::*vwwx)(UINT, UINT, CScrollBar*);
    typedef UINT (CCmdTarget::*wv)();
    typedef void (CCmdTarget::*vb)(BOOL);
    typedef void (CCmdTarget::*vbw)(BOOL, UINT);
    typedef void (CCmdTarget::*vPOS)(WINDOWPOS*);
    typedef void (CCmdTarget::*vMMI)(MINMAXINFO*);
    typedef HBRUSH (CCmdTarget::*hDWw)(CDC*, CWnd*, UINT);
    typedef void (CCmdTarget::*vOWNER)(int, LPDRAWITEMSTRUCT);
    typedef void (CCmdTarget::*vMEASURE)(int, LPMEASUREITEMSTRUCT);
    typedef int (CCmdTarget::*iCOMPARE)(int, LPCOMPAREITEMSTRUCT);
    typedef void (CCmdTarget::*vDELETE)(int, LPDELETEITEMSTRUCT);
    // A context menu asked for from the keyboard comes with the point (-1, -1), so the handler has
    // to choose a position itself; otherwise the point is in screen coordinates.
    typedef void (CCmdTarget::*vWp)(CWnd*, CPoint);
    typedef BOOL (CCmdTarget::*bv)();
    typedef void (CCmdTarget::*vwl)(UINT, LPARAM);
    // Another alias made for its own signature code: WM_PARENTNOTIFY packs an event in the low
    // word of wParam and, for some events, a child id in the high word, whereas WM_SYSCOMMAND uses
    // wParam for the command.
    typedef vwl vwl_pn;
    typedef void (CCmdTarget::*vMwb)(CMenu*, UINT, BOOL);
    typedef void (CCmdTarget::*vM)(CMenu*);
    typedef void (CCmdTarget::*vwwh)(UINT, UINT, HMENU);
    typedef LRESULT (CCmdTarget::*lwwM)(UINT, UINT, CMenu*);
    typedef HCURSOR (CCmdTarget::*hv)();
    typedef HBRUSH (CCmdTarget::*hDw)(CDC*, UINT);
    typedef void (CCmdTarget::*vDRAW)(LPDRAWITEMSTRUCT);
    typedef void (CCmdTarget::*vMEASURE_R)(LPMEASUREITEMSTRUCT);
    typedef void (CCmdTarget::*vww)(UINT, UINT);
    // Identical in C++ to vv, as Cmd_b is to bv, but named separately because command entries
    // paste their signature codes differently (see AFX_CMD_ENTRY).
    typedef void (CCmdTarget::*Cmd_v)();
    typedef BOOL (CCmdTarget::*Cmd_b)();
    typedef void (CCmdTarget::*Cmd_RANGE)(UINT);
    typedef BOOL (CCmdTarget::*Cmd_EX)(UINT);
    typedef void (CCmdTarget::*CmdUI)(CCmdUI*);
    typedef void (CCmdTarget::*Notify_v)(NMHDR*, LRESULT*);
    typedef BOOL (CCmdTarget::*Notify_b)(NMHDR*, LRESULT*);
    typedef void (CCmdTarget::*Notify_RANGE)(UINT, NMHDR*, LRESULT*);
    typedef BOOL (CCmdTarget::*Notify_EX)(UINT, NMHDR*, LRESULT*);
    typedef void (CCmdTarget::*viSS)(int, LPSTYLESTRUCT);
};

// The static_cast does the checking: it converts a derived class's member pointer to one of
// CCmdTarget, picks the right overload if the name has several, and refuses a handler with other
// parameters or another return type. The reinterpret_cast after it accepts almost anything, so
// casting straight to AFX_PMSG would let a wrong handler through to fail at run time.
#define AFX_MSG_PFN(sig, fn) reinterpret_cast<AFX_PMSG>(static_cast<AfxMsgFn::sig>(fn))
// Code and id range stay 0, as a window message is matched by its number alone. The signature is
// pasted with an underscore: vwii gives AfxSig_vwii.
#define AFX_WM_ENTRY(message, sig, fn) {message, 0, 0, 0, AfxSig_##sig, AFX_MSG_PFN(sig, fn)},
// Pastes the signature without an underscore: Cmd_v gives AfxSigCmd_v. A new signature therefore
// needs its typedef in AfxMsgFn and a constant spelt for the entry macro that uses it.
#define AFX_CMD_ENTRY(message, code, id, idLast, sig, fn) \
    {message, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig##sig, AFX_MSG_PFN(sig, fn)},

// Window messages.
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, is, &ThisClass::OnCreate)
#define ON_WM_NCCREATE() AFX_WM_ENTRY(WM_NCCREATE, bs, &ThisClass::OnNcCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, vv, &ThisClass::OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, vv, &ThisClass::OnNcDestroy)
// The handler gets no device context. It must validate the update region, normally by constructing
// a CPaintDC, or Windows keeps sending WM_PAINT.
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, vv, &ThisClass::OnPaint)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, bD, &ThisClass::OnEraseBkgnd)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, vwii, &ThisClass::OnSize)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, vii, &ThisClass::OnMove)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, vt, &ThisClass::OnTimer)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, vwp, &ThisClass::OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, vwp, &ThisClass::OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_ENTRY(WM_LBUTTONDBLCLK, vwp, &ThisClass::OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_ENTRY(WM_RBUTTONDOWN, vwp, &ThisClass::OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, vwp, &ThisClass::OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_ENTRY(WM_RBUTTONDBLCLK, vwp, &ThisClass::OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_ENTRY(WM_MBUTTONDOWN, vwp, &ThisClass::OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_ENTRY(WM_MBUTTONUP, vwp, &ThisClass::OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WM_ENTRY(WM_MBUTTONDBLCLK, vwp, &ThisClass::OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, vwp, &ThisClass::OnMouseMove)
#define ON_WM_MOUSEWHEEL() AFX_WM_ENTRY(WM_MOUSEWHEEL, bwsp, &ThisClass::OnMouseWheel)
// Hover and leave messages arrive only after a TrackMouseEvent request, and each request is used
// up once its message has come.
#define ON_WM_MOUSEHOVER() AFX_WM_ENTRY(WM_MOUSEHOVER, vwp, &ThisClass::OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, vv, &ThisClass::OnMouseLeave)
#define ON_WM_MOUSEACTIVATE() AFX_WM_ENTRY(WM_MOUSEACTIVATE, iWww, &ThisClass::OnMouseActivate)
// The non-client mouse entries share vwp with the client ones, but the arguments mean something
// else: the UINT is a hit-test code instead of key flags, and the point is in screen instead of
// client coordinates.
#define ON_WM_NCLBUTTONDOWN() AFX_WM_ENTRY(WM_NCLBUTTONDOWN, vwp, &ThisClass::OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_WM_ENTRY(WM_NCLBUTTONUP, vwp, &ThisClass::OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK, vwp, &ThisClass::OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_WM_ENTRY(WM_NCRBUTTONDOWN, vwp, &ThisClass::OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_WM_ENTRY(WM_NCRBUTTONUP, vwp, &ThisClass::OnNcRButtonUp)
#define ON_WM_NCMOUSEMOVE() AFX_WM_ENTRY(WM_NCMOUSEMOVE, vwp, &ThisClass::OnNcMouseMove)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, vwww, &ThisClass::OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, vwww, &ThisClass::OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_WM_ENTRY(WM_SYSKEYDOWN, vwww, &ThisClass::OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_ENTRY(WM_SYSKEYUP, vwww, &ThisClass::OnSysKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, vwww, &ThisClass::OnChar)
#define ON_WM_SYSCHAR() AFX_WM_ENTRY(WM_SYSCHAR, vwww, &ThisClass::OnSysChar)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, vW, &ThisClass::OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, vW, &ThisClass::OnKillFocus)
#define ON_WM_ACTIVATE() AFX_WM_ENTRY(WM_ACTIVATE, vwWb, &ThisClass::OnActivate)
#define ON_WM_ACTIVATEAPP() AFX_WM_ENTRY(WM_ACTIVATEAPP, vbh, &ThisClass::OnActivateApp)
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, bb, &ThisClass::OnNcActivate)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, bWww, &ThisClass::OnSetCursor)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, vv, &ThisClass::OnNcPaint)
#define ON_WM_NCCALCSIZE() AFX_WM_ENTRY(WM_NCCALCSIZE, vbn, &ThisClass::OnNcCalcSize)
#define ON_WM_NCHITTEST() AFX_WM_ENTRY(WM_NCHITTEST, lp, &ThisClass::OnNcHitTest)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, vv, &ThisClass::OnSysColorChange)
#define ON_WM_SETTINGCHANGE() AFX_WM_ENTRY(WM_SETTINGCHANGE, vws, &ThisClass::OnSettingChange)
#define ON_WM_FONTCHANGE() AFX_WM_ENTRY(WM_FONTCHANGE, vv, &ThisClass::OnFontChange)
#define ON_WM_HSCROLL() AFX_WM_ENTRY(WM_HSCROLL, vwwx, &ThisClass::OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_ENTRY(WM_VSCROLL, vwwx, &ThisClass::OnVScroll)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, wv, &ThisClass::OnGetDlgCode)
#define ON_WM_CANCELMODE() AFX_WM_ENTRY(WM_CANCELMODE, vv, &ThisClass::OnCancelMode)
#define ON_WM_CAPTURECHANGED() AFX_WM_ENTRY(WM_CAPTURECHANGED, vW2, &ThisClass::OnCaptureChanged)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, vb, &ThisClass::OnEnable)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, vbw, &ThisClass::OnShowWindow)
// Changes the handler makes to the WINDOWPOS take effect here; by WM_WINDOWPOSCHANGED, which has
// the same signature, the move is already done.
#define ON_WM_WINDOWPOSCHANGING() AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, vPOS, &ThisClass::OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, vPOS, &ThisClass::OnWindowPosChanged)
#define ON_WM_STYLECHANGED() AFX_WM_ENTRY(WM_STYLECHANGED, viSS, &ThisClass::OnStyleChanged)
// Can arrive before WM_CREATE, so the handler must not rely on anything OnCreate sets up.
#define ON_WM_GETMINMAXINFO() AFX_WM_ENTRY(WM_GETMINMAXINFO, vMMI, &ThisClass::OnGetMinMaxInfo)
#define ON_WM_QUERYNEWPALETTE() AFX_WM_ENTRY(WM_QUERYNEWPALETTE, bv, &ThisClass::OnQueryNewPalette)
#define ON_WM_PALETTECHANGED() AFX_WM_ENTRY(WM_PALETTECHANGED, vW, &ThisClass::OnPaletteChanged)
// All WM_CTLCOLORxxx messages, with their CTLCOLOR_ kind.
#define ON_WM_CTLCOLOR() AFX_WM_ENTRY(WM_CTLCOLOR, hDWw, &ThisClass::OnCtlColor)
#define ON_WM_DRAWITEM() AFX_WM_ENTRY(WM_DRAWITEM, vOWNER, &ThisClass::OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM_ENTRY(WM_MEASUREITEM, vMEASURE, &ThisClass::OnMeasureItem)
#define ON_WM_COMPAREITEM() AFX_WM_ENTRY(WM_COMPAREITEM, iCOMPARE, &ThisClass::OnCompareItem)
#define ON_WM_DELETEITEM() AFX_WM_ENTRY(WM_DELETEITEM, vDELETE, &ThisClass::OnDeleteItem)
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, vWp, &ThisClass::OnContextMenu)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, vv, &ThisClass::OnClose)
#define ON_WM_QUERYENDSESSION() AFX_WM_ENTRY(WM_QUERYENDSESSION, bv, &ThisClass::OnQueryEndSession)
#define ON_WM_ENDSESSION() AFX_WM_ENTRY(WM_ENDSESSION, vb, &ThisClass::OnEndSession)
// Windows uses the low four bits of the command itself, so compare after masking with 0xFFF0:
// 0xF012 becomes 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, vwl, &ThisClass::OnSysCommand)
#define ON_WM_INITMENU() AFX_WM_ENTRY(WM_INITMENU, vM, &ThisClass::OnInitMenu)
#define ON_WM_INITMENUPOPUP() AFX_WM_ENTRY(WM_INITMENUPOPUP, vMwb, &ThisClass::OnInitMenuPopup)
#define ON_WM_MENUSELECT() AFX_WM_ENTRY(WM_MENUSELECT, vwwh, &ThisClass::OnMenuSelect)
#define ON_WM_MENUCHAR() AFX_WM_ENTRY(WM_MENUCHAR, lwwM, &ThisClass::OnMenuChar)
#define ON_WM_ENTERMENULOOP() AFX_WM_ENTRY(WM_ENTERMENULOOP, vb, &ThisClass::OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() AFX_WM_ENTRY(WM_EXITMENULOOP, vb, &ThisClass::OnExitMenuLoop)
#define ON_WM_QUERYDRAGICON() AFX_WM_ENTRY(WM_QUERYDRAGICON, hv, &ThisClass::OnQueryDragIcon)
#define ON_WM_PARENTNOTIFY() AFX_WM_ENTRY(WM_PARENTNOTIFY, vwl_pn, &ThisClass::OnParentNotify)

// Any message, and messages numbered by RegisterWindowMessage (the variable
// holds the number).
#define ON_MESSAGE(message, memberFxn) AFX_WM_ENTRY(message, lwl, memberFxn)
// A registered number is known only at run time, so the entry carries the variable's address in
// the signature slot and 0xC000, the lowest registered number, as its message. The handler type is
// therefore fixed as lwl, and the variable must live as long as the map.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0xC000, 0, 0, 0, reinterpret_cast<UINT_PTR>(&(nMessageVariable)), AFX_MSG_PFN(lwl, memberFxn)},

// Child notifications handled by the child itself.
#define ON_WM_CTLCOLOR_REFLECT() AFX_WM_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, hDw, &ThisClass::CtlColor)
// The reflected handlers are named without "On" and take the structure alone: the control id that
// OnDrawItem gets in the parent is of no use to the control itself. Adding WM_REFLECT_BASE keeps
// these entries apart from the same message sent by the window's own children.
#define ON_WM_DRAWITEM_REFLECT() AFX_WM_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, vDRAW, &ThisClass::DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() \
    AFX_WM_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, vMEASURE_R, &ThisClass::MeasureItem)
#define ON_WM_HSCROLL_REFLECT() AFX_WM_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, vww, &ThisClass::HScroll)
#define ON_WM_VSCROLL_REFLECT() AFX_WM_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, vww, &ThisClass::VScroll)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(wNotifyCode), 0, 0, Cmd_v, memberFxn)
// The _EX handlers return FALSE to let the parent see the notification too.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(wNotifyCode), 0, 0, Cmd_b, memberFxn)
// Notification codes are mostly small negative numbers held as unsigned, and the entry keeps their
// low 16 bits: NM_CLICK is 0xFFFFFFFE, as an int -2, and is stored as 0xFFFE. A lookup has to cut
// the incoming code the same way. The ids are 0 because the control is the sender.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), 0, 0, Notify_v, memberFxn)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), 0, 0, Notify_b, memberFxn)

// Commands (menus, accelerators, buttons) and their update handlers.
#define ON_COMMAND(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(id), Cmd_v, memberFxn)
// The handler receives the id and returns a BOOL, so one function can serve several commands and,
// as usual in MFC, return FALSE to let the command travel on. The WORD cast matches the 16 bits in
// which WM_COMMAND carries an id: -1 becomes 0xFFFF.
#define ON_COMMAND_EX(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(id), Cmd_EX, memberFxn)
// Both ends belong to the range, just as a single command stores its id as first and last: 100 to
// 102 covers three commands. The handler gets the id to tell them apart.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(idLast), Cmd_RANGE, memberFxn)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, static_cast<WORD>(id), static_cast<WORD>(idLast), Cmd_EX, memberFxn)
// Has the same message and ids as ON_COMMAND and differs in the code, so a command and its update
// handler can stand in one map in either order.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<WORD>(id), static_cast<WORD>(id), CmdUI, memberFxn)
// The handler type is that of the single-id form; which command is being updated has to be read
// from the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<WORD>(id), static_cast<WORD>(idLast), CmdUI, memberFxn)

// Control notifications (WM_COMMAND with a control's code).
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<WORD>(id), static_cast<WORD>(id), Cmd_v, memberFxn)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<WORD>(id), static_cast<WORD>(idLast), Cmd_RANGE, memberFxn)
// BN_CLICKED is 0, which is also what a menu choice carries as its code, so a button and a menu
// item with the same id are not told apart by the code.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Ordinary push buttons send this and the focus codes only with the BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Sent before the edit control redraws the changed text, EN_CHANGE after it.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
// Codes are unique only within a control class: CBN_SELCHANGE and LBN_SELCHANGE are both 1, so the
// id decides which entry applies. When this one arrives, the combo box's edit field does not show
// the new selection yet.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// A list box sends its selection and double-click codes only if it has the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
// Static controls stay silent unless created with SS_NOTIFY, and need an id of their own instead
// of the shared IDC_STATIC to be told apart.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// WM_NOTIFY from a child (or a tool tip), by code and sender id.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                 \
    AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), id, id, Notify_v, memberFxn)
// Unlike in the command macros, the ids are not cut to a WORD: -1 is stored here as 0xFFFFFFFF,
// there as 0xFFFF. Only the code is reduced to 16 bits.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                   \
    AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), id, idLast, Notify_RANGE, memberFxn)
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                              \
    AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), id, id, Notify_EX, memberFxn)
// Uses the same handler type as the single-id _EX form, since that one already receives the
// sender's id.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                                \
    AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), id, idLast, Notify_EX, memberFxn)
