#pragma once
// The media helper of LmCore: one engine per process that builds, runs and
// tears down the graphs of a call (video and audio, send and receive), of
// video mail (record and playback) and of a file preview on a graph thread
// of its own, and reports stream states and statistics to host windows.
// The host obtains it from CreateCDShowHelper and drives it only through
// CDShowHelperAbstr.

#include <windows.h>

#include <string>

#include "lmcore/LmCoreApi.h"

// Stream kinds (GetStreamState); statistics kinds add 6 and 7 (below).
enum STREAM_KIND {
    STREAM_VIDEO_RECEIVE = 0,
    STREAM_AUDIO_RECEIVE = 1,
    STREAM_VIDEO_SEND = 2,
    STREAM_AUDIO_SEND = 3,
    STREAM_MAIL_PLAYBACK = 4,
    STREAM_MAIL_RECORD = 5,
};

// Stream states.
enum CORE_STATE {
    CORE_STATE_OFF = 0,       // no graph
    CORE_STATE_STARTING = 1,  // the graph is being built
    CORE_STATE_RUNNING = 2,   // the graph runs
    CORE_STATE_STOPPING = 3,  // the old graph is being stopped
    CORE_STATE_FAILED = 4,    // building failed; the notification names the step
};

// Thread messages of the graph thread (both parameters 0).
#define CORE_MSG_AUDIO_RECEIVE 0x4C9
#define CORE_MSG_AUDIO_SEND 0x4CA
#define CORE_MSG_VIDEO_RECEIVE 0x4CB
#define CORE_MSG_VIDEO_SEND 0x4CC
#define CORE_MSG_FILE_PREVIEW 0x4CE
#define CORE_MSG_MAIL_PLAYBACK 0x4CF
#define CORE_MSG_MAIL_RECORD 0x4D0
#define CORE_MSG_RECEIVE_WINDOW 0x4D1
#define CORE_MSG_POLL_STATISTICS 0x4D2
#define CORE_MSG_RECORD_WINDOW 0x4D3

// Notifications posted to host windows. The state notifications carry the
// new state in wParam (the conference one shifted by 0 video receive, 8
// video send, 16 audio receive or 24 audio send) and, for state 4, the
// failed step's code text in lParam: a literal that stays valid for the
// library's life.
#define CORE_NOTIFY_CONFERENCE_STATE 0x4DC
#define CORE_NOTIFY_PREVIEW_STATE 0x4DD
#define CORE_NOTIFY_PLAYBACK_STATE 0x4DE
#define CORE_NOTIFY_RECORD_STATE 0x4DF
#define CORE_NOTIFY_STATISTICS 0x4E6
#define CORE_NOTIFY_LEVEL_HINT 0x4FA

// The numbers of one statistics kind: 0 video receive, 1 audio receive,
// 2 video send, 3 audio send, 5 video-mail record audio, 7 video-mail
// record video (4 and 6 stay zero).
struct STREAM_STATISTICS {
    DWORD elapsed;    // milliseconds of the filter's counters
    float frameRate;  // frames per second
    float bitRate;    // kbit/s
    DWORD bytes;      // bytes since the last reset
};

class CDShowHelperAbstr {
public:
    // Starts the graph thread with the window that receives the conference
    // notifications: 1, or 0 when a thread already runs or it did not start.
    virtual int Start(HWND owner) = 0;
    virtual int GetStreamState(int kind) = 0;
    // 1 while the video send stream shows the camera without sending.
    virtual int IsPreviewOnly() = 0;
    virtual HWND GetPreviewWindow() = 0;
    // Width and height of the selected camera's capture format.
    virtual HRESULT GetCaptureSize(int size[2]) = 0;
    // Code 0 asks the running video compressor for a key frame.
    virtual HRESULT RequestKeyFrame(int code) = 0;
    virtual void SetPlaybackNotifyWindow(HWND window) = 0;
    virtual void SetRecordNotifyWindow(HWND window) = 0;
    // The selected camera's property pages, modal on the caller's thread.
    virtual int ShowCameraProperties() = 0;
    virtual int GetCaptureMute() = 0;
    virtual float GetCaptureVolume() = 0;
    virtual void SetCaptureMute(int mute) = 0;
    virtual void SetCaptureVolume(float level) = 0;
    virtual int GetCodecMode(int bandwidthClass, int preference) = 0;
    virtual int GetPlaybackMute() = 0;
    virtual void SetPlaybackMute(int mute) = 0;
    virtual long GetPlaybackVolume() = 0;
    virtual long GetBalance() = 0;
    virtual void SetPlaybackVolume(long level) = 0;
    virtual int UpdateReceiveVideoWindow() = 0;
    virtual int UpdateRecordPreviewWindow() = 0;
    // The change-mask setters: the fields whose mask bit is set are stored
    // when they differ, and a changed block has the graph thread rebuild its
    // stream. They return 1.
    virtual int SetVideoSendParams(int mask, int enable, const std::string& camera, HWND selfView, int preference,
                                   int bandwidthClass, WORD port, DWORD ipv4, int replyWait, DWORD relayId) = 0;
    virtual int SetVideoReceiveParams(int mask, int enable, HWND window, int codecMode, int replyWait, DWORD ipv4,
                                      int width, int height, WORD port, DWORD relayId) = 0;
    virtual int SetAudioSendParams(int mask, int enable, const std::string& device, int audioRate, int replyWait,
                                   WORD port, DWORD ipv4, int automaticVolume, int speechDetector, DWORD relayId) = 0;
    virtual int SetAudioReceiveParams(int mask, int enable, const std::string& device, int audioRate, int replyWait,
                                      DWORD ipv4, WORD port, DWORD relayId) = 0;
    virtual int SetPreviewParams(int mask, int enable, const std::string& path, HWND window) = 0;
    virtual int SetMailPlaybackParams(int mask, int enable, const std::string& path, HWND window,
                                      const std::string& device) = 0;
    virtual int SetMailRecordParams(int mask, int enable, const std::string& path, HWND selfView,
                                    const std::string& audioDevice, const std::string& camera, int audioRate,
                                    int preference, int bandwidthClass) = 0;
    // Ends the graph thread and destroys the engine: 1, or 0 when the thread
    // did not end in time (the engine is kept).
    virtual int Stop() = 0;
    virtual void SetPeerVersion(int version) = 0;
    virtual void GetStatistics(STREAM_STATISTICS& out, int kind) = 0;
    virtual ~CDShowHelperAbstr() {}
};

// The process's engine: the existing one, or a new one (null when it cannot
// be made).
LMCORE_API CDShowHelperAbstr* CreateCDShowHelper();
