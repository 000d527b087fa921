// The fake browser's automation (IWebBrowser2) and its fake HTML document
// with elements, a window and an option factory. These interfaces are
// large: built as C-style interface tables, each fake fills in the methods
// the view uses and leaves the others empty (a call of one is a fault).
#define CINTERFACE
#define COBJMACROS

#include <windows.h>

#include <docobj.h>
#include <exdisp.h>
#include <mshtml.h>

#include <cstddef>

#include "FakeState.h"

namespace fakes {
namespace {

// The object holding an interface member.
#define FAKE_OWNER(Object, member, pointer) \
    reinterpret_cast<Object*>(reinterpret_cast<char*>(pointer) - offsetof(Object, member))

// Takes the length from the BSTR's own prefix, so embedded null characters survive. A null BSTR,
// which COM treats as an empty string, gives an empty wstring.
std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Follows VT_BYREF | VT_VARIANT links until a variant with a value of its own is reached. Other
// by-reference types, such as VT_BYREF | VT_BSTR, are returned as they are, and a null pointer
// stays null, so callers test the result.
const VARIANT* Referenced(const VARIANT* pVar) {
    while (pVar && pVar->vt == (VT_BYREF | VT_VARIANT))
        pVar = pVar->pvarVal;
    return pVar;
}

// A null pointer reports VT_EMPTY, so a record does not tell an omitted argument from an empty
// one.
VARTYPE TypeOf(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    return pVar ? pVar->vt : static_cast<VARTYPE>(VT_EMPTY);
}

// Converts into a separate variant, which leaves the caller's argument untouched: VT_I4 5 gives
// "5". Null, empty and inconvertible values all give an empty string, which is why the callers
// also record the type.
std::wstring TextOf(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    if (!pVar || pVar->vt == VT_EMPTY)
        return std::wstring();
    VARIANT text;
    // VariantChangeType clears its destination before writing, so the variant must be valid by
    // then.
    VariantInit(&text);
    std::wstring result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(pVar), 0, VT_BSTR)))
        result = Text(text.bstrVal);
    // Frees the converted BSTR; `result` already holds its own copy.
    VariantClear(&text);
    return result;
}

// The numeric counterpart of TextOf. It returns 0 for null, empty and inconvertible values as well
// as for a real 0, and a VT_BOOL of VARIANT_TRUE comes out as -1.
long LongOf(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    if (!pVar || pVar->vt == VT_EMPTY)
        return 0;
    VARIANT number;
    VariantInit(&number);
    long result = 0;
    if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(pVar), 0, VT_I4)))
        result = number.lVal;
    VariantClear(&number);
    return result;
}

// Copies a one-dimensional byte array. Any other type, a null array or more dimensions gives an
// empty vector, the same as an array with no elements.
std::vector<unsigned char> BytesOf(const VARIANT* pVar) {
    pVar = Referenced(pVar);
    std::vector<unsigned char> bytes;
    if (!pVar || pVar->vt != (VT_ARRAY | VT_UI1) || !pVar->parray)
        return bytes;
    SAFEARRAY* pArray = pVar->parray;
    void* pData = nullptr;
    if (SafeArrayGetDim(pArray) != 1 || FAILED(SafeArrayAccessData(pArray, &pData)))
        return bytes;
    const auto* p = static_cast<const unsigned char*>(pData);
    // With a single dimension, the first bound's element count is the whole size. The copy has to
    // be made while the array is locked.
    bytes.assign(p, p + pArray->rgsabound[0].cElements);
    SafeArrayUnaccessData(pArray);
    return bytes;
}

