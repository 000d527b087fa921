// Helpers of the engine's tests under Wine: the application object whose
// profile the device controls use, a window that keeps the engine's
// notifications, waits that pump messages, and the stand-ins' settings.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DShowHelper.h"

// One notification the engine posted.
struct Note {
    UINT message;
    WPARAM wParam;
    std::string code;  // the code text of a failed state
};

// A hidden window of the test's thread that keeps every notification.
class NoteWindow {
public:
    NoteWindow();
    ~NoteWindow();
    HWND Handle() const { return m_window; }
    const std::vector<Note>& Notes() const { return m_notes; }
    void Clear() { m_notes.clear(); }
    // The states posted for a file stream (preview, playback, record), in order.
    std::vector<unsigned> States(core::StateSlot slot) const;
    // The wParam of every conference state notification, in order: the
    // state shifted into its stream's byte (state 0 is 0 for every stream).
    std::vector<WPARAM> Conference() const;
    // The code text of the stream's last failed state; empty when none.
    std::string FailureCode(core::StateSlot slot) const;
    int Count(UINT message) const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
    std::vector<Note> m_notes;
};

// A visible top-level window of the test's thread with a client area of
// that size, the host of a video picture.
class VideoHost {
public:
    VideoHost(int clientWidth, int clientHeight);
    ~VideoHost();
    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// Dispatches this thread's messages until the condition holds or the time
// is up; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);
// Dispatches messages for a while (to see that nothing arrives).
void PumpFor(DWORD ms);

// A UDP port the system hands out now, for a filter that binds it later.
uint16_t FreeUdpPort();
// The port the stand-in network source binds for a direct call's stream.
void SetNetSourcePort(bool video, uint16_t port);

// 127.0.0.1 as the client passes a direct peer (network byte order) and a
// relay (host byte order).
inline constexpr DWORD kPeerLoopback = 0x0100007F;
inline constexpr DWORD kRelayLoopback = 0x7F000001;

// The filter of that name in a running stream's graph; null when none.
IBaseFilterPtr EngineFilter(core::CDShowHelper* engine, core::GraphSlot slot, LPCWSTR name);
// No object of that filter module is alive (the module is not loaded, or
// DllCanUnloadNow says so).
bool ModuleIdle(const char* module);

inline const std::string kCamera = "Lumaro Test Camera";
inline const std::string kMicrophone = "Lumaro Test Microphone";
inline const std::string kSpeakers = "Lumaro Test Speakers";

// The four numbers of one statistics kind.
STREAM_STATISTICS Statistics(CDShowHelperAbstr* engine, int kind);
// The numbers show a running stream.
bool Moving(const STREAM_STATISTICS& s);

// Bytes the stand-in speakers of this process have played, and the volume
// they were last given.
long long SpeakersPlayed();
long SpeakersVolume();

// Switches a running compressor's mode byte on: each coded frame it makes
// from now on starts with its codec mode. A key frame is asked for.
bool SwitchModeByteOn(IBaseFilter* compressor);
// Coded frames as a stream carried them, in order.
struct CodedFrame {
    bool key = false;  // the stream's sync mark
    std::vector<uint8_t> bytes;
};
// Whether the frames show the codec mode in their mode byte from a key
// frame on: such a key frame, then at least three frames more, all of it
// (skipped frames, which have no bytes, aside).
bool FramesShowMode(const std::vector<CodedFrame>& frames, int mode);

// The filter at the other end of a pin's connection; null when unconnected.
IBaseFilterPtr PeerOf(IBaseFilter* filter, LPCWSTR pinName);

// The video renderer's window inside a host window, and where it shows in
// the host's client area (-1s while it is hidden or missing).
HWND RendererWindow(HWND host);
RECT PlaceInHost(HWND host);
bool SameRect(const RECT& a, const RECT& b);

// A test with the process's engine, made fresh and stopped at the end.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stream reaches running (true) or fails (false).
    bool Settles(int kind);

    NoteWindow notes;
    core::CDShowHelper* engine = nullptr;
};
