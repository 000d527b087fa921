// CPU cost of a call: one media engine calls itself over loopback with all
// four streams (stand-in camera and microphone, the call's filters, the
// stand-in network source and speakers) at the client's default call
// settings, and the process's CPU time per wall second is measured.
//
//   testing/wine/wine-run --wine-dir build/win64/wine -- build/win64/bin/lmcore_call_bench.exe [--seconds 30]
//       [--streams all|audio|video|none]
//
// --streams narrows the call to its audio or video pair, or to the started
// engine alone. Prints the CPU share of one core and each stream's frame and bit rates;
// exits with 1 when a stream did not run.
#include <winsock2.h>

#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lmcore/DShowHelper.h"

namespace {

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("Tarvo Video Network Client") { SetRegistryKey("Tarvo Labs"); }
};

BenchApp theApp;

constexpr DWORD kLoopback = 0x0100007F;  // 127.0.0.1 as a direct peer is given

uint16_t FreeUdpPort()
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

HWND MakeWindow(const char* title, int width, int height)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "LmCallBench";
    RegisterClassA(&wc);
    return CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, width,
                         height, nullptr, nullptr, wc.hInstance, nullptr);
}

void DispatchWaiting()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Dispatches messages until the condition holds or the time is up.
template <class Condition>
bool PumpUntil(Condition condition, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DispatchWaiting();
        if (condition())
            return true;
        if (GetTickCount() - start >= ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// Dispatches messages for a while, waking only when one arrives.
void PumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        DispatchWaiting();
    }
}

double CpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return double(ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 30;
    bool audio = true, video = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--streams") == 0) {
            const std::string streams = argv[i + 1];
            audio = streams == "all" || streams == "audio";
            video = streams == "all" || streams == "video";
        }
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    CoInitialize(nullptr);

    // The stand-in network source receives on the ports WIN.INI names.
    const uint16_t videoPort = FreeUdpPort(), audioPort = FreeUdpPort();
    WriteProfileStringA("LmTestNetSource", "VideoPort", std::to_string(videoPort).c_str());
    WriteProfileStringA("LmTestNetSource", "AudioPort", std::to_string(audioPort).c_str());

    HWND owner = MakeWindow("owner", 100, 100);
    HWND selfView = MakeWindow("self view", 176, 158);
    HWND received = MakeWindow("received", 336, 278);
    CDShowHelperAbstr* engine = CreateCDShowHelper();
    if (!engine || !engine->Start(owner)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    // The client's default call: bandwidth class 1, preference 1.
    const int bandwidthClass = 1, preference = 1;
    const int mode = engine->GetCodecMode(bandwidthClass, preference);
    // Stream kinds: 0 video receive, 1 audio receive, 2 video send, 3 audio send.
    auto wanted = [&](int kind) { return kind % 2 ? audio : video; };
    if (audio) {
        engine->SetAudioReceiveParams(0xFF, 1, "Lumaro Test Speakers", 2400, 1, kLoopback, 0, 0);
        engine->SetAudioSendParams(0xFF, 1, "Lumaro Test Microphone", 2400, 1, audioPort, kLoopback, 0, 0, 0);
    }
    if (video) {
        engine->SetVideoReceiveParams(0xFF, 1, received, mode, 1, kLoopback, 160, 120, 0, 0);
        engine->SetVideoSendParams(0xFF, 1, "Lumaro Test Camera", selfView, preference, bandwidthClass, videoPort,
                                   kLoopback, 1, 0);
    }
    const bool running = PumpUntil(
        [&] {
            for (int kind = 0; kind < 4; ++kind) {
                if (wanted(kind) && engine->GetStreamState(kind) != CORE_STATE_RUNNING)
                    return false;
            }
            return true;
        },
        30000);
    if (!running) {
        std::fprintf(stderr, "the call's streams did not all run (states %d %d %d %d)\n", engine->GetStreamState(0),
                     engine->GetStreamState(1), engine->GetStreamState(2), engine->GetStreamState(3));
        engine->Stop();
        return 1;
    }
    // Past the start: rate control holds the first frames back.
    PumpFor(5000);

    const double cpuStart = CpuSeconds();
    const DWORD wallStart = GetTickCount();
    PumpFor(DWORD(seconds) * 1000);
    const double wall = (GetTickCount() - wallStart) / 1000.0;
    const double cpu = CpuSeconds() - cpuStart;

    static const char* const kNames[] = {"video receive", "audio receive", "video send", "audio send"};
    bool moved = true;
    std::printf("call of one engine with itself, class %d, preference %d, codec mode %d, %.1f s\n", bandwidthClass,
                preference, mode, wall);
    std::printf("process CPU: %.2f s, %.2f%% of one core\n", cpu, 100.0 * cpu / wall);
    for (int kind = 0; kind < 4; ++kind) {
        if (!wanted(kind))
            continue;
        STREAM_STATISTICS s{};
        engine->GetStatistics(s, kind);
        std::printf("  %-14s %6.2f frames/s %7.2f kbit/s %8lu bytes\n", kNames[kind], s.frameRate, s.bitRate,
                    static_cast<unsigned long>(s.bytes));
        moved = moved && s.bytes > 0;
    }
    engine->Stop();
    DestroyWindow(received);
    DestroyWindow(selfView);
    DestroyWindow(owner);
    CoUninitialize();
    return moved ? 0 : 1;
}
