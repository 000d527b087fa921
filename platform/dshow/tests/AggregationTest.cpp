// An outer COM object that owns a filter built on the layer and hands the
// filter's interfaces out as its own, as the render filters and the file
// source do.
#include <gtest/gtest.h>

#include <evcode.h>

#include "TestFilters.h"

namespace {

// {5C8A0E61-2F1B-4C5D-9A3E-7B1D2C3E4F50}
const IID IID_IOuterSettings = {0x5c8a0e61, 0x2f1b, 0x4c5d, {0x9a, 0x3e, 0x7b, 0x1d, 0x2c, 0x3e, 0x4f, 0x50}};

struct IOuterSettings : IUnknown {
    virtual int STDMETHODCALLTYPE Value() = 0;
};

class Outer : public CUnknown, public IOuterSettings {
public:
    explicit Outer(bool* destroyed) : CUnknown("Outer", nullptr), m_destroyed(destroyed) {
        m_filter = new RecordingSink(RecordingSink::Subtype(kCountFourcc), GetOwner());
    }
    ~Outer() override {
        delete m_filter;
        *m_destroyed = true;
    }

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IOuterSettings))
            return GetInterface(static_cast<IOuterSettings*>(this), ppv);
        if (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IMediaFilter) ||
            IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IAMFilterMiscFlags))
            return m_filter->NonDelegatingQueryInterface(riid, ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    int STDMETHODCALLTYPE Value() override { return 42; }

    RecordingSink* Filter() const { return m_filter; }
    LONG Count() const { return m_cRef; }

private:
    RecordingSink* m_filter;
    bool* m_destroyed;
};

TEST(Aggregation, OuterObjectAnswersThroughItsFilterAndPins) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    bool destroyed = false;
    auto* outer = new Outer(&destroyed);
    Ref<IUnknown> unknown;
    ASSERT_EQ(outer->NonDelegatingQueryInterface(IID_IUnknown, unknown.outVoid()), S_OK);

    Ref<IBaseFilter> filter;
    ASSERT_EQ(unknown->QueryInterface(IID_IBaseFilter, filter.outVoid()), S_OK);
    EXPECT_EQ(outer->Count(), 2);
    // From the filter's interfaces back to the outer object's.
    Ref<IOuterSettings> settings;
    ASSERT_EQ(filter->QueryInterface(IID_IOuterSettings, settings.outVoid()), S_OK);
    EXPECT_EQ(settings->Value(), 42);
    Ref<IUnknown> identity;
    ASSERT_EQ(filter->QueryInterface(IID_IUnknown, identity.outVoid()), S_OK);
    EXPECT_EQ(identity.get(), unknown.get());

    // A pin keeps the whole object alive and leads back to it.
    Ref<IPin> pin(FindPinOf(filter.get(), L"In"));
    ASSERT_TRUE(pin);
    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    Ref<IOuterSettings> viaPin;
    EXPECT_EQ(info.pFilter->QueryInterface(IID_IOuterSettings, viaPin.outVoid()), S_OK);
    info.pFilter->Release();
    viaPin.reset();

    // In a graph it renders a stream to the end like any filter.
    {
        Ref<IBaseFilter> src;
        (new CountingSource({4}))->NonDelegatingQueryInterface(IID_IBaseFilter, src.outVoid());
        TestGraph g;
        ASSERT_EQ(g.Add(src.get(), L"Source"), S_OK);
        ASSERT_EQ(g.Add(filter.get(), L"Outer"), S_OK);
        ASSERT_EQ(g.Connect(src.get(), L"Out0", filter.get(), L"In"), S_OK);
        ASSERT_TRUE(SUCCEEDED(g.control->Run()));
        EXPECT_EQ(g.WaitForCompletion(10000), EC_COMPLETE);
        g.control->Stop();
        EXPECT_EQ(outer->Filter()->Samples().size(), 4u);
        Ref<IPin> out(FindPinOf(src.get(), L"Out0"));
        g.graph->Disconnect(out.get());
        g.graph->Disconnect(pin.get());
    }

    unknown.reset();
    filter.reset();
    settings.reset();
    identity.reset();
    EXPECT_FALSE(destroyed);
    pin.reset();
    EXPECT_TRUE(destroyed);
    CoUninitialize();
}

}  // namespace
