/*
 * Forwards the call engine's media requests to the one LmCore helper that the process-wide source
 * holds. The session side creates and stops that helper through the source, while the call side
 * keeps no pointer of its own and looks the helper up again on each request. A call object can
 * therefore outlive a helper or exist before one. Device names and selection checks bypass the
 * helper and ask LmCore's device controls directly, so they work without a session.
 */
#include "conference/MediaBinding.h"

#include <lmcore/DeviceControl.h>

namespace {

HWND Window(uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

void CLmCoreMediaSource::CreateHelper() { m_helper = CreateCDShowHelper(); }

void CLmCoreMediaSource::StopHelper() {
  // The pointer is cleared only once Stop reports success. After a failed stop GetMediaHelper
  // still returns this helper, so media calls keep reaching it.
  if (m_helper && m_helper->Stop()) m_helper = nullptr;
}

bool CLmCoreMediaSource::HasSelectedCamera() { return !core::CVideoDeviceControl().GetSelectedDevice().empty(); }

bool CLmCoreMediaSource::HasSelectedMicrophone() {
  return !core::CAudioInDeviceControl().GetSelectedDevice().empty();
}

CLmCoreMediaSource& GetLmCoreMediaSource() {
  // Built on the first call and shared from then on, so a helper created at logon is the one the
  // call side finds.
  static CLmCoreMediaSource source;
  return source;
}

CDShowHelperAbstr* GetMediaHelper() { return GetLmCoreMediaSource().GetHelper(); }

int CLmCoreCallMedia::GetStreamState(int kind) {
  CDShowHelperAbstr* helper = GetMediaHelper();
  // Without a helper the result is 0, which a caller can't tell from a 0 reported by the helper
  // itself.
  return helper ? helper->GetStreamState(kind) : 0;
}

bool CLmCoreCallMedia::GetCaptureSize(int& width, int& height) {
  CDShowHelperAbstr* helper = GetMediaHelper();
  int size[2] = {0, 0};
  // On failure width and height keep the caller's values, since the sizes arrive in a local array
  // first.
  if (!helper || FAILED(helper->GetCaptureSize(size))) return false;
  width = size[0];
  height = size[1];
  return true;
}

void CLmCoreCallMedia::RequestKeyFrame(int code) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->RequestKeyFrame(code);
}

void CLmCoreCallMedia::SetCaptureMute(bool mute) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->SetCaptureMute(mute ? 1 : 0);
}

int CLmCoreCallMedia::GetCodecMode(int bandwidth, int preference) {
  CDShowHelperAbstr* helper = GetMediaHelper();
  return helper ? helper->GetCodecMode(bandwidth, preference) : 0;
}

void CLmCoreCallMedia::SetPlaybackMute(bool mute) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->SetPlaybackMute(mute ? 1 : 0);
}

void CLmCoreCallMedia::SetVideoSendParams(const CALL_VIDEO_SEND_PARAMS& p) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) {
    // Arguments go by position, and their order differs between the four setters: here port
    // precedes address, while both receive setters pass address before port.
    helper->SetVideoSendParams(static_cast<int>(p.mask), p.enable, p.camera, Window(p.selfView), p.preference,
                               p.bandwidth, p.port, p.address, p.replyWait, p.relayId);
  }
}

void CLmCoreCallMedia::SetVideoReceiveParams(const CALL_VIDEO_RECEIVE_PARAMS& p) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) {
    helper->SetVideoReceiveParams(static_cast<int>(p.mask), p.enable, Window(p.window), p.codecMode, p.replyWait,
                                  p.address, p.width, p.height, p.port, p.relayId);
  }
}

void CLmCoreCallMedia::SetAudioSendParams(const CALL_AUDIO_SEND_PARAMS& p) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) {
    helper->SetAudioSendParams(static_cast<int>(p.mask), p.enable, p.device, p.audioRate, p.replyWait, p.port,
                               p.address, p.autoVolume, p.speechDetector, p.relayId);
  }
}

void CLmCoreCallMedia::SetAudioReceiveParams(const CALL_AUDIO_RECEIVE_PARAMS& p) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) {
    helper->SetAudioReceiveParams(static_cast<int>(p.mask), p.enable, p.device, p.audioRate, p.replyWait, p.address,
                                  p.port, p.relayId);
  }
}

void CLmCoreCallMedia::SetPeerVersion(int version) {
  if (CDShowHelperAbstr* helper = GetMediaHelper()) helper->SetPeerVersion(version);
}

// An empty name means no device is selected, the same test HasSelectedCamera makes.
std::string CLmCoreCallMedia::CameraName() { return core::CVideoDeviceControl().GetSelectedDevice(); }

std::string CLmCoreCallMedia::MicrophoneName() { return core::CAudioInDeviceControl().GetSelectedDevice(); }

std::string CLmCoreCallMedia::PlaybackDeviceName() { return core::CAudioOutDeviceControl().GetSelectedDevice(); }
