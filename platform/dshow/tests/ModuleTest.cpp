// A module's factory table: class objects, unloading, and registration as
// servers and as filters of the default category or of a given one.
#include <gtest/gtest.h>

#include <string>

#include "TestFilters.h"

namespace {

// {46A83141-7572-4E4D-9DC6-4CBE93329C89}
const CLSID CLSID_ModuleTestFilter = {0x46a83141, 0x7572, 0x4e4d, {0x9d, 0xc6, 0x4c, 0xbe, 0x93, 0x32, 0x9c, 0x89}};
// {0F342D4A-DE77-4271-BA7B-7F95B478B3C5}
const CLSID CLSID_ModuleTestPage = {0x0f342d4a, 0xde77, 0x4271, {0xba, 0x7b, 0x7f, 0x95, 0xb4, 0x78, 0xb3, 0xc5}};

// A named constant because the setup tables hold pointers: the GUID has to outlive them and have
// an address.
const GUID kTestSubtype = FOURCCMap(kInvertedFourcc);
const AMOVIESETUP_MEDIATYPE kTypes[] = {{&MEDIATYPE_Video, &kTestSubtype}};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), TRUE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kTypes}};
// MERIT_NORMAL lies above the MERIT_DO_NOT_USE floor that MapperFinds passes, so the merit does
// not hide the filter from that search.
const AMOVIESETUP_FILTER kSetup = {&CLSID_ModuleTestFilter, L"Module Test Filter", MERIT_NORMAL, 1, kPins};

CUnknown* CreateSink(LPUNKNOWN pUnk, HRESULT*) {
    return new RecordingSink(RecordingSink::Subtype(kInvertedFourcc), pUnk);
}
// Stands for a class whose creation fails, to show that the class object passes on the function's
// own error rather than a general one.
CUnknown* CreateNothing(LPUNKNOWN, HRESULT* phr) {
    *phr = E_ACCESSDENIED;
    return nullptr;
}

}  // namespace

// Outside the unnamed namespace, since the layer's module code refers to this table and its count
// by name and needs external linkage. An entry with setup data is registered as a filter too; one
// with nullptr is registered as a server only.
CFactoryTemplate g_Templates[] = {
    {L"Module Test Filter", &CLSID_ModuleTestFilter, CreateSink, &kSetup},
    {L"Module Test Page", &CLSID_ModuleTestPage, CreateNothing, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

std::string KeyOf(const CLSID& clsid) {
    // A GUID in braces has 38 characters and a terminator, 39 in all, so 40 is enough. Callers
    // that want the bare GUID cut off the 6 characters of "CLSID\".
    WCHAR wide[40];
    StringFromGUID2(clsid, wide, 40);
    char text[40];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return std::string("CLSID\\") + text;
}

// The text value of a key under HKCR, or "<none>" when the key or value is missing.
std::string Value(const std::string& key, const char* name) {
    char data[MAX_PATH] = "";
    DWORD size = sizeof data;
    // A null name reads the key's default value. Values that are not plain strings fail the type
    // filter and count as missing.
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return "<none>";
    return data;
}

bool KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    // A key that cannot be opened for any reason counts as absent.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Whether the filter mapper finds the filter by its input type (so its pin
// data was written in a form the mapper reads).
bool MapperFinds(const CLSID& clsid) {
    Ref<IFilterMapper2> mapper;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                mapper.outVoid())))
        return false;
    // Major type and subtype as one pair, which is why the call below passes a count of 1 for two
    // GUIDs.
    GUID types[2] = {MEDIATYPE_Video, kTestSubtype};
    Ref<IEnumMoniker> found;
    if (FAILED(mapper->EnumMatchingFilters(found.out(), 0, FALSE, MERIT_DO_NOT_USE, TRUE, 1, types, nullptr,
                                           nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr)))
        return false;
    for (;;) {
        // Declared inside the loop, so each round releases its moniker before the next one is
        // fetched.
        Ref<IMoniker> moniker;
        if (found->Next(1, moniker.out(), nullptr) != S_OK)
            return false;
        Ref<IPropertyBag> bag;
        // An entry without a readable property bag is passed over; the search ends when the
        // enumerator runs out.
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())))
            continue;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR) {
            CLSID read{};
            CLSIDFromString(value.bstrVal, &read);
            // Frees the string that Read returned, so it has to come after the conversion above.
            VariantClear(&value);
            if (IsEqualCLSID(read, clsid))
                return true;
        }
    }
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    // Unregisters even when a test stopped at a failed ASSERT, so the table's entries do not stay
    // in the real registry. This goes before CoUninitialize because removing filter entries needs
    // COM.
    void TearDown() override {
        AMovieDllRegisterServer2(FALSE);
        CoUninitialize();
    }
};

