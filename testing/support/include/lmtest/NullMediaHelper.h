// A media helper for window tests that stands in for LmCore's: every
// operation succeeds and does nothing; the statistics are what the test puts
// into `statistics`. Tests derive from it to record the calls they look at.
#pragma once

#include <lmcore/DShowHelper.h>

#include <string>

namespace lmtest {

// Answers with fixed values and keeps no state besides the statistics, so a test can run window
// code without any media device. Because each method overrides a virtual one, a derived recorder
// replaces just the calls it watches and inherits the rest. A changed signature in the base class
// stops the build here, through override.
class CNullMediaHelper : public CDShowHelperAbstr {
 public:
  int Start(HWND) override { return 1; }
  int GetStreamState(int) override { return 0; }
  int IsPreviewOnly() override { return 0; }
  HWND GetPreviewWindow() override { return nullptr; }
  // The array parameter is really a pointer: the caller must supply room for two ints, width
  // first.
  HRESULT GetCaptureSize(int size[2]) override {
    size[0] = 160;
    size[1] = 120;
    return S_OK;
  }
  HRESULT RequestKeyFrame(int) override { return S_OK; }
  void SetPlaybackNotifyWindow(HWND) override {}
  void SetRecordNotifyWindow(HWND) override {}
  int ShowCameraProperties() override { return 0; }
  int GetCaptureMute() override { return 0; }
  float GetCaptureVolume() override { return 1; }
  void SetCaptureMute(int) override {}
  // The value is dropped: after SetCaptureVolume(0.5f), GetCaptureVolume still returns 1.
  void SetCaptureVolume(float) override {}
  int GetCodecMode(int, int) override { return 0; }
  int GetPlaybackMute() override { return 0; }
  void SetPlaybackMute(int) override {}
  long GetPlaybackVolume() override { return 0; }
  long GetBalance() override { return 0; }
  void SetPlaybackVolume(long) override {}
  int UpdateReceiveVideoWindow() override { return 1; }
  int UpdateRecordPreviewWindow() override { return 1; }
  int SetVideoSendParams(int, int, const std::string&, HWND, int, int, WORD, DWORD, int, DWORD) override { return 1; }
  int SetVideoReceiveParams(int, int, HWND, int, int, DWORD, int, int, WORD, DWORD) override { return 1; }
  int SetAudioSendParams(int, int, const std::string&, int, int, WORD, DWORD, int, int, DWORD) override { return 1; }
  int SetAudioReceiveParams(int, int, const std::string&, int, int, DWORD, WORD, DWORD) override { return 1; }
  int SetPreviewParams(int, int, const std::string&, HWND) override { return 1; }
  int SetMailPlaybackParams(int, int, const std::string&, HWND, const std::string&) override { return 1; }
  int SetMailRecordParams(int, int, const std::string&, HWND, const std::string&, const std::string&, int, int,
                          int) override {
    return 1;
  }
  int Stop() override { return 1; }
  void SetPeerVersion(int) override {}
  // The mask keeps the index within the eight entries: kind 3 reads entry 3, while 9 wraps to
  // entry 1. The caller gets a copy.
  void GetStatistics(STREAM_STATISTICS& out, int kind) override { out = statistics[kind & 7]; }

  // Zeroed at first; a test fills the entry for the kind it expects to be asked for.
  STREAM_STATISTICS statistics[8] = {};
};

}  // namespace lmtest
