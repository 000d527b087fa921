#pragma once
// The rich-edit view of the client's message panes: smileys embedded as
// static pictures whose user value is the smiley's index, UTF-16 text in
// and out (reading turns every smiley back into its text code), the typing
// format chosen by the user, a context menu from a menu resource, and the
// look's normal font.

#include <afxrich.h>

#include <functional>

#include "lmshell/CustomUI.h"

namespace mfc {

class LMSHELL_API CEditDoc : public CRichEditDoc {
    DECLARE_DYNCREATE(CEditDoc)
};

class LMSHELL_API CEditCntrItem : public CRichEditCntrItem {
    DECLARE_DYNCREATE(CEditCntrItem)
public:
    explicit CEditCntrItem(REOBJECT* preo = nullptr, CRichEditDoc* pContainer = nullptr)
        : CRichEditCntrItem(preo, pContainer) {}
};

// Loads "RICHED20.DLL" once per process (freed at process end); TRUE when loaded.
LMSHELL_API BOOL AfxInitRichEditEx();

class LMSHELL_API CRichEditViewEx : public CRichEditView {
    DECLARE_DYNCREATE(CRichEditViewEx)
public:
    CRichEditViewEx();
    ~CRichEditViewEx() override;

    // Before the window is created: creation sets the look's font.
    void SetCustomUIData(CUSTOM_UI_DATA* pCustomUI) { m_pCustomUI = pCustomUI; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Replaces the content; the caret goes to the start.
    void SetTextW(const wchar_t* text);
    // Appends at the end; returns the new GetWindowTextLengthA.
    int PutTextW(const wchar_t* text);
    // Embeds a copy of bitmap at the selection as smiley index; the caller
    // keeps and frees its bitmap. Throws COleException on failure.
    void InsertBitmap(HBITMAP bitmap, int index);
    // The characters GetTextW produces: the text, each smiley as its code.
    int GetWindowTextLengthA();
    // The content as UTF-16, each smiley as its first code followed by the
    // space the control writes for it; at most capacity bytes (never half a
    // unit), not terminated. Returns the bytes written. The codes stay in the
    // control in front of their pictures until it is cleared or refilled.
    int GetTextW(wchar_t* buffer, int capacity);
    void ScrollDown(int lines);

    // Typing format, kept for the sender; the view never applies it.
    void SetBold(BOOL b) { m_bBold = b; }
    void SetItalic(BOOL b) { m_bItalic = b; }
    void SetUnderline(BOOL b) { m_bUnderline = b; }
    BOOL IsBold() const { return m_bBold; }
    BOOL IsItalic() const { return m_bItalic; }
    BOOL IsUnderline() const { return m_bUnderline; }
    void SetColor(COLORREF color) { m_crColor = color; }  // 0xFF000000: automatic
    COLORREF GetColor() const;
    BOOL IsCustomColor() const { return m_crColor != 0xFF000000; }

    CEditDoc* GetDocument() const { return static_cast<CEditDoc*>(m_pDocument); }
    using CRichEditView::GetContextMenu;
    // Shows sub-menu nContextSubMenu of menu nContextMenuId at point (client
    // coordinates), owned by the topmost ancestor; returns null.
    virtual HMENU GetContextMenu(CPoint point);

protected:
    HWND GetTopParent(HWND hWnd);
    // Each embedded object that is a smiley, in the control's order, with its code.
    void ForEachSmiley(const std::function<void(const REOBJECT&, const char*)>& visit);
    void ApplyControlSettings();
    void StreamIn(const wchar_t* text, int format);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    COLORREF m_crColor;
    BOOL m_bBold;
    BOOL m_bItalic;
    BOOL m_bUnderline;
    UINT nContextMenuId;
    int nContextSubMenu;
    BOOL m_bInitialised;
    CUSTOM_UI_DATA* m_pCustomUI;
};

}  // namespace mfc
