// HTTP POST through the system's XML HTTP request object.
#include <windows.h>

#include <msxml2.h>
#include <oleauto.h>

#include "com/HTTPRequest.h"

namespace com {
namespace {

// The two ids differ only in the last digit of their first field, E for the class and D for the
// interface, so they are easily swapped.
const CLSID kXmlHttpRequestClass = {0xED8C108E, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};
const IID kXmlHttpRequestInterface = {0xED8C108D, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};

// A VARIANT cleared when it goes out of scope.
struct Variant : VARIANT {
    Variant() { VariantInit(this); }
    // Takes ownership of text. The delegated constructor has already run VariantInit, so only the
    // type and the pointer are filled in, and the destructor frees the string.
    explicit Variant(BSTR text) : Variant() {
        vt = VT_BSTR;
        bstrVal = text;
    }
    ~Variant() { VariantClear(this); }
    // A copy would free the same string twice. Passing a Variant to open() or send() copies just
    // the plain VARIANT part, which has no destructor, so ownership stays here.
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

struct Bstr {
    explicit Bstr(BSTR text) : value(text) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR value;
};

}  // namespace

CHTTPRequst::CHTTPRequst() = default;
CHTTPRequst::CHTTPRequst(const CHTTPRequst& other) = default;
CHTTPRequst& CHTTPRequst::operator=(const CHTTPRequst& other) = default;
CHTTPRequst::~CHTTPRequst() = default;

// Returns 1 only for status 200 with a reply text, which getresult() then hands out. A 404 empties
// m_result and returns 0.
int CHTTPRequst::post(CStringA& url, CStringW& body) {
    IXMLHTTPRequest* request = nullptr;
    if (FAILED(CoCreateInstance(kXmlHttpRequestClass, nullptr, CLSCTX_SERVER, kXmlHttpRequestInterface,
                                reinterpret_cast<void**>(&request))))
        return 0;
    int result = 0;
    {
        Bstr method(SysAllocString(L"POST"));
        Bstr address(url.AllocSysString());
        Variant synchronous;
        // A numeric zero is the false value for the asynchronous argument, so send() returns only
        // when the reply is complete and get_status() can follow directly.
        synchronous.vt = VT_I2;
        synchronous.iVal = 0;
        Variant user(SysAllocString(L""));
        Variant password(SysAllocString(L""));
        Variant text(body.AllocSysString());
        __LONG32 status = 0;
        if (SUCCEEDED(request->open(method.value, address.value, synchronous, user, password)) &&
            SUCCEEDED(request->send(text)) && SUCCEEDED(request->get_status(&status))) {
            m_result.Empty();
            BSTR reply = nullptr;
            // The reply string belongs to the caller and is freed for each status, after m_result
            // has taken its text.
            if (SUCCEEDED(request->get_responseText(&reply)) && reply) {
                if (status == 200) {
                    m_result = reply;
                    result = 1;
                }
                SysFreeString(reply);
            }
        }
    }
    request->Release();
    return result;
}

CStringW CHTTPRequst::getresult() { return m_result; }

}  // namespace com