TEST_F(ModuleTest, RegistersServersAndSetupFiltersInTheDefaultCategory) {
    const std::string filterKey = KeyOf(CLSID_ModuleTestFilter);
    const std::string pageKey = KeyOf(CLSID_ModuleTestPage);
    // The instance key of the default category is named by the filter's GUID in braces, without
    // the "CLSID\" prefix.
    const std::string instance = KeyOf(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + filterKey.substr(6);

    ASSERT_EQ(AMovieDllRegisterServer2(TRUE), S_OK);
    char path[MAX_PATH];
    // The factory table is linked into the test program, so the server path to expect is that of
    // the executable itself.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    EXPECT_EQ(Value(filterKey, nullptr), "Module Test Filter");
    EXPECT_EQ(Value(filterKey + "\\InprocServer32", nullptr), path);
    EXPECT_EQ(Value(filterKey + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(Value(pageKey, nullptr), "Module Test Page");
    EXPECT_EQ(Value(instance, "FriendlyName"), "Module Test Filter");
    EXPECT_TRUE(MapperFinds(CLSID_ModuleTestFilter));
    // Registering twice changes nothing.
    ASSERT_EQ(AMovieDllRegisterServer2(TRUE), S_OK);
    EXPECT_EQ(Value(filterKey + "\\InprocServer32", nullptr), path);

    ASSERT_EQ(AMovieDllRegisterServer2(FALSE), S_OK);
    EXPECT_FALSE(KeyExists(filterKey));
    EXPECT_FALSE(KeyExists(pageKey));
    EXPECT_FALSE(KeyExists(instance));
    EXPECT_FALSE(MapperFinds(CLSID_ModuleTestFilter));
    // Removing what is no longer there counts as success; TearDown relies on this after tests that
    // have already cleaned up.
    EXPECT_EQ(AMovieDllRegisterServer2(FALSE), S_OK);
}

TEST_F(ModuleTest, FilterRegistersInAGivenCategoryUnderAGivenInstanceName) {
    const std::string instance = KeyOf(CLSID_VideoCompressorCategory) + "\\Instance\\Module Test Instance";
    // The setup data goes in directly here, without the factory table, so just the category entry
    // is checked.
    ASSERT_EQ(RegisterFilterInCategory(kSetup, TRUE, &CLSID_VideoCompressorCategory, L"Module Test Instance"), S_OK);
    EXPECT_EQ(Value(instance, "FriendlyName"), "Module Test Filter");
    EXPECT_EQ(Value(instance, "CLSID"), KeyOf(CLSID_ModuleTestFilter).substr(6));
    ASSERT_EQ(RegisterFilterInCategory(kSetup, FALSE, &CLSID_VideoCompressorCategory, L"Module Test Instance"), S_OK);
    EXPECT_FALSE(KeyExists(instance));

    // Through the filter's own IAMovieSetup: the default category.
    Ref<IBaseFilter> filter;
    struct SetupSink : RecordingSink {
        SetupSink() : RecordingSink(Subtype(kInvertedFourcc)) {}
        // The interface returns a non-const pointer, hence the cast.
        LPAMOVIESETUP_FILTER GetSetupData() override { return const_cast<AMOVIESETUP_FILTER*>(&kSetup); }
    };
    Hold(new SetupSink, filter);
    Ref<IAMovieSetup> setup;
    ASSERT_EQ(filter->QueryInterface(IID_IAMovieSetup, setup.outVoid()), S_OK);
    ASSERT_EQ(setup->Register(), S_OK);
    EXPECT_TRUE(MapperFinds(CLSID_ModuleTestFilter));
    ASSERT_EQ(setup->Unregister(), S_OK);
    EXPECT_FALSE(MapperFinds(CLSID_ModuleTestFilter));
}

TEST_F(ModuleTest, FiltersRegisterInTheirCategoriesUnderTheirNames) {
    // The same filter in two categories. With no instance name given, its display name becomes the
    // key, unlike in the default category, where the GUID does.
    const FilterInCategory filters[] = {{&kSetup, &CLSID_VideoCompressorCategory},
                                        {&kSetup, &CLSID_AudioRendererCategory}};
    const std::string compressor = KeyOf(CLSID_VideoCompressorCategory) + "\\Instance\\Module Test Filter";
    const std::string renderer = KeyOf(CLSID_AudioRendererCategory) + "\\Instance\\Module Test Filter";
    ASSERT_EQ(RegisterFiltersInCategories(filters, TRUE), S_OK);
    EXPECT_EQ(Value(compressor, "CLSID"), KeyOf(CLSID_ModuleTestFilter).substr(6));
    EXPECT_EQ(Value(renderer, "FriendlyName"), "Module Test Filter");

    ASSERT_EQ(RegisterFiltersInCategories(filters, FALSE), S_OK);
    EXPECT_FALSE(KeyExists(compressor));
    EXPECT_FALSE(KeyExists(renderer));
    EXPECT_EQ(RegisterFiltersInCategories(filters, FALSE), S_OK);
}

TEST_F(ModuleTest, ClassObjectsMakeTheTableClassesAndTheModuleUnloadsWhenIdle) {
    Ref<IClassFactory> factory;
    // A valid class of the system, but one that is not in this module's table.
    EXPECT_EQ(DllGetClassObject(CLSID_FilterGraph, IID_IClassFactory, factory.outVoid()), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(DllGetClassObject(CLSID_ModuleTestFilter, IID_IClassFactory, factory.outVoid()), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

    Ref<IBaseFilter> filter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.outVoid()), S_OK);
    Ref<IUnknown> aggregated;
    // An aggregated object has to be asked for as IUnknown at first, so a request for another
    // interface with an outer object is refused.
    EXPECT_EQ(factory->CreateInstance(filter.get(), IID_IBaseFilter, aggregated.outVoid()), CLASS_E_NOAGGREGATION);

    Ref<IClassFactory> failing;
    // Getting the class object succeeds; CreateNothing does not run until CreateInstance is
    // called.
    ASSERT_EQ(DllGetClassObject(CLSID_ModuleTestPage, IID_IClassFactory, failing.outVoid()), S_OK);
    Ref<IUnknown> nothing;
    EXPECT_EQ(failing->CreateInstance(nullptr, IID_IUnknown, nothing.outVoid()), E_ACCESSDENIED);

    factory.reset();
    failing.reset();
    // Both class objects are gone, but the filter they leave behind still keeps the module loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    filter.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    ASSERT_EQ(DllGetClassObject(CLSID_ModuleTestFilter, IID_IClassFactory, factory.outVoid()), S_OK);
    // The lock belongs to the module, not to this class object: it outlasts the release below, and
    // a newly fetched factory can undo it.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ASSERT_EQ(DllGetClassObject(CLSID_ModuleTestFilter, IID_IClassFactory, factory.outVoid()), S_OK);
    factory->LockServer(FALSE);
    factory.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
