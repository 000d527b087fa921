// Stand-in camera, microphone and speakers (module LmTestDevices.dll), which
// the test prefix registers into the system device categories. Tests find
// them by these friendly names, or create them by class identifier.
#pragma once

#include <windows.h>

// "Lumaro Test Camera": RGB24, 160x120 by default, 15 frames a second.
// {80B0A364-C51F-4A76-AEE3-B72E42666098}
static const CLSID CLSID_LmTestCamera = {0x80b0a364, 0xc51f, 0x4a76,
                                   {0xae, 0xe3, 0xb7, 0x2e, 0x42, 0x66, 0x60, 0x98}};
// "Lumaro Test Microphone": PCM mono 8000 Hz, 8-bit first, 16-bit second.
// {9493184A-E5E9-429E-A645-0A3DA3EA657C}
static const CLSID CLSID_LmTestMicrophone = {0x9493184a, 0xe5e9, 0x429e,
                                   {0xa6, 0x45, 0x0a, 0x3d, 0xa3, 0xea, 0x65, 0x7c}};
// "Lumaro Test Speakers": audio renderer for PCM.
// {B99AF83E-CC2F-4B3D-936D-3AE8F7CEBBD7}
static const CLSID CLSID_LmTestSpeakers = {0xb99af83e, 0xcc2f, 0x4b3d,
                                   {0x93, 0x6d, 0x3a, 0xe8, 0xf7, 0xce, 0xbb, 0xd7}};
// The camera's capture format page.
// {652977F8-840A-4C73-B245-608BE02451AD}
static const CLSID CLSID_LmTestCameraFormatPage = {0x652977f8, 0x840a, 0x4c73,
                                   {0xb2, 0x45, 0x60, 0x8b, 0xe0, 0x24, 0x51, 0xad}};

#define LM_TEST_CAMERA_NAME L"Lumaro Test Camera"
#define LM_TEST_MICROPHONE_NAME L"Lumaro Test Microphone"
#define LM_TEST_SPEAKERS_NAME L"Lumaro Test Speakers"

// What the speakers of this process were last told and have played, for
// tests that reach the device only through a graph. Volume and balance are
// the last values set on any instance (0 before any).
struct LmTestSpeakersState {
    long volume;
    long balance;
    long long bytesPlayed;  // over all instances
};

// Exported by LmTestDevices.dll; the module must be loaded (a device made).
using LmGetTestSpeakersStateProc = void(__cdecl*)(LmTestSpeakersState*);

inline bool LmReadTestSpeakersState(LmTestSpeakersState* state) {
    HMODULE module = GetModuleHandleA("LmTestDevices.dll");
    auto proc = module ? reinterpret_cast<LmGetTestSpeakersStateProc>(
                             reinterpret_cast<void*>(GetProcAddress(module, "LmGetTestSpeakersState")))
                       : nullptr;
    if (!proc)
        return false;
    proc(state);
    return true;
}
