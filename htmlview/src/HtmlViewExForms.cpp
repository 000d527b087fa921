// Form fields of the view's document and the post data of its forms.
#include "HtmlViewEx.h"

#include "PostData.h"

namespace {

// An interface pointer released at the end of its scope.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds and does not call AddRef, so the pointer
    // passed in must not be released elsewhere.
    explicit ComPtr(T* p) : m_p(p) {}
    ~ComPtr() {
        if (m_p)
            m_p->Release();
    }
    // A copy would hold the same single reference, and both destructors would release it.
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // Gives the address of the raw pointer for out parameters. It does not release what is held,
    // so use it only while the object is empty.
    T** operator&() { return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference to the caller and leaves null behind, so the destructor releases
    // nothing.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

// Asks for another interface of the same object. On success the result owns its own reference,
// independent of pUnknown; a null pUnknown counts as failure.
template <class T>
bool Query(IUnknown* pUnknown, REFIID iid, ComPtr<T>& result) {
    return pUnknown && SUCCEEDED(pUnknown->QueryInterface(iid, reinterpret_cast<void**>(&result))) && result;
}

// The name attribute of an element of the kind iid names.
bool ElementName(IDispatch* pItem, REFIID iid, BSTR* pName) {
    *pName = nullptr;
    // Query fails for an element of another kind, which is how a walk over the whole document
    // passes over them. The name is null until a getter fills it, so the caller can free it
    // whatever the outcome.
    if (IsEqualIID(iid, IID_IHTMLInputElement)) {
        ComPtr<IHTMLInputElement> pInput;
        return Query(pItem, iid, pInput) && SUCCEEDED(pInput->get_name(pName));
    }
    if (IsEqualIID(iid, IID_IHTMLSelectElement)) {
        ComPtr<IHTMLSelectElement> pSelect;
        return Query(pItem, iid, pSelect) && SUCCEEDED(pSelect->get_name(pName));
    }
    // Any iid other than the two above lands here, so callers must pass one of the three element
    // interfaces.
    ComPtr<IHTMLTextAreaElement> pTextArea;
    return Query(pItem, iid, pTextArea) && SUCCEEDED(pTextArea->get_name(pName));
}

// Exact comparison of a name from the page (null is empty) with ours.
bool SameName(BSTR name, const CStringW& wanted) {
    // SysStringLen gives 0 for null, so a missing name equals an empty one and wmemcmp never sees
    // a null pointer. Case counts: "Email" and "email" both have length 5 but differ in the first
    // character.
    const UINT length = ::SysStringLen(name);
    return length == static_cast<UINT>(wanted.GetLength()) &&
           (length == 0 || wmemcmp(name, wanted.GetString(), length) == 0);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// Post data

CString CHtmlViewEx::GetValueFromPostData(LPCTSTR lpszPostData, LPCTSTR lpszName) {
    if (!lpszPostData || !lpszName)
        return CString();
    const std::string value = lmhtml::ValueFromPostData(lpszPostData, lpszName);
    // Passing the length keeps the whole result even if it contains a zero character.
    return CString(value.data(), static_cast<int>(value.size()));
}

CString CHtmlViewEx::ProcessCharCodes(LPCTSTR lpszText) {
    if (!lpszText)
        return CString();
    const std::string text = lmhtml::ProcessCharCodes(lpszText);
    return CString(text.data(), static_cast<int>(text.size()));
}

char CHtmlViewEx::CharTokenToChar(const CString& strToken) {
    // The view borrows the buffer of strToken for the duration of the call. It needs char data, so
    // this compiles only where TCHAR is char.
    return lmhtml::CharTokenToChar(std::string_view(strToken.GetString(), strToken.GetLength()));
}

/////////////////////////////////////////////////////////////////////////////
// Document elements

IDispatch* CHtmlViewEx::GetElementByName(LPCTSTR lpszName, REFIID iidElement) {
    // GetHtmlDocument returns a reference that the caller must release; ComPtr does so on each
    // return path.
    ComPtr<IDispatch> pDocumentDispatch(GetHtmlDocument());
    ComPtr<IHTMLDocument2> pDocument;
    ComPtr<IHTMLElementCollection> pAll;
    long count = 0;
    if (!lpszName || !Query(pDocumentDispatch.Get(), IID_IHTMLDocument2, pDocument) ||
        FAILED(pDocument->get_all(&pAll)) || !pAll || FAILED(pAll->get_length(&count)))
        return nullptr;
    // Page names are UTF-16, so the wanted name is converted once, ahead of the loop.
    const CStringW wanted(lpszName);
    for (long i = 0; i < count; ++i) {
        VARIANT index;
        // Plain integers own no memory, so neither VARIANT needs clearing.
        index.vt = VT_I4;
        index.lVal = i;
        VARIANT none;
        none.vt = VT_I4;
        none.lVal = 0;
        ComPtr<IDispatch> pItem;
        // Items that cannot be had are skipped.
        if (FAILED(pAll->item(index, none, &pItem)) || !pItem)
            continue;
        BSTR name = nullptr;
        // The comparison has to finish before the name is freed. The first match in collection
        // order wins; later elements with the same name are not reached.
        const bool match = ElementName(pItem.Get(), iidElement, &name) && SameName(name, wanted);
        ::SysFreeString(name);
        if (match)
            return pItem.Detach();
    }
    return nullptr;
}

IDispatch* CHtmlViewEx::GetInputElementByName(LPCTSTR lpszName) {
    return GetElementByName(lpszName, IID_IHTMLInputElement);
}

IDispatch* CHtmlViewEx::GetSelectElementByName(LPCTSTR lpszName) {
    return GetElementByName(lpszName, IID_IHTMLSelectElement);
}

IDispatch* CHtmlViewEx::GetTextAreaElementByName(LPCTSTR lpszName) {
    return GetElementByName(lpszName, IID_IHTMLTextAreaElement);
}

BOOL CHtmlViewEx::SetInputTextValue(LPCTSTR lpszName, LPCTSTR lpszValue) {
    ComPtr<IDispatch> pElement(GetInputElementByName(lpszName));
    ComPtr<IHTMLInputElement> pInput;
    if (!Query(pElement.Get(), IID_IHTMLInputElement, pInput))
        return FALSE;
    // A null lpszValue becomes an empty string, which clears the field. The BSTR stays ours after
    // put_value and is freed whether or not the call succeeded.
    BSTR value = CString(lpszValue).AllocSysString();
    const HRESULT hr = pInput->put_value(value);
    ::SysFreeString(value);
    return SUCCEEDED(hr);
}

CString CHtmlViewEx::GetInputTextValue(LPCTSTR lpszName) {
    ComPtr<IDispatch> pElement(GetInputElementByName(lpszName));
    ComPtr<IHTMLInputElement> pInput;
    BSTR value = nullptr;
    // An empty result can mean a missing field, a failed read or a field that is really empty.
    if (!Query(pElement.Get(), IID_IHTMLInputElement, pInput) || FAILED(pInput->get_value(&value)))
        return CString();
    const CString result(value, static_cast<int>(::SysStringLen(value)));
    ::SysFreeString(value);
    return result;
}

void CHtmlViewEx::RemoveAllOptionElements_(IHTMLSelectElement* pSelect) {
    long count = 0;
    if (!pSelect || FAILED(pSelect->get_length(&count)))
        return;
    // Removing option 0 moves the rest down, so index 0 is right each time. With A, B and C,
    // removing index i instead would take A, then C, and leave B. The count is read once because
    // the length shrinks during the loop.
    for (long i = 0; i < count; ++i)
        pSelect->remove(0);
}

BOOL CHtmlViewEx::RemoveAllOptionElements(LPCTSTR lpszName) {
    ComPtr<IDispatch> pElement(GetSelectElementByName(lpszName));
    ComPtr<IHTMLSelectElement> pSelect;
    if (!Query(pElement.Get(), IID_IHTMLSelectElement, pSelect))
        return FALSE;
    RemoveAllOptionElements_(pSelect.Get());
    // TRUE tells that the select was found; it does not report on the single removals.
    return TRUE;
}

// Gets the factory from the window that holds the document. The caller owns the returned reference
// and must release it.
IHTMLOptionElementFactory* CHtmlViewEx::GetOptionElementFactory() {
    ComPtr<IDispatch> pDocumentDispatch(GetHtmlDocument());
    ComPtr<IHTMLDocument2> pDocument;
    ComPtr<IHTMLWindow2> pWindow;
    IHTMLOptionElementFactory* pFactory = nullptr;
    if (!Query(pDocumentDispatch.Get(), IID_IHTMLDocument2, pDocument) || FAILED(pDocument->get_parentWindow(&pWindow)) ||
        !pWindow || FAILED(pWindow->get_Option(&pFactory)))
        return nullptr;
    return pFactory;
}

BOOL CHtmlViewEx::AddOptionElement(LPCTSTR lpszSelectName, LPCTSTR lpszText, LPCTSTR lpszValue, BOOL bSelected,
                                   BOOL bDefaultSelected, long nIndex) {
    ComPtr<IDispatch> pElement(GetSelectElementByName(lpszSelectName));
    ComPtr<IHTMLSelectElement> pSelect;
    if (!Query(pElement.Get(), IID_IHTMLSelectElement, pSelect))
        return FALSE;
    ComPtr<IHTMLOptionElementFactory> pFactory(GetOptionElementFactory());
    if (!pFactory)
        return FALSE;
    // Braces are needed: with parentheses this line would declare a function taking a CString
    // parameter named lpszText. Null text or value becomes an empty string.
    COleVariant text{CString(lpszText)};
    COleVariant value{CString(lpszValue)};
    // COleVariant has constructors for short and long, so a BOOL, being an int, would be ambiguous
    // without the cast.
    COleVariant defaultSelected(static_cast<short>(bDefaultSelected), VT_I2);
    COleVariant selected(static_cast<short>(bSelected), VT_I2);
    ComPtr<IHTMLOptionElement> pOption;
    ComPtr<IHTMLElement> pOptionElement;
    // The factory yields an IHTMLOptionElement while add takes an IHTMLElement, hence the second
    // query. The option is not in the list until add succeeds.
    if (FAILED(pFactory->create(text, value, defaultSelected, selected, &pOption)) ||
        !Query(pOption.Get(), IID_IHTMLElement, pOptionElement))
        return FALSE;
    COleVariant before(nIndex, VT_I4);
    return SUCCEEDED(pSelect->add(pOptionElement.Get(), before));
}

BOOL CHtmlViewEx::SetCheck(LPCTSTR) { return FALSE; }
BOOL CHtmlViewEx::ClearCheck(LPCTSTR) { return FALSE; }
BOOL CHtmlViewEx::ClearSelection(LPCTSTR) { return FALSE; }
BOOL CHtmlViewEx::SetRadioSelected(LPCTSTR, int) { return FALSE; }
BOOL CHtmlViewEx::SetRadioDisabled(LPCTSTR, int) { return FALSE; }
BOOL CHtmlViewEx::SetOptionSelected(LPCTSTR, LPCTSTR) { return FALSE; }
BOOL CHtmlViewEx::SetButtonAction(LPCTSTR, LPCTSTR) { return FALSE; }
