#pragma once
// com::CHTTPRequst: a synchronous HTTP POST through the system's XML HTTP
// request object. The calling thread must have initialised COM.

#include <atlstr.h>

#include "com/LmComApi.h"

namespace com {

class LMCOM_API CHTTPRequst {
public:
    CHTTPRequst();
    CHTTPRequst(const CHTTPRequst& other);
    CHTTPRequst& operator=(const CHTTPRequst& other);
    ~CHTTPRequst();

    // Posts the body as text: 1 when the server answers with status 200 (its
    // reply text is then stored), else 0 (the stored text is emptied once a
    // status has arrived).
    int post(CStringA& url, CStringW& body);
    CStringW getresult();

private:
    CStringW m_result;
};

}  // namespace com
