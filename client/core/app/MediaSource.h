// The media helper of LmCore as the client core's media source: made at
// logon, stopped (and so destroyed) at every disconnect, and asked for the
// selected camera and microphone.
#pragma once

#include <lmcore/DShowHelper.h>

#include "session/ClientSeams.h"

class CLmCoreMediaSource : public IMediaSource {
 public:
  void CreateHelper() override;
  void StopHelper() override;
  bool HasSelectedCamera() override;
  bool HasSelectedMicrophone() override;
  // The helper of the signed-in session, or null.
  CDShowHelperAbstr* GetHelper() const { return m_helper; }

 private:
  CDShowHelperAbstr* m_helper = nullptr;
};

CLmCoreMediaSource& GetLmCoreMediaSource();
