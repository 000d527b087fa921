// The rich-edit view with smileys.
#include <lmshell/RichEditViewEx.h>
#include <lmshell/SmileyCodes.h>

#include <afxdisp.h>
#include <richole.h>

#include <cstring>
#include <functional>

namespace mfc {

namespace {

// The process's hold on "RICHED20.DLL", freed at process end.
struct _AFX_RICHEDITEX_STATE {
    // Null until AfxInitRichEditEx has loaded the library. The destructor frees only what was
    // loaded.
    HMODULE m_hInstRichEdit20 = nullptr;
    ~_AFX_RICHEDITEX_STATE() {
        if (m_hInstRichEdit20)
            ::FreeLibrary(m_hInstRichEdit20);
    }
};

// The static is built on the first call, so a process that never asks for it registers no
// destructor.
_AFX_RICHEDITEX_STATE& RichEditState() {
    static _AFX_RICHEDITEX_STATE state;
    return state;
}

// Hands one bitmap to OLE; GetData gives a duplicate, so the bitmap stays
// its owner's.
class CImageDataObject : public IDataObject {
public:
    virtual ~CImageDataObject() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // Both interfaces come from the same base pointer. The reference added here belongs to the
        // caller, and an unknown interface must leave a null pointer behind, as COM requires.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const LONG refs = ::InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM* pmedium) override {
        HANDLE copy = ::OleDuplicateData(m_medium.hBitmap, CF_BITMAP, 0);
        if (!copy)
            return E_HANDLE;
        pmedium->tymed = TYMED_GDI;
        pmedium->hBitmap = static_cast<HBITMAP>(copy);
        // With no release object named, the receiver frees the duplicate itself through
        // ReleaseStgMedium.
        pmedium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    // The structures are copied but the handle inside is not duplicated, so the bitmap must stay
    // alive for as long as GetData may be called.
    STDMETHODIMP SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL) override {
        m_format = *pformatetc;
        m_medium = *pmedium;
        return S_OK;
    }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    FORMATETC m_format = {};
    STGMEDIUM m_medium = {};

private:
    // Starts at zero, not one: whoever creates the object must call AddRef before passing it on,
    // as InsertBitmap does. Otherwise the first AddRef and Release pair made by a callee would
    // delete it.
    LONG m_refs = 0;
};

// A read position over text held by the caller: bytes moves forward as left falls, and nothing is
// copied or owned.
struct StreamSource {
    const BYTE* bytes;
    LONG left;
};

// The control calls this repeatedly until it gets a count of zero. With 10000 bytes left and cb at
// 4096, the calls give 4096, 4096, 1808 and then 0, which ends the stream.
DWORD CALLBACK StreamInProc(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const LONG count = std::min(cb, source->left);
    memcpy(buffer, source->bytes, static_cast<size_t>(count));
    source->bytes += count;
    source->left -= count;
    *pcb = count;
    return 0;
}

// The buffer belongs to the caller of GetTextW; written counts bytes and never passes capacity.
struct StreamSink {
    BYTE* buffer;
    int capacity;  // bytes, even
    int written;
};

// Copies what still fits. With a capacity of 10 and chunks of 8, the first call stores 8 bytes,
// the second 2 and later ones none. The full cb is reported each time so that the control doesn't
// take a short count for a failure.
DWORD CALLBACK StreamOutProc(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* sink = reinterpret_cast<StreamSink*>(cookie);
    const int room = sink->capacity - sink->written;
    const int count = std::min(static_cast<int>(cb), room);
    if (count > 0) {
        memcpy(sink->buffer + sink->written, buffer, static_cast<size_t>(count));
        sink->written += count;
    }
    *pcb = cb;  // the rest is dropped
    return 0;
}

// The unsigned comparison also turns away a negative index stored by InsertBitmap: -1 becomes
// 0xFFFFFFFF, which is past the table and gives null.
const char* SmileyCode(DWORD user) { return user < static_cast<DWORD>(kSmileyCount) ? g_smileyCodes[user][0] : nullptr; }

}  // namespace

// MFC's own rich-edit setup comes first, then the library that registers the "RichEdit20A" window
// class. Later calls reuse the loaded module; after a failed load the handle is still null, so the
// next call tries again.
BOOL AfxInitRichEditEx() {
    if (!AfxInitRichEdit())
        return FALSE;
    _AFX_RICHEDITEX_STATE& state = RichEditState();
    if (!state.m_hInstRichEdit20)
        state.m_hInstRichEdit20 = ::LoadLibraryA("RICHED20.DLL");
    return state.m_hInstRichEdit20 != nullptr;
}

IMPLEMENT_DYNCREATE(CEditDoc, CRichEditDoc)
IMPLEMENT_DYNCREATE(CEditCntrItem, CRichEditCntrItem)
IMPLEMENT_DYNCREATE(CRichEditViewEx, CRichEditView)

BEGIN_MESSAGE_MAP(CRichEditViewEx, CRichEditView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_INITIALUPDATE, &CRichEditViewEx::OnInitialUpdate)
END_MESSAGE_MAP()

