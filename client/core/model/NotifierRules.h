// The notifier's rules: per event, whether a sound plays and whether an alert
// shows (the profile sections "Sound" and "AlertWnd" and the own N/A status),
// which sound file plays, and the alert texts.
#pragma once

#include <cstdint>
#include <string>

#include "model/ProfileStore.h"
#include "wire/Records.h"

using WideString = std::basic_string<WideChar>;

enum NOTIFY_EVENT : int {
  NOTIFY_ONLINE,      // a contact went from Offline to another state
  NOTIFY_MESSAGE,     // an instant message arrived
  NOTIFY_CONF_INV,    // a call invitation arrived
  NOTIFY_CONF_START,  // a call started
  NOTIFY_ERROR,
  NOTIFY_VMESSAGE,    // video mail: a new message, or unread messages at logon
};

// The event's name: its value name in "Sound" and "AlertWnd" and its sound
// file's base name.
const char* GetEventName(NOTIFY_EVENT event);

// "Sound"\"Enable" is set, and "Sound"\"NADisable" is clear or the own status
// (flags & 0x38) is not N/A.
bool IsSoundEnabled(IProfileStore& profile, uint32_t ownStatus);
// "AlertWnd"\"Enable" and "AlertWnd"\event are set, and "AlertWnd"\"NADisable"
// is clear or the own status is not N/A.
bool IsAlertEnabled(IProfileStore& profile, const char* eventName, uint32_t ownStatus);

// The event's sound file: "Sound"\event (default "1"); "1" is the file
// "<program folder>\Sounds\<event>.wav"; an empty value means no sound.
std::string GetEventSound(IProfileStore& profile, const char* eventName, const std::string& programFolder);
void SetEventSound(IProfileStore& profile, const char* eventName, const char* path);

// Alert texts. Narrow texts are in the process's code page.
constexpr size_t kMessageAlertLimit = 4351;  // UTF-16 units of a message alert
WideString FormatOnlineAlert(const std::string& name, uint32_t statusFlags);
WideString FormatMessageAlert(const std::string& sender, const WideChar* text);
WideString FormatConfInvAlert(const std::string& caller);
WideString FormatConfStartAlert(const std::string& peer);
WideString FormatVMessageAlert(const std::string& sender, const WideChar* subject);
WideString FormatUnreadVMessagesAlert(int count);

WideString ToWide(const std::string& text);
