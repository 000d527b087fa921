#pragma once
// The parameter blocks of the media engine's seven streams and the rule by
// which the host's setters change them: each field has a mask bit; a field
// whose bit is set and whose value differs is stored, and the setter learns
// which bits changed. Free of <windows.h>: window handles are opaque here.

#include <cstdint>
#include <string>

struct HWND__;

namespace core {

using WindowHandle = HWND__*;

// Bits of the mask argument of the setters (only the low 8 bits count).
inline constexpr unsigned kMaskBits = 0xFF;

struct VIDEO_SEND_PARAMS {
    int enable = 0;            // 0x01
    WindowHandle selfView{};   // 0x04
    std::string camera;        // 0x02
    int preference = 0;        // 0x08
    int bandwidthClass = 0;    // 0x10
    uint16_t port = 0;         // 0x20
    uint32_t ipv4 = 0;         // 0x40
    int replyWait = 0;         // 0x80
    uint32_t relayId = 0;      // always
};

struct VIDEO_RECEIVE_PARAMS {
    int enable = 0;            // 0x01
    WindowHandle window{};     // 0x02
    int codecMode = 99;        // 0x04; 99: no mode agreed yet
    uint16_t port = 0;         // 0x80
    uint32_t ipv4 = 0;         // 0x10
    int replyWait = 0;         // 0x08
    int width = 0;             // 0x20
    int height = 0;            // 0x40
    uint32_t relayId = 0;      // always
};

struct AUDIO_SEND_PARAMS {
    int enable = 0;            // 0x01
    std::string device;        // 0x02
    int audioRate = 0;         // 0x04
    int automaticVolume = 0;   // 0x40, acts at once
    int speechDetector = 0;    // 0x80, acts at once
    uint16_t port = 0;         // 0x10
    uint32_t ipv4 = 0;         // 0x20
    int replyWait = 0;         // 0x08
    uint32_t relayId = 0;      // always
};

struct AUDIO_RECEIVE_PARAMS {
    int enable = 0;            // 0x01
    std::string device;        // 0x02, empty: the system's default renderer
    int audioRate = 0;         // 0x04
    uint32_t ipv4 = 0;         // 0x10
    uint16_t port = 0;         // 0x20
    int replyWait = 0;         // 0x08
    uint32_t relayId = 0;      // always
};

struct PREVIEW_PARAMS {
    int enable = 0;            // 0x01
    WindowHandle window{};     // 0x04
    std::string path;          // 0x02
};

struct MAIL_PLAYBACK_PARAMS {
    int enable = 0;            // 0x01
    WindowHandle window{};     // 0x04
    std::string device;        // 0x08
    std::string path;          // 0x02
};

struct MAIL_RECORD_PARAMS {
    int enable = 0;            // 0x01
    WindowHandle selfView{};   // 0x04
    std::string camera;        // 0x10, empty: audio only
    std::string audioDevice;   // 0x08
    int audioRate = 0;         // 0x20
    int preference = 0;        // 0x40
    int bandwidthClass = 0;    // 0x80
    std::string path;          // 0x02, empty: camera preview only
};

// Each stores into `block` the fields of `value` whose bit is set in `mask`
// (low 8 bits) and that differ, and returns the bits of the fields it
// changed. The conference blocks take the relay stream id unconditionally;
// it never counts as a change.
unsigned StoreVideoSend(VIDEO_SEND_PARAMS& block, int mask, const VIDEO_SEND_PARAMS& value);
unsigned StoreVideoReceive(VIDEO_RECEIVE_PARAMS& block, int mask, const VIDEO_RECEIVE_PARAMS& value);
unsigned StoreAudioSend(AUDIO_SEND_PARAMS& block, int mask, const AUDIO_SEND_PARAMS& value);
unsigned StoreAudioReceive(AUDIO_RECEIVE_PARAMS& block, int mask, const AUDIO_RECEIVE_PARAMS& value);
unsigned StorePreview(PREVIEW_PARAMS& block, int mask, const PREVIEW_PARAMS& value);
unsigned StoreMailPlayback(MAIL_PLAYBACK_PARAMS& block, int mask, const MAIL_PLAYBACK_PARAMS& value);
unsigned StoreMailRecord(MAIL_RECORD_PARAMS& block, int mask, const MAIL_RECORD_PARAMS& value);

// The audio send bits that act on the running encoder at once instead of
// rebuilding the graph.
inline constexpr unsigned kAudioSendAutomaticVolume = 0x40;
inline constexpr unsigned kAudioSendSpeechDetector = 0x80;
inline constexpr unsigned kAudioSendRebuildBits = kMaskBits & ~(kAudioSendAutomaticVolume | kAudioSendSpeechDetector);

// A video send block wants a graph: enabled, and sending or showing itself.
inline bool WantsVideoSendGraph(const VIDEO_SEND_PARAMS& p)
{
    return p.enable && (p.ipv4 != 0 || p.selfView);
}

// The local self view without sending.
inline bool IsPreviewOnly(const VIDEO_SEND_PARAMS& p)
{
    return p.enable && p.selfView && p.ipv4 == 0;
}

}  // namespace core