// Gives the caller a newly allocated BSTR to free. The explicit length keeps embedded nulls, and
// an empty string becomes an allocated BSTR of length 0 rather than a null one; ElementName relies
// on that difference.
HRESULT SetText(BSTR* pResult, const std::wstring& text) {
    if (!pResult)
        return E_POINTER;
    *pResult = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

/////////////////////////////////////////////////////////////////////////////
// IWebBrowser2

struct Automation {
    // Callers hold the address of this member, and FAKE_OWNER gets back from it to the structure.
    // It must stay first: CreateAutomation returns the structure's address, which is then used as
    // the interface pointer.
    IWebBrowser2 browser;
    // The control that owns this automation. No reference is taken on it, since the control would
    // then keep itself alive.
    IUnknown* outer;
    // Borrowed: calls are written here and answers read from here, and DestroyAutomation leaves it
    // alone.
    BrowserState* state;
};

Automation* AutomationOf(IWebBrowser2* This) { return FAKE_OWNER(Automation, browser, This); }
// Appends to one list shared by the recorded methods, so the position in `calls` shows the order
// in which they were called.
void Record(IWebBrowser2* This, std::string call) { AutomationOf(This)->state->calls.push_back(std::move(call)); }

// The automation is part of the control's COM identity, so interface queries go to the control and
// reach the same set of interfaces from either pointer.
HRESULT STDMETHODCALLTYPE Browser_QueryInterface(IWebBrowser2* This, REFIID riid, void** ppv) {
    return IUnknown_QueryInterface(AutomationOf(This)->outer, riid, ppv);
}
// There is no count here: a reference to the automation is a reference to the control, which
// deletes the automation in its destructor.
ULONG STDMETHODCALLTYPE Browser_AddRef(IWebBrowser2* This) { return IUnknown_AddRef(AutomationOf(This)->outer); }
ULONG STDMETHODCALLTYPE Browser_Release(IWebBrowser2* This) { return IUnknown_Release(AutomationOf(This)->outer); }

// IDispatch: the GetProperty method (303) only.
HRESULT STDMETHODCALLTYPE Browser_Invoke(IWebBrowser2* This, DISPID dispid, REFIID, LCID, WORD flags,
                                         DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
    // The flags are a bit mask, so a call that combines DISPATCH_METHOD with DISPATCH_PROPERTYGET
    // is accepted too.
    if (dispid != 303 || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    const std::wstring name = TextOf(&params->rgvarg[0]);
    // Recorded before the result is looked at, so a request for an unknown property shows up as
    // well.
    Record(This, "Invoke 303");
    const auto& properties = AutomationOf(This)->state->properties;
    const auto found = properties.find(name);
    // The caller may pass no result. An unknown name leaves the result empty and still succeeds,
    // whereas Browser_GetProperty answers E_FAIL for it.
    if (result) {
        VariantInit(result);
        if (found != properties.end()) {
            result->vt = VT_BSTR;
            SetText(&result->bstrVal, found->second);
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Browser_GoBack(IWebBrowser2* This) {
    Record(This, "GoBack");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_GoForward(IWebBrowser2* This) {
    Record(This, "GoForward");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_Stop(IWebBrowser2* This) {
    Record(This, "Stop");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_Refresh2(IWebBrowser2* This, VARIANT* level) {
    // Writes type and value as "type:value": a VT_I4 of 3 gives "Refresh2 3:3", since VT_I4 is
    // itself 3, and a null level gives "Refresh2 0:0".
    Record(This, "Refresh2 " + std::to_string(TypeOf(level)) + ":" + std::to_string(LongOf(level)));
    return S_OK;
}

// Records a navigation whose url part is already filled in.
HRESULT RecordNavigation(IWebBrowser2* This, Navigation navigation, VARIANT* flags, VARIANT* target,
                         VARIANT* postData, VARIANT* headers) {
    // Each value is stored with its type, because the converted value alone cannot tell an absent
    // argument from a zero or an empty string.
    navigation.flagsType = TypeOf(flags);
    navigation.flags = LongOf(flags);
    navigation.targetType = TypeOf(target);
    navigation.target = TextOf(target);
    navigation.headersType = TypeOf(headers);
    navigation.headers = TextOf(headers);
    navigation.postDataType = TypeOf(postData);
    navigation.postData = BytesOf(postData);
    // Stores a copy with all strings and bytes already extracted, so the record stays valid after
    // the caller frees its variants.
    AutomationOf(This)->state->navigations.push_back(navigation);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Browser_Navigate(IWebBrowser2* This, BSTR url, VARIANT* flags, VARIANT* target,
                                           VARIANT* postData, VARIANT* headers) {
    Navigation navigation;
    navigation.method = "Navigate";
    // This method takes a plain BSTR; the type is filled in so that both navigation methods leave
    // records of the same shape.
    navigation.urlType = VT_BSTR;
    navigation.url = Text(url);
    return RecordNavigation(This, navigation, flags, target, postData, headers);
}

HRESULT STDMETHODCALLTYPE Browser_Navigate2(IWebBrowser2* This, VARIANT* url, VARIANT* flags, VARIANT* target,
                                            VARIANT* postData, VARIANT* headers) {
    Navigation navigation;
    navigation.method = "Navigate2";
    navigation.urlType = TypeOf(url);
    // Navigate2 also accepts a location as a byte array. Such a url goes to urlBytes and leaves
    // the text empty; anything else is converted to text.
    if (navigation.urlType == (VT_ARRAY | VT_UI1))
        navigation.urlBytes = BytesOf(url);
    else
        navigation.url = TextOf(url);
    return RecordNavigation(This, navigation, flags, target, postData, headers);
}

// Records every command, but only the zoom has an effect: its level is kept in the state between
// calls.
HRESULT STDMETHODCALLTYPE Browser_ExecWB(IWebBrowser2* This, OLECMDID command, OLECMDEXECOPT option, VARIANT* in,
                                         VARIANT* out) {
    BrowserState* state = AutomationOf(This)->state;
    ExecCall call;
    call.command = command;
    call.option = option;
    call.inType = TypeOf(in);
    call.in = LongOf(in);
    // Only the presence of the output argument is recorded, which tells a query from a plain
    // command.
    call.wantsOut = out != nullptr;
    state->execs.push_back(call);
    if (command == OLECMDID_ZOOM) {
        // Only an exact VT_I4 sets the level; an empty input leaves it alone, which makes the call
        // a pure query. Setting comes before reading, so a call with input 4 and an output stores
        // 4 and returns 4.
        if (call.inType == VT_I4)
            state->zoom = call.in;
        if (out) {
            // VariantInit overwrites without freeing, so the caller's variant must not own
            // anything when it is passed in.
            VariantInit(out);
            out->vt = VT_I4;
            out->lVal = state->zoom;
        }
    }
    return S_OK;
}

// Reports every command as supported and enabled, whatever the state holds.
HRESULT STDMETHODCALLTYPE Browser_QueryStatusWB(IWebBrowser2* This, OLECMDID command, OLECMDF* status) {
    Record(This, "QueryStatusWB " + std::to_string(command));
    *status = static_cast<OLECMDF>(OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Browser_get_Document(IWebBrowser2* This, IDispatch** document) {
    // The state holds the pointer CreateDocument returned. Reading it as IDispatch works because
    // the table of IHTMLDocument2 begins with IDispatch's methods.
    auto* pDocument = static_cast<IDispatch*>(AutomationOf(This)->state->document);
    // The added reference belongs to the caller. Without a document the call still succeeds and
    // returns null.
    if (pDocument)
        IDispatch_AddRef(pDocument);
    *document = pDocument;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Browser_get_LocationURL(IWebBrowser2* This, BSTR* url) {
    return SetText(url, AutomationOf(This)->state->locationUrl);
}

HRESULT STDMETHODCALLTYPE Browser_put_Left(IWebBrowser2* This, long left) {
    Record(This, "put_Left " + std::to_string(left));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_put_Silent(IWebBrowser2* This, VARIANT_BOOL silent) {
    // VARIANT_TRUE is -1, so switching it on is recorded as "put_Silent -1". put_Offline follows
    // the same rule.
    Record(This, "put_Silent " + std::to_string(silent));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_put_Offline(IWebBrowser2* This, VARIANT_BOOL offline) {
    Record(This, "put_Offline " + std::to_string(offline));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_get_TheaterMode(IWebBrowser2* This, VARIANT_BOOL* value) {
    Record(This, "get_TheaterMode");
    *value = VARIANT_TRUE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Browser_put_ToolBar(IWebBrowser2* This, int value) {
    Record(This, "put_ToolBar " + std::to_string(value));
    return S_OK;
}

// Stores the value as text, whatever its type: a VT_I4 of 42 is read back as the BSTR "42". The
// call list gets only the type, here "PutProperty 3", while the name and the value go into the
// property map.
HRESULT STDMETHODCALLTYPE Browser_PutProperty(IWebBrowser2* This, BSTR name, VARIANT value) {
    Record(This, "PutProperty " + std::to_string(value.vt));
    AutomationOf(This)->state->properties[Text(name)] = TextOf(&value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Browser_GetProperty(IWebBrowser2* This, BSTR name, VARIANT* value) {
    const auto& properties = AutomationOf(This)->state->properties;
    const auto found = properties.find(Text(name));
    // Done before the lookup is judged, so an unknown name leaves the caller with an empty variant
    // that can be cleared.
    VariantInit(value);
    if (found == properties.end())
        return E_FAIL;
    value->vt = VT_BSTR;
    return SetText(&value->bstrVal, found->second);
}

// Value-initialization sets every slot to null, and the assignments then fill in the supported
// ones. A method the view starts to use needs its function and a line here.
IWebBrowser2Vtbl MakeBrowserTable() {
    IWebBrowser2Vtbl table = {};
    table.QueryInterface = Browser_QueryInterface;
    table.AddRef = Browser_AddRef;
    table.Release = Browser_Release;
    table.Invoke = Browser_Invoke;
    table.GoBack = Browser_GoBack;
    table.GoForward = Browser_GoForward;
    table.Stop = Browser_Stop;
    table.Refresh2 = Browser_Refresh2;
    table.Navigate = Browser_Navigate;
    table.Navigate2 = Browser_Navigate2;
    table.ExecWB = Browser_ExecWB;
    table.QueryStatusWB = Browser_QueryStatusWB;
    table.get_Document = Browser_get_Document;
    table.get_LocationURL = Browser_get_LocationURL;
    table.put_Left = Browser_put_Left;
    table.put_Silent = Browser_put_Silent;
    table.put_Offline = Browser_put_Offline;
    table.get_TheaterMode = Browser_get_TheaterMode;
    table.put_ToolBar = Browser_put_ToolBar;
    table.PutProperty = Browser_PutProperty;
    table.GetProperty = Browser_GetProperty;
    return table;
}

// One table shared by all automations. It is filled during static initialization, so no automation
// may be called before that has run.
IWebBrowser2Vtbl g_browserTable = MakeBrowserTable();

/////////////////////////////////////////////////////////////////////////////
// The document's objects. Each counts its own references; Query answers
// for the object and Unknown<> makes the IUnknown part of each table.

// An option made by the factory; state->created[index] holds its arguments.
struct Option {
    // The factory hands out this interface. The caller then queries for IHTMLElement, which
    // Select_add expects.
    IHTMLOptionElement option;
    IHTMLElement element;
    // One count for both interfaces, starting at 1 for the creator; the Release that brings it to
    // 0 deletes the object. The other objects below work the same way.
    LONG refs;
    size_t index;
};

// The window's option factory.
struct Factory {
    IHTMLOptionElementFactory factory;
    LONG refs;
    DomState* state;
};

// The document's window.
struct Window {
    IHTMLWindow2 window;
    LONG refs;
    DomState* state;
};

// One element of the document: it answers the interface of its kind.
struct ElementObject {
    // All three interfaces are present in every object, but Query hands out only the one that
    // matches the element's kind.
    IHTMLInputElement input;
    IHTMLSelectElement select;
    IHTMLTextAreaElement textArea;
    LONG refs;
    DomState* state;
    // A position rather than a pointer, so it survives a reallocation of the element vector. Name,
    // value and options live in the state; objects for the same position share them, and changes
    // outlast the object.
    size_t index;
};

// The collection of all elements.
struct Collection {
    IHTMLElementCollection collection;
    LONG refs;
    DomState* state;
};

// The document with its command target.
struct Document {
    IHTMLDocument2 document;
    // Reached by QueryInterface from the document; it shares the document's count.
    IOleCommandTarget commands;
    LONG refs;
    DomState* state;
};

// Does not check the index. Collection_item checks it when the object is made, so the element list
// must not shrink while objects are in use.
Element& ElementOf(ElementObject* object) { return object->state->elements[object->index]; }

// One pointer can answer for all three, as the HTML interfaces passed as `own` derive from
// IDispatch and that from IUnknown, which makes the leading table slots agree.
bool IsObjectOr(REFIID riid, REFIID own) {
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, own);
}

// QueryInterface's answer: `found` (null: none) with a reference.
template <class Object>
HRESULT Answer(Object* object, void* found, void** ppv) {
    *ppv = found;
    // The output was written first, so a refused query leaves the caller with null.
    if (!found)
        return E_NOINTERFACE;
    // A plain increment, not an interlocked one: these objects are meant for use from a single
    // thread.
    ++object->refs;
    return S_OK;
}

HRESULT Query(Option* object, REFIID riid, void** ppv) {
    // The element interface is given out only by its own IID. IUnknown leads to the option member
    // from either interface, which keeps the object's COM identity the same.
    if (IsEqualIID(riid, IID_IHTMLElement))
        return Answer(object, &object->element, ppv);
    return Answer(object, IsObjectOr(riid, IID_IHTMLOptionElement) ? &object->option : nullptr, ppv);
}
HRESULT Query(Factory* object, REFIID riid, void** ppv) {
    return Answer(object, IsObjectOr(riid, IID_IHTMLOptionElementFactory) ? &object->factory : nullptr, ppv);
}
HRESULT Query(Window* object, REFIID riid, void** ppv) {
    return Answer(object, IsObjectOr(riid, IID_IHTMLWindow2) ? &object->window : nullptr, ppv);
}
HRESULT Query(ElementObject* object, REFIID riid, void** ppv) {
    const Element::Kind kind = ElementOf(object).kind;
    void* found = nullptr;
    // Every kind of element answers these two with the input member, whose table starts with the
    // IDispatch slots. It is a neutral handle here and does not mean the element is an input.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch))
        found = &object->input;
    else if (IsEqualIID(riid, IID_IHTMLInputElement) && kind == Element::Input)
        found = &object->input;
    else if (IsEqualIID(riid, IID_IHTMLSelectElement) && kind == Element::Select)
        found = &object->select;
    else if (IsEqualIID(riid, IID_IHTMLTextAreaElement) && kind == Element::TextArea)
        found = &object->textArea;
    return Answer(object, found, ppv);
}
HRESULT Query(Collection* object, REFIID riid, void** ppv) {
    return Answer(object, IsObjectOr(riid, IID_IHTMLElementCollection) ? &object->collection : nullptr, ppv);
}
HRESULT Query(Document* object, REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IOleCommandTarget))
        return Answer(object, &object->commands, ppv);
    // IHTMLDocument2 derives from IHTMLDocument, so the same pointer serves both IIDs.
    const bool document = IsObjectOr(riid, IID_IHTMLDocument2) || IsEqualIID(riid, IID_IHTMLDocument);
    return Answer(object, document ? &object->document : nullptr, ppv);
}

// The IUnknown methods of the interface at Offset in Object.
template <class Object, class Interface, size_t Offset>
struct Unknown {
    // Subtracts the member's offset to get back to the object. Each embedded interface has its own
    // offset and so needs its own instantiation and table.
    static Object* Owner(Interface* p) { return reinterpret_cast<Object*>(reinterpret_cast<char*>(p) - Offset); }
    static HRESULT STDMETHODCALLTYPE QueryInterface(Interface* This, REFIID riid, void** ppv) {
        // Overload resolution picks the Query of the owner's type; a new object type needs its own
        // overload.
        return Query(Owner(This), riid, ppv);
    }
    static ULONG STDMETHODCALLTYPE AddRef(Interface* This) { return static_cast<ULONG>(++Owner(This)->refs); }
    static ULONG STDMETHODCALLTYPE Release(Interface* This) {
        Object* object = Owner(This);
        // The count is copied because the object may be gone by the time it is returned.
        const LONG refs = --object->refs;
        if (refs == 0)
            delete object;
        return static_cast<ULONG>(refs);
    }
    // A table with these and nothing else.
    template <class Table>
    static Table MakeTable() {
        Table table = {};
        table.QueryInterface = QueryInterface;
        table.AddRef = AddRef;
        table.Release = Release;
        return table;
    }
};

// Derives the interface type and offset from the member. For `commands` in Document the offset is
// the size of one pointer, 8 in a 64-bit build, as a C-style interface holds only its table
// pointer.
#define FAKE_UNKNOWN(Object, member) Unknown<Object, decltype(Object::member), offsetof(Object, member)>

IHTMLOptionElementVtbl g_optionTable = FAKE_UNKNOWN(Option, option)::MakeTable<IHTMLOptionElementVtbl>();
// The address of this table also serves as a mark: Select_add recognizes the fake's own options by
// it.
IHTMLElementVtbl g_optionElementTable = FAKE_UNKNOWN(Option, element)::MakeTable<IHTMLElementVtbl>();

HRESULT STDMETHODCALLTYPE Factory_create(IHTMLOptionElementFactory* This, VARIANT text, VARIANT value,
                                         VARIANT defaultSelected, VARIANT selected, IHTMLOptionElement** result) {
    DomState* state = FAKE_OWNER(Factory, factory, This)->state;
    OptionCall call;
    // The types are taken as passed, without following references, while TextOf and LongOf do
    // follow them.
    call.textType = text.vt;
    call.text = TextOf(&text);
    call.valueType = value.vt;
    call.value = TextOf(&value);
    call.defaultSelectedType = defaultSelected.vt;
    call.defaultSelected = LongOf(&defaultSelected);
    call.selectedType = selected.vt;
    call.selected = LongOf(&selected);
    state->created.push_back(call);
    // The call was added just before, so its index is the size minus one: the first option gets 0.
    // The new object's single reference goes to the caller.
    auto* option = new Option{{&g_optionTable}, {&g_optionElementTable}, 1, state->created.size() - 1};
    *result = &option->option;
    return S_OK;
}

IHTMLOptionElementFactoryVtbl MakeFactoryTable() {
    auto table = FAKE_UNKNOWN(Factory, factory)::MakeTable<IHTMLOptionElementFactoryVtbl>();
    table.create = Factory_create;
    return table;
}
IHTMLOptionElementFactoryVtbl g_factoryTable = MakeFactoryTable();

HRESULT STDMETHODCALLTYPE Window_get_Option(IHTMLWindow2* This, IHTMLOptionElementFactory** result) {
    DomState* state = FAKE_OWNER(Window, window, This)->state;
    *result = nullptr;
    // Lets a test play a window without an option factory; the result is already null by then.
    if (!state->hasFactory)
        return E_NOINTERFACE;
    *result = &(new Factory{{&g_factoryTable}, 1, state})->factory;
    return S_OK;
}

IHTMLWindow2Vtbl MakeWindowTable() {
    auto table = FAKE_UNKNOWN(Window, window)::MakeTable<IHTMLWindow2Vtbl>();
    table.get_Option = Window_get_Option;
    return table;
}
IHTMLWindow2Vtbl g_windowTable = MakeWindowTable();

HRESULT ElementName(ElementObject* object, BSTR* name) {
    const Element& element = ElementOf(object);
    // Separates an element whose name is a null BSTR from one with an empty name. Both succeed, so
    // the caller has to cope with null.
    if (element.nullName) {
        *name = nullptr;
        return S_OK;
    }
    return SetText(name, element.name);
}

HRESULT STDMETHODCALLTYPE Input_get_name(IHTMLInputElement* This, BSTR* name) {
    return ElementName(FAKE_OWNER(ElementObject, input, This), name);
}
HRESULT STDMETHODCALLTYPE Input_get_value(IHTMLInputElement* This, BSTR* value) {
    return SetText(value, ElementOf(FAKE_OWNER(ElementObject, input, This)).value);
}
HRESULT STDMETHODCALLTYPE Input_put_value(IHTMLInputElement* This, BSTR value) {
    // Writes to the shared state, so the new value is visible to a test and through other objects
    // for the same element.
    ElementOf(FAKE_OWNER(ElementObject, input, This)).value = Text(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Select_get_name(IHTMLSelectElement* This, BSTR* name) {
    return ElementName(FAKE_OWNER(ElementObject, select, This), name);
}
HRESULT STDMETHODCALLTYPE Select_get_length(IHTMLSelectElement* This, LONG* length) {
    *length = static_cast<LONG>(ElementOf(FAKE_OWNER(ElementObject, select, This)).options.size());
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Select_remove(IHTMLSelectElement* This, LONG index) {
    ElementObject* object = FAKE_OWNER(ElementObject, select, This);
    // Recorded before the range check, so rejected indices appear as well.
    object->state->removedIndices.push_back(index);
    auto& options = ElementOf(object).options;
    if (index < 0 || static_cast<size_t>(index) >= options.size())
        return E_INVALIDARG;
    // Later options move down by one: after removing index 0 of three, the former index 1 is at 0.
    // A caller that clears the list must allow for this.
    options.erase(options.begin() + index);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Select_add(IHTMLSelectElement* This, IHTMLElement* element, VARIANT before) {
    ElementObject* object = FAKE_OWNER(ElementObject, select, This);
    // Compares table addresses before FAKE_OWNER is applied, because on a foreign element that
    // would compute a pointer to something that is not an Option.
    if (!element || element->lpVtbl != &g_optionElementTable)
        return E_INVALIDARG;  // only options of this document's factory
    const Option* option = FAKE_OWNER(Option, element, element);
    const long position = LongOf(&before);
    // Records -2 for a position that was not passed as VT_I4, which keeps it apart from an
    // explicit -1.
    object->state->addedBefore.push_back(before.vt == VT_I4 ? position : -2);
    auto& options = ElementOf(object).options;
    // The text comes from the recorded factory call. The select keeps just this text and takes no
    // reference on the option.
    const std::wstring& text = object->state->created[option->index].text;
    // Negative positions and those at or past the end append. With three options, 1 inserts
    // between the first and second, while -1 and 3 both add at the end.
    if (position < 0 || static_cast<size_t>(position) >= options.size())
        options.push_back(text);
    else
        options.insert(options.begin() + position, text);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TextArea_get_name(IHTMLTextAreaElement* This, BSTR* name) {
    return ElementName(FAKE_OWNER(ElementObject, textArea, This), name);
}

IHTMLInputElementVtbl MakeInputTable() {
    auto table = FAKE_UNKNOWN(ElementObject, input)::MakeTable<IHTMLInputElementVtbl>();
    table.get_name = Input_get_name;
    table.get_value = Input_get_value;
    table.put_value = Input_put_value;
    return table;
}
IHTMLSelectElementVtbl MakeSelectTable() {
    auto table = FAKE_UNKNOWN(ElementObject, select)::MakeTable<IHTMLSelectElementVtbl>();
    table.get_name = Select_get_name;
    table.get_length = Select_get_length;
    table.remove = Select_remove;
    table.add = Select_add;
    return table;
}
IHTMLTextAreaElementVtbl MakeTextAreaTable() {
    auto table = FAKE_UNKNOWN(ElementObject, textArea)::MakeTable<IHTMLTextAreaElementVtbl>();
    table.get_name = TextArea_get_name;
    return table;
}
IHTMLInputElementVtbl g_inputTable = MakeInputTable();
IHTMLSelectElementVtbl g_selectTable = MakeSelectTable();
IHTMLTextAreaElementVtbl g_textAreaTable = MakeTextAreaTable();

HRESULT STDMETHODCALLTYPE Collection_get_length(IHTMLElementCollection* This, LONG* length) {
    *length = static_cast<LONG>(FAKE_OWNER(Collection, collection, This)->state->elements.size());
    return S_OK;
}
// Items by number: the name argument holds the position.
HRESULT STDMETHODCALLTYPE Collection_item(IHTMLElementCollection* This, VARIANT name, VARIANT, IDispatch** result) {
    DomState* state = FAKE_OWNER(Collection, collection, This)->state;
    *result = nullptr;
    // Accepts only an exact VT_I4 within range; names and other integer types are refused. The
    // second variant argument is ignored.
    if (name.vt != VT_I4 || name.lVal < 0 || static_cast<size_t>(name.lVal) >= state->elements.size())
        return E_INVALIDARG;
    const auto index = static_cast<size_t>(name.lVal);
    // A failing element still counts in the length, so a loop over the collection meets an error
    // in the middle and has to go on or stop by its own rule.
    if (state->elements[index].failing)
        return E_FAIL;
    // Each call makes a new object with one reference for the caller, so asking twice for a
    // position gives two objects over one element. The input member is returned as IDispatch for
    // every kind; the caller must query for the interface it wants.
    auto* object = new ElementObject{{&g_inputTable}, {&g_selectTable}, {&g_textAreaTable}, 1, state, index};
    *result = reinterpret_cast<IDispatch*>(&object->input);
    return S_OK;
}

IHTMLElementCollectionVtbl MakeCollectionTable() {
    auto table = FAKE_UNKNOWN(Collection, collection)::MakeTable<IHTMLElementCollectionVtbl>();
    table.get_length = Collection_get_length;
    table.item = Collection_item;
    return table;
}
IHTMLElementCollectionVtbl g_collectionTable = MakeCollectionTable();

HRESULT STDMETHODCALLTYPE Document_get_all(IHTMLDocument2* This, IHTMLElementCollection** result) {
    // The collection copies nothing: its length and items are read from the state at each call.
    // Every request makes a new collection that the caller releases.
    DomState* state = FAKE_OWNER(Document, document, This)->state;
    *result = &(new Collection{{&g_collectionTable}, 1, state})->collection;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Document_get_parentWindow(IHTMLDocument2* This, IHTMLWindow2** result) {
    DomState* state = FAKE_OWNER(Document, document, This)->state;
    *result = nullptr;
    // Lets a test play a document whose window cannot be obtained.
    if (!state->hasWindow)
        return E_FAIL;
    *result = &(new Window{{&g_windowTable}, 1, state})->window;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Commands_Exec(IOleCommandTarget* This, const GUID* group, DWORD command, DWORD option,
                                        VARIANT*, VARIANT*) {
    DocumentCommand record;
    // A null group is legal and means the standard commands, so its absence is recorded separately
    // from the GUID. The input and output variants are not recorded.
    record.hasGroup = group != nullptr;
    if (group)
        record.group = *group;
    record.command = command;
    record.option = option;
    FAKE_OWNER(Document, commands, This)->state->commands.push_back(record);
    return S_OK;
}

IHTMLDocument2Vtbl MakeDocumentTable() {
    auto table = FAKE_UNKNOWN(Document, document)::MakeTable<IHTMLDocument2Vtbl>();
    table.get_all = Document_get_all;
    table.get_parentWindow = Document_get_parentWindow;
    return table;
}
IOleCommandTargetVtbl MakeCommandsTable() {
    auto table = FAKE_UNKNOWN(Document, commands)::MakeTable<IOleCommandTargetVtbl>();
    table.Exec = Commands_Exec;
    return table;
}
IHTMLDocument2Vtbl g_documentTable = MakeDocumentTable();
IOleCommandTargetVtbl g_commandsTable = MakeCommandsTable();

}  // namespace

// The returned address serves both as the IWebBrowser2 pointer, since that is the first member,
// and as the handle for DestroyAutomation. `outer` must have been converted from a pointer whose
// table starts with IUnknown, as with the IOleObject that FakeControl passes.
void* CreateAutomation(BrowserState* state, void* outer) {
    return new Automation{{&g_browserTable}, static_cast<IUnknown*>(outer), state};
}

// Deletes without looking at any count, so it belongs in the destructor of the outer object, when
// no references are left.
void DestroyAutomation(void* automation) { delete static_cast<Automation*>(automation); }

// Returns the IHTMLDocument2 member with one reference, which the caller gives up through Release.
// The state is borrowed and must outlive the document and every object obtained from it.
void* CreateDocument(DomState* state) {
    auto* document = new Document{{&g_documentTable}, {&g_commandsTable}, 1, state};
    return &document->document;
}

}  // namespace fakes
