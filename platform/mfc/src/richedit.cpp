// The rich-edit view, its document and item; pastes and drops filtered by
// the view's QueryAcceptData.
#include "afximpl.h"

#include <afxrich.h>

#include <string>

namespace {

// Hosts a rich-edit control as a view and sends pastes and drops through one filter before any
// text is inserted. Paste messages, keys and commands end in PasteFiltered, drops in
// RichDropTarget::Drop; both ask QueryAcceptData, which may change the format or refuse, and then
// call InsertDataObject. That method fetches the data as global memory and replaces the selection
// with it. The control's OLE interface and the drop target are set up once the control answers,
// and released when its window is destroyed. Reference counts govern the COM objects, so the drop
// target is detached from the view before the view lets go of it.
CLIPFORMAT RtfFormat() { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(CF_RTF)); }
CLIPFORMAT RtoFormat() { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(CF_RETEXTOBJ)); }

// Requests in this code are for the whole content in global memory, the one medium GlobalBytes can
// read.
FORMATETC GlobalFormat(CLIPFORMAT cf) { return {cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool Offers(IDataObject* pData, CLIPFORMAT cf) {
    FORMATETC format = GlobalFormat(cf);
    // Only S_OK counts. S_FALSE is a success code too, so a SUCCEEDED test would take a "no" for a
    // yes.
    return pData->QueryGetData(&format) == S_OK;
}

// The bytes of an HGLOBAL up to its first zero unit (of unitSize bytes) or its end.
std::string GlobalBytes(HGLOBAL hGlobal, size_t unitSize) {
    std::string bytes;
    const auto* data = static_cast<const char*>(::GlobalLock(hGlobal));
    if (!data)
        return bytes;
    // The size is rounded down to whole units, so 7 bytes of two-byte text are read as 6. The
    // block may be larger than its text, which is why the search for a terminator is needed as
    // well.
    const size_t size = ::GlobalSize(hGlobal) / unitSize * unitSize;
    size_t end = 0;
    // Whole units are tested, not single bytes. In 41 00 42 00 00 00 with unitSize 2 the search
    // passes the zero at byte 1 and stops at 4, keeping both characters.
    for (; end + unitSize <= size; end += unitSize) {
        bool zero = true;
        for (size_t i = 0; i < unitSize; ++i)
            zero = zero && data[end + i] == 0;
        if (zero)
            break;
    }
    bytes.assign(data, end);
    ::GlobalUnlock(hGlobal);
    return bytes;
}

// Read position for ReadStream. The string is borrowed and must live until StreamIn returns;
// offset never exceeds its size.
struct StreamSource {
    const std::string* bytes;
    size_t offset;
};

// The control calls this repeatedly until it gets zero bytes. With 10000 bytes and a 4096-byte
// buffer it delivers 4096, 4096, 1808 and then 0.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const size_t left = source->bytes->size() - source->offset;
    const size_t count = std::min(left, static_cast<size_t>(cb));
    memcpy(buffer, source->bytes->data() + source->offset, count);
    source->offset += count;
    *pcb = static_cast<LONG>(count);
    // Zero means "no error" and not "finished"; the end shows only in the count.
    return 0;
}

// A heap object with one interface: reference counting and QueryInterface.
template <class Interface>
class SingleInterface : public Interface {
public:
    explicit SingleInterface(const IID& iid) : m_iid(iid) {}
    // Release deletes through this base type, so the destructor has to be virtual for derived
    // classes to be destroyed properly.
    virtual ~SingleInterface() = default;
    // Knows IUnknown and the one interface given to the constructor. A successful answer carries a
    // new reference, which the caller must release.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, m_iid)) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is kept in a local because the object may be gone when it is returned.
        LONG refs = ::InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

private:
    // Held by reference, so the IID must outlive the object; the system's constants do.
    const IID& m_iid;
    // The creator starts with the first reference and gives it up with Release, not delete.
    LONG m_refs = 1;
};

// The clipboard as a data object, for threads where OLE is not started.
class ClipboardData : public SingleInterface<IDataObject> {
public:
    ClipboardData() : SingleInterface(IID_IDataObject) {}
    // Clipboard handles belong to the clipboard and are valid only while it is open, so the caller
    // gets a copy. With pUnkForRelease null, ReleaseStgMedium frees that copy.
    STDMETHODIMP GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override {
        if (!(pformatetcIn->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        if (!::OpenClipboard(nullptr))
            return CLIPBRD_E_CANT_OPEN;
        // This stays the result if the format is absent or if allocating or locking fails.
        HRESULT hr = DV_E_FORMATETC;
        if (HANDLE hData = ::GetClipboardData(pformatetcIn->cfFormat)) {
            const SIZE_T size = ::GlobalSize(hData);
            HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
            void* from = ::GlobalLock(hData);
            void* to = copy ? ::GlobalLock(copy) : nullptr;
            if (from && to) {
                memcpy(to, from, size);
                pmedium->tymed = TYMED_HGLOBAL;
                pmedium->hGlobal = copy;
                pmedium->pUnkForRelease = nullptr;
                hr = S_OK;
            }
            if (to)
                ::GlobalUnlock(copy);
            if (from)
                ::GlobalUnlock(hData);
            // A copy that wasn't handed over still belongs to this method and is freed here.
            if (hr != S_OK && copy)
                ::GlobalFree(copy);
        }
        ::CloseClipboard();
        return hr;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // The clipboard needn't be opened for this question. Only the format is looked at; the medium
    // is checked by GetData.
    STDMETHODIMP QueryGetData(FORMATETC* pformatetc) override {
        return ::IsClipboardFormatAvailable(pformatetc->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) override {
        pformatetcOut->ptd = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Whether a key is down in the message's key state.
bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Rich Edit 2.0

BOOL AFXAPI AfxInitRichEdit() {
    // The library is loaded on the first call and the outcome, failure included, is kept for later
    // ones. It stays loaded because the control's window class lives in it.
    static HMODULE module = ::LoadLibraryA("RICHED20.DLL");
    return module != nullptr;
}

BOOL AFXAPI AfxInitRichEdit2() { return AfxInitRichEdit(); }

/////////////////////////////////////////////////////////////////////////////
// CRichEditCntrItem, CRichEditDoc

IMPLEMENT_DYNCREATE(CRichEditCntrItem, CCmdTarget)

CRichEditCntrItem::CRichEditCntrItem(REOBJECT* preo, CRichEditDoc* pContainer)
    : m_lpObject(preo ? preo->poleobj : nullptr), m_pDocument(pContainer), m_dwUser(preo ? preo->dwUser : 0) {
    // The item holds its own reference to the OLE object, balanced in the destructor. A null
    // description gives an item without an object.
    if (m_lpObject)
        m_lpObject->AddRef();
}

CRichEditCntrItem::~CRichEditCntrItem() {
    if (m_lpObject)
        m_lpObject->Release();
}

IMPLEMENT_DYNAMIC(CRichEditDoc, CDocument)

CRichEditCntrItem* CRichEditDoc::CreateClientItem(REOBJECT* preo) const {
    return new CRichEditCntrItem(preo, const_cast<CRichEditDoc*>(this));
}

// Looks at the first view only and relies on it being a CRichEditView, since the cast makes no
// check.
CRichEditView* CRichEditDoc::GetView() const {
    POSITION pos = GetFirstViewPosition();
    return pos ? static_cast<CRichEditView*>(GetNextView(pos)) : nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// The view's drop target: every drop passes through QueryAcceptData.

namespace {

// OLE may hold a reference longer than the view exists. Detach therefore clears m_pView, and the
// methods that use the view test it first.
class RichDropTarget : public SingleInterface<IDropTarget> {
public:
    explicit RichDropTarget(CRichEditView* pView) : SingleInterface(IID_IDropTarget), m_pView(pView) {}
    void Detach() { m_pView = nullptr; }

    STDMETHODIMP DragEnter(IDataObject* pDataObj, DWORD, POINTL, DWORD* pdwEffect) override {
        // The filter is asked once on entry, with bReally FALSE, and the answer is kept, because
        // DragOver gets no data object to ask about.
        m_bAccept = Ask(pDataObj, FALSE, nullptr);
        *pdwEffect = Effect(*pdwEffect);
        return S_OK;
    }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD* pdwEffect) override {
        *pdwEffect = Effect(*pdwEffect);
        return S_OK;
    }
    STDMETHODIMP DragLeave() override {
        m_bAccept = FALSE;
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject* pDataObj, DWORD, POINTL pt, DWORD* pdwEffect) override {
        m_bAccept = FALSE;
        CLIPFORMAT cf = 0;
        // The filter is asked again, now with bReally TRUE, and its choice of format comes back in
        // cf.
        if (!m_pView || !Ask(pDataObj, TRUE, &cf)) {
            *pdwEffect = DROPEFFECT_NONE;
            return S_OK;
        }
        BOOL inserted = FALSE;
        try {
            // The text goes where it was dropped.
            CPoint point(pt.x, pt.y);
            // OLE gives the drop point in screen coordinates, while CharFromPos expects the
            // control's own.
            m_pView->ScreenToClient(&point);
            CRichEditCtrl& ctrl = m_pView->GetRichEditCtrl();
            const long cp = ctrl.CharFromPos(point);
            if (cp >= 0)
                ctrl.SetSel(cp, cp);
            // The insertion replaces the current selection, so the caret had to be placed at the
            // drop point first.
            inserted = m_pView->InsertDataObject(pDataObj, cf);
        }
        // No exception may pass into OLE, which called this method. After one, inserted is still
        // FALSE and the source is told that nothing was dropped.
        AFX_CATCH_ALL_TRACE("rich-edit drop")
        *pdwEffect = inserted ? ((*pdwEffect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    BOOL Ask(IDataObject* pDataObj, BOOL bReally, CLIPFORMAT* pcf) {
        if (!m_pView || !pDataObj)
            return FALSE;
        // The view's paste type is the suggestion the filter starts from; 0 leaves the choice to
        // InsertDataObject.
        CLIPFORMAT cf = static_cast<CLIPFORMAT>(m_pView->m_nPasteType);
        HRESULT hr = E_UNEXPECTED;
        try {
            hr = m_pView->QueryAcceptData(pDataObj, &cf, RECO_DROP, bReally, nullptr);
        }
        AFX_CATCH_ALL_TRACE("rich-edit drop filter")
        if (pcf)
            *pcf = cf;
        // Any result except S_OK refuses the data, S_FALSE included, and so does an exception,
        // because hr starts as an error.
        return hr == S_OK;
    }
    DWORD Effect(DWORD allowed) const {
        if (!m_bAccept)
            return DROPEFFECT_NONE;
        // Copy is preferred, so the source keeps its text. Copy and move allowed (3) gives copy
        // (1), move alone (2) gives move, and link alone (4) gives 0, no drop.
        return (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : (allowed & DROPEFFECT_MOVE);
    }

    CRichEditView* m_pView;
    BOOL m_bAccept = FALSE;
};

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CRichEditView

IMPLEMENT_DYNCREATE(CRichEditView, CCtrlView)

const ULONG CRichEditView::lMaxSize = 0xFFFFFFF;

BEGIN_MESSAGE_MAP(CRichEditView, CCtrlView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_EDIT_CUT, &CRichEditView::OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, &CRichEditView::OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, &CRichEditView::OnEditPaste)
    ON_COMMAND(ID_EDIT_CLEAR, &CRichEditView::OnEditClear)
    ON_COMMAND(ID_EDIT_UNDO, &CRichEditView::OnEditUndo)
    ON_COMMAND(ID_EDIT_SELECT_ALL, &CRichEditView::OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CRichEditView::OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CRichEditView::OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, &CRichEditView::OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CRichEditView::OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CRichEditView::OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CRichEditView::OnUpdateNeedText)
END_MESSAGE_MAP()

CRichEditView::CRichEditView()
    : CCtrlView("RichEdit20A", AFX_WS_DEFAULT_VIEW | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                                   ES_MULTILINE | ES_NOHIDESEL),
      m_nWordWrap(WrapToWindow), m_nBulletIndent(720), m_nPasteType(0), m_lpRichEditOle(nullptr),
      m_pDropTarget(nullptr) {}

// After a normal OnDestroy both pointers are null here; this covers a view whose window never went
// through it.
CRichEditView::~CRichEditView() {
    if (m_pDropTarget) {
        static_cast<RichDropTarget*>(m_pDropTarget)->Detach();
        m_pDropTarget->Release();
    }
    if (m_lpRichEditOle)
        m_lpRichEditOle->Release();
}

// The window class in the constructor is registered by the rich-edit library, so the library must
// be loaded before the window is created. FALSE stops the creation.
BOOL CRichEditView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!AfxInitRichEdit())
        return FALSE;
    return CCtrlView::PreCreateWindow(cs);
}

int CRichEditView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CCtrlView::OnCreate(lpcs) == -1)
        return -1;
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.LimitText(static_cast<long>(lMaxSize));
    // The control sends these notifications to its parent only if they are switched on here.
    ctrl.SetEventMask(ENM_SELCHANGE | ENM_CHANGE | ENM_SCROLL);
    WrapChanged();
    SetUpControl();
    return 0;
}

void CRichEditView::PreSubclassWindow() {
    CCtrlView::PreSubclassWindow();
    // A control taken over by subclassing exists already; one being created
    // answers nothing yet and is set up by OnCreate.
    SetUpControl();
}

void CRichEditView::SetUpControl() {
    // The OLE pointer doubles as the "done" mark, so the calls from PreSubclassWindow and OnCreate
    // set the control up only once.
    if (m_lpRichEditOle || !m_hWnd)
        return;
    m_lpRichEditOle = GetRichEditCtrl().GetIRichEditOle();
    // A control that can't answer yet leaves everything unset, and a later call tries again.
    if (!m_lpRichEditOle)
        return;
    // Drops reach the view's own target (the control's, if any, is replaced).
    if (!m_pDropTarget)
        m_pDropTarget = new RichDropTarget(this);
    ::RevokeDragDrop(m_hWnd);
    if (FAILED(::RegisterDragDrop(m_hWnd, m_pDropTarget)))
        TRACE("CRichEditView: no drop target (OLE not started)\n");
}

// The revocation comes first, while the window handle is valid, and makes OLE drop its reference.
// The pointers are then cleared so that the destructor doesn't release them twice.
void CRichEditView::OnDestroy() {
    ::RevokeDragDrop(m_hWnd);
    if (m_pDropTarget) {
        static_cast<RichDropTarget*>(m_pDropTarget)->Detach();
        m_pDropTarget->Release();
        m_pDropTarget = nullptr;
    }
    if (m_lpRichEditOle) {
        m_lpRichEditOle->Release();
        m_lpRichEditOle = nullptr;
    }
    CCtrlView::OnDestroy();
}

void CRichEditView::OnInitialUpdate() { CCtrlView::OnInitialUpdate(); }

void CRichEditView::WrapChanged() {
    // Line width 0 wraps at the window, 1 hardly ever.
    GetRichEditCtrl().SetTargetDevice(nullptr, m_nWordWrap == WrapNone ? 1 : 0);
}

// The default accepts everything and leaves the format alone. An override can refuse with another
// result or write the format it wants; bReally tells a real insertion from a mere question.
HRESULT CRichEditView::QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD, BOOL, HGLOBAL) { return S_OK; }

HMENU CRichEditView::GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*) { return nullptr; }

// Catches the ways a paste can reach the control directly, which would otherwise bypass
// QueryAcceptData.
LRESULT CRichEditView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PASTE:
        PasteFiltered();
        return 0;
    // Here wParam is the wanted clipboard format; 0 leaves the choice open, as with a plain paste.
    case EM_PASTESPECIAL:
        PasteFiltered(static_cast<CLIPFORMAT>(wParam));
        return 0;
    case WM_KEYDOWN:
        // Alt is excluded because AltGr arrives as Ctrl+Alt and may be typing a character.
        if ((wParam == 'V' && KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) ||
            (wParam == VK_INSERT && KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL))) {
            PasteFiltered();
            return 0;
        }
        break;
    // The key-down has already pasted, so the character that follows it is swallowed.
    case WM_CHAR:
        if (wParam == 0x16)  // the character of Ctrl+V
            return 0;
        break;
    default:
        break;
    }
    return CCtrlView::WindowProc(message, wParam, lParam);
}

BOOL CRichEditView::PasteFiltered(CLIPFORMAT cf) {
    IDataObject* pData = nullptr;
    // OleGetClipboard fails on a thread without OLE. The replacement starts with one reference, so
    // the single Release below suits either object.
    if (FAILED(::OleGetClipboard(&pData)) || !pData)
        pData = new ClipboardData;
    // A format asked for explicitly wins over the view's paste type; the filter may still replace
    // it.
    CLIPFORMAT format = cf ? cf : static_cast<CLIPFORMAT>(m_nPasteType);
    BOOL inserted = FALSE;
    if (QueryAcceptData(pData, &format, RECO_PASTE, TRUE, nullptr) == S_OK)
        inserted = InsertDataObject(pData, format);
    pData->Release();
    return inserted;
}

BOOL CRichEditView::InsertDataObject(LPDATAOBJECT lpdataobj, CLIPFORMAT cf) {
    if (!lpdataobj)
        return FALSE;
    const CLIPFORMAT rtf = RtfFormat();
    const CLIPFORMAT rto = RtoFormat();
    // Without a fixed format the richest one offered is taken. Data with both Unicode and plain
    // text goes in as Unicode; RTF beats either. A fixed format is not replaced if it is missing.
    if (cf == 0) {
        for (CLIPFORMAT candidate : {rtf, rto, static_cast<CLIPFORMAT>(CF_UNICODETEXT), static_cast<CLIPFORMAT>(CF_TEXT)}) {
            if (Offers(lpdataobj, candidate)) {
                cf = candidate;
                break;
            }
        }
    }
    if (cf != rtf && cf != rto && cf != CF_UNICODETEXT && cf != CF_TEXT)
        return FALSE;  // only text enters the control this way
    FORMATETC format = GlobalFormat(cf);
    STGMEDIUM medium = {};
    if (lpdataobj->GetData(&format, &medium) != S_OK)
        return FALSE;
    BOOL inserted = FALSE;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (cf == CF_UNICODETEXT) {
            std::string bytes = GlobalBytes(medium.hGlobal, sizeof(WCHAR));
            std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(WCHAR));
            // Code page 1200 is UTF-16. This message takes wide text even though the control was
            // created with the ANSI class, so no characters are lost in a conversion. ST_SELECTION
            // limits it to the selection.
            SETTEXTEX settings = {ST_SELECTION | ST_KEEPUNDO, 1200};
            SendMessage(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>(text.c_str()));
            inserted = TRUE;
        } else if (cf == CF_TEXT) {
            std::string text = GlobalBytes(medium.hGlobal, 1);
            GetRichEditCtrl().ReplaceSel(text.c_str(), TRUE);
            inserted = TRUE;
        } else {
            std::string rtfText = GlobalBytes(medium.hGlobal, 1);
            // Text and read position live on the stack, which is enough because StreamIn finishes
            // before it returns.
            StreamSource source = {&rtfText, 0};
            EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, &ReadStream};
            GetRichEditCtrl().StreamIn(SF_RTF | SFF_SELECTION, stream);
            // StreamIn works on this very structure, so dwError tells whether reading failed.
            inserted = stream.dwError == 0;
        }
    }
    ::ReleaseStgMedium(&medium);
    return inserted;
}

