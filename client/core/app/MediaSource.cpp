/*
 * Serves the client core's media questions from LmCore, keeping one shared source whose helper
 * pointer lasts from logon to disconnect.
 */
#include "app/MediaSource.h"

#include <lmcore/DeviceControl.h>

void CLmCoreMediaSource::CreateHelper() { m_helper = CreateCDShowHelper(); }

// When Stop() returns false the pointer stays, so a later call tries again.
void CLmCoreMediaSource::StopHelper() {
  if (m_helper && m_helper->Stop())
    m_helper = nullptr;
}

bool CLmCoreMediaSource::HasSelectedCamera() { return !core::CVideoDeviceControl().GetSelectedDevice().empty(); }

bool CLmCoreMediaSource::HasSelectedMicrophone() { return !core::CAudioInDeviceControl().GetSelectedDevice().empty(); }

CLmCoreMediaSource& GetLmCoreMediaSource() {
  static CLmCoreMediaSource source;
  return source;
}
