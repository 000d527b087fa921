// Helpers of the engine's tests under Wine: the application object whose
// profile the device controls use, a window that keeps the engine's
// notifications, waits that pump messages, and the stand-ins' settings.
#pragma once

#include <afxwin.h>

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