CRichEditViewEx::CRichEditViewEx()
    : m_crColor(0xFF000000), m_bBold(FALSE), m_bItalic(FALSE), m_bUnderline(FALSE), nContextMenuId(0),
      nContextSubMenu(0), m_bInitialised(FALSE), m_pCustomUI(nullptr) {}

CRichEditViewEx::~CRichEditViewEx() = default;

// The library must be loaded before the window is created, or its class would be unknown. The
// class name is set after the base call because the base fills in its own.
BOOL CRichEditViewEx::PreCreateWindow(CREATESTRUCT& cs) {
    if (!AfxInitRichEditEx())
        return FALSE;
    if (!CRichEditView::PreCreateWindow(cs))
        return FALSE;
    cs.lpszClass = "RichEdit20A";
    cs.lpszName = nullptr;
    cs.cx = 100;
    cs.cy = 100;
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

// Shared by OnCreate and by OnInitialUpdate for a control that did not go through OnCreate. The
// event mask is replaced as a whole, and without it the control would not send these
// notifications; the options are only added to those already set.
void CRichEditViewEx::ApplyControlSettings() {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.LimitText(static_cast<long>(lMaxSize));
    ctrl.SetEventMask(ENM_SELCHANGE | ENM_SCROLL | ENM_CHANGE);
    ctrl.SetOptions(ECOOP_OR, ECO_AUTOWORDSELECTION);
    WrapChanged();
}

int CRichEditViewEx::OnCreate(LPCREATESTRUCT lpcs) {
    if (CRichEditView::OnCreate(lpcs) == -1)
        return -1;
    DragAcceptFiles();
    ApplyControlSettings();
    // The font is read here once, so m_pCustomUI has to be set before the window is created to
    // have an effect.
    if (m_pCustomUI && m_pCustomUI->hFont)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pCustomUI->hFont), TRUE);
    return 0;
}

void CRichEditViewEx::OnDestroy() { CRichEditView::OnDestroy(); }

LRESULT CRichEditViewEx::OnInitialUpdate(WPARAM wParam, LPARAM) {
    // The flag limits the setup to the first WM_INITIALUPDATE, while the base class handler runs
    // for each one.
    if (!m_bInitialised) {
        m_bInitialised = TRUE;
        if (wParam)
            ApplyControlSettings();  // a control this view took over
    }
    CRichEditView::OnInitialUpdate();
    return 0;
}

// Feeds the text to the control through StreamInProc; format decides whether it replaces
// everything or only the selection. Null counts as empty text. The length is in bytes without the
// terminator: "abc" gives 6.
void CRichEditViewEx::StreamIn(const wchar_t* text, int format) {
    if (!text)
        text = L"";
    StreamSource source = {reinterpret_cast<const BYTE*>(text), static_cast<LONG>(wcslen(text) * sizeof(wchar_t))};
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, &StreamInProc};
    // SendMessage returns only when the stream has been read, so source and stream may live on
    // this stack frame.
    SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream));
}

void CRichEditViewEx::SetTextW(const wchar_t* text) {
    // Without SFF_SELECTION the stream replaces the whole content.
    StreamIn(text, SF_TEXT | SF_UNICODE);
    GetRichEditCtrl().SetSel(0, 0);
}

// Appends the text and returns the new length. The length called here is the member below, which
// adds the smiley codes, so position can lie past the control's last character; the control then
// puts the caret at the end.
int CRichEditViewEx::PutTextW(const wchar_t* text) {
    const int position = GetWindowTextLengthA();
    GetRichEditCtrl().SetSel(position, position);
    StreamIn(text, SF_TEXT | SF_UNICODE | SFF_SELECTION);
    return GetWindowTextLengthA();
}

// Wraps the bitmap in a static OLE object and puts it at the selection. The caller keeps the
// bitmap, since the object is built from a duplicate. Failures end in a COleException.
void CRichEditViewEx::InsertBitmap(HBITMAP bitmap, int index) {
    if (!m_lpRichEditOle)
        AfxThrowOleException(E_UNEXPECTED);
    auto* data = new CImageDataObject;
    data->AddRef();
    STGMEDIUM medium = {};
    medium.tymed = TYMED_GDI;
    medium.hBitmap = bitmap;
    FORMATETC format = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    data->SetData(&format, &medium, FALSE);

    // The pointers start as null and each step runs only if the one before succeeded, so the
    // cleanup below can release exactly what was made.
    IOleClientSite* site = nullptr;
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    IOleObject* object = nullptr;
    HRESULT hr = m_lpRichEditOle->GetClientSite(&site);
    // TRUE lets the memory go with the last reference to the lock bytes. The storage lives in this
    // memory, so no file is created.
    if (SUCCEEDED(hr))
        hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (SUCCEEDED(hr))
        hr = ::StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage);
    if (SUCCEEDED(hr))
        hr = ::OleCreateStaticFromData(data, IID_IOleObject, OLERENDER_FORMAT, &format, site, storage,
                                       reinterpret_cast<void**>(&object));
    if (SUCCEEDED(hr))
        hr = ::OleSetContainedObject(object, TRUE);
    if (SUCCEEDED(hr)) {
        REOBJECT reobject = {};
        reobject.cbStruct = sizeof reobject;
        // The object replaces the current selection, so the caller has to place the caret first.
        reobject.cp = REO_CP_SELECTION;
        object->GetUserClassID(&reobject.clsid);
        reobject.poleobj = object;
        reobject.pstg = storage;
        reobject.polesite = site;
        reobject.dvaspect = DVASPECT_CONTENT;
        reobject.dwFlags = 0;
        // This index is the only link from the object back to its text code; ForEachSmiley reads
        // it to look the code up.
        reobject.dwUser = static_cast<DWORD>(index);
        hr = m_lpRichEditOle->InsertObject(&reobject);
    }
    // These are the local references only. The control holds its own on what it accepted.
    if (object)
        object->Release();
    if (site)
        site->Release();
    if (storage)
        storage->Release();
    if (bytes)
        bytes->Release();
    data->Release();
    // Thrown last, because leaving earlier would leak the interfaces above.
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