void CRichEditView::OnEditCut() { GetRichEditCtrl().Cut(); }
void CRichEditView::OnEditCopy() { GetRichEditCtrl().Copy(); }
void CRichEditView::OnEditPaste() { PasteFiltered(); }
void CRichEditView::OnEditClear() { GetRichEditCtrl().Clear(); }
void CRichEditView::OnEditUndo() { GetRichEditCtrl().Undo(); }
void CRichEditView::OnEditSelectAll() { GetRichEditCtrl().SetSel(0, -1); }

// Shared by Cut, Copy and Clear. A bare caret reports equal ends, such as 5 and 5, and disables
// them.
void CRichEditView::OnUpdateNeedSel(CCmdUI* pCmdUI) {
    long start = 0;
    long end = 0;
    GetRichEditCtrl().GetSel(start, end);
    pCmdUI->Enable(start != end);
}

// Looks only at the clipboard's formats and doesn't ask QueryAcceptData, so an enabled Paste may
// still be refused.
void CRichEditView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_UNICODETEXT) ||
                   ::IsClipboardFormatAvailable(RtfFormat()));
}

void CRichEditView::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(GetRichEditCtrl().CanUndo()); }

void CRichEditView::OnUpdateNeedText(CCmdUI* pCmdUI) { pCmdUI->Enable(GetRichEditCtrl().GetTextLength() > 0); }
