// Registering the devices module again after removing it restores exactly
// the keys it had, and removing it leaves none behind.
#include <gtest/gtest.h>

#include <lmtest/TestDevices.h>

#include <algorithm>
#include <string>

#include "DeviceTestSupport.h"

namespace {

std::string GuidText(const GUID& guid) {
    // The braced text form takes 38 characters plus the terminator, so 40 is enough for both
    // buffers.
    WCHAR wide[40];
    StringFromGUID2(guid, wide, 40);
    char text[40];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// Every key, value name, type and data under a key, one line each; empty
// when the key does not exist.
void Dump(HKEY parent, const std::string& path, std::string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    out += "[" + path + "]\n";
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Both lengths are in-out: the call replaces the buffer capacity with the size it stored,
        // so they must be reset for every value.
        DWORD nameLength = sizeof name, type = 0;
        BYTE data[1024];
        DWORD dataLength = sizeof data;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        // A key's default value has an empty name, so a REG_SZ default (type 1) gives a line
        // starting "=1:". String data keeps its stored terminator, because dataLength counts it.
        out += std::string(name, nameLength) + "=" + std::to_string(type) + ":" +
               std::string(reinterpret_cast<char*>(data), dataLength) + "\n";
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLength = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, nameLength);
    }
    // Child names were collected first, so the key can be closed before recursing and only one key
    // is open at a time.
    RegCloseKey(key);
    // Sorting makes two dumps comparable whatever order the subkeys are enumerated in.
    std::sort(children.begin(), children.end());
    for (const std::string& child : children)
        Dump(parent, path + "\\" + child, out);
}

// The keys that belong to the module: its classes and its device entries.
std::string ModuleKeys() {
    // Dump writes a heading for each key it can open, so the result is empty only when none of
    // these keys opens.
    std::string out;
    for (const CLSID* clsid : {&CLSID_LmTestCamera, &CLSID_LmTestMicrophone, &CLSID_LmTestSpeakers,
                               &CLSID_LmTestCameraFormatPage})
        Dump(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(*clsid), out);
    struct Entry {
        const CLSID* category;
        const char* name;
    } entries[] = {{&CLSID_VideoInputDeviceCategory, "Lumaro Test Camera"},
                   {&CLSID_AudioInputDeviceCategory, "Lumaro Test Microphone"},
                   {&CLSID_AudioRendererCategory, "Lumaro Test Speakers"}};
    for (const Entry& e : entries)
        Dump(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(*e.category) + "\\Instance\\" + e.name, out);
    return out;
}

// Expects the module to be registered on entry and, when it passes, leaves it registered again.
// The first dump is the baseline for both later registrations.
TEST(Registration, RegisterUnregisterAndRegisterAgainLeavesNoStaleKeys) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    HMODULE module = LoadLibraryA("LmTestDevices.dll");
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unreg = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_TRUE(reg && unreg);
    ASSERT_TRUE(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_TRUE(GetProcAddress(module, "DllCanUnloadNow"));

    // The test prefix registered the module before the tests ran.
    std::string registered = ModuleKeys();
    // Matches only if the first value listed under an InprocServer32 heading is its default value,
    // stored as REG_SZ.
    EXPECT_NE(registered.find("InprocServer32]\n=1:"), std::string::npos) << registered;
    EXPECT_NE(registered.find("ThreadingModel=1:Both"), std::string::npos) << registered;
    EXPECT_NE(registered.find("Instance\\Lumaro Test Camera]"), std::string::npos) << registered;

    ASSERT_EQ(unreg(), S_OK);
    EXPECT_EQ(ModuleKeys(), "");
    // Asks the system device enumerator as well, which checks the result independently of the key
    // paths built in ModuleKeys.
    std::vector<std::wstring> cameras = DeviceNames(CLSID_VideoInputDeviceCategory);
    EXPECT_EQ(std::find(cameras.begin(), cameras.end(), LM_TEST_CAMERA_NAME), cameras.end());
    // Unregistering must also succeed when the keys are already gone.
    EXPECT_EQ(unreg(), S_OK);

    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(ModuleKeys(), registered);
    // Registering over existing keys must succeed and leave the dump unchanged.
    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(ModuleKeys(), registered);
    cameras = DeviceNames(CLSID_VideoInputDeviceCategory);
    EXPECT_NE(std::find(cameras.begin(), cameras.end(), LM_TEST_CAMERA_NAME), cameras.end());

    // Nothing of the module is in use here, so it may be unloaded.
    auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    // DeviceNames only reads property bags and binds no filter, so the test itself holds no object
    // of the module.
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(module);
    CoUninitialize();
}

}  // namespace
