#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include "StandIn.h"
#include "com/HTTPRequest.h"
#include "lmtest/TempDir.h"

using lmcomtest::StandIn;

namespace {

class HTTPRequest : public testing::Test {
protected:
    // COM is initialized on the test's own thread before a request object exists, and TearDown
    // balances it.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
    std::string Record(const char* name) const { return (dir / name).string(); }

    lmtest::TempDir dir{"lmcom-http"};
};

TEST_F(HTTPRequest, StatusOkStoresTheReply) {
    StandIn server(200, "stored reply", Record("ok.txt"));
    ASSERT_TRUE(server.Started());
    com::CHTTPRequst request;
    CStringA url((server.Address() + "/service/path").c_str());
    CStringW body(L"<xml>caf\x00e9</xml>");
    EXPECT_EQ(1, request.post(url, body));
    EXPECT_EQ(CStringW(L"stored reply"), request.getresult());
    EXPECT_EQ(0u, server.Wait());
    const std::string recorded = lmtest::TempDir::read(Record("ok.txt"));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
    EXPECT_EQ(0u, recorded.rfind("POST /service/path HTTP/1.1\r\n", 0)) << recorded;
    // The search text stops before the accented letter, so the test does not fix how that letter
    // is encoded.
    EXPECT_NE(std::string::npos, recorded.find("<xml>caf")) << recorded;

    com::CHTTPRequst copy(request);
    EXPECT_EQ(CStringW(L"stored reply"), copy.getresult());
}

TEST_F(HTTPRequest, OtherStatusFailsAndEmptiesTheReply) {
    // The same object serves both posts, so the reply left by the first one has to be cleared by
    // the second.
    com::CHTTPRequst request;
    {
        StandIn server(200, "earlier reply", Record("first.txt"));
        CStringA url(server.Address().c_str());
        CStringW body(L"one");
        ASSERT_EQ(1, request.post(url, body));
    }
    StandIn server(500, "server trouble", Record("second.txt"));
    CStringA url(server.Address().c_str());
    CStringW body(L"two");
    EXPECT_EQ(0, request.post(url, body));
    EXPECT_TRUE(request.getresult().IsEmpty());
}

TEST_F(HTTPRequest, UnreachableServerFails) {
    std::string address;
    {
        StandIn server(200, "", Record("none.txt"), 0);  // serves nothing, then its port is free
        address = server.Address();
        server.Wait();
    }
    com::CHTTPRequst request;
    CStringA url(address.c_str());
    CStringW body(L"lost");
    EXPECT_EQ(0, request.post(url, body));
}

}  // namespace
