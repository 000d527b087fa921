#pragma once
// The rich-edit view on the Rich Edit 2.0 control, its document and its
// document item.

#include <afxext.h>
#include <afxdisp.h>

class CRichEditDoc;
class CRichEditView;

// An object embedded in a rich-edit view's text, as the document knows it.
class CRichEditCntrItem : public CCmdTarget {
    DECLARE_DYNCREATE(CRichEditCntrItem)
public:
    explicit CRichEditCntrItem(REOBJECT* preo = nullptr, CRichEditDoc* pContainer = nullptr);
    ~CRichEditCntrItem() override;

    CRichEditDoc* GetDocument() const { return m_pDocument; }
    LPOLEOBJECT m_lpObject;  // a reference held while the item lives
    CRichEditDoc* m_pDocument;
    DWORD m_dwUser;
};

// The document of a rich-edit view.
class CRichEditDoc : public CDocument {
    DECLARE_DYNAMIC(CRichEditDoc)
public:
    CRichEditDoc() = default;
    // The item for an object the control holds.
    virtual CRichEditCntrItem* CreateClientItem(REOBJECT* preo = nullptr) const;
    CRichEditView* GetView() const;
};

// Loads Rich Edit 2.0 (RICHED20.DLL) once per process; FALSE when it is missing.
BOOL AFXAPI AfxInitRichEdit();
BOOL AFXAPI AfxInitRichEdit2();

// A view that is a Rich Edit 2.0 control. Every paste (WM_PASTE, Ctrl+V,
// Shift+Insert, EM_PASTESPECIAL, the Edit/Paste command) and every drop on
// the view passes through QueryAcceptData, which chooses the clipboard
// format that is inserted or refuses the data; the layer inserts plain and
// rich text itself, so no OLE callback is needed in the control.
class CRichEditView : public CCtrlView {
    DECLARE_DYNCREATE(CRichEditView)
public:
    CRichEditView();
    ~CRichEditView() override;

    enum WordWrapType { WrapNone = 0, WrapToWindow = 1, WrapToTargetDevice = 2 };

    CRichEditCtrl& GetRichEditCtrl() const { return *reinterpret_cast<CRichEditCtrl*>(const_cast<CRichEditView*>(this)); }
    CRichEditDoc* GetDocument() const { return static_cast<CRichEditDoc*>(m_pDocument); }
    virtual void WrapChanged();

    // Whether data may enter the view. dwReco: RECO_PASTE, RECO_DROP, ...;
    // bReally FALSE only asks (while dragging). On S_OK *lpcfFormat names
    // the format to insert (0: the best of rich and plain text). Any other
    // result refuses the data. The default accepts.
    virtual HRESULT QueryAcceptData(LPDATAOBJECT lpdataobj, CLIPFORMAT* lpcfFormat, DWORD dwReco, BOOL bReally,
                                    HGLOBAL hMetaPict);
    virtual HMENU GetContextMenu(WORD seltyp, LPOLEOBJECT lpoleobj, CHARRANGE* lpchrg);

    // Inserts the data object's content of format cf (0: the best offered)
    // at the selection; FALSE when nothing could be inserted.
    BOOL InsertDataObject(LPDATAOBJECT lpdataobj, CLIPFORMAT cf);
    // The clipboard through QueryAcceptData (format 0: the view chooses).
    BOOL PasteFiltered(CLIPFORMAT cf = 0);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A control taken over by subclassing gets the same set-up as a created
    // one: its IRichEditOle and the view's drop target.
    void PreSubclassWindow() override;
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const ULONG lMaxSize;  // text limit of a new view
    int m_nWordWrap;
    int m_nBulletIndent;
    int m_nPasteType;  // a paste-special format chosen by the user, 0 for none
    IRichEditOle* m_lpRichEditOle;

protected:
    void SetUpControl();
    IDropTarget* m_pDropTarget;  // the view's own, registered while the window lives

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnEditClear();
    afx_msg void OnEditUndo();
    afx_msg void OnEditSelectAll();
    afx_msg void OnUpdateNeedSel(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNeedText(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
