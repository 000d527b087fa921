// LmCore in the client: its media helper as the client core's media source
// (made at logon, stopped and so destroyed at every disconnect, and asked
// for the selected camera and microphone, the status's capture bits), and
// the helper as the call engine's media side.
#pragma once

#include <lmcore/DShowHelper.h>

#include "call/CallPorts.h"
#include "session/ClientSeams.h"

class CLmCoreMediaSource : public IMediaSource {
 public:
  void CreateHelper() override;
  // A helper whose thread did not end in time is kept (the next logon takes
  // it again).
  void StopHelper() override;
  bool HasSelectedCamera() override;
  bool HasSelectedMicrophone() override;
  // The helper of the signed-in session, or null.
  CDShowHelperAbstr* GetHelper() const { return m_helper; }

 private:
  CDShowHelperAbstr* m_helper = nullptr;
};

// The process's media source; bind it with SetMediaSource.
CLmCoreMediaSource& GetLmCoreMediaSource();
// The helper of the signed-in session, or null.
CDShowHelperAbstr* GetMediaHelper();

// The call engine's media side: the helper of the moment (calls without one
// do nothing and report nothing) and the devices of the profile.
class CLmCoreCallMedia : public ICallMedia {
 public:
  int GetStreamState(int kind) override;
  bool GetCaptureSize(int& width, int& height) override;
  void RequestKeyFrame(int code) override;
  void SetCaptureMute(bool mute) override;
  int GetCodecMode(int bandwidth, int preference) override;
  void SetPlaybackMute(bool mute) override;
  void SetVideoSendParams(const CALL_VIDEO_SEND_PARAMS& params) override;
  void SetVideoReceiveParams(const CALL_VIDEO_RECEIVE_PARAMS& params) override;
  void SetAudioSendParams(const CALL_AUDIO_SEND_PARAMS& params) override;
  void SetAudioReceiveParams(const CALL_AUDIO_RECEIVE_PARAMS& params) override;
  void SetPeerVersion(int version) override;
  std::string CameraName() override;
  std::string MicrophoneName() override;
  std::string PlaybackDeviceName() override;
};
