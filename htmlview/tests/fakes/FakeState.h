#pragma once
// What the fake browser control and its fake HTML document answer and what
// they saw. Plain data: both the C++ side of the fakes and their C-style
// interface tables (built with CINTERFACE) include this header.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fakes {

// One call of IWebBrowser2::Navigate or Navigate2 with its arguments.
struct Navigation {
    std::string method;  // "Navigate" or "Navigate2"
    VARTYPE urlType = VT_EMPTY;
    std::wstring url;                    // a text url
    std::vector<unsigned char> urlBytes;  // an item-id list as bytes
    VARTYPE flagsType = VT_EMPTY;
    long flags = 0;
    VARTYPE targetType = VT_EMPTY;
    std::wstring target;
    VARTYPE headersType = VT_EMPTY;
    std::wstring headers;
    VARTYPE postDataType = VT_EMPTY;
    std::vector<unsigned char> postData;
};

// One call of IWebBrowser2::ExecWB.
struct ExecCall {
    long command = 0;
    long option = 0;
    VARTYPE inType = VT_EMPTY;  // VT_EMPTY also when no input was given
    long in = 0;
    bool wantsOut = false;
};

struct BrowserState {
    // What the control gives.
    bool giveWebBrowser = true;    // answers IID_IWebBrowser2
    void* document = nullptr;      // IDispatch of the document get_Document returns, or null
    long zoom = 2;                 // ExecWB(OLECMDID_ZOOM) answers this
    std::wstring locationUrl = L"about:blank";
    std::map<std::wstring, std::wstring> properties;  // GetProperty answers
    std::function<void()> onCreate;  // runs when a control is made

    // What the control saw.
    void* control = nullptr;    // the FakeControl, while it lives
    HWND hWnd = nullptr;        // its last window (kept after the window went)
    bool released = false;      // its last reference went
    std::vector<Navigation> navigations;
    std::vector<ExecCall> execs;
    std::vector<std::string> calls;  // other IWebBrowser2 calls, "name argument"
};

// Elements of the fake document, in document order.
struct Element {
    enum Kind { Input, Select, TextArea, Other } kind = Input;
    std::wstring name;
    std::wstring value;                  // of an input
    std::vector<std::wstring> options;   // texts of a select's options
    bool failing = false;                // the collection cannot give this item
    bool nullName = false;               // its name is a null BSTR
};

// One option made by the window's option factory.
struct OptionCall {
    VARTYPE textType = VT_EMPTY;
    std::wstring text;
    VARTYPE valueType = VT_EMPTY;
    std::wstring value;
    VARTYPE defaultSelectedType = VT_EMPTY;
    long defaultSelected = 0;
    VARTYPE selectedType = VT_EMPTY;
    long selected = 0;
};

// A command the document's IOleCommandTarget executed.
struct DocumentCommand {
    bool hasGroup = false;
    GUID group = {};
    DWORD command = 0;
    DWORD option = 0;
};

struct DomState {
    std::vector<Element> elements;
    bool hasWindow = true;   // the document has a parent window
    bool hasFactory = true;  // the window has an option factory
    std::vector<OptionCall> created;
    std::vector<long> addedBefore;    // the position each added option went before
    std::vector<long> removedIndices;
    std::vector<DocumentCommand> commands;
};

// The IWebBrowser2 part of the fake control, aggregated by `outer` (an
// IUnknown*), with one reference of its own that DestroyAutomation drops.
void* CreateAutomation(BrowserState* state, void* outer);
void DestroyAutomation(void* automation);

// A fake HTML document (IHTMLDocument2, IOleCommandTarget) over state: its
// IDispatch* with one reference.
void* CreateDocument(DomState* state);

}  // namespace fakes