// Visits the objects whose dwUser maps to a smiley code and passes over the others. The count is
// read once, so visit must not add or remove objects, though it may change the text around them.
void CRichEditViewEx::ForEachSmiley(const std::function<void(const REOBJECT&, const char*)>& visit) {
    if (!m_lpRichEditOle)
        return;
    const LONG count = m_lpRichEditOle->GetObjectCount();
    for (LONG i = 0; i < count; ++i) {
        REOBJECT reobject = {};
        reobject.cbStruct = sizeof reobject;
        // Without interfaces in the answer there is nothing to release after each object.
        if (FAILED(m_lpRichEditOle->GetObject(i, &reobject, REO_GETOBJ_NO_INTERFACES)))
            continue;
        if (const char* code = SmileyCode(reobject.dwUser))
            visit(reobject, code);
    }
}

// Takes the window's own text length and adds the length of the code of each smiley. The global
// function needs its "::", as this member hides it.
int CRichEditViewEx::GetWindowTextLengthA() {
    int length = ::GetWindowTextLengthA(m_hWnd);
    ForEachSmiley([&](const REOBJECT&, const char* code) { length += static_cast<int>(strlen(code)); });
    return length;
}

// Fills the buffer with UTF-16 text. Both capacity and the result are in bytes, and no terminator
// is added, so the caller must use the returned count.
int CRichEditViewEx::GetTextW(wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    // Each object's position is read when its turn comes: the codes before it move it.
    ForEachSmiley([&](const REOBJECT& reobject, const char* code) {
        // The empty selection inserts the code in front of the object instead of replacing it.
        // With objects at 2 and 5 and a first code of two characters, the second is found at 7.
        GetRichEditCtrl().SetSel(reobject.cp, reobject.cp);
        SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(code));
    });
    // Whole UTF-16 units only.
    StreamSink sink = {reinterpret_cast<BYTE*>(buffer), capacity & ~1, 0};
    // An odd capacity is rounded down: 7 bytes become 6, room for three units.
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&sink), 0, &StreamOutProc};
    SendMessage(EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
    return sink.written;
}

void CRichEditViewEx::ScrollDown(int lines) {
    for (int i = 0; i < lines; ++i) {
        // Read again for each line, because the previous step may have moved the position. A
        // window without a usable scroll bar ends the loop at once.
        SCROLLINFO info = {sizeof info, SIF_ALL};
        if (!::GetScrollInfo(m_hWnd, SB_VERT, &info) || info.nPage == 0 || info.nPos >= info.nMax)
            break;
        SendMessage(EM_SCROLL, SB_LINEDOWN);
    }
}

COLORREF CRichEditViewEx::GetColor() const {
    // The value set in the constructor means no colour was chosen. RGB leaves the top byte zero,
    // so it can't collide with a real colour.
    return m_crColor == 0xFF000000 ? ::GetSysColor(COLOR_WINDOWTEXT) : m_crColor;
}

// GetParent also gives the owner of a popup window, so the climb goes through owners too. A window
// with neither is returned itself.
HWND CRichEditViewEx::GetTopParent(HWND hWnd) {
    HWND top = hWnd;
    for (HWND parent = ::GetParent(top); parent; parent = ::GetParent(parent))
        top = parent;
    return top;
}

// Shows the menu itself and returns null on both paths, so a caller gets no handle to track or
// destroy. The point arrives in client coordinates; the chosen command goes to the topmost parent.
HMENU CRichEditViewEx::GetContextMenu(CPoint point) {
    ClientToScreen(&point);
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nContextMenuId), RT_MENU);
    HMENU menu = ::LoadMenuA(module, MAKEINTRESOURCEA(nContextMenuId));
    if (!menu)
        return nullptr;
    if (HMENU popup = ::GetSubMenu(menu, nContextSubMenu))
        ::TrackPopupMenu(popup, 0, point.x, point.y, 0, GetTopParent(m_hWnd), nullptr);
    ::DestroyMenu(menu);
    return nullptr;
}

}  // namespace mfc
