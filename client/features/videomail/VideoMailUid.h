// The message uid as the platform's GUID and as the record's 16 bytes.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "videomail/VideoMailModel.h"

static_assert(sizeof(GUID) == sizeof(WIRE_GUID), "a GUID is the record's 16-byte block");

inline GUID ToGuid(const WIRE_GUID& uid) {
  GUID guid;
  std::memcpy(&guid, &uid, sizeof guid);
  return guid;
}

inline WIRE_GUID ToWireGuid(const GUID& guid) {
  WIRE_GUID uid;
  std::memcpy(&uid, &guid, sizeof uid);
  return uid;
}

// "{XXXXXXXX-...}" as the video mail server reads it.
inline std::string UidText(const GUID& guid) { return UidText(ToWireGuid(guid)); }
